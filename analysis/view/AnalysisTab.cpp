/*
 * Turns the values delivered by a source function into labels, a grid of figures, plots and a PDF
 * page. A change goes through markStale, which queues refresh while the tab is visible; showEvent
 * and saveClick call refresh directly. refresh calls the source, keeps the result in m_analysis
 * and hands over to showAnalysis, which fills the widgets and stores the title, value title and
 * note. saveClick builds the page from these same members, and the plots point at m_analysis
 * instead of holding a copy.
 */
#include "analysis/view/AnalysisTab.h"

#include "analysis/AnalysisText.h"
#include "analysis/view/AnalysisPdf.h"
#include "analysis/view/AnalysisPlots.h"
#include "common/Clock.h"
#include "common/Guard.h"
#include "common/Prompts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Sized in pixels, not points, so the text does not outgrow the 17-pixel rows and the 185-pixel
// column at another screen DPI.
QFont arial(int pixels, bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The file name offered for the page: the moment it was made, as journal files are named.
QString proposedName(const QDateTime& now)
{
    // Hyphens stand in the time because Windows allows no colon in a file name: 14:05:09 becomes
    // 14-05-09.
    return QStringLiteral("Анализ %1.pdf").arg(now.toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")));
}

} // namespace

AnalysisTab::AnalysisTab(Prompts& prompts, Clock& clock, QWidget* parent)
    : QWidget(parent), m_prompts(prompts), m_clock(clock)
{
    setObjectName(QStringLiteral("analysisTab"));
    setFont(arial(12));

    lbSource = new QLabel(this);
    lbSource->setObjectName(QStringLiteral("lbSource"));
    lbSource->setFont(arial(12, true));
    lbSource->setWordWrap(true);

    lbWarnings = new QLabel(this);
    lbWarnings->setObjectName(QStringLiteral("lbWarnings"));
    lbWarnings->setWordWrap(true);
    // A copy of the label's own palette is changed and set back, so only the text colour differs.
    QPalette warningPalette = lbWarnings->palette();
    warningPalette.setColor(QPalette::WindowText, QColor(200, 0, 0));
    lbWarnings->setPalette(warningPalette);
    lbWarnings->setFont(arial(12, true));

    grFigures = new QTableWidget(0, 2, this);
    grFigures->setObjectName(QStringLiteral("grFigures"));
    grFigures->horizontalHeader()->hide();
    grFigures->verticalHeader()->hide();
    grFigures->verticalHeader()->setDefaultSectionSize(17);
    grFigures->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // A fixed value column: sizing it to its contents would measure every row at every new row.
    grFigures->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    grFigures->setColumnWidth(1, 66);
    grFigures->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grFigures->setSelectionMode(QAbstractItemView::NoSelection);
    grFigures->setFocusPolicy(Qt::NoFocus);
    grFigures->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grFigures->setAlternatingRowColors(true);

    // Set once here: the text depends on no analysis, so showAnalysis leaves this label alone.
    lbIndexNames = new QLabel(indexNames(), this);
    lbIndexNames->setObjectName(QStringLiteral("lbIndexNames"));
    lbIndexNames->setWordWrap(true);

    lbNormality = new QLabel(this);
    lbNormality->setObjectName(QStringLiteral("lbNormality"));
    lbNormality->setWordWrap(true);

    bbSavePdf = new QPushButton(QStringLiteral("Сохранить анализ в PDF"), this);
    bbSavePdf->setObjectName(QStringLiteral("bbSavePdf"));
    bbSavePdf->setFont(arial(13));

    pbPlots = new AnalysisPlots(this);
    pbPlots->setObjectName(QStringLiteral("pbPlots"));

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(lbSource);
    column->addWidget(lbWarnings);
    column->addWidget(grFigures, 1);
    column->addWidget(lbIndexNames);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addLayout(column);
    row->addWidget(pbPlots, 1);
    // The figures keep a narrow column and the plots take the rest; the normality verdict, a sentence,
    // and the button run the whole width under both, so the station's narrow tab cuts nothing.
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(4);
    page->addLayout(row, 1);
    page->addWidget(lbNormality);
    page->addWidget(bbSavePdf, 0, Qt::AlignLeft);
    // One fixed width for all four: a long title or warning wraps instead of widening the column
    // and squeezing the plots.
    for (QWidget* w : {static_cast<QWidget*>(grFigures), static_cast<QWidget*>(lbSource),
                       static_cast<QWidget*>(lbWarnings), static_cast<QWidget*>(lbIndexNames)})
        w->setFixedWidth(185);

    connect(bbSavePdf, &QPushButton::clicked, this, [this] { guarded(m_prompts, [this] { saveClick(); }); });
}

AnalysisTab::~AnalysisTab() = default;

// Setting a source counts as a change even if it is the same one. With an empty function refresh
// returns early, so the tab stays stale and keeps what it showed.
void AnalysisTab::setSource(Source source)
{
    m_source = std::move(source);
    markStale();
}

void AnalysisTab::markStale()
{
    // Set before the early return, so that a change made while hidden, or while a call is already
    // queued, is still picked up by the next refresh.
    m_stale = true;
    if (!isVisible() || m_queued)
        return;
    m_queued = true;
    // With the tab as context object, Qt drops the queued call if the tab is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before refresh, so a change reported during the analysis can queue another
            // call. If the tab was hidden meanwhile, it stays stale and showEvent does the work.
            m_queued = false;
            if (isVisible())
                guarded(m_prompts, [this] { refresh(); });
        },
        Qt::QueuedConnection);
}

void AnalysisTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A call still queued from before the tab was hidden does no harm: it finds m_stale cleared
    // and returns.
    guarded(m_prompts, [this] { refresh(); });
}

void AnalysisTab::refresh()
{
    if (!m_stale || !m_source)
        return;
    // Cleared before the source is called, so a markStale made while it runs is not overwritten.
    m_stale = false;
    const AnalysisSource source = m_source();
    m_analysis = analyse(source.values, source.lo, source.hi);
    ++m_analyses;
    showAnalysis(source);
}

void AnalysisTab::showAnalysis(const AnalysisSource& source)
{
    m_title = source.title;
    m_valueTitle = source.valueTitle;
    lbSource->setText(source.title);

    // The note is kept apart from the warning texts because AnalysisPage carries it in a field of
    // its own.
    m_note = source.note;
    QStringList warnings = warningTexts(m_analysis);
    if (!m_note.isEmpty())
        warnings << m_note;
    lbWarnings->setText(warnings.join(u'\n'));
    // A hidden label takes no room in the layout, which leaves its place to the grid.
    lbWarnings->setVisible(!warnings.isEmpty());

    const QList<FigureRow> rows = figureRows(m_analysis);
    grFigures->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        for (int c = 0; c < 2; ++c) {
            // Items are reused from one analysis to the next. Lowering the row count deletes the
            // items of the dropped rows, and added rows start with null cells, which are filled
            // here; the grid owns the items.
            QTableWidgetItem* item = grFigures->item(i, c);
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                              : Qt::AlignRight | Qt::AlignVCenter);
                grFigures->setItem(i, c, item);
            }
            const QString& text = c == 0 ? rows[i].label : rows[i].value;
            if (item->text() != text)
                item->setText(text);
        }
    }

    const QString normality = normalityText(m_analysis.normality);
    lbNormality->setText(normality);
    lbNormality->setVisible(!normality.isEmpty());
    // The address stays the same from call to call, but the plots repaint for the new contents
    // only because of this call.
    pbPlots->setAnalysis(&m_analysis, m_valueTitle);
}

void AnalysisTab::saveClick()
{
    // A click can come before the queued refresh has run; this brings the analysis up to date
    // first and does nothing if it is not stale.
    refresh();
    FileDialogSpec dialog;
    dialog.title = QStringLiteral("Сохранить анализ в PDF");
    dialog.defaultSuffix = QStringLiteral("pdf");
    dialog.filters = {QStringLiteral("Документ PDF (*.pdf)"), QStringLiteral("Все файлы (*)")};
    // Read once, so the moment in the file name and the one on the page agree.
    const QDateTime now = m_clock.wallNow();
    dialog.fileName = proposedName(now);
    const QString fileName = m_prompts.askSaveFileName(dialog);
    if (fileName.isEmpty())
        return;
    saveAnalysisPdf(fileName, m_analysis, AnalysisPage{m_title, m_valueTitle, now, m_note});
    // Reached only when saveAnalysisPdf has not thrown.
    m_prompts.information(QStringLiteral("Анализ сохранён в файле: ") + fileName);
}
