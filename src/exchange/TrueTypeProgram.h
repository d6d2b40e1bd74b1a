#pragma once

#include <QByteArray>
#include <QRawFont>
#include <set>

// The TrueType tables of a font that a PDF needs: its metrics, and a program that holds only
// chosen glyphs (the others left empty, so glyph numbers stay the font's own). A font of other
// outlines (CFF) gets TrueType outlines made from its glyphs' paths.
class TrueTypeProgram {
public:
    explicit TrueTypeProgram(const QRawFont& raw);

    // False for a font without the tables that a TrueType program needs.
    bool valid() const { return valid_; }
    int unitsPerEm() const { return unitsPerEm_; }
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0, ascent = 0, descent = 0;

    // A font file with the glyphs given, glyph 0 and the parts of composite glyphs, without
    // hinting.
    QByteArray subset(std::set<quint32> glyphs) const;

private:
    quint32 glyphOffset(quint32 glyph) const;

    QByteArray head_, hhea_, maxp_, hmtx_, loca_, glyf_, os2_, name_;
    QRawFont outlines_; // at a pixel per font unit, for a font without TrueType outlines
    bool valid_ = false;
    bool longLoca_ = false;
    int unitsPerEm_ = 1000;
    quint32 glyphCount_ = 0, metricCount_ = 0;
};
