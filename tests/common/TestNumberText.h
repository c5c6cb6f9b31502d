/*
 * Qt Test runs the private slots declared here, each _data slot feeding its namesake. They share
 * no fields, so no test relies on another's state.
 */
#pragma once

#include <QObject>

class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    void decimalSeparatorFollowsLocale();
    void formatGeneral_data();
    /* Hides the free function of the same name, which members must therefore call with ::. */
    void formatGeneral();
    void formatFixed_data();
    void formatFixed();
    void formatFixedFloat_data();
    void formatFixedFloat();
    void formatPattern_data();
    void formatPattern();
    void roundTo_data();
    void roundTo();
    void parseReal_data();
    void parseReal();
    void parseRealRejects_data();
    void parseRealRejects();
    void generalTextParsesBack_data();
    void generalTextParsesBack();
    void parseInteger_data();
    void parseInteger();
    void parseIntegerRejects_data();
    void parseIntegerRejects();
};
