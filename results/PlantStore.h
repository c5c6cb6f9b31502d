#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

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
// migrated when opened. Lives on one thread (the upload's).
class PlantStore
{
public:
    explicit PlantStore(const PlantServer& server);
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
};
