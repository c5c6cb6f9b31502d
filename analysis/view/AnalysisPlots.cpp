/*
 * Stacks the two chart painters in one widget. setAnalysis stores a pointer and asks for a
 * repaint, and paintEvent reads through that pointer each time, so new contents behind the same
 * pointer need another setAnalysis call to show.
 */
#include "analysis/view/AnalysisPlots.h"

#include "analysis/view/ControlChartPainter.h"
#include "analysis/view/HistogramPainter.h"

#include <QPainter>

AnalysisPlots::AnalysisPlots(QWidget* parent) : QWidget(parent)
{
    // Qt does not erase the background of such a widget, so paintEvent has to fill the whole
    // rectangle, even without an analysis.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The station's tab leaves the plots under 200 pixels of width; they draw at any size.
    setMinimumSize(150, 300);
}

void AnalysisPlots::setAnalysis(const CapabilityAnalysis* analysis, const QString& valueTitle)
{
    m_analysis = analysis;
    m_valueTitle = valueTitle;
    update();
}

QRectF AnalysisPlots::histogramPart(const QRectF& bounds)
{
    return QRectF(bounds.left(), bounds.top(), bounds.width(), bounds.height() * 0.4);
}

QRectF AnalysisPlots::chartPart(const QRectF& bounds)
{
    const double gap = 8;
    // The gap comes out of the chart's share: of a height of 300 the histogram gets 0 to 120, the
    // chart 128 to 300.
    return QRectF(bounds.left(), bounds.top() + bounds.height() * 0.4 + gap, bounds.width(),
                  bounds.height() * 0.6 - gap);
}

void AnalysisPlots::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (!m_analysis)
        return;
    const QRectF bounds = QRectF(rect()).adjusted(4, 4, -4, -4);
    paintHistogram(p, histogramPart(bounds), *m_analysis, m_valueTitle);
    paintControlChart(p, chartPart(bounds), *m_analysis);
}
