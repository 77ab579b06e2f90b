#include "db/Transaction.h"

#include <QHash>
#include <QUuid>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <map>

namespace Db {

namespace {

// Connections with a unit running on them: a nested unit joins the open transaction.
QSet<QString>& busy()
{
    static QSet<QString> names;
    return names;
}

quint64 g_retries = 0;
quint64 g_unwritten = 0;
quint64 g_dropped = 0;

// Whether the connection is to a Galera node with replication on; asked once per connection name.
bool onCluster(QSqlDatabase& db)
{
    static QHash<QString, bool> cluster;
    const QString name = db.connectionName();
    auto known = cluster.constFind(name);
    if (known == cluster.cend()) {
        QSqlQuery q(db);
        known = cluster.insert(name, q.exec(QStringLiteral("select @@wsrep_on")) && q.next() && q.value(0).toInt() == 1);
    }
    return *known;
}

// On a Galera node, the last transaction this session wrote to the cluster; empty elsewhere.
QString lastWritten(QSqlDatabase& db)
{
    if (!onCluster(db))
        return {};
    QSqlQuery q(db);
    return q.exec(QStringLiteral("select wsrep_last_written_gtid()")) && q.next() ? q.value(0).toString() : QString();
}

bool isShared(const QSqlDatabase& db) { return db.connectionName() == QLatin1String(kConnectionName); }

// The units a connection wrote on a cluster, under a name of its own in gravacaosessao.
struct UnitCount {
    QString session = QUuid::createUuid().toString(QUuid::Id128);
    qint64 units = 0;
    bool swept = false;
    bool markable = true;
};

UnitCount& unitCount(const QString& connectionName)
{
    // A map's elements stay where they are while others are added (a unit may use another connection).
    static std::map<QString, UnitCount> counts;
    return counts[connectionName];
}

// The unit's number under the session's name, written first in its transaction, so that it is
// there exactly when the unit is. False when nothing was marked: a database without the table yet
// (its units go unmarked), or a failure, which *error holds.
bool markUnit(QSqlDatabase& db, UnitCount& count, QSqlError* error)
{
    if (!count.markable)
        return false;
    ++count.units;
    QSqlQuery q(db);
    if (q.exec("insert into gravacaosessao (sessao, contador, dtgravacao) values ('" + count.session + "', "
               + QString::number(count.units) + ", now()) on duplicate key update contador = values(contador),"
               " dtgravacao = values(dtgravacao)"))
        return true;
    if (q.lastError().nativeErrorCode() == QLatin1String("1146"))
        count.markable = false;
    else
        *error = q.lastError();
    return false;
}

enum class Marked { Written, NotWritten, Unknown };

// After a commit the node did not count: whether the unit's mark is there, read once the node has
// applied everything the cluster committed before.
Marked markedUnit(QSqlDatabase& db, const UnitCount& count)
{
    QSqlQuery q(db);
    if (!q.exec("set statement wsrep_sync_wait = 1 for select contador from gravacaosessao where sessao = '"
                + count.session + "'"))
        return Marked::Unknown;
    return q.next() && q.value(0).toLongLong() == count.units ? Marked::Written : Marked::NotWritten;
}

}  // namespace

bool Work::run(QSqlQuery& q, const QString& sql)
{
    if (failed())
        return false;
    if (q.exec(sql)) {
        if (!q.isSelect())
            rowsChanged_ += qMax(0, q.numRowsAffected());
        return true;
    }
    error_ = q.lastError();
    return false;
}

bool Work::run(const QString& sql)
{
    QSqlQuery q(db_);
    return run(q, sql);
}

bool Work::fail(const QSqlError& e)
{
    if (!failed())
        error_ = e.isValid() ? e : QSqlError(QString(), QStringLiteral("falha sem mensagem"), QSqlError::UnknownError);
    return false;
}

TxResult transact(const std::function<bool(Work&)>& unit, QSqlDatabase db, int attempts, Isolation isolation)
{
    const QString name = db.connectionName();
    if (busy().contains(name)) {
        Work work(db);
        if (unit(work) && !work.failed())
            return TxResult::Committed;
        if (work.failed())
            reportError(work.error(), db);
        return TxResult::Failed;
    }

    bool reconnected = false;
    for (int attempt = 1;; ++attempt) {
        if (!db.isOpen()) {
            if (!isShared(db)) {
                reportError(QString::fromUtf8(kNoConnectionMessage));
                return TxResult::Failed;
            }
            if (!open()) {
                reportOpenFailure();
                return TxResult::Failed;
            }
            db = connection();
        }
        UnitCount& count = unitCount(name);
        if (!count.swept && db.isOpen() && onCluster(db)) {
            // The marks of connections long closed go, a few at a time, before this one's first unit.
            count.swept = true;
            QSqlQuery(db).exec(QStringLiteral("delete from gravacaosessao where dtgravacao < now() - interval 7 day limit 100"));
        }
        // The level holds for the next transaction only; later ones are back at the session's.
        // A cluster keeps repeatable read: units from several nodes under read committed were
        // seen to leave a pad with two open remainders.
        if (isolation == Isolation::ReadCommitted && db.isOpen() && !onCluster(db))
            QSqlQuery(db).exec(QStringLiteral("set transaction isolation level read committed"));
        if (!db.transaction()) {
            const QSqlError e = db.lastError();
            // Nothing was sent yet: a connection that dropped while idle is opened again once.
            if (isConnectionLost(e) && isShared(db) && !reconnected) {
                reconnected = true;
                if (reconnect()) {
                    db = connection();
                    --attempt;
                    continue;
                }
            }
            reportError(e, db);
            return TxResult::Failed;
        }

        const QString writtenBefore = lastWritten(db);
        QSqlError markError;
        const bool marked = !writtenBefore.isEmpty() && markUnit(db, count, &markError);
        busy().insert(name);
        Work work(db);
        const bool done = !markError.isValid() && unit(work) && !work.failed();
        busy().remove(name);

        QSqlError e;
        if (done) {
            if (db.commit()) {
                // A Galera node can answer COMMIT for a unit it replayed, or dropped, after a
                // conflict with another node; its count of the session's writes then stands still.
                // The unit's mark tells which: a unit not written runs again like a conflict's.
                if (!writtenBefore.isEmpty() && (marked || work.rowsChanged() > 0) && lastWritten(db) == writtenBefore) {
                    ++g_unwritten;
                    switch (marked ? markedUnit(db, count) : Marked::Unknown) {
                    case Marked::Written:
                        return TxResult::Committed;
                    case Marked::NotWritten:
                        ++g_dropped;
                        e = QSqlError(QString(), QStringLiteral("the node answered COMMIT for a unit it did not write"),
                                      QSqlError::TransactionError, QStringLiteral("1213"));
                        break;
                    case Marked::Unknown:
                        reportError(QString::fromUtf8(kCommitUncertainMessage),
                                    QStringLiteral("wsrep_last_written_gtid() did not move: ") + writtenBefore);
                        return TxResult::Unknown;
                    }
                } else {
                    return TxResult::Committed;
                }
            } else {
                e = db.lastError();
            }
            if (isConnectionLost(e)) {
                // The server may have committed before the answer was lost.
                reportError(QString::fromUtf8(kCommitUnknownMessage), errorText(e));
                if (isShared(db))
                    reconnect();
                return TxResult::Unknown;
            }
        } else {
            e = markError.isValid() ? markError : work.error();
        }
        db.rollback();
        if (isRetryable(e) && attempt < attempts) {
            ++g_retries;
            // A random wait, longer at each attempt: desks that collided once do not collide
            // again in step.
            QThread::msleep(5 + QRandomGenerator::global()->bounded(15 * attempt));
            continue;
        }
        if (e.isValid())
            reportError(e, db);
        return TxResult::Failed;
    }
}

quint64 transactionRetries() { return g_retries; }
quint64 unwrittenCommits() { return g_unwritten; }
quint64 droppedCommits() { return g_dropped; }

TxResult transactStatements(const QStringList& statements, QSqlDatabase db)
{
    return transact(
        [&statements](Work& work) {
            for (const QString& sql : statements)
                if (!work.run(sql))
                    return false;
            return true;
        },
        std::move(db));
}

}  // namespace Db
