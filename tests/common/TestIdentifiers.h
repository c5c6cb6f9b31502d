/*
 * Checks two functions that handle identifiers typed as free text: identifierProblem explains why
 * a text is refused, and visibleIdentifier makes it showable. The first returns an empty string
 * for an accepted text, so the tables use an empty problem to mean success. Both are tested on
 * characters that are invisible or change the direction of writing.
 */
#pragma once

#include "common/Identifiers.h"

#include <QTest>

// Identifiers hide and reorder nothing, and stay short enough for a window and a file name.
class TestIdentifiers : public QObject
{
    Q_OBJECT

private slots:
    void problem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem"); // empty: accepted
        QTest::newRow("plain") << QStringLiteral("КЛ-50/2024 №7") << QString();
        // An empty identifier is no problem here, so a caller that requires one has to check for
        // that itself.
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("at the limit") << QString(64, QLatin1Char('x')) << QString();
        QTest::newRow("one over") << QString(65, QLatin1Char('x'))
                                  << QStringLiteral("Номер: не более 64 символов (введено 65)");
        QTest::newRow("right-to-left override")
            << QStringLiteral("gpj\u202Eexe")
            << QStringLiteral("Номер содержит недопустимый управляющий символ U+202E");
        QTest::newRow("isolate") << QStringLiteral("a\u2066b")
                                 << QStringLiteral("Номер содержит недопустимый управляющий символ U+2066");
        QTest::newRow("zero width joiner")
            << QStringLiteral("a\u200Db")
            << QStringLiteral("Номер содержит недопустимый управляющий символ U+200D");
        QTest::newRow("tab") << QStringLiteral("a\tb")
                             << QStringLiteral("Номер содержит недопустимый управляющий символ U+0009");
        QTest::newRow("line separator")
            << QStringLiteral("a\u2028b")
            << QStringLiteral("Номер содержит недопустимый управляющий символ U+2028");
        // Counted in characters, not UTF-16 units: 64 characters outside the basic plane are fine.
        QTest::newRow("astral characters")
            << QString::fromUcs4(std::u32string(64, U'\U0001D400').c_str(), 64) << QString();
    }
    void problem()
    {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        // The first argument names the field and opens the message, so the expected texts begin
        // with the same word.
        QCOMPARE(identifierProblem(QStringLiteral("Номер"), text), problem);
    }

    void visible()
    {
        // Each unwanted character is replaced by one U+FFFD instead of being removed, so its place
        // stays visible.
        QCOMPARE(visibleIdentifier(QStringLiteral("gpj\u202Eexe.\tA")),
                 QStringLiteral("gpj\uFFFDexe.\uFFFDA"));
        // Spaces and a character stored as a surrogate pair must pass through unchanged.
        QCOMPARE(visibleIdentifier(QStringLiteral("Пост 3 \U0001D400")), QStringLiteral("Пост 3 \U0001D400"));
    }
};
