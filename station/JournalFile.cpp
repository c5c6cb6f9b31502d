#include "station/JournalFile.h"

#include "common/DateTimeText.h"
#include "common/Errors.h"
#include "common/NumberText.h"

namespace {

// No line of a journal file comes near this; a longer one is not a journal file.
constexpr qint64 kMaxLineBytes = 4096;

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

QString JournalFileReader::readLine()
{
    ++m_lineNumber;
    if (m_file.atEnd())
        throw InOutError(
            QStringLiteral("Файл \"%1\" обрывается: нет строки %2.").arg(m_fileName).arg(m_lineNumber));
    // readLine(n) reads at most n - 1 bytes: ask for one more than a line may hold.
    QByteArray line = m_file.readLine(kMaxLineBytes + 2);
    if (line.size() > kMaxLineBytes)
        throw InOutError(QStringLiteral("Файл \"%1\" не является файлом журнала: строка %2 слишком длинная.")
                             .arg(m_fileName)
                             .arg(m_lineNumber));
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

JournalFileContents readJournalFile(const QString& fileName)
{
    JournalFileReader file(fileName);
    JournalFileContents c;
    QString line = file.readLine();
    if (line.startsWith(QLatin1String("EDZM"))) {
        qint32 digit = 0;
        if (line.size() < 5 || !tryParseInteger(line.mid(4, 1), digit))
            throw ConversionError(
                QStringLiteral("\"%1\" не является правильной единицей измерения").arg(line));
        c.edizmNm = digit != 0;
        line = file.readLine();
    }
    c.saved = textToDateTime(line);
    c.nominalEdizm = float(parseReal(file.readLine()));
    c.loBorder = file.readLine();
    c.hiBorder = file.readLine();
    const qint32 n = parseInteger(file.readLine());
    if (n < 0)
        throw ConversionError(QStringLiteral("Неверное число строк журнала: %1").arg(n));
    for (qint32 i = 0; i < n; ++i)
        c.values.append(file.readLine());
    return c;
}
