// Drawing of TAnalogMeter: the static and dynamic layers and their presentation.
//
// The layout is in whole pixels; shapes are drawn half a pixel in so that those coordinates fall on
// pixel centres, as the gauge's geometry assumes. Everything the dynamic layer draws again on every
// value change without wiping it first (the frame, the value text) is drawn without antialiasing, so
// repeated drawing leaves exactly the same pixels; so are the ticks and the ring's inner border, which
// lie on the ring's edge. Antialiased are the zone ring, which is only drawn onto a fresh fill, and the
// needle, knob, labels and caption, which the copy of the prepared dial (or the caption's own box)
// clears every time.
//
// The prepared dial is the static layer with the dial wipe, inner border, ticks, labels and caption
// drawn over it, none of which depends on the value. A value change copies it back over the dial's
// region instead of drawing it all again; any other redraw prepares it anew.
//
// The mask is kept purely black and white, and while it is in use the face is drawn without
// antialiasing too, so that face and mask cover the same pixels: otherwise the mask would clip the soft
// edges and thin dots away.

#include "gauge/AnalogMeter.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

QPointF pixel(QPoint p)
{
    return QPointF(p.x() + 0.5, p.y() + 0.5);
}

// The ellipse bounded by (left, top, right, bottom) with its corners on pixel centres.
QRectF ellipseBox(int left, int top, int right, int bottom)
{
    return QRectF(left + 0.5, top + 0.5, right - left, bottom - top);
}

// Qt measures arcs by the parametric angle of the ellipse, counter-clockwise from three o'clock; the
// gauge by the true direction from the centre, clockwise from straight down.
double qtArcAngle(const QRectF& box, double theta)
{
    const double t = theta * std::numbers::pi / 180.0;
    const double a = box.width() / 2;
    const double b = box.height() / 2;
    return std::atan2(-std::cos(t) / b, -std::sin(t) / a) * 180.0 / std::numbers::pi;
}

// Start and clockwise length, in Qt's terms, of the part of the ellipse from angle `from` to `to`.
bool arcSpan(const QRectF& box, float from, float to, double& start, double& sweep)
{
    const double wanted = double(to) - from;
    if (wanted <= 0 || box.width() <= 0 || box.height() <= 0)
        return false;
    start = qtArcAngle(box, from);
    if (wanted >= 360) {
        sweep = 360;
        return true;
    }
    // The parametric sweep differs from the true one by less than half a turn.
    sweep = start - qtArcAngle(box, to);
    while (sweep - wanted > 180)
        sweep -= 360;
    while (wanted - sweep > 180)
        sweep += 360;
    return sweep > 0;
}

QPainterPath piePath(const QRectF& box, float from, float to)
{
    QPainterPath path;
    double start;
    double sweep;
    if (!arcSpan(box, from, to, start, sweep))
        return path;
    path.moveTo(box.center());
    path.arcTo(box, start, -sweep);
    path.closeSubpath();
    return path;
}

QPainterPath arcPath(const QRectF& box, float from, float to)
{
    QPainterPath path;
    double start;
    double sweep;
    if (!arcSpan(box, from, to, start, sweep))
        return path;
    path.arcMoveTo(box, start);
    path.arcTo(box, start, -sweep);
    return path;
}

// The path as straight segments fine enough for the device, so filling it again and again needs no
// curve flattening or stroking.
QPainterPath flattened(const QPainterPath& path, qreal dpr)
{
    const QTransform toDevice = QTransform::fromScale(dpr, dpr);
    const QTransform toLogical = QTransform::fromScale(1 / dpr, 1 / dpr);
    QPainterPath flat;
    flat.setFillRule(path.fillRule());
    for (const QPolygonF& polygon : path.toSubpathPolygons(toDevice))
        flat.addPolygon(toLogical.map(polygon));
    return flat;
}

QPainterPath outlineOf(const QPainterPath& path, qreal width, qreal dpr)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::SquareCap);
    stroker.setJoinStyle(Qt::BevelJoin);
    return flattened(stroker.createStroke(path), dpr);
}

// out = (backdrop AND NOT mask) OR (face AND mask) for n pixels; four at a time where SSE2 is there (every
// x86-64), as the value change composes most of the control each time.
void composeRow(const quint32* face, const quint32* mask, const quint32* backdrop, quint32* out, int n)
{
    int i = 0;
#ifdef __SSE2__
    for (; i + 4 <= n; i += 4) {
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(face + i));
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(backdrop + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_or_si128(_mm_andnot_si128(m, b), _mm_and_si128(f, m)));
    }
#endif
    for (; i < n; ++i)
        out[i] = (backdrop[i] & ~mask[i]) | (face[i] & mask[i]);
}

// The device pixels that logical `area` covers at pixel ratio dpr, within the image.
QRect devicePixels(const QRect& area, const QImage& image)
{
    const qreal dpr = image.devicePixelRatio();
    return QRect(QPoint(int(std::floor(area.left() * dpr)), int(std::floor(area.top() * dpr))),
                 QPoint(int(std::ceil((area.right() + 1) * dpr)) - 1,
                        int(std::ceil((area.bottom() + 1) * dpr)) - 1))
        .intersected(image.rect());
}

// Copies the pixels of a logical region between two images of one size and format.
void copyRegion(const QImage& from, QImage& to, const QRegion& region)
{
    uchar* const bits = to.bits();
    const uchar* const source = from.constBits();
    const qsizetype stride = to.bytesPerLine();
    const int depth = to.depth() / 8;
    for (const QRect& area : region) {
        const QRect pixels = devicePixels(area, to);
        const size_t bytes = size_t(pixels.width()) * depth;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            const qsizetype offset = y * stride + qsizetype(pixels.left()) * depth;
            std::memcpy(bits + offset, source + offset, bytes);
        }
    }
}

// Makes `image` an image like `like` (size, format, pixel ratio) unless it is one already.
void shapeLike(QImage& image, const QImage& like)
{
    if (image.size() == like.size() && image.format() == like.format() &&
        image.devicePixelRatio() == like.devicePixelRatio())
        return;
    image = QImage(like.size(), like.format());
    image.setDevicePixelRatio(like.devicePixelRatio());
}

QFont aliased(QFont font)
{
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Every pixel a text can touch: its box widened by the most any glyph of the font overhangs, with a
// pixel of rounding to spare. Font-wide figures, so the text need not be shaped again.
QRect textBounds(const QFont& font, const QRect& box)
{
    const QFontMetrics fm(font);
    const int left = std::max(0, -fm.minLeftBearing()) + 1;
    const int right = std::max(0, -fm.minRightBearing()) + 1;
    return box.adjusted(-left, -1, right, 1);
}

} // namespace

QColor TAnalogMeter::resolve(TColor c) const
{
    return toQColor(c, palette());
}

bool TAnalogMeter::smooth() const
{
    return !m_showBackground;
}

QColor TAnalogMeter::outlineColor() const
{
    return resolve(m_color == clBtnShadow ? cl3DLight : clBtnShadow);
}

void TAnalogMeter::allocateImages()
{
    const qreal dpr = devicePixelRatioF();
    const int w = gaugeWidth();
    const int h = gaugeHeight();
    const QSize pixels(int(std::ceil(w * dpr)), int(std::ceil(h * dpr)));
    const auto make = [&] {
        QImage image(pixels, QImage::Format_RGB32);
        image.setDevicePixelRatio(dpr);
        return image;
    };
    FaceBitmap = make();
    MaskBitmap = make();
    CompositeBitmap = make();
    BackdropBitmap = make();
    // The copies of the layers are made to measure when first drawn into.
    m_prepared.valid = false;

    // The background picture takes the control's size too; what fits of it stays, and where it has no
    // pixels the gauge's Color shows.
    const qreal pictureDpr = m_backGround.isNull() ? 1.0 : m_backGround.devicePixelRatio();
    QImage picture(int(std::ceil(w * pictureDpr)), int(std::ceil(h * pictureDpr)),
                   QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(pictureDpr);
    picture.fill(Qt::transparent);
    if (!m_backGround.isNull()) {
        QPainter p(&picture);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, m_backGround);
    }
    m_backGround = picture;
}

// ---- Static layer ----------------------------------------------------------------------------------

void TAnalogMeter::drawZonePies(QPainter& p, bool onMask) const
{
    const QRectF outer = ellipseBox(m_centerX - m_radiusX, m_centerY - m_radiusY, m_centerX + m_radiusX,
                                    m_centerY + m_radiusY);
    const float startA = m_startAngle;
    const float endA = 360 - m_startAngle;
    // Zone values outside the scale (possible on a log scale) are drawn at its ends.
    const float lowA = std::clamp(ValueAngle(m_lowZoneValue), startA, endA);
    const float highA = std::clamp(ValueAngle(m_highZoneValue), startA, endA);
    const auto brush = [&](TColor zone) -> QBrush {
        if (onMask)
            return m_transparentZones ? Qt::black : Qt::white;
        return resolve(m_transparentZones ? m_color : zone);
    };

    p.setPen(QPen(onMask ? QColor(Qt::white) : outlineColor(), 2));
    if (m_lowZoneValue > m_min) {
        p.setBrush(brush(m_lowZoneColor));
        p.drawPath(piePath(outer, startA, lowA));
    }
    if (m_highZoneValue > m_lowZoneValue) {
        p.setBrush(brush(m_okZoneColor));
        p.drawPath(piePath(outer, lowA, highA));
    }
    if (m_highZoneValue < m_max) {
        p.setBrush(brush(m_highZoneColor));
        p.drawPath(piePath(outer, highA, endA));
    }
}

void TAnalogMeter::DrawStatic()
{
    if (FaceBitmap.isNull())
        return;
    FaceBitmap.fill(resolve(m_color));
    if (m_showBackground)
        MaskBitmap.fill(Qt::black);
    m_dirty = QRegion(0, 0, gaugeWidth(), gaugeHeight());

    if (m_showZones) {
        QPainter face(&FaceBitmap);
        face.setRenderHint(QPainter::Antialiasing, smooth());
        drawZonePies(face, false);
        if (m_showBackground) {
            QPainter mask(&MaskBitmap);
            drawZonePies(mask, true);
            mask.setBrush(Qt::NoBrush);
            mask.drawPath(arcPath(ellipseBox(m_centerX - m_innerRadiusX, m_centerY - m_innerRadiusY,
                                             m_centerX + m_innerRadiusX, m_centerY + m_innerRadiusY),
                                  m_startAngle, 360 - m_startAngle));
        }
    }
    if (m_showBackground)
        drawBackdrop();

    // The dial is prepared again from this picture of the static layer.
    m_prepared.valid = false;
    shapeLike(StaticFace, FaceBitmap);
    std::memcpy(StaticFace.bits(), FaceBitmap.constBits(), size_t(FaceBitmap.sizeInBytes()));
    if (m_showBackground) {
        shapeLike(StaticMask, MaskBitmap);
        std::memcpy(StaticMask.bits(), MaskBitmap.constBits(), size_t(MaskBitmap.sizeInBytes()));
    }
}

void TAnalogMeter::drawBackdrop()
{
    BackdropBitmap.fill(resolve(m_color));
    QPainter p(&BackdropBitmap);
    p.drawImage(QPoint(m_backGroundLeft, m_backGroundTop), m_backGround);
}

// ---- Dynamic layer ---------------------------------------------------------------------------------

TAnalogMeter::CachedText TAnalogMeter::cachedText(const QString& text, const QFont& font)
{
    // A value change draws the new value text and erases the old one, which was the new one the time
    // before, so a handful of entries serve nearly every draw.
    if (!(m_font == m_textCacheFont) || m_textCache.size() > 16) {
        m_textCache.clear();
        m_textCacheFont = m_font;
    }
    // The gauge draws each text either in its font or in the font's unsmoothed form.
    const QString key =
        (font.styleStrategy() & QFont::NoAntialias ? QLatin1String("a:") : QLatin1String("s:")) + text;
    auto it = m_textCache.find(key);
    if (it == m_textCache.end()) {
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.prepare(QTransform(), font);
        it = m_textCache.insert(key, CachedText{laidOut, QFontMetrics(font).horizontalAdvance(text)});
    }
    return *it;
}

const TAnalogMeter::ShapeCache& TAnalogMeter::dialShapes()
{
    // The shapes drawn on every value change that only move with the layout: prepared once as plain
    // polygons.
    const int k = KnobRadius();
    const qreal dpr = FaceBitmap.devicePixelRatio();
    const ShapeCache::Key key{m_centerX, m_centerY, m_innerRadiusX, m_innerRadiusY, k, m_startAngle, dpr};
    if (m_shapeCache && m_shapeCache->key == key)
        return *m_shapeCache;

    m_shapeCache = std::make_unique<ShapeCache>();
    ShapeCache& shapes = *m_shapeCache;
    shapes.key = key;
    const QRectF inner = ellipseBox(m_centerX - m_innerRadiusX, m_centerY - m_innerRadiusY,
                                    m_centerX + m_innerRadiusX, m_centerY + m_innerRadiusY);
    shapes.innerBorder = outlineOf(arcPath(inner, m_startAngle, 360 - m_startAngle), 2, dpr);
    // The dial's box is inset by 2 and outlined with a 2-pixel pen, which reaches one pixel further out:
    // the box inset by 1, filled, covers the same pixels.
    QPainterPath dial;
    dial.addEllipse(ellipseBox(m_centerX - m_innerRadiusX + 1, m_centerY - m_innerRadiusY + 1,
                               m_centerX + m_innerRadiusX - 1, m_centerY + m_innerRadiusY - 1));
    shapes.dial = flattened(dial, dpr);
    QPainterPath shadow;
    shadow.addEllipse(ellipseBox(m_centerX - k + 1, m_centerY - k, m_centerX + k + 1, m_centerY + k));
    shapes.knobShadow = outlineOf(shadow, 3, dpr);
    // The knob with its one-pixel outline in the same colour.
    QPainterPath knob;
    knob.addEllipse(ellipseBox(m_centerX - k, m_centerY - k, m_centerX + k, m_centerY + k)
                        .adjusted(-0.5, -0.5, 0.5, 0.5));
    shapes.knob = flattened(knob, dpr);
    return shapes;
}

const TAnalogMeter::LabelCache& TAnalogMeter::tickLabelCache()
{
    // The labels only change with the scale, the font, the layout or what they keep clear of (caption,
    // needle, knob, ticks); placing and shaping them again for every change of the dial would cost more
    // than the rest of it.
    const LabelCache::Key key{m_min,
                              m_max,
                              m_tickCount,
                              m_tickDigits,
                              m_tickValAbbr,
                              m_logScale,
                              m_font,
                              m_centerX,
                              m_centerY,
                              m_innerRadiusX,
                              m_innerRadiusY,
                              gaugeWidth(),
                              gaugeHeight(),
                              m_startAngle,
                              QLocale().decimalPoint(),
                              m_caption,
                              int(m_captionPosition),
                              m_captionVertAdj,
                              m_needleWidth,
                              m_knobSize,
                              m_showTicks};
    if (!m_labelCache || !(m_labelCache->key == key)) {
        m_labelCache = std::make_unique<LabelCache>(LabelCache{key, TickLabels(), {}, {}});
        for (const TickLabel& label : m_labelCache->labels) {
            m_labelCache->bounds |= label.rect;
            QStaticText text(label.text);
            text.setTextFormat(Qt::PlainText);
            text.setPerformanceHint(QStaticText::AggressiveCaching);
            m_labelCache->texts.append(text);
        }
    }
    return *m_labelCache;
}

void TAnalogMeter::prepareDial()
{
    // Everything the dynamic layer draws before the needle, none of which depends on the value:
    // drawn over a copy of the static layer, within the part of the control it covers.
    const bool labelsShown = m_showTicksScale && m_tickCount > 1;
    const LabelCache* labels = labelsShown ? &tickLabelCache() : nullptr;
    const QFont maskFont = aliased(m_font);
    const QFont faceFont = smooth() ? m_font : maskFont;
    std::optional<CachedText> caption;
    if (!m_caption.isEmpty())
        caption = cachedText(m_caption, faceFont);
    const QRect captionArea = caption ? captionBox(caption->advance) : QRect();

    QRegion region(QRect(m_centerX - m_innerRadiusX, m_centerY - m_innerRadiusY, 2 * m_innerRadiusX + 1,
                         2 * m_innerRadiusY + 1)
                       .normalized()
                       .adjusted(-3, -3, 3, 3),
                   QRegion::Ellipse);
    if (labels)
        region |= textBounds(faceFont, labels->bounds);
    if (caption)
        region |= textBounds(faceFont, captionArea);

    shapeLike(PreparedFace, FaceBitmap);
    copyRegion(StaticFace, PreparedFace, region);
    QPainter face(&PreparedFace);
    std::optional<QPainter> mask;
    if (m_showBackground) {
        shapeLike(PreparedMask, MaskBitmap);
        copyRegion(StaticMask, PreparedMask, region);
        mask.emplace(&PreparedMask);
    }
    const QColor color = resolve(m_color);
    const QColor tickColor = resolve(m_tickColor);

    // Inner dial: the ring's inner border, then one filled ellipse.
    const ShapeCache& shapes = dialShapes();
    if (m_showZones)
        face.fillPath(shapes.innerBorder, outlineColor());
    face.fillPath(shapes.dial, color);
    if (mask)
        mask->fillPath(shapes.dial, Qt::black);

    // Tick marks.
    if (m_showTicks && m_tickCount > 1) {
        QList<QLineF> ticks;
        ticks.reserve(m_tickCount);
        for (int i = 1; i <= m_tickCount; ++i) {
            const QLine tick = TickLine(i);
            ticks.append(QLineF(pixel(tick.p1()), pixel(tick.p2())));
        }
        face.setPen(QPen(tickColor, 1));
        face.drawLines(ticks);
        if (mask) {
            mask->setPen(QPen(Qt::white, 1));
            mask->drawLines(ticks);
        }
    }

    // Tick labels.
    if (labels) {
        face.save();
        face.setFont(faceFont);
        face.setPen(tickColor);
        if (mask) {
            mask->setFont(maskFont);
            mask->setPen(Qt::white);
        }
        for (qsizetype i = 0; i < labels->labels.size(); ++i) {
            const QPoint topLeft = labels->labels[i].rect.topLeft();
            face.drawStaticText(topLeft, labels->texts[i]);
            if (mask)
                mask->drawStaticText(topLeft, labels->texts[i]);
        }
        face.restore();
    }

    // Caption, on a box of the face colour.
    if (caption) {
        face.fillRect(captionArea, color);
        face.setFont(faceFont);
        face.setPen(resolve(m_fontColor));
        face.drawStaticText(captionArea.topLeft(), caption->text);
        if (mask) {
            // The glyphs are opaque, their box lets the picture through.
            mask->fillRect(captionArea, Qt::black);
            mask->setFont(maskFont);
            mask->setPen(Qt::white);
            mask->drawStaticText(captionArea.topLeft(), caption->text);
        }
    }

    m_prepared.valid = true;
    m_prepared.decimalPoint = QLocale().decimalPoint();
    m_prepared.region = region;
}

void TAnalogMeter::DrawDynamic()
{
    if (FaceBitmap.isNull())
        return;
    // The number texts follow the default locale, which can change without telling the control.
    if (!m_prepared.valid || m_prepared.decimalPoint != QLocale().decimalPoint())
        prepareDial();
    // The prepared dial wipes the old needle, knob, ticks, labels and caption in one copy.
    copyRegion(PreparedFace, FaceBitmap, m_prepared.region);
    if (m_showBackground)
        copyRegion(PreparedMask, MaskBitmap, m_prepared.region);

    QPainter face(&FaceBitmap);
    std::optional<QPainter> mask;
    if (m_showBackground)
        mask.emplace(&MaskBitmap);
    const QColor color = resolve(m_color);
    const QColor tickColor = resolve(m_tickColor);
    const QColor fontColor = resolve(m_fontColor);
    const QColor shadow = resolve(clBtnShadow);
    const int w = gaugeWidth();
    const int h = gaugeHeight();
    const QPoint centre(m_centerX, m_centerY);
    const QFont maskFont = aliased(m_font);
    const ShapeCache& shapes = dialShapes();
    // What this pass can change, so that only that part is composed and copied to the screen. The
    // frame comes out as it was and needs no copy.
    QRegion touched = m_prepared.region;

    // The old value text may reach outside the dial; it is erased by drawing it again in the face colour,
    // which leaves the ring and the frame around it alone.
    const QFont valueFont = aliased(m_font);
    if (m_showValue) {
        const CachedText old = cachedText(FormatFixed(m_oldValue, m_valueDigits), valueFont);
        const QRect box = valueTextBox(old.advance);
        touched |= textBounds(valueFont, box);
        face.setFont(valueFont);
        face.setPen(color);
        face.drawStaticText(box.topLeft(), old.text);
        if (mask) {
            mask->setFont(maskFont);
            mask->setPen(Qt::black);
            mask->drawStaticText(box.topLeft(), old.text);
        }
    }

    // Needle, the knob's shadow one pixel to the right, and the knob in the colour of the value's zone.
    {
        const QPoint tip = NeedleTip();
        const int k = KnobRadius();
        TColor knob = m_okZoneColor;
        if (m_lowZoneValue > m_min && m_value <= m_lowZoneValue)
            knob = m_lowZoneColor;
        else if (m_highZoneValue < m_max && m_value >= m_highZoneValue)
            knob = m_highZoneColor;
        const QColor knobColor = resolve(knob);
        const int reach = std::max<int>(m_needleWidth, 3) + 1; // half a pen each way, and more
        touched |= QRect(centre, tip).normalized().adjusted(-reach, -reach, reach, reach);
        touched |= QRect(m_centerX - k, m_centerY - k, 2 * k + 2, 2 * k + 1).adjusted(-3, -3, 3, 3);

        face.save();
        face.setRenderHint(QPainter::Antialiasing, smooth());
        face.setPen(QPen(tickColor, m_needleWidth, Qt::SolidLine, Qt::RoundCap));
        face.drawLine(pixel(centre), pixel(tip));
        face.fillPath(shapes.knobShadow, shadow);
        face.fillPath(shapes.knob, knobColor);
        face.restore();
        if (mask) {
            mask->setPen(QPen(Qt::white, m_needleWidth, Qt::SolidLine, Qt::RoundCap));
            mask->drawLine(pixel(centre), pixel(tip));
            mask->fillPath(shapes.knobShadow, Qt::white);
            mask->fillPath(shapes.knob, Qt::white);
        }
    }

    // Value text.
    if (m_showValue) {
        const CachedText text = cachedText(FormatFixed(m_value, m_valueDigits), valueFont);
        const QRect box = valueTextBox(text.advance);
        touched |= textBounds(valueFont, box);
        face.setFont(valueFont);
        face.setPen(fontColor);
        face.drawStaticText(box.topLeft(), text.text);
        if (mask) {
            mask->setFont(maskFont);
            mask->setPen(Qt::white);
            mask->drawStaticText(box.topLeft(), text.text);
        }
    }

    m_dirty |= touched;

    // Sunken frame along the edges.
    if (m_showFrame) {
        // Lines from (0, h) up to (0, 0) and on to (w - 1, 0) in the shadow colour, then down to
        // (w - 1, h - 1) and back to (0, h - 1) in the highlight colour: one-pixel strips.
        const QRect left(0, 0, 1, h);
        const QRect top(0, 0, w, 1);
        const QRect right(w - 1, 0, 1, h);
        const QRect bottom(0, h - 1, w, 1);
        const QColor highlight = resolve(clBtnHighlight);
        face.fillRect(left, shadow);
        face.fillRect(top, shadow);
        face.fillRect(right, highlight);
        face.fillRect(bottom, highlight);
        if (mask) {
            for (const QRect& strip : {left, top, right, bottom})
                mask->fillRect(strip, Qt::white);
        }
    }
}

// ---- Presentation ----------------------------------------------------------------------------------

void TAnalogMeter::composeOverBackground(const QRegion& region)
{
    for (const QRect& area : region)
        composeOverBackground(area);
}

void TAnalogMeter::composeOverBackground(const QRect& area)
{
    // The picture where the mask is black, the face where it is white: composite = (backdrop AND NOT
    // mask) OR (face AND mask), done in one pass over the pixels. The backdrop (Color with the picture
    // placed on it) belongs to the static layer, so a value change does not rebuild it.
    const QRect pixels = devicePixels(area, FaceBitmap);
    const int x = pixels.left();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        composeRow(reinterpret_cast<const quint32*>(FaceBitmap.constScanLine(y)) + x,
                   reinterpret_cast<const quint32*>(MaskBitmap.constScanLine(y)) + x,
                   reinterpret_cast<const quint32*>(BackdropBitmap.constScanLine(y)) + x,
                   reinterpret_cast<quint32*>(CompositeBitmap.scanLine(y)) + x, pixels.width());
    }
}

void TAnalogMeter::Present()
{
    QPainter screen(this);
    screen.setCompositionMode(QPainter::CompositionMode_Source);
    if (m_showBackground && !m_dirty.isEmpty())
        composeOverBackground(m_dirty);
    m_dirty = QRegion();
    // Qt clips the painter to the region being repainted, so only that part is copied.
    screen.drawImage(0, 0, m_showBackground ? CompositeBitmap : FaceBitmap);
}

void TAnalogMeter::paintEvent(QPaintEvent*)
{
    // Moved to a screen with another pixel ratio: the images are rebuilt sharp for it.
    if (FaceBitmap.isNull() || FaceBitmap.devicePixelRatio() != devicePixelRatioF()) {
        allocateImages();
        DrawStatic();
        DrawDynamic();
    }
    Present();
}
