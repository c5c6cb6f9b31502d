#include "results/PlantStore.h"

#include "results/Schema.h"
#include "results/StoreError.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <libpq-fe.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// A value inside a libpq connection string: quoted, with its quotes and backslashes escaped, so a
// setting can never add an option of its own.
QString conninfoValue(const QString& value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// How long the connection waits for a server that does not answer. Keepalives find a server or a
// network gone while the connection waits for an answer (a probe after 10 s of silence, then 3 more 5 s
// apart); the user timeout (ms) ends a wait for data sent but never acknowledged; the server itself
// cancels a statement of more than 30 s and ends a transaction that a lost station left open.
const char* const kConnectOptions = "connect_timeout=5;keepalives=1;keepalives_idle=10;keepalives_interval=5;"
                                    "keepalives_count=3;tcp_user_timeout=30000;"
                                    "options='-c statement_timeout=30000 "
                                    "-c idle_in_transaction_session_timeout=60000'";

// libpq's own connection under a QPSQL connection.
pg_conn* pgConnection(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    // Qt's documentation names the type by libpq's typedef; Qt 6 names it by the struct.
    const char* type = handle.typeName();
    if (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0)
        return nullptr;
    return *static_cast<pg_conn* const*>(handle.constData());
}

} // namespace

PlantStore::Interrupter::~Interrupter()
{
    if (m_cancel)
        PQfreeCancel(m_cancel);
}

void PlantStore::Interrupter::cancel()
{
    pg_cancel* request = nullptr;
    {
        const std::lock_guard lock(m_mutex);
        m_interrupted = true;
        request = std::exchange(m_cancel, nullptr);
    }
    if (!request)
        return;
    // The request is a copy that does not need the connection: the asking may outlive it, and this.
    try {
        std::thread([request] {
            char error[256];
            PQcancel(request, error, sizeof error);
            PQfreeCancel(request);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to ask on: cut() is left to end the request.
        PQfreeCancel(request);
    }
}

void PlantStore::Interrupter::cut()
{
    const std::lock_guard lock(m_mutex);
    m_interrupted = true;
    // Shut down, not closed: the descriptor stays libpq's, and detach() forgets it before libpq closes
    // it, so it is never another file's by the time it is shut down here.
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
}

bool PlantStore::Interrupter::attach(pg_conn* connection)
{
    const std::lock_guard lock(m_mutex);
    if (m_interrupted)
        return false;
    m_cancel = PQgetCancel(connection);
    m_socket = PQsocket(connection);
    return true;
}

void PlantStore::Interrupter::detach()
{
    const std::lock_guard lock(m_mutex);
    if (m_cancel)
        PQfreeCancel(std::exchange(m_cancel, nullptr));
    m_socket = -1;
}

PlantStore::PlantStore(const PlantServer& server, std::shared_ptr<Interrupter> interrupter)
    : m_server(server),
      m_connection(QStringLiteral("plant-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_interrupter(std::move(interrupter))
{}

PlantStore::~PlantStore()
{
    if (m_interrupter)
        m_interrupter->detach();
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

QString PlantStore::where() const
{
    if (!m_server.service.isEmpty() && m_server.host.isEmpty())
        return QStringLiteral("Сервер результатов (служба \"%1\")").arg(m_server.service);
    return QStringLiteral("Сервер результатов %1:%2, база \"%3\"")
        .arg(m_server.host)
        .arg(m_server.port)
        .arg(m_server.database);
}

void PlantStore::open()
{
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
    if (!db.isValid())
        throw StoreError(where() + QStringLiteral(": нет драйвера PostgreSQL (пакет libqt6sql6-psql)"));
    db.setHostName(m_server.host);
    if (!m_server.host.isEmpty())
        db.setPort(m_server.port);
    db.setDatabaseName(m_server.database);
    db.setUserName(m_server.user);
    QString options = QLatin1String(kConnectOptions);
    if (!m_server.service.isEmpty())
        options += QStringLiteral(";service=") + conninfoValue(m_server.service);
    db.setConnectOptions(options);
    if (!db.open())
        throw StoreError(where(), QStringLiteral("нет соединения"), db.lastError());
    if (m_interrupter && !m_interrupter->attach(pgConnection(db))) {
        db.close();
        throw StoreError(where() + QStringLiteral(": соединение прервано"));
    }
    try {
        Schema::migrate(db, Schema::Dialect::Postgres, where());
    } catch (...) {
        close();
        throw;
    }
}

bool PlantStore::isOpen() const
{
    return QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen();
}

void PlantStore::close()
{
    if (m_interrupter)
        m_interrupter->detach();
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::database(m_connection, false).close();
}

void PlantStore::insert(const QList<QVariantList>& rows)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const auto failed = [this, &db](const QSqlError& e) {
        if (db.isOpen())
            db.rollback();
        throw StoreError(where(), QStringLiteral("не удалось записать результаты"), e);
    };
    if (!db.transaction())
        failed(db.lastError());
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO tightening (%1) VALUES (%2) ON CONFLICT (id) DO NOTHING")
                       .arg(QLatin1String(Schema::kColumns), QLatin1String(Schema::kPlaceholders))))
        failed(q.lastError());
    for (const QVariantList& row : rows) {
        for (const QVariant& value : row)
            q.addBindValue(value);
        if (!q.exec())
            failed(q.lastError());
    }
    if (!db.commit())
        failed(db.lastError());
}
