/*
 * Keeps the journal as two parallel lists, the full entries and the rows of key, text and band,
 * which must stay equal in length and order. Appending derives a number and a band from each
 * entry's texts; the statistics read the kept numbers, while the band test and the views read the
 * rows. An empty journal still reports one row, so gaining the first entry and losing the last one
 * are signalled differently from other changes.
 */
#include "station/core/JournalModel.h"

#include "common/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

JournalModel::JournalModel(QObject* parent) : QAbstractTableModel(parent) {}

namespace {

void parseValue(JournalEntry& entry)
{
    entry.value = JournalModel::valueOf(entry.text);
}

// The band the entry was recorded under; none when either limit did not read.
void setBand(JournalRow& row, const JournalEntry& entry)
{
    double lo = 0;
    double hi = 0;
    const bool read = tryParseReal(entry.loBorder, lo) && tryParseReal(entry.hiBorder, hi);
    row.lo = read ? lo : std::numeric_limits<double>::quiet_NaN();
    row.hi = read ? hi : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

double JournalModel::valueOf(const QString& text)
{
    double v = 0;
    return tryParseReal(text, v) ? v : std::numeric_limits<double>::quiet_NaN();
}

void JournalModel::append(QList<JournalEntry> entries)
{
    if (entries.isEmpty())
        return;
    const int n = size();
    // The empty journal shows one placeholder row, which the first entry takes.
    const int first = n == 0 ? 1 : n;
    // Three entries into an empty journal announce rows 1 to 2, since views already have row 0; a
    // single one gives last = 0 and inserts nothing. Two entries after five rows announce 5 to 6.
    const int last = n + int(entries.size()) - 1;
    if (first <= last)
        beginInsertRows({}, first, last);
    // Reserved for a batch only: an exact reserve at every single append would copy the whole journal
    // each time instead of letting the lists grow by their own steps.
    if (entries.size() > 1) {
        m_entries.reserve(n + entries.size());
        m_rows.reserve(n + entries.size());
    }
    for (JournalEntry& entry : entries) {
        // The number comes from the text alone: a value the caller put in the entry is
        // overwritten.
        parseValue(entry);
        // The row copies the text and band before the entry is moved from below.
        JournalRow row{QString::number(m_rows.size() + 1), entry.text};
        setBand(row, entry);
        m_rows.append(std::move(row));
        m_entries.append(std::move(entry));
    }
    if (first <= last)
        endInsertRows();
    // Row 0 existed as the placeholder, so its new content is a change and not an insertion.
    if (n == 0)
        emit dataChanged(index(0, 0), index(0, 1));
}

void JournalModel::append(JournalEntry entry)
{
    append(QList<JournalEntry>{std::move(entry)});
}

void JournalModel::removeLast()
{
    const int n = size();
    if (n == 0)
        return;
    // Removing the last entry leaves the reported row count at 1, which a row removal would
    // contradict; a reset makes the views read the row again.
    if (n == 1) {
        clear();
        return;
    }
    beginRemoveRows({}, n - 1, n - 1);
    m_entries.removeLast();
    m_rows.removeLast();
    endRemoveRows();
}

void JournalModel::clear()
{
    beginResetModel();
    m_entries.clear();
    m_rows.clear();
    endResetModel();
}

void JournalModel::setLimits(const QString& loBorder, const QString& hiBorder)
{
    if (m_entries.isEmpty())
        return;
    // Limits that do not read leave the rows without a band, and the journal's limits then judge
    // them.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        m_entries[i].loBorder = loBorder;
        m_entries[i].hiBorder = hiBorder;
        setBand(m_rows[i], m_entries[i]);
    }
    emit dataChanged(index(0, 0), index(size() - 1, 1));
}

bool JournalModel::holdsOtherBand(double lo, double hi) const
{
    // The comparison is exact, and a NaN limit passed in differs from any band, so one row with a
    // band is then enough for true.
    return std::any_of(m_rows.cbegin(), m_rows.cend(),
                       [&](const JournalRow& r) { return r.hasBand() && (r.lo != lo || r.hi != hi); });
}

Capability JournalModel::capability(double lo, double hi) const
{
    std::vector<double> values;
    values.reserve(std::size_t(m_entries.size()));
    for (const JournalEntry& e : m_entries) {
        if (std::isnan(e.value))
            parseReal(e.text); // throws the error this text gives
        values.push_back(e.value);
    }
    return capabilityOf(values, lo, hi);
}

void JournalModel::setValueTitle(const QString& title)
{
    if (title == m_valueTitle)
        return;
    m_valueTitle = title;
    emit headerDataChanged(Qt::Horizontal, 1, 1);
}

int JournalModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : qMax(1, size());
}

int JournalModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant JournalModel::data(const QModelIndex& index, int role) const
{
    // The placeholder row has a valid index but lies at size(), so it must come back blank before
    // the list is indexed.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= size())
        return {};
    const JournalRow& row = m_rows[index.row()];
    return index.column() == 0 ? row.key : row.value;
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == 0 ? QStringLiteral(" N п/п") : m_valueTitle;
}
