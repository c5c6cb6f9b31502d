#include "common/IniFile.h"

#include "common/Errors.h"
#include "common/FileWrite.h"
#include "common/NumberText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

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

QString decode(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromWindows1251(bytes);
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
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The size first, so that a large sparse file is not read at all; then a bounded read, since a
    // device or a pipe reports no size and may never end.
    QByteArray bytes;
    if (file.size() <= kMaxSize)
        bytes = file.read(kMaxSize + 1);
    if (file.size() > kMaxSize || bytes.size() > kMaxSize) {
        m_problem = QStringLiteral("Файл настроек %1 больше %2 КБ и не прочитан. Программа работает с "
                                   "настройками по умолчанию и не изменяет этот файл.")
                        .arg(QDir::toNativeSeparators(m_fileName))
                        .arg(kMaxSize / 1024);
        return;
    }
    const QString text = decode(bytes);
    if (text.isEmpty())
        return;

    const qsizetype firstBreak = text.indexOf(u'\n');
    if (firstBreak >= 0)
        m_lineEnd =
            firstBreak > 0 && text[firstBreak - 1] == u'\r' ? QStringLiteral("\r\n") : QStringLiteral("\n");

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
        m_lines.append(std::move(line));
    }
}

qsizetype IniFile::indexOf(const QString& section, const QString& key) const
{
    const QString s = section.trimmed();
    const QString k = key.trimmed();
    if (k.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (!line.key.isEmpty() && sameName(line.key, k) && sameName(line.section, s))
            return i;
    }
    return -1;
}

const IniFile::Line* IniFile::find(const QString& section, const QString& key) const
{
    const qsizetype i = indexOf(section, key);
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

void IniFile::write(const QString& section, const QString& key, const QString& value)
{
    const QString s = oneLine(section);
    const QString k = oneLine(key);
    const QString v = oneLine(value);
    if (k.isEmpty())
        return; // "=value" would not read back as a key

    const QList<Line> previous = m_lines;
    const qsizetype found = indexOf(s, k);
    if (found >= 0) {
        Line& line = m_lines[found];
        line.text = line.key + u'=' + v; // the key keeps the spelling the file gave it
        line.value = v;
    } else {
        // A new key goes after the last key of the section's first block, so that blank lines and
        // comments in front of the next section stay in front of it. Keys of "" precede every header.
        qsizetype insertAt = -1;
        qsizetype i = 0;
        if (!s.isEmpty()) {
            while (i < m_lines.size() && !(m_lines[i].header && sameName(m_lines[i].section, s)))
                ++i;
            if (i < m_lines.size())
                insertAt = ++i;
        } else {
            insertAt = 0;
        }
        if (insertAt >= 0) {
            for (; i < m_lines.size() && !m_lines[i].header; ++i) {
                if (!m_lines[i].key.isEmpty())
                    insertAt = i + 1;
            }
        }

        Line line;
        line.text = k + u'=' + v;
        line.section = s;
        line.key = k;
        line.value = v;
        if (insertAt >= 0) {
            m_lines.insert(insertAt, line);
        } else {
            if (!m_lines.isEmpty() && !m_lines.last().text.trimmed().isEmpty())
                m_lines.append(Line{QString(), m_lines.last().section, QString(), QString(), false});
            m_lines.append(Line{u'[' + s + u']', s, QString(), QString(), true});
            m_lines.append(line);
        }
    }

    if (!m_problem.isEmpty())
        return;
    try {
        save();
        m_writeFailed = false;
    } catch (...) {
        // Said once is enough: a settings file that cannot be written fails every write, and a box per
        // key would stop the program's close. Later writes keep their values for this run.
        if (m_writeFailed)
            return;
        m_writeFailed = true;
        // Keep what the object reports in step with the file, which still holds the old values.
        m_lines = previous;
        throw;
    }
}

void IniFile::save() const
{
    QByteArray bytes;
    const QByteArray lineEnd = m_lineEnd.toUtf8();
    for (const Line& line : m_lines) {
        bytes += line.text.toUtf8();
        bytes += lineEnd;
    }
    // The settings folder of a new user does not exist before the first save.
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    writeWholeFile(m_fileName, bytes);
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
    const QFileInfo folder(QFileInfo(beside).absolutePath());
    if (QFileInfo::exists(beside) && folder.isWritable())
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
