#pragma once

#include "charts/report/PageModel.h"
#include "charts/report/ReportTemplate.h"

#include <QFont>

namespace zetra::report {

// Space kept between a text box's left and right edges and its text.
constexpr double kTextInset = 2.0;

// The Qt font for a template font, with the metric-compatible face named after the designed one, so
// texts keep their designed widths where the designed face is missing.
QFont qtFont(const FontSpec& wanted);

// A text broken into lines for a box width: lines from the top of the block, baselines relative to
// it, x at 0 (alignment is the caller's). Line breaks in the text always break; with word wrap, lines
// break between words, and a word longer than the width is broken where it must. Measured at the
// layout unit (96 per inch), whatever the screen. An empty text has no lines.
struct TextBlock
{
    QList<TextLine> lines;
    double lineHeight = 0;
    double ascent = 0;

    double height() const { return lineHeight * double(lines.size()); }
    // Whether the block fits a box of this height: its last baseline lies inside, so only the
    // descenders of the last line may touch the edge. A single line always counts as fitting.
    bool fits(double boxHeight) const;
};

TextBlock layoutText(const QString& text, const FontSpec& font, double width, bool wordWrap);

// Places a laid-out block in a box by the alignment: the lines' baselines in page coordinates.
QList<TextLine> placeText(const TextBlock& block, const QRectF& box, Qt::Alignment alignment);

} // namespace zetra::report
