/*
 * Builds the station's window from its constructor alone and compares the widget tree with the
 * places, texts and hints the design gives. Each test makes its own scripted prompts, simulated
 * rig and window, then reaches the widgets by object name or through the window's own members. The
 * journal column and shortcut tests show the window and wait for the window system; the others
 * read it unshown. A listed control that is renamed, moved or reworded needs its expected value
 * here changed with it.
 */
#pragma once

#include "tests/station/StationFixture.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

// The station's control tree against the panel design: names, kinds, parents, places, sizes, texts
// and hints. Places inside a group box count from its client area.
class TestLayout : public QObject
{
    Q_OBJECT

private slots:
    // One row a control, tagged with its object name, so a failure names the control at once. The
    // same name is what controls() searches for, which makes object names part of what is tested.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");

        // The row takes plain literals and decodes text and hint as UTF-8, because most of them
        // are Cyrillic. The hint may be left out of a call, but it is still compared for that
        // control.
        const auto row = [](const char* name, const char* kind, const char* parent, QRect box,
                            const char* text, const char* hint = "") {
            QTest::newRow(name) << name << kind << parent << box << QString::fromUtf8(text)
                                << QString::fromUtf8(hint);
        };
        row("GroupBox1", "QGroupBox", "pnControls", {8, 0, 384, 107}, " Пиковый момент ");
        row("lbValueMax", "QLabel", "GroupBox1", {10, 4, 200, 64}, "0");
        // A negative top is intended: the frame starts above the client area, level with the
        // group's title. With the client area at (2, 19), the design's (225, -8) is (227, 11) in
        // the group box's own coordinates.
        row("pnMax", "QFrame", "GroupBox1", {225, -8, 150, 92}, "");
        row("GroupBox2", "QGroupBox", "pnControls", {8, 110, 384, 107}, " Текущий момент ");
        row("lbValueCur", "QLabel", "GroupBox2", {10, 4, 200, 64}, "0");
        row("pnCur", "QFrame", "GroupBox2", {225, -8, 150, 92}, "");
        row("bbSetZero", "QPushButton", "pnControls", {8, 225, 384, 63}, "> 0 <",
            "Установка нулевого положения и сброс максимума (Ctrl+0)");
        row("GroupBox4", "QGroupBox", "pnControls", {8, 291, 384, 100}, " Контроль интервала ");
        row("Label1", "QLabel", "GroupBox4", {16, 23, 66, 16}, "Нижняя гр.");
        row("Label2", "QLabel", "GroupBox4", {100, 24, 71, 16}, "Верхняя гр.");
        row("edLoBorder", "QLineEdit", "GroupBox4", {16, 40, 72, 24}, "100",
            "Нижняя граница допускового диапазона; ввод - <Enter>");
        row("edHiBorder", "QLineEdit", "GroupBox4", {100, 41, 72, 24}, "180",
            "Верхняя граница допускового диапазона; ввод - <Enter>");
        row("bbDirection", "QPushButton", "GroupBox4", {183, 5, 117, 60}, "Правая резьба");
        row("Image1", "QLabel", "GroupBox4", {311, 3, 64, 64}, "");
        row("GroupBox3", "QGroupBox", "pnControls", {8, 397, 189, 100}, " Автофиксация ");
        row("Label4", "QLabel", "GroupBox3", {16, 22, 35, 16}, "Порог");
        row("Label9", "QLabel", "GroupBox3", {100, 22, 64, 16}, "Пауза (мс)");
        row("edFxBorder", "QLineEdit", "GroupBox3", {16, 38, 72, 24}, "80",
            "Порог при фиксации максимального значения");
        row("edFxPause", "QLineEdit", "GroupBox3", {100, 38, 72, 24}, "1000",
            "Задержка для фиксации максимального значения");
        row("gbEdizm", "QGroupBox", "pnControls", {203, 398, 189, 100}, " Единица измерения ");
        row("rbNm", "QRadioButton", "gbEdizm", {36, 40, 38, 20}, "Нм");
        row("rbKgsm", "QRadioButton", "gbEdizm", {92, 40, 47, 20}, "кгсм");
        row("sbDeleteLast", "QToolButton", "Panel1", {8, 5, 35, 35}, "",
            "Удалить последний результат и очистить трек");
        row("sbClearAll", "QToolButton", "Panel1", {45, 5, 35, 35}, "", "Очистить журнал и трек");
        row("sbReport", "QToolButton", "Panel1", {82, 5, 35, 35}, "", "Отчет по журналу (Ctrl+P)");
        row("sbReportLoad", "QToolButton", "Panel1", {118, 5, 35, 35}, "",
            "Загрузить данные журнала с диска (Ctrl+O)");
        row("sbReportSave", "QToolButton", "Panel1", {155, 5, 35, 35}, "",
            "Сохранить данные журнала на диск (Ctrl+S)");
        row("sbReportSaveXLS", "QToolButton", "Panel1", {191, 5, 35, 35}, "",
            "Сохранить данные журнала в книгу Excel");
        row("Label5", "QLabel", "Panel4", {8, 6, 27, 16}, "Cp =");
        // The comma belongs to the designed text and does not come from a locale, since this test
        // sets none. Clear-all later writes the same number with a full stop.
        row("lbCp", "QLabel", "Panel4", {38, 6, 37, 16}, "-1,000");
        row("Label6", "QLabel", "Panel4", {86, 6, 34, 16}, "Cpk =");
        row("lbCpk", "QLabel", "Panel4", {124, 6, 37, 16}, "-1,000");
        // This button's parent is not a group box, so its place is compared without any client
        // offset. It starts hidden, as columnsGridAndTabs checks, but its geometry is set all the
        // same.
        row("bbFix", "QPushButton", "FrmTst1", {463, 456, 99, 22}, "Зафиксировать", "Зафиксировать нагрузку");
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, parent);
        QFETCH(QRect, box);
        QFETCH(QString, text);
        QFETCH(QString, hint);

        // The design as it stands before set-up.
        ScriptedPrompts prompts;
        // The window is given the prompts and the rig's data module, so both are declared before
        // it: locals are destroyed in reverse order, and the window has to go first.
        SimRig rig;
        TFrmTst st(rig.dm(), prompts, nullptr, std::make_unique<RecordingServer>());
        // findChild searches the whole tree, so the name alone finds a control at any depth. That
        // it hangs under the right parent needs the separate check below.
        auto* w = st.findChild<QWidget*>(name);
        // A failed QVERIFY2 returns from the test, which keeps the lines below from using a null
        // pointer.
        QVERIFY2(w, qPrintable(name));
        // The class name must match exactly. A subclass with its own Q_OBJECT would still pass the
        // casts further down but would fail here.
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), kind);
        QCOMPARE(w->parentWidget()->objectName(), parent);
        // geometry() counts from the parent's outer corner, while the table counts from a group
        // box's client area, 2 pixels in and 19 down. lbValueMax, listed at (10, 4), therefore has
        // to stand at (12, 23).
        const QPoint client = qobject_cast<QGroupBox*>(w->parentWidget()) ? QPoint(2, 19) : QPoint(0, 0);
        QCOMPARE(w->geometry().translated(-client), box);
        // Each kind keeps its wording in a different property. Push, radio and tool buttons share
        // the QAbstractButton branch; a plain frame matches no branch and leaves the string as it
        // was built.
        QString shown;
        if (auto* l = qobject_cast<QLabel*>(w))
            shown = l->text();
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            shown = e->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            shown = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            shown = g->title();
        QCOMPARE(shown, text);
        QCOMPARE(w->toolTip(), hint);
    }

    void columnsGridAndTabs()
    {
        ScriptedPrompts prompts;
        SimRig rig;
        TFrmTst st(rig.dm(), prompts, nullptr, std::make_unique<RecordingServer>());
        // The three columns must fill this width without gap or overlap: 401 + 242 + 604 = 1247.
        // Changing one width moves the left edge of the columns after it.
        st.resize(1247, 498);
        QCOMPARE(st.pnControls->geometry(), QRect(0, 0, 401, 498));
        QCOMPARE(st.GroupBox5->geometry(), QRect(401, 0, 242, 498));
        QCOMPARE(st.pcGraph->geometry(), QRect(643, 0, 604, 498));
        QCOMPARE(st.GroupBox5->title(), QStringLiteral(" Журнал измерений "));
        // isVisible() would be false for every child of a window not yet shown. isHidden() tells
        // that this button was hidden on its own account and will not appear with its parent.
        QVERIFY(st.bbFix->isHidden());
        QVERIFY(st.rbNm->isChecked());

        QCOMPARE(st.vlEditor->model()->columnCount(), 2);
        QCOMPARE(st.vlEditor->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral(" N п/п"));
        QCOMPARE(st.vlEditor->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral(" Момент (Нм)"));
        QCOMPARE(st.vlEditor->columnWidth(0), 68);
        QCOMPARE(st.vlEditor->columnWidth(1), 149);
        QCOMPARE(st.vlEditor->verticalHeader()->defaultSectionSize(), 21);
        // A new window has an empty journal, yet the grid shows one row for it.
        QCOMPARE(st.vlEditor->model()->rowCount(), 1);

        QCOMPARE(st.pcGraph->count(), 3);
        QCOMPARE(st.pcGraph->tabText(0), QStringLiteral("Журнал измерений"));
        QCOMPARE(st.pcGraph->tabText(1), QStringLiteral("Текущее измерение"));
        QCOMPARE(st.pcGraph->tabText(2), QStringLiteral("Анализ"));
        QCOMPARE(st.pcGraph->currentWidget(), st.tsGrphJrn);

        // Constructing the window must not start any timer. The two intervals below are already
        // set at that point; for TimerFix only the idle state is checked.
        for (QTimer* t : {st.TimerOpros, st.TimerShow, st.TimerFix})
            QVERIFY(!t->isActive());
        QCOMPARE(st.TimerOpros->interval(), 200);
        QCOMPARE(st.TimerShow->interval(), 500);

        // Pictures: 32 x 32, and a drawn grey image where the design has one.
        for (QToolButton* b : {st.sbDeleteLast, st.sbClearAll, st.sbReport, st.sbReportLoad, st.sbReportSave,
                               st.sbReportSaveXLS}) {
            QCOMPARE(b->iconSize(), QSize(32, 32));
            // The loop has no data row to name the failing button, so the message carries its
            // object name.
            QVERIFY2(!b->icon().pixmap(32, 32).isNull(), qPrintable(b->objectName()));
        }
    }

    // The journal column inside its group box's client area (238 wide, the frame's height less 21): the
    // tool bar and the Cp line docked to the top, the grid filling the rest, at the designed size and
    // in a taller window. Measured shown, as the operator sees it.
    void journalColumn_data()
    {
        QTest::addColumn<int>("frameHeight");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("box");
        QTest::newRow("Panel1") << 498 << "Panel1" << QRect(0, 0, 238, 44);
        QTest::newRow("Panel4") << 498 << "Panel4" << QRect(0, 44, 238, 33);
        // The grid gets what the two docked panels leave: 498 - 21 = 477 of client height, less 44
        // and 33, is 400.
        QTest::newRow("vlEditor") << 498 << "vlEditor" << QRect(0, 77, 238, 400);
        QTest::newRow("Panel1, taller") << 700 << "Panel1" << QRect(0, 0, 238, 44);
        // The extra window height goes to the grid alone: 700 - 21 - 44 - 33 = 602, while Panel1
        // keeps its 44.
        QTest::newRow("vlEditor, taller") << 700 << "vlEditor" << QRect(0, 77, 238, 602);
    }
    void journalColumn()
    {
        QFETCH(int, frameHeight);
        QFETCH(QString, name);
        QFETCH(QRect, box);
        ScriptedPrompts prompts;
        SimRig rig;
        TFrmTst st(rig.dm(), prompts, nullptr, std::make_unique<RecordingServer>());
        st.resize(1247, frameHeight);
        st.show();
        // The window system lays a shown window out in its own time, which no clock of ours drives.
        QVERIFY(QTest::qWaitForWindowExposed(&st));
        auto* w = st.findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(name));
        // The fixed offset in the next comparison holds only for a direct child of the group box,
        // so the parent is checked first.
        QCOMPARE(w->parentWidget(), st.GroupBox5);
        QCOMPARE(w->geometry().translated(-2, -19), box);
    }

    // The frequent actions answer their keys, as their hints say.
    void shortcutsPressTheirButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("zeroing") << "bbSetZero" << QKeySequence(Qt::CTRL | Qt::Key_0);
        QTest::newRow("report") << "sbReport" << QKeySequence(Qt::CTRL | Qt::Key_P);
        QTest::newRow("load") << "sbReportLoad" << QKeySequence(Qt::CTRL | Qt::Key_O);
        QTest::newRow("save") << "sbReportSave" << QKeySequence(Qt::CTRL | Qt::Key_S);
        // This button and the next have no row in controls_data, so their names and hints are
        // tested only here.
        QTest::newRow("archive") << "historyButton" << QKeySequence(Qt::CTRL | Qt::Key_H);
        QTest::newRow("tool check") << "wrenchCheckButton" << QKeySequence(Qt::CTRL | Qt::Key_K);
    }

    void shortcutsPressTheirButtons()
    {
        QFETCH(QString, button);
        QFETCH(QKeySequence, keys);
        ScriptedPrompts prompts;
        SimRig rig;
        TFrmTst st(rig.dm(), prompts, nullptr, std::make_unique<RecordingServer>());
        auto* b = st.findChild<QAbstractButton*>(button);
        QVERIFY(b);
        // A disabled button would not answer its key, so it is enabled whatever state the
        // constructor left it in.
        b->setEnabled(true);
        // The hint has to end with the shortcut in the platform's own spelling, such as "
        // (Ctrl+P)". A changed key must therefore be changed in the hint too.
        QVERIFY2(b->toolTip().endsWith(QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) + ")"),
                 qPrintable(b->toolTip()));
        // Only the press is wanted here, not what the button then does.
        QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
        // The spy must come after the disconnect, which drops every connection to clicked and
        // would silence a spy made earlier.
        QSignalSpy clicked(b, &QAbstractButton::clicked);
        st.show();
        st.activateWindow();
        // Shortcuts reach only the active window, which the window system makes active in its own time.
        QVERIFY(QTest::qWaitForWindowActive(&st));
        QTest::keySequence(&st, keys);
        // A shortcut presses the button as a click would be seen: down, then up a moment later, on a
        // timer of Qt's own button (its click animation), not one of the station's.
        QTRY_COMPARE(clicked.size(), 1);
    }

    // The order Tab walks: the journal column, then the left column top to bottom, then the charts.
    void tabOrder()
    {
        ScriptedPrompts prompts;
        SimRig rig;
        TFrmTst st(rig.dm(), prompts, nullptr, std::make_unique<RecordingServer>());
        // The walk starts at the zeroing button, so only the left column's stops are compared. A
        // new control there is stepped over until it is added to this list.
        QList<QWidget*> expected{st.bbSetZero,  st.edLoBorder, st.edHiBorder, st.bbDirection,
                                 st.edFxBorder, st.edFxPause,  st.rbNm};
        QWidget* w = st.bbSetZero;
        for (int i = 1; i < expected.size(); ++i) {
            w = w->nextInFocusChain();
            // The focus chain also holds labels, panels and the other columns' widgets, which are
            // passed over. It is a ring, so a wrong order ends in a mismatch instead of running
            // off the end: were edHiBorder to come before edLoBorder, the first step would stop at
            // edHiBorder and fail.
            while (w->focusPolicy() == Qt::NoFocus || !expected.contains(w))
                w = w->nextInFocusChain();
            QCOMPARE(w, expected[i]);
        }
    }
};
