#include "db/Backup.h"
#include "db/DemoData.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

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

bool schemaExists(const QString& name)
{
    QSqlQuery q(serverConnection());
    q.prepare("select 1 from information_schema.schemata where schema_name = ?");
    q.addBindValue(name);
    EXPECT_TRUE(q.exec()) << qPrintable(q.lastError().text());
    return q.next();
}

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
    ASSERT_TRUE(Backup::restore(testServerParams(), file, copy, false, dir.path(), {}, &result, &error)) << qPrintable(error);
    EXPECT_FALSE(result.replaced);
    QSqlDatabase server = serverConnection();
    const QStringList original = fingerprint(server, t.name());
    EXPECT_GT(original.size(), 30);
    EXPECT_EQ(fingerprint(server, copy), original);

    QSqlQuery q(server);
    ASSERT_TRUE(q.exec("delete from `" + copy + "`.cadcliente where codcli > 3")) << qPrintable(q.lastError().text());
    const QStringList changed = fingerprint(server, copy);
    EXPECT_FALSE(Backup::restore(testServerParams(), file, copy, false, dir.path(), {}, &result, &error));
    EXPECT_TRUE(error.contains("holds data")) << qPrintable(error);
    EXPECT_EQ(fingerprint(server, copy), changed);

    // Replacing takes a copy of what the database held first: restored elsewhere it gives that back.
    ASSERT_TRUE(Backup::restore(testServerParams(), file, copy, true, dir.path(), {}, &result, &error)) << qPrintable(error);
    EXPECT_TRUE(result.replaced);
    EXPECT_EQ(result.replacedTables, original.size());
    EXPECT_GT(result.replacedRows, 1000);
    EXPECT_EQ(fingerprint(server, copy), original);
    QString copyOf;
    QDateTime when;
    Backup::Kind kind;
    ASSERT_TRUE(Backup::parseFileName(QFileInfo(result.safetyCopy).fileName(), &copyOf, &when, &kind)) << qPrintable(result.safetyCopy);
    EXPECT_EQ(QFileInfo(result.safetyCopy).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_EQ(copyOf, copy);
    EXPECT_EQ(kind, Backup::Kind::BeforeRestore);
    const QString before = t.name() + "_before";
    dropDatabase(before);
    Backup::RestoreResult again;
    ASSERT_TRUE(Backup::restore(testServerParams(), result.safetyCopy, before, false, dir.path(), {}, &again, &error))
        << qPrintable(error);
    EXPECT_EQ(fingerprint(server, before), changed);
    dropDatabase(before);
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
        EXPECT_FALSE(Backup::restore(testServerParams(), f.fileName(), target, false, dir.path(), {}, &result, &error)) << c.name;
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
    ASSERT_TRUE(Backup::restore(testServerParams(), file, copy, false, dir.path(), {}, &result, &error)) << qPrintable(error);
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

// Rotation keeps the newest seven daily copies and the newest of each of the four weeks before the
// current one; copies taken by hand or before a restore, files of other databases and other files
// are never touched.
TEST(Backup, RotationKeepsTheStatedCopies)
{
    auto name = [](const char* db, const QDate& d, int hour, Backup::Kind kind = Backup::Kind::Daily) {
        return Backup::fileName(db, QDateTime(d, QTime(hour, 0)), kind);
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
        QStringList names{"notes.txt", name("outro", c.today.addDays(-50), 1), "dozodo-2026.sql.zst",
                          name("dozodo", c.today.addDays(-90), 3, Backup::Kind::Manual),
                          name("dozodo", c.today.addDays(-60), 3, Backup::Kind::BeforeRestore),
                          name("dozodo", c.today, 23, Backup::Kind::Manual)};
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

// A daily backup into a folder: taken once a day, the folder closed to others, old daily ones
// rotated; a copy taken by hand is kept and rotates nothing.
TEST(Backup, DailyIntoAFolder)
{
    TestDatabase t(false);
    t.exec("create table pedido (id int primary key)");
    QTemporaryDir dir;
    const QString folder = dir.filePath("backups");
    const QDateTime now(QDate(2026, 12, 13), QTime(9, 30));
    QDir().mkpath(folder);
    for (int day = 1; day <= 40; ++day) {
        QFile f(QDir(folder).filePath(Backup::fileName(t.name(), now.addDays(-day), Backup::Kind::Daily)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString byHand = QDir(folder).filePath(Backup::fileName(t.name(), now.addDays(-30)));
    QFile(byHand).open(QIODevice::WriteOnly);
    Backup::FolderResult r;
    QString error;
    ASSERT_TRUE(Backup::toFolder(testServerParams(), t.name(), folder, true, now, {}, &r, &error)) << qPrintable(error);
    EXPECT_FALSE(r.skipped);
    EXPECT_EQ(QFileInfo(r.file).fileName(), Backup::fileName(t.name(), now, Backup::Kind::Daily));
    EXPECT_EQ(r.deleted.size(), 41 - 11);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 11 + 1);
    EXPECT_TRUE(QFileInfo::exists(byHand));
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0);

    ASSERT_TRUE(Backup::toFolder(testServerParams(), t.name(), folder, true, now.addSecs(3600), {}, &r, &error));
    EXPECT_TRUE(r.skipped);
    ASSERT_TRUE(Backup::toFolder(testServerParams(), t.name(), folder, false, now.addSecs(3600), {}, &r, &error));
    EXPECT_FALSE(r.skipped);
    EXPECT_EQ(QFileInfo(r.file).fileName(), Backup::fileName(t.name(), now.addSecs(3600)));
    EXPECT_TRUE(r.deleted.isEmpty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 11 + 2) << "a copy by hand comes on top of the daily ones";
}

// With zstd missing, every step that needs it names it (a good backup must never read as damaged).
TEST(Backup, AMissingProgramIsNamed)
{
    TestDatabase t(false);
    t.exec("create table pedido (id int primary key)");
    t.exec("insert into pedido values (1)");
    QTemporaryDir dir;
    const QString file = dir.filePath("good.sql.zst");
    QString error;
    qint64 size = 0;
    ASSERT_TRUE(Backup::backup(testServerParams(), t.name(), file, {}, &size, &error)) << qPrintable(error);

    // A search path holding the database clients but no zstd.
    QTemporaryDir bin;
    for (const char* program : {"mariadb", "mariadb-dump"})
        ASSERT_TRUE(QFile::link(QStandardPaths::findExecutable(program), bin.filePath(program))) << program;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit());
    const QString target = t.name() + "_nozstd";
    Backup::RestoreResult result;
    const QString expected = "zstd could not be started: it is missing (install the package zstd)";
    struct Step {
        const char* what;
        std::function<bool()> run;
    } steps[] = {
        {"backup", [&] { return Backup::backup(testServerParams(), t.name(), dir.filePath("b.sql.zst"), {}, &size, &error); }},
        {"restore", [&] { return Backup::restore(testServerParams(), file, target, false, dir.path(), {}, &result, &error); }},
        {"source database", [&] { return !Backup::sourceDatabase(file, &error).isEmpty(); }},
    };
    for (const Step& s : steps) {
        error.clear();
        EXPECT_FALSE(s.run()) << s.what;
        EXPECT_TRUE(error.contains(expected)) << s.what << ": " << qPrintable(error);
    }
    qputenv("PATH", path);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("b.sql.zst")));
    EXPECT_TRUE(tablesOf(serverConnection(), target).isEmpty());
    dropDatabase(target);
}

// What a killed backup or restore left is removed; what a running one holds (locked) is not.
TEST(Backup, LeftoversOfAKilledRunAreRemoved)
{
    QTemporaryDir dir;
    const auto touch = [](const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
        f.write("x");
    };
    const QString unfinished = dir.filePath(".dozodo-20261213-091500.sql.zst.Ab12Cd");
    const QString running = dir.filePath(".dozodo-20261213-101500.sql.zst.Zz99Yy");
    const QString notOurs = dir.filePath(".notes.txt.Ab12Cd");
    for (const QString& f : {unfinished, running, notOurs})
        touch(f);
    QTemporaryDir options(QDir::tempPath() + "/ventora-client-XXXXXX");
    touch(options.filePath("client.cnf"));
    const int held = ::open(QFile::encodeName(running).constData(), O_RDONLY);
    ASSERT_TRUE(held >= 0 && ::flock(held, LOCK_EX) == 0);

    // A scratch database of a killed restore, and one a running restore holds by its lock.
    const QString dead = QStringLiteral("ventora_restore_%1").arg(QCoreApplication::applicationPid(), 8, 16, QChar('0'));
    const QString alive = QStringLiteral("ventora_replaced_%1").arg(QCoreApplication::applicationPid(), 8, 16, QChar('0'));
    QSqlQuery q(serverConnection());
    ASSERT_TRUE(q.exec("create database if not exists `" + dead + "`")) << qPrintable(q.lastError().text());
    ASSERT_TRUE(q.exec("create database if not exists `" + alive + "`"));
    ASSERT_TRUE(q.exec("select get_lock('" + alive + "', 0)") && q.next() && q.value(0).toInt() == 1);

    QString error;
    const QStringList removed = Backup::removeLeftovers(testServerParams(), dir.path(), &error);
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    EXPECT_TRUE(removed.contains("unfinished backup " + unfinished)) << qPrintable(removed.join("; "));
    EXPECT_TRUE(removed.contains("password file " + options.filePath("client.cnf"))) << qPrintable(removed.join("; "));
    EXPECT_TRUE(removed.contains("scratch database " + dead)) << qPrintable(removed.join("; "));
    const struct {
        const char* what;
        bool exists;
        bool expected;
    } checks[] = {
        {"unfinished backup", QFileInfo::exists(unfinished), false},
        {"a running backup's file", QFileInfo::exists(running), true},
        {"a file that is not a backup's", QFileInfo::exists(notOurs), true},
        {"option file", QFileInfo::exists(options.path()), false},
        {"killed restore's database", schemaExists(dead), false},
        {"running restore's database", schemaExists(alive), true},
    };
    for (const auto& c : checks)
        EXPECT_EQ(c.exists, c.expected) << c.what;
    ::close(held);
    QSqlQuery(serverConnection()).exec("select release_lock('" + alive + "')");
    dropDatabase(alive);
    dropDatabase(dead);
}

// The administrator hears of a backups folder without room for the next copy, with the room left
// and the folder; an empty folder or enough room says nothing.
TEST(Backup, LowSpaceWarning)
{
    QTemporaryDir dir;
    EXPECT_EQ(Backup::lowSpaceWarning(dir.path(), 1000), "") << "no backup yet";
    QFile f(dir.filePath(Backup::fileName("dozodo", QDateTime(QDate(2026, 12, 13), QTime(9, 0)), Backup::Kind::Daily)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(qint64(300) << 20));  // a 300 MB backup (sparse)
    f.close();
    const struct {
        qint64 available;
        bool warned;
    } cases[] = {{qint64(10) << 30, false}, {qint64(600) << 20, false}, {qint64(599) << 20, true}, {0, true}};
    for (const auto& c : cases) {
        const QString w = Backup::lowSpaceWarning(dir.path(), c.available);
        EXPECT_EQ(!w.isEmpty(), c.warned) << c.available;
        if (c.warned) {
            EXPECT_TRUE(w.startsWith("Pouco espaço livre para as cópias de segurança")) << qPrintable(w);
            EXPECT_TRUE(w.contains(QDir::toNativeSeparators(QFileInfo(dir.path()).absoluteFilePath()))) << qPrintable(w);
            EXPECT_TRUE(w.contains(QStringLiteral("%1 MB livres").arg(c.available >> 20))) << qPrintable(w);
            EXPECT_TRUE(w.contains("300 MB")) << qPrintable(w);
        }
    }
}
