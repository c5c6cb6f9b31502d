#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringConverter>

// The classic INI settings file: "[Section]" headers and "key=value" lines, no quoting or escaping.
// Section and key names compare case-insensitively; blanks around keys and values are not part of
// them. A value is everything after the first '='. Lines that are neither (comments, blank lines,
// anything else) are kept as they are when the file is written again. The file is read once when the
// object is made; a missing or unreadable file is empty.
//
// Each save writes the keys this object changed since its last save over the file as it is on disk
// then, not this object's copy of it: a key another program (or an editor) changed meanwhile keeps
// that program's value unless this object wrote the same key since.
//
// Encodings: a file that begins with a UTF-16 or UTF-32 byte order mark (as Windows tools write
// them), or without one but with '[' as its first character in one of those, is read in that
// encoding and written back whole in it, mark included. Any other file is read as UTF-8, or as
// Windows-1251 when it is not valid UTF-8, and written as UTF-8. One file never mixes two: a file
// that announces UTF-16 or UTF-32 and does not decode as it is not read (see kMaxSize for what that
// means). The line end is kept from the file.
//
// Every write goes to the file at once, written whole to a temporary name and renamed into place,
// so a failed write throws InOutError and leaves the previous file, and this object, as they were.
// Where the folder takes no temporary file (a read-only program folder) but the file itself may be
// written, it is written in place; should that write fail, the old text is put back. When both
// fail, the error names the file and says why each way failed.
// After one failure, writes that fail again keep their values in this object without a further error
// (the operator heard it once); a write that succeeds ends that.
// Keys written together (a window's placement, the station's settings, everything at close) go to
// the file in one write through a Batch.
// A changed key keeps its line; a new key follows the last key of its section, and a new section goes
// to the end. Line breaks in a written name or value become blanks, since they would split the line.
//
// A missing key, or a value that does not read as the asked-for kind, gives the caller's default.
//
// A settings file is a few hundred bytes. One larger than kMaxSize (a file that never ends, such as a
// link to a device) is not read: every key reads as its default, problem() says so, and writes change
// only this object, never the file, which may be something the program must not overwrite.
class IniFile
{
public:
    static constexpr qint64 kMaxSize = 1 << 20;

    explicit IniFile(QString fileName);

    const QString& fileName() const { return m_fileName; }
    // Why the file was not read, naming it, for the operator; empty when it was read or is missing.
    const QString& problem() const { return m_problem; }

    QString readString(const QString& section, const QString& key, const QString& def) const;
    qint32 readInteger(const QString& section, const QString& key, qint32 def) const;
    // "0" is false; any other integer is true; anything else gives the default.
    bool readBool(const QString& section, const QString& key, bool def) const;
    // A real in the general number format with the locale's decimal separator.
    double readFloat(const QString& section, const QString& key, double def) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, qint32 value);
    // Stored as "1" or "0".
    void writeBool(const QString& section, const QString& key, bool value);
    // Stored in the general number format with the locale's decimal separator.
    void writeFloat(const QString& section, const QString& key, double value);

    // Writes made while a Batch lives change only this object; commit() puts them all in the file in
    // one write and throws as a single write would. Batches nest: only the outermost commit writes.
    // A batch left without commit (an error ended its writer) writes what was written all the same;
    // a failure of that write is not thrown, since an error is already on its way.
    class Batch
    {
    public:
        explicit Batch(IniFile& ini);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        void commit();

    private:
        IniFile& m_ini;
        bool m_ended = false;
    };

    // How often this object has written its file (a diagnostic; a close costs one).
    int saveCount() const { return m_saveCount; }

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;

    // The program's own path with the extension replaced by ".ini".
    static QString besideExecutable();
    // The settings file of the running program: beside the executable when a file is already there
    // and it or its folder may be written (a portable copy keeps working), else
    // $XDG_CONFIG_HOME/zetra/zetra.ini (~/.config when the variable is unset), made on the first save.
    static QString forThisProgram();
    static QString settingsPathFor(const QString& programPath, const QString& configHome);
    // A program path with its extension replaced by ".ini", or ".ini" appended when it has none; only
    // the file name's last dot counts, not one in a folder name.
    static QString iniPathFor(const QString& programPath);

private:
    struct Line
    {
        QString text;    // the line as read or as it will be written
        QString section; // section the line belongs to ("" before the first header)
        QString key;     // key of a key=value line, empty otherwise
        QString value;
        bool header = false; // a "[Section]" line
    };

    // A key written since the last save.
    struct Change
    {
        QString section;
        QString key;
        QString value;
    };
    // What a failed write puts back.
    struct State
    {
        QList<Line> lines;
        QList<Change> unsaved;
    };

    void load();
    // The file's text as it is on disk; false when it is missing or does not read (then nothing is
    // changed, `m_problem` included).
    bool readFromDisk(QString& text);
    bool decode(const QByteArray& bytes, QString& text);
    static QList<Line> parse(const QString& text);
    static qsizetype indexOf(const QList<Line>& lines, const QString& section, const QString& key);
    const Line* find(const QString& section, const QString& key) const;
    static void put(QList<Line>& lines, const QString& section, const QString& key, const QString& value);
    void write(const QString& section, const QString& key, const QString& value);
    // Saves the lines; on the first failure puts `previous` back and throws.
    void saveChanges(State previous);
    QByteArray encoded() const;
    // The file as on disk now, with this object's unsaved keys over it.
    void mergeWithDisk();
    void save();

    QString m_fileName;
    QList<Line> m_lines;
    QString m_lineEnd; // kept from the file read, the platform's own for a new file
    QString m_problem;
    bool m_writeFailed = false;
    QStringConverter::Encoding m_encoding = QStringConverter::Utf8;
    bool m_byteOrderMark = false; // written only for the UTF-16 and UTF-32 a file came in
    int m_batchDepth = 0;
    bool m_batchChanged = false;
    QList<Change> m_unsaved;
    State m_beforeBatch;
    int m_saveCount = 0;
};
