#pragma once

#include <QString>
#include <QWidget>

struct CapabilityAnalysis;

// The histogram above the individuals and moving-range chart, painted from the analysis the tab holds.
class AnalysisPlots : public QWidget
{
    Q_OBJECT

public:
    explicit AnalysisPlots(QWidget* parent = nullptr);

    // The analysis must outlive its showing here; null shows nothing.
    void setAnalysis(const CapabilityAnalysis* analysis, const QString& valueTitle);

    // Where the histogram and the chart go in a rectangle of this shape: the histogram takes the upper
    // two fifths.
    static QRectF histogramPart(const QRectF& bounds);
    static QRectF chartPart(const QRectF& bounds);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const CapabilityAnalysis* m_analysis = nullptr;
    QString m_valueTitle;
};
