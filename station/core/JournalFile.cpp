#include "station/core/JournalFile.h"

#include "common/DateTimeText.h"
#include "common/Errors.h"
#include "common/FileRead.h"
#include "common/NumberText.h"

#include <QStringDecoder>
#include <algorithm>
#include <cmath>

namespace {

// No line of a journal file comes near this; a longer one is not a journal file.
constexpr qsizetype kMaxLineBytes = 4096;
// How much is read from the file at a time.
constexpr qint64 kReadBlock = 65536;

// No torque or nominal comes near this. Larger numbers in a file are damage, and their squares would
// overflow the statistics of even a short journal.
constexpr double kLargestNumber = 1e9;

} // namespace

QByteArray journalFileBytes(bool edizmNm, const QDateTime& saved, float nominalEdizm, const QString& loBorder,
                            const QString& hiBorder, const JournalRows& rows)
{
    QStringList lines;
    lines.reserve(6 + rows.size());
    lines << (edizmNm ? QStringLiteral("EDZM1") : QStringLiteral("EDZM0")) << dateTimeToText(saved)
          << formatFixed(nominalEdizm, 2) << loBorder << hiBorder << QString::number(rows.size());
    for (const JournalRow& r : rows)
        lines << r.value;
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

QString proposedJournalFileName(const QDateTime& at)
{
    return QStringLiteral("Torque_report_") + at.toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss")) +
           QStringLiteral(".torq");
}

JournalFileReader::JournalFileReader(const QString& fileName) : m_fileName(fileName), m_file(fileName)
{
    QString why;
    if (!openRegularFileForReading(m_file, &why))
        throw InOutError(QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(fileName, why));
}

void JournalFileReader::notJournal(const QString& why) const
{
    throw InOutError(QStringLiteral("Файл \"%1\" не является файлом журнала: %2.").arg(m_fileName, why));
}

void JournalFileReader::badLine(const QString& why) const
{
    throw ConversionError(
        QStringLiteral("Файл \"%1\", строка %2: %3").arg(m_fileName).arg(m_lineNumber).arg(why));
}

std::optional<QByteArray> JournalFileReader::takeLine()
{
    // A line ends at CR LF, at LF or at CR alone. Whether a CR is followed by LF shows only in the next
    // byte, so a CR last in the buffer waits for more unless the file ends there. A line with no end
    // within kMaxLineBytes is handed out cut one byte past that, for the caller to refuse.
    const qsizetype limit = kMaxLineBytes + 1;
    for (;;) {
        const qsizetype available = m_buffer.size() - m_start;
        const char* begin = m_buffer.constData() + m_start;
        const qsizetype look = std::min(available, limit);
        const char* end = std::find_if(begin, begin + look, [](char c) { return c == '\r' || c == '\n'; });
        const qsizetype length = end - begin;
        qsizetype taken = -1;
        qsizetype ending = 0;
        if (length < look) {
            if (*end == '\n' || length + 1 < available || m_atEnd) {
                taken = length;
                ending = *end == '\r' && length + 1 < available && end[1] == '\n' ? 2 : 1;
            }
        } else if (available >= limit || (m_atEnd && available > 0)) {
            taken = look; // too long, or the last line without an end
        } else if (m_atEnd) {
            return std::nullopt;
        }
        if (taken >= 0) {
            QByteArray line(begin, taken);
            m_start += taken + ending;
            m_consumed += taken + ending;
            return line;
        }
        // Read on, keeping the unread rest at the front.
        m_buffer.remove(0, m_start);
        m_start = 0;
        const QByteArray more = m_file.read(kReadBlock);
        if (more.isEmpty()) {
            if (m_file.error() != QFileDevice::NoError)
                throw InOutError(
                    QStringLiteral("Файл \"%1\" не прочитан: %2").arg(m_fileName, m_file.errorString()));
            m_atEnd = true;
        }
        m_buffer += more;
    }
}

QString JournalFileReader::readLine()
{
    ++m_lineNumber;
    const std::optional<QByteArray> taken = takeLine();
    if (!taken)
        throw InOutError(
            QStringLiteral("Файл \"%1\" обрывается: нет строки %2.").arg(m_fileName).arg(m_lineNumber));
    QByteArray line = *taken;
    if (m_lineNumber == 1 && (line.startsWith("\xFF\xFE") || line.startsWith("\xFE\xFF")))
        notJournal(QStringLiteral("текст в кодировке UTF-16, а не UTF-8"));
    if (line.contains('\0'))
        notJournal(QStringLiteral("в строке %1 двоичные данные").arg(m_lineNumber));
    if (line.size() > kMaxLineBytes)
        notJournal(QStringLiteral("строка %1 слишком длинная").arg(m_lineNumber));
    if (m_lineNumber == 1 && line.startsWith("\xEF\xBB\xBF"))
        line.remove(0, 3); // a byte-order mark some editors put before UTF-8 text
    // Stateless: a line that ends inside a character is an error, not a character still to come.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(line);
    if (utf8.hasError())
        notJournal(QStringLiteral("строка %1 не является текстом UTF-8").arg(m_lineNumber));
    return text;
}

template <class F> auto JournalFileReader::field(F&& parse)
{
    const QString line = readLine();
    try {
        return parse(line);
    } catch (const ConversionError& e) {
        badLine(errorText(e));
    }
}

double JournalFileReader::number(const QString& line, bool required)
{
    double v = 0;
    if (!tryParseReal(line, v)) {
        if (required)
            throw ConversionError(QStringLiteral("\"%1\" не является числом").arg(line));
        return 0;
    }
    if (!std::isfinite(v) || std::abs(v) > kLargestNumber)
        throw ConversionError(QStringLiteral("число \"%1\" вне допустимого диапазона").arg(line));
    return v;
}

JournalFileContents readJournalFile(const QString& fileName, Progress* progress)
{
    JournalFileReader file(fileName);
    JournalFileContents c;
    QString line = file.readLine();
    if (line.startsWith(QLatin1String("EDZM"))) {
        qint32 digit = 0;
        if (line.size() < 5 || !tryParseInteger(line.mid(4, 1), digit))
            file.badLine(QStringLiteral("\"%1\" не является правильной единицей измерения").arg(line));
        c.edizmNm = digit != 0;
        line = file.readLine();
    }
    try {
        c.saved = textToDateTime(line);
    } catch (const ConversionError& e) {
        file.badLine(errorText(e));
    }
    c.nominalEdizm = float(file.field([&](const QString& l) { return file.number(l, true); }));
    // Limits are kept as typed; one that is not a number is said when the journal is judged, as for
    // a limit typed live.
    const auto limit = [&](const QString& l) {
        file.number(l, false);
        return l;
    };
    c.loBorder = file.field(limit);
    c.hiBorder = file.field(limit);
    const qint32 n = file.field([](const QString& l) { return parseInteger(l); });
    if (n < 0)
        file.badLine(QStringLiteral("неверное число строк журнала: %1").arg(n));
    c.values.reserve(std::min(n, 1 << 20));
    const auto value = [&](const QString& l) {
        file.number(l, true);
        return l;
    };
    for (qint32 i = 0; i < n; ++i) {
        c.values.append(file.field(value));
        if (progress && i % 4096 == 4095 && !progress->advance(file.position()))
            throw Cancelled();
    }
    if (progress)
        progress->advance(file.size());
    return c;
}
