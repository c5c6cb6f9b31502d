#include "station/export/ExcelModule.h"

#include "common/Logging.h"
#include "common/NumberText.h"
#include "common/Prompts.h"
#include "station/export/FormulaSafeText.h"

namespace {

// Small integers travel as 8-bit signed values, as the application's callers always handed them.
QVariant small(qint8 v)
{
    return QVariant::fromValue(v);
}

// The sheet the journal goes to.
const QString SheetName = QStringLiteral("ЗЕТРА журнал измерений");

} // namespace

ExcelModule::ExcelModule(AutomationServer& server, Prompts& prompts) : m_server(server), m_prompts(prompts) {}

bool ExcelModule::ExcelInstalled() const
{
    return m_server.isRegistered(QString::fromUtf16(ExcelProgId));
}

bool ExcelModule::ExcelStart(bool EnableEvents, bool Visible)
{
    if (!ExcelInstalled()) {
        m_prompts.error(QStringLiteral("Приложение MS Excel не установлено на этом компьютере"));
        return false;
    }
    try {
        std::unique_ptr<AutomationObject> created = m_server.create(QString::fromUtf16(ExcelProgId));
        if (!created)
            throw AutomationError(QStringLiteral("Приложение Excel не создано"));
        // The previous application object is released here, not before: a failed creation keeps it.
        m_excelApp = std::move(created);
        m_excelApp->callObject(QStringLiteral("Application"))
            ->put(QStringLiteral("EnableEvents"), EnableEvents);
        m_excelApp->put(QStringLiteral("Visible"), Visible);
        return true;
    } catch (const std::exception& e) {
        // The caller stops without a message; the reason is kept for whoever reads the log.
        qCWarning(lcStation) << "spreadsheet application not started:" << errorText(e);
        return false;
    }
}

void ExcelModule::ExcelNewBook()
{
    AutomationObject& excel = app();
    excel.put(QStringLiteral("SheetsInNewWorkbook"), small(1));
    excel.callObject(QStringLiteral("WorkBooks"))->call(QStringLiteral("Add"));
    firstSheet()->put(QStringLiteral("Name"), SheetName);
    firstSheet()
        ->getObject(QStringLiteral("Columns"), {small(1)})
        ->put(QStringLiteral("ColumnWidth"), small(30));
    firstSheet()
        ->getObject(QStringLiteral("Columns"), {small(1)})
        ->put(QStringLiteral("HorizontalAlignment"), small(2));
    firstSheet()
        ->getObject(QStringLiteral("Columns"), {small(2)})
        ->put(QStringLiteral("ColumnWidth"), small(15));
}

void ExcelModule::ExcelSetText(qint32 row, qint32 column, const QString& text)
{
    // The application takes a value assigned to a cell as if typed: "=..." would become a formula.
    firstSheet()->put(QStringLiteral("Cells"),
                      {QVariant::fromValue(Int32Ref{row}), QVariant::fromValue(Int32Ref{column})},
                      formulaSafeText(text));
}

void ExcelModule::ExcelSetNumber(qint32 row, qint32 column, const QString& text)
{
    const double v = roundTo(parseReal(text), 2);
    firstSheet()->put(QStringLiteral("Cells"),
                      {QVariant::fromValue(Int32Ref{row}), QVariant::fromValue(Int32Ref{column})}, v);
}

AutomationObject& ExcelModule::app() const
{
    if (!m_excelApp)
        throw AutomationError(QStringLiteral("Приложение Excel не запущено"));
    return *m_excelApp;
}

std::unique_ptr<AutomationObject> ExcelModule::firstSheet() const
{
    // The workbook is released as soon as the sheet is in hand.
    return app()
        .getObject(QStringLiteral("WorkBooks"), {small(1)})
        ->getObject(QStringLiteral("WorkSheets"), {small(1)});
}
