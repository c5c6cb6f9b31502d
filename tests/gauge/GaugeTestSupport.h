#pragma once

#include "gauge/AnalogMeter.h"

#include <QImage>
#include <QMetaProperty>
#include <QStringList>
#include <QTest>

// A gauge that writes down which layers a change redraws and when it is shown, in the same log as the
// signals a test listens to.
class LoggingMeter : public TAnalogMeter
{
public:
    QStringList log;
    int statics = 0;
    int dynamics = 0;
    int presents = 0;

    void resetCounts()
    {
        log.clear();
        statics = dynamics = presents = 0;
    }

protected:
    void DrawStatic() override
    {
        ++statics;
        log << QStringLiteral("static");
        TAnalogMeter::DrawStatic();
    }
    void DrawDynamic() override
    {
        ++dynamics;
        log << QStringLiteral("dynamic");
        TAnalogMeter::DrawDynamic();
    }
    void Present() override
    {
        ++presents;
        TAnalogMeter::Present();
    }
};

namespace gaugetest {

// Gives the gauge its size and puts it on the (offscreen) screen, so size changes and repaints happen
// as they do in the program.
inline bool showAt(TAnalogMeter& g, int w, int h)
{
    g.resize(w, h);
    g.show();
    return QTest::qWaitForWindowExposed(&g);
}

inline QImage render(TAnalogMeter& g)
{
    return g.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QRgb rgb(TColor c, const QWidget& w)
{
    return toQColor(c, w.palette()).rgb();
}

// Applies "Prop=value;Prop=value" writes through the property system, one step per ';'.
inline QStringList steps(const QString& script)
{
    return script.isEmpty() ? QStringList() : script.split(QLatin1Char(';'));
}

inline bool write(QObject& o, const QString& assignment)
{
    const qsizetype eq = assignment.indexOf(QLatin1Char('='));
    const QByteArray name = assignment.left(eq).trimmed().toLatin1();
    const QMetaObject* mo = o.metaObject();
    const int index = mo->indexOfProperty(name.constData());
    if (eq < 0 || index < 0)
        return false;
    QVariant value(assignment.mid(eq + 1));
    const QMetaProperty property = mo->property(index);
    if (property.isEnumType())
        value = value.toInt();
    else if (!value.convert(property.metaType()))
        return false;
    return o.setProperty(name.constData(), value);
}

inline bool run(QObject& o, const QString& script)
{
    for (const QString& step : steps(script))
        if (!write(o, step))
            return false;
    return true;
}

} // namespace gaugetest
