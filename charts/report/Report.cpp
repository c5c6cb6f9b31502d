/*
 * Turns a loaded template, its datasets and a variable handler into finished pages. prepare()
 * checks the datasets, then runs a fresh Layout for each pass, feeding the page count of one pass
 * into the next. Within a pass, run() sends bands to printBand(), which has layBand() expand
 * variables and measure text, decides on page breaks, and has place() move the result onto the
 * current page. estimatedPages() repeats the page-break rules with designed heights only, so a
 * change to those rules in Layout has to be made there as well.
 */
#include "charts/report/Report.h"

#include "charts/report/NumberPattern.h"
#include "charts/report/ReportErrors.h"
#include "charts/report/TemplateReader.h"
#include "charts/report/TextBlock.h"
#include "common/NumberText.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zetra::report {

namespace {

// Slack for position comparisons, so that rounding in summed heights does not push out a band that
// exactly fills the page.
constexpr double kEpsilon = 1e-6;
// The most passes preparation makes. It makes the template's count, and more while the page count a
// pass used for [TOTALPAGES] is not the count it produced (a total of more digits that wraps a line);
// a template whose count never settles keeps the last pass.
constexpr int kMaxPasses = 4;

// Other types, bool and strings among them, are not numbers here, so valueText() ignores the
// object's number pattern for them.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool isReal(const QVariant& v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// One pass of laying the report out.
class Layout
{
public:
    // The template, datasets and handler are held by reference and must outlive the Layout;
    // prepare() uses it as a temporary within one expression.
    Layout(const ReportTemplate& t, const QHash<QString, ReportDataset*>& datasets,
           const VariableHandler& handler, int totalPages)
        : m_t(t), m_datasets(datasets), m_handler(handler), m_totalPages(totalPages),
          m_pageSize(t.page.sizeUnits()), m_footer(t.findBand(BandKind::PageFooter))
    {
        m_contentTop = t.page.margins.top();
        m_contentBottom = m_pageSize.height() - t.page.margins.bottom() - (m_footer ? m_footer->height : 0);
    }

    QList<Page> run()
    {
        if (const Band* title = m_t.findBand(BandKind::ReportTitle))
            printBand(*title, 0);
        for (const Band& band : m_t.bands) {
            if (band.kind != BandKind::MasterData)
                continue;
            // prepare() has already rejected a missing dataset, so the pointer is used without a
            // check.
            ReportDataset* dataset = m_datasets.value(band.dataset);
            for (int r = 0; r < dataset->recordCount; ++r) {
                // Set before the band is laid out, because the variable handler is called during
                // layout and can read recNo to pick the record. It keeps the last record's number
                // after the run.
                dataset->recNo = r;
                printBand(band, r + 1);
            }
        }
        if (!m_pageOpen)
            openPage(); // even a report with nothing in it is one page with its footer
        closePage();
        return m_pages;
    }

private:
    struct LaidBand
    {
        QList<PageItem> items; // y relative to the band's top
        double height = 0;
    };

    void printBand(const Band& band, int line)
    {
        if (!m_pageOpen || m_breakPending)
            openPage();
        LaidBand laid = layBand(band, line);
        // A band that does not fit goes to the next page, unless it is the first on its page: then no
        // page would hold it, and it is printed here, cut at the page's end.
        if (m_y + laid.height > m_contentBottom + kEpsilon && m_bandsOnPage > 0) {
            // The first layout was made while the old page was current, so its [PAGE#] would be
            // one too low. Laying the band out again corrects that, and means the handler can be
            // asked twice for the same record.
            openPage();
            laid = layBand(band, line);
        }
        place(laid, m_y);
        m_y += laid.height;
        ++m_bandsOnPage;
        // The break is only noted here and carried out by the next band, so a last band with
        // newPageAfter leaves no empty page behind it.
        if (band.newPageAfter)
            m_breakPending = true;
    }

    void openPage()
    {
        if (m_pageOpen)
            closePage();
        Page page;
        page.number = int(m_pages.size()) + 1;
        m_pages.append(page);
        m_pageOpen = true;
        m_breakPending = false;
        m_bandsOnPage = 0;
        m_y = m_contentTop;
    }

    void closePage()
    {
        if (m_footer) {
            // The footer is laid out while its page is still the last in m_pages, which is where
            // [PAGE#] takes its number from. Subtracting the laid height, not the designed one,
            // keeps its lower edge on the bottom margin when its text grows.
            const LaidBand laid = layBand(*m_footer, 0);
            place(laid, m_pageSize.height() - m_t.page.margins.bottom() - laid.height);
        }
        m_pageOpen = false;
    }

    void place(const LaidBand& laid, double top)
    {
        Page& page = m_pages.last();
        // Each item is copied because the laid band is const. Box and baselines are both relative
        // to the band, so they have to move by the same amount.
        for (PageItem item : laid.items) {
            item.box.translate(0, top);
            for (TextLine& l : item.lines)
                l.baseline.ry() += top;
            page.items.append(std::move(item));
        }
    }

    // Works in three steps: expand and measure each object and note its growth, work out how far
    // growing objects push the others down, then fix the boxes and place the text lines in them.
    // Lines come last because they depend on the final box. Items keep the template's object
    // order, which is also the drawing order.
    LaidBand layBand(const Band& band, int line)
    {
        const qsizetype n = band.objects.size();
        QList<PageItem> items(n);
        QList<TextBlock> blocks(n);
        QList<double> growth(n, 0.0);
        for (qsizetype i = 0; i < n; ++i) {
            const ReportObject& o = band.objects[i];
            PageItem& item = items[i];
            item.name = o.name;
            item.band = band.name;
            item.line = line;
            item.box = o.box.translated(0, -band.top);
            item.fill = (line % 2 == 1 && o.oddLineFill.isValid()) ? o.oddLineFill : o.fill;
            item.frame = o.frame;
            item.font = o.font;
            item.alignment = o.alignment;
            if (o.kind == ObjectKind::Picture) {
                item.kind = ItemKind::Picture;
                item.picture = o.picture;
                item.keepAspect = o.keepAspect;
                continue;
            }
            item.kind = ItemKind::Text;
            item.text = expand(o, line);
            blocks[i] = layoutText(item.text, o.font, o.box.width() - 2 * kTextInset, o.wordWrap);
            item.lineHeight = blocks[i].lineHeight;
            if (o.stretch && !blocks[i].fits(o.box.height()))
                growth[i] = std::max(0.0, blocks[i].height() - o.box.height());
        }

        // An object that grew pushes down every object that begins at or below its designed bottom,
        // by its own growth plus what pushed it; taken from the top so pushes add up.
        QList<qsizetype> order(n);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            return band.objects[a].box.top() < band.objects[b].box.top();
        });
        // The largest push wins, so objects side by side do not add up while stacked ones do. Say
        // A spans 0 to 10 and grows by 5, B spans 10 to 20 and grows by 3, and C starts at 20. B
        // moves by 5; C moves by the larger of 0 + 5 from A and 5 + 3 from B, which is 8.
        QList<double> shift(n, 0.0);
        for (qsizetype k = 0; k < n; ++k) {
            const qsizetype i = order[k];
            for (qsizetype m = 0; m < k; ++m) {
                const qsizetype j = order[m];
                if (growth[j] > 0 && band.objects[j].box.bottom() <= band.objects[i].box.top() + kEpsilon)
                    shift[i] = std::max(shift[i], shift[j] + growth[j]);
            }
        }

        LaidBand laid;
        laid.height = band.height;
        for (qsizetype i = 0; i < n; ++i) {
            PageItem& item = items[i];
            item.box.translate(0, shift[i]);
            item.box.setHeight(item.box.height() + growth[i]);
            if (item.kind == ItemKind::Text)
                item.lines = placeText(blocks[i], item.box, item.alignment);
            // Free space under the objects absorbs growth first: in a band 30 high, a box ending
            // at 20 that grows by 5 ends at 25 and the band stays 30.
            laid.height = std::max(laid.height, item.box.bottom());
        }
        laid.items = std::move(items);
        return laid;
    }

    // Scans once from left to right and appends values straight to the output, so brackets inside
    // a value are not expanded again. In "[[X]" the first name found would be "[X", so one bracket
    // is copied as text, the scan resumes at the second, and [X] is then replaced.
    QString expand(const ReportObject& o, int line)
    {
        const QString& text = o.text;
        QString out;
        qsizetype i = 0;
        while (i < text.size()) {
            const qsizetype open = text.indexOf(u'[', i);
            const qsizetype close = open < 0 ? -1 : text.indexOf(u']', open + 1);
            // Without a complete pair of brackets ahead, the rest of the text is literal.
            if (open < 0 || close < 0) {
                out += QStringView(text).mid(i);
                break;
            }
            const QString name = text.mid(open + 1, close - open - 1);
            if (name.isEmpty() || name.contains(u'[')) {
                // Not a variable: the bracket is text. Go on after it.
                out += QStringView(text).mid(i, open + 1 - i);
                i = open + 1;
                continue;
            }
            out += QStringView(text).mid(i, open - i);
            out += valueText(o, name, line);
            i = close + 1;
        }
        return out;
    }

    // The engine's own names are tested first, so the handler is not asked for them and cannot
    // override them.
    QString valueText(const ReportObject& o, const QString& name, int line)
    {
        QVariant value;
        if (name == QLatin1String("PAGE#"))
            value = m_pages.isEmpty() ? 0 : m_pages.last().number;
        else if (name == QLatin1String("TOTALPAGES"))
            value = m_totalPages;
        else if (name == QLatin1String("LINE#"))
            value = line;
        else if (m_handler)
            m_handler(name, value);
        // One variable left without a value ends the whole preparation; no partial report is
        // returned.
        if (!value.isValid())
            throw ReportError(
                QStringLiteral("Переменная [%1] в объекте %2 не имеет значения").arg(name, o.name));
        if (isNumber(value)) {
            const double v = value.toDouble();
            // The pattern applies to integers too: 5 under "0.00" gets two decimals. Without a
            // pattern only reals take the general format.
            if (!o.numberFormat.isEmpty())
                return formatNumberPattern(v, o.numberFormat, o.decimalSeparator);
            return isReal(value) ? formatGeneral(v) : value.toString();
        }
        return value.toString();
    }

    const ReportTemplate& m_t;
    const QHash<QString, ReportDataset*>& m_datasets;
    const VariableHandler& m_handler;
    const int m_totalPages;
    const QSizeF m_pageSize;
    const Band* m_footer;
    double m_contentTop = 0;
    double m_contentBottom = 0;

    QList<Page> m_pages;
    bool m_pageOpen = false;
    bool m_breakPending = false;
    int m_bandsOnPage = 0;
    double m_y = 0;
};

} // namespace

void Report::addDataset(const QString& name, ReportDataset* dataset)
{
    // Adding a name again replaces the earlier pointer. The dataset has to stay alive for as long
    // as the report may use it.
    m_datasets.insert(name, dataset);
}

void Report::loadTemplate()
{
    m_template.reset();
    m_template = readTemplate(ReportXML);
}

ReportTemplate& Report::reportTemplate()
{
    if (!m_template)
        throw ReportError(QStringLiteral("Шаблон отчета не загружен"));
    return *m_template;
}

// The pointer leads into the loaded template, so the next loadTemplate() invalidates it.
ReportObject* Report::findObject(const QString& name)
{
    return m_template ? m_template->findObject(name) : nullptr;
}

qint64 Report::estimatedPages()
{
    const ReportTemplate& t = reportTemplate();
    const Band* footer = t.findBand(BandKind::PageFooter);
    const double top = t.page.margins.top();
    const double bottom =
        t.page.sizeUnits().height() - t.page.margins.bottom() - (footer ? footer->height : 0);
    // The page breaks of Layout, a run of equal bands at a time.
    qint64 pages = 0;
    bool pageOpen = false;
    bool breakPending = false;
    qint64 bandsOnPage = 0;
    double y = 0;
    const auto openPage = [&] {
        ++pages;
        pageOpen = true;
        breakPending = false;
        bandsOnPage = 0;
        y = top;
    };
    // Places bands in runs instead of one by one, so the work grows with the number of pages
    // rather than records, unless the band forces a break after itself. A count of zero or less
    // prints nothing.
    const auto print = [&](const Band& band, qint64 count) {
        while (count > 0) {
            if (!pageOpen || breakPending)
                openPage();
            if (y + band.height > bottom + kEpsilon && bandsOnPage > 0)
                openPage();
            // As many as the rest of the page holds; the first on a page is printed whatever its height.
            qint64 fit = count;
            // A band with newPageAfter goes one at a time, since each one ends its page. A band of
            // no height takes no room, so the whole count fits at once and the division by zero is
            // avoided.
            if (band.newPageAfter)
                fit = 1;
            else if (band.height > 0)
                fit = std::clamp<qint64>(qint64(std::floor((bottom + kEpsilon - y) / band.height)), 1, count);
            y += double(fit) * band.height;
            bandsOnPage += fit;
            count -= fit;
            if (band.newPageAfter)
                breakPending = true;
        }
    };
    if (const Band* title = t.findBand(BandKind::ReportTitle))
        print(*title, 1);
    for (const Band& band : t.bands) {
        if (band.kind != BandKind::MasterData)
            continue;
        const ReportDataset* dataset = m_datasets.value(band.dataset);
        print(band, dataset ? dataset->recordCount : 0);
    }
    // Matches run(), which opens a page even when there is no band to print.
    return std::max<qint64>(pages, 1);
}

PreparedReport Report::prepare()
{
    const ReportTemplate& t = reportTemplate();
    // Checked before any layout starts, because run() relies on each data band having a dataset.
    for (const Band& band : t.bands) {
        if (band.kind != BandKind::MasterData)
            continue;
        const ReportDataset* dataset = m_datasets.value(band.dataset);
        if (!dataset)
            throw ReportError(QStringLiteral("Полоса %1: нет набора данных %2").arg(band.name, band.dataset));
        if (dataset->recordCount < 0)
            throw ReportError(
                QStringLiteral("Набор данных %1: отрицательное число записей").arg(band.dataset));
    }

    QList<Page> pages;
    int total = 0;
    const int passes = std::clamp(t.page.passes, 1, kMaxPasses);
    // The first pass works with a total of 0 and yields at least one page, so it never counts as
    // settled and a second pass always follows. A 12-page report asking for one pass prints 0 as
    // its total in the first, 12 in the second, and stops there if that again makes 12 pages. The
    // handler is asked for its variables anew in each pass, so its answers should not depend on
    // how often it is called.
    for (int pass = 1; pass <= kMaxPasses; ++pass) {
        pages = Layout(t, m_datasets, OnGetValue, total).run();
        const bool settled = int(pages.size()) == total;
        total = int(pages.size());
        if (pass >= passes && settled)
            break;
    }

    PreparedReport prepared;
    prepared.name = t.name;
    prepared.pageSize = t.page.pageSize();
    prepared.landscape = t.page.landscape;
    prepared.pageSizeUnits = t.page.sizeUnits();
    prepared.printerName = t.page.printerName;
    prepared.pages = std::move(pages);
    return prepared;
}

} // namespace zetra::report
