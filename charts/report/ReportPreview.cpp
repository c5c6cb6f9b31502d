/*
 * Shows a prepared report in a dialog, one page at a time, and starts printing and PDF saving from
 * it. The current page, the zoom and the zoom mode are the shared state: slots change them and
 * then call applyZoom, which passes page and zoom to PageView and brings the controls into line.
 * In the two fitting modes the zoom is worked out again whenever the dialog is resized or shown,
 * while a fixed zoom stays. PageView draws with the same paintPage that the printer and the PDF
 * use.
 */
#include "charts/report/ReportPreview.h"

#include "charts/report/ReportPainter.h"
#include "common/Guard.h"
#include "common/Prompts.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace zetra::report {

namespace {

constexpr int kPageMargin = 12; // grey space around the page, in screen pixels
constexpr int kFitItems = 2;    // the zoom box lists "whole page" and "page width" before the steps

// Turns a document name into a suggested file name: characters that file systems reserve and
// control characters become underscores, so "a/b: c" gives "a_b_ c.pdf". A name that is blank
// after trimming gets a default one.
QString fileNameFor(const QString& documentName)
{
    QString name = documentName.trimmed();
    for (QChar& c : name)
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 32)
            c = u'_';
    return (name.isEmpty() ? QStringLiteral("Отчет") : name) + QStringLiteral(".pdf");
}

} // namespace

// Paints the current page at the preview's zoom on a grey ground.
class PageView : public QWidget
{
public:
    PageView(const PreparedReport& report, QWidget* parent) : QWidget(parent), m_report(report)
    {
        // Qt then does not clear the widget before painting, so paintEvent has to cover the whole
        // rectangle itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAccessibleName(QStringLiteral("Страница отчета"));
    }

    // Sizes the widget to the page plus its margin on each side: a page of 793 by 1123 pixels
    // gives 817 by 1147. The explicit update is needed because turning to another page at the same
    // zoom leaves the size as it was, and resize alone would not repaint.
    void show(int page, double zoom)
    {
        m_page = page;
        m_zoom = zoom;
        resize(pixelSize(zoom) + QSize(2 * kPageMargin, 2 * kPageMargin));
        update();
    }

    // The page's size on this screen at a zoom.
    QSize pixelSize(double zoom) const
    {
        // Screen pixels per layout unit: zoom 1.5 on a 120 dpi screen gives 1.5 * 120 / 96 =
        // 1.875. Each side is kept at 1 pixel or more, so fitZoom can divide by it.
        const double perUnit = zoom * logicalDpiX() / kUnitsPerInch;
        return QSize(std::max(1, int(std::lround(m_report.pageSizeUnits.width() * perUnit))),
                     std::max(1, int(std::lround(m_report.pageSizeUnits.height() * perUnit))));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        // Uses the same pixelSize as show, so the sheet and its margins fill the widget exactly.
        // The shadow's offset of 3 pixels stays inside the margin.
        const QRect page(QPoint(kPageMargin, kPageMargin), pixelSize(m_zoom));
        p.fillRect(page.translated(3, 3), QColor(0, 0, 0, 60));
        p.fillRect(page, Qt::white);
        // For a report without pages paintPage returns at once, and the blank white sheet remains.
        paintPage(p, m_report, m_page, page);
    }

private:
    // A reference to the dialog's own report, so the view must not paint after that report is
    // gone.
    const PreparedReport& m_report;
    int m_page = 0;
    double m_zoom = 1;
};

// The steps must stay in ascending order: zoomIn takes the first larger one, zoomOut the last
// smaller one, and setZoom uses the two ends as limits. The zoom box lists them in this order too.
const QList<double>& ReportPreview::zoomSteps()
{
    static const QList<double> steps{0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
    return steps;
}

ReportPreview::ReportPreview(PreparedReport report, Prompts& prompts, QWidget* parent)
    : QDialog(parent), m_report(std::move(report)), m_prompts(prompts)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    // Navigation shows arrows only, zoom a sign, the rest their words; every button keeps its full
    // text as tooltip and accessible name.
    auto* bar = new QToolBar(this);
    // Appends to the toolbar, so the order of the calls below is the order on screen. An action
    // without an icon shows text whatever look is asked for, and shortText replaces only the words
    // on the button.
    auto action = [bar](const QString& text, const QIcon& icon, const QKeySequence& key,
                        Qt::ToolButtonStyle look = Qt::ToolButtonIconOnly,
                        const QString& shortText = QString()) {
        QAction* a = bar->addAction(icon, text);
        a->setToolTip(text);
        if (!shortText.isEmpty())
            a->setIconText(shortText);
        if (!key.isEmpty())
            a->setShortcut(key);
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a))) {
            button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : look);
            button->setAccessibleName(text);
        }
        return a;
    };

    actPrint = action(QStringLiteral("Печать"), QIcon(), QKeySequence::Print);
    actSavePdf = action(QStringLiteral("Сохранить в PDF"), style()->standardIcon(QStyle::SP_DialogSaveButton),
                        QKeySequence::Save, Qt::ToolButtonTextBesideIcon);
    bar->addSeparator();
    actFirst = action(QStringLiteral("Первая страница"), style()->standardIcon(QStyle::SP_MediaSkipBackward),
                      QKeySequence::MoveToStartOfDocument);
    actPrevious = action(QStringLiteral("Предыдущая страница"), style()->standardIcon(QStyle::SP_ArrowBack),
                         QKeySequence::MoveToPreviousPage);
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setAccessibleName(QStringLiteral("Номер страницы"));
    // The box counts from 1 while m_page counts from 0. An empty report still gets the valid range
    // 1 to 1.
    m_pageBox->setRange(1, std::max(1, pageCount()));
    bar->addWidget(m_pageBox);
    m_pageCountLabel = new QLabel(bar);
    bar->addWidget(m_pageCountLabel);
    actNext = action(QStringLiteral("Следующая страница"), style()->standardIcon(QStyle::SP_ArrowForward),
                     QKeySequence::MoveToNextPage);
    actLast = action(QStringLiteral("Последняя страница"), style()->standardIcon(QStyle::SP_MediaSkipForward),
                     QKeySequence::MoveToEndOfDocument);
    bar->addSeparator();
    actZoomOut = action(QStringLiteral("Уменьшить"), QIcon(), QKeySequence::ZoomOut, Qt::ToolButtonTextOnly,
                        QStringLiteral("−"));
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setAccessibleName(QStringLiteral("Масштаб"));
    m_zoomBox->addItem(QStringLiteral("Страница целиком"));
    m_zoomBox->addItem(QStringLiteral("По ширине"));
    for (double step : zoomSteps())
        m_zoomBox->addItem(QStringLiteral("%1 %").arg(std::lround(step * 100)));
    bar->addWidget(m_zoomBox);
    actZoomIn = action(QStringLiteral("Увеличить"), QIcon(), QKeySequence::ZoomIn, Qt::ToolButtonTextOnly,
                       QStringLiteral("+"));
    bar->addSeparator();
    actClose = action(QStringLiteral("Закрыть"), style()->standardIcon(QStyle::SP_DialogCloseButton),
                      QKeySequence(), Qt::ToolButtonTextBesideIcon);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // Must be given the member: the constructor's parameter has been moved from and ends with the
    // constructor.
    m_view = new PageView(m_report, m_scroll);
    m_scroll->setWidget(m_view);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);

    // Connected only once the controls exist, since the page and zoom slots end in updateControls,
    // which uses the actions, the page box, the label and the zoom box.
    connect(actFirst, &QAction::triggered, this, &ReportPreview::firstPage);
    connect(actPrevious, &QAction::triggered, this, &ReportPreview::previousPage);
    connect(actNext, &QAction::triggered, this, &ReportPreview::nextPage);
    connect(actLast, &QAction::triggered, this, &ReportPreview::lastPage);
    connect(actZoomIn, &QAction::triggered, this, &ReportPreview::zoomIn);
    connect(actZoomOut, &QAction::triggered, this, &ReportPreview::zoomOut);
    connect(actPrint, &QAction::triggered, this, &ReportPreview::print);
    connect(actSavePdf, &QAction::triggered, this, &ReportPreview::savePdf);
    connect(actClose, &QAction::triggered, this, &QDialog::accept);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int n) { setCurrentPage(n - 1); });
    // Entry 5 is 5 - 2 = 3 in zoomSteps, which is 100 %. The activated signal comes from the
    // user's choice only, so updateControls can set the index without starting a zoom.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) {
        if (index == 0)
            fitPage();
        else if (index == 1)
            fitWidth();
        else
            setZoom(zoomSteps()[index - kFitItems]);
    });

    // Room for a page at its real size where the screen allows.
    const QSize page = m_view->pixelSize(1.0);
    // A page of 793 by 1123 pixels asks for 857 by 1227; width and height are then each cut to 90
    // % of the free screen.
    QSize wanted(page.width() + 2 * kPageMargin + 40, page.height() + 2 * kPageMargin + 80);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableSize() * 0.9);
    resize(wanted);

    // A first value to match the initial PageWidth mode. The layout has not given the viewport its
    // real size yet, so showEvent computes it again.
    m_zoom = fitZoom(false);
    applyZoom();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::setCurrentPage(int index)
{
    // An empty report clamps to 0; the inner max keeps the upper limit from falling below the
    // lower one, which std::clamp does not allow.
    index = std::clamp(index, 0, std::max(0, pageCount() - 1));
    // Nothing is emitted when the page stays the same, but the controls are still refreshed.
    if (index == m_page)
        return updateControls();
    m_page = index;
    applyZoom();
    m_scroll->verticalScrollBar()->setValue(0);
    emit currentPageChanged(m_page);
}

void ReportPreview::setZoom(double zoom)
{
    // Leaving the fitting modes keeps later resizing from overriding the chosen zoom.
    m_mode = ZoomMode::Fixed;
    m_zoom = std::clamp(zoom, zoomSteps().front(), zoomSteps().back());
    applyZoom();
}

void ReportPreview::zoomIn()
{
    // From a fitted zoom of 0.6 this goes to 0.75. The tolerance keeps a zoom that already equals
    // a step, give or take rounding, from choosing that step again.
    for (double step : zoomSteps())
        if (step > m_zoom + 1e-9)
            return setZoom(step);
    setZoom(zoomSteps().back());
}

void ReportPreview::zoomOut()
{
    // Walks the steps backwards, so 0.6 goes to 0.5, the nearest smaller step.
    for (auto it = zoomSteps().rbegin(); it != zoomSteps().rend(); ++it)
        if (*it < m_zoom - 1e-9)
            return setZoom(*it);
    setZoom(zoomSteps().front());
}

void ReportPreview::fitWidth()
{
    m_mode = ZoomMode::PageWidth;
    m_zoom = fitZoom(false);
    applyZoom();
}

void ReportPreview::fitPage()
{
    m_mode = ZoomMode::WholePage;
    m_zoom = fitZoom(true);
    applyZoom();
}

double ReportPreview::fitZoom(bool wholePage) const
{
    const QSize page = m_view->pixelSize(1.0);
    // The viewport less the margins, and less a vertical scroll bar's width for page width.
    const QSize room = m_scroll->viewport()->size() - QSize(2 * kPageMargin, 2 * kPageMargin);
    const int bar = wholePage ? 0 : m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // A page of 793 by 1123 in a room of 976 by 676 gives min(1.23, 0.60) = 0.60 for the whole
    // page.
    double zoom = double(room.width() - bar) / page.width();
    if (wholePage)
        zoom = std::min(zoom, double(room.height()) / page.height());
    // The lower limit is 0.1, below the smallest step, so that large pages can still fit; it also
    // catches a viewport smaller than the margins, where the room is negative.
    return std::clamp(zoom, 0.1, zoomSteps().back());
}

void ReportPreview::applyZoom()
{
    // Callers set m_page, m_zoom and m_mode first; this only carries them to the view and the
    // controls.
    m_view->show(m_page, m_zoom);
    updateControls();
}

void ReportPreview::updateControls()
{
    const int n = pageCount();
    actFirst->setEnabled(m_page > 0);
    actPrevious->setEnabled(m_page > 0);
    actNext->setEnabled(m_page + 1 < n);
    actLast->setEnabled(m_page + 1 < n);
    actZoomIn->setEnabled(m_zoom < zoomSteps().back() - 1e-9);
    actZoomOut->setEnabled(m_zoom > zoomSteps().front() + 1e-9);
    actPrint->setEnabled(n > 0);
    actSavePdf->setEnabled(n > 0);
    {
        // Without the blocker, setValue would emit valueChanged and lead back through
        // setCurrentPage into this method.
        const QSignalBlocker block(m_pageBox);
        m_pageBox->setValue(m_page + 1);
    }
    m_pageCountLabel->setText(QStringLiteral(" из %1 ").arg(n));
    // Stays -1 for a fixed zoom that is no step, such as 1.1, which has no entry in the list.
    int item = -1;
    if (m_mode == ZoomMode::WholePage)
        item = 0;
    else if (m_mode == ZoomMode::PageWidth)
        item = 1;
    else
        for (qsizetype i = 0; i < zoomSteps().size(); ++i)
            if (std::abs(zoomSteps()[i] - m_zoom) < 1e-9)
                item = int(i) + kFitItems;
    if (item < 0) {
        m_zoomBox->setEditable(true);
        m_zoomBox->setEditText(QStringLiteral("%1 %").arg(std::lround(m_zoom * 100)));
    } else {
        m_zoomBox->setEditable(false);
        m_zoomBox->setCurrentIndex(item);
    }
}

void ReportPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Only the view inside the scroll area is resized here, not the dialog, so this does not
    // trigger itself.
    if (m_mode != ZoomMode::Fixed) {
        m_zoom = fitZoom(m_mode == ZoomMode::WholePage);
        applyZoom();
    }
}

void ReportPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // By now the layout has been applied, so the viewport size is the real one.
    if (m_mode != ZoomMode::Fixed) {
        m_zoom = fitZoom(m_mode == ZoomMode::WholePage);
        applyZoom();
    }
}

void ReportPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, m_report);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, std::max(1, pageCount()));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // printReport narrows its output for PageRange only, so "current page" is turned into a range
    // of one: m_page 4 becomes 5 to 5.
    if (printer.printRange() == QPrinter::CurrentPage) {
        printer.setFromTo(m_page + 1, m_page + 1);
        printer.setPrintRange(QPrinter::PageRange);
    }
    guarded(m_prompts, [&] { printReport(m_report, printer); });
}

void ReportPreview::savePdf()
{
    FileDialogSpec request;
    request.title = QStringLiteral("Сохранить отчет в PDF");
    request.defaultSuffix = QStringLiteral("pdf");
    request.filters = QStringList{QStringLiteral("Документ PDF (*.pdf)"), QStringLiteral("Все файлы (*)")};
    // Only a suggestion for the dialog; the name that comes back is used as it is, and an empty
    // one ends the action without writing.
    request.fileName = fileNameFor(m_report.name);
    const QString name = m_prompts.askSaveFileName(request);
    if (name.isEmpty())
        return;
    guarded(m_prompts, [&] { writePdf(m_report, name); });
}

} // namespace zetra::report
