/*
 * Connects the gauge to Qt's accessibility framework. Once registration has run, Qt offers objects
 * to the factory, which wraps a gauge in an adapter; the adapter keeps no readings of its own but
 * fetches them from the widget at each query.
 */
#include "gauge/AnalogMeterAccessible.h"

#include "gauge/AnalogMeter.h"

namespace {

QAccessibleInterface* analogMeterFactory(const QString& className, QObject* object)
{
    // Qt also tries the names of an object's base classes, so subclasses of the gauge match here
    // too.
    if (className == QLatin1String("TAnalogMeter") && object && object->isWidgetType())
        return new TAnalogMeterAccessible(static_cast<TAnalogMeter*>(object));
    return nullptr;
}

} // namespace

// A progress bar is the standard role for a read-only value in a range; readers announce its value.
TAnalogMeterAccessible::TAnalogMeterAccessible(TAnalogMeter* meter)
    : QAccessibleWidget(meter, QAccessible::ProgressBar)
{}

TAnalogMeter* TAnalogMeterAccessible::meter() const
{
    return static_cast<TAnalogMeter*>(widget());
}

void* TAnalogMeterAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast matters: with two base classes, the void pointer must address the value-interface
    // part of this object.
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString TAnalogMeterAccessible::text(QAccessible::Text t) const
{
    const TAnalogMeter* m = meter();
    switch (t) {
    case QAccessible::Name:
        return m->accessibleName().isEmpty() ? m->Caption() : m->accessibleName();
    case QAccessible::Value: {
        const QString number = TAnalogMeter::FormatFixed(m->Value(), m->ValueDigits());
        // With one digit and the caption "mV", 12.34 reads as "12.3 mV".
        return m->Caption().isEmpty() ? number : number + QLatin1Char(' ') + m->Caption();
    }
    default:
        return QAccessibleWidget::text(t);
    }
}

QVariant TAnalogMeterAccessible::currentValue() const
{
    return meter()->Value();
}

void TAnalogMeterAccessible::setCurrentValue(const QVariant&)
{
    // The gauge shows a measurement; assistive tools cannot move it.
}

QVariant TAnalogMeterAccessible::maximumValue() const
{
    return meter()->Max();
}

QVariant TAnalogMeterAccessible::minimumValue() const
{
    return meter()->Min();
}

QVariant TAnalogMeterAccessible::minimumStepSize() const
{
    return 0;
}

void registerAnalogMeterAccessibility()
{
    // A static local's initialiser runs once, so later calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(analogMeterFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
