// Stopping a list's reading in flight never leaves a table's triggers unreadable: the server
// breaks them for every session when a statement is interrupted while it loads them.

#include "db/Database.h"
#include "db/ListKeys.h"
#include "support/TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Each thread needs its own named connection. A failed open is recorded as a test failure without
// ending the test, and the named handle is returned either way.
QSqlDatabase openOwn(const QString& name, const ConnectionParams& params)
{
    QString error;
    if (!Db::openNamed(name, params, &error))
        ADD_FAILURE() << qPrintable(error);
    return QSqlDatabase::database(name, false);
}

TEST(StopStatement, StoppingReadingsNeverBreaksATablesTriggers)
{
    TestDatabase db(false, false);
    db.exec("create table t (id int not null auto_increment primary key, a int, b varchar(20))");
    db.exec("create table registro (id int not null auto_increment primary key, x text)");
    // The trigger writes to registro only when NEW.a is nonzero, so every insert of a = 2 in the
    // loop fires it. A trigger the server can no longer read shows up as that insert's error.
    db.exec("create trigger t_ai after insert on t for each row begin if NEW.a <> 0 then insert into registro (x)"
            " values (concat_ws('; ', concat('a=', coalesce(NEW.a, 'NULL')), concat('b=', coalesce(NEW.b, 'NULL'))));"
            " end if; end");
    db.exec("insert into t (a, b) values (1, 'x')");
    const ConnectionParams params = db.params();

    // The reading connection's server id, which is 0 until the reader stores it; the stopping
    // thread aims each stop at this value.
    std::atomic<qulonglong> reader{0};
    std::atomic<bool> finished{false};
    std::atomic<int> stopped{0}, rounds{0};
    // Set by the reading thread and also read there to end its loop; the main thread reads it only
    // after the join.
    QString broken;
    std::thread reading([&] {
        {
            QSqlDatabase r = openOwn("stop-reader", params), w = openOwn("stop-writer", params);
            QSqlQuery q(r), write(w), flush(w);
            q.exec("select connection_id()");
            q.next();
            reader = q.value(0).toULongLong();
            // Runs at most 400 rounds and ends early at the first insert that fails.
            for (int i = 0; i < 400 && broken.isEmpty(); ++i, ++rounds) {
                // The next statement opens the table anew, loading its triggers.
                flush.exec("flush tables t");
                // Prepared, as the lists' readings are (the server lists them as "Execute").
                q.prepare("select count(*) from t join seq_1_to_300 s where t.b <> ?");
                q.addBindValue(QStringLiteral("q"));
                // Only readings the server reports as interrupted, with error 1317, are counted;
                // other failures are ignored.
                if (!q.exec() && q.lastError().nativeErrorCode() == QLatin1String("1317"))
                    ++stopped;
                // Runs on the other connection after every reading, interrupted or not, so trigger
                // damage left by a stop is caught here.
                if (!write.exec("insert into t (a, b) values (2, 'y')"))
                    broken = write.lastError().text();
            }
            // Ends the stopping thread's loop.
            finished = true;
        }
        // Done after the block closes, so no QSqlDatabase copies of these connections remain when
        // Qt removes them.
        QSqlDatabase::removeDatabase("stop-reader");
        QSqlDatabase::removeDatabase("stop-writer");
    });
    std::thread stopping([&] {
        {
            QSqlDatabase s = openOwn("stop-stopper", params);
            // Sends stops as fast as it can for the whole run, so some of them land while the
            // reading loads the table.
            while (!finished)
                ListKeys::stopStatement(s, reader.load());
        }
        QSqlDatabase::removeDatabase("stop-stopper");
    });
    reading.join();
    stopping.join();
    EXPECT_TRUE(broken.isEmpty()) << "after " << rounds.load() << " readings: " << qPrintable(broken);
    // Proves the stops really landed, so a clean run of the first check means something.
    EXPECT_GT(stopped.load(), 0) << "no reading was stopped";
}

}  // namespace
