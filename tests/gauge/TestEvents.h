#pragma once

#include <QObject>

// When the six signals fire, in which order, and where the redraws fall between them.
class TestAnalogMeterEvents : public QObject
{
    Q_OBJECT

private slots:
    void events_data();
    void events();
    void handlerWritingTheValueAgain();
    void resizeSignal();
};
