/*
 * Checks how a stored window placement is turned into one that can be used, first as plain
 * calculations and then through the real main form. The table-driven tests call the global
 * fitOnScreen and placementProblems with a designed size of 1024 x 570 and a smallest usable size
 * of 914 x 414. The remaining tests build a SimRig, open TFormMain on its ini file, close it and
 * read the file again with a fresh IniFile. In the absurd-placement test the file must be written
 * before the form is constructed, and the rig's prompts collect the notes shown.
 */
#pragma once

#include "app/Main.h"
#include "app/WindowPlacement.h"
#include "common/IniFile.h"
#include "station/FrameTst.h"
#include "tests/support/SimRig.h"

#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <limits>

// QTest passes table cells by meta type, so addColumn and QFETCH need StoredPlacement registered
// here, outside the class.
Q_DECLARE_METATYPE(StoredPlacement)

// Where a stored placement puts the window on the available part of a screen.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void fitOnScreen_data()
    {
        // StoredPlacement lists top, left, height, width while QRect takes left, top, width,
        // height, so the numbers swap in pairs: 120, 200, 560, 1000 is expected as 200, 120, 1000,
        // 560.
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
        // The width is cut from 2000 to 1280, which leaves 0 as the only possible left. The top
        // stays at 10, since 10 + 570 still fits in 1024.
        QTest::newRow("too wide, placed right")
            << StoredPlacement{10, 900, 570, 2000} << screen << QRect(0, 10, 1280, 570);
        // The size is kept and the window is pushed back until its far edges meet the screen's:
        // 1280 - 1024 = 256 and 1024 - 570 = 454.
        QTest::newRow("off screen right and below")
            << StoredPlacement{3000, 5000, 570, 1024} << screen << QRect(256, 454, 1024, 570);
        QTest::newRow("partly off screen")
            << StoredPlacement{800, 1000, 570, 1024} << screen << QRect(256, 454, 1024, 570);
        QTest::newRow("negative place")
            << StoredPlacement{-500, -300, 570, 1024} << screen << QRect(0, 0, 1024, 570);
        QTest::newRow("negative size")
            << StoredPlacement{150, 150, -570, -1024} << screen << QRect(150, 150, 1024, 570);
        QTest::newRow("zero size") << StoredPlacement{150, 150, 0, 0} << screen << QRect(150, 150, 1024, 570);
        // Left plus width does not fit in 32 bits here, so a far edge summed in qint32 would
        // overflow.
        QTest::newRow("largest integers") << StoredPlacement{most, most, most, most} << screen << screen;
        QTest::newRow("smallest integers")
            << StoredPlacement{least, least, least, least} << screen << QRect(0, 0, 1024, 570);
        QTest::newRow("on the second monitor")
            << StoredPlacement{100, 1500, 570, 1024} << right << QRect(1500, 100, 1024, 570);
        // A left of 0 is valid on the first monitor but lies before this one's edge, so the near
        // limit is the area's own left, 1280, and not zero.
        QTest::newRow("left of the second monitor")
            << StoredPlacement{100, 0, 570, 1024} << right << QRect(1280, 100, 1024, 570);
        QTest::newRow("into the panel")
            << StoredPlacement{1000, 1500, 570, 1024} << right << QRect(1500, 1040 - 570, 1024, 570);
        // Nothing but a status bar is no window: raised to the smallest usable size.
        QTest::newRow("below the smallest usable size")
            << StoredPlacement{10, 10, 1, 1} << screen << QRect(10, 10, 914, 414);
        // Size and place are repaired together: the zero size becomes 1024 x 570, and only then
        // does the huge left come back to 1280 - 1024 = 256.
        QTest::newRow("far out, no size")
            << StoredPlacement{-99999, most, 0, 0} << screen << QRect(256, 0, 1024, 570);
        // The available area wins over the smallest size: 1 x 1 is raised to 914 x 414, then cut
        // to 800 x 400, and the place moves from 10, 10 to 0, 0.
        QTest::newRow("screen smaller than the smallest usable size")
            << StoredPlacement{10, 10, 1, 1} << QRect(0, 0, 800, 400) << QRect(0, 0, 800, 400);
    }
    void fitOnScreen()
    {
        QFETCH(StoredPlacement, stored);
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        // The leading :: is required because this slot hides the function of the same name. The
        // first size replaces a zero or negative one; the second is the floor for small positive
        // ones.
        QCOMPARE(::fitOnScreen(stored, available, QSize(1024, 570), QSize(914, 414)), expected);
    }

    // Which stored values no screen layout could have given, for the operator's note.
    void placementProblems_data()
    {
        QTest::addColumn<StoredPlacement>("stored"); // top, left, height, width
        QTest::addColumn<QString>("problems");
        constexpr qint32 most = std::numeric_limits<qint32>::max();

        QTest::newRow("designed") << StoredPlacement{150, 150, 570, 1024} << QString();
        // Moved back without a word: the monitor it was on may simply be gone.
        QTest::newRow("off this screen") << StoredPlacement{3000, -2000, 570, 1024} << QString();
        // The limit itself is accepted: 414 and 914 are not reported.
        QTest::newRow("the smallest usable size") << StoredPlacement{0, 0, 414, 914} << QString();
        // Only the offending values are listed, in the order top, left, height, width; the sound
        // size stays out of the text.
        QTest::newRow("far out") << StoredPlacement{-99999, most, 570, 1024}
                                 << QStringLiteral("Top=-99999, Left=2147483647");
        QTest::newRow("no size") << StoredPlacement{150, 150, 0, 0} << QStringLiteral("Height=0, Width=0");
        QTest::newRow("a status bar's height")
            << StoredPlacement{150, 150, 23, 1024} << QStringLiteral("Height=23");
        QTest::newRow("larger than any desktop")
            << StoredPlacement{0, 0, 60000, 1024} << QStringLiteral("Height=60000");
    }
    void placementProblems()
    {
        QFETCH(StoredPlacement, stored);
        QFETCH(QString, problems);
        QCOMPARE(::placementProblems(stored, QSize(914, 414)), problems);
    }

    // The real window on values that would lose it: always on the screen at a usable size, one note
    // naming the values, and what is saved is where it came up.
    void absurdPlacementComesUpOnScreen_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("noted");
        QTest::newRow("far out, no size")
            << QByteArray("Top=-99999\nLeft=2147483647\nWidth=0\nHeight=0\n")
            << QStringList{"Top=-99999", "Left=2147483647", "Width=0", "Height=0"};
        QTest::newRow("a pixel") << QByteArray("Top=10\nLeft=10\nWidth=1\nHeight=1\n")
                                 << QStringList{"Width=1", "Height=1"};
    }
    void absurdPlacementComesUpOnScreen()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, noted);
        SimRig rig;
        {
            // The inner block destroys the QFile, which flushes and closes it before the form
            // reads the values.
            QFile file(rig.iniPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[MainForm]\n" + stored);
        }
        TFormMain form(rig.dm(), rig.prompts);
        form.show();
        QCoreApplication::processEvents();

        const QRect available = form.screen()->availableGeometry();
        // The frame includes the title bar and borders, so these must fit on the screen too, not
        // just the client area.
        const QRect frame = form.frameGeometry();
        QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                           .arg(frame.x())
                                                           .arg(frame.y())
                                                           .arg(frame.width())
                                                           .arg(frame.height())));
        QVERIFY(form.width() >= 643 && form.height() >= 414);
        QVERIFY(form.FrmTst1->edFxPause->isVisibleTo(&form));
        // The note may arrive from the event loop after the window is up, so this waits for it.
        QTRY_COMPARE(rig.prompts.texts().size(), 1);
        const QString note = rig.prompts.texts().constFirst();
        QVERIFY2(note.contains(rig.iniPath()), qPrintable(note));
        for (const QString& value : noted)
            QVERIFY2(note.contains(value), qPrintable(note));

        // Taken before the close, and without the frame, because the saved values describe the
        // client area.
        const QRect shown = form.geometry();
        form.close();
        const IniFile ini(rig.iniPath());
        QCOMPARE(QRect(ini.readInteger("MainForm", "Left", -1), ini.readInteger("MainForm", "Top", -1),
                       ini.readInteger("MainForm", "Width", -1), ini.readInteger("MainForm", "Height", -1)),
                 shown);
    }

    // Everything the close writes, the placement and the station's settings, goes to the file at once.
    void closeWritesTheFileOnce()
    {
        SimRig rig;
        TFormMain form(rig.dm(), rig.prompts);
        form.show();
        QCoreApplication::processEvents();
        form.FrmTst1->edLoBorder->setText(QStringLiteral("30"));
        // Counted after the window is up, so that saves made during start-up don't matter.
        const int before = rig.dm().Ini->saveCount();
        form.close();
        QCOMPARE(rig.dm().Ini->saveCount(), before + 1);
        // A fresh IniFile reads what reached the disk, not what the form's own object holds in
        // memory.
        const IniFile ini(rig.iniPath());
        QCOMPARE(ini.readInteger("MainForm", "Width", -1), form.geometry().width());
        QCOMPARE(ini.readFloat("PARAMS", "LoBorder", -1), 30.0);
        // This key was not touched by the test, so its presence shows that the close writes more
        // than the edited field.
        QVERIFY(ini.valueExists("PARAMS", "EdizmNm"));
        QCOMPARE(rig.prompts.texts(), QStringList());
    }
};
