// Reading the tables of a TrueType font and writing a font file of some of its glyphs.
#include "exchange/TrueTypeProgram.h"

#include <QPainterPath>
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

// A glyph of TrueType outlines (quadratic curves) from a glyph's path in font units, y down:
// each cubic curve becomes four quadratic ones, close enough at any size a table is read at.
QByteArray outlineGlyph(const QPainterPath& path) {
    struct Point {
        QPointF at;
        bool on;
    };
    std::vector<std::vector<Point>> contours;
    QPointF last;
    for (int e = 0; e < path.elementCount(); ++e) {
        QPainterPath::Element el = path.elementAt(e);
        if (el.isMoveTo() || contours.empty()) {
            contours.emplace_back();
            contours.back().push_back({el, true});
        } else if (el.isLineTo()) {
            contours.back().push_back({el, true});
        } else {
            QPointF b = el, c = path.elementAt(e + 1), d = path.elementAt(e + 2);
            QPointF a = last;
            for (int piece = 0; piece < 4; ++piece) {
                double t0 = piece / 4.0, t1 = (piece + 1) / 4.0;
                auto at = [&](double t) {
                    double u = 1 - t;
                    return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
                };
                auto tangent = [&](double t) {
                    double u = 1 - t;
                    return 3 * u * u * (b - a) + 6 * u * t * (c - b) + 3 * t * t * (d - c);
                };
                // The quadratic's control point: where the tangents at both ends meet, taken
                // as the mean of the two one-sided estimates.
                QPointF p0 = at(t0), p1 = at(t1);
                double h = (t1 - t0) / 2;
                QPointF control = ((p0 + h * tangent(t0)) + (p1 - h * tangent(t1))) / 2;
                contours.back().push_back({control, false});
                contours.back().push_back({p1, true});
            }
            e += 2;
            el = path.elementAt(e);
        }
        last = QPointF(el.x, el.y);
    }
    std::vector<QPoint> points;
    std::vector<bool> on;
    std::vector<quint16> ends;
    for (auto& contour : contours) {
        // A contour ends where it began: the last point is not written again.
        if (contour.size() > 1 && contour.back().on &&
            contour.back().at.toPoint() == contour.front().at.toPoint())
            contour.pop_back();
        if (contour.size() < 2)
            continue;
        for (const Point& p : contour) {
            points.emplace_back(qRound(p.at.x()), -qRound(p.at.y()));
            on.push_back(p.on);
        }
        ends.push_back(quint16(points.size() - 1));
    }
    if (points.empty())
        return {};
    int xMin = points[0].x(), xMax = xMin, yMin = points[0].y(), yMax = yMin;
    for (const QPoint& p : points) {
        xMin = std::min(xMin, p.x());
        xMax = std::max(xMax, p.x());
        yMin = std::min(yMin, p.y());
        yMax = std::max(yMax, p.y());
    }
    QByteArray glyph;
    put16(glyph, quint16(ends.size()));
    for (int v : {xMin, yMin, xMax, yMax})
        put16(glyph, quint16(qint16(v)));
    for (quint16 end : ends)
        put16(glyph, end);
    put16(glyph, 0); // no instructions
    for (bool onCurve : on)
        glyph.append(char(onCurve ? 1 : 0));
    for (int axis = 0; axis < 2; ++axis) {
        int previous = 0;
        for (const QPoint& p : points) {
            int v = axis == 0 ? p.x() : p.y();
            put16(glyph, quint16(qint16(v - previous)));
            previous = v;
        }
    }
    return glyph;
}

// A maxp table of version 1.0 for outlines written here: the glyph count of the font's own,
// the largest glyph's points and contours from the glyphs in `glyf` (long `loca` offsets).
QByteArray convertedLimits(const QByteArray& maxp, const QByteArray& glyf, const QByteArray& loca) {
    quint16 points = 0, contours = 0;
    for (qsizetype at = 0; at + 8 <= loca.size(); at += 4) {
        quint32 from = u32(loca, at), to = u32(loca, at + 4);
        if (to <= from)
            continue;
        quint16 n = u16(glyf, from);
        contours = std::max(contours, n);
        points = std::max<quint16>(points, u16(glyf, from + 10 + 2 * (n - 1)) + 1);
    }
    QByteArray table;
    put32(table, 0x00010000);
    put16(table, u16(maxp, 4));
    put16(table, points);
    put16(table, contours);
    while (table.size() < 32)
        put16(table, 0);
    return table;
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
    if (head_.size() < 54 || hhea_.size() < 36 || maxp_.size() < 6)
        return;
    if (glyf_.isEmpty()) { // outlines of another kind (CFF): converted from their paths
        outlines_ = raw;
        outlines_.setPixelSize(std::max<int>(u16(head_, 18), 16));
    }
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
    valid_ =
        outlines_.isValid() || (metricCount_ > 0 && hmtx_.size() >= qsizetype(metricCount_) * 4 &&
                                loca_.size() >= qsizetype(glyphCount_ + 1) * (longLoca_ ? 4 : 2));
}

quint32 TrueTypeProgram::glyphOffset(quint32 glyph) const {
    return longLoca_ ? u32(loca_, 4 * glyph) : 2u * u16(loca_, 2 * glyph);
}

QByteArray TrueTypeProgram::subset(std::set<quint32> glyphs) const {
    glyphs.insert(0);
    auto data = [&](quint32 g) {
        if (outlines_.isValid())
            return g < glyphCount_ ? outlineGlyph(outlines_.pathForGlyph(g)) : QByteArray();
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
    QByteArray maxp = maxp_, hhea = hhea_, hmtx = hmtx_;
    if (outlines_.isValid()) // limits of version 1.0, found in the outlines above
        maxp = convertedLimits(maxp_, glyf, loca);
    if (maxp.size() >= 28) {
        maxp.replace(14, 14, QByteArray(14, '\0'));
        maxp[15] = 1;
    }
    if (outlines_.isValid()) { // the advances of the glyphs written, the others none
        hmtx.clear();
        for (quint32 g = 0; g < glyphCount_; ++g) {
            put16(hmtx,
                  glyphs.count(g)
                      ? quint16(qRound(outlines_.advancesForGlyphIndexes(QList<quint32>{g})[0].x()))
                      : 0);
            put16(hmtx, 0);
        }
        hhea.replace(34, 2, QByteArray(1, char(glyphCount_ >> 8)) + char(glyphCount_ & 0xff));
    }
    QByteArray head = head_;
    head.replace(8, 4, QByteArray(4, '\0')); // checkSumAdjustment, set below
    head[50] = 0;
    head[51] = 1; // long offsets in loca

    std::map<QByteArray, QByteArray> tables = {{"head", head}, {"hhea", hhea}, {"maxp", maxp},
                                               {"hmtx", hmtx}, {"loca", loca}, {"glyf", glyf}};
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
