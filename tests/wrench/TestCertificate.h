/*
 * Builds check records from fixed readings, turns them into certificates and reads the finished
 * PDFs back with the poppler command-line tools. The checks cover the page format, the printed
 * values and verdict, unusual stored texts and the proposed file name. All tests start from
 * example(), which returns a complete record that some then alter directly. The tests that read a
 * PDF need poppler-utils and are skipped when a tool returns nothing; the file name test does not
 * need them.
 */
#pragma once

#include "tests/report/ReportTestSupport.h"
#include "tests/support/LocaleScope.h"
#include "tests/wrench/WrenchFixture.h"
#include "wrench/Certificate.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The certificate as the engineer reads it: the PDF's text through pdftotext, its page count through
// pdfinfo.
class TestCertificate : public QObject
{
    Q_OBJECT

    static QString save(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
    {
        // Returns the path because the poppler tools read their input from a file.
        const QString file = dir.filePath(name);
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return file;
    }

    // 15 readings and `repeats` of them measured again; with `failing`, one reading of the last point is
    // 5 % off and stays so.
    static WrenchCheckRecord example(int repeats, bool failing)
    {
        // Direction 1 is printed as anticlockwise, and the 4 is the permitted deviation in
        // percent, printed as ±4 %.
        wrench::Tool tool = clickWrench();
        tool.direction = 1;
        wrench::WrenchCheck check(tool, 4);
        // Five readings for each of the points 20, 60 and 100 Nm. The deviation is the point minus
        // the reading, relative to the reading: 95.2 at 100 gives 4.8 / 95.2 = 5.04 %, outside the
        // 4 %, while 102.03 gives -1.99 % and passes.
        const QList<double> values = {20.31, 19.84, 20.12, 19.66, 20.47,
                                      60.25, 59.1,  61.43, 60.0,  58.97,
                                      99.52, 101.2, 98.73, 100.4, failing ? 95.2 : 102.03};
        const QStringList reasons = {
            QStringLiteral("ключ сорвался с квадрата"), QStringLiteral("рывок при затяжке"),
            QStringLiteral("не дождались щелчка"), QStringLiteral("неровная нагрузка"),
            QStringLiteral("сбит ноль датчика")};
        for (int i = 0; i < values.size(); ++i) {
            check.take(values[i]);
            // Picks the readings 1, 4, 7, 10 and 13, whose i / 3 runs from 0 to 4 and so also
            // selects the reason; 5 repeats are the most this can make. The failing reading is
            // number 14 and is not among them, so it stays in force.
            if (i % 3 == 1 && i / 3 < repeats) {
                // Point and reading both count from 0: i = 7 is point 1, reading 2. The repeat
                // directly follows the reading it replaces, and the next take() supplies the new
                // value, here 61.43 + 0.05 = 61.48.
                check.repeat(i / 5, i % 5, reasons[i / 3]);
                check.take(values[i] + 0.05);
            }
        }
        // The next check is due after 12 months or 5000 cycles. The leap day is chosen on purpose:
        // 29.02.2025 does not exist, so the due date becomes 28.02.2025.
        WrenchCheckRecord r = check.record(QDateTime(QDate(2024, 2, 29), QTime(9, 15)), 12, 5000);
        r.stationHost = QStringLiteral("bench-3");
        r.stationName = QStringLiteral("Стенд 3");
        r.operatorName = QStringLiteral("Петров А. В.");
        r.sensorSerial = QStringLiteral("ДМ-2231");
        r.sensorNominal = 200;
        return r;
    }

private slots:
    void pdf_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("repeats");
        QTest::addColumn<bool>("failing");
        // The certificate prints decimal commas under both locales, so the expected texts are the
        // same for the two rows.
        QTest::newRow("fit, comma locale") << separatorLocales()[0].second << 1 << false;
        QTest::newRow("unfit, full-stop locale, 15 readings and 5 repeats")
            << separatorLocales()[1].second << 5 << true;
    }
    void pdf()
    {
        QFETCH(QLocale, locale);
        QFETCH(int, repeats);
        QFETCH(bool, failing);
        const LocaleScope scope(locale);
        const WrenchCheckRecord record = example(repeats, failing);
        // A repeated reading stays in the record beside its replacement, so each repeat adds one.
        QCOMPARE(record.readings.size(), 15 + repeats);
        const QByteArray bytes = wrench::certificatePdf(record);
        QVERIFY(bytes.startsWith("%PDF-"));
        QTemporaryDir dir;
        const QString file = save(dir, QStringLiteral("certificate.pdf"), bytes);
        const QString info = reporttest::poppler(QStringLiteral("pdfinfo"), {file});
        if (info.isEmpty())
            QSKIP("poppler-utils are not installed");
        // The line break after the 1 keeps page counts such as 10 from matching.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("(A4)")), qPrintable(info));

        // simplified() turns line breaks and runs of spaces into single spaces, so a phrase is
        // found even where the page wraps it.
        const QString text =
            reporttest::poppler(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).simplified();
        // These hold for both rows. With 5 repeats 61.43 has been replaced by 61.48, whose
        // deviation is -2.41 %, so finding -2,33 shows that a replaced reading is still printed
        // with its own deviation.
        QStringList expected = {
            QStringLiteral("Сертификат проверки динамометрического инструмента"),
            QStringLiteral("Тип II, класс A: ключ, регулируемый, со шкалой или индикацией"),
            QStringLiteral("КЛ-0417"),
            QStringLiteral("Stahlwille 730/10"),
            QStringLiteral("от 20,00 до 100,00 Нм"),
            QStringLiteral("против часовой стрелки"),
            QStringLiteral("ДМ-2231"),
            QStringLiteral("номинал 200 Нм"),
            QStringLiteral("29.02.2024 09:15"),
            QStringLiteral("Петров А. В."),
            QStringLiteral("±4 %"),
            QStringLiteral("59,10"), // a sensor value
            QStringLiteral("1,52"),  // 60 against 59.1
            QStringLiteral("-2,33"), // a negative deviation: 60 against 61.43
            QStringLiteral("повторено: ключ сорвался с квадрата"),
            QStringLiteral("Точка 1 (20,00 Нм): соответствует"),
            QStringLiteral("Поверитель"),
        };
        if (failing)
            expected << QStringLiteral("повторено: сбит ноль датчика") << QStringLiteral("5,04")
                     << QStringLiteral("не соответствует")
                     << QStringLiteral("Точка 3 (100,00 Нм): не соответствует") << QStringLiteral("НЕ ГОДЕН");
        else
            expected << QStringLiteral("ГОДЕН")
                     << QStringLiteral("Следующая проверка: до 28.02.2025 или 5000 циклов");
        for (const QString& s : expected)
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral("\n in: ") + text));
        // The word for a pass is also part of the words for a failure, so finding it above does
        // not settle the verdict; this line does.
        QCOMPARE(text.contains(QStringLiteral("НЕ ГОДЕН")), failing);
        // A tool that failed gets no date for its next check.
        QCOMPARE(text.contains(QStringLiteral("Следующая проверка")), !failing);
        // Each repeated reading is marked with its reason exactly once.
        QCOMPARE(text.count(QStringLiteral("повторено:")), repeats);
        // The full-stop form must not appear even when the program's locale would format numbers
        // that way.
        QVERIFY(!text.contains(QStringLiteral("59.10")));
    }

    // Identifiers stored before they were checked show every character where it stands (a hidden one as
    // U+FFFD), and a long one is shown whole, wrapped, not cut at the page's edge.
    void storedTextsShownAsTheyStand_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<QString>("shown"); // in the text with its spaces and line breaks removed
        QTest::newRow("right-to-left override") << "gpj\u202Eexe"
                                                << "Петров А. В."
                                                << "gpj\uFFFDexe";
        // The line break and the override each become one U+FFFD, while the ordinary space merely
        // falls out with the test's removal of white space.
        QTest::newRow("operator with a line break and an override") << "КЛ-0417"
                                                                    << "Петров\nА. В.\u202E"
                                                                    << "Петров\uFFFDА.В.\uFFFD";
        // 200 times 10 digits and 8 letters make 2008 characters. The letters occur once, at the
        // end, so a match proves that the end was printed.
        QTest::newRow("serial of 2008 characters")
            << QStringLiteral("1234567890").repeated(200) + QStringLiteral("ABCDEFGH") << "Петров А. В."
            << QStringLiteral("1234567890").repeated(200) + QStringLiteral("ABCDEFGH");
    }
    void storedTextsShownAsTheyStand()
    {
        QFETCH(QString, serial);
        QFETCH(QString, operatorName);
        QFETCH(QString, shown);
        // The texts are put straight into a finished record, past anything that might check them
        // on entry.
        WrenchCheckRecord record = example(1, false);
        record.toolSerial = serial;
        record.operatorName = operatorName;
        QTemporaryDir dir;
        const QString file = save(dir, QStringLiteral("certificate.pdf"), wrench::certificatePdf(record));
        QString text = reporttest::poppler(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
        if (text.isEmpty())
            QSKIP("poppler-utils are not installed");
        // A long serial number is wrapped over several lines; without white space it is one string
        // again and can be compared whole.
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(text.contains(shown), qPrintable(text));
        // The verdict is still on the certificate, however much room the serial number takes.
        QVERIFY2(text.contains(QStringLiteral("ГОДЕН")), qPrintable(text));
    }

    // The proposed file name is one name, in any file system: characters no file name may hold become
    // '_', hidden and reordering ones are dropped, and a long serial number is cut well under the
    // 255 bytes a name may take.
    void fileName_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "КЛ-0417"
                               << "Сертификат КЛ-0417 2024-02-29.pdf";
        // Each forbidden character is replaced by one underscore, so A/12\3:4* becomes A_12_3_4_.
        QTest::newRow("slashes, colon, star") << "A/12\\3:4*"
                                              << "Сертификат A_12_3_4_ 2024-02-29.pdf";
        QTest::newRow("right-to-left override") << "gpj\u202Eexe"
                                                << "Сертификат gpjexe 2024-02-29.pdf";
        // Tab, line break and zero-width space are dropped without a replacement, which leaves
        // W123.
        QTest::newRow("tab, line break, zero-width space") << "W\t1\n2\u200B3"
                                                           << "Сертификат W123 2024-02-29.pdf";
        const QString digits = QStringLiteral("1234567890").repeated(201);
        // A serial number is cut to 64 UTF-16 units, and an ellipsis marks the cut.
        QTest::newRow("2010 digits") << digits << "Сертификат " + digits.left(64) + "… 2024-02-29.pdf";
        const QString wide = QString(70, u'Ш');
        QTest::newRow("70 Cyrillic letters") << wide << "Сертификат " + wide.left(64) + "… 2024-02-29.pdf";
        // Each of these letters takes two UTF-16 units, so 40 letters are 80 units and the cut at
        // 64 leaves 32 whole letters.
        const QString astral = QStringLiteral("\U0001D400").repeated(40);
        QTest::newRow("40 letters outside the basic plane")
            << astral << "Сертификат " + astral.left(2 * 32) + "… 2024-02-29.pdf";
    }
    void fileName()
    {
        QFETCH(QString, serial);
        QFETCH(QString, name);
        WrenchCheckRecord record = example(0, false);
        record.toolSerial = serial;
        const QString made = wrench::certificateFileName(record);
        QCOMPARE(made, name);
        // File systems count bytes, not letters. The 64 Cyrillic letters take 128 bytes, the
        // ellipsis 3, the leading word with its space 21 and the date with the extension 15: 167
        // in all. The 32 letters of the last row also take 128 bytes and give the same total.
        QVERIFY(made.toUtf8().size() <= 200);
    }

    // On another paged device set up otherwise, the page is the same A4 portrait with the same text.
    void sameOnAnotherDevice()
    {
        const WrenchCheckRecord record = example(1, false);
        QTemporaryDir dir;
        const QString written = save(dir, QStringLiteral("bytes.pdf"), wrench::certificatePdf(record));
        const QString painted = dir.filePath(QStringLiteral("painted.pdf"));
        {
            // The inner block destroys the writer, so the file is complete before pdfinfo opens
            // it.
            QPdfWriter writer(painted);
            // Letter landscape without margins differs from the certificate's page in size and
            // orientation, so A4 in the result must come from paintCertificate itself.
            writer.setPageLayout(
                QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF()));
            wrench::paintCertificate(record, writer);
        }
        const QString info = reporttest::poppler(QStringLiteral("pdfinfo"), {painted});
        if (info.isEmpty())
            QSKIP("poppler-utils are not installed");
        QVERIFY2(info.contains(QStringLiteral("(A4)")), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        const QString text = reporttest::poppler(QStringLiteral("pdftotext"), {painted, QStringLiteral("-")});
        QVERIFY(text.contains(QStringLiteral("ГОДЕН")));
        // Both texts are compared exactly as pdftotext gives them, line breaks included, so a
        // different wrapping would show as well.
        QCOMPARE(text, reporttest::poppler(QStringLiteral("pdftotext"), {written, QStringLiteral("-")}));
    }
};
