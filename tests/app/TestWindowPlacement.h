#pragma once

#include "app/WindowPlacement.h"

#include <QTest>
#include <limits>

Q_DECLARE_METATYPE(StoredPlacement)

// Where a stored placement puts the window on the available part of a screen.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void fitOnScreen_data()
    {
        QTest::addColumn<StoredPlacement>("stored"); // top, left, height, width
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        constexpr qint32 most = std::numeric_limits<qint32>::max();
        constexpr qint32 least = std::numeric_limits<qint32>::min();
        const QRect screen(0, 0, 1280, 1024);
        const QRect right(1280, 0, 1920, 1040); // a second monitor beside the first, a panel below

        QTest::newRow("normal") << StoredPlacement{120, 200, 560, 1000} << screen
                                << QRect(200, 120, 1000, 560);
        QTest::newRow("touching the far corner")
            << StoredPlacement{454, 256, 570, 1024} << screen << QRect(256, 454, 1024, 570);
        QTest::newRow("too big") << StoredPlacement{0, 0, 60000, 60000} << screen << screen;
        QTest::newRow("too wide, placed right")
            << StoredPlacement{10, 900, 570, 2000} << screen << QRect(0, 10, 1280, 570);
        QTest::newRow("off screen right and below")
            << StoredPlacement{3000, 5000, 570, 1024} << screen << QRect(256, 454, 1024, 570);
        QTest::newRow("partly off screen")
            << StoredPlacement{800, 1000, 570, 1024} << screen << QRect(256, 454, 1024, 570);
        QTest::newRow("negative place")
            << StoredPlacement{-500, -300, 570, 1024} << screen << QRect(0, 0, 1024, 570);
        QTest::newRow("negative size")
            << StoredPlacement{150, 150, -570, -1024} << screen << QRect(150, 150, 1024, 570);
        QTest::newRow("zero size") << StoredPlacement{150, 150, 0, 0} << screen << QRect(150, 150, 1024, 570);
        QTest::newRow("largest integers") << StoredPlacement{most, most, most, most} << screen << screen;
        QTest::newRow("smallest integers")
            << StoredPlacement{least, least, least, least} << screen << QRect(0, 0, 1024, 570);
        QTest::newRow("on the second monitor")
            << StoredPlacement{100, 1500, 570, 1024} << right << QRect(1500, 100, 1024, 570);
        QTest::newRow("left of the second monitor")
            << StoredPlacement{100, 0, 570, 1024} << right << QRect(1280, 100, 1024, 570);
        QTest::newRow("into the panel")
            << StoredPlacement{1000, 1500, 570, 1024} << right << QRect(1500, 1040 - 570, 1024, 570);
    }
    void fitOnScreen()
    {
        QFETCH(StoredPlacement, stored);
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        QCOMPARE(::fitOnScreen(stored, available, QSize(1024, 570)), expected);
    }
};
