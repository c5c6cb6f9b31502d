/*
 * Runs the archive window: filters, table, graph and details of the current tightening, the
 * summary line, and the journal and CSV buttons, with the instrument checks on a second tab. A new
 * period goes through refresh(), which refills the station and sensor lists and then calls
 * applyFilter(); the other filters call applyFilter() directly. The filter it gives the model is
 * the one later counts, journals and exports reuse, so they speak of the rows listed. The current
 * row drives the graph and details, the selection drives the buttons, and selecting nothing or
 * every loaded row means the whole filter.
 */
#include "history/HistoryWindow.h"

#include "charts/FrameTrk.h"
#include "common/Errors.h"
#include "common/Guard.h"
#include "history/HistoryCsv.h"
#include "history/HistoryDetails.h"
#include "history/HistoryJournal.h"
#include "history/HistoryStatistics.h"
#include "history/HistoryTableModel.h"
#include "history/IdentifierText.h"
#include "history/WrenchChecksPage.h"
#include "station/core/Station.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A station name or sensor serial in a filter's list, cut short: the list that drops down is as wide
// as its widest item.
constexpr int kFilterItemLength = 32;

} // namespace

// Qt::Window makes this a window of its own even with a parent. Its messages go through prompts
// made for it, while the application's `prompts` are passed on to the checks page.
HistoryWindow::HistoryWindow(const QString& storeFileName, Station& station, Prompts& prompts,
                             QWidget* parent)
    : QWidget(parent, Qt::Window), m_station(station), m_prompts(prompts.forWindow(this)),
      m_query(storeFileName),
      m_model(new HistoryTableModel(
          m_query, [this](const QString& message) { m_prompts->error(message); }, this))
{
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(QStringLiteral("Архив измерений"));
    // Has to come before the connections, which need the widgets. It also means that setting the
    // first dates and ticks reads nothing from the store; the first read comes with showArchive().
    buildControls(prompts);

    // The fixed part of the save dialog; exportCsv() copies it and adds a file name.
    CsvDialog.title = QStringLiteral("Экспорт архива в файл CSV");
    CsvDialog.defaultSuffix = QStringLiteral("csv");
    CsvDialog.filters = {QStringLiteral("Файлы CSV (*.csv)"), QStringLiteral("Все файлы (*)")};

    // Makes a slot out of a member function, run through guarded() with this window's prompts,
    // since no exception may pass through Qt's event loop.
    const auto guard = [this](void (HistoryWindow::*f)()) {
        return [this, f] { guarded(*m_prompts, [&] { (this->*f)(); }); };
    };
    // The dates call refresh() and not just applyFilter(), because the stations and sensors on
    // offer depend on the period.
    connect(edFrom, &QDateEdit::dateChanged, this, guard(&HistoryWindow::refresh));
    connect(edTo, &QDateEdit::dateChanged, this, guard(&HistoryWindow::refresh));
    for (QComboBox* box : {cbStation, cbSensor}) {
        connect(box, &QComboBox::currentIndexChanged, this, guard(&HistoryWindow::applyFilter));
        // The closed box shows its name cut, so its tooltip follows the choice. "Все" has no
        // tooltip data, which clears it.
        connect(box, &QComboBox::currentIndexChanged, box,
                [box] { box->setToolTip(box->currentData(Qt::ToolTipRole).toString()); });
    }
    for (QCheckBox* box : cbVerdict)
        connect(box, &QCheckBox::toggled, this, guard(&HistoryWindow::applyFilter));
    // Taken after buildList() has set the model, as setModel() gives the view a new selection
    // model.
    QItemSelectionModel* selection = vwRows->selectionModel();
    // The two signals are kept apart because the current row can move without being selected, as
    // applyFilter() does it.
    connect(selection, &QItemSelectionModel::currentRowChanged, this, guard(&HistoryWindow::showSelected));
    connect(selection, &QItemSelectionModel::selectionChanged, this, &HistoryWindow::showChosen);
    // Comes from fetchMore() only: setFilter() resets the model and inserts no rows.
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { rowsFetched(first, last); });
    // clearSelection() leaves the current row alone, so the graph and details stay on screen.
    connect(bbClearSelection, &QPushButton::clicked, selection, &QItemSelectionModel::clearSelection);
    connect(lbNewRows, &QLabel::linkActivated, this, guard(&HistoryWindow::refresh));
    connect(bbOpenJournal, &QPushButton::clicked, this, guard(&HistoryWindow::openAsJournal));
    connect(bbExportCsv, &QPushButton::clicked, this, guard(&HistoryWindow::exportCsv));
}

HistoryWindow::~HistoryWindow() = default;

QWidget* HistoryWindow::buildFilters()
{
    const QDate today = QDate::currentDate();
    // Both dates start at today, so the window opens on the current day.
    edFrom = new QDateEdit(today, this);
    edTo = new QDateEdit(today, this);
    for (QDateEdit* ed : {edFrom, edTo}) {
        ed->setCalendarPopup(true);
        ed->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    }
    edFrom->setToolTip(QStringLiteral("Первый день периода"));
    edTo->setToolTip(QStringLiteral("Последний день периода"));
    cbStation = new QComboBox(this);
    cbSensor = new QComboBox(this);
    for (QComboBox* box : {cbStation, cbSensor}) {
        // As wide as a usual name, whatever is stored: the list that drops down is as wide as its items.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(16);
    }
    auto* filters = new QWidget(this);
    auto* lines = new QVBoxLayout(filters);
    lines->setContentsMargins(0, 0, 0, 0);
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("Период с"), this));
    period->addWidget(edFrom);
    period->addWidget(new QLabel(QStringLiteral("по"), this));
    period->addWidget(edTo);
    period->addSpacing(12);
    period->addWidget(new QLabel(QStringLiteral("Пост"), this));
    period->addWidget(cbStation);
    period->addWidget(new QLabel(QStringLiteral("Датчик"), this));
    period->addWidget(cbSensor);
    period->addStretch(1);
    // The verdicts on a line of their own: beside the period and the lists they made the window wider
    // than a 1024-pixel screen.
    const char* const verdicts[4] = {"Ниже допуска", "В допуске", "Выше допуска", "Без оценки"};
    auto* judged = new QHBoxLayout;
    judged->addWidget(new QLabel(QStringLiteral("Оценка"), this));
    for (int i = 0; i < 4; ++i) {
        // The box's index is the verdict's number, as filter() casts it back, so the captions have
        // to keep the enum's order.
        cbVerdict[i] = new QCheckBox(QString::fromUtf8(verdicts[i]), this);
        cbVerdict[i]->setChecked(true);
        judged->addWidget(cbVerdict[i]);
    }
    judged->addStretch(1);
    lines->addLayout(period);
    lines->addLayout(judged);
    return filters;
}

QWidget* HistoryWindow::buildList()
{
    vwRows = new QTableView(this);
    vwRows->setObjectName(QStringLiteral("vwRows"));
    vwRows->setModel(m_model);
    vwRows->setSelectionBehavior(QAbstractItemView::SelectRows);
    vwRows->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vwRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vwRows->verticalHeader()->hide();
    vwRows->verticalHeader()->setDefaultSectionSize(21);
    vwRows->horizontalHeader()->setStretchLastSection(true);
    // In the order of Column. The moment's 0 is replaced below, and the last column stretches
    // beyond its width.
    const int widths[HistoryTableModel::ColumnCount] = {0, 110, 60, 40, 60, 80, 85, 90};
    for (int c = 0; c < HistoryTableModel::ColumnCount; ++c)
        vwRows->setColumnWidth(c, widths[c]);
    // The moment's width depends on the user's date format; a late afternoon date is about the widest.
    const QString widest = HistoryTableModel::momentText(QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)));
    vwRows->setColumnWidth(HistoryTableModel::Moment, vwRows->fontMetrics().horizontalAdvance(widest) + 16);

    lbChosen = new QLabel(this);
    lbChosen->setObjectName(QStringLiteral("lbChosen"));
    bbClearSelection = new QPushButton(QStringLiteral("Снять выбор"), this);
    bbClearSelection->setToolTip(
        QStringLiteral("Снять выбор строк: кнопки снова действуют на все отобранные"));
    // showChosen() enables it once there is a selection to clear.
    bbClearSelection->setEnabled(false);
    lbNewRows = new QLabel(QStringLiteral("Есть новые записи: <a href=\"refresh\">обновить</a>"), this);
    lbNewRows->setObjectName(QStringLiteral("lbNewRows"));
    // A click on the link only emits linkActivated, which is connected to refresh(); the label
    // opens nothing itself.
    lbNewRows->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    lbNewRows->setToolTip(QStringLiteral("После открытия списка в архив записаны новые затяжки"));
    lbNewRows->hide();
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(lbChosen);
    line->addWidget(bbClearSelection);
    line->addStretch(1);
    line->addWidget(lbNewRows);

    auto* list = new QWidget(this);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(vwRows, 1);
    column->addLayout(line);
    return list;
}

void HistoryWindow::buildControls(Prompts& appPrompts)
{
    QWidget* filters = buildFilters();
    QWidget* list = buildList();

    FrmTrk = new TFrmTrk(*m_prompts, this);
    FrmTrk->setObjectName(QStringLiteral("FrmTrk"));
    FrmTrk->setMinimumHeight(220);
    Details = new HistoryDetails(this);
    // The context scrolls rather than setting the window's height.
    auto* context = new QScrollArea(this);
    context->setWidget(Details);
    context->setWidgetResizable(true);
    context->setFrameShape(QFrame::NoFrame);
    // Without a sideways scroll bar the resizable panel gets the width of the area, and its labels
    // cut their texts to that.
    context->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    context->setMinimumHeight(60);
    auto* right = new QSplitter(Qt::Vertical, this);
    right->addWidget(FrmTrk);
    right->addWidget(context);
    // Extra height goes to the graph, and the details keep theirs.
    right->setStretchFactor(0, 1);
    // Keeps either part from being dragged down to nothing.
    right->setChildrenCollapsible(false);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(list);
    split->addWidget(right);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setChildrenCollapsible(false);

    lbCounts = new QLabel(this);
    lbCapability = new QLabel(this);
    QFont bold = lbCapability->font();
    bold.setBold(true);
    lbCapability->setFont(bold);
    bbOpenJournal = new QPushButton(QStringLiteral("Открыть как журнал"), this);
    bbOpenJournal->setToolTip(QStringLiteral(
        "Показать выбранные затяжки (или все отобранные) в журнале станции для отчёта и экспорта"));
    bbExportCsv = new QPushButton(QStringLiteral("Экспорт CSV…"), this);
    bbExportCsv->setToolTip(QStringLiteral("Записать выбранные затяжки (или все отобранные) в файл CSV"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lbCounts);
    bottom->addSpacing(24);
    bottom->addWidget(lbCapability);
    bottom->addStretch(1);
    bottom->addWidget(bbOpenJournal);
    bottom->addWidget(bbExportCsv);

    auto* tightenings = new QWidget(this);
    auto* page = new QVBoxLayout(tightenings);
    page->addWidget(filters);
    page->addWidget(split, 1);
    page->addLayout(bottom);
    Checks = new WrenchChecksPage(m_query, appPrompts, this);
    pcPages = new QTabWidget(this);
    pcPages->addTab(tightenings, QStringLiteral("Затяжки"));
    pcPages->addTab(Checks, QStringLiteral("Проверки инструмента"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcPages);
    resize(1180, 700);
}

HistoryFilter HistoryWindow::filter() const
{
    HistoryFilter f;
    f.from = edFrom->date().startOfDay();
    // The period ends where the day after the last one starts, so the last day is covered whole: 5
    // March in both boxes gives 5 March 00:00 to 6 March 00:00. startOfDay() also gets days right
    // whose length changes with the clocks.
    f.to = edTo->date().addDays(1).startOfDay();
    // The data and not the shown text, which may be cut; "Все" carries an empty string.
    f.stationName = cbStation->currentData().toString();
    f.sensorSerial = cbSensor->currentData().toString();
    for (int i = 0; i < 4; ++i)
        f.show(Tightening::Verdict(i), cbVerdict[i]->isChecked());
    return f;
}

void HistoryWindow::showArchive()
{
    show();
    raise();
    activateWindow();
    // The window is already up, so a message about a failed read has it to stand over. Both reads
    // share one guard: when the first throws, the checks are not read.
    guarded(*m_prompts, [this] {
        refresh();
        Checks->refresh();
    });
    // The keyboard starts in the list: arrows walk the rows, Ctrl+A chooses the whole filter.
    if (pcPages->currentIndex() == 0)
        vwRows->setFocus();
}

void HistoryWindow::refreshChecks()
{
    guarded(*m_prompts, [this] { Checks->refresh(); });
}

void HistoryWindow::tighteningStored()
{
    // A hidden window is read anew by showArchive(), and a notice already showing needs no second
    // count.
    if (!isVisible() || lbNewRows->isVisible())
        return;
    HistoryFilter newer = m_model->filter();
    // Turns the listed filter round: the newest row at listing time becomes the lower bound, and
    // the upper bound is lifted. If the list was made at row 500, only rows from 501 on are
    // counted, and only those that match the period and other choices listed.
    newer.storedAfter = newer.listedUpTo;
    newer.listedUpTo = 0;
    try {
        if (m_query.count(newer) > 0)
            lbNewRows->show();
    } catch (const std::exception&) {
        // Nobody asked for this look: a box here would come at every tightening stored.
    }
}

void HistoryWindow::fillCombo(QComboBox* box, const QStringList& items)
{
    // The choice is kept when the new period still has it.
    const QString current = box->currentData().toString();
    // Clearing and filling would emit currentIndexChanged and run applyFilter() on a half-filled
    // list. The tooltip's connection is silenced too, so the tooltip is set by hand at the end.
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(QStringLiteral("Все"), QString());
    for (const QString& item : items) {
        // An empty name would carry the same data as "Все" and could not be told from it.
        if (item.isEmpty())
            continue;
        // The cut name is for show, the whole one is the item's data: names that look alike when
        // cut still filter apart.
        box->addItem(shownIdentifier(item, kFilterItemLength), item);
        box->setItemData(box->count() - 1, identifierTooltip(item), Qt::ToolTipRole);
    }
    // findData() gives -1 for a choice the new period lacks, which max() turns into 0, "Все".
    box->setCurrentIndex(std::max(0, box->findData(current)));
    box->setToolTip(box->currentData(Qt::ToolTipRole).toString());
}

void HistoryWindow::refresh()
{
    // Read once before either list changes, so both are filled for the same period.
    const HistoryFilter period = filter();
    fillCombo(cbStation, m_query.stations(period));
    fillCombo(cbSensor, m_query.sensors(period));
    // Called directly, as the lists were filled without signals, and after both, so that it sees
    // the choices that survived.
    applyFilter();
}

void HistoryWindow::applyFilter()
{
    HistoryFilter f = filter();
    // What is stored from now on is not in this list.
    f.listedUpTo = m_query.newestRow();
    // Both reads, this and setFilter(), come before any label is changed: if either throws, the
    // old rows, counts and figures stay together on screen. They share one `f`, upper bound
    // included, so a tightening stored between them is in neither.
    const HistorySummary summary = m_query.summary(f);
    m_model->setFilter(f);
    m_listed = summary.total();
    lbNewRows->hide();
    lbCounts->setText(countsText(summary));
    lbCapability->setText(capabilityText(summary, f));
    // Bold only for figures that may be relied on; held back or qualified ones read as plain text.
    const CapabilityNotes notes = capabilityNotes(summary, f);
    QFont font = lbCapability->font();
    font.setBold(notes.withheld.isEmpty() && notes.unreliable.isEmpty());
    lbCapability->setFont(font);
    // The newest row is shown, not selected: the buttons act on the whole filter until the operator
    // selects rows.
    if (m_model->rowCount() > 0)
        vwRows->selectionModel()->setCurrentIndex(m_model->index(0, 0), QItemSelectionModel::NoUpdate);
    else
        showSelected();
    // Needed even if nothing was selected before: the model's reset drops a selection without a
    // signal, and m_listed has changed.
    showChosen();
}

// Runs when the current row changes, and from applyFilter() for an empty list, when no such change
// comes to clear the panels.
void HistoryWindow::showSelected()
{
    const QModelIndex current = vwRows->currentIndex();
    // Stays empty without a current row, and also when the store gives no tightening for the id;
    // both clear the graph and the details. The read by id is needed because the table's rows
    // carry no trace.
    std::optional<Tightening> t;
    if (current.isValid())
        t = m_query.tightening(m_model->tightening(current.row()).id);
    if (!t) {
        FrmTrk->PClearGraph();
        Details->clear();
        return;
    }
    FrmTrk->setValueAxisTitle(QStringLiteral("Момент, ") + HistoryTableModel::unitText(t->edizmNm));
    FrmTrk->PDrawGraph(t->trace, t->threadDir);
    Details->showTightening(*t, m_query.limitCorrections(t->id));
}

bool HistoryWindow::wholeFilterChosen() const
{
    // Compares with the rows loaded, not with all that match: with 200 of 5000 loaded, selecting
    // those 200 stands for all 5000. In an empty table both numbers are 0, which counts as the
    // whole filter as well.
    const qsizetype selected = vwRows->selectionModel()->selectedRows().size();
    return selected == 0 || selected == m_model->rowCount();
}

void HistoryWindow::showChosen()
{
    const bool whole = wholeFilterChosen();
    lbChosen->setText(
        whole ? QStringLiteral("Все отобранные: %1").arg(m_listed)
              : QStringLiteral("Выбранные: %1").arg(vwRows->selectionModel()->selectedRows().size()));
    // Asks the selection itself, not `whole`, so that a selection of every row can be cleared too.
    bbClearSelection->setEnabled(vwRows->selectionModel()->hasSelection());
}

// `first` is also the number of rows held before the fetch. With 200 held and 200 selected, new
// rows 200 to 399 join the selection; with 199 selected it stays as it is. Without this, scrolling
// after Ctrl+A would turn the whole filter into a choice of 200 rows.
void HistoryWindow::rowsFetched(int first, int last)
{
    // Every row was selected (Ctrl+A): the whole filter, so the rows fetched since are selected too.
    if (first > 0 && vwRows->selectionModel()->selectedRows().size() == first)
        vwRows->selectionModel()->select(QItemSelection(m_model->index(first, 0), m_model->index(last, 0)),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Called in either case, as wholeFilterChosen() depends on the row count that has just grown.
    showChosen();
}

QList<Tightening> HistoryWindow::selectedTightenings() const
{
    // selectedRows() promises no order. The table lists the newest first, so sorting by falling
    // row number puts the oldest first.
    QModelIndexList selected = vwRows->selectionModel()->selectedRows();
    // Oldest first, as the journal and the file list them.
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() > b.row(); });
    QList<Tightening> rows;
    rows.reserve(selected.size());
    for (const QModelIndex& index : selected)
        rows.append(m_model->tightening(index.row()));
    return rows;
}

qint64 HistoryWindow::chosenCount()
{
    // The filter as it was listed, the rows not fetched yet included: counted, not read.
    return wholeFilterChosen() ? m_query.count(m_model->filter())
                               : vwRows->selectionModel()->selectedRows().size();
}

QString HistoryWindow::periodText() const
{
    const QLocale locale;
    const QString from = locale.toString(edFrom->date(), QLocale::ShortFormat);
    const QString to = locale.toString(edTo->date(), QLocale::ShortFormat);
    return from == to ? from : from + QStringLiteral(" - ") + to;
}

void HistoryWindow::openAsJournal()
{
    // Decided once, before any question is shown, and used again below to pick where the rows come
    // from.
    const bool whole = wholeFilterChosen();
    const qint64 count = chosenCount();
    // 0 stands for no cap, here and in the call of forEachRow().
    qint64 newest = 0;
    if (count > JournalRowLimit) {
        const QLocale locale;
        const QString limit = locale.toString(JournalRowLimit);
        const int answer = m_prompts->askChoice(
            QStringLiteral("Отобрано затяжек: %1. Журнал станции с пользой показывает не больше %2: "
                           "график, отчёт и экспорт журнала больше этого займут много времени и памяти."
                           "\n\nОткрыть как журнал только последние %2?")
                .arg(locale.toString(count), limit),
            {QStringLiteral("Открыть последние %1").arg(limit)});
        // The one choice offered has index 0; any other answer leaves everything as it was.
        if (answer != 0)
            return;
        newest = JournalRowLimit;
    }
    QList<Tightening> rows;
    if (whole) {
        m_query.forEachRow(
            m_model->filter(), [&](const Tightening& t) { rows.append(t); }, newest);
    } else {
        rows = selectedTightenings();
        // The rows are oldest first, so the surplus goes from the front: 12 selected with a limit
        // of 10 would lose the first 2. `newest` is set only when the count is over the limit, so
        // the number removed is above zero.
        if (newest > 0)
            rows.remove(0, rows.size() - newest);
    }
    QList<Tightening> leftOut;
    // Throws for mixed units or limits, or when no row is left. The station has not been touched
    // by then, and its journal stays as it was.
    const JournalFileContents journal = journalOfTightenings(std::move(rows), &leftOut);
    const QStringList held =
        m_station.showJournal(journal, QStringLiteral("Архив измерений ") + periodText());
    // Said here, over the window that was asked, before the station's window comes up with the journal.
    QStringList said;
    if (!leftOut.isEmpty())
        said << leftOutText(leftOut);
    if (!held.isEmpty())
        said << QStringLiteral("Границы вне допустимых пределов заменены (в архиве не изменены):\n") +
                    held.join(u'\n');
    if (!said.isEmpty())
        m_prompts->warning(said.join(QStringLiteral("\n\n")));
    // Sent last, once the warning is closed, and not at all when an exception or a declined
    // question ended the work earlier.
    emit journalOpened();
}

void HistoryWindow::exportCsv()
{
    const bool whole = wholeFilterChosen();
    const qint64 count = chosenCount();
    // Only an empty list gives 0, since no selection means the whole filter.
    if (count == 0) {
        m_prompts->warning(QStringLiteral("Для экспорта нет данных"));
        return;
    }
    // The file is named before a row is read: the rows go straight into it.
    FileDialogSpec dialog = CsvDialog;
    // Named after the first day of the period only, in a form without characters a file name may
    // not hold, whatever the user's date format.
    dialog.fileName =
        QStringLiteral("Архив_%1.csv").arg(edFrom->date().toString(QStringLiteral("yyyy-MM-dd")));
    const QString fileName = m_prompts->askSaveFileName(dialog);
    // An empty name means that the dialog was cancelled.
    if (fileName.isEmpty())
        return;
    qint64 written = 0;
    try {
        // Lives inside the try block, so the progress display is gone before the closing message
        // appears. `count` is the total it measures against.
        const std::unique_ptr<Progress> progress =
            m_prompts->startProgress(QStringLiteral("Экспорт архива в файл ") + fileName, count);
        if (whole) {
            // Uses the filter as listed, not the controls, so the file holds the rows the counts
            // on screen speak of, including those not fetched yet.
            written = exportHistoryCsv(m_query, m_model->filter(), fileName, progress.get());
        } else {
            HistoryCsv csv(fileName);
            for (const Tightening& t : selectedTightenings()) {
                csv.append(t);
                // Throwing destroys `csv` before commit(), just as exportHistoryCsv() does for the
                // whole filter, so both ways stop with the same result.
                if (!progress->advance(csv.rows()))
                    throw Cancelled();
            }
            csv.commit();
            written = csv.rows();
        }
    } catch (const Cancelled&) {
        return; // the operator stopped it: no file, an old one as it was
    }
    m_prompts->information(QStringLiteral("Затяжек записано: %1, файл: %2").arg(written).arg(fileName));
}
