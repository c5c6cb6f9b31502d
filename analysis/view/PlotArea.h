#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

// A plot's frame inside a rectangle: the value ranges on both axes, where a value lands in the
// rectangle, and the frame with its ticks, labelled in the user's number format. The histogram and
// the control chart draw through it, on the screen and on the PDF page alike.
class PlotArea
{
public:
    // `bounds` is the whole rectangle given to the plot; the frame is what is left inside it after the
    // margins for the tick labels. A range reaching past the largest double ends there.
    PlotArea(const QRectF& bounds, double xMin, double xMax, double yMin, double yMax, const QFont& font);

    const QRectF& frame() const { return m_frame; }
    double xMin() const { return m_xMin; }
    double xMax() const { return m_xMax; }
    // Where a value lands; one far beyond the axis (or no number) lands far off the frame, never at a
    // coordinate a painter cannot take.
    double x(double value) const;
    double y(double value) const;

    // The frame, white inside, and the ticks of both axes with their labels. Integer ticks only on an
    // axis of counts or row numbers.
    void drawFrame(QPainter& p, bool integerX, bool integerY) const;
    // A horizontal line across the frame at `value`, with its label at the right end above the line.
    void drawLevel(QPainter& p, double value, const QString& label) const;

    // Round tick values across [lo, hi], about one every `spacing` pixels over `pixels`, ascending and
    // distinct, and never more than an axis could label.
    static std::vector<double> ticks(double lo, double hi, double pixels, double spacing, bool integer);
    // Widens a range that is empty or not a number into one that can be drawn, within the doubles.
    static void widen(double& lo, double& hi);

private:
    QRectF m_frame;
    double m_xMin;
    double m_xMax;
    double m_yMin;
    double m_yMax;
    QFont m_font;
};
