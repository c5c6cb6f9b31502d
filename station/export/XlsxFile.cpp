/*
 * Turns a WorkbookModel into an .xlsx file through libxlsxwriter. writeXlsx() copies each sheet's
 * columns and then its cells into a library workbook, and the file appears when that workbook is
 * closed at the end. writeXlsxWhole() runs it on a temporary path and then moves the bytes to the
 * real one. Failures on either path leave as InOutError.
 */
#include "station/export/XlsxFile.h"

#include "common/Errors.h"
#include "common/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <xlsxwriter.h>

namespace {

lxw_format_alignments lxwAlign(CellAlign a)
{
    switch (a) {
    case CellAlign::General:
        return LXW_ALIGN_NONE;
    case CellAlign::Left:
        return LXW_ALIGN_LEFT;
    case CellAlign::Center:
        return LXW_ALIGN_CENTER;
    case CellAlign::Right:
        return LXW_ALIGN_RIGHT;
    case CellAlign::Fill:
        return LXW_ALIGN_FILL;
    case CellAlign::Justify:
        return LXW_ALIGN_JUSTIFY;
    case CellAlign::CenterAcross:
        return LXW_ALIGN_CENTER_ACROSS;
    case CellAlign::Distributed:
        return LXW_ALIGN_DISTRIBUTED;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new alignment is not handled.
    return LXW_ALIGN_NONE;
}

[[noreturn]] void fail(const QString& path, const QString& what)
{
    throw InOutError(QStringLiteral("Книга \"%1\" не записана: %2").arg(path, what));
}

void check(lxw_error status, const QString& path)
{
    if (status != LXW_NO_ERROR)
        fail(path, QString::fromUtf8(lxw_strerror(status)));
}

// Owns the workbook until it is closed. An error on the way frees it without writing anything: the
// file is made only by a close.
struct WorkbookHandle
{
    // Null once close() has run, which is how the destructor knows there is nothing left to free.
    lxw_workbook* book = nullptr;
    ~WorkbookHandle()
    {
        if (book)
            lxw_workbook_free(book);
    }
    lxw_error close()
    {
        // workbook_close() frees the workbook whether or not it succeeds, so the pointer is given
        // up first; otherwise the destructor would free it a second time.
        lxw_workbook* b = std::exchange(book, nullptr);
        return workbook_close(b);
    }
};

} // namespace

void writeXlsx(const WorkbookModel& model, const QString& path)
{
    const QByteArray fileName = QFile::encodeName(path);
    WorkbookHandle wb{workbook_new(fileName.constData())};
    if (!wb.book)
        fail(path, QStringLiteral("книга не создана"));

    for (const SheetModel& sheet : model.sheets) {
        const QByteArray name = sheet.name.toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(wb.book, name.constData());
        if (!ws)
            fail(path, QStringLiteral("лист \"%1\" не добавлен").arg(sheet.name));

        // Keyed by the column number from 1. General columns get no entry, so value() gives a null
        // pointer for them, which the library takes as no format.
        QHash<int, lxw_format*> columnFormat;
        for (auto it = sheet.columnAligns.cbegin(); it != sheet.columnAligns.cend(); ++it) {
            if (it.value() == CellAlign::General)
                continue;
            lxw_format* f = workbook_add_format(wb.book);
            if (!f)
                fail(path, QStringLiteral("формат не создан"));
            format_set_align(f, uint8_t(lxwAlign(it.value())));
            columnFormat.insert(it.key(), f);
        }
        // A column may have a width, an alignment or both. Widths for 1 and 2 with an alignment
        // for 1 give 1, 2, 1; sorting makes it 1, 1, 2, and unique(), which drops only
        // neighbouring repeats, leaves 1, 2.
        QList<int> columns = sheet.columnWidths.keys() + columnFormat.keys();
        std::sort(columns.begin(), columns.end());
        columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
        for (int c : columns) {
            // Width and format are set by one call per column, so a column with just an alignment
            // is given the default width here.
            const double width = sheet.columnWidths.value(c, LXW_DEF_COL_WIDTH);
            check(worksheet_set_column(ws, lxw_col_t(c - 1), lxw_col_t(c - 1), width, columnFormat.value(c)),
                  path);
        }

        for (const auto& [at, value] : sheet.cells) {
            // The model counts from 1 and the library from 0: the cell (9, 2) is written at row 8,
            // column 1.
            const auto row = lxw_row_t(at.first - 1);
            const auto col = lxw_col_t(at.second - 1);
            lxw_format* f = columnFormat.value(at.second);
            // The stored type decides the kind of cell, so a text "5" stays a text. An int or a
            // float is refused by the default branch; SheetObject stores numbers as double for
            // this reason.
            switch (value.metaType().id()) {
            case QMetaType::QString: {
                const QByteArray text = value.toString().toUtf8();
                check(worksheet_write_string(ws, row, col, text.constData(), f), path);
                break;
            }
            case QMetaType::Double:
                check(worksheet_write_number(ws, row, col, value.toDouble(), f), path);
                break;
            case QMetaType::Bool:
                check(worksheet_write_boolean(ws, row, col, value.toBool() ? 1 : 0, f), path);
                break;
            default:
                fail(path, QStringLiteral("значение ячейки неизвестного типа"));
            }
        }
    }
    // The file is written at this point, so a full disk or a bad path shows up here and not in the
    // calls above.
    check(wb.close(), path);
}

void writeXlsxWhole(const WorkbookModel& book, const QString& path)
{
    // libxlsxwriter writes only to a file of its own naming; the bytes are moved into place from there.
    QTemporaryDir dir(QDir(QDir::tempPath()).filePath(QStringLiteral("zetra-book-XXXXXX")));
    if (!dir.isValid())
        throw InOutError(QStringLiteral("Книга \"%1\" не записана: временная папка не создана: %2")
                             .arg(path, dir.errorString()));
    const QString written = dir.filePath(QStringLiteral("book.xlsx"));
    try {
        writeXlsx(book, written);
    } catch (const InOutError& e) {
        // Said of the file the operator chose, not of the temporary one.
        throw InOutError(e.text().replace(written, path));
    }
    // Declared after the temporary folder and so destroyed before it: the file is closed by the
    // time the folder is removed.
    QFile file(written);
    if (!file.open(QIODevice::ReadOnly))
        throw InOutError(QStringLiteral("Книга \"%1\" не записана: %2").arg(path, file.errorString()));
    // A workbook the folder does not let be replaced whole is written in place: an old export at that
    // name costs little.
    writeWholeFile(path, file.readAll(), true);
}
