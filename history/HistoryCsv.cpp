#include "history/HistoryCsv.h"

#include "common/DateTimeText.h"
#include "common/FileWrite.h"
#include "common/NumberText.h"
#include "history/HistoryTableModel.h"

#include <QStringList>

namespace {

// A limit or threshold as a number in the user's format when it reads as one, else as it was typed.
QString numberField(const QString& text)
{
    double v = 0;
    return tryParseReal(text, v) ? formatGeneral(v) : text;
}

} // namespace

HistoryCsv::HistoryCsv() : m_separator(separator()), m_bytes("\xEF\xBB\xBF")
{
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
    appendLine({dateTimeToText(t.moment.toLocalTime()), t.stationName, t.stationHost, t.sensorSerial,
                QString::number(t.nominal), HistoryTableModel::unitText(t.edizmNm),
                t.threadDir == 0 ? QStringLiteral("правая") : QStringLiteral("левая"),
                formatGeneral(t.peakValue), numberField(t.loBorder), numberField(t.hiBorder),
                numberField(t.fxBorder), t.fxPause, HistoryTableModel::verdictText(t.verdict),
                t.id.toString(QUuid::WithoutBraces)});
    ++m_rows;
}

void HistoryCsv::appendLine(const QStringList& fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString& field = fields[i];
        if (i > 0)
            line += m_separator;
        if (field.contains(m_separator) || field.contains(u'"') || field.contains(u'\n') ||
            field.contains(u'\r'))
            line += u'"' + QString(field).replace(u'"', QStringLiteral("\"\"")) + u'"';
        else
            line += field;
    }
    m_bytes += line.toUtf8() + "\r\n";
}

void HistoryCsv::write(const QString& fileName) const
{
    writeWholeFile(fileName, m_bytes);
}
