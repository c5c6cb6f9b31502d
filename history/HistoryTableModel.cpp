/*
 * Supplies the archive's table from HistoryQuery page by page and turns the fields of a row into
 * shown texts. setFilter() replaces all rows with a first page; from then on the view calls
 * canFetchMore() and fetchMore(), which goes on from the last row held. m_more joins them: it
 * stays true while the latest page came full. The static text functions also serve the details
 * panel, the CSV file and the journal's messages, so a change of wording shows there too.
 */
#include "history/HistoryTableModel.h"

#include "common/Errors.h"
#include "history/IdentifierText.h"

#include <QBrush>
#include <QColor>
#include <QLocale>

HistoryTableModel::HistoryTableModel(HistoryQuery& query, std::function<void(const QString&)> onError,
                                     QObject* parent)
    : QAbstractTableModel(parent), m_query(query), m_onError(std::move(onError))
{}

void HistoryTableModel::setFilter(const HistoryFilter& filter)
{
    // Read before the reset, so a store that fails leaves the table as it was.
    QList<HistoryRow> rows = m_query.page(filter);
    beginResetModel();
    m_filter = filter;
    m_rows = std::move(rows);
    // A full page means there may be more. When the rows end exactly on a page boundary, one
    // further read comes back empty and ends the fetching.
    m_more = m_rows.size() == HistoryQuery::kPageSize;
    endResetModel();
}

bool HistoryTableModel::canFetchMore(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, which has no rows under it.
    return !parent.isValid() && m_more;
}

void HistoryTableModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !m_more || m_rows.isEmpty())
        return;
    QList<HistoryRow> rows;
    try {
        // The last row held marks where the next page starts, so m_rows has to stay in the order
        // the query gave.
        rows = m_query.page(m_filter, m_rows.last());
    } catch (const std::exception& e) {
        // Not asked again until the filter is set anew: a view would otherwise ask at every scroll.
        m_more = false;
        m_onError(errorText(e));
        // Leaves before beginInsertRows(), so the rows already loaded stay valid and shown.
        return;
    }
    // Set before the return below, so that an empty page ends the fetching as well.
    m_more = rows.size() == HistoryQuery::kPageSize;
    if (rows.isEmpty())
        return;
    const int first = int(m_rows.size());
    // The range includes its last row: 200 rows held and 50 read give 200 to 249. The append has
    // to stand between the two calls for views to keep their indexes right.
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows += rows;
    endInsertRows();
}

QString HistoryTableModel::momentText(const QDateTime& moment)
{
    const QLocale locale;
    return locale.toString(moment.toLocalTime(),
                           locale.dateFormat(QLocale::ShortFormat) + QStringLiteral(" HH:mm:ss"));
}

QString HistoryTableModel::verdictText(Tightening::Verdict verdict)
{
    switch (verdict) {
    case Tightening::Verdict::Below:
        return QStringLiteral("ниже допуска");
    case Tightening::Verdict::InBand:
        return QStringLiteral("в допуске");
    case Tightening::Verdict::Above:
        return QStringLiteral("выше допуска");
    case Tightening::Verdict::Unjudged:
        break;
    }
    // Reached by Unjudged and by a number cast to Verdict that names none of its values.
    return QStringLiteral("без оценки");
}

QString HistoryTableModel::unitText(bool edizmNm)
{
    return edizmNm ? QStringLiteral("Нм") : QStringLiteral("кгсм");
}

// Points into `t`, so the result may be used only as long as that tightening lives.
const QString* HistoryTableModel::storedText(const Tightening& t, Column column)
{
    switch (column) {
    case Station:
        return &t.stationName;
    case Sensor:
        return &t.sensorSerial;
    case Peak:
        return &t.peakText;
    case LoBorder:
        return &t.loBorder;
    case HiBorder:
        return &t.hiBorder;
    default:
        return nullptr;
    }
}

int HistoryTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int HistoryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HistoryTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Tightening& t = m_rows[index.row()].tightening;
    // Inside this class a bare Verdict is the column; the tightening's own type needs its full
    // name.
    if (role == Qt::ForegroundRole && index.column() == Verdict) {
        const bool out = t.verdict == Tightening::Verdict::Below || t.verdict == Tightening::Verdict::Above;
        return out ? QVariant(QBrush(QColor(Qt::red))) : QVariant();
    }
    // Relies on Peak, LoBorder and HiBorder standing side by side in Column.
    if (role == Qt::TextAlignmentRole && index.column() >= Peak && index.column() <= HiBorder)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole) {
        const QString* stored = storedText(t, Column(index.column()));
        return stored ? identifierTooltip(*stored) : QVariant();
    }
    if (role != Qt::DisplayRole)
        return {};
    if (const QString* stored = storedText(t, Column(index.column())))
        return shownIdentifier(*stored);
    switch (Column(index.column())) {
    case Moment:
        return momentText(t.moment);
    case Unit:
        return unitText(t.edizmNm);
    // These five were answered through storedText() above and do not get here; they are listed to
    // keep the switch complete, and only Verdict reaches the return.
    case Station:
    case Sensor:
    case Peak:
    case LoBorder:
    case HiBorder:
    case Verdict:
        return verdictText(t.verdict);
    case ColumnCount:
        break;
    }
    return {};
}

QVariant HistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    // In the order of Column, which indexes it.
    static const char* const titles[ColumnCount] = {"Момент", "Пост",       "Датчик",      "Ед.",
                                                    "Пик",    "Нижняя гр.", "Верхняя гр.", "Оценка"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}
