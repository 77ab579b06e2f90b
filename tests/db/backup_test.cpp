#include "db/Backup.h"
#include "db/DemoData.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A connection of its own to the test server, without a database.
QSqlDatabase serverConnection()
{
    QString error;
    ConnectionParams p = testServerParams();
    EXPECT_TRUE(Db::openNamed("backup-test", p, &error)) << qPrintable(error);
    return QSqlDatabase::database("backup-test", false);
}

QStringList tablesOf(QSqlDatabase db, const QString& database)
{
    QSqlQuery q(db);
    q.prepare("select table_name from information_schema.tables where table_schema = ? order by table_name");
    q.addBindValue(database);
    EXPECT_TRUE(q.exec()) << qPrintable(q.lastError().text());
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Each table's row count, CHECKSUM TABLE and definition (columns, keys and their order), one
// line a table.
QStringList fingerprint(QSqlDatabase db, const QString& database)
{
    QStringList out;
    for (const QString& t : tablesOf(db, database)) {
        const QString name = "`" + database + "`.`" + t + "`";
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec("select count(*) from " + name) && q.next()) << qPrintable(q.lastError().text());
        const QString rows = q.value(0).toString();
        EXPECT_TRUE(q.exec("checksum table " + name) && q.next()) << qPrintable(q.lastError().text());
        const QString checksum = q.value(1).toString();
        EXPECT_TRUE(q.exec("show create table " + name) && q.next()) << qPrintable(q.lastError().text());
        out << t + " " + rows + " " + checksum + "\n" + q.value(1).toString();
    }
    return out;
}

// The decompressed text of a backup, and a backup made of such a text.
QByteArray unpacked(const QString& file)
{
    QProcess z;
    z.start("zstd", {"-dcq", "--", file});
    EXPECT_TRUE(z.waitForFinished(60000));
    return z.readAllStandardOutput();
}

void pack(const QByteArray& text, const QString& file)
{
    QProcess z;
    z.setStandardOutputFile(file);
    z.start("zstd", {"-qc"});
    z.write(text);
    z.closeWriteChannel();
    EXPECT_TRUE(z.waitForFinished(60000) && z.exitCode() == 0);
}

void dropDatabase(const QString& name) { QSqlQuery(serverConnection()).exec("drop database if exists `" + name + "`"); }

}  // namespace

// Demo data through a backup and a restore into another database: every table with the same rows
// and checksum. Restoring again into that database is refused while it holds data and leaves it
// as it was; with replace it is replaced and the rows it held are reported.
TEST(Backup, RoundTripRefusalAndReplace)
{
    TestDatabase t(true, true);
    QString error;
    QSqlDatabase db = t.db();
    ASSERT_TRUE(DemoData::fill(db, 1, &error)) << qPrintable(error);
    // Without a primary key InnoDB clusters the rows on the first unique key: its keys stay in place.
    t.exec("create table semchave (codigo int not null, nome varchar(20), obs varchar(30) comment 'a, b',"
           " unique key uq_semchave_codigo (codigo), key idx_semchave_nome (nome))");
    t.exec("insert into semchave values (2, 'b', 'x,'), (1, 'a', null)");
    // Commas that end a comment are no separators between definitions.
    t.exec("create table virgulas (id int primary key, obs varchar(10) comment 'x,', key idx_virgulas_obs (obs) comment 'y,')");
    t.exec("insert into virgulas values (1, 'a,'), (2, null)");
    const QString copy = t.name() + "_copy";
    dropDatabase(copy);

    QTemporaryDir dir;
    const QString file = dir.filePath("demo.sql.zst");
    qint64 size = 0;
    ASSERT_TRUE(Backup::backup(testServerParams(), t.name(), file, {}, &size, &error)) << qPrintable(error);
    EXPECT_EQ(size, QFileInfo(file).size());
    EXPECT_EQ(QFileInfo(file).permissions() & 0x0077, 0) << "neither group nor others may read a backup";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"demo.sql.zst"});
    EXPECT_FALSE(Backup::backup(testServerParams(), t.name(), file, {}, &size, &error)) << "an existing file is kept";
    EXPECT_EQ(Backup::sourceDatabase(file, &error), t.name()) << qPrintable(error);

    Backup::RestoreResult result;
    ASSERT_TRUE(Backup::restore(testServerParams(), file, copy, false, {}, &result, &error)) << qPrintable(error);
    EXPECT_FALSE(result.replaced);
    QSqlDatabase server = serverConnection();
    const QStringList original = fingerprint(server, t.name());
    EXPECT_GT(original.size(), 30);
    EXPECT_EQ(fingerprint(server, copy), original);

    QSqlQuery q(server);
    ASSERT_TRUE(q.exec("delete from `" + copy + "`.cadcliente where codcli > 3")) << qPrintable(q.lastError().text());
    const QStringList changed = fingerprint(server, copy);
    EXPECT_FALSE(Backup::restore(testServerParams(), file, copy, false, {}, &result, &error));
    EXPECT_TRUE(error.contains("holds data")) << qPrintable(error);
    EXPECT_EQ(fingerprint(server, copy), changed);

    ASSERT_TRUE(Backup::restore(testServerParams(), file, copy, true, {}, &result, &error)) << qPrintable(error);
    EXPECT_TRUE(result.replaced);
    EXPECT_EQ(result.replacedTables, original.size());
    EXPECT_GT(result.replacedRows, 1000);
    EXPECT_EQ(fingerprint(server, copy), original);
    QSqlQuery leftovers(server);
    ASSERT_TRUE(leftovers.exec("select count(*) from information_schema.schemata where schema_name like 'ventora\\_re%'"));
    ASSERT_TRUE(leftovers.next());
    EXPECT_EQ(leftovers.value(0).toInt(), 0) << "scratch databases are dropped";
    dropDatabase(copy);
}

// A cut-off or foreign file never reaches the database; a password with quotes, a backslash, a
// blank and "#" reaches the client programs intact.
TEST(Backup, DamagedFilesAndAwkwardPasswords)
{
    TestDatabase t(false);
    t.exec("create table pedido (id int primary key, nome varchar(20), unique key uq_pedido_nome (nome))");
    t.exec("insert into pedido values (1, 'um'), (2, 'dois')");
    QSqlQuery q(serverConnection());
    const QString user = "vt_bk_" + t.name().mid(3);
    const QString password = "a\"b\\c #d 'e";
    q.exec("drop user if exists '" + user + "'@'%'");
    ASSERT_TRUE(q.exec("create user '" + user + "'@'%' identified by 'a\"b\\\\c #d ''e'")) << qPrintable(q.lastError().text());
    ASSERT_TRUE(q.exec("grant all on *.* to '" + user + "'@'%'"));
    ConnectionParams p = testServerParams();
    p.user = user;
    p.password = password;

    QTemporaryDir dir;
    const QString file = dir.filePath("b.sql.zst");
    QString error;
    qint64 size = 0;
    EXPECT_TRUE(Backup::backup(p, t.name(), file, {}, &size, &error)) << qPrintable(error);
    p.password = "wrong";
    EXPECT_FALSE(Backup::backup(p, t.name(), dir.filePath("c.sql.zst"), {}, &size, &error));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("c.sql.zst")));
    q.exec("drop user '" + user + "'@'%'");

    QFile whole(file);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // A whole dump whose rows break a unique key: the key, added after the rows, refuses them.
    QByteArray text = unpacked(file);
    ASSERT_TRUE(text.contains("'dois'"));
    const QString duplicate = dir.filePath("duplicate.sql.zst");
    pack(text.replace("'dois'", "'um'"), duplicate);
    QFile packed(duplicate);
    ASSERT_TRUE(packed.open(QIODevice::ReadOnly));
    struct Case {
        const char* name;
        QByteArray content;
        const char* error;
    } cases[] = {
        {"cut.sql.zst", bytes.left(bytes.size() - 40), "not a readable backup"},
        {"text.sql.zst", "create table x (id int);\n", "not a readable backup"},
        {"duplicate.sql.zst", packed.readAll(), "uq_pedido_nome"},
    };
    const QString target = t.name() + "_bad";
    for (const Case& c : cases) {
        QFile f(dir.filePath(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        Backup::RestoreResult result;
        EXPECT_FALSE(Backup::restore(testServerParams(), f.fileName(), target, false, {}, &result, &error)) << c.name;
        EXPECT_TRUE(error.contains(c.error)) << c.name << ": " << qPrintable(error);
        EXPECT_TRUE(tablesOf(serverConnection(), target).isEmpty()) << c.name;
    }
    dropDatabase(target);
}

// While another connection keeps writing an order and its line in one transaction each, the
// backup holds either both rows of a pair or neither. The big table dumped between them keeps the dump
// busy long enough for pairs to be written while it runs.
TEST(Backup, ConsistentWhileAnotherConnectionWrites)
{
    TestDatabase t(false);
    t.exec("create table par_a (id int primary key)");
    t.exec("create table par_z (id int primary key)");
    t.exec("create table par_m (id int primary key, texto varchar(200))");
    t.exec("insert into par_m select seq, repeat('x', 200) from seq_1_to_300000");

    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread writer([&] {
        {
            ConnectionParams p = t.params();
            QString error;
            if (!Db::openNamed("backup-writer", p, &error))
                return;
            QSqlDatabase w = QSqlDatabase::database("backup-writer", false);
            QSqlQuery q(w);
            for (int id = 1; !stop; ++id) {
                w.transaction();
                q.exec(QStringLiteral("insert into par_a values (%1)").arg(id));
                q.exec(QStringLiteral("insert into par_z values (%1)").arg(id));
                if (!w.commit())
                    break;
                written = id;
            }
            w.close();
        }
        QSqlDatabase::removeDatabase("backup-writer");
    });
    while (written < 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    QTemporaryDir dir;
    const QString file = dir.filePath("w.sql.zst");
    QString error;
    qint64 size = 0;
    const bool ok = Backup::backup(testServerParams(), t.name(), file, {}, &size, &error);
    const int before = written;
    while (written < before + 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop = true;
    writer.join();
    ASSERT_TRUE(ok) << qPrintable(error);

    const QString copy = t.name() + "_w";
    Backup::RestoreResult result;
    ASSERT_TRUE(Backup::restore(testServerParams(), file, copy, false, {}, &result, &error)) << qPrintable(error);
    QSqlQuery q(serverConnection());
    ASSERT_TRUE(q.exec("select (select count(*) from `" + copy + "`.par_a), (select count(*) from `" + copy + "`.par_z),"
                       " (select count(*) from `" + copy + "`.par_a a join `" + copy + "`.par_z b using (id))") && q.next());
    const int a = q.value(0).toInt();
    EXPECT_GE(a, 20);
    EXPECT_LT(a, written.load()) << "the writer went on after the backup";
    EXPECT_EQ(q.value(1).toInt(), a);
    EXPECT_EQ(q.value(2).toInt(), a);
    dropDatabase(copy);
}

// Rotation keeps the newest seven and the newest of each of the four weeks before the current one;
// files of other databases and other files are never touched.
TEST(Backup, RotationKeepsTheStatedCopies)
{
    auto name = [](const char* db, const QDate& d, int hour) {
        return Backup::fileName(db, QDateTime(d, QTime(hour, 0)));
    };
    const QDate sunday(2026, 12, 13);
    struct Case {
        const char* what;
        QDate today;
        QList<QPair<int, int>> taken;  // (days before today, hour)
        QList<int> kept;               // indexes into taken
    } cases[] = {
        // Daily for 60 days on a Sunday: this week's seven and the last Sunday of four weeks.
        {"daily", sunday, {}, {}},
        // Two on some days, gaps elsewhere, on a Wednesday (Monday 12-07 starts the week).
        {"gaps", QDate(2026, 12, 9),
         {{0, 8}, {0, 20}, {1, 9}, {5, 9}, {5, 21}, {6, 9}, {12, 9}, {13, 9}, {20, 9}, {40, 9}, {41, 9}},
         {0, 1, 2, 3, 4, 5, 6, 8}},
        // Fewer than seven: all kept.
        {"few", sunday, {{0, 9}, {30, 9}, {90, 9}}, {0, 1, 2}},
    };
    for (int day = 0; day < 60; ++day)
        cases[0].taken << qMakePair(day, 2);
    cases[0].kept = {0, 1, 2, 3, 4, 5, 6, 7, 14, 21, 28};

    for (const Case& c : cases) {
        QStringList names{"notes.txt", name("outro", c.today.addDays(-50), 1), "dozodo-2026.sql.zst"};
        QStringList expectDeleted;
        for (int i = 0; i < c.taken.size(); ++i) {
            const QString n = name("dozodo", c.today.addDays(-c.taken[i].first), c.taken[i].second);
            names << n;
            if (!c.kept.contains(i))
                expectDeleted << n;
        }
        QStringList deleted = Backup::expired(names, "dozodo", c.today);
        deleted.sort();
        expectDeleted.sort();
        EXPECT_EQ(deleted, expectDeleted) << c.what;
    }
}

// A daily backup into a folder: taken once a day, the folder closed to others, old ones rotated.
TEST(Backup, DailyIntoAFolder)
{
    TestDatabase t(false);
    t.exec("create table pedido (id int primary key)");
    QTemporaryDir dir;
    const QString folder = dir.filePath("backups");
    const QDateTime now(QDate(2026, 12, 13), QTime(9, 30));
    QDir().mkpath(folder);
    for (int day = 1; day <= 40; ++day) {
        QFile f(QDir(folder).filePath(Backup::fileName(t.name(), now.addDays(-day))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Backup::FolderResult r;
    QString error;
    ASSERT_TRUE(Backup::toFolder(testServerParams(), t.name(), folder, true, now, {}, &r, &error)) << qPrintable(error);
    EXPECT_FALSE(r.skipped);
    EXPECT_EQ(QFileInfo(r.file).fileName(), Backup::fileName(t.name(), now));
    EXPECT_EQ(r.deleted.size(), 41 - 11);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 11);
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0);

    ASSERT_TRUE(Backup::toFolder(testServerParams(), t.name(), folder, true, now.addSecs(3600), {}, &r, &error));
    EXPECT_TRUE(r.skipped);
    ASSERT_TRUE(Backup::toFolder(testServerParams(), t.name(), folder, false, now.addSecs(3600), {}, &r, &error));
    EXPECT_FALSE(r.skipped);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 11) << "this Monday's gives way to today's second";
}
