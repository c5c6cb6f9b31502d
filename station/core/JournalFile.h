#pragma once

#include "common/Prompts.h"
#include "station/core/JournalRows.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <optional>

// The journal file: plain text, one field per line, CR LF line ends, numbers in the writing machine's
// number format. "EDZM" and the unit digit (1 Nm, 0 kgf·m); the date and time of saving; the nominal
// ("0.00"); the lower and the upper limit as typed; the row count; one row value per line.
// Files of the older format start with the date line and are in Nm.

// The whole text of a journal file.
QByteArray journalFileBytes(bool edizmNm, const QDateTime& saved, float nominalEdizm, const QString& loBorder,
                            const QString& hiBorder, const JournalRows& rows);

// "Torque_report_2024-05-17-14-03-09.torq" for the moment of the click.
QString proposedJournalFileName(const QDateTime& at);

// What a journal file holds.
struct JournalFileContents
{
    bool edizmNm = true;
    QDateTime saved;
    float nominalEdizm = 0;
    QString loBorder;
    QString hiBorder;
    QStringList values;
};

// Reads a whole journal file; its lines may end in CR LF, LF or CR alone. A file that cannot be read,
// ends early, is not a journal file (UTF-16, binary data, an endless line) or holds a line that does not
// parse where a number is expected (unit digit, date, nominal, row count, each row value) throws the error
// that says so, naming the file and the line. Numbers that are not finite or beyond any torque are refused
// the same way. `progress`, when given, follows the bytes read; the operator's stop ends the reading with
// Cancelled.
JournalFileContents readJournalFile(const QString& fileName, Progress* progress = nullptr);

// Reads a journal file line by line, a block at a time. A file that ends before the reader is done, or
// holds a line no journal file has, is an input/output error naming the file.
class JournalFileReader
{
public:
    // Throws InOutError when the file cannot be opened.
    explicit JournalFileReader(const QString& fileName);

    // Bytes read so far, and the file's size (0 for a device).
    qint64 position() const { return m_consumed; }
    qint64 size() const { return m_file.size(); }
    // The next line without its line end.
    QString readLine();
    // The next line handed to `parse`; a conversion error it throws names the file and the line.
    template <class F> auto field(F&& parse);
    // A line's number, finite and within any torque, for `field`; with `required` off a line that is not
    // a number reads as 0 instead of throwing.
    static double number(const QString& line, bool required);
    // Throws the conversion error for the line last read.
    [[noreturn]] void badLine(const QString& why) const;

private:
    [[noreturn]] void notJournal(const QString& why) const;
    // The next line's bytes without its end; none when the file has no more.
    std::optional<QByteArray> takeLine();

    QString m_fileName;
    QFile m_file;
    int m_lineNumber = 0;
    // Bytes read from the file and not yet handed out start at m_start.
    QByteArray m_buffer;
    qsizetype m_start = 0;
    qint64 m_consumed = 0;
    bool m_atEnd = false;
};
