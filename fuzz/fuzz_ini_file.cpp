// The INI settings file, IniFile: the input is the file as someone left it beside the program.
//
// Properties, under a comma and a full-stop number format, for the keys the program reads and for
// keys taken from the input's own lines:
//   - a key that is not there reads as the caller's default, in every kind; a key the text does not
//     even contain is not there;
//   - a value read does not depend on the default asked with (the default comes back whole, or the
//     file's value does), strings come back as one trimmed line, and reading a key as a flag agrees
//     with reading it as an integer ("0" false, any other integer true, anything else the default);
//   - after the program saves its settings, the object and a fresh read of the file give the values
//     saved, every other key reads as before, every line that was not rewritten is still in the file,
//     and the file is in the encoding it was read in: UTF-16 or UTF-32 as it came (byte order mark
//     included), anything else UTF-8;
//   - a file that announces UTF-16 or UTF-32 and does not decode as it is refused: every key reads as
//     its default, and saving leaves the file as it was.

#include "common/IniFile.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/LocaleScope.h"

#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cmath>

namespace {

struct Probe
{
    QString section;
    QString key;
};

// What a probe read before the program saved.
struct Reading
{
    bool exists = false;
    QString text;
};

// A file in UTF-16 or UTF-32: a byte order mark, or '[' as its first character in one of them.
std::optional<QStringConverter::Encoding> wideEncoding(const QByteArray& bytes)
{
    const auto found = QStringConverter::encodingForData(bytes, u'[');
    if (!found || *found == QStringConverter::Utf8)
        return std::nullopt;
    return found;
}

// Text in a wide encoding; false when the bytes do not decode (a broken last character included).
bool decodeWide(const QByteArray& bytes, QStringConverter::Encoding encoding, QString& text)
{
    const bool utf16 = encoding == QStringConverter::Utf16LE || encoding == QStringConverter::Utf16BE;
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    text = decoder.decode(bytes);
    return !decoder.hasError() && bytes.size() % (utf16 ? 2 : 4) == 0;
}

// The file's text as the documented rule decodes it: a wide encoding as announced (empty when it
// does not decode: the file is refused), else UTF-8, or Windows-1251 when it is not valid UTF-8.
QString decoded(const QByteArray& bytes)
{
    if (const auto wide = wideEncoding(bytes)) {
        QString text;
        return decodeWide(bytes, *wide, text) ? text : QString();
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1251("windows-1251");
    FUZZ_CHECK(cp1251.isValid(), "no Windows-1251 decoder");
    return cp1251.decode(bytes);
}

// Lines without their line ends. Carriage returns at the end of a line count as part of its line end
// here: where a file mixes line ends, one written back with its own may take up a CR before it.
QStringList linesOf(const QString& text)
{
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line, not a line
    for (QString& l : lines)
        while (l.endsWith(u'\r'))
            l.chop(1);
    return lines;
}

bool sameReal(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Candidate keys from the input: what stands left of a '=' on a line, in the section of the last
// bracketed line before it. Only names to ask for; the properties do not depend on guessing right.
QList<Probe> probesFrom(const QStringList& lines)
{
    QList<Probe> probes = {
        {QStringLiteral("PARAMS"), QStringLiteral("LoBorder")},
        {QStringLiteral("PARAMS"), QStringLiteral("HiBorder")},
        {QStringLiteral("PARAMS"), QStringLiteral("FxBorder")},
        {QStringLiteral("PARAMS"), QStringLiteral("FxPause")},
        {QStringLiteral("PARAMS"), QStringLiteral("EdizmNm")},
        {QStringLiteral("MainForm"), QStringLiteral("Top")},
        {QStringLiteral("MainForm"), QStringLiteral("Width")},
        {QString(), QStringLiteral("FxPause")},
        {QStringLiteral("params"), QStringLiteral("fxpause")},
    };
    QString section;
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        if (t.startsWith(u'[') && t.endsWith(u']') && t.size() >= 2)
            section = t.mid(1, t.size() - 2);
        else if (const qsizetype eq = line.indexOf(u'='); eq >= 0)
            probes.append({section, line.left(eq)});
        if (probes.size() >= 40)
            break;
    }
    return probes;
}

Reading check(const IniFile& ini, const QString& text, const Probe& p)
{
    const QString defA = QStringLiteral("\x01 default a");
    const QString defB = QStringLiteral("\x01 default b");
    const bool exists = ini.valueExists(p.section, p.key);
    const QString sA = ini.readString(p.section, p.key, defA);
    const QString sB = ini.readString(p.section, p.key, defB);
    const qint32 iA = ini.readInteger(p.section, p.key, -7);
    const qint32 iB = ini.readInteger(p.section, p.key, 13);
    const bool bA = ini.readBool(p.section, p.key, false);
    const bool bB = ini.readBool(p.section, p.key, true);
    const double fA = ini.readFloat(p.section, p.key, 0.5);
    const double fB = ini.readFloat(p.section, p.key, -2.25);
    const char* key = qPrintable(p.key);

    if (!p.key.trimmed().isEmpty() && !text.contains(p.key.trimmed(), Qt::CaseInsensitive))
        FUZZ_CHECK(!exists, "key \"%s\" found, but the text does not contain it", key);
    if (!exists) {
        FUZZ_CHECK(sA == defA && sB == defB && iA == -7 && iB == 13 && !bA && bB && fA == 0.5 && fB == -2.25,
                   "missing key \"%s\" did not give the defaults", key);
        return {};
    }
    FUZZ_CHECK(ini.sectionExists(p.section), "key \"%s\" exists in a section that does not", key);
    FUZZ_CHECK(sA == sB, "string of \"%s\" depends on the default", key);
    FUZZ_CHECK(!sA.contains(u'\n') && sA == sA.trimmed(), "value of \"%s\" is not one trimmed line", key);

    const bool intRead = iA == iB;
    FUZZ_CHECK(intRead || (iA == -7 && iB == 13), "integer of \"%s\" depends on the default: %d %d", key, iA,
               iB);
    FUZZ_CHECK(sameReal(fA, fB) || (fA == 0.5 && fB == -2.25), "real of \"%s\" depends on the default: %g %g",
               key, fA, fB);
    if (intRead)
        FUZZ_CHECK(bA == bB && bA == (iA != 0), "flag of \"%s\" is %d, integer %d", key, bA, iA);
    else
        FUZZ_CHECK(!bA && bB, "flag of \"%s\" read though its integer did not", key);
    return {true, sA};
}

bool rewritten(const Probe& p, const QList<Probe>& written)
{
    for (const Probe& w : written)
        if (p.key.trimmed().compare(w.key, Qt::CaseInsensitive) == 0 &&
            p.section.trimmed().compare(w.section, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startApplication<QCoreApplication>(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString fileName = fuzz::workDir().filePath(QStringLiteral("zetra.ini"));
    const QString text = decoded(bytes);
    const auto wide = wideEncoding(bytes);
    QString unused;
    const bool refused = wide && !decodeWide(bytes, *wide, unused);
    const QStringList lines = linesOf(text);
    const QList<Probe> probes = probesFrom(lines);

    for (const auto& [name, locale] : separatorLocales()) {
        const LocaleScope scope(locale);
        fuzz::writeFile(fileName, bytes);
        IniFile ini(fileName);
        QList<Reading> before;
        for (const Probe& p : probes)
            before.append(check(ini, text, p));

        // What the program saves when it closes.
        const QList<Probe> written = {{QStringLiteral("PARAMS"), QStringLiteral("FxPause")},
                                      {QStringLiteral("PARAMS"), QStringLiteral("LoBorder")},
                                      {QStringLiteral("PARAMS"), QStringLiteral("EdizmNm")},
                                      {QStringLiteral("MainForm"), QStringLiteral("Top")}};
        ini.writeInteger(written[0].section, written[0].key, 1234);
        ini.writeFloat(written[1].section, written[1].key, 12.5);
        ini.writeBool(written[2].section, written[2].key, false);
        ini.writeInteger(written[3].section, written[3].key, -40);

        const QByteArray saved = fuzz::readFile(fileName);
        if (refused) {
            FUZZ_CHECK(!ini.problem().isEmpty(), "a broken %s file read without a word",
                       QStringConverter::nameForEncoding(*wide));
            FUZZ_CHECK(saved == bytes, "a refused file was written");
            continue;
        }
        QString savedText;
        if (wide) {
            FUZZ_CHECK(decodeWide(saved, *wide, savedText), "the saved file is not %s",
                       QStringConverter::nameForEncoding(*wide));
            QStringEncoder mark(*wide, QStringConverter::Flag::WriteBom);
            const QByteArray bom = mark.encode(QString());
            FUZZ_CHECK(saved.startsWith(bom) == bytes.startsWith(bom), "the byte order mark was not kept");
        } else {
            QStringDecoder utf8(QStringDecoder::Utf8);
            savedText = utf8.decode(saved);
            FUZZ_CHECK(!utf8.hasError(), "the saved file is not UTF-8");
        }
        const IniFile again(fileName);
        for (const IniFile* f : {static_cast<const IniFile*>(&ini), &again}) {
            const char* which = f == &ini ? "object" : "file";
            FUZZ_CHECK(f->readInteger(written[0].section, written[0].key, 0) == 1234, "%s: FxPause not saved",
                       which);
            FUZZ_CHECK(f->readFloat(written[1].section, written[1].key, 0) == 12.5, "%s: LoBorder not saved",
                       which);
            FUZZ_CHECK(f->readBool(written[2].section, written[2].key, true) == false,
                       "%s: EdizmNm not saved", which);
            FUZZ_CHECK(f->readInteger(written[3].section, written[3].key, 0) == -40, "%s: Top not saved",
                       which);
            for (qsizetype i = 0; i < probes.size(); ++i) {
                if (rewritten(probes[i], written))
                    continue;
                const Reading now = check(*f, savedText, probes[i]);
                FUZZ_CHECK(now.exists == before[i].exists && now.text == before[i].text,
                           "%s: key \"%s\" in \"%s\" changed from \"%s\" to \"%s\" by saving others", which,
                           qPrintable(probes[i].key), qPrintable(probes[i].section),
                           qPrintable(before[i].text), qPrintable(now.text));
            }
        }

        const QStringList savedLines = linesOf(savedText);
        const QSet<QString> kept(savedLines.begin(), savedLines.end());
        for (const QString& line : lines) {
            const qsizetype eq = line.indexOf(u'=');
            bool mayChange = false;
            for (const Probe& w : written)
                mayChange = mayChange ||
                            (eq >= 0 && line.left(eq).trimmed().compare(w.key, Qt::CaseInsensitive) == 0);
            if (!mayChange)
                FUZZ_CHECK(kept.contains(line), "line \"%s\" lost by saving", qPrintable(line));
        }
    }
    return 0;
}
