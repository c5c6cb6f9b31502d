#pragma once

#include "common/Colors.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QLine>
#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QStaticText>
#include <QString>
#include <QWidget>
#include <memory>

class QPainter;

// A self-drawn dial gauge: one value on an elliptical scale with a ring of low / OK / high zones, tick
// marks and labels, a needle ending in a knob that takes the colour of the value's zone, a caption and
// the value as text. A background picture can show through wherever the gauge does not paint.
//
// Everything is drawn into off-screen images as large as the control. The static layer (background fill
// and zone ring) is drawn only by a full redraw; the dynamic layer (everything inside the inner dial, the
// value text and the frame) is redrawn on every value change; the paint handler only copies the result
// to the screen, composing it over the background picture through a black-and-white mask when one is
// shown. Property writes redraw synchronously, so the screen follows each write at once.
//
// The part of the dynamic layer that does not depend on the value (the wiped dial, ticks, labels and
// caption) is kept prepared over a copy of the static layer; a value change copies it back and draws
// only the needle, knob and value text. Every redraw other than a value change prepares it again.
//
// Geometry is in logical pixels. The off-screen images follow the widget's device pixel ratio, so the
// gauge stays sharp on high-DPI screens.
class TAnalogMeter : public QWidget
{
    Q_OBJECT

    Q_PROPERTY(float Min READ Min WRITE setMin)
    Q_PROPERTY(float Max READ Max WRITE setMax)
    Q_PROPERTY(float Value READ Value WRITE setValue)
    Q_PROPERTY(bool LogScale READ LogScale WRITE setLogScale)
    Q_PROPERTY(int AngularRange READ AngularRange WRITE setAngularRange)
    Q_PROPERTY(int TickCount READ TickCount WRITE setTickCount)
    Q_PROPERTY(int TickPrecision READ TickPrecision WRITE setTickPrecision)
    Q_PROPERTY(int TickDigits READ TickDigits WRITE setTickDigits)
    Q_PROPERTY(bool TickValAbbr READ TickValAbbr WRITE setTickValAbbr)
    Q_PROPERTY(TColor TickColor READ TickColor WRITE setTickColor)
    Q_PROPERTY(bool ShowTicks READ ShowTicks WRITE setShowTicks)
    Q_PROPERTY(bool ShowTicksScale READ ShowTicksScale WRITE setShowTicksScale)
    Q_PROPERTY(int ValuePrecision READ ValuePrecision WRITE setValuePrecision)
    Q_PROPERTY(int ValueDigits READ ValueDigits WRITE setValueDigits)
    Q_PROPERTY(bool ShowValue READ ShowValue WRITE setShowValue)
    Q_PROPERTY(int ValueVertAdj READ ValueVertAdj WRITE setValueVertAdj)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(TCaptionPos CaptionPosition READ CaptionPosition WRITE setCaptionPosition)
    Q_PROPERTY(int CaptionVertAdj READ CaptionVertAdj WRITE setCaptionVertAdj)
    Q_PROPERTY(float LowZoneValue READ LowZoneValue WRITE setLowZoneValue)
    Q_PROPERTY(float HighZoneValue READ HighZoneValue WRITE setHighZoneValue)
    Q_PROPERTY(int LowZone READ LowZone WRITE setLowZone)
    Q_PROPERTY(int HighZone READ HighZone WRITE setHighZone)
    Q_PROPERTY(TColor LowZoneColor READ LowZoneColor WRITE setLowZoneColor)
    Q_PROPERTY(TColor HighZoneColor READ HighZoneColor WRITE setHighZoneColor)
    Q_PROPERTY(TColor OKZoneColor READ OKZoneColor WRITE setOKZoneColor)
    Q_PROPERTY(bool TransparentZones READ TransparentZones WRITE setTransparentZones)
    Q_PROPERTY(bool ShowZones READ ShowZones WRITE setShowZones)
    Q_PROPERTY(bool EnableZoneEvents READ EnableZoneEvents WRITE setEnableZoneEvents)
    Q_PROPERTY(int NeedleWidth READ NeedleWidth WRITE setNeedleWidth)
    Q_PROPERTY(int KnobSize READ KnobSize WRITE setKnobSize)
    Q_PROPERTY(TColor Color READ Color WRITE setColor)
    Q_PROPERTY(QFont Font READ Font WRITE setFont)
    Q_PROPERTY(TColor FontColor READ FontColor WRITE setFontColor)
    Q_PROPERTY(bool ShowFrame READ ShowFrame WRITE setShowFrame)
    Q_PROPERTY(QImage BackGround READ BackGround WRITE setBackGround)
    Q_PROPERTY(bool ShowBackground READ ShowBackground WRITE setShowBackground)
    Q_PROPERTY(int BackGroundLeft READ BackGroundLeft WRITE setBackGroundLeft)
    Q_PROPERTY(int BackGroundTop READ BackGroundTop WRITE setBackGroundTop)

public:
    enum TCaptionPos { cpTop, cpBottom };
    Q_ENUM(TCaptionPos)

    // One tick label as it is drawn: its text, the inner end of its tick and the box it fills.
    struct TickLabel
    {
        QString text;
        QPoint anchor;
        QRect rect;
    };

    static constexpr int kMinWidth = 52;
    static constexpr int kMinHeight = 37;

    explicit TAnalogMeter(QWidget* parent = nullptr);
    ~TAnalogMeter() override;

    QSize sizeHint() const override { return QSize(121, 117); }
    QSize minimumSizeHint() const override { return QSize(kMinWidth, kMinHeight); }

    // Scale and value.
    float Min() const { return m_min; }
    void setMin(float x);
    float Max() const { return m_max; }
    void setMax(float x);
    float Value() const { return m_value; }
    void setValue(float v);
    bool LogScale() const { return m_logScale; }
    void setLogScale(bool b);
    int AngularRange() const { return m_angularRange; }
    void setAngularRange(int degrees);

    // Ticks and their labels.
    int TickCount() const { return m_tickCount; }
    void setTickCount(int n);
    int TickPrecision() const { return m_tickPrecision; }
    void setTickPrecision(int n);
    int TickDigits() const { return m_tickDigits; }
    void setTickDigits(int n);
    bool TickValAbbr() const { return m_tickValAbbr; }
    void setTickValAbbr(bool on);
    TColor TickColor() const { return m_tickColor; }
    void setTickColor(TColor c);
    bool ShowTicks() const { return m_showTicks; }
    void setShowTicks(bool on);
    bool ShowTicksScale() const { return m_showTicksScale; }
    void setShowTicksScale(bool on);

    // Value text and caption.
    int ValuePrecision() const { return m_valuePrecision; }
    void setValuePrecision(int n);
    int ValueDigits() const { return m_valueDigits; }
    void setValueDigits(int n);
    bool ShowValue() const { return m_showValue; }
    void setShowValue(bool on);
    int ValueVertAdj() const { return m_valueVertAdj; }
    void setValueVertAdj(int dy);
    QString Caption() const { return m_caption; }
    void setCaption(const QString& text);
    TCaptionPos CaptionPosition() const { return m_captionPosition; }
    void setCaptionPosition(TCaptionPos pos);
    int CaptionVertAdj() const { return m_captionVertAdj; }
    void setCaptionVertAdj(int dy);

    // Zones.
    float LowZoneValue() const { return m_lowZoneValue; }
    void setLowZoneValue(float x);
    float HighZoneValue() const { return m_highZoneValue; }
    void setHighZoneValue(float x);
    int LowZone() const { return zonePercent(m_lowZoneValue); }
    void setLowZone(int percent);
    int HighZone() const { return zonePercent(m_highZoneValue); }
    void setHighZone(int percent);
    TColor LowZoneColor() const { return m_lowZoneColor; }
    void setLowZoneColor(TColor c);
    TColor HighZoneColor() const { return m_highZoneColor; }
    void setHighZoneColor(TColor c);
    TColor OKZoneColor() const { return m_okZoneColor; }
    void setOKZoneColor(TColor c);
    bool TransparentZones() const { return m_transparentZones; }
    void setTransparentZones(bool on);
    bool ShowZones() const { return m_showZones; }
    void setShowZones(bool on);
    bool EnableZoneEvents() const { return m_enableZoneEvents; }
    void setEnableZoneEvents(bool on) { m_enableZoneEvents = on; }

    // Needle, face, frame, background.
    int NeedleWidth() const { return m_needleWidth; }
    void setNeedleWidth(int w);
    int KnobSize() const { return m_knobSize; }
    void setKnobSize(int n);
    TColor Color() const { return m_color; }
    void setColor(TColor c);
    // The gauge's own font; it takes the place of QWidget::font(), which the drawing ignores.
    QFont Font() const { return m_font; }
    void setFont(const QFont& f);
    // The colour of the caption and the value text (a font colour in other toolkits; QFont has none).
    TColor FontColor() const { return m_fontColor; }
    void setFontColor(TColor c);
    bool ShowFrame() const { return m_showFrame; }
    void setShowFrame(bool on);
    QImage BackGround() const { return m_backGround; }
    void setBackGround(const QImage& picture);
    bool ShowBackground() const { return m_showBackground; }
    void setShowBackground(bool on);
    int BackGroundLeft() const { return m_backGroundLeft; }
    void setBackGroundLeft(int x);
    int BackGroundTop() const { return m_backGroundTop; }
    void setBackGroundTop(int y);

    // Layout state, computed by RecalcGeometry.
    float StartAngle() const { return m_startAngle; }
    int Margin() const { return m_margin; }
    int CenterX() const { return m_centerX; }
    int CenterY() const { return m_centerY; }
    int RadiusX() const { return m_radiusX; }
    int RadiusY() const { return m_radiusY; }
    int InnerRadiusX() const { return m_innerRadiusX; }
    int InnerRadiusY() const { return m_innerRadiusY; }
    int TextLineHeight() const { return m_textLineHeight; }
    float OldValue() const { return m_oldValue; }

    // Angle of v on the scale in the scale's mode. Angles run clockwise on the screen from the downward
    // vertical: 0 down, 90 left, 180 up, 270 right.
    float ValueAngle(float v) const;
    // Offset from the centre of the point at angle theta on the ellipse with semi-axes a and b.
    static QPoint EllipsePoint(int a, int b, float theta);
    void RecalcGeometry();

    // Where the dynamic layer puts things; the drawing uses exactly these.
    QLine TickLine(int i) const; // i = 1 .. TickCount; from the outer to the inner end
    QList<TickLabel> TickLabels() const;
    QPoint NeedleTip() const;
    int KnobRadius() const;
    QPoint ValueTextPos(const QString& text) const; // top-left corner
    QPoint CaptionPos() const;                      // top-left corner

    void RedrawAll();
    void RedrawDynamic();

    // x rounded to d decimals (at most 18) by formatFixed, plain positional notation with the user's
    // decimal separator.
    static QString FormatFixed(double x, int d);
    // A tick label's text, abbreviated with "k" / "M" when TickValAbbr is on.
    QString FormatTick(double x) const;

signals:
    void onResize(TAnalogMeter* sender);
    void onChange(TAnalogMeter* sender);
    void onRiseAboveHigh(TAnalogMeter* sender);
    void onFallBelowHigh(TAnalogMeter* sender);
    void onRiseAboveLow(TAnalogMeter* sender);
    void onFallBelowLow(TAnalogMeter* sender);

protected:
    // The layers; virtual so a subclass can watch which ones a change costs.
    virtual void DrawStatic();
    virtual void DrawDynamic();
    // Shows the images; the body of the paint handler.
    virtual void Present();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Redraw { None, Dynamic, Full };

    int zonePercent(float zoneValue) const;
    float scaleAngle(double v, bool logarithmic) const;
    QRect valueTextBox(const QString& text) const;
    QRect valueTextBox(int advance) const;
    QRect captionBox() const;
    QRect captionBox(int advance) const;
    void keepLabelsClear(QList<TickLabel>& labels) const;
    bool handlerAssigned(void (TAnalogMeter::*signal)(TAnalogMeter*)) const;
    void redraw(Redraw kind);
    void redrawValue();
    template <typename T> void assign(T& field, T value, Redraw kind);
    bool textShown() const;
    int gaugeWidth() const;
    int gaugeHeight() const;
    void allocateImages();
    void announceValue();

    // Painting helpers (AnalogMeterPaint.cpp).
    QColor resolve(TColor c) const;
    QColor outlineColor() const;
    bool smooth() const;
    struct LabelCache
    {
        struct Key
        {
            float min, max;
            int count, digits;
            bool abbreviated, logarithmic;
            QFont font;
            int centerX, centerY, innerRadiusX, innerRadiusY, width, height;
            float startAngle;
            QString decimalPoint;
            // What the labels keep clear of.
            QString caption;
            int captionPosition, captionVertAdj, needleWidth, knobSize;
            bool ticks;
            bool operator==(const Key&) const = default;
        };
        Key key;
        QList<TickLabel> labels;
        QList<QStaticText> texts;
        QRect bounds;
    };
    const LabelCache& tickLabelCache();
    struct ShapeCache
    {
        struct Key
        {
            int centerX, centerY, innerRadiusX, innerRadiusY, knobRadius;
            float startAngle;
            qreal dpr;
            bool operator==(const Key&) const = default;
        };
        Key key;
        QPainterPath innerBorder, dial, knobShadow, knob;
    };
    const ShapeCache& dialShapes();
    // Laid-out texts for the caption and the value, which a value change draws again and again.
    struct CachedText
    {
        QStaticText text;
        int advance;
    };
    CachedText cachedText(const QString& text, const QFont& font);
    void prepareDial();
    void drawZonePies(QPainter& p, bool onMask) const;
    void drawBackdrop();
    void composeOverBackground(const QRegion& region);
    void composeOverBackground(const QRect& area);

    float m_min = 0;
    float m_max = 100;
    float m_value = 0;
    bool m_logScale = false;
    int m_angularRange = 270;
    quint8 m_tickCount = 11;
    quint8 m_tickPrecision = 7;
    quint8 m_tickDigits = 1;
    bool m_tickValAbbr = false;
    TColor m_tickColor = clBlack;
    bool m_showTicks = true;
    bool m_showTicksScale = false;
    quint8 m_valuePrecision = 7;
    quint8 m_valueDigits = 1;
    bool m_showValue = true;
    qint8 m_valueVertAdj = 0;
    QString m_caption = QStringLiteral("mV");
    TCaptionPos m_captionPosition = cpTop;
    qint8 m_captionVertAdj = 0;
    float m_lowZoneValue = 10;
    float m_highZoneValue = 90;
    TColor m_lowZoneColor = rgbToColor(255, 255, 0);
    TColor m_highZoneColor = rgbToColor(255, 0, 0);
    TColor m_okZoneColor = cl3DLight;
    bool m_transparentZones = false;
    bool m_showZones = true;
    bool m_enableZoneEvents = true;
    quint8 m_needleWidth = 2;
    quint8 m_knobSize = 10;
    TColor m_color = clBtnFace;
    QFont m_font;
    TColor m_fontColor = clWindowText;
    bool m_showFrame = true;
    QImage m_backGround;
    bool m_showBackground = false;
    int m_backGroundLeft = 0;
    int m_backGroundTop = 0;

    float m_startAngle = 45;
    int m_margin = 0;
    int m_centerX = 0;
    int m_centerY = 0;
    int m_radiusX = 0;
    int m_radiusY = 0;
    int m_innerRadiusX = 0;
    int m_innerRadiusY = 0;
    int m_textLineHeight = 8;
    float m_oldValue = 0;

    // The gauge as drawn, in colour.
    QImage FaceBitmap;
    // White where the gauge paints, black where the background picture shows; kept only while a
    // background is shown.
    QImage MaskBitmap;
    // What the screen gets while a background is shown.
    QImage CompositeBitmap;
    // Color with the background picture placed on it; part of the static layer, so a value change
    // does not rebuild it.
    QImage BackdropBitmap;
    // The static layer as the last full redraw left it, and over it the dial as prepared for value
    // changes (face and mask), with the part of the control the dial covers.
    QImage StaticFace;
    QImage StaticMask;
    QImage PreparedFace;
    QImage PreparedMask;
    struct PreparedDial
    {
        bool valid = false;
        QString decimalPoint;
        QRegion region;
    };
    PreparedDial m_prepared;
    std::unique_ptr<LabelCache> m_labelCache;
    std::unique_ptr<ShapeCache> m_shapeCache;
    QHash<QString, CachedText> m_textCache;
    QFont m_textCacheFont;
    // The part of the images changed since they were last shown, in logical pixels.
    QRegion m_dirty;
};
