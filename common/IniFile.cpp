#include "common/IniFile.h"

#include "common/Errors.h"
#include "common/FileRead.h"
#include "common/NumberText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <utility>

namespace {

#ifdef Q_OS_WIN
const QString nativeLineEnd = QStringLiteral("\r\n");
#else
const QString nativeLineEnd = QStringLiteral("\n");
#endif

// Windows-1251 from 0x80 to 0xBF; 0xC0 to 0xFF are А..я in order. The unassigned 0x98 passes
// through as a C1 control, as ICU and web browsers decode it.
constexpr char16_t cp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Settings files older than this program were written in the Russian ANSI code page. Qt decodes it
// through ICU when it has ICU; the table covers builds without it.
QString fromWindows1251(const QByteArray& bytes)
{
    QStringDecoder decoder("windows-1251");
    if (decoder.isValid())
        return decoder.decode(bytes);
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        char16_t c = b;
        if (b >= 0xC0)
            c = char16_t(0x0410 + (b - 0xC0));
        else if (b >= 0x80)
            c = cp1251High[b - 0x80];
        text[i] = QChar(c);
    }
    return text;
}

QString decodeBytes(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromWindows1251(bytes);
}

bool isWide(QStringConverter::Encoding encoding)
{
    return encoding == QStringConverter::Utf16LE || encoding == QStringConverter::Utf16BE ||
           encoding == QStringConverter::Utf32LE || encoding == QStringConverter::Utf32BE;
}

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A line break inside a name or value would split its line and could forge other keys or sections.
QString oneLine(const QString& text)
{
    QString result = text;
    result.replace(u'\r', u' ').replace(u'\n', u' ');
    return result.trimmed();
}

} // namespace

IniFile::IniFile(QString fileName) : m_fileName(std::move(fileName)), m_lineEnd(nativeLineEnd)
{
    load();
}

void IniFile::load()
{
    QFile file(m_fileName);
    QString why;
    if (!openRegularFileForReading(file, &why)) {
        // A FIFO or a device where the settings belong would hang the program; it is not ours to
        // write. A folder there fails every write, which says so.
        const QFileInfo info(m_fileName);
        if (info.exists() && !info.isFile() && !info.isDir())
            m_problem = QStringLiteral("Файл настроек %1 не прочитан: %2. Программа работает с "
                                       "настройками по умолчанию и не изменяет этот файл.")
                            .arg(nativePath(m_fileName), why);
        return;
    }
    // The size first, so that a large sparse file is not read at all; then a bounded read, since the
    // file may grow while it is read.
    QByteArray bytes;
    if (file.size() <= kMaxSize)
        bytes = file.read(kMaxSize + 1);
    if (file.size() > kMaxSize || bytes.size() > kMaxSize) {
        m_problem = QStringLiteral("Файл настроек %1 больше %2 КБ и не прочитан. Программа работает с "
                                   "настройками по умолчанию и не изменяет этот файл.")
                        .arg(nativePath(m_fileName))
                        .arg(kMaxSize / 1024);
        return;
    }
    QString text;
    if (!decode(bytes, text) || text.isEmpty())
        return;
    m_lines = parse(text);
    const qsizetype firstBreak = text.indexOf(u'\n');
    if (firstBreak >= 0)
        m_lineEnd =
            firstBreak > 0 && text[firstBreak - 1] == u'\r' ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

bool IniFile::readFromDisk(QString& text)
{
    QFile file(m_fileName);
    if (!openRegularFileForReading(file))
        return false;
    const QByteArray bytes = file.read(kMaxSize + 1);
    if (bytes.size() > kMaxSize)
        return false;
    // Decoding may change what the file is written in; a file that no longer decodes changes nothing.
    const QString problem = m_problem;
    const QStringConverter::Encoding encoding = m_encoding;
    const bool mark = m_byteOrderMark;
    if (!decode(bytes, text)) {
        m_problem = problem;
        m_encoding = encoding;
        m_byteOrderMark = mark;
        return false;
    }
    return true;
}

QList<IniFile::Line> IniFile::parse(const QString& text)
{
    QList<Line> lines;
    QString section;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        qsizetype stop = end;
        if (stop > start && text[stop - 1] == u'\r')
            --stop;
        Line line;
        line.text = text.mid(start, stop - start);
        start = end + 1;

        const QString trimmed = line.text.trimmed();
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']') && trimmed.size() >= 2) {
            section = trimmed.mid(1, trimmed.size() - 2).trimmed();
            line.header = true;
        } else if (!trimmed.startsWith(u';') && !trimmed.startsWith(u'#')) {
            const qsizetype equals = line.text.indexOf(u'=');
            if (equals >= 0) {
                line.key = line.text.left(equals).trimmed();
                line.value = line.text.mid(equals + 1).trimmed();
            }
        }
        line.section = section;
        lines.append(std::move(line));
    }
    return lines;
}

bool IniFile::decode(const QByteArray& bytes, QString& text)
{
    // Windows tools write UTF-16 with a byte order mark; read as UTF-8 its every other byte is a zero,
    // and a key appended in UTF-8 would make the file neither. A settings file's first character is a
    // '[' (or a mark), which tells the wide encodings apart when the mark is missing.
    const std::optional<QStringConverter::Encoding> found = QStringConverter::encodingForData(bytes, u'[');
    if (!found || !isWide(*found)) {
        text = decodeBytes(bytes);
        return true;
    }
    // Qt keeps a last, incomplete character back rather than report it.
    const qsizetype unit = *found == QStringConverter::Utf16LE || *found == QStringConverter::Utf16BE ? 2 : 4;
    QStringDecoder decoder(*found, QStringConverter::Flag::Stateless);
    text = decoder.decode(bytes);
    if (decoder.hasError() || bytes.size() % unit != 0) {
        text.clear();
        m_problem =
            QStringLiteral("Файл настроек %1 начинается как текст %2, но дальше не читается в этой "
                           "кодировке. Программа работает с настройками по умолчанию и не "
                           "изменяет этот файл.")
                .arg(nativePath(m_fileName), QString::fromLatin1(QStringConverter::nameForEncoding(*found)));
        return false;
    }
    m_encoding = *found;
    QStringEncoder mark(m_encoding, QStringConverter::Flag::WriteBom);
    m_byteOrderMark = bytes.startsWith(QByteArray(mark.encode(QString())));
    return true;
}

qsizetype IniFile::indexOf(const QList<Line>& lines, const QString& section, const QString& key)
{
    const QString s = section.trimmed();
    const QString k = key.trimmed();
    if (k.isEmpty())
        return -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (!line.key.isEmpty() && sameName(line.key, k) && sameName(line.section, s))
            return i;
    }
    return -1;
}

const IniFile::Line* IniFile::find(const QString& section, const QString& key) const
{
    const qsizetype i = indexOf(m_lines, section, key);
    return i < 0 ? nullptr : &m_lines[i];
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    const Line* line = find(section, key);
    return line ? line->value : def;
}

qint32 IniFile::readInteger(const QString& section, const QString& key, qint32 def) const
{
    const Line* line = find(section, key);
    qint32 value = def;
    if (line && tryParseInteger(line->value, value))
        return value;
    return def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    const Line* line = find(section, key);
    qint32 value = 0;
    if (line && tryParseInteger(line->value, value))
        return value != 0;
    return def;
}

double IniFile::readFloat(const QString& section, const QString& key, double def) const
{
    const Line* line = find(section, key);
    double value = def;
    if (line && tryParseReal(line->value, value))
        return value;
    return def;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    write(section, key, value);
}

void IniFile::writeInteger(const QString& section, const QString& key, qint32 value)
{
    write(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    write(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeFloat(const QString& section, const QString& key, double value)
{
    write(section, key, formatGeneral(value));
}

void IniFile::put(QList<Line>& lines, const QString& s, const QString& k, const QString& v)
{
    const qsizetype found = indexOf(lines, s, k);
    if (found >= 0) {
        Line& line = lines[found];
        line.text = line.key + u'=' + v; // the key keeps the spelling the file gave it
        line.value = v;
        return;
    }
    // A new key goes after the last key of the section's first block, so that blank lines and
    // comments in front of the next section stay in front of it. Keys of "" precede every header.
    qsizetype insertAt = -1;
    qsizetype i = 0;
    if (!s.isEmpty()) {
        while (i < lines.size() && !(lines[i].header && sameName(lines[i].section, s)))
            ++i;
        if (i < lines.size())
            insertAt = ++i;
    } else {
        insertAt = 0;
    }
    if (insertAt >= 0) {
        for (; i < lines.size() && !lines[i].header; ++i) {
            if (!lines[i].key.isEmpty())
                insertAt = i + 1;
        }
    }

    Line line;
    line.text = k + u'=' + v;
    line.section = s;
    line.key = k;
    line.value = v;
    if (insertAt >= 0) {
        lines.insert(insertAt, line);
    } else {
        if (!lines.isEmpty() && !lines.last().text.trimmed().isEmpty())
            lines.append(Line{QString(), lines.last().section, QString(), QString(), false});
        lines.append(Line{u'[' + s + u']', s, QString(), QString(), true});
        lines.append(line);
    }
}

void IniFile::write(const QString& section, const QString& key, const QString& value)
{
    const QString s = oneLine(section);
    const QString k = oneLine(key);
    const QString v = oneLine(value);
    if (k.isEmpty())
        return; // "=value" would not read back as a key

    // Within a batch the state before it is what a failure puts back; no copy per key.
    State previous;
    if (m_batchDepth == 0)
        previous = State{m_lines, m_unsaved};
    put(m_lines, s, k, v);
    const auto same = [&](const Change& c) { return sameName(c.section, s) && sameName(c.key, k); };
    m_unsaved.erase(std::remove_if(m_unsaved.begin(), m_unsaved.end(), same), m_unsaved.end());
    m_unsaved.append(Change{s, k, v});

    if (m_batchDepth > 0) {
        m_batchChanged = true;
        return;
    }
    saveChanges(std::move(previous));
}

void IniFile::saveChanges(State previous)
{
    if (!m_problem.isEmpty())
        return;
    try {
        save();
        m_unsaved.clear();
        m_writeFailed = false;
    } catch (...) {
        // Said once is enough: a settings file that cannot be written fails every write, and a box per
        // write would stop the program's close. Later writes keep their values for this run.
        if (m_writeFailed)
            return;
        m_writeFailed = true;
        // Keep what the object reports in step with the file, which still holds the old values.
        m_lines = std::move(previous.lines);
        m_unsaved = std::move(previous.unsaved);
        throw;
    }
}

void IniFile::mergeWithDisk()
{
    // A file deleted meanwhile (or one that no longer reads) is written anew from this object's copy.
    QString text;
    if (!readFromDisk(text))
        return;
    QList<Line> lines = parse(text);
    for (const Change& change : std::as_const(m_unsaved))
        put(lines, change.section, change.key, change.value);
    m_lines = std::move(lines);
}

QByteArray IniFile::encoded() const
{
    QString text;
    for (const Line& line : m_lines) {
        text += line.text;
        text += m_lineEnd;
    }
    QStringEncoder encoder(m_encoding, m_byteOrderMark ? QStringConverter::Flag::WriteBom
                                                       : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

void IniFile::save()
{
    ++m_saveCount;
    mergeWithDisk();
    const QByteArray bytes = encoded();
    const QString folder = QFileInfo(m_fileName).absolutePath();
    // The settings folder of a new user does not exist before the first save.
    QDir().mkpath(folder);
    const auto failed = [this](const QString& why) {
        return InOutError(
            QStringLiteral("Не удалось записать файл настроек \"%1\": %2").arg(nativePath(m_fileName), why));
    };

    // Written whole to a temporary file beside it and renamed into place, so a failure leaves the old
    // file as it was. Unbuffered, so that a short write shows here: Qt 6.4 lets a buffered QSaveFile
    // commit after its final flush wrote only part of the data.
    QSaveFile file(m_fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (file.write(bytes) != bytes.size()) {
            file.cancelWriting();
            throw failed(QStringLiteral("записано не всё (нет места на диске?)"));
        }
        if (!file.commit())
            throw failed(file.errorString());
        return;
    }
    const QString tempReason = file.errorString();
    if (!QFileInfo(m_fileName).isFile())
        throw failed(tempReason);

    // The folder takes no temporary file (a program folder closed to the user), but the file itself may
    // be writable: it is written in place. Over the old text and then cut to length, not emptied first,
    // and a write that fails puts the old text back: the old text's blocks are the file's already, so
    // that write needs no room the failed one lacked.
    QFile direct(m_fileName);
    if (!direct.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered)) {
        throw failed(QStringLiteral("в папке \"%1\" нельзя создать временный файл (%2), а сам файл нельзя "
                                    "изменить (%3)")
                         .arg(nativePath(folder), tempReason, direct.errorString()));
    }
    // The text there now, whoever wrote it, is what a failure puts back; a file grown past any settings
    // file since it was read is not ours to overwrite.
    const QByteArray old = direct.read(kMaxSize + 1);
    if (old.size() > kMaxSize || !direct.seek(0)) {
        throw failed(QStringLiteral("в папке \"%1\" нельзя создать временный файл (%2), а сам файл больше "
                                    "%3 КБ")
                         .arg(nativePath(folder), tempReason)
                         .arg(kMaxSize / 1024));
    }
    if (direct.write(bytes) != bytes.size() || !direct.resize(bytes.size())) {
        // A short write sets no error of its own.
        const QString why = direct.error() == QFileDevice::NoError
                                ? QStringLiteral("записано не всё (нет места на диске?)")
                                : direct.errorString();
        if (direct.seek(0) && direct.write(old) == old.size())
            direct.resize(old.size());
        throw failed(QStringLiteral("файл записывался на месте, так как в папке \"%1\" нельзя создать "
                                    "временный файл, и запись не удалась (%2)")
                         .arg(nativePath(folder), why));
    }
}

IniFile::Batch::Batch(IniFile& ini) : m_ini(ini)
{
    if (m_ini.m_batchDepth++ == 0) {
        m_ini.m_beforeBatch = State{m_ini.m_lines, m_ini.m_unsaved};
        m_ini.m_batchChanged = false;
    }
}

IniFile::Batch::~Batch()
{
    try {
        commit();
    } catch (...) {
    }
}

void IniFile::Batch::commit()
{
    if (m_ended)
        return;
    m_ended = true;
    if (--m_ini.m_batchDepth > 0 || !std::exchange(m_ini.m_batchChanged, false))
        return;
    m_ini.saveChanges(std::exchange(m_ini.m_beforeBatch, {}));
}

bool IniFile::sectionExists(const QString& section) const
{
    const QString s = section.trimmed();
    for (const Line& line : m_lines) {
        if ((line.header || !line.key.isEmpty()) && sameName(line.section, s))
            return true;
    }
    return false;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return find(section, key) != nullptr;
}

QString IniFile::iniPathFor(const QString& programPath)
{
    const qsizetype nameStart = std::max(programPath.lastIndexOf(u'/'), programPath.lastIndexOf(u'\\')) + 1;
    const qsizetype dot = programPath.lastIndexOf(u'.');
    // A leading dot makes a hidden name, not an extension.
    if (dot > nameStart)
        return programPath.left(dot) + QStringLiteral(".ini");
    return programPath + QStringLiteral(".ini");
}

QString IniFile::besideExecutable()
{
    return iniPathFor(QCoreApplication::applicationFilePath());
}

QString IniFile::settingsPathFor(const QString& programPath, const QString& configHome)
{
    const QString beside = iniPathFor(programPath);
    // A file in a folder closed to the user may still be open to writing (an administrator's choice
    // for a portable copy); it is then written in place.
    const QFileInfo file(beside);
    const QFileInfo folder(file.absolutePath());
    if (file.exists() && (folder.isWritable() || file.isWritable()))
        return beside;
    return QDir(configHome).filePath(QStringLiteral("zetra/zetra.ini"));
}

QString IniFile::forThisProgram()
{
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || QDir::isRelativePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return settingsPathFor(QCoreApplication::applicationFilePath(), configHome);
}
