#pragma once

#include "results/HistoryQuery.h"

#include <QAbstractTableModel>
#include <functional>

// The archive's table: the filtered tightenings newest first, a page at a time as the view scrolls down
// to the end of what it has. Rows keep no trace; the selected one is fetched whole. Stored texts are
// shown made visible and cut short, whole in their tooltips.
class HistoryTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Moment, Station, Sensor, Unit, Peak, LoBorder, HiBorder, Verdict, ColumnCount };

    // `onError` is told what went wrong when a page asked for by the view fails; a view's request
    // comes from the event loop, which no exception may cross.
    HistoryTableModel(HistoryQuery& query, std::function<void(const QString&)> onError,
                      QObject* parent = nullptr);

    // Shows the first page of the filter's rows. Throws StoreError when the store cannot be read.
    void setFilter(const HistoryFilter& filter);
    const HistoryFilter& filter() const { return m_filter; }
    const Tightening& tightening(int row) const { return m_rows[row].tightening; }
    int loadedRows() const { return int(m_rows.size()); }

    // The moment as the table shows it: the user's short date and the time to the second.
    static QString momentText(const QDateTime& moment);
    static QString verdictText(Tightening::Verdict verdict);
    static QString unitText(bool edizmNm);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    // The column's text as stored, which the table shows through IdentifierText; null for the others.
    static const QString* storedText(const Tightening& t, Column column);

    HistoryQuery& m_query;
    std::function<void(const QString&)> m_onError;
    HistoryFilter m_filter;
    QList<HistoryRow> m_rows;
    bool m_more = false;
};
