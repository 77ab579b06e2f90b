#include "db/Transaction.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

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
        busy().insert(name);
        Work work(db);
        const bool done = unit(work) && !work.failed();
        busy().remove(name);

        QSqlError e;
        if (done) {
            if (db.commit()) {
                // A Galera node can answer COMMIT for a unit it dropped or replayed after a
                // conflict with another node; its count of the session's writes then stands still.
                // Whether the rows are there cannot be known from here, and running the unit again
                // could write it twice: the user is told to look, as when a commit's answer is lost.
                if (!writtenBefore.isEmpty() && work.rowsChanged() > 0 && lastWritten(db) == writtenBefore) {
                    ++g_unwritten;
                    reportError(QString::fromUtf8(kCommitUncertainMessage),
                                QStringLiteral("wsrep_last_written_gtid() did not move: ") + writtenBefore);
                    return TxResult::Unknown;
                }
                return TxResult::Committed;
            }
            e = db.lastError();
            if (isConnectionLost(e)) {
                // The server may have committed before the answer was lost.
                reportError(QString::fromUtf8(kCommitUnknownMessage), errorText(e));
                if (isShared(db))
                    reconnect();
                return TxResult::Unknown;
            }
        } else {
            e = work.error();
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
