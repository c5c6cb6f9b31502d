#pragma once

#include "results/Tightening.h"

#include <QByteArray>
#include <QChar>
#include <QSaveFile>
#include <QString>
#include <QStringList>

class HistoryQuery;
class Progress;
struct HistoryFilter;

// Tightenings as a CSV file a spreadsheet program opens as it stands: UTF-8 with a byte order mark, a
// header line in Russian, one line per tightening, CR LF line ends. Numbers are written in the user's
// regional format, so the separator is ';' where the decimal separator is ',' and ',' elsewhere. A field
// holding the separator, a quote or a line end is quoted, its quotes doubled. A stored text (a station,
// a computer, a sensor, a limit that is no number) that a spreadsheet program would run as a formula is
// written as text (formulaSafeText); numbers stay numbers.
//
// The lines are written as they come, a block at a time, into a temporary file beside `fileName`, which
// takes the file's place at commit(): the file is whole or not there. One never committed (an error, an
// export the operator stopped) is removed, and an old file of that name stays as it was.
class HistoryCsv
{
public:
    // Throws InOutError naming the file.
    explicit HistoryCsv(const QString& fileName);
    HistoryCsv(const HistoryCsv&) = delete;
    HistoryCsv& operator=(const HistoryCsv&) = delete;

    static QChar separator();
    // Throws InOutError naming the file.
    void append(const Tightening& t);
    void commit();
    qint64 rows() const { return m_rows; }

private:
    void appendLine(const QStringList& fields);
    void writeBlock();
    [[noreturn]] void fail(const QString& reason);

    QString m_fileName;
    QSaveFile m_file;
    QChar m_separator;
    QByteArray m_block;
    qint64 m_rows = 0;
};

// Every tightening of `filter` into the CSV file `fileName`, oldest first, each written as it is read
// from the store: memory stays the same whatever their number. `progress`, when given, hears of every
// row written; when it asks to stop, throws Cancelled and leaves no file (an old one as it was). Returns
// the number written. Throws InOutError or StoreError likewise.
qint64 exportHistoryCsv(HistoryQuery& query, const HistoryFilter& filter, const QString& fileName,
                        Progress* progress = nullptr);
