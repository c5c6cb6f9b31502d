#pragma once

#include "station/core/Capability.h"
#include "station/core/JournalRows.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

// One recorded tightening as the journal keeps it: the text the operator saw, the number it stands for,
// when it was recorded, and the unit and limits that were in force then.
struct JournalEntry
{
    QString text;
    // NaN when the text is not a number (possible only for a row read from a journal file).
    double value = 0;
    QDateTime recorded;
    bool edizmNm = true;
    QString loBorder;
    QString hiBorder;
    // The tightening's key in the results store; null for rows that are not stored (a file's).
    QUuid id = {};
};

// The measurement journal: rows numbered 1..n in the order they were recorded, shown by the station's
// grid. The grid shows an empty journal as one empty row below the title; `size()` is the true count.
// Statistics are computed from the numbers kept here, never from what a view displays.
class JournalModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit JournalModel(QObject* parent = nullptr);

    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const JournalEntry& entry(int row) const { return m_entries[row]; }
    // Sequence number and text of every row, kept alongside so handing them on costs no copy.
    const JournalRows& rows() const { return m_rows; }

    // Parses the text with the user's number format; a text that is not a number is kept as it is and
    // found by the statistics.
    void append(JournalEntry entry);
    // A row's value: its text read as a number, NaN when it does not read.
    static double valueOf(const QString& text);
    // A row with its text only (a file's row, a test's).
    void append(const QString& text) { append(JournalEntry{text, 0, {}, true, {}, {}, {}}); }
    // Many rows at once (a loaded journal): the views hear of them once, not once a row.
    void append(QList<JournalEntry> entries);
    void removeLast();
    void clear();
    // Every row takes the limits given, as if they had been in force when it was recorded: the band
    // that judges the rows changes with them.
    void setLimits(const QString& loBorder, const QString& hiBorder);
    // Whether any row was recorded under a band other than [lo, hi].
    bool holdsOtherBand(double lo, double hi) const;

    // Mean, deviation, Cp and Cpk of every row against [lo, hi], two passes over the kept numbers. A row
    // whose text is not a number throws the conversion error its text gives.
    Capability capability(double lo, double hi) const;

    // The value column's title follows the display unit.
    void setValueTitle(const QString& title);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<JournalEntry> m_entries;
    JournalRows m_rows;
    QString m_valueTitle = QStringLiteral(" Момент (Нм)");
};
