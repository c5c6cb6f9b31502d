/*
 * Runs the archive window and the tool check window against the main form on a simulated rig, with
 * real settings and store files in a temporary folder. The nested Station writes the settings text
 * first, then builds the form and the writer and attaches both windows; its open() clicks the
 * station's button and returns the window found among the form's children. Tests feed in settings
 * text, stored tightenings or a journal, and look at geometry, labels and the file on disk. The
 * station name test needs no form and reads a settings file directly.
 */
#pragma once

#include "app/HistoryAccess.h"
#include "app/Main.h"
#include "app/StationName.h"
#include "app/WrenchCheckAccess.h"
#include "common/IniFile.h"
#include "history/HistoryWindow.h"
#include "results/ResultsWriter.h"
#include "station/FrameTst.h"
#include "tests/support/SimRig.h"
#include "wrench/view/WrenchCheckWindow.h"

#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QSysInfo>
#include <QTest>
#include <QToolButton>

// The archive and the tool check as the program opens them from the station: windows to assistive
// technology, placed inside the screen and remembered in the settings file, the archive told of each
// tightening stored; and the station's name from the settings file.
class TestArchiveWindows : public QObject
{
    Q_OBJECT

    // The main window with both windows attached, a results writer on a store in the temporary folder.
    struct Station : SimRig
    {
        std::unique_ptr<TFormMain> form;
        std::unique_ptr<ResultsWriter> writer;

        // The settings text is written, and the file closed at the end of the if block, before
        // dm() is called, so that the form starts from it.
        explicit Station(const QByteArray& iniText = {})
        {
            if (!iniText.isEmpty()) {
                QFile f(iniPath());
                f.open(QIODevice::WriteOnly);
                f.write(iniText);
            }
            form = std::make_unique<TFormMain>(dm(), prompts);
            writer = std::make_unique<ResultsWriter>(storeFile());
            writer->open();
            writer->flush();
            attachHistory(*form, *dm().Ini, storeFile(), writer.get(), prompts);
            attachWrenchCheck(*form, *dm().Ini, storeFile(), writer.get(), QStringLiteral("Пост 3"), prompts);
            form->show();
        }
        // Members are destroyed in reverse order, which would end the writer before the form; the
        // form goes first because its attached windows were given a plain pointer to the writer.
        ~Station() { form.reset(); }

        QString storeFile() const { return dir.filePath(QStringLiteral("results.sqlite")); }

        // The window the station's button opens: "history" or "check".
        QWidget* open(const QString& which)
        {
            TFrmTst& st = *form->FrmTst1;
            (which == "history" ? st.historyButton : st.wrenchCheckButton)->click();
            // The cast gives both branches a common type. The result is null when the click made
            // no window, and any which but "history" means the tool check.
            QWidget* w = which == "history" ? static_cast<QWidget*>(form->findChild<HistoryWindow*>())
                                            : form->findChild<WrenchCheckWindow*>();
            if (w)
                QCoreApplication::processEvents();
            return w;
        }
    };

    // These names must match the sections the windows use, because placementKeptInTheSettings both
    // seeds and reads the file by them.
    static QString section(const QString& which)
    {
        return which == "history" ? QStringLiteral("HistoryWindow") : QStringLiteral("WrenchCheckWindow");
    }

private slots:
    void windowsForAssistiveTechnology_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("title");
        QTest::newRow("archive") << "history"
                                 << "Архив измерений";
        QTest::newRow("tool check") << "check"
                                    << "Проверка динамометрического инструмента";
    }
    void windowsForAssistiveTechnology()
    {
        QFETCH(QString, which);
        QFETCH(QString, title);
        Station s;
        QWidget* window = s.open(which);
        // open() finds the window as a child object of the form, so isWindow() checks that it is a
        // top-level window all the same and not embedded.
        QVERIFY(window && window->isWindow());
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(window);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::Window);
        QCOMPARE(a->text(QAccessible::Name), title);
        // Its controls are still found inside it.
        QVERIFY(a->childCount() > 0);
    }

    // Opened inside the available screen whatever the file says, and where the operator left it the
    // next time, in a section of its own.
    void placementKeptInTheSettings_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QByteArray>("stored");
        for (const char* which : {"history", "check"}) {
            const QByteArray head = '[' + section(which).toLatin1() + "]\n";
            QTest::addRow("%s, nothing stored", which) << which << QByteArray();
            // Left is the largest 32-bit int, so adding a positive width to it as an int would
            // overflow.
            QTest::addRow("%s, far out and enormous", which)
                << which << head + "Top=-99999\nLeft=2147483647\nWidth=60000\nHeight=60000\n";
            QTest::addRow("%s, below the screen", which)
                << which << head + "Top=5000\nLeft=100\nWidth=900\nHeight=500\n";
        }
    }
    void placementKeptInTheSettings()
    {
        QFETCH(QString, which);
        QFETCH(QByteArray, stored);
        const QRect chosen(90, 70, 1000, 560);
        Station s(stored);
        QWidget* window = s.open(which);
        const QRect available = window->screen()->availableGeometry();
        // The frame is measured, not just the client area, so a title bar outside the screen fails
        // too.
        QVERIFY2(available.contains(window->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                             .arg(window->x())
                                                                             .arg(window->y())
                                                                             .arg(window->width())
                                                                             .arg(window->height())));
        QVERIFY(window->width() >= window->minimumSizeHint().width());
        window->setGeometry(chosen);
        window->close();
        // Read after close(), which must have written the placement by the time it returns. The -1
        // defaults cannot match chosen, so a missing key fails.
        const IniFile ini(s.iniPath());
        const QString name = section(which);
        QCOMPARE(QRect(ini.readInteger(name, "Left", -1), ini.readInteger(name, "Top", -1),
                       ini.readInteger(name, "Width", -1), ini.readInteger(name, "Height", -1)),
                 chosen);
        QCOMPARE(s.prompts.texts(), QStringList());
        // Made anew, as at the program's next start.
        delete window;
        // The deleted window has left the form's children, so open() finds the new one, placed
        // from the file just written.
        QCOMPARE(s.open(which)->geometry(), chosen);
    }

    // A tightening stored while the archive is open is announced in it.
    void archiveToldOfStoredTightenings()
    {
        Station s;
        auto* archive = static_cast<HistoryWindow*>(s.open("history"));
        // Hidden at first, so the check at the end proves a change and not a label that was there
        // all along.
        QVERIFY(!archive->lbNewRows->isVisible());
        Tightening t;
        t.id = QUuid::createUuid();
        t.moment = QDateTime::currentDateTime();
        t.stationName = QStringLiteral("Пост 3");
        t.peakText = QStringLiteral("30");
        t.peakValue = 30;
        t.loBorder = QStringLiteral("20");
        t.hiBorder = QStringLiteral("40");
        s.writer->store(t);
        s.writer->flush();
        // Waits with the event loop running, as the notice may arrive only after flush() has
        // returned.
        QTRY_VERIFY(archive->lbNewRows->isVisible());
    }

    // A journal on display takes no rows; the status bar says where the tightenings go meanwhile.
    void journalOnDisplaySaysWhereTighteningsGo()
    {
        Station s;
        // The fixture hands the writer to the two attach functions; this test also gives it to the
        // station frame itself.
        s.form->FrmTst1->setResultsWriter(s.writer.get(), QStringLiteral("Пост 3"));
        auto* panel = s.form->findChild<QLabel*>(QStringLiteral("StatusPanel1"));
        const QString note = QStringLiteral("Затяжки сохраняются в архив, не в показанный журнал");
        QVERIFY(!panel->text().contains(note));
        JournalFileContents shown;
        shown.loBorder = QStringLiteral("20");
        shown.hiBorder = QStringLiteral("40");
        shown.values = {QStringLiteral("30")};
        s.form->FrmTst1->station().showJournal(shown, QStringLiteral("файл"));
        // Checked without processing events: the panel must change within showJournal(), and
        // change back within unlockJournal().
        QVERIFY2(panel->text().contains(note), qPrintable(panel->text()));
        s.form->FrmTst1->station().unlockJournal();
        QVERIFY(!panel->text().contains(note));
    }

    // The station's name from [Results] StationName, unless it is no identifier: then the computer's
    // name, and why.
    void stationNameFromTheSettings_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("name"); // empty: the computer's
        QTest::addColumn<bool>("refused");
        QTest::newRow("a name") << QByteArray("[Results]\nStationName=Пост 3\n") << "Пост 3" << false;
        // A missing and an empty name both fall back to the computer's name without a message.
        QTest::newRow("none") << QByteArray("[Results]\n") << "" << false;
        QTest::newRow("empty") << QByteArray("[Results]\nStationName=\n") << "" << false;
        // The literal is broken before the 3 because a hex escape takes in every hex digit that
        // follows it, so the 3 would become part of the escape.
        QTest::newRow("a right-to-left override") << QByteArray("[Results]\nStationName=Пост \xE2\x80\xAE"
                                                                "3\n")
                                                  << "" << true;
        QTest::newRow("65 characters") << "[Results]\nStationName=" + QByteArray(65, 'x') + '\n'
                                       << "" << true;
        // With the limit of 1000 on the message below, this row shows that an overlong name is not
        // quoted in full.
        QTest::newRow("200000 characters") << "[Results]\nStationName=" + QByteArray(200000, 'x') + '\n'
                                           << "" << true;
    }
    void stationNameFromTheSettings()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, name);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        {
            // The inner scope closes the file, so its text is on disk before IniFile reads it.
            QFile f(dir.filePath("zetra.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(stored);
        }
        const IniFile ini(dir.filePath("zetra.ini"));
        QString problem;
        const QString used = configuredStationName(ini, &problem);
        QCOMPARE(used, name.isEmpty() ? QSysInfo::machineHostName() : name);
        // The silent fallback and the refused name both give the computer's name; only problem,
        // which starts empty, tells them apart.
        QCOMPARE(!problem.isEmpty(), refused);
        if (refused)
            QVERIFY2(problem.contains("StationName") && problem.size() < 1000, qPrintable(problem.left(200)));
    }
};
