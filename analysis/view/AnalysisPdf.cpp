/*
 * Lays an analysis out on an A4 page and hands it back as PDF bytes or writes them to a file. The
 * layout is driven by one running `top`: a block is painted there, then `top` moves down by the
 * height it took. The two plots come last and share what is left, so longer warnings or notes make
 * them smaller. The painter's font and pen carry over from block to block, which makes the order
 * of the calls matter.
 */
#include "analysis/view/AnalysisPdf.h"

#include "analysis/AnalysisText.h"
#include "analysis/CapabilityAnalysis.h"
#include "analysis/view/AnalysisPlots.h"
#include "analysis/view/ControlChartPainter.h"
#include "analysis/view/HistogramPainter.h"
#include "analysis/view/PlotStyle.h"
#include "common/DateTimeText.h"
#include "common/FileWrite.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

// Pixels as on the screen, so the painters' fonts and pens keep the proportions the tab has.
constexpr int kResolution = 96;

// The figures in two halves side by side; returns the height used.
double paintFigures(QPainter& p, const QRectF& box, const QList<FigureRow>& rows)
{
    // Row height follows the painter's current font, so the caller sets the font first.
    const QFontMetricsF fm(p.font());
    const double rowHeight = fm.height() + 3;
    // Rounded up, so an odd row goes to the left: 20 rows split 10 and 10, 21 split 11 and 10.
    const qsizetype half = (rows.size() + 1) / 2;
    const double columnWidth = box.width() / 2;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const double left = box.left() + (i < half ? 0 : columnWidth);
        // The remainder starts the right column at the top again: with half = 10, row 10 lands
        // beside row 0.
        const double top = box.top() + double(i % half) * rowHeight;
        // Stripes stop 12 short of the column's width, leaving a gap between the halves. Values
        // end at columnWidth − 16, 4 inside the stripe, as labels start 4 inside it on the left.
        if (i % 2 == 0)
            p.fillRect(QRectF(left, top, columnWidth - 12, rowHeight), QColor(242, 242, 242));
        p.setPen(plotStyle::kInk);
        p.drawText(QRectF(left + 4, top, columnWidth * 0.6, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   rows[i].label);
        p.drawText(QRectF(left + columnWidth * 0.6, top, columnWidth * 0.4 - 16, rowHeight),
                   Qt::AlignRight | Qt::AlignVCenter, rows[i].value);
    }
    return double(half) * rowHeight;
}

double paintLines(QPainter& p, const QRectF& box, const QStringList& lines, const QColor& colour)
{
    double top = box.top();
    p.setPen(colour);
    for (const QString& line : lines) {
        // Measures the wrapped text first, because a long line may take several rows and the next
        // one must start below them. An empty list uses no height.
        const QRectF used = p.boundingRect(QRectF(box.left(), top, box.width(), box.height()),
                                           Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, line);
        p.drawText(used, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, line);
        top += used.height() + 2;
    }
    return top - box.top();
}

} // namespace

QByteArray analysisPdf(const CapabilityAnalysis& analysis, const AnalysisPage& page)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter, then the writer, before `bytes` is returned; until
        // then the document is not complete.
        QPdfWriter writer(&buffer);
        writer.setTitle(AnalysisPage::heading());
        writer.setCreator(QStringLiteral("ЗЕТРА - Контроль нагрузки"));
        // Resolution and page layout are set before the painter starts and before width() and
        // height() are read, as both depend on them: 180 mm between the side margins is about 680
        // pixels at 96 dpi.
        writer.setResolution(kResolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter));
        QPainter p(&writer);
        // Painter coordinates start at the inner corner of the margins, so the content box begins
        // at (0, 0) without adding them.
        const QRectF content(QPointF(0, 0), QSizeF(writer.width(), writer.height()));
        double top = content.top();

        p.setFont(plotStyle::font(20, true));
        p.setPen(plotStyle::kInk);
        const QFontMetricsF headingMetrics(p.font());
        p.drawText(QRectF(content.left(), top, content.width(), headingMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, AnalysisPage::heading());
        top += headingMetrics.height() + 4;

        p.setFont(plotStyle::font(12));
        const QFontMetricsF fm(p.font());
        // Source and date share one line, left and right aligned in the same rectangle; `top`
        // moves only after both.
        p.drawText(QRectF(content.left(), top, content.width(), fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Источник: %1").arg(page.source));
        p.drawText(QRectF(content.left(), top, content.width(), fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Составлен: %1").arg(dateTimeToText(page.made)));
        top += fm.height() + 4;
        // Width 0 is a cosmetic pen, one device pixel wide whatever the scale.
        p.setPen(QPen(plotStyle::kInk, 0));
        p.drawLine(QPointF(content.left(), top), QPointF(content.right(), top));
        top += 6;

        // The full content height is only a generous bound here and for the text blocks below;
        // `top` advances by the height returned.
        top += paintFigures(p, QRectF(content.left(), top, content.width(), content.height()),
                            figureRows(analysis));
        top += 6;
        top += paintLines(p, QRectF(content.left(), top, content.width(), content.height()), {indexNames()},
                          plotStyle::kInk);
        // The page's own note joins the warnings and takes their colour, while the normality
        // verdict is kept apart in ink.
        QStringList notes = warningTexts(analysis);
        if (!page.note.isEmpty())
            notes << page.note;
        const QString normality = normalityText(analysis.normality);
        top += paintLines(p, QRectF(content.left(), top, content.width(), content.height()), notes,
                          plotStyle::kLimit);
        // An empty line would still add its spacing of 2, so a missing test is skipped altogether.
        if (!normality.isEmpty())
            top += paintLines(p, QRectF(content.left(), top, content.width(), content.height()), {normality},
                              plotStyle::kInk);
        top += 8;

        // Takes everything from the current `top` to the bottom margin, so it must be computed
        // after all the text is placed.
        const QRectF plots(content.left(), top, content.width(), content.bottom() - top);
        paintHistogram(p, AnalysisPlots::histogramPart(plots), analysis, page.valueTitle);
        paintControlChart(p, AnalysisPlots::chartPart(plots), analysis);
    }
    return bytes;
}

void saveAnalysisPdf(const QString& fileName, const CapabilityAnalysis& analysis, const AnalysisPage& page)
{
    // The whole document is rendered in memory before the file is written.
    writeWholeFile(fileName, analysisPdf(analysis, page));
}
