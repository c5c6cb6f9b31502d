#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <signal.h>
#include <sys/types.h>

// A PostgreSQL server that hangs the way a server stuck on its disk does: every process of it stopped
// (SIGSTOP), so the kernel still accepts connections and data for it and nothing ever answers. Its
// processes are resumed (SIGCONT) when this ends, however the test ends.
class FrozenServer
{
public:
    // `postmaster` as the first line of the cluster's postmaster.pid names it.
    explicit FrozenServer(pid_t postmaster)
    {
        if (postmaster <= 1)
            return;
        // The postmaster first: stopped, it starts no process that the scan below could miss.
        if (::kill(postmaster, SIGSTOP) != 0)
            return;
        m_processes.append(postmaster);
        const QStringList entries =
            QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& entry : entries) {
            bool isProcess = false;
            const pid_t pid = entry.toInt(&isProcess);
            if (isProcess && parentOf(pid) == postmaster && ::kill(pid, SIGSTOP) == 0)
                m_processes.append(pid);
        }
    }
    ~FrozenServer() { resume(); }
    FrozenServer(const FrozenServer&) = delete;
    FrozenServer& operator=(const FrozenServer&) = delete;

    // The postmaster and its backends; none when the postmaster could not be stopped.
    qsizetype processes() const { return m_processes.size(); }

    // Any thread, any number of times.
    void resume() const
    {
        for (const pid_t pid : m_processes)
            ::kill(pid, SIGCONT);
    }

private:
    // The fourth field of /proc/<pid>/stat; the second, the command's name in parentheses, may hold
    // blanks and parentheses of its own.
    static pid_t parentOf(pid_t pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 1).trimmed().split(' ');
        return after.size() > 1 ? pid_t(after.at(1).toInt()) : 0;
    }

    QList<pid_t> m_processes;
};
