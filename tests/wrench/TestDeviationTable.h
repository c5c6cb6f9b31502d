#pragma once

#include "common/Errors.h"
#include "tests/support/LocaleScope.h"
#include "wrench/DeviationTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#ifdef Q_OS_LINUX
#include <sys/stat.h>
#endif

// The classification, the permissible deviation by type, class and range, and the table's text.
class TestDeviationTable : public QObject
{
    Q_OBJECT

    using DeviationTable = wrench::DeviationTable;
    using ToolType = wrench::ToolType;

    // Two bands for A, one open row for B listed after a narrower B row, so the first covering row wins.
    static DeviationTable example()
    {
        return DeviationTable::parse("# test\n"
                                     "II;AD;0;10;6\n"
                                     "II;AD;10;;4\n"
                                     "II;B;50;100;3\n"
                                     "II;BG;0;;5\n"
                                     "I;C;;;2.5\n",
                                     QStringLiteral("example.csv"));
    }

    static QString conversionText(const QByteArray& text)
    {
        try {
            DeviationTable::parse(text, QStringLiteral("/plant/допуски.csv"));
        } catch (const ConversionError& e) {
            return e.text();
        }
        return QString();
    }

    static bool sameRows(const QList<DeviationTable::Row>& a, const QList<DeviationTable::Row>& b)
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a[i].type != b[i].type || a[i].classes != b[i].classes || a[i].aboveNm != b[i].aboveNm ||
                a[i].upToNm != b[i].upToNm || a[i].percent != b[i].percent)
                return false;
        return true;
    }

private slots:
    void classification()
    {
        QCOMPARE(wrench::toolClasses().size(), 12);
        for (const wrench::ToolClass& c : wrench::toolClasses()) {
            QCOMPARE(wrench::findToolClass(c.type, c.letter), &c);
            QCOMPARE(c.screwdriver, c.description.startsWith(QStringLiteral("отвёртка")));
        }
        QVERIFY(!wrench::findToolClass(ToolType::Indicating, 'F'));
        QVERIFY(!wrench::findToolClass(ToolType::Setting, 'a'));
        QCOMPARE(wrench::classText(*wrench::findToolClass(ToolType::Setting, 'A')),
                 QStringLiteral("Тип II, класс A: ключ, регулируемый, со шкалой или индикацией"));
        for (ToolType t : {ToolType::Indicating, ToolType::Setting})
            QCOMPARE(wrench::typeFromCode(wrench::typeCode(t)), t);
        QVERIFY_THROWS_EXCEPTION(ConversionError, wrench::typeFromCode(QStringLiteral("III")));
        QVERIFY_THROWS_EXCEPTION(ConversionError, wrench::typeFromCode(QStringLiteral("i")));
    }

    void permissible_data()
    {
        QTest::addColumn<ToolType>("type");
        QTest::addColumn<char>("letter");
        QTest::addColumn<double>("maxNm");
        QTest::addColumn<double>("expected"); // -1: no row
        QTest::newRow("10 N·m exactly is the lower band") << ToolType::Setting << 'A' << 10.0 << 6.0;
        QTest::newRow("just above 10 N·m") << ToolType::Setting << 'A' << 10.000001 << 4.0;
        QTest::newRow("small screwdriver") << ToolType::Setting << 'D' << 1.5 << 6.0;
        QTest::newRow("open top") << ToolType::Setting << 'D' << 1e6 << 4.0;
        QTest::newRow("first covering row") << ToolType::Setting << 'B' << 100.0 << 3.0;
        QTest::newRow("lower edge is exclusive") << ToolType::Setting << 'B' << 50.0 << 5.0;
        QTest::newRow("past the narrow row") << ToolType::Setting << 'B' << 100.5 << 5.0;
        QTest::newRow("a later row's class") << ToolType::Setting << 'G' << 30.0 << 5.0;
        QTest::newRow("empty bounds") << ToolType::Indicating << 'C' << 0.2 << 2.5;
        QTest::newRow("class of the other type") << ToolType::Indicating << 'A' << 30.0 << -1.0;
        QTest::newRow("class without a row") << ToolType::Setting << 'C' << 30.0 << -1.0;
        QTest::newRow("unknown class") << ToolType::Setting << 'H' << 30.0 << -1.0;
        QTest::newRow("lower case") << ToolType::Setting << 'a' << 30.0 << -1.0;
        QTest::newRow("not a number")
            << ToolType::Setting << 'A' << std::numeric_limits<double>::quiet_NaN() << -1.0;
    }
    void permissible()
    {
        QFETCH(ToolType, type);
        QFETCH(char, letter);
        QFETCH(double, maxNm);
        QFETCH(double, expected);
        const std::optional<double> p = example().permissible(type, letter, maxNm);
        if (expected < 0)
            QVERIFY(!p);
        else
            QCOMPARE(p.value_or(-1), expected);
    }

    // The built-in table covers every class at both ends of the ranges and gives the figures its source
    // states for adjustable click wrenches.
    void builtIn()
    {
        const DeviationTable t = DeviationTable::builtIn();
        for (const wrench::ToolClass& c : wrench::toolClasses())
            for (double maxNm : {0.5, 10.0, 10.5, 2000.0}) {
                const auto p = t.permissible(c.type, c.letter, maxNm);
                QVERIFY2(p && *p > 0 && *p <= 6, qPrintable(wrench::classText(c)));
            }
        QCOMPARE(t.permissible(ToolType::Setting, 'A', 10.0).value_or(-1), 6.0);
        QCOMPARE(t.permissible(ToolType::Setting, 'A', 10.5).value_or(-1), 4.0);
        QVERIFY(t.comments.join(u'\n').contains(QStringLiteral("ISO 6789-1:2017")));
        QVERIFY(t.comments.join(u'\n').contains(QStringLiteral("https://")));
    }

    void parseErrors_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("why");
        QTest::newRow("extra field") << QByteArray("II;A;0;10;6\nII;A;10;;4;1\n") << 2 << "ожидается 5 полей";
        QTest::newRow("missing field") << QByteArray("II;A;0;10\n") << 1 << "ожидается 5 полей";
        QTest::newRow("type, after a comment and a blank line")
            << QByteArray("# c\n\nIII;A;0;;4\n") << 3 << "типом инструмента";
        QTest::newRow("class of the other type") << QByteArray("I;F;0;;4\n") << 1 << "класса \"F\" нет";
        QTest::newRow("twice the same class") << QByteArray("II;ABA;0;;4\n") << 1 << "указан дважды";
        QTest::newRow("no classes") << QByteArray("II; ;0;;4\n") << 1 << "не указаны классы";
        QTest::newRow("comma decimal") << QByteArray("II;A;0;10,5;4\n") << 1 << "\"10,5\" не является числом";
        QTest::newRow("infinity") << QByteArray("II;A;0;inf;4\n") << 1 << "\"inf\" не является числом";
        QTest::newRow("empty band") << QByteArray("II;A;10;10;4\n") << 1 << "не больше нижней";
        QTest::newRow("negative lower bound") << QByteArray("II;A;-1;;4\n") << 1 << "меньше нуля";
        QTest::newRow("no deviation") << QByteArray("II;A;0;;0\n") << 1 << "не больше нуля";
        QTest::newRow("negative deviation") << QByteArray("II;A;0;;-4\n") << 1 << "не больше нуля";
        QTest::newRow("deviation not a number") << QByteArray("II;A;0;;nan\n") << 1 << "\"nan\" не является";
        // The row is named by its line and its text, as it stands in the file.
        QTest::newRow("deviation of 1e308 %") << QByteArray("# c\nII;A;0;10;6\n  II;A;10;;1e308\n") << 3
                                              << "допуск 1e308 % больше 30 %: \"II;A;10;;1e308\"";
        QTest::newRow("deviation just over 30 %") << QByteArray("II;A;0;;30.01\n") << 1 << "больше 30 %";
        QTest::newRow("CR LF lines") << QByteArray("II;A;0;10;6\r\nII;B;x;;4\r\n") << 2
                                     << "\"x\" не является числом";
        QTest::newRow("not UTF-8") << QByteArray("II;A;0;10;6\n# \xFF\n") << 2 << "UTF-8";
    }
    void parseErrors()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(QString, why);
        const QString message = conversionText(text);
        QVERIFY2(message.startsWith(QStringLiteral("Файл \"/plant/допуски.csv\", строка %1: ").arg(line)),
                 qPrintable(message));
        QVERIFY2(message.contains(why), qPrintable(message));
    }

    // A plant's table may be wider than the standard's, up to 30 %.
    void widestDeviation()
    {
        const DeviationTable t = DeviationTable::parse("II;A;0;;30\n", QStringLiteral("t.csv"));
        QCOMPARE(t.permissible(ToolType::Setting, 'A', 50).value_or(-1), 30.0);
    }

    void noRows()
    {
        for (const QByteArray& text : {QByteArray(), QByteArray("# only a comment\n\n")})
            QCOMPARE(conversionText(text),
                     QStringLiteral("Файл \"/plant/допуски.csv\": в таблице нет ни одной строки допуска"));
    }

    // The text is the same whatever the user's decimal separator, and reads back to the same table.
    void roundTrip_data()
    {
        QTest::addColumn<QLocale>("locale");
        for (const auto& [name, locale] : separatorLocales())
            QTest::newRow(name) << locale;
    }
    void roundTrip()
    {
        QFETCH(QLocale, locale);
        const LocaleScope scope(locale);
        DeviationTable t;
        t.comments = {QStringLiteral("Источник: заводская методика"), QString(), QStringLiteral("  отступ")};
        t.rows = {{ToolType::Setting, QStringLiteral("AD"), 0.1, 10, 6},
                  {ToolType::Setting, QStringLiteral("G"), 0, 1e9, 2.5},
                  {ToolType::Indicating, QStringLiteral("CE"), 1.0 / 3,
                   std::numeric_limits<double>::infinity(), 4}};
        const QByteArray text = t.text();
        QVERIFY2(text.contains("II;AD;0.1;10;6\n"), text.constData());
        QVERIFY2(text.contains("I;CE;0.3333333333333333;;4\n"), text.constData());
        const DeviationTable back = DeviationTable::parse(text, QStringLiteral("t.csv"));
        QVERIFY(sameRows(back.rows, t.rows));
        QCOMPARE(back.comments, t.comments);

        const DeviationTable builtIn = DeviationTable::builtIn();
        QCOMPARE(DeviationTable::parse(builtIn.text(), QStringLiteral("b.csv")).text(), builtIn.text());
    }

    void files()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("допуски.csv"));
        example().write(name);
        const DeviationTable back = DeviationTable::read(name);
        QVERIFY(sameRows(back.rows, example().rows));
        QCOMPARE(back.comments, QStringList{QStringLiteral("test")});

        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBFII;A;0;10;6\nII;A;10;;x\n");
        f.close();
        try {
            DeviationTable::read(name);
            QFAIL("a bad line was read");
        } catch (const ConversionError& e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("Файл \"%1\", строка 2: ").arg(name)),
                     qPrintable(e.text()));
        }
        QVERIFY_THROWS_EXCEPTION(InOutError, DeviationTable::read(dir.filePath(QStringLiteral("нет.csv"))));
#ifdef Q_OS_LINUX
        // A FIFO named as the table would wait for a writer forever: refused at once.
        const QString fifo = dir.filePath(QStringLiteral("fifo.csv"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        try {
            DeviationTable::read(fifo);
            QFAIL("a FIFO was read");
        } catch (const InOutError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("не обычный файл")), qPrintable(e.text()));
        }
#endif
        QVERIFY_THROWS_EXCEPTION(InOutError, example().write(dir.filePath(QStringLiteral("нет/t.csv"))));
    }
};
