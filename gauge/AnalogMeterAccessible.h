#pragma once

#include <QAccessibleWidget>

class TAnalogMeter;

// What screen readers and UI automation see of a gauge: a read-only value in the range Min..Max, named
// by its caption unless the widget carries an accessible name of its own.
class TAnalogMeterAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit TAnalogMeterAccessible(TAnalogMeter* meter);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    TAnalogMeter* meter() const;
};

// Installs the factory that gives every TAnalogMeter the interface above; safe to call repeatedly.
void registerAnalogMeterAccessibility();
