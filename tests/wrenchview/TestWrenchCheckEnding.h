#pragma once

#include "tests/support/LocaleScope.h"
#include "tests/wrenchview/WrenchBench.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

// How a check in progress ends other than by "Завершить": readings already taken are never thrown away
// unasked, and the program's own close never waits on a box.
class TestWrenchCheckEnding : public QObject
{
    Q_OBJECT

    static QString shownText(const ScriptedPrompts& prompts)
    {
        QStringList out;
        for (const ScriptedPrompts::Shown& s : prompts.shown)
            out << s.kind + u':' + s.text;
        return out.join(u'\n');
    }

private slots:
    // Closing the window or pressing "Прервать" with readings taken asks first, over the check window;
    // the check goes on unless the engineer chooses to discard it, and nothing is said afterwards. With
    // no reading taken there is nothing to lose and nothing to ask.
    void discardingAsksFirst_data()
    {
        QTest::addColumn<bool>("byClosing");
        QTest::addColumn<int>("readings");
        QTest::addColumn<int>("choice"); // -1: the box closed without an answer
        QTest::addColumn<bool>("discarded");
        QTest::newRow("closing, go on") << true << 3 << 0 << false;
        QTest::newRow("closing, discard") << true << 3 << 1 << true;
        QTest::newRow("closing, box closed") << true << 3 << -1 << false;
        QTest::newRow("closing, no reading yet") << true << 0 << -1 << true;
        QTest::newRow("abort button, go on") << false << 3 << 0 << false;
        QTest::newRow("abort button, discard") << false << 3 << 1 << true;
    }
    void discardingAsksFirst()
    {
        QFETCH(bool, byClosing);
        QFETCH(int, readings);
        QFETCH(int, choice);
        QFETCH(bool, discarded);
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        WrenchBench b;
        b.toolError = 0.012;
        QVERIFY2(b.startClickWrench(QStringLiteral("W-3")), qPrintable(b.prompts.texts().join('\n')));
        QVERIFY(b.runUntilReadings(readings));
        b.window->showWindow();
        const qsizetype taken = b.window->check()->readings().size();
        QCOMPARE(taken, readings);
        if (choice >= 0)
            b.prompts.choices << choice;

        if (byClosing)
            b.window->close();
        else
            b.window->bbAbort->click();

        if (readings > 0) {
            QVERIFY2(b.prompts.shown.size() == 1, qPrintable(shownText(b.prompts)));
            const ScriptedPrompts::Shown& asked = b.prompts.shown.first();
            QCOMPARE(asked.kind, QStringLiteral("choice"));
            QCOMPARE(asked.window, b.window.get());
            QVERIFY2(asked.text.contains(QStringLiteral("(%1)").arg(taken)), qPrintable(asked.text));
            QCOMPARE(b.prompts.lastChoices.size(), 2);
            QVERIFY(b.prompts.lastChoices[1].startsWith(QStringLiteral("Прервать")));
        } else {
            QVERIFY2(b.prompts.shown.isEmpty(), qPrintable(shownText(b.prompts)));
        }
        QCOMPARE(b.window->check() == nullptr, discarded);
        QCOMPARE(b.st().station().readingsDiverted(), !discarded);
        QCOMPARE(b.window->isVisible(), !(byClosing && discarded));
        if (!discarded) {
            // The check goes on where it was.
            QVERIFY(b.runUntilReadings(taken + 1));
            QCOMPARE(b.window->check()->readings().size(), taken + 1);
        }
    }

    // The program closing (its main window closed, the session ending) closes the check window too: the
    // check in progress ends there without a question and without a word afterwards, so no box is left
    // holding the process, and the station is given back.
    void programCloseAsksNothing()
    {
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        WrenchBench b;
        b.toolError = 0.012;
        QVERIFY2(b.startClickWrench(QStringLiteral("W-4")), qPrintable(b.prompts.texts().join('\n')));
        QVERIFY(b.runUntilReadings(3));
        b.window->showWindow();
        // Were anything asked, this answer would keep the check and the program with it.
        b.prompts.choices << 0;

        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);

        QVERIFY2(b.prompts.shown.isEmpty(), qPrintable(shownText(b.prompts)));
        QVERIFY(!b.window->isVisible());
        QVERIFY(!b.window->check());
        QVERIFY(!b.st().station().readingsDiverted());
        QCOMPARE(b.st().station().effectiveMode(), b.st().station().measureMode());
    }
};
