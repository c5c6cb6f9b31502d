#include "gauge/AnalogMeter.h"

#include "gauge/AnalogMeterAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QMetaMethod>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace {

// Byte-sized properties take any int; values outside the byte are pinned to it instead of wrapping.
quint8 toByte(int n)
{
    return quint8(std::clamp(n, 0, 255));
}

// Caption comparison and storage ignore control characters and blanks at either end.
QString trimControls(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() < 33)
        ++first;
    while (last > first && text.at(last - 1).unicode() < 33)
        --last;
    return text.mid(first, last - first);
}

} // namespace

TAnalogMeter::TAnalogMeter(QWidget* parent) : QWidget(parent), m_font(QApplication::font(this))
{
    registerAnalogMeterAccessibility();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(kMinWidth, kMinHeight);
    resize(sizeHint());
    RecalcGeometry();
}

TAnalogMeter::~TAnalogMeter() = default;

// ---- Redraw plumbing -------------------------------------------------------------------------------

void TAnalogMeter::redraw(Redraw kind)
{
    if (kind == Redraw::Full)
        RedrawAll();
    else if (kind == Redraw::Dynamic)
        RedrawDynamic();
}

template <typename T> void TAnalogMeter::assign(T& field, T value, Redraw kind)
{
    if (field == value)
        return;
    field = value;
    redraw(kind);
}

void TAnalogMeter::RedrawAll()
{
    if (FaceBitmap.isNull())
        return; // nothing to draw into before the first size change
    DrawStatic();
    DrawDynamic();
    repaint(); // shows the images now, through Present
}

void TAnalogMeter::RedrawDynamic()
{
    // Called for writes that change what the dial shows: the prepared dial no longer holds.
    m_prepared.valid = false;
    redrawValue();
}

void TAnalogMeter::redrawValue()
{
    if (FaceBitmap.isNull())
        return;
    DrawDynamic();
    repaint(m_dirty.boundingRect()); // only the part the dynamic layer touched
}

bool TAnalogMeter::handlerAssigned(void (TAnalogMeter::*signal)(TAnalogMeter*)) const
{
    return isSignalConnected(QMetaMethod::fromSignal(signal));
}

bool TAnalogMeter::textShown() const
{
    return m_showValue || m_showTicksScale || !m_caption.isEmpty();
}

// ---- Scale and value -------------------------------------------------------------------------------

void TAnalogMeter::setValue(float v)
{
    if (std::isnan(v))
        return;
    if (v < m_min)
        v = m_min;
    if (v > m_max)
        v = m_max;
    if (v == m_value)
        return;
    // Kept locally: a handler below may write Value again, and this write must still report its own step.
    const float o = m_value;
    const float n = v;
    m_oldValue = o;
    m_value = n;
    emit onChange(this);
    redrawValue();
    announceValue();

    if (!m_enableZoneEvents)
        return;
    const float low = m_lowZoneValue;
    const float high = m_highZoneValue;
    // A value equal to a threshold counts as above it. A step over both thresholds reports the outer
    // crossing when someone listens for it, the inner crossing otherwise.
    const bool fellBelowLow = handlerAssigned(&TAnalogMeter::onFallBelowLow) && o >= low && n < low;
    const bool roseAboveHigh = handlerAssigned(&TAnalogMeter::onRiseAboveHigh) && o < high && n >= high;
    if (fellBelowLow)
        emit onFallBelowLow(this);
    if (roseAboveHigh)
        emit onRiseAboveHigh(this);
    if (fellBelowLow || roseAboveHigh)
        return;
    if (handlerAssigned(&TAnalogMeter::onFallBelowHigh) && o >= high && n < high)
        emit onFallBelowHigh(this);
    if (handlerAssigned(&TAnalogMeter::onRiseAboveLow) && o < low && n >= low)
        emit onRiseAboveLow(this);
}

void TAnalogMeter::setMin(float x)
{
    if (!std::isfinite(x))
        return;
    if (m_max < x)
        m_max = x;
    if (m_logScale && x <= 0)
        x = 1;
    if (x == m_min)
        return;
    // The zones keep their places on the scale, not their values.
    const int p = LowZone();
    const int q = HighZone();
    m_min = x;
    // The value is pulled along before the zones redraw everything; the dial drawn for the old
    // scale must not show meanwhile.
    m_prepared.valid = false;
    if (m_value < x)
        setValue(x);
    setLowZone(p);
    setHighZone(q);
}

void TAnalogMeter::setMax(float x)
{
    if (!std::isfinite(x))
        return;
    if (m_min > x)
        m_min = x;
    if (m_logScale && x <= 0)
        x = 1;
    if (x == m_max)
        return;
    const int p = LowZone();
    const int q = HighZone();
    m_max = x;
    m_prepared.valid = false;
    if (m_value > x)
        setValue(x);
    setLowZone(p);
    setHighZone(q);
}

void TAnalogMeter::setLogScale(bool b)
{
    if (b) {
        if (m_min <= 0)
            m_min = 1;
        m_prepared.valid = false;
        if (m_value < m_min)
            setValue(m_min);
    }
    assign(m_logScale, b, Redraw::Full);
}

void TAnalogMeter::setAngularRange(int degrees)
{
    degrees = std::clamp(degrees, 10, 360);
    if (degrees == m_angularRange)
        return;
    m_angularRange = degrees;
    m_startAngle = float((360 - degrees) * 0.5);
    RecalcGeometry();
    RedrawAll();
}

// ---- Zones -----------------------------------------------------------------------------------------

int TAnalogMeter::zonePercent(float zoneValue) const
{
    if (m_min == m_max)
        return 0;
    const double percent = (double(zoneValue) - m_min) * 100.0 / (double(m_max) - m_min);
    // Zone values outside the scale (left behind when the log scale raised Min) read as its ends.
    return int(std::clamp(std::nearbyint(percent), 0.0, 100.0));
}

void TAnalogMeter::setLowZoneValue(float x)
{
    if (!std::isfinite(x))
        return;
    if (x > m_max)
        x = m_max;
    if (x < m_min)
        x = m_min;
    if (x > m_highZoneValue)
        m_highZoneValue = x;
    const float o = m_lowZoneValue;
    m_lowZoneValue = x;
    RedrawAll();
    // A threshold moved past the value reports what the value moving past it would.
    if (!m_enableZoneEvents)
        return;
    if (handlerAssigned(&TAnalogMeter::onFallBelowLow) && m_value >= o && m_value < x)
        emit onFallBelowLow(this);
    if (handlerAssigned(&TAnalogMeter::onRiseAboveLow) && m_value < o && m_value >= x)
        emit onRiseAboveLow(this);
}

void TAnalogMeter::setHighZoneValue(float x)
{
    if (!std::isfinite(x))
        return;
    if (x > m_max)
        x = m_max;
    if (x < m_min)
        x = m_min;
    if (x < m_lowZoneValue)
        m_lowZoneValue = x;
    const float o = m_highZoneValue;
    m_highZoneValue = x;
    RedrawAll();
    if (!m_enableZoneEvents)
        return;
    if (handlerAssigned(&TAnalogMeter::onFallBelowHigh) && m_value >= o && m_value < x)
        emit onFallBelowHigh(this);
    if (handlerAssigned(&TAnalogMeter::onRiseAboveHigh) && m_value < o && m_value >= x)
        emit onRiseAboveHigh(this);
}

void TAnalogMeter::setLowZone(int percent)
{
    const int p = std::min<int>(toByte(percent), 100);
    setLowZoneValue(float(m_min + (double(m_max) - m_min) * p / 100.0));
}

void TAnalogMeter::setHighZone(int percent)
{
    const int p = std::min<int>(toByte(percent), 100);
    setHighZoneValue(float(m_min + (double(m_max) - m_min) * p / 100.0));
}

void TAnalogMeter::setLowZoneColor(TColor c)
{
    assign(m_lowZoneColor, c, Redraw::Full);
}

void TAnalogMeter::setHighZoneColor(TColor c)
{
    assign(m_highZoneColor, c, Redraw::Full);
}

void TAnalogMeter::setOKZoneColor(TColor c)
{
    assign(m_okZoneColor, c, Redraw::Full);
}

void TAnalogMeter::setTransparentZones(bool on)
{
    assign(m_transparentZones, on, Redraw::Full);
}

void TAnalogMeter::setShowZones(bool on)
{
    assign(m_showZones, on, Redraw::Full);
}

// ---- Ticks, texts ----------------------------------------------------------------------------------

void TAnalogMeter::setTickCount(int n)
{
    assign(m_tickCount, std::min<quint8>(toByte(n), 100), Redraw::Dynamic);
}

void TAnalogMeter::setTickPrecision(int n)
{
    assign(m_tickPrecision, toByte(n), Redraw::Dynamic);
}

void TAnalogMeter::setTickDigits(int n)
{
    assign(m_tickDigits, toByte(n), Redraw::Dynamic);
}

void TAnalogMeter::setTickValAbbr(bool on)
{
    assign(m_tickValAbbr, on, Redraw::Full);
}

void TAnalogMeter::setTickColor(TColor c)
{
    assign(m_tickColor, c, Redraw::Dynamic);
}

void TAnalogMeter::setShowTicks(bool on)
{
    assign(m_showTicks, on, Redraw::Full);
}

void TAnalogMeter::setShowTicksScale(bool on)
{
    assign(m_showTicksScale, on, Redraw::Full);
}

void TAnalogMeter::setValuePrecision(int n)
{
    assign(m_valuePrecision, toByte(n), Redraw::Full);
}

void TAnalogMeter::setValueDigits(int n)
{
    assign(m_valueDigits, toByte(n), Redraw::Full);
}

void TAnalogMeter::setShowValue(bool on)
{
    assign(m_showValue, on, Redraw::Full);
}

void TAnalogMeter::setValueVertAdj(int dy)
{
    if (dy < -30 || dy > 30)
        return;
    assign(m_valueVertAdj, qint8(dy), Redraw::Full);
}

void TAnalogMeter::setCaption(const QString& text)
{
    const QString trimmed = trimControls(text);
    if (trimmed == m_caption)
        return;
    m_caption = trimmed;
    RedrawDynamic();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void TAnalogMeter::setCaptionPosition(TCaptionPos pos)
{
    assign(m_captionPosition, pos, Redraw::Full);
}

void TAnalogMeter::setCaptionVertAdj(int dy)
{
    if (dy < -30 || dy > 30)
        return;
    assign(m_captionVertAdj, qint8(dy), Redraw::Full);
}

// ---- Needle, face, background ----------------------------------------------------------------------

void TAnalogMeter::setNeedleWidth(int w)
{
    assign(m_needleWidth, toByte(w), Redraw::Dynamic);
}

void TAnalogMeter::setKnobSize(int n)
{
    assign(m_knobSize, toByte(n), Redraw::Dynamic);
}

void TAnalogMeter::setColor(TColor c)
{
    assign(m_color, c, Redraw::Full);
}

void TAnalogMeter::setFont(const QFont& f)
{
    // QFont is a value: "the font already in use" is an equal one.
    if (f == m_font)
        return;
    m_font = f;
    // The caption and value text move with the new line height at once; the radii follow at the next
    // size change.
    m_textLineHeight = QFontMetrics(m_font).height();
    if (textShown())
        RedrawAll();
}

void TAnalogMeter::setFontColor(TColor c)
{
    if (c == m_fontColor)
        return;
    m_fontColor = c;
    if (textShown())
        RedrawAll();
}

void TAnalogMeter::setShowFrame(bool on)
{
    assign(m_showFrame, on, Redraw::Full);
}

void TAnalogMeter::setBackGround(const QImage& picture)
{
    m_backGround = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    RedrawAll();
}

void TAnalogMeter::setShowBackground(bool on)
{
    assign(m_showBackground, on, Redraw::Full);
}

void TAnalogMeter::setBackGroundLeft(int x)
{
    assign(m_backGroundLeft, x, m_showBackground ? Redraw::Full : Redraw::None);
}

void TAnalogMeter::setBackGroundTop(int y)
{
    assign(m_backGroundTop, y, m_showBackground ? Redraw::Full : Redraw::None);
}

// ---- Lifecycle -------------------------------------------------------------------------------------

int TAnalogMeter::gaugeWidth() const
{
    return std::max(width(), kMinWidth);
}

int TAnalogMeter::gaugeHeight() const
{
    return std::max(height(), kMinHeight);
}

void TAnalogMeter::resizeEvent(QResizeEvent* event)
{
    // The minimum size is a widget constraint, so the size can only be below it when a parent forces
    // the geometry; the layout then still uses the minimum.
    emit onResize(this);
    RecalcGeometry();
    allocateImages();
    DrawStatic();
    DrawDynamic();
    QWidget::resizeEvent(event); // the toolkit paints afterwards, through Present
}

void TAnalogMeter::changeEvent(QEvent* event)
{
    // System colours resolve against the palette and number texts follow the locale, so a change of
    // either repaints everything.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::LocaleChange) &&
        !FaceBitmap.isNull())
        RedrawAll();
    QWidget::changeEvent(event);
}

void TAnalogMeter::announceValue()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(this, m_value);
    QAccessible::updateAccessibility(&event);
}
