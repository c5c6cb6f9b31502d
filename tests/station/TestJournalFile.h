/*
 * Tests journal files from the bytes on disk up to the station window. Most cases write or save a
 * file in the fixture's directory, queue its name as the answer to the file dialog, click the load
 * or save button, and compare the prompts, boxes and rows that result. Clicking sbClearAll while a
 * journal is loaded leaves the view and brings back the live settings, so tests give the live
 * station values that differ from the file's. The line-ending cases call readJournalFile directly,
 * and the last case lowers a limit of the whole process and must restore it.
 */
#pragma once

#include "charts/FrameRep.h"
#include "common/NumberText.h"
#include "station/core/JournalFile.h"
#include "tests/station/StationFixture.h"
#include "tests/support/LocaleScope.h"

#include <QDir>
#include <QGroupBox>
#include <QTableView>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

// Journal files: the bytes written, loading into the read-only view, leaving it, and bad files.
class TestJournalFile : public QObject
{
    Q_OBJECT

    static QByteArray readBytes(const QString& fileName)
    {
        // A file that cannot be opened gives the same empty array as an empty file, so a
        // comparison with non-empty bytes fails in both cases.
        QFile f(fileName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeBytes(const QString& fileName, const QByteArray& bytes)
    {
        // The file is closed when f goes out of scope, so the bytes can be read by name once this
        // returns. A failed QVERIFY leaves this helper but not the calling test, which runs on
        // with the failure recorded.
        QFile f(fileName);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QStringList values(const TFrmTst& st)
    {
        // Returns the rows' text as the journal holds it, with no number conversion, so "30.00"
        // and "30" count as different.
        QStringList out;
        for (const auto& r : st.station().journal().rows())
            out << r.value;
        return out;
    }
    // Needs watchNote to have been called before the action under test. The property holds the
    // text of the latest signal and reads as an empty string if none has come.
    static QString note(StationFixture& f) { return f.st->property("lastNote").toString(); }
    // Records the third status-bar panel's text.
    static void watchNote(StationFixture& f)
    {
        // The window is the context object too, so the connection ends with it and the captured
        // pointer is not used after that.
        QObject::connect(f.st.get(), &TFrmTst::LoadedNoteChanged, f.st.get(),
                         [st = f.st.get()](const QString& t) { st->setProperty("lastNote", t); });
    }

private slots:
    // The three-row example, in both units and both number formats, written and read back.
    void roundTrip_data()
    {
        QTest::addColumn<bool>("nm");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("noteText");
        // The lines are the unit mark, date, nominal, lower limit, upper limit, row count and then
        // the rows, each ended by CR LF. The nominal is written with two decimals in the current
        // number format; limits and rows keep their own text.
        QTest::newRow("Nm, comma")
            << true << "ru_RU"
            << QByteArray("EDZM1\r\n2024-05-17 14:03:09\r\n100,00\r\n20\r\n40\r\n3\r\n25,30\r\n"
                          "26,10\r\n24,95\r\n")
            << " Загружен: 100 Нм";
        QTest::newRow("Nm, full stop")
            << true << "en_US"
            << QByteArray("EDZM1\r\n2024-05-17 14:03:09\r\n100.00\r\n20\r\n40\r\n3\r\n"
                          "25.30\r\n26.10\r\n24.95\r\n")
            << " Загружен: 100 Нм";
        // EDZM0 marks kgf·m. Its note keeps two decimals of the nominal, where the Nm note shows a
        // whole number.
        QTest::newRow("kgf·m, comma")
            << false << "ru_RU"
            << QByteArray("EDZM0\r\n2024-05-17 14:03:09\r\n100,00\r\n20\r\n40\r\n3\r\n25,30\r\n"
                          "26,10\r\n24,95\r\n")
            << " Загружен: 100,00 кгсм";
    }
    void roundTrip()
    {
        QFETCH(bool, nm);
        QFETCH(QString, locale);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, noteText);
        const LocaleScope scope{QLocale(locale)};
        StationFixture f;
        watchNote(f);
        if (!nm)
            f.st->rbKgsm->setChecked(true);
        // Taken after the locale scope is set, so the rows are typed with the same decimal mark
        // that the file is expected to hold.
        const QString dp = QLocale().decimalPoint();
        for (const char* v : {"25.30", "26.10", "24.95"})
            f.append(QString::fromLatin1(v).replace(".", dp));
        f.st->edLoBorder->setText("20");
        f.st->edHiBorder->setText("40");
        f.st->station().NominalEdizm = 100;
        const QString file = f.dir.filePath("j.torq");
        f.st->PSaveJournal(file, QDateTime(QDate(2024, 5, 17), QTime(14, 3, 9)));
        QCOMPARE(readBytes(file), bytes);

        // The nominal and lower limit are changed after saving. The load must then bring back 100
        // and 20 from the file, and leaving the view must bring back 0 and 1.
        f.st->station().NominalEdizm = 0;
        f.st->edLoBorder->setText("1");
        f.prompts.answers = {file};
        f.st->sbReportLoad->click();
        QCOMPARE(f.prompts.texts(), QStringList{"Данные журнала загружены из файла: " + file});
        QCOMPARE(values(*f.st), (QStringList{"25" + dp + "30", "26" + dp + "10", "24" + dp + "95"}));
        QCOMPARE(f.st->station().journal().rows().last().key, QStringLiteral("3"));
        QCOMPARE(f.st->edLoBorder->text(), QStringLiteral("20"));
        QCOMPARE(f.st->station().NominalEdizm, 100.0f);
        QCOMPARE(f.st->station().LoadedDate, QDateTime(QDate(2024, 5, 17), QTime(14, 3, 9)));
        QCOMPARE(note(f), noteText);
        QVERIFY(f.st->station().JournalLoaded);
        // While a loaded journal is shown, deleting rows, the pause box and the choice of unit are
        // locked.
        QVERIFY(!f.st->sbDeleteLast->isEnabled());
        QVERIFY(!f.st->edFxPause->isEnabled());
        QVERIFY(!f.st->gbEdizm->isEnabled());
        QVERIFY(f.st->Image1->isHidden());
        QVERIFY(f.st->lbCp->text() != QStringLiteral("-1.000")); // the statistics of the loaded rows

        f.st->sbClearAll->click(); // leaves the view
        QVERIFY(!f.st->station().JournalLoaded);
        QCOMPARE(f.st->edLoBorder->text(), QStringLiteral("1"));
        QCOMPARE(f.st->station().NominalEdizm, 0.0f);
        QVERIFY(f.st->edFxPause->isEnabled());
        QCOMPARE(note(f), QString());
    }

    // A kgf·m file loaded while Nm is selected switches the display; leaving it switches back.
    void loadInOtherUnitAndBack()
    {
        const LocaleScope c(QLocale::c());
        StationFixture f;
        const QString file = f.dir.filePath("k.torq");
        // The file's limits 2.5 and 4 are already in kgf·m and must appear as written. The live
        // edFxBorder is not in the file, so it is converted to the new unit.
        writeBytes(file, "EDZM0\r\n2024-05-17 14:03:09\r\n10.20\r\n2.5\r\n4\r\n1\r\n3.1\r\n");
        f.st->edLoBorder->setText("30");
        f.prompts.answers = {file};
        f.st->sbReportLoad->click();
        QVERIFY(f.st->rbKgsm->isChecked());
        QCOMPARE(f.header(1), QStringLiteral("Момент (кгсм)"));
        QCOMPARE(f.st->edFxBorder->text(), QStringLiteral("0.5")); // 5 Nm converted
        QCOMPARE(f.st->edLoBorder->text(), QStringLiteral("2.5")); // from the file
        QCOMPARE(values(*f.st), QStringList{"3.1"});

        f.st->sbClearAll->click();
        QVERIFY(f.st->rbNm->isChecked());
        QCOMPARE(f.st->edLoBorder->text(), QStringLiteral("30"));
        QCOMPARE(f.st->edHiBorder->text(), QStringLiteral("40"));
        // The box must return to exactly 5. Converting the rounded 0.5 kgf·m back would give about
        // 4.9 Nm.
        QCOMPARE(f.st->edFxBorder->text(), QStringLiteral("5"));
        QCOMPARE(f.st->station().journal().size(), 0);
    }

    // The opposite direction to loadInOtherUnitAndBack: the unit restored on leaving is the one
    // that was selected before the load, not a fixed Nm. The file counts 0 rows, which is a valid
    // journal.
    void nmFileWhileKgsmReturnsToKgsm()
    {
        const LocaleScope c(QLocale::c());
        StationFixture f;
        f.st->rbKgsm->setChecked(true);
        const QString file = f.dir.filePath("n.torq");
        writeBytes(file, "EDZM1\r\n2024-05-17 14:03:09\r\n100.00\r\n20\r\n40\r\n0\r\n");
        f.prompts.answers = {file};
        f.st->sbReportLoad->click();
        QVERIFY(f.st->rbNm->isChecked());
        f.st->sbClearAll->click();
        QVERIFY(f.st->rbKgsm->isChecked());
        QVERIFY(!f.st->station().EdizmNm);
    }

    // A file that starts with the date, with no EDZM line, is read as Nm. kgf·m is selected first
    // so that the load has to switch the unit for the check to pass.
    void olderFormatIsNm()
    {
        const LocaleScope c(QLocale::c());
        StationFixture f;
        f.st->rbKgsm->setChecked(true);
        const QString file = f.dir.filePath("old.torq");
        writeBytes(file, "2019-01-02 03:04:05\r\n50.00\r\n20\r\n40\r\n2\r\n21\r\n22\r\n");
        f.prompts.answers = {file};
        f.st->sbReportLoad->click();
        QVERIFY(f.st->rbNm->isChecked());
        QCOMPARE(f.st->station().LoadedDate, QDateTime(QDate(2019, 1, 2), QTime(3, 4, 5)));
        QCOMPARE(values(*f.st), (QStringList{"21", "22"}));
    }

    // A loaded journal is judged against the limits its boxes show: limits beyond any torque of the
    // file's unit are held to that range, and the load's message names each one it changed. The file
    // itself stays as it was.
    void loadHoldsLimitsToRange_data()
    {
        QTest::addColumn<QByteArray>("unitLine");
        QTest::addColumn<QString>("lo");
        QTest::addColumn<QString>("hi");
        QTest::addColumn<QString>("shownLo");
        QTest::addColumn<QString>("shownHi");
        QTest::addColumn<QStringList>("noteLines");
        // Both limits are out of range, so the message has one line for each, lower limit first.
        QTest::newRow("Nm, both a billion")
            << QByteArray("EDZM1") << "-1000000000"
            << "1000000000"
            << "-32768"
            << "32768"
            << QStringList{"Нижняя гр.: -1000000000 заменено на -32768; допустимо от -32768 до 32768 Нм",
                           "Верхняя гр.: 1000000000 заменено на 32768; допустимо от -32768 до 32768 Нм"};
        // The range is fixed in Nm and converted for the file's unit: 32768 Nm is 3341.478 kgf·m.
        // The lower limit of 20 is inside it and gets no line in the message.
        QTest::newRow("kgf·m, the upper one")
            << QByteArray("EDZM0") << "20"
            << "5000"
            << "20"
            << "3341.478"
            << QStringList{"Верхняя гр.: 5000 заменено на 3341.478; допустимо от -3341.478 до 3341.478 кгсм"};
        // An empty unit mark makes the test leave the whole line out, which gives the older
        // format; its range is the one for Nm.
        QTest::newRow("older format, the lower one")
            << QByteArray() << "-40000"
            << "40"
            << "-32768"
            << "40" << QStringList{"Нижняя гр.: -40000 заменено на -32768; допустимо от -32768 до 32768 Нм"};
        // The ends belong to the range: exactly -32768 and 32768 are kept and not reported.
        QTest::newRow("at the ends") << QByteArray("EDZM1") << "-32768"
                                     << "32768"
                                     << "-32768"
                                     << "32768" << QStringList();
        QTest::newRow("in range") << QByteArray("EDZM1") << "20"
                                  << "40"
                                  << "20"
                                  << "40" << QStringList();
    }
    void loadHoldsLimitsToRange()
    {
        QFETCH(QByteArray, unitLine);
        QFETCH(QString, lo);
        QFETCH(QString, hi);
        QFETCH(QString, shownLo);
        QFETCH(QString, shownHi);
        QFETCH(QStringList, noteLines);
        const LocaleScope c(QLocale::c());
        StationFixture f;
        f.st->edLoBorder->setText("30");
        const QString file = f.dir.filePath("wide.torq");
        // The unit line is added with its line end or not at all, since an empty first line would
        // not be the older format.
        QByteArray bytes = unitLine.isEmpty() ? QByteArray() : unitLine + "\r\n";
        bytes += "2024-05-17 14:03:09\r\n100.00\r\n" + lo.toLatin1() + "\r\n" + hi.toLatin1() +
                 "\r\n3\r\n10\r\n12\r\n14\r\n";
        writeBytes(file, bytes);
        f.prompts.answers = {file};
        f.st->sbReportLoad->click();

        QCOMPARE(f.st->edLoBorder->text(), shownLo);
        QCOMPARE(f.st->edHiBorder->text(), shownHi);
        QStringList message{"Данные журнала загружены из файла: " + file};
        if (!noteLines.isEmpty())
            message << "Границы из файла вне допустимых пределов заменены (файл не изменён):" << noteLines;
        // The file name and the notes on changed limits must come in one message box, not in
        // several.
        QCOMPARE(f.prompts.texts(), QStringList{message.join(u'\n')});
        QCOMPARE(f.prompts.shown.last().kind, QStringLiteral("information"));
        // The chart, the statistics and the rows' band are those of the boxes.
        const double l = shownLo.toDouble();
        const double h = shownHi.toDouble();
        // The first two line positions are the lower and upper limits; any further lines on the
        // chart are not compared here.
        QCOMPARE(f.st->FrmRep1->linePositions().mid(0, 2), (QList<double>{l, h}));
        // Rows 10, 12 and 14 have a sample deviation of 2, so Cp is the width over 6 * 2. Limits
        // of 20 and 40 give 20 / 12 = 1.667, and -32768 to 32768 gives 65536 / 12 = 5461.333.
        QCOMPARE(f.st->lbCp->text(), formatFixed((h - l) / 12, 3)); // sigma 2
        // Each row carries its own copy of the limits, so the first and the last row are checked
        // for the replaced values as well.
        QCOMPARE(f.st->station().journal().entry(0).loBorder, shownLo);
        QCOMPARE(f.st->station().journal().entry(2).hiBorder, shownHi);
        QCOMPARE(readBytes(file), bytes);

        f.st->sbClearAll->click();
        QCOMPARE(f.st->edLoBorder->text(), QStringLiteral("30"));
        // The test never typed 40: it is the fixture's own starting value, and it must return
        // along with the typed 30.
        QCOMPARE(f.st->edHiBorder->text(), QStringLiteral("40"));
    }

    // A bad file ends the load in an error box and leaves the live station exactly as it was, even when
    // its unit, nominal and limits were readable: a later live report still names the sensor's nominal.
    // The program goes on (a good file loads afterwards).
    void badFiles_data()
    {
        // The bytes column is normally the file's content, but a value starting with "/dev/" is
        // the target of a link and "fifo" asks for a named pipe. The second column is a piece of
        // text that the error message must contain.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("empty") << QByteArray() << "обрывается";
        QTest::newRow("truncated before the count")
            << QByteArray("EDZM1\r\n2024-05-17 14:03:09\r\n1.00\r\n20\r\n") << "обрывается";
        // The count promises five rows and two follow, so the end of the file is an error and not
        // a short journal.
        QTest::newRow("more rows counted than present")
            << QByteArray("EDZM1\r\n2024-05-17 14:03:09\r\n1.00\r\n20\r\n40\r\n5\r\n11\r\n12\r\n")
            << "обрывается";
        QTest::newRow("count not a number")
            << QByteArray("EDZM1\r\n2024-05-17 14:03:09\r\n1.00\r\n20\r\n40\r\nfive\r\n") << "five";
        QTest::newRow("negative count")
            << QByteArray("EDZM1\r\n2024-05-17 14:03:09\r\n1.00\r\n20\r\n40\r\n-2\r\n") << "-2";
        // Everything before the count is readable and differs from the live station, so this row
        // fails if settings are applied before the whole file has been read.
        QTest::newRow("other unit, nominal and limits, then a bad count")
            << QByteArray("EDZM0\r\n2024-05-17 14:03:09\r\n100.00\r\n1\r\n2\r\nx\r\n") << "x";
        QTest::newRow("EDZM and nothing after") << QByteArray("EDZM\r\n2024-05-17 14:03:09\r\n") << "EDZM";
        QTest::newRow("bad date") << QByteArray("EDZM1\r\n2024-13-17 14:03:09\r\n") << "2024-13-17";
        QTest::newRow("binary garbage") << QByteArray::fromHex("00ff10fe7f8081c3d4e5f6a7b8c9da0d0a0000ffff")
                                        << "не является файлом журнала";
        // The byte C0 can never occur in valid UTF-8. The message must name the line, here the
        // second, rather than show replacement characters.
        QTest::newRow("not UTF-8") << QByteArray("EDZM1\r\n\xC0\xE9\xF3\r\n")
                                   << "строка 2 не является текстом";
        QTest::newRow("a line ending inside a character")
            << QByteArray("EDZM1\r\n2024-05-17 14:03:09\r\n1.00\r\n20\r\n\xCA\r\n")
            << "строка 5 не является текстом";
        QTest::newRow("one endless line") << QByteArray(100000, 'x') << "строка 1";
        QTest::newRow("an empty row, CR alone")
            << QByteArray("EDZM1\r2024-05-17 14:03:09\r1.00\r20\r40\r2\r30\r\r31\r") << "строка 8";
        // The first two bytes are the little-endian UTF-16 byte order mark, and the message has to
        // name that encoding.
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFE") + QByteArray("E\0D\0Z\0M\0001\0\r\0\n\0")
                                << "UTF-16";
        QTest::newRow("a link to /dev/zero") << QByteArray("/dev/zero") << "не обычный файл";
        // Opening a FIFO that nobody writes to would wait forever, with the window frozen.
        QTest::newRow("a FIFO") << QByteArray("fifo") << "не обычный файл";
        const QByteArray head("EDZM1\r\n2024-05-17 14:03:09\r\n1.00\r\n20\r\n40\r\n2\r\n30\r\n");
        // This reads as a number and is refused for its size, while "nan" below is refused as not
        // being a number; the two messages differ.
        QTest::newRow("a row of 1e300") << head + "1e300\r\n"
                                        << "строка 8: число \"1e300\" вне";
        QTest::newRow("a row of nan") << head + "nan\r\n"
                                      << "строка 8: \"nan\" не является числом";
        QTest::newRow("a row of inf") << head + "inf\r\n"
                                      << "строка 8";
        // Files are read in the current number format, and under the C locale a decimal comma does
        // not read.
        QTest::newRow("a row in the other number format") << head + "30,5\r\n"
                                                          << "строка 8";
        QTest::newRow("a nominal of 1e308")
            << QByteArray("EDZM1\r\n2024-05-17 14:03:09\r\n1e308\r\n20\r\n40\r\n1\r\n30\r\n")
            << "строка 3: число \"1e308\" вне";
        // A limit this large ends the load, unlike the -1000000000 in loadHoldsLimitsToRange,
        // which is replaced by the end of the range.
        QTest::newRow("an upper limit of -1e300")
            << QByteArray("EDZM1\r\n2024-05-17 14:03:09\r\n1.00\r\n20\r\n-1e300\r\n1\r\n30\r\n")
            << "строка 5";
    }
    void badFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, mentions);
        const LocaleScope c(QLocale::c());
        StationFixture f;
        f.start(50, 2);
        watchNote(f);
        f.st->edLoBorder->setText("20");
        f.st->edHiBorder->setText("40");
        // The live row is "30.00" and the good file's row is "30", so the text alone tells which
        // journal is on display.
        f.append("30.00");
        const QString bad = f.dir.filePath("bad.torq");
        // The file is made in one of three ways: a link to a device, a named pipe, or a plain file
        // with the given bytes.
        if (bytes.startsWith("/dev/"))
            QVERIFY(QFile::link(QString::fromLatin1(bytes), bad));
        else if (bytes == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
        else
            writeBytes(bad, bytes);
        f.prompts.answers = {bad};
        f.st->sbReportLoad->click();
        QCOMPARE(f.prompts.shown.last().kind, QStringLiteral("error"));
        QVERIFY2(f.prompts.shown.last().text.contains(mentions), qPrintable(f.prompts.shown.last().text));
        QVERIFY2(f.prompts.shown.last().text.contains(bad), qPrintable(f.prompts.shown.last().text));
        // Since the latest prompt is the error, a count of one also shows that nothing else was
        // said before it.
        QCOMPARE(f.prompts.texts().size(), 1); // no success message
        const Station& s = f.st->station();
        QVERIFY(!s.JournalLoaded);
        QCOMPARE(values(*f.st), QStringList{"30.00"});
        QVERIFY(s.EdizmNm);
        QCOMPARE(s.NominalEdizm, 50.0f);
        QCOMPARE(f.st->edLoBorder->text(), QStringLiteral("20"));
        QCOMPARE(f.st->edHiBorder->text(), QStringLiteral("40"));
        QVERIFY(f.st->edLoBorder->isEnabled());
        QCOMPARE(note(f), QString());
        // The preview is replaced by an empty function so that the report is prepared without a
        // window opening.
        f.st->FrmRep1->showPreview = [](const zetra::report::PreparedReport&) {};
        f.st->PStartReport(QStringLiteral("live"));
        // 50 is the nominal given to start, and 40 is the live upper limit. A nominal or limit
        // left over from the bad file would show up here.
        QCOMPARE(f.st->FrmRep1->Norm, 50.0);
        QCOMPARE(f.st->FrmRep1->LimH, 40.0);

        const QString good = f.dir.filePath("good.torq");
        writeBytes(good, "EDZM1\r\n2024-05-17 14:03:09\r\n1.00\r\n20\r\n40\r\n1\r\n30\r\n");
        f.prompts.answers = {good};
        f.st->sbReportLoad->click();
        QVERIFY(f.st->station().JournalLoaded);
        QCOMPARE(values(*f.st), QStringList{"30"});
    }

    // Lines end in CR LF, LF or CR alone, each line as it comes: files written elsewhere read alike.
    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("rows");
        // Joins the lines with the given line end and writes the number of rows as the count. With
        // lastEnded false the last row runs up to the end of the file with no line end after it.
        const auto file = [](const char* end, const QStringList& rows, bool lastEnded = true) {
            const QByteArray e(end);
            QByteArray b = "EDZM0" + e + "2024-05-17 14:03:09" + e + "1.00" + e + "20" + e + "40" + e +
                           QByteArray::number(rows.size());
            for (const QString& r : rows)
                b += e + r.toLatin1();
            return lastEnded ? b + e : b;
        };
        const QStringList three{"30.25", "31", "29.5"};
        QTest::newRow("CR LF") << file("\r\n", three) << three;
        QTest::newRow("LF") << file("\n", three) << three;
        QTest::newRow("CR") << file("\r", three) << three;
        QTest::newRow("CR, last line without an end") << file("\r", three, false) << three;
        QTest::newRow("mixed") << QByteArray(
                                      "EDZM0\r2024-05-17 14:03:09\n1.00\r\n20\r40\n3\r\n30.25\r31\n29.5\r")
                               << three;
        QStringList many;
        for (int i = 0; i < 2000; ++i)
            many << QString::number(20 + i % 7) + ".25";
        // About 12000 bytes without a single LF. A reader that looked for LF alone would take them
        // as one line and hit its length limit.
        QTest::newRow("CR, longer than a line may be") << file("\r", many) << many;
        // Lines of 3 to 7 bytes: somewhere a CR LF is split between two reads.
        QStringList longRows;
        // Each row is one digit repeated one to five times, such as "1", "22" or "55555". The
        // changing lengths shift the line ends against the read blocks. Values run up to 99999,
        // above the 32768 that limits are held to, and must still be returned.
        for (int i = 0; i < 70000; ++i)
            longRows << QString(i % 5 + 1, QChar(u'1' + i % 9));
        QTest::newRow("CR LF, a long file") << file("\r\n", longRows) << longRows;
        QTest::newRow("CR, a long file") << file("\r", longRows) << longRows;
    }
    void lineEnds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, rows);
        const LocaleScope c(QLocale::c());
        QTemporaryDir dir;
        const QString name = dir.filePath("ends.torq");
        writeBytes(name, bytes);
        JournalFileContents read;
        // Calls the reader without a station, so the contents are compared as they were read,
        // before any limits are replaced or units switched.
        QVERIFY_THROWS_NO_EXCEPTION(read = readJournalFile(name));
        QVERIFY(!read.edizmNm);
        QCOMPARE(read.saved, QDateTime(QDate(2024, 5, 17), QTime(14, 3, 9)));
        QCOMPARE(read.nominalEdizm, 1.0f);
        QCOMPARE(read.loBorder, QStringLiteral("20"));
        QCOMPARE(read.hiBorder, QStringLiteral("40"));
        QCOMPARE(read.values, rows);
    }

    // A long file's reading is shown as it goes; stopped half way, it leaves the live journal, limits and
    // unit as they were and says nothing more.
    void longLoadShowsProgressAndStops()
    {
        const LocaleScope c(QLocale::c());
        StationFixture f;
        f.start(50, 2);
        f.st->edHiBorder->setText("40");
        f.append("30.00");
        // The unit and the upper limit of 45 differ from the live Nm and 40, so a stopped load
        // that had applied part of the file would be noticed.
        QByteArray bytes("EDZM0\r\n2024-05-17 14:03:09\r\n1.00\r\n20\r\n45\r\n100000\r\n");
        for (int i = 0; i < 100000; ++i)
            bytes += QByteArray::number(20 + i % 50) + "\r\n";
        const QString file = f.dir.filePath("long.torq");
        writeBytes(file, bytes);

        // Progress is counted in bytes of the file. Each row takes 4 bytes and the head 50, so the
        // total is 400050 and the stop comes at 200025.
        f.prompts.stopProgressAt = bytes.size() / 2;
        f.prompts.answers = {file};
        f.st->sbReportLoad->click();
        QVERIFY(f.prompts.progressText.contains(file));
        QCOMPARE(f.prompts.progressTotal, bytes.size());
        QVERIFY(!f.prompts.progressSteps.isEmpty());
        QVERIFY(f.prompts.progressSteps.last() >= bytes.size() / 2);
        QVERIFY(f.prompts.progressSteps.last() < bytes.size());
        QVERIFY(f.prompts.texts().isEmpty());
        QVERIFY(!f.st->station().JournalLoaded);
        QCOMPARE(values(*f.st), QStringList{"30.00"});
        QVERIFY(f.st->station().EdizmNm);
        QCOMPARE(f.st->edHiBorder->text(), QStringLiteral("40"));

        // At -1 the progress is never stopped, so the same file now loads to its end and the last
        // step equals the file size.
        f.prompts.stopProgressAt = -1;
        f.prompts.answers = {file};
        f.st->sbReportLoad->click();
        QCOMPARE(f.prompts.progressSteps.last(), bytes.size());
        QVERIFY(f.st->station().JournalLoaded);
        QCOMPARE(f.st->station().journal().size(), 100000);
        QCOMPARE(f.st->edHiBorder->text(), QStringLiteral("45"));
    }

    // With no rows the save button must end in a single warning; no file name is queued as an
    // answer.
    void saveEmptyJournalWarns()
    {
        StationFixture f;
        f.st->sbReportSave->click();
        QCOMPARE(f.prompts.shown.size(), 1);
        QCOMPARE(f.prompts.shown[0].kind, QStringLiteral("warning"));
        QCOMPARE(f.prompts.shown[0].text, QStringLiteral("Для сохранения журнала нет данных"));
    }

    void saveProposesNameAndConfirms()
    {
        StationFixture f;
        f.append("12");
        const QString file = f.dir.filePath("x.torq");
        f.prompts.answers = {file};
        // Moves the clock by a part of a second too, because the proposed name holds whole seconds
        // and the milliseconds must be dropped, not rounded up.
        f.clock.advanceMs(3500);
        const QDateTime now = f.clock.wallNow();
        f.st->sbReportSave->click();
        const FileDialogSpec& d = f.prompts.lastFileDialog;
        QVERIFY(d.fileName.startsWith("Torque_report_"));
        QVERIFY(d.fileName.endsWith(".torq"));
        // "Torque_report_" is 14 characters long and the time stamp after it 19. The parsed time
        // is also compared with the file's date line below.
        const QDateTime proposed = QDateTime::fromString(d.fileName.mid(14, 19), "yyyy-MM-dd-hh-mm-ss");
        QCOMPARE(proposed, now.addMSecs(-now.time().msec()));
        QCOMPARE(d.defaultSuffix, QStringLiteral("torq"));
        QCOMPARE(d.filters.first(), QStringLiteral("Torque Log File (*.torq)"));
        QVERIFY(!d.confirmOverwrite);
        QCOMPARE(f.prompts.texts(), QStringList{"Данные журнала сохранены в файле: " + file});
        // The date line is the instant of the proposed name.
        QCOMPARE(readBytes(file).split('\r').at(1).trimmed(),
                 proposed.toString("yyyy-MM-dd hh:mm:ss").toUtf8());
    }

    // A save that cannot be completed (here: the file size limit) leaves the old journal as it was.
    void failedSaveKeepsOldFile()
    {
        StationFixture f;
        const QString file = f.dir.filePath("keep.torq");
        const QByteArray old = "EDZM1\r\n2024-05-17 14:03:09\r\n1.00\r\n20\r\n40\r\n0\r\n";
        writeBytes(file, old);
        // Fifty rows of 8 bytes make 400 bytes, far more than the 45 of the old file, so the new
        // journal cannot fit under the limit set below.
        for (int i = 0; i < 50; ++i)
            f.append("12.345");
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit tight = saved;
        // Lowers the soft limit alone. The hard limit stays, which lets the process raise the soft
        // one again afterwards.
        tight.rlim_cur = rlim_t(old.size());
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with an error that the save can report.
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
        f.prompts.answers = {file};
        f.st->sbReportSave->click();
        // The limit and the signal handler belong to the whole process, so they are restored
        // before the comparisons, any of which may leave the test early.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);

        QCOMPARE(readBytes(file), old);
        // The pattern also matches names with something added after ".torq", so a temporary file
        // left beside the journal would fail this check.
        QCOMPARE(QDir(f.dir.path()).entryList({"*.torq*"}, QDir::Files), QStringList{"keep.torq"});
        QCOMPARE(f.prompts.texts().size(), 1);
        QCOMPARE(f.prompts.shown.last().kind, QStringLiteral("error"));
        QVERIFY(f.prompts.shown.last().text.contains(file));
    }
};
