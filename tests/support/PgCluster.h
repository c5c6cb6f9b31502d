/*
 * Drives PostgreSQL's command-line tools through QProcess to give tests a real server. The first
 * start() prepares the folder, password file, data directory and port, then launches the server; a
 * start() after stop() reuses them, so data and port survive a restart. The server tools go
 * through asServer(), which picks the user, and then run(), which leaves in m_lastOutput the text
 * start() returns as its error. psql() stands apart as a TCP client and needs a started server,
 * since the port is 0 before that.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <unistd.h>

// A PostgreSQL 15 server of Debian's packages for one test program: its own cluster in a temporary
// folder, listening on 127.0.0.1 on a free port, password logins only, stopped and removed at the end.
// The server refuses to run as root, so under root (CI) it runs as the system's "postgres" user.
class PgCluster
{
public:
    static constexpr const char* kBin = "/usr/lib/postgresql/15/bin/";
    static constexpr const char* kAdmin = "zetra_admin";
    static constexpr const char* kAdminPassword = "admin-secret";

    ~PgCluster()
    {
        // The server must be down before its folder is removed, as it still has files open and
        // writes there.
        stop();
        if (m_dir) // the cluster's files belong to the server's user; root may remove them
            m_dir->remove();
    }

    // Makes and starts the cluster; the error says what failed.
    QString start()
    {
        if (!m_dir) {
            m_dir = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("zetra-pg-XXXXXX")));
            if (!m_dir->isValid())
                return QStringLiteral("no temporary folder");
            QFile pw(m_dir->filePath(QStringLiteral("pw")));
            if (!pw.open(QIODevice::WriteOnly) || pw.write(kAdminPassword) < 0)
                return QStringLiteral("cannot write the password file");
            // Closing flushes the password to disk, where initdb, a separate process, reads it.
            pw.close();
            // The folder was made by root and is closed to others, so "postgres" must own it
            // before initdb can read the password or create the data directory.
            if (::geteuid() == 0 &&
                !run(QStringLiteral("chown"),
                     {QStringLiteral("-R"), QStringLiteral("postgres:postgres"), m_dir->path()}))
                return m_lastOutput;
            if (!asServer(QStringLiteral("initdb"),
                          {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), QString::fromLatin1(kAdmin),
                           QStringLiteral("--pwfile"), pw.fileName(), QStringLiteral("--auth=scram-sha-256"),
                           QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-sync")}))
                return m_lastOutput;
            m_port = freePort();
        }
        // With no socket directory the server is reached over TCP only; fsync is off because the
        // data need not outlive a crash.
        const QString options =
            QStringLiteral("-c listen_addresses=127.0.0.1 -c port=%1 -c unix_socket_directories='' "
                           "-c fsync=off -c max_connections=20")
                .arg(m_port);
        // -w waits until the server accepts connections, so psql() can follow at once; -l sends
        // the server's output to a file instead of the pipe that run() reads.
        if (!asServer(QStringLiteral("pg_ctl"),
                      {QStringLiteral("-D"), dataDir(), QStringLiteral("-o"), options, QStringLiteral("-l"),
                       m_dir->filePath(QStringLiteral("log")), QStringLiteral("-w"),
                       QStringLiteral("start")}))
            return m_lastOutput;
        m_running = true;
        return {};
    }

    void stop()
    {
        // Makes a second call harmless, such as the destructor's after an explicit stop(). Fast
        // mode disconnects open sessions instead of waiting for them.
        if (m_running)
            asServer(QStringLiteral("pg_ctl"),
                     {QStringLiteral("-D"), dataDir(), QStringLiteral("-m"), QStringLiteral("fast"),
                      QStringLiteral("-w"), QStringLiteral("stop")});
        m_running = false;
    }

    int port() const { return m_port; }

    // One statement through psql, as an administrator would type it; the output without its last line
    // end (unaligned, tuples only), or what went wrong.
    QString psql(const QString& sql, const QString& database = QStringLiteral("postgres")) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Passed in the environment so that psql does not stop to prompt for it.
        env.insert(QStringLiteral("PGPASSWORD"), QString::fromLatin1(kAdminPassword));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("psql"),
                {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                 QString::number(m_port), QStringLiteral("-U"), QString::fromLatin1(kAdmin),
                 QStringLiteral("-d"), database, QStringLiteral("-X"), QStringLiteral("-At"),
                 QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"), sql});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return QStringLiteral("psql failed: ") + QString::fromUtf8(p.readAllStandardError());
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

private:
    QString dataDir() const { return m_dir->filePath(QStringLiteral("data")); }

    static int freePort()
    {
        // Port 0 lets the system choose; the probe closes on return, which frees the number for
        // the server.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    bool asServer(const QString& tool, const QStringList& args)
    {
        const QString program = QString::fromLatin1(kBin) + tool;
        if (::geteuid() != 0)
            return run(program, args);
        // The "--" ends runuser's own options, so that -D and the like reach the tool.
        return run(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                          QStringLiteral("--"), program} +
                                                  args);
    }

    bool run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        // A tool that does not start, crashes, exceeds two minutes or exits non-zero counts as
        // failed.
        const bool ok =
            p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        // Written on success too, so it explains a failure only until the next run().
        m_lastOutput = program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                       QString::fromLocal8Bit(p.readAll()) + p.errorString();
        return ok;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    int m_port = 0;
    bool m_running = false;
    QString m_lastOutput;
};
