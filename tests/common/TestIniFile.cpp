/*
 * Runs IniFile against real files in a fresh temporary folder and compares both the values it
 * returns and the exact bytes it leaves on disk. Most tests write raw bytes first, open an IniFile
 * on them, change a key, then look at the file directly or through a second IniFile, so that a
 * value held only in memory cannot pass for a saved one. The failure tests use file modes, size
 * limits and paths that cannot be written. They expect the first failed save to throw InOutError
 * and to undo the change in the object. Process-wide settings changed for a test, such as the file
 * size limit and signal handling, must be put back before it ends, since later tests share the
 * process.
 */
#include "tests/common/TestIniFile.h"

#include "common/Errors.h"
#include "common/IniFile.h"
#include "tests/support/LocaleScope.h"
#ifdef Q_OS_LINUX
#include "tests/support/AccessChecks.h"
#endif

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>
#include <stdexcept>

#ifdef Q_OS_LINUX
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN
const QString eol = QStringLiteral("\r\n");
#else
const QString eol = QStringLiteral("\n");
#endif

// Lines joined with the line end a new file gets.
QByteArray lines(const QStringList& list)
{
    QByteArray bytes;
    for (const QString& line : list)
        bytes += (line + eol).toUtf8();
    return bytes;
}

// Writes the bytes without text translation, so a "\n" stays one byte on Windows too. The file is
// closed on return, which flushes it before an IniFile opens it. A failed QVERIFY2 here marks the
// test as failed but returns only from this helper; the caller goes on.
void writeBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

#ifdef Q_OS_LINUX
// Root passes every check access() makes, whatever the modes and even without its capabilities: such a
// check runs in a child process as the unprivileged user "nobody". 0 when it held, 1 when not, 2 when
// the child could not become that user.
int asNobody(const std::function<bool()>& check)
{
    // The child gets a copy of the whole process, so the check may use the caller's locals by
    // reference. Only its exit status comes back: whatever else it changes in memory is lost.
    const pid_t pid = fork();
    if (pid == 0) {
        // The group has to change first: once the user is unprivileged, the process may no longer
        // change its group.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        // _exit ends the child without static destructors or exit handlers, which belong to the
        // parent's test run.
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    // A failed fork, a failed wait and a child killed by a signal all give 2 as well, so the
    // caller takes them as "could not be checked" and not as a failed check.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return 2;
    return WEXITSTATUS(status);
}
#endif

// Returns a marker for a file that cannot be opened, so a missing file never compares equal to an
// expected empty one.
QByteArray readBytes(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

} // namespace

void TestIniFile::init()
{
    // Qt Test calls init() before each test function and each data row, so no row sees another's
    // files. The assignment destroys the previous QTemporaryDir, which removes its folder.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestIniFile::defaultsWithoutFile()
{
    const IniFile ini(path(u"missing.ini"_qs));
    QCOMPARE(ini.fileName(), path(u"missing.ini"_qs));
    QCOMPARE(ini.readString(u"MainForm"_qs, u"Caption"_qs, u"нет"_qs), u"нет"_qs);
    QCOMPARE(ini.readInteger(u"MainForm"_qs, u"Top"_qs, 150), 150);
    // Asked with both defaults, since a fixed answer would satisfy one of the two lines by chance.
    QCOMPARE(ini.readBool(u"PARAMS"_qs, u"EdizmNm"_qs, true), true);
    QCOMPARE(ini.readBool(u"PARAMS"_qs, u"EdizmNm"_qs, false), false);
    QCOMPARE(ini.readFloat(u"PARAMS"_qs, u"LoBorder"_qs, 20.0), 20.0);
    QVERIFY(!ini.sectionExists(u"MainForm"_qs));
    QVERIFY(!ini.valueExists(u"MainForm"_qs, u"Top"_qs));
    QVERIFY2(!QFile::exists(ini.fileName()), "reading must not create the file");
}

void TestIniFile::roundTrip_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QString>("line"); // '.' in a real's line stands for the locale's separator
    QTest::addColumn<QVariant>("readBack");

    // All the rows are repeated for each locale, because reals are stored with the locale's
    // decimal separator. The locale's tag goes into the row name to keep the names distinct.
    for (const auto& [tag, locale] : separatorLocales()) {
        auto row = [&](const char* name, const QVariant& written, const QString& line, const QVariant& back) {
            // Only a real's line is converted to the locale. The text row holds "1,5" and must
            // reach the file unchanged under every locale.
            const bool real = written.typeId() == QMetaType::Double;
            QTest::addRow("%s, %s", tag, name)
                << locale << written << (real ? inLocale(line, locale) : line) << back;
        };
        // Holds the characters that other INI dialects quote or escape: semicolon, equals sign,
        // backslash, quotes and comma. The expected line has them raw.
        const QString text = u"Привет, мир; a=b \\ \"q\" 1,5"_qs;
        row("string", text, u"Key="_qs + text, text);
        // The blanks are already gone in the file, not just on reading: "  x y  " is stored as
        // "Key=x y".
        row("string loses outer blanks", u"  x y  "_qs, u"Key=x y"_qs, u"x y"_qs);
        row("empty string", QString(), u"Key="_qs, QString());
        row("integer", qint32(-1000), u"Key=-1000"_qs, qint32(-1000));
        // The lower end of the range: its magnitude, 2147483648, is one more than a positive
        // qint32 can hold.
        row("smallest integer", std::numeric_limits<qint32>::min(), u"Key=-2147483648"_qs,
            std::numeric_limits<qint32>::min());
        row("true", true, u"Key=1"_qs, true);
        row("false", false, u"Key=0"_qs, false);
        row("real", 12.5, u"Key=12.5"_qs, 12.5);
        row("whole real", 20.0, u"Key=20"_qs, 20.0);
        // 0.1 + 0.2 is 0.30000000000000004 as a double. The file is to hold 0.3, so reals are
        // written with fewer than the 17 digits that would show the noise.
        row("real with binary noise", 0.1 + 0.2, u"Key=0.3"_qs, 0.3);
        // Exponents are written with a capital E and no plus sign: 1E20, not 1e+20.
        row("large real", 1e20, u"Key=1E20"_qs, 1e20);
        row("small real", -1.5e-7, u"Key=-1.5E-7"_qs, -1.5e-7);
    }
}

void TestIniFile::roundTrip()
{
    QFETCH(QLocale, locale);
    QFETCH(QVariant, written);
    QFETCH(QString, line);
    QFETCH(QVariant, readBack);
    // Lives to the end of the function, so the write and the read-back run under the same locale.
    LocaleScope scope(locale);
    const QString section = u"PARAMS"_qs;
    const QString key = u"Key"_qs;
    const QString fileName = path(u"settings.ini"_qs);

    IniFile ini(fileName);
    // The type held by the variant picks the writer. Doubles take the default branch, and so would
    // a row of some new type, so a new type needs its own case here and in the switch below.
    switch (written.typeId()) {
    case QMetaType::QString:
        ini.writeString(section, key, written.toString());
        break;
    case QMetaType::Int:
        ini.writeInteger(section, key, written.toInt());
        break;
    case QMetaType::Bool:
        ini.writeBool(section, key, written.toBool());
        break;
    default:
        ini.writeFloat(section, key, written.toDouble());
        break;
    }
    // Classic INI that other tools read: no quoting, the real with the locale's separator.
    QCOMPARE(QString::fromUtf8(readBytes(fileName)), QString::fromUtf8(lines({u"[PARAMS]"_qs, line})));

    // A second object has to get the value from the file; the first could answer from memory.
    const IniFile again(fileName);
    switch (readBack.typeId()) {
    case QMetaType::QString:
        QCOMPARE(again.readString(section, key, u"default"_qs), readBack.toString());
        break;
    case QMetaType::Int:
        // No row expects 7, so a fallback to the default cannot be mistaken for the stored value.
        QCOMPARE(again.readInteger(section, key, 7), readBack.toInt());
        break;
    case QMetaType::Bool:
        // The default is the opposite of the expected value, so a fallback shows.
        QCOMPARE(again.readBool(section, key, !readBack.toBool()), readBack.toBool());
        break;
    default:
        // Compares with == because QCOMPARE on doubles allows a small relative difference and
        // would let a lost last digit through. The message prints 17 digits, enough to tell any
        // two doubles apart.
        QVERIFY2(again.readFloat(section, key, -1) == readBack.toDouble(),
                 qPrintable(QString::number(again.readFloat(section, key, -1), 'g', 17)));
        break;
    }
    // Holds for the empty string too: "Key=" is a key that exists, with an empty value.
    QVERIFY(again.valueExists(section, key));
}

void TestIniFile::readValue_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QVariant>("def");
    QTest::addColumn<QVariant>("expected");

    for (const auto& [tag, locale] : separatorLocales()) {
        auto row = [&](const char* name, const QString& stored, const QVariant& def,
                       const QVariant& expected) {
            QTest::addRow("%s, %s", tag, name) << locale << stored << def << expected;
        };
        const QString sep = locale.decimalPoint();
        // The separator the locale does not use, for the row where such a real must be refused.
        const QString other = sep == u","_qs ? u"."_qs : u","_qs;

        row("string keeps '=' after the first", u"a=b"_qs, u"d"_qs, u"a=b"_qs);
        // Blanks and tabs go from both ends, while the two blanks inside the value stay.
        row("string trimmed", u"  spaced  value \t"_qs, u"d"_qs, u"spaced  value"_qs);
        // An empty stored string wins over the default "d". For the numeric and bool readers
        // below, an empty value gives the default.
        row("empty string is a value", QString(), u"d"_qs, QString());

        row("integer with blanks", u" 800 "_qs, 150, 800);
        row("integer garbage", u"abc"_qs, 150, 150);
        row("integer empty", QString(), 150, 150);
        // The whole text must be an integer: "12.0" gives the default 150 and not 12.
        row("integer with decimals", u"12"_qs + sep + u"0"_qs, 150, 150);
        // 99999999999 lies beyond the 32-bit maximum of 2147483647. It gives the default and is
        // neither clamped nor wrapped.
        row("integer too large", u"99999999999"_qs, 150, 150);
        row("integer in hexadecimal", u"0x10"_qs, 150, 150);

        row("bool 1", u"1"_qs, false, true);
        row("bool 0", u"0"_qs, true, false);
        // A bool is read as an integer, and whatever is not zero counts as true, so 2 and -1 do as
        // well.
        row("bool other integer", u"2"_qs, false, true);
        row("bool negative integer", u"-1"_qs, false, true);
        // Words are not integers, so the default decides: "yes" gives true only because the
        // default is true, and "true" in the next row gives false because its default is false.
        row("bool yes", u"yes"_qs, true, true);
        row("bool true", u"true"_qs, false, false);
        row("bool empty", QString(), true, true);

        row("real", u"12"_qs + sep + u"5"_qs, 20.0, 12.5);
        row("real scientific", u"1"_qs + sep + u"5E-7"_qs, 20.0, 1.5e-7);
        // With a comma locale "12.5" must give the default 20. Reading it as 12, or as 125 by
        // taking the dot for a group separator, would be a wrong value that looks plausible.
        row("real with the other separator", u"12"_qs + other + u"5"_qs, 20.0, 20.0);
        row("real garbage", u"abc"_qs, 20.0, 20.0);
        row("real empty", QString(), 20.0, 20.0);
        // Some number parsers accept "nan"; here it has to count as garbage and give the default.
        row("real not a number", u"Nan"_qs, 20.0, 20.0);
    }
}

void TestIniFile::readValue()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, stored);
    QFETCH(QVariant, def);
    QFETCH(QVariant, expected);
    LocaleScope scope(locale);
    const QString fileName = path(u"settings.ini"_qs);
    // The stored text goes in raw, so rows may hold blanks or garbage that the write methods might
    // not produce. The line end is "\n" on every platform.
    writeBytes(fileName, (u"[S]\nK="_qs + stored + u"\n"_qs).toUtf8());

    const IniFile ini(fileName);
    // A key exists whatever its value, even one the typed reader rejects in favour of the default.
    QVERIFY(ini.valueExists(u"S"_qs, u"K"_qs));
    // The type of the default picks the reader, so a row's default and expected value must have
    // the same type.
    switch (def.typeId()) {
    case QMetaType::QString:
        QCOMPARE(ini.readString(u"S"_qs, u"K"_qs, def.toString()), expected.toString());
        break;
    case QMetaType::Int:
        QCOMPARE(ini.readInteger(u"S"_qs, u"K"_qs, def.toInt()), expected.toInt());
        break;
    case QMetaType::Bool:
        QCOMPARE(ini.readBool(u"S"_qs, u"K"_qs, def.toBool()), expected.toBool());
        break;
    default:
        QCOMPARE(ini.readFloat(u"S"_qs, u"K"_qs, def.toDouble()), expected.toDouble());
        break;
    }
}

void TestIniFile::namesIgnoreCase()
{
    const QString fileName = path(u"settings.ini"_qs);
    // The blanks inside the brackets and around "=" belong to neither names nor values. The second
    // section checks that ignoring case works for Cyrillic letters as well as ASCII.
    writeBytes(fileName, "[ params ]\nloborder = 3\n[Раздел]\nКлюч=да\n");

    IniFile ini(fileName);
    QVERIFY(ini.sectionExists(u"PARAMS"_qs));
    QVERIFY(ini.valueExists(u"Params"_qs, u"LOBORDER"_qs));
    QCOMPARE(ini.readInteger(u"PARAMS"_qs, u"LoBorder"_qs, 20), 3);
    QCOMPARE(ini.readString(u"РАЗДЕЛ"_qs, u"КЛЮЧ"_qs, u"нет"_qs), u"да"_qs);
    QVERIFY(!ini.sectionExists(u"MainForm"_qs));
    // The key exists, but in the other section: a lookup must not leave the section it was given.
    QVERIFY(!ini.valueExists(u"Раздел"_qs, u"LoBorder"_qs));

    // The same key in another spelling is the same line, not a second one.
    ini.writeInteger(u"PARAMS"_qs, u"LOBORDER"_qs, 4);
    // The line keeps the key's spelling from the file, "loborder", and loses the blanks around
    // "=". The section header and the other lines stay byte for byte.
    QCOMPARE(readBytes(fileName), QByteArray("[ params ]\nloborder=4\n[Раздел]\nКлюч=да\n"));
}

void TestIniFile::rewriteKeepsOtherLines()
{
    const QString fileName = path(u"settings.ini"_qs);
    // The commented ";Top=99" stands before the real key, so a search that overlooked the
    // semicolon would read or overwrite it. In "x;y" the semicolon is part of the value.
    writeBytes(fileName, "; ЗЕТРА settings\n"
                         "[MainForm]\n"
                         ";Top=99\n"
                         "Top = 10\n"
                         "; keep me\n"
                         "Unknown=x;y\n"
                         "\n"
                         "[Other]\n"
                         "K=v\n"
                         "# hash comment\n"
                         "line without equals\n");

    IniFile ini(fileName);
    QCOMPARE(ini.readInteger(u"MainForm"_qs, u"Top"_qs, 0), 10);
    ini.writeInteger(u"MainForm"_qs, u"Top"_qs, 20);
    // The lower-case name must find the existing [MainForm] and not start a second section.
    ini.writeInteger(u"mainform"_qs, u"Left"_qs, 5);
    ini.writeString(u"New"_qs, u"A"_qs, u"b"_qs);

    // Existing lines keep the file's line end; a new key follows the last key of its section; a new
    // section goes to the end after a blank line.
    QCOMPARE(QString::fromUtf8(readBytes(fileName)), u"; ЗЕТРА settings\n"_qs
                                                     "[MainForm]\n"
                                                     ";Top=99\n"
                                                     "Top=20\n"
                                                     "; keep me\n"
                                                     "Unknown=x;y\n"
                                                     "Left=5\n"
                                                     "\n"
                                                     "[Other]\n"
                                                     "K=v\n"
                                                     "# hash comment\n"
                                                     "line without equals\n"
                                                     "\n"
                                                     "[New]\n"
                                                     "A=b\n"_qs);
    const IniFile again(fileName);
    QCOMPARE(again.readString(u"Other"_qs, u"K"_qs, QString()), u"v"_qs);
    QCOMPARE(again.readInteger(u"MainForm"_qs, u"Left"_qs, 0), 5);
}

void TestIniFile::lineBreakInValueStaysOneLine()
{
    const QString fileName = path(u"settings.ini"_qs);
    IniFile ini(fileName);
    // Written as it stands, this value would end its own line and add a section [Evil] with a key
    // Injected.
    ini.writeString(u"S"_qs, u"K"_qs, u"x\r\n[Evil]\r\nInjected=1"_qs);
    // A key written afterwards shows that section S still goes on after the flattened value.
    ini.writeString(u"S"_qs, u"After"_qs, u"y"_qs);

    const IniFile again(fileName);
    QVERIFY(!again.sectionExists(u"Evil"_qs));
    QVERIFY(!again.valueExists(u"S"_qs, u"Injected"_qs));
    // Pins only the start of the value: what takes the place of the line breaks is left open here.
    QVERIFY(again.readString(u"S"_qs, u"K"_qs, QString()).startsWith(u"x"_qs));
    QCOMPARE(again.readString(u"S"_qs, u"After"_qs, QString()), u"y"_qs);
    // The writing object and a fresh reader must agree, so the value is flattened in memory too
    // and not just in the file.
    QCOMPARE(again.readString(u"S"_qs, u"K"_qs, QString()), ini.readString(u"S"_qs, u"K"_qs, QString()));
}

void TestIniFile::legacyEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("rewritten");

    // "Привет" and "№ 5 «тест»" in Windows-1251: every Cyrillic byte is at or above 0xC0, which UTF-8
    // never follows with another such byte, so the text is not valid UTF-8.
    QTest::newRow("windows-1251, CR LF")
        << QByteArray(
               "[PARAMS]\r\nTitle=\xcf\xf0\xe8\xe2\xe5\xf2\r\nNote=\xb9 5 \xab\xf2\xe5\xf1\xf2\xbb\r\n")
        << QString(u"[PARAMS]\r\nTitle=Привет\r\nNote=№ 5 «тест»\r\nFxPause=1000\r\n"_qs).toUtf8();
    const QByteArray utf8 = QString(u"[PARAMS]\nTitle=Привет\nNote=№ 5 «тест»\n"_qs).toUtf8();
    QTest::newRow("utf-8") << utf8 << utf8 + "FxPause=1000\n";
    // The mark is dropped on rewriting: the expected bytes are the same as for the file without
    // one.
    QTest::newRow("utf-8 with byte order mark") << "\xef\xbb\xbf" + utf8 << utf8 + "FxPause=1000\n";
}

void TestIniFile::legacyEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, rewritten);
    const QString fileName = path(u"settings.ini"_qs);
    writeBytes(fileName, bytes);

    IniFile ini(fileName);
    QCOMPARE(ini.readString(u"PARAMS"_qs, u"Title"_qs, QString()), u"Привет"_qs);
    QCOMPARE(ini.readString(u"PARAMS"_qs, u"Note"_qs, QString()), u"№ 5 «тест»"_qs);
    // One added key is enough to have the whole file written again. In each row the result is
    // UTF-8 without a mark, while the line ends, CR LF or LF, stay as they were and apply to the
    // new line too.
    ini.writeInteger(u"PARAMS"_qs, u"FxPause"_qs, 1000);
    QCOMPARE(readBytes(fileName), rewritten);
}

void TestIniFile::wideEncodings_data()
{
    QTest::addColumn<QStringConverter::Encoding>("encoding");
    QTest::addColumn<bool>("mark");

    QTest::newRow("utf-16le with mark, as Windows writes it") << QStringConverter::Utf16LE << true;
    QTest::newRow("utf-16be with mark") << QStringConverter::Utf16BE << true;
    // Nothing announces the encoding here, so it has to be recognised from the bytes themselves.
    QTest::newRow("utf-16le without mark") << QStringConverter::Utf16LE << false;
    QTest::newRow("utf-32le with mark") << QStringConverter::Utf32LE << true;
}

// A file in a wide encoding is read in it and written back whole in it, mark and line ends included:
// never a UTF-8 key appended to UTF-16 text.
void TestIniFile::wideEncodings()
{
    QFETCH(QStringConverter::Encoding, encoding);
    QFETCH(bool, mark);
    const auto encode = [&](const QString& text) {
        // An encoder writes its mark only at the start of its output. A new one for each call
        // gives both the input and the expected text a mark of their own.
        QStringEncoder encoder(encoding,
                               mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        return QByteArray(encoder.encode(text));
    };
    const QString fileName = path(u"settings.ini"_qs);
    writeBytes(fileName, encode(u"[PARAMS]\r\nTitle=Привет\r\nFxPause=700\r\n"_qs));

    IniFile ini(fileName);
    QVERIFY(ini.problem().isEmpty());
    QCOMPARE(ini.readString(u"PARAMS"_qs, u"Title"_qs, QString()), u"Привет"_qs);
    QCOMPARE(ini.readInteger(u"PARAMS"_qs, u"FxPause"_qs, 0), 700);
    ini.writeInteger(u"PARAMS"_qs, u"FxPause"_qs, 1000);
    // Adds a section, a key and a value with Cyrillic letters, so the new lines, the blank one
    // included, must be encoded like the old ones and end in CR LF.
    ini.writeString(u"Станция"_qs, u"Имя"_qs, u"Пост 1"_qs);

    QCOMPARE(readBytes(fileName),
             encode(u"[PARAMS]\r\nTitle=Привет\r\nFxPause=1000\r\n\r\n[Станция]\r\nИмя=Пост 1\r\n"_qs));
    const IniFile again(fileName);
    QCOMPARE(again.readString(u"Станция"_qs, u"Имя"_qs, QString()), u"Пост 1"_qs);
    QCOMPARE(again.readInteger(u"PARAMS"_qs, u"FxPause"_qs, 0), 1000);
}

// A file that announces UTF-16 and then breaks off mid-character is neither read nor rewritten.
void TestIniFile::brokenWideFileIsLeftAlone()
{
    const QString fileName = path(u"settings.ini"_qs);
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    // UTF-16 uses two or four bytes a character, so one extra byte leaves an odd length and half a
    // unit at the end.
    const QByteArray bytes = QByteArray(encoder.encode(u"[PARAMS]\r\nFxPause=700\r\n"_qs)) + 'x';
    writeBytes(fileName, bytes);

    IniFile ini(fileName);
    // The default, although "FxPause=700" itself could be decoded: a damaged file is refused as a
    // whole.
    QCOMPARE(ini.readInteger(u"PARAMS"_qs, u"FxPause"_qs, 1000), 1000);
    QVERIFY2(ini.problem().contains(QDir::toNativeSeparators(fileName)), qPrintable(ini.problem()));
    QVERIFY2(ini.problem().contains(u"UTF-16"_qs), qPrintable(ini.problem()));
    // This must not throw. The value lives on in the object for later reads, while the file keeps
    // its bytes.
    ini.writeInteger(u"PARAMS"_qs, u"FxPause"_qs, 500);
    QCOMPARE(ini.readInteger(u"PARAMS"_qs, u"FxPause"_qs, 1000), 500);
    QCOMPARE(readBytes(fileName), bytes);
}

void TestIniFile::binaryFileIsHarmless()
{
    const QString fileName = path(u"settings.ini"_qs);
    // Rewritten as UTF-8 it grows to at most three times the size, still within the size limit.
    QByteArray noise(256 << 10, Qt::Uninitialized);
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    QRandomGenerator random(20240305);
    for (char& c : noise)
        c = char(random.bounded(256));
    // These are ASCII and do not grow in UTF-8. Even if each of the 262144 noise bytes became
    // three, the file would hold 786432 + 100000 = 886432 bytes, less than the 1024 KB named in
    // oversizedFile_data().
    noise.append(QByteArray(100000, '=')); // one long line
    writeBytes(fileName, noise);

    IniFile ini(fileName);
    QCOMPARE(ini.readInteger(u"MainForm"_qs, u"Top"_qs, 150), 150);
    ini.writeInteger(u"MainForm"_qs, u"Top"_qs, 42);
    const IniFile again(fileName);
    QCOMPARE(again.readInteger(u"MainForm"_qs, u"Top"_qs, 150), 42);
}

void TestIniFile::oversizedFile_data()
{
    // Either "file", "sparse" or "fifo", or else the target of a link to be made in place of the
    // settings file.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("why");

    const QString tooLarge = u"1024 КБ"_qs;
    // The limit is inclusive: a file of exactly kMaxSize bytes is still read.
    QTest::newRow("at the limit") << u"file"_qs << IniFile::kMaxSize << true << QString();
    QTest::newRow("one byte past") << u"file"_qs << IniFile::kMaxSize + 1 << false << tooLarge;
    QTest::newRow("sparse 64 MiB") << u"sparse"_qs << (qint64(64) << 20) << false << tooLarge;
#ifdef Q_OS_UNIX
    const QString notRegular = u"не обычный файл"_qs;
    // The device reports a size of 0, so a check of the size alone would let it through and
    // reading would not end.
    QTest::newRow("link to a file that never ends") << u"/dev/zero"_qs << qint64(0) << false << notRegular;
    // Opening a FIFO nobody writes to waits forever.
    QTest::newRow("FIFO") << u"fifo"_qs << qint64(0) << false << notRegular;
#endif
}

// Past its limit, or not a file at all, a settings file is neither read nor written: it may be
// anything but settings.
void TestIniFile::oversizedFile()
{
    QFETCH(QString, kind);
    QFETCH(qint64, size);
    QFETCH(bool, read);
    QFETCH(QString, why);
    const QString fileName = path(u"settings.ini"_qs);
    // A time far in the past: a rewrite would show in the modification time even if the size came
    // out the same.
    const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6));
    if (kind == u"file"_qs) {
        // A readable key, then comment lines up to the size.
        QByteArray bytes = "[MainForm]\nTop=10\n";
        const QByteArray comment = "; " + QByteArray(60, 'x') + "\n";
        // Each comment line takes 2 + 60 + 1 = 63 bytes. The loop stops when another would pass
        // the size, and the next line fills the rest, at most 62 bytes, with blanks to hit the
        // size exactly.
        while (bytes.size() + comment.size() <= size)
            bytes += comment;
        bytes += QByteArray(size - bytes.size(), ' ');
        writeBytes(fileName, bytes);
    } else if (kind == u"sparse"_qs) {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Sets the length without writing the content, so the file need not take up 64 MiB where
        // the file system supports holes.
        QVERIFY(file.resize(size));
    } else if (kind == u"fifo"_qs) {
#ifdef Q_OS_LINUX
        QCOMPARE(::mkfifo(QFile::encodeName(fileName).constData(), 0600), 0);
#endif
    } else {
        QVERIFY(QFile::link(kind, fileName));
    }
    // Only regular files get the old time. Opening the FIFO or the link here would reach the pipe
    // or the device.
    if (QFileInfo(fileName).isFile() && !QFileInfo(fileName).isSymLink()) {
        QFile file(fileName);
        // ReadWrite leaves the content alone, where WriteOnly would truncate the file just
        // prepared.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    }

    IniFile ini(fileName);
    QCOMPARE(ini.readInteger(u"MainForm"_qs, u"Top"_qs, 150), read ? 10 : 150);
    QCOMPARE(ini.problem().isEmpty(), read);
    if (!read) {
        QVERIFY2(ini.problem().contains(QDir::toNativeSeparators(fileName)), qPrintable(ini.problem()));
        QVERIFY2(ini.problem().contains(why), qPrintable(ini.problem()));
    }

    ini.writeInteger(u"MainForm"_qs, u"Left"_qs, 5);
    QCOMPARE(ini.readInteger(u"MainForm"_qs, u"Left"_qs, 150), 5); // this run goes on with its value
    const QFileInfo after(fileName);
    if (read) {
        // The new key goes right after the last key, ahead of the long run of comments, and not to
        // the end of the file.
        QVERIFY(readBytes(fileName).startsWith("[MainForm]\nTop=10\nLeft=5\n"));
        return;
    }
    if (kind == u"/dev/zero"_qs) {
        // Still a link to the same target: a save that moved a new file over the name would have
        // replaced it.
        QCOMPARE(after.symLinkTarget(), kind);
    } else if (kind == u"fifo"_qs) {
        QVERIFY(!after.isFile());
    } else {
        QCOMPARE(after.size(), size);
        QCOMPARE(after.lastModified(), old);
    }
    // No temporary file may be left behind. QDir::System is needed for the FIFO and the link to a
    // device, which QDir::Files alone does not list.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::System), QStringList{u"settings.ini"_qs});
}

void TestIniFile::writeFailure_data()
{
    QTest::addColumn<QString>("fileName");

    // Both fail for root as well.
    QTest::newRow("folder is a regular file") << u"file/settings.ini"_qs;
    QTest::newRow("path is a folder") << u"folder"_qs;
}

void TestIniFile::writeFailure()
{
    QFETCH(QString, fileName);
    // Both obstacles are made for each row: a regular file where a folder is needed, and a folder
    // where the file should be.
    writeBytes(path(u"file"_qs), "not a folder");
    QVERIFY(QDir(m_dir->path()).mkdir(u"folder"_qs));
    const QString full = path(fileName);

    IniFile ini(full);
    try {
        ini.writeInteger(u"MainForm"_qs, u"Top"_qs, 20);
        // Reached only if the write did not throw; QFAIL records the failure and leaves the test.
        QFAIL("no InOutError");
    } catch (const InOutError& e) {
        QVERIFY2(e.text().contains(full), qPrintable(e.text()));
    }
    // The object still tells what the file holds.
    QVERIFY(!ini.valueExists(u"MainForm"_qs, u"Top"_qs));
    QVERIFY(!ini.sectionExists(u"MainForm"_qs));
    QCOMPARE(readBytes(path(u"file"_qs)), QByteArray("not a folder"));

    // Said once: the next writes fail quietly and keep their values for this run (a close that writes
    // a dozen keys shows one box, not a dozen).
    ini.writeInteger(u"MainForm"_qs, u"Top"_qs, 30);
    ini.writeInteger(u"MainForm"_qs, u"Left"_qs, 40);
    QCOMPARE(ini.readInteger(u"MainForm"_qs, u"Top"_qs, 0), 30);
    QCOMPARE(ini.readInteger(u"MainForm"_qs, u"Left"_qs, 0), 40);
    QCOMPARE(readBytes(path(u"file"_qs)), QByteArray("not a folder"));
}

void TestIniFile::settingsPath_data()
{
    QTest::addColumn<bool>("fileBeside");
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<bool>("fileWritable");
    QTest::addColumn<bool>("beside");

    QTest::newRow("portable copy") << true << true << true << true;
    // The folder could take a new file, yet the user's settings folder is chosen: only a file
    // already beside the program makes a portable copy.
    QTest::newRow("installed, no file beside") << false << true << true << false;
    QTest::newRow("read-only file beside in a read-only folder") << true << false << false << false;
    // Written in place, as the folder takes no temporary file.
    QTest::newRow("writable file beside in a read-only folder") << true << false << true << true;
}

void TestIniFile::settingsPath()
{
    QFETCH(bool, fileBeside);
    QFETCH(bool, folderWritable);
    QFETCH(bool, fileWritable);
    QFETCH(bool, beside);
    const QString bin = path(u"bin"_qs);
    const QString file = bin + u"/zetra.ini"_qs;
    QVERIFY(QDir().mkdir(bin));
    if (fileBeside) {
        writeBytes(file, "[MainForm]\nTop=1\n");
        // Open to every user or to none, so that the check made as another user sees the same.
        QVERIFY(QFile::setPermissions(file, fileWritable ? QFile::ReadOwner | QFile::WriteOwner |
                                                               QFile::ReadOther | QFile::WriteOther
                                                         : QFile::ReadOwner | QFile::ReadOther));
    }
    const auto writable = QFile::permissions(bin);
    // Runs on every way out, failed checks and skips included. Without write permission on the
    // folder, an ordinary user could not remove the file in it, and the temporary folder would
    // stay behind.
    auto restore = qScopeGuard([&] { QFile::setPermissions(bin, writable); });
    const QString config = path(u"config"_qs);
    const QString expected = beside ? file : config + u"/zetra/zetra.ini"_qs;
    // A lambda, so that the choice is made when called: after the permissions are set and, if need
    // be, inside the child process.
    const auto chosen = [&] { return IniFile::settingsPathFor(bin + u"/zetra"_qs, config); };
    if (!folderWritable) {
        QVERIFY(QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                               QFile::ExeOther));
        // Still writable after the mode was taken away means that modes do not bind this user, as
        // with root. The check then has to be made as someone else.
        if (QFileInfo(bin).isWritable()) {
#ifdef Q_OS_LINUX
            // QTemporaryDir makes its folder for the owner alone. Another user must be able to
            // enter it to reach "bin" at all.
            QVERIFY(QFile::setPermissions(m_dir->path(), QFile::permissions(m_dir->path()) |
                                                             QFile::ReadOther | QFile::ExeOther));
            const int verdict = asNobody([&] { return chosen() == expected; });
            if (verdict == 2)
                QSKIP("no unprivileged user to check folder permissions as");
            QCOMPARE(verdict, 0);
            // The comparison has already been made in the child; repeating it here as root would
            // give another answer.
            return;
#else
            QSKIP("folder permissions do not bind this user");
#endif
        }
    }
    QCOMPARE(chosen(), expected);

    // The settings folder of a new user is made by the first save.
    if (!beside) {
        IniFile ini(expected);
        ini.writeInteger(u"MainForm"_qs, u"Top"_qs, 7);
        QCOMPARE(IniFile(expected).readInteger(u"MainForm"_qs, u"Top"_qs, 0), 7);
    }
}

void TestIniFile::failedWriteKeepsOldFile()
{
#ifdef Q_OS_LINUX
    // A file size limit makes the new file's write fail as a full disk would, for root too.
    const QString fileName = path(u"settings.ini"_qs);
    const QByteArray old = lines({u"[MainForm]"_qs, u"Top=10"_qs});
    writeBytes(fileName, old);
    IniFile ini(fileName);

    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit tight = saved;
    // Exactly the size of the old text. On Linux that is 11 + 7 = 18 bytes, and the new text with
    // "Left=5" needs 25, so the write fails partway.
    tight.rlim_cur = rlim_t(old.size());
    // By default SIGXFSZ kills the process. When it is ignored, the write past the limit returns
    // an error that IniFile can report.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
    // The outcome is only noted here and checked after the limit is lifted. A failing check
    // returns at once and would leave the limit in force for the rest of the run.
    bool thrown = false;
    QString message;
    try {
        ini.writeInteger(u"MainForm"_qs, u"Left"_qs, 5);
    } catch (const InOutError& e) {
        thrown = true;
        message = e.text();
    }
    // Must come before the checks, since test output written to a file falls under the same limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(thrown);
    QVERIFY2(message.contains(fileName), qPrintable(message));
    QCOMPARE(readBytes(fileName), old);
    // The partly written new file must be gone as well.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{u"settings.ini"_qs});
    // The object drops the change that failed and still agrees with the file.
    QVERIFY(!ini.valueExists(u"MainForm"_qs, u"Left"_qs));
    QCOMPARE(ini.readInteger(u"MainForm"_qs, u"Top"_qs, 0), 10);
#else
    QSKIP("needs a file size limit");
#endif
}

void TestIniFile::readOnlyFolder_data()
{
    QTest::addColumn<bool>("fileWritable");
    // False limits the file size to that of the old text, so a longer text cannot be written in
    // place either.
    QTest::addColumn<bool>("room");
    QTest::addColumn<bool>("written");

    QTest::newRow("writable file: written in place") << true << true << true;
    QTest::newRow("read-only file: neither way") << false << true << false;
    QTest::newRow("writable file, no room for the new text") << true << false << false;
}

// A folder that takes no temporary file (a program folder closed to the user) with the settings file
// in it: a file that may be written is written in place; when that fails too, the old text stays and
// the error says which file and why.
void TestIniFile::readOnlyFolder()
{
#ifdef Q_OS_LINUX
    QFETCH(bool, fileWritable);
    QFETCH(bool, room);
    QFETCH(bool, written);
    const QString folder = path(u"ro"_qs);
    QVERIFY(QDir().mkdir(folder));
    const QString fileName = folder + u"/settings.ini"_qs;
    const QByteArray old = lines({u"[MainForm]"_qs, u"Top=10"_qs, u"; kept"_qs});
    writeBytes(fileName, old);
    // Opened before the modes and limits change, so reading is not affected and only the save
    // meets them.
    IniFile ini(fileName);

    const auto folderMode = QFile::permissions(folder);
    const auto fileMode = QFile::permissions(fileName);
    // Without write permission on the folder no file can be created in it, which rules out saving
    // through a temporary file. A file already there can still be written if its own mode allows.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    if (!fileWritable)
        QVERIFY(QFile::setPermissions(fileName, QFile::ReadOwner));
    QString message;
    {
        // Root meets the file modes as a user does only without the capabilities that bypass them.
        setAccessChecks(true);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Restores everything when the inner block ends, also on a skip or failed check, so the
        // checks after the block run with the usual rights and no size limit.
        auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previousHandler);
            setAccessChecks(false);
            QFile::setPermissions(folder, folderMode);
            QFile::setPermissions(fileName, fileMode);
        });
        // Tries whether the folder really refuses new files. If it takes one, the rows would test
        // an ordinary save, so they are skipped.
        QFile probe(folder + u"/probe"_qs);
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("folder permissions do not bind this process");
        }
        if (!room) {
            rlimit tight = saved;
            // The old text is 11 + 7 + 7 = 25 bytes and the new one needs 32. Writing in place
            // therefore fails after it may have begun, and the old text has to be put back.
            tight.rlim_cur = rlim_t(old.size());
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
        }
        try {
            // The batch turns the two changes into one save, so a failure must undo both of them.
            IniFile::Batch batch(ini);
            ini.writeInteger(u"MainForm"_qs, u"Top"_qs, 20);
            ini.writeInteger(u"MainForm"_qs, u"Left"_qs, 5);
            batch.commit();
        } catch (const InOutError& e) {
            message = e.text();
        }
    }

    // QDir::Hidden also shows a leftover temporary file whose name starts with a dot.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"settings.ini"_qs});
    if (written) {
        QVERIFY2(message.isNull(), qPrintable(message));
        QCOMPARE(readBytes(fileName), lines({u"[MainForm]"_qs, u"Top=20"_qs, u"Left=5"_qs, u"; kept"_qs}));
        return;
    }
    QVERIFY2(message.contains(u'"' + fileName + u'"'), qPrintable(message));
    // The closing quote matters: without it the folder's path would already be found inside the
    // path of the file.
    QVERIFY2(message.contains(u'"' + folder + u'"'), qPrintable(message));
    QVERIFY2(message.contains(u"временный файл"_qs), qPrintable(message));
    QCOMPARE(readBytes(fileName), old);
    QCOMPARE(ini.readInteger(u"MainForm"_qs, u"Top"_qs, 0), 10);
    QVERIFY(!ini.valueExists(u"MainForm"_qs, u"Left"_qs));
#else
    QSKIP("needs Linux file capabilities and size limits");
#endif
}

// Keys written together reach the file in one write, however the writers nest; a batch its writer
// left by an error still writes what it got.
// Two programs (or a program and an editor) on one file: each save puts only its own changed keys
// over what is on disk, so neither undoes the other's.
void TestIniFile::savesOverWhatIsOnDisk()
{
    const QString fileName = path(u"settings.ini"_qs);
    writeBytes(fileName, lines({u"[MainForm]"_qs, u"Top=10"_qs, u"; kept"_qs, u"[Station]"_qs, u"Lo=1"_qs}));
    // Both objects are opened before either saves, so each starts from Lo=1 and Top=10 and knows
    // nothing of the other's changes.
    IniFile first(fileName);
    IniFile second(fileName);

    second.writeInteger(u"Station"_qs, u"Lo"_qs, 2);
    second.writeInteger(u"Station"_qs, u"Hi"_qs, 9);
    // Changes Top alone. The Lo=2 and Hi=9 just saved by the other object must survive, although
    // this one was opened when Lo was 1 and Hi did not exist.
    first.writeInteger(u"MainForm"_qs, u"Top"_qs, 20);
    {
        IniFile::Batch batch(first);
        first.writeInteger(u"MainForm"_qs, u"Left"_qs, 30);
        first.writeInteger(u"Station"_qs, u"Hi"_qs, 8); // written after the other's: this one wins
        batch.commit();
    }
    // Hi was 9 on disk and becomes 8 on the same line, while Lo keeps the other object's 2. Left
    // follows Top, ahead of the comment.
    QCOMPARE(readBytes(fileName), lines({u"[MainForm]"_qs, u"Top=20"_qs, u"Left=30"_qs, u"; kept"_qs,
                                         u"[Station]"_qs, u"Lo=2"_qs, u"Hi=8"_qs}));
    // The writer sees what it saved over.
    QCOMPARE(first.readInteger(u"Station"_qs, u"Lo"_qs, 0), 2);
    // A file removed meanwhile is written anew whole from the writer's own copy.
    QVERIFY(QFile::remove(fileName));
    second.writeInteger(u"MainForm"_qs, u"Top"_qs, 40);
    IniFile reread(fileName);
    QCOMPARE(reread.readInteger(u"MainForm"_qs, u"Top"_qs, 0), 40);
    // 9 is the value this object wrote itself. The 8 saved by the first one went with the removed
    // file.
    QCOMPARE(reread.readInteger(u"Station"_qs, u"Hi"_qs, 0), 9);
}

void TestIniFile::batchWritesOnce()
{
    const QString fileName = path(u"settings.ini"_qs);
    IniFile ini(fileName);
    {
        IniFile::Batch close(ini);
        for (const char* key : {"Top", "Left", "Height", "Width"})
            ini.writeInteger(u"MainForm"_qs, QString::fromLatin1(key), 100);
        {
            IniFile::Batch station(ini);
            ini.writeFloat(u"PARAMS"_qs, u"LoBorder"_qs, 20);
            ini.writeInteger(u"PARAMS"_qs, u"FxPause"_qs, 1000);
            // Committing an inner batch writes nothing while the outer one is open, as the count
            // of 0 and the missing file show below.
            station.commit();
        }
        QCOMPARE(ini.saveCount(), 0);
        QVERIFY(!QFile::exists(fileName));
        close.commit();
    }
    QCOMPARE(ini.saveCount(), 1);
    // Keys and sections stand in the order they were written, with one blank line between the
    // sections, and the real 20 is stored as "20".
    QCOMPARE(readBytes(fileName),
             lines({u"[MainForm]"_qs, u"Top=100"_qs, u"Left=100"_qs, u"Height=100"_qs, u"Width=100"_qs,
                    QString(), u"[PARAMS]"_qs, u"LoBorder=20"_qs, u"FxPause=1000"_qs}));

    try {
        IniFile::Batch batch(ini);
        ini.writeInteger(u"MainForm"_qs, u"Top"_qs, 7);
        // Leaves the batch without a commit. Its destructor saves Top=7 while the exception passes
        // through, which makes the second save.
        throw std::runtime_error("the writer failed");
    } catch (const std::runtime_error&) {
    }
    QCOMPARE(ini.saveCount(), 2);
    QCOMPARE(IniFile(fileName).readInteger(u"MainForm"_qs, u"Top"_qs, 0), 7);

    IniFile::Batch nothing(ini);
    // A batch with no changes does not touch the file, so the count stays at 2.
    nothing.commit();
    QCOMPARE(ini.saveCount(), 2);
}

// A batch that cannot be written throws once and leaves the object telling what the file holds; the
// next one fails quietly and keeps its values for this run.
void TestIniFile::failedBatchIsSaidOnce()
{
    QVERIFY(QDir(m_dir->path()).mkdir(u"folder"_qs));
    // The path names a folder, so no save to it can succeed.
    IniFile ini(path(u"folder"_qs));
    IniFile::Batch first(ini);
    ini.writeInteger(u"MainForm"_qs, u"Top"_qs, 1);
    ini.writeInteger(u"MainForm"_qs, u"Left"_qs, 2);
    QVERIFY_THROWS_EXCEPTION(InOutError, first.commit());
    QVERIFY(!ini.sectionExists(u"MainForm"_qs));
    // The count goes up for attempts, failed ones included.
    QCOMPARE(ini.saveCount(), 1);

    // The first batch object still exists here, but its commit ended the batch even though it
    // threw. Otherwise this one would be nested, and its commit would not reach the second save
    // counted below.
    IniFile::Batch second(ini);
    ini.writeInteger(u"MainForm"_qs, u"Top"_qs, 3);
    second.commit();
    QCOMPARE(ini.readInteger(u"MainForm"_qs, u"Top"_qs, 0), 3);
    QCOMPARE(ini.saveCount(), 2);
}

void TestIniFile::iniPathFor_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no extension") << u"/opt/zetra/zetra"_qs << u"/opt/zetra/zetra.ini"_qs;
    QTest::newRow("windows program") << u"C:/Program Files/Zetra/zetra.exe"_qs
                                     << u"C:/Program Files/Zetra/zetra.ini"_qs;
    // Only a dot after the last separator starts an extension. Cutting at the one in the folder's
    // name would give "/opt/zetra.ini".
    QTest::newRow("dot in a folder") << u"/opt/zetra.d/zetra"_qs << u"/opt/zetra.d/zetra.ini"_qs;
    // The row runs on every platform, so a backslash has to count as a separator on Linux too.
    QTest::newRow("dot in a folder, backslashes")
        << u"C:\\Zetra.v2\\zetra.exe"_qs << u"C:\\Zetra.v2\\zetra.ini"_qs;
    QTest::newRow("last dot only") << u"/opt/zetra/zetra.v2.exe"_qs << u"/opt/zetra/zetra.v2.ini"_qs;
    // A leading dot is part of the name and not an extension, so ".ini" is added and ".zetra" is
    // not replaced.
    QTest::newRow("hidden name") << u"/home/u/.zetra"_qs << u"/home/u/.zetra.ini"_qs;
}

void TestIniFile::iniPathFor()
{
    QFETCH(QString, program);
    QFETCH(QString, expected);
    QCOMPARE(IniFile::iniPathFor(program), expected);
}

void TestIniFile::besideExecutable()
{
    const QString program = QCoreApplication::applicationFilePath();
    const QString ini = IniFile::besideExecutable();
    // Compares folders in absolute form, so a different spelling of the path does not matter.
    QCOMPARE(QFileInfo(ini).absolutePath(), QFileInfo(program).absolutePath());
#ifdef Q_OS_WIN
    // Drops the four characters of ".exe" before adding the new extension.
    QCOMPARE(ini, program.chopped(4) + u".ini"_qs); // test_common.exe
#else
    // With no extension to replace, ".ini" is appended. This holds only as long as the test
    // program's own name has no dot in it.
    QCOMPARE(ini, program + u".ini"_qs); // test_common
#endif
}
