/*
 * Turns tightenings into CSV lines and gathers them in a byte block that goes to a QSaveFile once
 * it reaches a set size. The constructor opens the file and queues the byte order mark and the
 * header, append() adds a line for each tightening, and commit() writes the last block and puts
 * the file in place. exportHistoryCsv() drives these for a filter, with the query handing over one
 * row at a time. Until commit() succeeds nothing appears under the final name.
 */
#include "history/HistoryCsv.h"

#include "common/DateTimeText.h"
#include "common/Errors.h"
#include "common/NumberText.h"
#include "common/Prompts.h"
#include "history/HistoryTableModel.h"
#include "results/HistoryQuery.h"
#include "station/export/FormulaSafeText.h"

namespace {

// Lines are gathered into blocks of about this size before they are written.
constexpr qsizetype kBlockBytes = 256 * 1024;

// A limit, threshold or pause as a number in the user's format when it reads as one, else as the text
// it was typed as.
QString numberField(const QString& text)
{
    double v = 0;
    return tryParseReal(text, v) ? formatGeneral(v) : formulaSafeText(text);
}

} // namespace

HistoryCsv::HistoryCsv(const QString& fileName)
    : m_fileName(fileName), m_file(fileName), m_separator(separator())
{
    // Unbuffered, so that every block's write is checked whole (see writeWholeFile); the blocks are
    // gathered here instead.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(m_file.errorString());
    // The spare 4096 bytes take the line that carries the block past kBlockBytes, so a line up to
    // that length causes no reallocation.
    m_block.reserve(kBlockBytes + 4096);
    m_block += "\xEF\xBB\xBF";
    appendLine({QStringLiteral("Момент"), QStringLiteral("Пост"), QStringLiteral("Компьютер"),
                QStringLiteral("Датчик"), QStringLiteral("Номинал, Нм"), QStringLiteral("Единица"),
                QStringLiteral("Резьба"), QStringLiteral("Пиковый момент"), QStringLiteral("Нижняя граница"),
                QStringLiteral("Верхняя граница"), QStringLiteral("Порог"), QStringLiteral("Пауза, мс"),
                QStringLiteral("Оценка"), QStringLiteral("Идентификатор")});
}

QChar HistoryCsv::separator()
{
    return decimalSeparator() == u',' ? u';' : u',';
}

void HistoryCsv::append(const Tightening& t)
{
    // The 14 fields stand in the order of the header's 14 titles; nothing but this order ties a
    // value to its column.
    appendLine({dateTimeToText(t.moment.toLocalTime()), formulaSafeText(t.stationName),
                formulaSafeText(t.stationHost), formulaSafeText(t.sensorSerial), QString::number(t.nominal),
                HistoryTableModel::unitText(t.edizmNm),
                t.threadDir == 0 ? QStringLiteral("правая") : QStringLiteral("левая"),
                formatGeneral(t.peakValue), numberField(t.loBorder), numberField(t.hiBorder),
                numberField(t.fxBorder), numberField(t.fxPause), HistoryTableModel::verdictText(t.verdict),
                t.id.toString(QUuid::WithoutBraces)});
    // Counts lines queued, not lines on disk: the newest ones may still be in m_block.
    ++m_rows;
    if (m_block.size() >= kBlockBytes)
        writeBlock();
}

void HistoryCsv::appendLine(const QStringList& fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString& field = fields[i];
        if (i > 0)
            line += m_separator;
        // With ';' as the separator, the field a;"b" goes out as "a;""b""".
        if (field.contains(m_separator) || field.contains(u'"') || field.contains(u'\n') ||
            field.contains(u'\r'))
            line += u'"' + QString(field).replace(u'"', QStringLiteral("\"\"")) + u'"';
        else
            line += field;
    }
    m_block += line.toUtf8() + "\r\n";
}

void HistoryCsv::writeBlock()
{
    if (m_file.write(m_block) != m_block.size())
        fail(QStringLiteral("записано не всё (нет места на диске?)"));
    // The block's memory is kept for the next one.
    m_block.resize(0);
}

void HistoryCsv::commit()
{
    // Writes the lines gathered since the last full block; without it the end of the file would be
    // lost.
    writeBlock();
    if (!m_file.commit())
        fail(m_file.errorString());
}

void HistoryCsv::fail(const QString& reason)
{
    // Marks the save as cancelled before throwing, so this QSaveFile can no longer replace the old
    // file.
    m_file.cancelWriting();
    throw InOutError(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(m_fileName, reason));
}

qint64 exportHistoryCsv(HistoryQuery& query, const HistoryFilter& filter, const QString& fileName,
                        Progress* progress)
{
    HistoryCsv csv(fileName);
    // Cancelled leaves through forEachRow() and destroys `csv` uncommitted, which is how a stopped
    // export leaves no file.
    query.forEachRow(filter, [&](const Tightening& t) {
        csv.append(t);
        if (progress && !progress->advance(csv.rows()))
            throw Cancelled();
    });
    csv.commit();
    return csv.rows();
}
