#include "station/JournalFile.h"

#include "common/DateTimeText.h"
#include "common/Errors.h"
#include "common/NumberText.h"

#include <QStringDecoder>
#include <algorithm>
#include <cmath>

namespace {

// No line of a journal file comes near this; a longer one is not a journal file.
constexpr qint64 kMaxLineBytes = 4096;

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
    if (!m_file.open(QIODevice::ReadOnly))
        throw InOutError(
            QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(fileName, m_file.errorString()));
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

QString JournalFileReader::readLine()
{
    ++m_lineNumber;
    // readLine(n) reads at most n - 1 bytes: ask for one more than a line may hold. Read first, ask
    // after: a device such as /dev/zero has no size and counts as at its end before any read.
    QByteArray line = m_file.readLine(kMaxLineBytes + 2);
    if (line.isEmpty())
        throw InOutError(
            QStringLiteral("Файл \"%1\" обрывается: нет строки %2.").arg(m_fileName).arg(m_lineNumber));
    if (m_lineNumber == 1 && (line.startsWith("\xFF\xFE") || line.startsWith("\xFE\xFF")))
        notJournal(QStringLiteral("текст в кодировке UTF-16, а не UTF-8"));
    if (line.contains('\0'))
        notJournal(QStringLiteral("в строке %1 двоичные данные").arg(m_lineNumber));
    // A CR before the line's own end: the file's lines end in CR alone (it reads as one long line).
    if (line.first(std::max<qsizetype>(line.size() - 2, 0)).contains('\r'))
        notJournal(QStringLiteral("строки разделены знаком CR без LF"));
    if (line.size() > kMaxLineBytes)
        notJournal(QStringLiteral("строка %1 слишком длинная").arg(m_lineNumber));
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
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
