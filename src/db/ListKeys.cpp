#include "db/ListKeys.h"

#include "db/Database.h"
#include "db/StatementParts.h"

#include <QElapsedTimer>
#include <QSet>
#include <QSqlQuery>
#include <QSqlDatabase>
#include <QSqlError>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace ListKeys {

using StatementParts::bindParams;

void KeysJob::waitForFirst() const
{
    QElapsedTimer waited;
    waited.start();
    while (first && !first->done.load() && !cancelled.load() && waited.elapsed() < 1500)
        QThread::msleep(2);
}

// Every key present and none twice: otherwise rows cannot be found again by key. A table's own
// key names one row each: only other keys are checked for repeats.
bool keysUsable(const QVector<QVariant>& keys, bool checkRepeats)
{
    if (!checkRepeats)
        return std::none_of(keys.cbegin(), keys.cend(), [](const QVariant& k) { return k.isNull(); });
    QSet<QString> seen;
    seen.reserve(keys.size());
    for (const QVariant& k : keys) {
        if (k.isNull())
            return false;
        const QString text = k.toString();
        if (seen.contains(text))
            return false;
        seen.insert(text);
    }
    return true;
}

void readKeys(QSqlQuery& q, KeysResult& r, bool checkRepeats, const std::atomic<bool>* cancelled)
{
    while (q.next()) {
        r.keys.push_back(q.value(0));
        if (cancelled && (r.keys.size() & 0xFFF) == 0 && cancelled->load())
            return;
    }
    r.usable = keysUsable(r.keys, checkRepeats);
}

namespace {

std::atomic<quint64> g_ownConnections{0};

}  // namespace

// The threads that read keys and counts: they spend their time waiting for the server, and never
// on Qt's shared pool, whose threads painting borrows (a paint waited for a count to finish).
QThreadPool& backgroundReaders()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;  // left to the end of the process: a reading may still be stopping
        p->setMaxThreadCount(8);
        return p;
    }();
    return *pool;
}

// Runs a reading on a connection of its own, with the program's session (character set and
// mode); the job learns the connection's id so that a superseding open can stop the query.
QSqlError onOwnConnection(const QString& source, KeysJob& job, const std::function<QSqlError(QSqlDatabase&)>& read)
{
    QSqlError error;
    const QString name = QStringLiteral("ventora-keys-%1").arg(++g_ownConnections);
    {
        QSqlDatabase c = QSqlDatabase::cloneDatabase(source, name);
        if (!c.open()) {
            error = c.lastError();
        } else {
            QSqlQuery session(c);
            QSqlQuery id(c);
            if (!session.exec(QStringLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci, SESSION sql_mode='%1'").arg(Db::kSqlMode))) {
                error = session.lastError();
            } else if (!job.cancelled.load()) {
                if (id.exec(QStringLiteral("select connection_id()")) && id.next())
                    job.connectionId.store(id.value(0).toULongLong());
                error = read(c);
            }
            job.connectionId.store(0);
            c.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

void stopStatement(QSqlDatabase& via, qulonglong connectionId)
{
    // The stages of a statement whose tables are all open (triggers and subqueries' tables too).
    static const QStringList reading{QStringLiteral("System lock"), QStringLiteral("table lock"),
        QStringLiteral("Optimizing"), QStringLiteral("Statistics"), QStringLiteral("Preparing"),
        QStringLiteral("Executing"), QStringLiteral("Sending data"), QStringLiteral("Creating tmp table"),
        QStringLiteral("Copying to tmp table"), QStringLiteral("Creating sort index"), QStringLiteral("Sorting result"),
        QStringLiteral("Removing duplicates"), QStringLiteral("Writing to net"), QStringLiteral("Sending to client"),
        QStringLiteral("User sleep")};
    if (connectionId == 0 || !via.isOpen())
        return;
    QElapsedTimer waited;
    waited.start();
    do {
        QSqlQuery q(via);
        if (!q.exec("select query_id, state from information_schema.processlist where command in ('Query', 'Execute') and id = "
                    + QString::number(connectionId))
            || !q.next())
            return;  // idle, gone, or not to be asked: nothing to stop
        if (reading.contains(q.value(1).toString(), Qt::CaseInsensitive)) {
            QSqlQuery(via).exec("kill query id " + QString::number(q.value(0).toULongLong()));
            return;
        }
        QThread::usleep(500);
    } while (waited.elapsed() < 5);
}

namespace {

bool execWith(QSqlQuery& q, const QString& text, const QVariantHash& params, const KeysJob& job)
{
    if (!q.prepare(text))
        return false;
    bindParams(q, text, params);
    return !job.cancelled.load() && q.exec();
}

}  // namespace

KeysResult keysInBackground(const QString& source, const QString& text, const QVariantHash& params, bool checkRepeats,
                            quint64 generation, std::shared_ptr<KeysJob> job)
{
    KeysResult r;
    r.generation = generation;
    r.error = onOwnConnection(source, *job, [&](QSqlDatabase& c) {
        QSqlQuery q(c);
        q.setForwardOnly(true);
        job->waitForFirst();
        if (!execWith(q, text, params, *job))
            return q.lastError();
        readKeys(q, r, checkRepeats, &job->cancelled);
        return QSqlError();
    });
    return r;
}

// The number of rows of a list, which a count answers sooner than the keys arrive; -1 when it
// could not be read (the keys then bring it).
qint64 countInBackground(const QString& source, const QString& text, const QVariantHash& params, std::shared_ptr<KeysJob> job)
{
    qint64 count = -1;
    onOwnConnection(source, *job, [&](QSqlDatabase& c) {
        QSqlQuery q(c);
        q.setForwardOnly(true);
        if (execWith(q, text, params, *job) && q.next())
            count = q.value(0).toLongLong();
        return QSqlError();
    });
    job->done.store(true);
    return count;
}

bool isIntegerKey(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::Char:
    case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::UShort: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}


}  // namespace ListKeys
