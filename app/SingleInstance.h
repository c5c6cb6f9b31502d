#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

// One program per user data folder. Two programs on one folder write the same results store and
// settings file, and each close would overwrite what the other saved. The first start holds a lock
// file in the folder for its whole life and listens for later starts; a later start asks it to bring
// its window up and ends. A lock left by a program that died is taken over.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when no other program holds the folder: this one holds it from now on, until destroyed.
    bool claim();
    // Asks the program that holds the folder to bring its window up; true when it confirmed within
    // the time given.
    bool askHolderToShow(int timeoutMs = 3000);
    // The process that holds the folder, 0 when unknown.
    qint64 holderProcessId() const;

signals:
    // A later start asked for this program's window.
    void showRequested();

private:
    void answer();

    QString m_folder;
    QLockFile m_lock;
    QString m_serverName;
    QLocalServer* m_server = nullptr;
};
