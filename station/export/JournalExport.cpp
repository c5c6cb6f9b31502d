#include "station/export/JournalExport.h"

#include "common/DateTimeText.h"
#include "common/Errors.h"
#include "common/Logging.h"
#include "common/NumberText.h"
#include "common/Prompts.h"
#include "station/core/JournalBands.h"
#include "station/export/ExcelModule.h"
#include "station/export/XlsxServer.h"

namespace {

// Tells the server that the handler has finished also when a cell ends the export with an error, so
// that the cells written so far reach the operator as they would in a live application.
class FinishedOnExit
{
public:
    explicit FinishedOnExit(AutomationServer& server) : m_server(server) {}
    ~FinishedOnExit()
    {
        if (m_done)
            return;
        try {
            m_server.handlerFinished();
        } catch (const std::exception& e) {
            // Already leaving with the error that ended the export; that one is what the operator sees.
            qCWarning(lcStation) << "spreadsheet not shown after a failed export:" << errorText(e);
        }
    }
    FinishedOnExit(const FinishedOnExit&) = delete;
    FinishedOnExit& operator=(const FinishedOnExit&) = delete;

    void finish()
    {
        m_done = true;
        m_server.handlerFinished();
    }

private:
    AutomationServer& m_server;
    bool m_done = false;
};

// A new workbook with the header block and one row per journal row, written cell by cell.
void fillJournalSheet(ExcelModule& excel, const JournalExport& journal, const std::function<QDateTime()>& now)
{
    excel.ExcelNewBook();

    excel.ExcelSetText(1, 1, QStringLiteral("Единица измерения"));
    excel.ExcelSetText(1, 2, journal.edizmNm ? QStringLiteral("Нм") : QStringLiteral("кгсм"));
    excel.ExcelSetText(2, 1, QStringLiteral("Дата/время сохранения отчета"));
    // Taken at the moment the cell is written.
    excel.ExcelSetText(2, 2, dateTimeToText(now ? now() : QDateTime::currentDateTime()));
    excel.ExcelSetText(3, 1, QStringLiteral("Номинал датчика"));
    // Seventeen digits carry the float's exact value, so the rounding acts on the nominal itself.
    excel.ExcelSetNumber(3, 2, formatGeneral(double(journal.nominalEdizm), 17));
    excel.ExcelSetText(4, 1, QStringLiteral("Нижняя граница диапазона"));
    excel.ExcelSetNumber(4, 2, journal.loBorderText);
    excel.ExcelSetText(5, 1, QStringLiteral("Верхняя граница диапазона"));
    excel.ExcelSetNumber(5, 2, journal.hiBorderText);
    excel.ExcelSetText(6, 1, QStringLiteral("Количество измерений"));
    excel.ExcelSetText(6, 2, QString::number(journal.rows.size()));
    // A journal of several batches says so above its rows; row 7 stays empty for a journal of one.
    double lo = 0;
    double hi = 0;
    if (tryParseReal(journal.loBorderText, lo) && tryParseReal(journal.hiBorderText, hi)) {
        const QString note = otherBandsNote(journal.rows, lo, hi);
        if (!note.isEmpty())
            excel.ExcelSetText(7, 1, note);
    }
    excel.ExcelSetText(8, 1, QStringLiteral("Измерения"));
    excel.ExcelSetText(8, 2, QStringLiteral("Значения"));
    qint32 row = 9;
    for (const JournalRow& r : journal.rows) {
        excel.ExcelSetText(row, 1, r.key);
        excel.ExcelSetNumber(row, 2, r.value);
        ++row;
    }
}

} // namespace

void exportJournal(ExcelModule& excel, Prompts& prompts, const JournalExport& journal,
                   const std::function<QDateTime()>& now)
{
    if (journal.rows.isEmpty()) {
        prompts.warning(QStringLiteral("Для сохранения журнала нет данных"));
        return;
    }
    if (!excel.ExcelInstalled()) {
        prompts.warning(QStringLiteral("Не обнаружено установленное приложение Excel"));
        return;
    }
    if (!excel.ExcelStart(true, true))
        return;

    FinishedOnExit finished(excel.server());
    fillJournalSheet(excel, journal, now);
    finished.finish();
}

void saveJournalWorkbook(Prompts& prompts, const QString& fileName, const JournalExport& journal,
                         const std::function<QDateTime()>& now)
{
    XlsxServer::Options options;
    options.saveTo = fileName;
    XlsxServer server(std::move(options));
    ExcelModule excel(server, prompts);
    if (!excel.ExcelStart(true, true))
        throw InOutError(QStringLiteral("Книга \"%1\" не записана").arg(fileName));
    fillJournalSheet(excel, journal, now);
    // Only a whole workbook is written: unlike a workbook on screen, a file cut short would pass for a
    // complete journal.
    server.handlerFinished();
}
