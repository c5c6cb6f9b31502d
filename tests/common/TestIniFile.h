/*
 * Qt Test runs the private slots declared here as test cases, and a slot ending in _data supplies
 * the rows for the slot it is named after.
 */
#pragma once

#include <QObject>
#include <QTemporaryDir>

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void defaultsWithoutFile();
    void roundTrip_data();
    void roundTrip();
    void readValue_data();
    void readValue();
    void namesIgnoreCase();
    void rewriteKeepsOtherLines();
    void lineBreakInValueStaysOneLine();
    void legacyEncodings_data();
    void legacyEncodings();
    void wideEncodings_data();
    void wideEncodings();
    void brokenWideFileIsLeftAlone();
    void binaryFileIsHarmless();
    void oversizedFile_data();
    void oversizedFile();
    void writeFailure_data();
    void writeFailure();
    void failedWriteKeepsOldFile();
    void settingsPath_data();
    void settingsPath();
    void readOnlyFolder_data();
    void readOnlyFolder();
    void savesOverWhatIsOnDisk();
    void batchWritesOnce();
    void failedBatchIsSaidOnce();
    void iniPathFor_data();
    void iniPathFor();
    void besideExecutable();

private:
    /* Dereferences m_dir, so a folder must be held before the first call. */
    QString path(const QString& name) const { return m_dir->filePath(name); }

    /* QTemporaryDir deletes its folder on destruction by default, so replacing the pointer
       discards the files. */
    std::unique_ptr<QTemporaryDir> m_dir;
};
