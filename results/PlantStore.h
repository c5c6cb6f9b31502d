#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>
#include <mutex>

// libpq's own types of a connection and of a prepared cancel request (PGconn, PGcancel).
struct pg_conn;
struct pg_cancel;

// Where a line's stations gather their results: a PostgreSQL server named by the settings. There is no
// password here on purpose: libpq takes it from its own password file (~/.pgpass, PGPASSFILE) or
// service file, so it is never in the program's settings file or its log.
struct PlantServer
{
    QString host;
    int port = 5432;
    QString database;
    QString user;
    // A libpq service name (pg_service.conf) that may name all of the above instead.
    QString service;

    bool configured() const { return !host.isEmpty() || !service.isEmpty(); }
};

// A connection to the plant database with the same tightening schema as the station's own file,
// migrated when opened. Lives on one thread (the upload's). A dead server or network breaks the
// connection within about half a minute (TCP keepalives, a bound on unacknowledged data), and the
// server ends a request of more than half a minute itself; a server that hangs while its machine still
// answers for it is ended only by the Interrupter, from another thread.
class PlantStore
{
public:
    class Interrupter;

    // `interrupter`, when given, lets another thread end what this connection waits for.
    explicit PlantStore(const PlantServer& server, std::shared_ptr<Interrupter> interrupter = {});
    ~PlantStore();
    PlantStore(const PlantStore&) = delete;
    PlantStore& operator=(const PlantStore&) = delete;

    // Connects (waiting at most a few seconds) and migrates the schema. Throws StoreError that says
    // which server and why (unknown host, refused login, no such database).
    void open();
    bool isOpen() const;
    void close();

    // Stores rows as the station's file holds them (Schema::kColumns in order), all or none; a row whose
    // id the server already has is left as it is, so sending a row twice is harmless.
    void insert(const QList<QVariantList>& rows);

    // "сервер results.plant:5432, база plant" for messages.
    QString where() const;

private:
    PlantServer m_server;
    QString m_connection;
    std::shared_ptr<Interrupter> m_interrupter;
};

// What another thread may do about a plant connection whose own thread waits on the network. Either
// also refuses every connection opened after it: an interrupted store stays interrupted.
class PlantStore::Interrupter
{
public:
    Interrupter() = default;
    ~Interrupter();
    Interrupter(const Interrupter&) = delete;
    Interrupter& operator=(const Interrupter&) = delete;

    // Asks the server to cancel the request it runs, if any: the connection's thread then gets an error
    // for it. Returns at once: the asking runs on a thread of its own that nobody waits for, since it
    // waits for the server's answer, which a hung server never gives.
    void cancel();
    // Cuts the connection without a word to the server: whatever its thread waits for on the network
    // ends at once with an error.
    void cut();

private:
    friend class PlantStore;
    // On the connection's thread, once it is open; false when interrupted before (then close it).
    bool attach(pg_conn* connection);
    // On the connection's thread, before it is closed.
    void detach();

    std::mutex m_mutex;
    pg_cancel* m_cancel = nullptr;
    int m_socket = -1;
    bool m_interrupted = false;
};
