#include "tests/gauge/TestText.h"

#include "tests/gauge/GaugeTestSupport.h"

#include <QAccessible>
#include <QLocale>
#include <limits>

using namespace gaugetest;

void TestAnalogMeterText::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

void TestAnalogMeterText::formatFixed_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one decimal") << "C" << 12.34 << 1 << "12.3";
    QTest::newRow("padded decimals") << "C" << 5.0 << 3 << "5.000";
    QTest::newRow("no decimals, no separator") << "C" << 12.6 << 0 << "13";
    QTest::newRow("half rounds away from zero") << "C" << 2.5 << 0 << "3";
    QTest::newRow("negative half") << "C" << -2.5 << 0 << "-3";
    QTest::newRow("as written, not as stored (0.25)") << "C" << 0.25 << 1 << "0.3";
    // The station's readouts round the value a float holds; the gauge shows the same text.
    QTest::newRow("float 2.675 holds 2.67499995") << "C" << double(2.675f) << 2 << "2.67";
    QTest::newRow("float 123456789 holds 123456792") << "C" << double(123456789.0f) << 0 << "123456792";
    QTest::newRow("double 1.005") << "C" << 1.005 << 2 << "1.01";
    QTest::newRow("carry through nines") << "C" << 99.96 << 1 << "100.0";
    QTest::newRow("small value") << "C" << 0.004 << 2 << "0.00";
    QTest::newRow("negative rounding to zero has no sign") << "C" << -0.04 << 1 << "0.0";
    QTest::newRow("negative") << "C" << -7.25 << 1 << "-7.3";
    QTest::newRow("no thousands separator") << "C" << 1234567.0 << 0 << "1234567";
    QTest::newRow("no exponent") << "C" << 1e20 << 0 << "100000000000000000000";
    QTest::newRow("tiny, no exponent") << "C" << 1.5e-7 << 8 << "0.00000015";
    QTest::newRow("more than 18 digits taken as 18") << "C" << 0.5 << 25 << "0.500000000000000000";
    QTest::newRow("negative digits taken as 0") << "C" << 3.7 << -2 << "4";
    QTest::newRow("comma locale") << "ru_RU" << 12.5 << 2 << "12,50";
    QTest::newRow("comma locale, no decimals") << "ru_RU" << 1234.0 << 0 << "1234";
}

void TestAnalogMeterText::formatFixed()
{
    QFETCH(QString, locale);
    QFETCH(double, x);
    QFETCH(int, digits);
    QLocale::setDefault(QLocale(locale));
    QTEST(TAnalogMeter::FormatFixed(x, digits), "expected");
}

void TestAnalogMeterText::formatTick_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("abbreviate");
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("expected");

    QTest::newRow("off: plain") << "C" << false << 1 << 1500.0 << "1500.0";
    QTest::newRow("999 stays plain") << "C" << true << 1 << 999.0 << "999.0";
    QTest::newRow("1500 reads 1k5") << "C" << true << 1 << 1500.0 << "1k5";
    QTest::newRow("1000 reads 1k0") << "C" << true << 1 << 1000.0 << "1k0";
    QTest::newRow("2.5 million reads 2M5") << "C" << true << 1 << 2500000.0 << "2M5";
    QTest::newRow("two decimals") << "C" << true << 2 << 12340.0 << "12k34";
    QTest::newRow("no decimals: no letter") << "C" << true << 0 << 1500.0 << "2";
    QTest::newRow("negative never abbreviated") << "C" << true << 1 << -1500.0 << "-1500.0";
    QTest::newRow("comma locale") << "ru_RU" << true << 1 << 1500.0 << "1k5";
    QTest::newRow("comma locale, below 1000") << "ru_RU" << true << 1 << 12.5 << "12,5";
}

void TestAnalogMeterText::formatTick()
{
    QFETCH(QString, locale);
    QFETCH(bool, abbreviate);
    QFETCH(int, digits);
    QFETCH(double, x);
    QLocale::setDefault(QLocale(locale));
    TAnalogMeter g;
    g.setTickValAbbr(abbreviate);
    g.setTickDigits(digits);
    QTEST(g.FormatTick(x), "expected");
}

void TestAnalogMeterText::accessibleValue()
{
    TAnalogMeter g;
    g.setCaption(QStringLiteral("Нм"));
    g.setMax(60);
    g.setValue(32.46f);
    QVERIFY(showAt(g, 121, 117));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&g);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::ProgressBar);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Нм"));
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("32.5 Нм"));
    QAccessibleValueInterface* value = iface->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toFloat(), 32.46f);
    QCOMPARE(value->minimumValue().toFloat(), 0.0f);
    QCOMPARE(value->maximumValue().toFloat(), 60.0f);
    value->setCurrentValue(10.0f); // read-only: a measurement
    QCOMPARE(g.Value(), 32.46f);
    g.setAccessibleName(QStringLiteral("Текущий момент"));
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Текущий момент"));
}
