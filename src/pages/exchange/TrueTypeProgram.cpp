// Reading the tables of a TrueType font and writing a font file of some of its glyphs.
#include "pages/exchange/TrueTypeProgram.h"

#include <QtEndian>
#include <algorithm>
#include <map>
#include <vector>

namespace {

quint16 u16(const QByteArray& t, qsizetype at) {
    return at + 2 <= t.size() ? qFromBigEndian<quint16>(t.constData() + at) : 0;
}
qint16 s16(const QByteArray& t, qsizetype at) {
    return static_cast<qint16>(u16(t, at));
}
quint32 u32(const QByteArray& t, qsizetype at) {
    return at + 4 <= t.size() ? qFromBigEndian<quint32>(t.constData() + at) : 0;
}
void put16(QByteArray& t, quint16 v) {
    char b[2];
    qToBigEndian(v, b);
    t.append(b, 2);
}
void put32(QByteArray& t, quint32 v) {
    char b[4];
    qToBigEndian(v, b);
    t.append(b, 4);
}

quint32 checksum(const QByteArray& t) {
    quint32 sum = 0;
    for (qsizetype i = 0; i < t.size(); i += 4) {
        quint32 word = 0;
        for (int k = 0; k < 4; ++k)
            word = word << 8 | (i + k < t.size() ? static_cast<quint8>(t[i + k]) : 0);
        sum += word;
    }
    return sum;
}

// The glyphs a composite glyph is made of, and where its component records end.
std::vector<quint32> components(const QByteArray& glyph, qsizetype* end = nullptr,
                                qsizetype* lastFlags = nullptr) {
    std::vector<quint32> parts;
    if (glyph.size() < 10 || s16(glyph, 0) >= 0)
        return parts;
    qsizetype at = 10;
    for (;;) {
        quint16 flags = u16(glyph, at);
        if (lastFlags)
            *lastFlags = at;
        parts.push_back(u16(glyph, at + 2));
        at += 4 + ((flags & 0x0001) ? 4 : 2);
        if (flags & 0x0008)
            at += 2;
        else if (flags & 0x0040)
            at += 4;
        else if (flags & 0x0080)
            at += 8;
        if (!(flags & 0x0020) || at >= glyph.size()) {
            if (end)
                *end = std::min(at, glyph.size());
            return parts;
        }
    }
}

// A glyph without its hinting instructions. The embedded font carries no hinting: a viewer
// that hints would draw it otherwise than Qt laid it out.
QByteArray withoutInstructions(QByteArray glyph) {
    if (glyph.size() < 10)
        return glyph;
    qint16 contours = s16(glyph, 0);
    if (contours >= 0) {
        qsizetype at = 10 + 2 * qsizetype(contours);
        if (at + 2 > glyph.size())
            return glyph;
        glyph.remove(at + 2, std::min<qsizetype>(u16(glyph, at), glyph.size() - at - 2));
        glyph[at] = glyph[at + 1] = 0;
        return glyph;
    }
    qsizetype end = glyph.size(), last = 0;
    components(glyph, &end, &last);
    if (last > 0 && (u16(glyph, last) & 0x0100)) {
        glyph[last] = char(quint8(glyph[last]) & ~0x01); // WE_HAVE_INSTRUCTIONS
        glyph.truncate(end);
    }
    return glyph;
}

} // namespace

TrueTypeProgram::TrueTypeProgram(const QRawFont& raw) {
    head_ = raw.fontTable("head");
    hhea_ = raw.fontTable("hhea");
    maxp_ = raw.fontTable("maxp");
    hmtx_ = raw.fontTable("hmtx");
    loca_ = raw.fontTable("loca");
    glyf_ = raw.fontTable("glyf");
    os2_ = raw.fontTable("OS/2");
    name_ = raw.fontTable("name");
    if (head_.size() < 54 || hhea_.size() < 36 || maxp_.size() < 6 || glyf_.isEmpty())
        return;
    unitsPerEm_ = std::max<int>(u16(head_, 18), 16);
    xMin = s16(head_, 36);
    yMin = s16(head_, 38);
    xMax = s16(head_, 40);
    yMax = s16(head_, 42);
    longLoca_ = s16(head_, 50) == 1;
    ascent = s16(hhea_, 4);
    descent = s16(hhea_, 6);
    metricCount_ = u16(hhea_, 34);
    glyphCount_ = u16(maxp_, 4);
    valid_ = metricCount_ > 0 && hmtx_.size() >= qsizetype(metricCount_) * 4 &&
             loca_.size() >= qsizetype(glyphCount_ + 1) * (longLoca_ ? 4 : 2);
}

quint32 TrueTypeProgram::glyphOffset(quint32 glyph) const {
    return longLoca_ ? u32(loca_, 4 * glyph) : 2u * u16(loca_, 2 * glyph);
}

QByteArray TrueTypeProgram::subset(std::set<quint32> glyphs) const {
    glyphs.insert(0);
    auto data = [&](quint32 g) {
        quint32 from = glyphOffset(g), to = glyphOffset(g + 1);
        if (g >= glyphCount_ || to <= from || to > quint32(glyf_.size()))
            return QByteArray();
        return glyf_.mid(from, to - from);
    };
    // The parts of composites, and their parts in turn.
    std::vector<quint32> pending(glyphs.begin(), glyphs.end());
    while (!pending.empty()) {
        quint32 g = pending.back();
        pending.pop_back();
        for (quint32 part : components(data(g)))
            if (part < glyphCount_ && glyphs.insert(part).second)
                pending.push_back(part);
    }
    QByteArray glyf, loca;
    for (quint32 g = 0; g < glyphCount_; ++g) {
        put32(loca, glyf.size());
        if (glyphs.count(g)) {
            glyf += withoutInstructions(data(g));
            while (glyf.size() % 4)
                glyf.append('\0');
        }
    }
    put32(loca, glyf.size());
    // Without hinting the limits of the hinting machine are none (one zone); a viewer that
    // saw any would grid-fit the outlines without the instructions that keep thin strokes.
    QByteArray maxp = maxp_;
    if (maxp.size() >= 28) {
        maxp.replace(14, 14, QByteArray(14, '\0'));
        maxp[15] = 1;
    }
    QByteArray head = head_;
    head.replace(8, 4, QByteArray(4, '\0')); // checkSumAdjustment, set below
    head[50] = 0;
    head[51] = 1; // long offsets in loca

    std::map<QByteArray, QByteArray> tables = {{"head", head},  {"hhea", hhea_}, {"maxp", maxp},
                                               {"hmtx", hmtx_}, {"loca", loca},  {"glyf", glyf}};
    // The font's names and its class and metrics for systems, which some readers look at.
    if (!os2_.isEmpty())
        tables["OS/2"] = os2_;
    if (!name_.isEmpty())
        tables["name"] = name_;
    quint16 count = tables.size(), power = 1, log = 0;
    while (power * 2 <= count)
        power *= 2, ++log;
    QByteArray file;
    put32(file, 0x00010000);
    put16(file, count);
    put16(file, power * 16);
    put16(file, log);
    put16(file, count * 16 - power * 16);
    quint32 offset = 12 + 16 * count;
    qsizetype headAt = 0;
    for (const auto& [tag, table] : tables) {
        file += tag;
        put32(file, checksum(table));
        put32(file, offset);
        put32(file, table.size());
        if (tag == "head")
            headAt = offset;
        offset += (table.size() + 3) & ~3;
    }
    for (const auto& [tag, table] : tables) {
        file += table;
        while (file.size() % 4)
            file.append('\0');
    }
    QByteArray adjustment;
    put32(adjustment, 0xB1B0AFBA - checksum(file));
    file.replace(headAt + 8, 4, adjustment);
    return file;
}
