/*
 * Breaks text into lines at 96 dots per inch and positions them in a box, without painting
 * anything. layoutText() builds a TextBlock whose baselines count from the block's own top; the
 * caller can test it with fits() and pass it to placeText(), which turns those baselines into page
 * coordinates. The widths are measured with the font from qtFont(), so they hold only for text
 * drawn in that font.
 */
#include "charts/report/TextBlock.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

namespace zetra::report {

namespace {

// A device of exactly 96 dots per inch to measure on.
const QPaintDevice* layoutDevice()
{
    // Built once on first use and kept for the whole run, so the address handed out stays valid
    // for fonts and layouts.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(3780); // 96.01 per inch, which Qt reports as 96
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return &device;
}

QString metricCompatible(const QString& family)
{
    if (family.compare(QLatin1String("Calibri"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Carlito");
    if (family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    return QString();
}

} // namespace

QFont qtFont(const FontSpec& wanted)
{
    QFont font;
    QStringList families{wanted.family};
    const QString substitute = metricCompatible(wanted.family);
    if (!substitute.isEmpty())
        families << substitute;
    font.setFamilies(families);
    font.setPointSizeF(wanted.pointSize);
    font.setBold(wanted.bold);
    font.setItalic(wanted.italic);
    font.setUnderline(wanted.underline);
    // Outlines without hinting scale linearly, so widths measured here hold on a 1200-dpi page.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

bool TextBlock::fits(double boxHeight) const
{
    if (lines.size() <= 1)
        return true;
    // With lineHeight 15 and ascent 12, three lines need 15 * 2 + 12 = 42, so a box of 42 fits
    // them although height() is 45; the small tolerance absorbs rounding.
    return lineHeight * double(lines.size() - 1) + ascent <= boxHeight + 1e-6;
}

TextBlock layoutText(const QString& text, const FontSpec& wanted, double width, bool wordWrap)
{
    TextBlock block;
    const QFont font(qtFont(wanted), layoutDevice());
    const QFontMetricsF metrics(font, layoutDevice());
    block.lineHeight = metrics.height();
    block.ascent = metrics.ascent();
    if (text.isEmpty())
        return block;

    QString normalised = text;
    // Pairs go first: replacing single carriage returns before them would turn each pair into two
    // line breaks.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(u'\r', u'\n');
    QTextOption option;
    option.setWrapMode(wordWrap && width > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                             : QTextOption::NoWrap);
    for (const QString& paragraph : normalised.split(u'\n')) {
        if (paragraph.isEmpty()) {
            // height() counts the lines appended so far, so it gives this line's top; an empty
            // paragraph still takes a full lineHeight.
            block.lines.append({QString(), QPointF(0, block.height() + block.ascent), 0});
            continue;
        }
        QTextLayout layout(paragraph, font, layoutDevice());
        layout.setTextOption(option);
        layout.beginLayout();
        QList<QTextLine> lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width > 0 ? width : 0);
            lines.append(line);
        }
        layout.endLayout();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QString part = paragraph.mid(lines[i].textStart(), lines[i].textLength());
            // Blanks where a line was wrapped are not part of what shows.
            if (i + 1 < lines.size())
                while (part.endsWith(u' '))
                    part.chop(1);
            block.lines.append(
                {part, QPointF(0, block.height() + block.ascent), lines[i].naturalTextWidth()});
        }
    }
    return block;
}

QList<TextLine> placeText(const TextBlock& block, const QRectF& box, Qt::Alignment alignment)
{
    double top = box.top();
    // A block taller than its box sticks out equally above and below: height 45 in a box of 30
    // starts 7.5 above it.
    if (alignment & Qt::AlignVCenter)
        top = box.top() + (box.height() - block.height()) / 2;
    else if (alignment & Qt::AlignBottom)
        top = box.bottom() - block.height();
    QList<TextLine> placed;
    placed.reserve(block.lines.size());
    for (const TextLine& line : block.lines) {
        // Also the result when no horizontal flag is set; centring ignores the inset.
        double x = box.left() + kTextInset;
        if (alignment & Qt::AlignHCenter)
            x = box.left() + (box.width() - line.width) / 2;
        else if (alignment & Qt::AlignRight)
            x = box.right() - kTextInset - line.width;
        placed.append({line.text, QPointF(x, top + line.baseline.y()), line.width});
    }
    return placed;
}

} // namespace zetra::report
