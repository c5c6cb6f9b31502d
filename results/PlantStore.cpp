#include "results/PlantStore.h"

#include "results/Schema.h"
#include "results/StoreError.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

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

} // namespace

PlantStore::PlantStore(const PlantServer& server)
    : m_server(server),
      m_connection(QStringLiteral("plant-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{}

PlantStore::~PlantStore()
{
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
    // The upload waits for a server that does not answer no longer than this, then tries again later.
    QString options = QStringLiteral("connect_timeout=5");
    if (!m_server.service.isEmpty())
        options += QStringLiteral(";service=") + conninfoValue(m_server.service);
    db.setConnectOptions(options);
    if (!db.open())
        throw StoreError(where(), QStringLiteral("нет соединения"), db.lastError());
    try {
        Schema::migrate(db, Schema::Dialect::Postgres, where());
    } catch (...) {
        db.close();
        throw;
    }
}

bool PlantStore::isOpen() const
{
    return QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen();
}

void PlantStore::close()
{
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
