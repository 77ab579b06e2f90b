#include "db/Dataset.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kRows = 3000;
constexpr int kWindow = 50;

// A list long enough to be read by window: 3,000 items whose names sort in another order than
// their keys, in seven groups.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db_ = std::make_unique<TestDatabase>(false, false);
        db_->exec("create table item (id int not null auto_increment primary key, nome varchar(30) not null,"
                  " grupo int not null, valor decimal(15,2))");
        db_->exec("set session max_recursive_iterations = 100000");
        // 7919 * n modulo the prime 3001 gives every number from 1 to 3000 once.
        db_->exec(QStringLiteral("insert into item (nome, grupo, valor) with recursive seq(n) as (select 1 union all"
                                 " select n + 1 from seq where n < %1) select concat('N', lpad((n * 7919) %% 3001, 5, '0')),"
                                 " n %% 7, n / 4 from seq").arg(kRows).replace("%%", "%"));
        Db::setErrorReporter([this](const QString& m, const QString&) { errors_ << m; });
        savedRows_ = Dataset::windowRows();
        Dataset::setWindowRows(kWindow);
    }
    void TearDown() override
    {
        Dataset::setWindowRows(savedRows_);
        Db::setErrorReporter({});
    }

    // The statement's rows as the server gives them whole: id and name of each.
    QList<QPair<int, QString>> full(const QString& sql) const
    {
        QList<QPair<int, QString>> rows;
        QSqlQuery q(db_->db());
        EXPECT_TRUE(q.exec(sql)) << qPrintable(q.lastError().text());
        while (q.next())
            rows << qMakePair(q.value("id").toInt(), q.value("nome").toString());
        return rows;
    }

    // The dataset shows the statement's rows, in its order, at the start, the middle and the end.
    void expectSameRows(Dataset& ds, const QString& sql) const
    {
        const auto rows = full(sql);
        ASSERT_EQ(ds.recordCount(), rows.size());
        const int id = ds.fieldIndex("id"), nome = ds.fieldIndex("nome");
        const int n = int(rows.size());
        for (int row : {0, 1, kWindow - 1, kWindow, n / 2 - 1, n / 2, n / 2 + kWindow + 3, n - kWindow - 1, n - 2, n - 1}) {
            if (row < 0 || row >= n)
                continue;
            EXPECT_EQ(ds.valueAt(row, id).toInt(), rows[row].first) << "row " << row;
            EXPECT_EQ(ds.valueAt(row, nome).toString(), rows[row].second) << "row " << row;
        }
        // Moving to a row reads it as the current one.
        ds.moveTo(n / 2);
        EXPECT_EQ(ds.value("nome").toString(), rows[n / 2].second);
        ds.last();
        EXPECT_EQ(ds.recNo(), n - 1);
        EXPECT_EQ(ds.value("id").toInt(), rows.last().first);
    }

    // Each time the rows change, every row shown that is not of the group.
    static void watchRowsOutsideGroup(Dataset& ds, int group, QStringList* shown)
    {
        QObject::connect(&ds, &Dataset::dataChanged, [&ds, group, shown] {
            const int grupo = ds.fieldIndex("grupo");
            for (int row = 0; row < ds.knownCount(); ++row)
                if (ds.valueAt(row, grupo).toInt() != group)
                    *shown << QStringLiteral("row %1 of group %2").arg(row).arg(ds.valueAt(row, grupo).toInt());
        });
    }

    std::unique_ptr<TestDatabase> db_;
    QStringList errors_;
    int savedRows_ = 0;
};

}  // namespace

TEST_F(WindowTest, LongListShowsTheStatementsRowsInItsOrder)
{
    const QString sql = "select * from item where grupo <> 3 order by nome";
    Dataset ds;
    ds.setSql(sql);
    ASSERT_TRUE(ds.open()) << qPrintable(ds.lastError());
    EXPECT_TRUE(ds.isWindowed());
    expectSameRows(ds, sql);

    // Locate and the local filter see every row, not only those read so far.
    const auto rows = full(sql);
    ASSERT_TRUE(ds.locate("nome", rows[rows.size() - 7].second));
    EXPECT_EQ(ds.recNo(), rows.size() - 7);
    EXPECT_TRUE(ds.locate("id", rows[1234].first));
    EXPECT_EQ(ds.recNo(), 1234);
    ds.setFilter(Dataset::likeFilter(ds, "nome", "N01"));
    const auto filtered = full("select * from item where grupo <> 3 and nome like '%N01%' order by nome");
    ASSERT_EQ(ds.recordCount(), filtered.size());
    EXPECT_EQ(ds.valueAt(filtered.size() - 1, ds.fieldIndex("id")).toInt(), filtered.last().first);
    EXPECT_TRUE(errors_.isEmpty()) << qPrintable(errors_.join('\n'));
}

TEST_F(WindowTest, PostAndDeleteKeepTheirMeaningInALongList)
{
    const QString sql = "select * from item order by nome";
    Dataset ds;
    ds.setSql(sql);
    ds.setUpdateTarget("item", "id");
    ASSERT_TRUE(ds.open()) << qPrintable(ds.lastError());
    ASSERT_TRUE(ds.isWindowed());
    auto rows = full(sql);

    // An edit far down the list writes that row and shows it in place.
    ds.moveTo(2200);
    ASSERT_TRUE(ds.edit());
    ds.setValue("nome", "ZZ EDITADO");
    ASSERT_TRUE(ds.post()) << qPrintable(ds.lastError());
    EXPECT_EQ(ds.valueAt(2200, ds.fieldIndex("nome")).toString(), "ZZ EDITADO");
    EXPECT_EQ(db_->scalar(QStringLiteral("select nome from item where id = %1").arg(rows[2200].first)).toString(), "ZZ EDITADO");

    // A delete in the middle removes that row only; the rows after it move up by one.
    ds.moveTo(1500);
    ASSERT_TRUE(ds.remove());
    EXPECT_EQ(ds.recordCount(), kRows - 1);
    EXPECT_EQ(ds.value("id").toInt(), rows[1501].first);
    EXPECT_EQ(ds.valueAt(kRows - 2, ds.fieldIndex("id")).toInt(), rows.last().first);
    EXPECT_EQ(db_->scalar(QStringLiteral("select count(*) from item where id = %1").arg(rows[1500].first)).toInt(), 0);

    // An appended row comes last until the list is read again, then where the order puts it.
    ASSERT_TRUE(ds.append({{"nome", "A0 NOVO"}, {"grupo", 1}}));
    ASSERT_TRUE(ds.post()) << qPrintable(ds.lastError());
    EXPECT_EQ(ds.recordCount(), kRows);
    EXPECT_EQ(ds.value("nome").toString(), "A0 NOVO");
    const int newId = ds.value("id").toInt();
    EXPECT_GT(newId, 0);
    ASSERT_TRUE(ds.refresh());
    EXPECT_EQ(ds.value("id").toInt(), newId);  // the current row stays the same row
    EXPECT_EQ(ds.recNo(), 0);
    expectSameRows(ds, sql);
    EXPECT_TRUE(errors_.isEmpty()) << qPrintable(errors_.join('\n'));
}

TEST_F(WindowTest, StatementsThatAreNoPlainOrderedReadAreReadWhole)
{
    struct Case {
        const char* sql;
        bool windowed;
        const char* key = "";  // declared by the screen
        bool unique = false;   // and said to name one row each
    };
    const Case cases[] = {
        {"select i.*, 'x' as marca from item i where i.valor >= 0 order by i.nome", true},
        {"select nome, id from item order by nome desc", true},
        {"select grupo, count(*) as id, max(nome) as nome from item group by grupo order by grupo", false},
        {"select distinct grupo as id, 'x' as nome from item order by grupo", false},
        {"select * from item order by nome limit 120", false},
        // a whole table without an order comes along its primary key
        {"select * from item", true},
        {"select * from item where grupo = 2", false},
        {"select i.* from item i join item j on j.id = i.id", false},
        {"select * from item where grupo = 2 union all select * from item where grupo = 3 order by nome", false},
        // the order names the select list's own name: read whole, it means what the list says
        {"select id, concat('x', grupo) as nome from item order by nome", false},
        {"select id, nome from item order by 2", false},
        {"select a.id, a.nome, b.nome as outro from item a join item b on b.id = a.id order by a.nome", false},
        {"select a.id, a.nome, b.nome as outro from item a join item b on b.id = a.id order by a.nome", true, "id"},
        // a join along the other table's key, its first rows found by key
        {"select a.id, a.nome, b.grupo from item a, item b where b.id = a.id and a.nome like '%1%' order by b.grupo, a.valor desc, a.id",
         true, "id", true},
        // a key that names many rows cannot find them again: read whole
        {"select a.grupo, a.nome from item a order by a.nome", false, "grupo"},
    };
    for (const Case& c : cases) {
        Dataset ds;
        ds.setSql(QString::fromLatin1(c.sql));
        ds.setKeyColumn(QString::fromLatin1(c.key), c.unique);
        ASSERT_TRUE(ds.open()) << c.sql << ": " << qPrintable(ds.lastError());
        EXPECT_EQ(ds.isWindowed(), c.windowed) << c.sql;
        QSqlQuery q(db_->db());
        ASSERT_TRUE(q.exec(QString::fromLatin1(c.sql)));
        EXPECT_EQ(ds.recordCount(), q.size()) << c.sql;
        // The first and the last rows are the statement's.
        ASSERT_TRUE(q.first());
        EXPECT_EQ(ds.valueAt(0, 0), q.value(0)) << c.sql;
        EXPECT_EQ(ds.valueAt(0, 1), q.value(1)) << c.sql;
        ASSERT_TRUE(q.last());
        EXPECT_EQ(ds.valueAt(ds.recordCount() - 1, 0), q.value(0)) << c.sql;
        EXPECT_EQ(ds.valueAt(ds.recordCount() - 1, 1), q.value(1)) << c.sql;
    }
    EXPECT_TRUE(errors_.isEmpty()) << qPrintable(errors_.join('\n'));
}

TEST_F(WindowTest, BackgroundCountShowsFirstRowsAndANewSearchSupersedesTheOld)
{
    Dataset ds;
    ds.setBackgroundCount(true);
    // The first search is slow to count: a moment per row.
    ds.setSql("select * from item where grupo = 1 and sleep(0.001) = 0 order by nome");
    QSignalSpy counting(&ds, &Dataset::countingChanged);
    ASSERT_TRUE(ds.open()) << qPrintable(ds.lastError());
    EXPECT_TRUE(ds.isCounting());
    EXPECT_EQ(ds.knownCount(), kWindow);
    ASSERT_FALSE(counting.isEmpty());
    EXPECT_TRUE(counting.last().first().toBool());
    // A row among the first ones is found without waiting for the count.
    const QVariant third = ds.valueAt(2, ds.fieldIndex("nome"));
    ASSERT_TRUE(ds.locate("nome", third));
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_TRUE(ds.isCounting());

    // Typed again before the count came: the new search's rows are the only ones ever shown.
    QStringList shown;
    watchRowsOutsideGroup(ds, 2, &shown);
    // A count that comes before the keys is the new search's, while it is still counting.
    QList<int> earlyCounts;
    QObject::connect(&ds, &Dataset::countArrived, [&] { earlyCounts << (ds.isCounting() ? ds.exactCount() : -2); });
    QElapsedTimer clock;
    clock.start();
    ds.close();
    ds.setSql("select * from item where grupo = 2 order by nome");
    ASSERT_TRUE(ds.open()) << qPrintable(ds.lastError());
    // Superseding does not wait for the old count to finish.
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ds.isCounting(); }, 5000));
    // Long enough for the old count to have finished had it not been stopped.
    QTest::qWait(1200);
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join(", "));
    const auto rows = full("select * from item where grupo = 2 order by nome");
    EXPECT_EQ(ds.knownCount(), rows.size());
    EXPECT_EQ(ds.exactCount(), rows.size());
    for (int count : std::as_const(earlyCounts))
        EXPECT_EQ(count, rows.size());
    EXPECT_EQ(ds.valueAt(int(rows.size()) - 1, ds.fieldIndex("id")).toInt(), rows.last().first);
    EXPECT_FALSE(counting.last().first().toBool());

    // Whatever needs the whole list waits for the count.
    ds.close();
    ds.setSql("select * from item where grupo = 4 order by nome");
    ASSERT_TRUE(ds.open());
    EXPECT_EQ(ds.recordCount(), full("select * from item where grupo = 4 order by nome").size());
    EXPECT_TRUE(errors_.isEmpty()) << qPrintable(errors_.join('\n'));
}

// A search box refreshes its list at each keystroke and filters it again: the filtered rows are
// those the server holds at that moment, whether its column comes in the list's order or not.
TEST_F(WindowTest, FilteredListReadAgainShowsWhatTheServerHoldsNow)
{
    for (const QString order : {"nome", "id"}) {
        const QString sql = "select * from item order by " + order;
        Dataset ds;
        ds.setBackgroundCount(true);
        ds.setSql(sql);
        const auto expectFiltered = [&] {
            const auto rows = full("select * from item where nome like '%N02%' order by " + order);
            ASSERT_EQ(ds.recordCount(), rows.size()) << qPrintable(order);
            for (int row = 0; row < rows.size(); ++row) {
                EXPECT_EQ(ds.valueAt(row, ds.fieldIndex("id")).toInt(), rows[row].first) << qPrintable(order) << " row " << row;
                EXPECT_EQ(ds.valueAt(row, ds.fieldIndex("nome")).toString(), rows[row].second) << qPrintable(order) << " row " << row;
            }
        };
        // Filtered at once, while its keys are still being read.
        ASSERT_TRUE(ds.open()) << qPrintable(ds.lastError());
        ds.setFilter(Dataset::likeFilter(ds, "nome", "N02"));
        expectFiltered();
        // Another copy renames one row into the search, one out of it, and deletes one.
        db_->exec("update item set nome = concat('X', nome) where nome like 'N02%' order by id limit 1");
        db_->exec("update item set nome = 'N02 NOVO' where nome like 'N01%' order by id limit 1");
        db_->exec("delete from item where nome like 'N02%' order by id desc limit 1");
        ASSERT_TRUE(ds.refresh());
        ds.setFilter(Dataset::likeFilter(ds, "nome", "N02"));
        expectFiltered();
    }
    EXPECT_TRUE(errors_.isEmpty()) << qPrintable(errors_.join('\n'));
}

// A report read whole (grouped, without a key) is searched again the same way: its rows stay on
// screen while the new ones are added up, and a newer search stops the older one.
TEST_F(WindowTest, SearchOfAListReadWholeSupersedesTheOneInFlight)
{
    const QString grouped = "select grupo, count(*) as n from item %1 group by grupo order by grupo";
    Dataset ds;
    ds.setSql(grouped.arg(""));
    ASSERT_TRUE(ds.open()) << qPrintable(ds.lastError());
    ASSERT_FALSE(ds.isWindowed());
    ASSERT_EQ(ds.recordCount(), 7);
    int opened = 0;
    QObject::connect(&ds, &Dataset::afterOpen, [&opened] { ++opened; });

    QElapsedTimer clock;
    clock.start();
    ds.setSql(grouped.arg("where sleep(0.001) = 0"));  // a moment per row: about 3 s
    ASSERT_TRUE(ds.search());
    EXPECT_TRUE(ds.isSearching());
    EXPECT_EQ(ds.valueAt(6, ds.fieldIndex("grupo")).toInt(), 6) << "the list on screen stays";
    ds.setSql(grouped.arg("where grupo = 2"));
    ASSERT_TRUE(ds.search());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ds.isSearching(); }, 5000));
    EXPECT_LT(clock.elapsed(), 1500) << "the newer search did not wait for the older one";
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.value("grupo").toInt(), 2);
    EXPECT_EQ(ds.value("n").toInt(), db_->scalar("select count(*) from item where grupo = 2").toInt());
    QTest::qWait(int(qMax<qint64>(0, 3300 - clock.elapsed())));
    EXPECT_EQ(opened, 1) << "the older search's rows were never shown";
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_TRUE(errors_.isEmpty()) << qPrintable(errors_.join('\n'));
}

// A search box searches a long list again at each keystroke: a newer search does not wait for the
// one in flight, only the newer one's rows are ever shown, and a refused search is still told.
TEST_F(WindowTest, SearchOfALongListSupersedesTheOneInFlight)
{
    Dataset ds;
    ds.setBackgroundCount(true);
    ds.setSql("select * from item order by nome");
    ASSERT_TRUE(ds.open()) << qPrintable(ds.lastError());
    ASSERT_TRUE(ds.isWindowed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ds.isCounting(); }, 5000));
    const QVariant firstShown = ds.valueAt(0, ds.fieldIndex("id"));

    QStringList shown;
    watchRowsOutsideGroup(ds, 2, &shown);
    // The first search is slow on the server (a moment per row of its group), the second is not.
    QElapsedTimer clock;
    clock.start();
    ds.setSql("select * from item where grupo = 1 and sleep(0.005) = 0 order by nome");
    ASSERT_TRUE(ds.search());
    EXPECT_TRUE(ds.isSearching());
    // Meanwhile the list on screen stays.
    EXPECT_EQ(ds.valueAt(0, ds.fieldIndex("id")), firstShown);
    ds.setSql("select * from item where grupo = 2 order by nome");
    ASSERT_TRUE(ds.search());
    EXPECT_LT(clock.elapsed(), 500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ds.isSearching(); }, 5000));
    // Sooner than the first search alone takes (about 2 s).
    EXPECT_LT(clock.elapsed(), 1500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ds.isCounting(); }, 5000));
    QTest::qWait(qMax<qint64>(0, 2500 - clock.elapsed()));
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join(", "));
    const auto rows = full("select * from item where grupo = 2 order by nome");
    EXPECT_EQ(ds.knownCount(), rows.size());
    EXPECT_EQ(ds.valueAt(0, ds.fieldIndex("id")).toInt(), rows.first().first);
    EXPECT_EQ(ds.valueAt(int(rows.size()) - 1, ds.fieldIndex("id")).toInt(), rows.last().first);

    // Whatever needs the rows waits for the search in flight.
    ds.setSql("select * from item where grupo = 4 order by nome");
    ASSERT_TRUE(ds.search());
    EXPECT_EQ(ds.recordCount(), full("select * from item where grupo = 4 order by nome").size());
    EXPECT_EQ(ds.value("grupo").toInt(), 4);
    EXPECT_TRUE(errors_.isEmpty()) << qPrintable(errors_.join('\n'));

    // A search the server refuses closes the list and tells why, as an opening does.
    ds.setSql("select * from item where nada = 1 order by nome");
    ASSERT_TRUE(ds.search());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ds.isSearching(); }, 5000));
    EXPECT_FALSE(ds.isActive());
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_.first().startsWith("O banco de dados não tem a estrutura")) << qPrintable(errors_.first());
    EXPECT_EQ(ds.lastError(), errors_.first());
}
