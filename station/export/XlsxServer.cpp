/*
 * Plays the spreadsheet application in memory and delivers its workbooks as .xlsx files. create()
 * makes an application state and returns an AppObject; from there calls go through the book, sheet
 * and column objects, which share that state and turn member names into reads and writes of a
 * WorkbookModel. Nothing reaches the disk until handlerFinished(), which takes the unshown books
 * of visible applications and writes them to Options::saveTo or to a new temporary folder opened
 * in the desktop's program. removeLeftoverWorkbooks() deletes such folders later, if the checksum
 * beside the workbook still matches.
 */
#include "station/export/XlsxServer.h"

#include "common/Logging.h"
#include "station/export/ExcelModule.h"
#include "station/export/SheetName.h"
#include "station/export/XlsxFile.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>

// The application's state, shared by every object that reaches it.
struct XlsxBook
{
    WorkbookModel model;
    // Set by handlerFinished() just before it writes the book, and not reset: changes made to the
    // book after that do not reach a file.
    bool shown = false;
};

// One running application. The server and the application and workbook-list objects hold it by
// shared pointer, and prune() reads the reference count to learn whether a client still uses it.
struct XlsxAppState
{
    bool visible = false;
    bool enableEvents = true;
    int sheetsInNewWorkbook = 1;
    // In order of creation and not shortened, so Workbooks(1) stays the same book. Shared pointers
    // let a sheet object keep its book after the objects it was reached through are gone.
    std::vector<std::shared_ptr<XlsxBook>> books;
};

namespace {

// The sheet limits of the file format.
constexpr qint64 MaxRow = 1048576;
// With MaxRow, the bounds index() applies; they also make the narrowing to int in SheetObject
// lossless.
constexpr qint64 MaxColumn = 16384;
constexpr qsizetype MaxCellText = 32767;

// Member names are matched without regard to case, as in COM, so ExcelModule's "WorkBooks" and
// "WorkSheets" find "Workbooks" and "Worksheets".
bool is(const QString& member, const char* name)
{
    return member.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

[[noreturn]] void refuse(const QString& text)
{
    throw AutomationError(text);
}

[[noreturn]] void unknownMember(const char* object, const QString& member)
{
    refuse(QStringLiteral("Объект %1 не поддерживает \"%2\"").arg(QLatin1String(object), member));
}

void expectArgs(const QVariantList& args, int count, const QString& member)
{
    if (args.size() != count)
        refuse(QStringLiteral("Неверное число параметров \"%1\": %2 вместо %3")
                   .arg(member)
                   .arg(args.size())
                   .arg(count));
}

// Takes a whole number in whatever form it arrives: an integer type, or a double without a
// fraction. 2.0 gives 2; 2.5 and a text are refused.
qint64 integer(const QVariant& v, const QString& member)
{
    qint64 i = 0;
    if (automationInteger(v, i))
        return i;
    if (v.metaType().id() == QMetaType::Double) {
        const double d = v.toDouble();
        // Below 9e15 a double still holds each whole number exactly, and the conversion to qint64
        // cannot overflow. NaN and infinity stop at isfinite().
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9e15)
            return qint64(d);
    }
    refuse(QStringLiteral("Несоответствие типа в \"%1\"").arg(member));
}

// Widens integers and floats to double. NaN, infinity and other types fall through to the refusal,
// so a stored width or cell number is finite.
double number(const QVariant& v, const QString& member)
{
    qint64 i = 0;
    if (automationInteger(v, i))
        return double(i);
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) {
        const double d = v.toDouble();
        if (std::isfinite(d))
            return d;
    }
    refuse(QStringLiteral("Несоответствие типа в \"%1\"").arg(member));
}

// Besides a real bool it takes whole numbers: 0 is false, and 1 or -1 is true.
bool boolean(const QVariant& v, const QString& member)
{
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    return integer(v, member) != 0;
}

// Checks a collection index from 1 to count and returns it still counted from 1; callers subtract
// 1 themselves. With a count of 0 each index is refused, which is what Workbooks(1) meets before
// the first Add.
qint64 index(const QVariant& v, qint64 count, const QString& member)
{
    const qint64 i = integer(v, member);
    if (i < 1 || i > count)
        refuse(QStringLiteral("Индекс %1 в \"%2\" за пределами допустимого диапазона").arg(i).arg(member));
    return i;
}

// The spreadsheet application's alignment codes: XlHAlign, and the small codes of its older macro
// language (2 left, 3 centre, 4 right, 6 justify), which it still takes.
bool alignFromCode(qint64 code, CellAlign& align)
{
    // Both code families end in one value: the 2 that ExcelNewBook() sends for column A and -4131
    // are both Left. For an unknown code `align` is left unset, so the result must be tested
    // before it is used.
    switch (code) {
    case 1:
        align = CellAlign::General;
        return true;
    case 2:
    case -4131:
        align = CellAlign::Left;
        return true;
    case 3:
    case -4108:
        align = CellAlign::Center;
        return true;
    case 4:
    case -4152:
        align = CellAlign::Right;
        return true;
    case 5:
        align = CellAlign::Fill;
        return true;
    case 6:
    case -4130:
        align = CellAlign::Justify;
        return true;
    case 7:
        align = CellAlign::CenterAcross;
        return true;
    case -4117:
        align = CellAlign::Distributed;
        return true;
    default:
        return false;
    }
}

// Gives one code per alignment, so a read may differ from what was put: after a put of 2 the
// property reads -4131.
qint64 codeFromAlign(CellAlign a)
{
    switch (a) {
    case CellAlign::General:
        return 1;
    case CellAlign::Left:
        return -4131;
    case CellAlign::Center:
        return -4108;
    case CellAlign::Right:
        return -4152;
    case CellAlign::Fill:
        return 5;
    case CellAlign::Justify:
        return -4130;
    case CellAlign::CenterAcross:
        return 7;
    case CellAlign::Distributed:
        return -4117;
    }
    return 1;
}

AutomationResult valueResult(const QVariant& v)
{
    return {v, nullptr};
}

AutomationResult objectResult(std::unique_ptr<AutomationObject> o)
{
    return {QVariant(), std::move(o)};
}

// A column of one sheet, serving its width and alignment. It holds the book and two numbers
// instead of a pointer to the SheetModel and finds the sheet again at each call; the sheet number
// stays good because the list of sheets is filled by Add and not changed afterwards.
class ColumnObject : public AutomationObject
{
public:
    ColumnObject(std::shared_ptr<XlsxBook> book, qsizetype sheet, int column)
        : m_book(std::move(book)), m_sheet(sheet), m_column(column)
    {}

    AutomationResult invoke(DispatchKind kind, const QString& member, const QVariantList& args,
                            const QVariant& value) override
    {
        SheetModel& sheet = m_book->model.sheets[m_sheet];
        // Checked before the name, so an unknown member called with arguments is reported for
        // their number.
        expectArgs(args, 0, member);
        if (is(member, "ColumnWidth")) {
            // A call or a get both read; only a put writes. A column whose width was not set reads
            // 8.43.
            if (kind != DispatchKind::Put)
                return valueResult(sheet.columnWidths.value(m_column, 8.43));
            const double width = number(value, member);
            // Both ends are allowed: 0 and 255 pass, -1 and 255.5 do not. The refusal comes before
            // the insert, so the old width stays.
            if (width < 0 || width > 255)
                refuse(QStringLiteral("Ширина столбца %1 вне пределов 0..255").arg(width));
            sheet.columnWidths.insert(m_column, width);
            return {};
        }
        if (is(member, "HorizontalAlignment")) {
            if (kind != DispatchKind::Put)
                return valueResult(codeFromAlign(sheet.columnAligns.value(m_column, CellAlign::General)));
            CellAlign align;
            if (!alignFromCode(integer(value, member), align))
                refuse(QStringLiteral("Недопустимое выравнивание %1").arg(integer(value, member)));
            sheet.columnAligns.insert(m_column, align);
            return {};
        }
        unknownMember("Range", member);
    }

private:
    std::shared_ptr<XlsxBook> m_book;
    qsizetype m_sheet;
    // Counted from 1, as the keys of the model are, while m_sheet counts from 0.
    int m_column;
};

// A worksheet: its name, its columns and its cells. Refused values throw before the model is
// touched, so a failed put leaves the sheet as it was.
class SheetObject : public AutomationObject
{
public:
    SheetObject(std::shared_ptr<XlsxBook> book, qsizetype sheet) : m_book(std::move(book)), m_sheet(sheet) {}

    AutomationResult invoke(DispatchKind kind, const QString& member, const QVariantList& args,
                            const QVariant& value) override
    {
        SheetModel& sheet = m_book->model.sheets[m_sheet];
        if (is(member, "Name")) {
            expectArgs(args, 0, member);
            if (kind != DispatchKind::Put)
                return valueResult(sheet.name);
            // Numbers are not converted to a name; the value has to be a string already.
            if (value.metaType().id() != QMetaType::QString)
                refuse(QStringLiteral("Несоответствие типа в \"%1\"").arg(member));
            const QString name = value.toString();
            QStringList others;
            // The sheet itself is left out, so putting its present name again, or the same name in
            // other letter case, is not taken for a duplicate.
            for (qsizetype i = 0; i < m_book->model.sheets.size(); ++i)
                if (i != m_sheet)
                    others << m_book->model.sheets[i].name;
            const QString problem = sheetNameProblem(name, others);
            if (!problem.isEmpty())
                refuse(QStringLiteral("Недопустимое имя листа \"%1\": %2").arg(name, problem));
            sheet.name = name;
            return {};
        }
        if (is(member, "Columns")) {
            if (kind == DispatchKind::Put)
                refuse(QStringLiteral("Свойство \"%1\" только для чтения").arg(member));
            expectArgs(args, 1, member);
            return objectResult(
                std::make_unique<ColumnObject>(m_book, m_sheet, int(index(args[0], MaxColumn, member))));
        }
        if (is(member, "Cells")) {
            expectArgs(args, 2, member);
            // Row first, then column, the order of the model's keys. The bounds are checked for
            // reads as well as writes.
            const auto at =
                std::make_pair(int(index(args[0], MaxRow, member)), int(index(args[1], MaxColumn, member)));
            if (kind != DispatchKind::Put) {
                // find() and not operator[], which would add an empty value to the map when a
                // blank cell is read; writeXlsx() would then refuse that value's type.
                const auto it = sheet.cells.find(at);
                return valueResult(it == sheet.cells.end() ? QVariant() : it->second);
            }
            setCell(sheet, at, value, member);
            return {};
        }
        unknownMember("Worksheet", member);
    }

private:
    static void setCell(SheetModel& sheet, std::pair<int, int> at, const QVariant& value,
                        const QString& member)
    {
        switch (value.metaType().id()) {
        // An empty variant clears the cell, the counterpart of the empty variant that reading a
        // blank cell returns.
        case QMetaType::UnknownType:
            sheet.cells.erase(at);
            return;
        case QMetaType::QString: {
            // A leading apostrophe is the application's mark of a typed text, not part of the value:
            // the rest is the cell's text, whatever it begins with. A text without one that the
            // application would take as a formula is kept as text here: the file's text cells are never
            // formulas.
            QString text = value.toString();
            // Just one apostrophe goes: "'=A1" is stored as "=A1", and "''x" as "'x".
            if (text.startsWith(u'\''))
                text.remove(0, 1);
            // Measured after the apostrophe is gone, so a marked text may arrive with 32768
            // characters and still fit.
            if (text.size() > MaxCellText)
                refuse(QStringLiteral("Текст ячейки длиннее %1 знаков").arg(MaxCellText));
            // An empty text leaves the cell empty, as in the application.
            if (text.isEmpty())
                sheet.cells.erase(at);
            else
                sheet.cells[at] = text;
            return;
        }
        case QMetaType::Bool:
            sheet.cells[at] = value.toBool();
            return;
        default:
            // Every number is stored as a 64-bit real, as the application stores it.
            sheet.cells[at] = number(value, member);
            return;
        }
    }

    std::shared_ptr<XlsxBook> m_book;
    qsizetype m_sheet;
};

// The sheets of one book as a list, reached by Worksheets or Sheets without an argument. Puts are
// refused before the name is looked at, since nothing here can be assigned.
class SheetsObject : public AutomationObject
{
public:
    explicit SheetsObject(std::shared_ptr<XlsxBook> book) : m_book(std::move(book)) {}

    AutomationResult invoke(DispatchKind kind, const QString& member, const QVariantList& args,
                            const QVariant&) override
    {
        if (kind == DispatchKind::Put)
            refuse(QStringLiteral("Свойство \"%1\" только для чтения").arg(member));
        if (is(member, "Count")) {
            expectArgs(args, 0, member);
            return valueResult(qint32(m_book->model.sheets.size()));
        }
        if (is(member, "Item")) {
            expectArgs(args, 1, member);
            // The index counts from 1 and SheetObject from 0, hence the subtraction; Item(1) is
            // sheets[0].
            return objectResult(std::make_unique<SheetObject>(
                m_book, index(args[0], m_book->model.sheets.size(), member) - 1));
        }
        unknownMember("Sheets", member);
    }

private:
    std::shared_ptr<XlsxBook> m_book;
};

// One workbook, which serves its sheets and nothing else.
class BookObject : public AutomationObject
{
public:
    explicit BookObject(std::shared_ptr<XlsxBook> book) : m_book(std::move(book)) {}

    AutomationResult invoke(DispatchKind kind, const QString& member, const QVariantList& args,
                            const QVariant&) override
    {
        // Both names lead to the same list, since the model has one kind of sheet. With an index
        // the sheet comes back directly, so Worksheets(1) equals Worksheets.Item(1).
        if (is(member, "Worksheets") || is(member, "Sheets")) {
            if (kind == DispatchKind::Put)
                refuse(QStringLiteral("Свойство \"%1\" только для чтения").arg(member));
            if (args.isEmpty())
                return objectResult(std::make_unique<SheetsObject>(m_book));
            expectArgs(args, 1, member);
            return objectResult(std::make_unique<SheetObject>(
                m_book, index(args[0], m_book->model.sheets.size(), member) - 1));
        }
        unknownMember("Workbook", member);
    }

private:
    std::shared_ptr<XlsxBook> m_book;
};

// Shared by Workbooks(i) and Workbooks.Item(i). index() throws before the vector is touched, so an
// out-of-range number ends in AutomationError.
std::unique_ptr<AutomationObject> bookAt(const XlsxAppState& app, const QVariant& i, const QString& member)
{
    return std::make_unique<BookObject>(app.books[size_t(index(i, qint64(app.books.size()), member) - 1)]);
}

// The list of open workbooks. It holds the application state, not a copy of the list, so a book
// added through one such object is seen by the others.
class BooksObject : public AutomationObject
{
public:
    explicit BooksObject(std::shared_ptr<XlsxAppState> app) : m_app(std::move(app)) {}

    AutomationResult invoke(DispatchKind kind, const QString& member, const QVariantList& args,
                            const QVariant&) override
    {
        if (kind == DispatchKind::Put)
            refuse(QStringLiteral("Свойство \"%1\" только для чтения").arg(member));
        if (is(member, "Add")) {
            expectArgs(args, 0, member);
            auto book = std::make_shared<XlsxBook>();
            // With SheetsInNewWorkbook at 3 the book gets Лист1, Лист2 and Лист3. The setting is
            // read here, so it must be put before Add, as ExcelNewBook() does.
            for (int i = 1; i <= m_app->sheetsInNewWorkbook; ++i)
                book->model.sheets.append(SheetModel{QStringLiteral("Лист%1").arg(i), {}, {}, {}});
            // Appended as not yet shown, so the next handlerFinished() delivers it if the
            // application is visible by then.
            m_app->books.push_back(book);
            return objectResult(std::make_unique<BookObject>(book));
        }
        if (is(member, "Count")) {
            expectArgs(args, 0, member);
            return valueResult(qint32(m_app->books.size()));
        }
        if (is(member, "Item")) {
            expectArgs(args, 1, member);
            return objectResult(bookAt(*m_app, args[0], member));
        }
        unknownMember("Workbooks", member);
    }

private:
    std::shared_ptr<XlsxAppState> m_app;
};

// The root object a client gets from create(). It has no data of its own, just the shared state,
// and a refused put leaves the earlier setting in place.
class AppObject : public AutomationObject
{
public:
    explicit AppObject(std::shared_ptr<XlsxAppState> app) : m_app(std::move(app)) {}

    AutomationResult invoke(DispatchKind kind, const QString& member, const QVariantList& args,
                            const QVariant& value) override
    {
        const bool put = kind == DispatchKind::Put;
        if (is(member, "Application")) {
            expectArgs(args, 0, member);
            if (put)
                refuse(QStringLiteral("Свойство \"%1\" только для чтения").arg(member));
            // A second object on the same state: ExcelStart() puts EnableEvents through it and
            // Visible through the first, and both land in one XlsxAppState.
            return objectResult(std::make_unique<AppObject>(m_app));
        }
        if (is(member, "Visible") || is(member, "EnableEvents")) {
            expectArgs(args, 0, member);
            // Visible decides whether handlerFinished() delivers the books. EnableEvents is kept
            // and read back but steers nothing here.
            bool& flag = is(member, "Visible") ? m_app->visible : m_app->enableEvents;
            if (!put)
                return valueResult(flag);
            flag = boolean(value, member);
            return {};
        }
        if (is(member, "SheetsInNewWorkbook")) {
            expectArgs(args, 0, member);
            if (!put)
                return valueResult(m_app->sheetsInNewWorkbook);
            const qint64 n = integer(value, member);
            if (n < 1 || n > 255)
                refuse(QStringLiteral("Число листов новой книги %1 вне пределов 1..255").arg(n));
            m_app->sheetsInNewWorkbook = int(n);
            return {};
        }
        if (is(member, "Workbooks")) {
            if (put)
                refuse(QStringLiteral("Свойство \"%1\" только для чтения").arg(member));
            // Without an argument the whole list is returned, for Add and Count; with one, the
            // book itself, as firstSheet() asks for it.
            if (args.isEmpty())
                return objectResult(std::make_unique<BooksObject>(m_app));
            expectArgs(args, 1, member);
            return objectResult(bookAt(*m_app, args[0], member));
        }
        unknownMember("Application", member);
    }

private:
    std::shared_ptr<XlsxAppState> m_app;
};

bool openWithDesktop(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

// The temporary folders of the workbooks handed to the spreadsheet program, and what they hold: the
// workbook and, beside it, its checksum as written.
const QString kTempFolderPrefix = QStringLiteral("zetra-xlsx-");
// Both constants are used by openInProgram() and by removeLeftoverWorkbooks(); folders made under
// an old value are no longer found once it changes.
const QString kChecksumSuffix = QStringLiteral(".sha256");

// The SHA-256 of the file as hex text, 64 characters, or an empty array when it cannot be read.
// Callers have to test for empty, since two failures would compare equal.
QByteArray fileChecksum(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return QByteArray();
    return hash.result().toHex();
}

} // namespace

XlsxServer::XlsxServer() : XlsxServer(Options{}) {}

XlsxServer::XlsxServer(Options options) : m_options(std::move(options))
{
    // Saving to a named file needs no spreadsheet program, so the registration test is replaced by
    // one that agrees, even if the caller supplied its own.
    if (!m_options.saveTo.isEmpty())
        m_options.programRegistered = [] { return true; };
    else if (!m_options.programRegistered)
        m_options.programRegistered = &spreadsheetProgramRegistered;
    if (!m_options.open)
        m_options.open = &openWithDesktop;
    if (m_options.tempRoot.isEmpty())
        m_options.tempRoot = QDir::tempPath();
}

XlsxServer::~XlsxServer() = default;

bool XlsxServer::isRegistered(const QString& progId) const
{
    // The name is compared first, so the probe, which by default starts a process, is not run for
    // another identifier.
    return progId.compare(QString::fromUtf16(ExcelProgId), Qt::CaseInsensitive) == 0 &&
           m_options.programRegistered();
}

std::unique_ptr<AutomationObject> XlsxServer::create(const QString& progId)
{
    if (!isRegistered(progId))
        refuse(QStringLiteral("Класс \"%1\" не зарегистрирован").arg(progId));
    // During a restart ExcelModule still holds its previous application here, so that one survives
    // this call and goes in a later prune().
    prune();
    auto app = std::make_shared<XlsxAppState>();
    m_apps.push_back(app);
    return std::make_unique<AppObject>(app);
}

// Has to be called once the client has finished filling its books, because a book is written as it
// stands at this moment. An error from one book leaves the loop at once; books after it are still
// unshown and are taken up by the next call.
void XlsxServer::handlerFinished()
{
    for (const auto& app : m_apps) {
        // Books of a hidden application wait: they are delivered by a later call if Visible is put
        // to true before the client lets go.
        if (!app->visible)
            continue;
        for (size_t b = 0; b < app->books.size(); ++b) {
            XlsxBook& book = *app->books[b];
            if (book.shown)
                continue;
            // Shown once, whatever happens below: a failure is reported once, not at every handler.
            book.shown = true;
            // The number is the book's place in its application, counted from 1, so the first book
            // becomes Книга1.xlsx.
            if (m_options.saveTo.isEmpty())
                openInProgram(book.model, b + 1);
            else
                writeXlsxWhole(book.model, m_options.saveTo);
        }
    }
    // Run after the loop because it erases from m_apps, which the loop walks through.
    prune();
}

void XlsxServer::openInProgram(const WorkbookModel& book, size_t number)
{
    // A new folder of the operator's own for each file: no name clashes with earlier exports, and
    // nobody else can read the journal or put a file in its place.
    QTemporaryDir dir(QDir(m_options.tempRoot).filePath(kTempFolderPrefix + QStringLiteral("XXXXXX")));
    if (!dir.isValid())
        throw InOutError(QStringLiteral("Временная папка в \"%1\" не создана: %2")
                             .arg(m_options.tempRoot, dir.errorString()));
    // The other program reads the file after this function has returned, so the folder must
    // outlive `dir`.
    dir.setAutoRemove(false);
    const QString path = dir.filePath(QStringLiteral("Книга%1.xlsx").arg(number));
    writeXlsx(book, path);
    // Written before the workbook is opened, while its bytes are still those made here; a later
    // edit then shows as a difference. If the checksum cannot be computed the file stays empty,
    // and the clean-up leaves such a folder alone.
    QFile checksum(path + kChecksumSuffix);
    if (!checksum.open(QIODevice::WriteOnly) || checksum.write(fileChecksum(path)) < 0 || !checksum.flush())
        qCWarning(lcStation) << "no checksum beside" << path << "; it stays after the program ends";
    checksum.close();
    // The workbook stays on disk when this fails, and the message gives its path, so the operator
    // can still open it by hand.
    if (!m_options.open(QUrl::fromLocalFile(path)))
        throw InOutError(
            QStringLiteral("Книга \"%1\" не открыта: нет программы для электронных таблиц").arg(path));
}

void XlsxServer::prune()
{
    // An application nobody refers to any more and with nothing left to show is gone.
    std::erase_if(m_apps, [](const std::shared_ptr<XlsxAppState>& app) {
        // The server's own pointer counts as one, so anything above that is a client's object.
        if (app.use_count() > 1)
            return false;
        // A hidden application without clients can no longer be made visible, so it goes together
        // with its undelivered books.
        if (!app->visible)
            return true;
        // Also true for an application without books. One with an unshown book is kept, so that
        // handlerFinished() can still deliver it.
        return std::all_of(app->books.begin(), app->books.end(), [](const auto& b) { return b->shown; });
    });
}

bool spreadsheetProgramRegistered()
{
    // Without the desktop's MIME tool nothing can say which program opens a workbook.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return false;
    // Asks which desktop entry handles .xlsx files. The call blocks for up to 3 s to start, 5 s to
    // finish and 1 s after a kill, about 9 s at worst, and the answer is not cached.
    QProcess p;
    p.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"),
                      QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")});
    if (!p.waitForStarted(3000))
        return false;
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    // A clean exit is not enough: with no program assigned the tool may print nothing, so some
    // output is required too.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
           !p.readAllStandardOutput().trimmed().isEmpty();
}

// Deletes a folder only if it looks exactly as openInProgram() left it: one workbook, its
// checksum, and bytes that still match. Anything different is passed over, because it may hold the
// operator's work.
void removeLeftoverWorkbooks(const QString& tempRoot, const QDateTime& writtenBefore)
{
    static const QRegularExpression workbookName(QStringLiteral("^Книга\\d+\\.xlsx$"));
    const QDir root(tempRoot);
    const QFileInfoList folders =
        root.entryInfoList({kTempFolderPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : folders) {
        // A link could lead to a folder elsewhere, whose files would then be deleted.
        if (folder.isSymLink())
            continue;
        const QDir dir(folder.filePath());
        const QFileInfoList entries =
            dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // Hidden and system entries are counted as well, so a lock file that a program keeps
        // beside an open workbook makes three and the folder stays.
        if (entries.size() != 2)
            continue;
        const QFileInfo& first = entries[0];
        const QFileInfo& second = entries[1];
        // The listing order is not relied on: the entry without the checksum suffix is taken as
        // the workbook and the other as its checksum. The test below then requires a matching
        // pair, such as Книга1.xlsx with Книга1.xlsx.sha256.
        const QFileInfo& workbook = first.fileName().endsWith(kChecksumSuffix) ? second : first;
        const QFileInfo& checksum = &workbook == &first ? second : first;
        if (!workbookName.match(workbook.fileName()).hasMatch() ||
            checksum.fileName() != workbook.fileName() + kChecksumSuffix)
            continue;
        // A workbook changed exactly at the limit is kept; it has to be older. Links are refused
        // here too, since isFile() follows them.
        if (!workbook.isFile() || workbook.isSymLink() || !checksum.isFile() || checksum.isSymLink() ||
            workbook.lastModified() >= writtenBefore)
            continue;
        QFile written(checksum.filePath());
        if (!written.open(QIODevice::ReadOnly))
            continue;
        // More than the 64 characters of a checksum, so a longer file does not match by its
        // beginning.
        const QByteArray expected = written.read(128).trimmed();
        written.close();
        // Empty is tested first: an unreadable workbook also gives an empty checksum, and the two
        // would otherwise count as equal.
        if (expected.isEmpty() || fileChecksum(workbook.filePath()) != expected)
            continue;
        // Stops at the first failure. rmdir() removes only an empty folder, so a file that
        // appeared since the listing keeps the folder in place.
        if (QFile::remove(workbook.filePath()) && QFile::remove(checksum.filePath()) &&
            root.rmdir(folder.fileName()))
            qCInfo(lcStation) << "removed the workbook an earlier export left:" << workbook.filePath();
    }
}
