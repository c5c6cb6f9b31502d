#pragma once

#include "results/Tightening.h"

#include <QByteArray>
#include <QChar>
#include <QString>

// Tightenings as a CSV file a spreadsheet program opens as it stands: UTF-8 with a byte order mark, a
// header line in Russian, one line per tightening, CR LF line ends. Numbers are written in the user's
// regional format, so the separator is ';' where the decimal separator is ',' and ',' elsewhere. A field
// holding the separator, a quote or a line end is quoted, its quotes doubled.
class HistoryCsv
{
public:
    HistoryCsv();

    static QChar separator();
    void append(const Tightening& t);
    int rows() const { return m_rows; }
    const QByteArray& bytes() const { return m_bytes; }
    // Written whole or not at all; throws InOutError naming the file.
    void write(const QString& fileName) const;

private:
    void appendLine(const QStringList& fields);

    QChar m_separator;
    QByteArray m_bytes;
    int m_rows = 0;
};
