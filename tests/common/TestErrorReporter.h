#pragma once

#include "common/ErrorReporter.h"
#include "tests/support/ScriptedPrompts.h"

#include <QTest>
#include <functional>

// Error boxes of handlers: after the handler, one at a time, never the same text twice at once.
class TestErrorReporter : public QObject
{
    Q_OBJECT

    static void fail(const char* text) { throw ZetraError(QString::fromUtf8(text)); }

private slots:
    // What happens while the first box is up, and which boxes the operator sees in turn.
    void boxes_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("depth");
        // t: a timer's handler fails with the text; u: an operator's action fails with it.
        QTest::newRow("a timer repeats its error") << "t:A t:A t:A" << QStringList{"A"} << 1;
        QTest::newRow("another error waits its turn") << "t:B t:A t:B" << QStringList{"A", "B"} << 1;
        QTest::newRow("the operator's own error comes at once") << "u:B" << QStringList{"A", "B"} << 2;
        QTest::newRow("the operator repeats what is on screen") << "u:A" << QStringList{"A"} << 1;
        QTest::newRow("the operator's error takes a waiting copy") << "t:B u:B" << QStringList{"A", "B"} << 2;
    }
    void boxes()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, shown);
        QFETCH(int, depth);
        ScriptedPrompts prompts;
        ErrorReporter errors(prompts);
        bool first = true;
        prompts.whileErrorShown = [&](const QString&) {
            if (!first)
                return;
            first = false;
            // The box's own event loop: timers fire, the operator acts.
            for (const QString& step : script.split(' ')) {
                const QByteArray text = step.mid(2).toUtf8();
                if (step.startsWith('t'))
                    errors.run([&] { fail(text.constData()); });
                else
                    errors.runNow([&] { fail(text.constData()); });
                QCoreApplication::processEvents();
            }
        };
        errors.run([] { fail("A"); });
        QVERIFY(prompts.shown.isEmpty()); // never inside the handler
        QTRY_COMPARE(prompts.texts(), shown);
        QCOMPARE(prompts.maxErrorDepth, depth);
        QCOMPARE(errors.showing(), QString());
        QVERIFY(errors.waiting().isEmpty());
    }

    void handlerWithoutErrorShowsNothing()
    {
        ScriptedPrompts prompts;
        ErrorReporter errors(prompts);
        int ran = 0;
        errors.run([&] { ++ran; });
        errors.runNow([&] { ++ran; });
        QCoreApplication::processEvents();
        QCOMPARE(ran, 2);
        QVERIFY(prompts.shown.isEmpty());
    }
};
