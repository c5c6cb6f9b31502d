#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <map>
#include <utility>

// Horizontal alignment of a column, as far as the sheet model knows it.
enum class CellAlign { General, Left, Center, Right, Fill, Justify, CenterAcross, Distributed };

struct SheetModel
{
    QString name;
    // Column number from 1 to its width in characters and its alignment.
    QMap<int, double> columnWidths;
    QMap<int, CellAlign> columnAligns;
    // (row, column) from 1 to the value: QString text, double number or bool.
    std::map<std::pair<int, int>, QVariant> cells;
};

struct WorkbookModel
{
    QList<SheetModel> sheets;
};

// Writes the workbook as an .xlsx file with libxlsxwriter. A cell in a column with an alignment takes
// that alignment, as a cell of a formatted column does in the spreadsheet application. Sheet names
// must already be acceptable (sheetNameProblem). Throws InOutError.
void writeXlsx(const WorkbookModel& book, const QString& path);

// Writes the workbook as writeXlsx() does, but whole: into a temporary folder first, then in place, so
// that a failure leaves an old file at `path` as it was. Throws InOutError.
void writeXlsxWhole(const WorkbookModel& book, const QString& path);
