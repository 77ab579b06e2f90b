#include "db/Dataset.h"
#include "db/SqlHelpers.h"
#include "db/Transaction.h"
#include "support/TestDatabase.h"
#include "ui/DataGrid.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// A database of its own with rows to read, the error box recorded, and a second connection that
// plays the server's administrator (or another copy of the program).
class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db_ = std::make_unique<TestDatabase>(false, false);
        db_->exec("create table item (id int not null auto_increment primary key, nome varchar(30) not null, qt int)");
        QStringList values;
        for (int i = 1; i <= 40; ++i)
            values << QString("('ITEM %1', %1)").arg(i, 2, 10, QChar('0'));
        db_->exec("insert into item (nome, qt) values " + values.join(','));
        Db::setErrorReporter([this](const QString& m, const QString& d) { errors_ << Reported{m, d}; });
        QString error;
        ASSERT_TRUE(Db::openNamed("other-copy", db_->params(), &error)) << qPrintable(error);
    }
    void TearDown() override
    {
        Db::setErrorReporter({});
        QSqlDatabase::database("other-copy", false).close();
    }

    // Ends the shared connection's session from the other connection, as a server restart or an
    // idle timeout would.
    void killSharedSession()
    {
        const QString id = db_->scalar("select connection_id()").toString();
        QSqlQuery q(QSqlDatabase::database("other-copy", false));
        ASSERT_TRUE(q.exec("kill " + id));
    }
    int otherCount(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database("other-copy", false));
        EXPECT_TRUE(q.exec(sql) && q.next()) << qPrintable(sql);
        return q.value(0).toInt();
    }

    struct Reported {
        QString message, detail;
    };
    std::unique_ptr<TestDatabase> db_;
    QList<Reported> errors_;
};

}  // namespace

// A grid open on a dataset when its connection is replaced keeps showing its rows from memory,
// never through the closed connection's statements.
TEST_F(ConnectionTest, OpenDatasetSurvivesTheReconnect)
{
    Dataset ds;
    ds.setSql("select * from item order by id");
    ds.setUpdateTarget("item", "id");
    ASSERT_TRUE(ds.open());
    DataGrid grid;
    grid.setDataset(&ds);
    grid.resize(400, 300);
    grid.grab();

    killSharedSession();
    QString error;
    EXPECT_FALSE(Db::exec("select 1", &error));  // finds the connection gone and opens a new one
    EXPECT_EQ(error, QString::fromUtf8(Db::kNoConnectionMessage));
    EXPECT_TRUE(Db::exec("select 1"));

    ds.moveTo(10);
    EXPECT_EQ(ds.text("nome"), "ITEM 11");
    ds.last();
    EXPECT_EQ(ds.text("nome"), "ITEM 40");
    EXPECT_EQ(ds.valueAt(3, ds.fieldIndex("qt")).toInt(), 4);
    grid.grab();
    grid.scrollToBottom();
    grid.grab();

    // It still writes, and re-reads from the new connection.
    ds.moveTo(0);
    ASSERT_TRUE(ds.edit());
    ds.setValue("qt", 100);
    ASSERT_TRUE(ds.post()) << qPrintable(ds.lastError());
    EXPECT_EQ(otherCount("select qt from item where id = 1"), 100);
    ASSERT_TRUE(ds.refresh());
    EXPECT_EQ(ds.recordCount(), 40);
    EXPECT_EQ(ds.asInt("qt"), 100);
}

// A list open when its connection is lost and opened again (a server restart, an idle timeout)
// reads the rows it had not read yet on the new connection, whether it was read whole or by
// window, and whether another statement or its own reading found the connection gone; its current
// row stays. Never an empty value for a row that exists.
TEST_F(ConnectionTest, RowsAfterAReconnectAreReadAgainNeverBlank)
{
    db_->exec("create table longa (id int not null primary key, nome varchar(20) not null)");
    db_->exec("insert into longa with recursive n(i) as (select 0 union all select i + 1 from n where i < 499)"
              " select i, concat('NOME ', i) from n");
    const struct {
        bool windowed;
        bool otherStatementFirst;
    } cases[] = {{true, true}, {true, false}, {false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1, %2").arg(c.windowed ? "by window" : "whole",
                                           c.otherStatementFirst ? "another statement reconnects" : "its reading reconnects")
                         .toStdString());
        Dataset ds;
        ds.setWindowed(c.windowed);
        ds.setSql("select * from longa order by id");
        ASSERT_TRUE(ds.open()) << qPrintable(ds.lastError());
        ASSERT_EQ(ds.isWindowed(), c.windowed);
        ds.moveTo(10);

        killSharedSession();
        if (c.otherStatementFirst) {
            EXPECT_FALSE(Db::exec("select 1"));  // finds the connection gone and opens a new one
        }
        for (const int row : {10, 200, 499, 0})
            EXPECT_EQ(ds.valueAt(row, ds.fieldIndex("nome")).toString(), QString("NOME %1").arg(row)) << row;
        EXPECT_TRUE(ds.isActive());
        EXPECT_EQ(ds.recNo(), 10);
        EXPECT_EQ(ds.recordCount(), 500);
        EXPECT_TRUE(errors_.isEmpty()) << qPrintable(errors_.value(0).message);
        EXPECT_TRUE(Db::exec("select 1"));
    }
}

// When the rows cannot be read on a new connection either, the list says so and closes: it does
// not go on as a list of empty rows.
TEST_F(ConnectionTest, ListThatCannotReadItsRowsAgainClosesWithTheMessage)
{
    db_->exec("create table longa (id int not null primary key, nome varchar(20) not null)");
    db_->exec("insert into longa with recursive n(i) as (select 0 union all select i + 1 from n where i < 499)"
              " select i, concat('NOME ', i) from n");
    Dataset ds;
    ds.setSql("select * from longa order by id");
    ASSERT_TRUE(ds.open()) << qPrintable(ds.lastError());
    ASSERT_TRUE(ds.isWindowed());

    killSharedSession();
    ConnectionParams unreachable = db_->params();
    unreachable.host = "127.0.0.1";
    unreachable.socket.clear();
    unreachable.port = 1;  // nothing listens there
    Db::configure(unreachable);
    ds.valueAt(300, ds.fieldIndex("nome"));  // as a grid painting the row would
    QCoreApplication::processEvents();
    EXPECT_FALSE(ds.isActive());
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_EQ(errors_[0].message, QString::fromUtf8(Db::kNoConnectionMessage));
    EXPECT_EQ(ds.lastError(), errors_[0].message);

    Db::configure(db_->params());
    ASSERT_TRUE(Db::open());
    EXPECT_TRUE(ds.open()) << qPrintable(ds.lastError());
    EXPECT_EQ(ds.valueAt(300, ds.fieldIndex("nome")).toString(), "NOME 300");
}

// A query on a dropped connection: one Portuguese message, the driver's text as its detail, and
// the next command works on a new connection.
TEST_F(ConnectionTest, LostConnectionIsOneClearMessage)
{
    killSharedSession();
    Dataset ds;
    ds.setSql("select * from item");
    EXPECT_FALSE(ds.open());
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_EQ(errors_[0].message, QString::fromUtf8(Db::kNoConnectionMessage));
    EXPECT_FALSE(errors_[0].detail.isEmpty());
    EXPECT_EQ(ds.lastError(), errors_[0].message);
    EXPECT_TRUE(ds.open()) << qPrintable(ds.lastError());
    EXPECT_EQ(ds.recordCount(), 40);
}

TEST(ConnectionErrors, WhichCodesMeanTheConnectionIsGone)
{
    const struct {
        const char* code;
        bool lost;
        bool retry;
    } cases[] = {{"2006", true, false}, {"2013", true, false}, {"4031", true, false}, {"1927", true, false},
                 {"2003", true, false}, {"1213", false, true}, {"1467", false, true}, {"1062", false, false}, {"1146", false, false}};
    for (const auto& c : cases) {
        const QSqlError e("driver text", "server text", QSqlError::StatementError, c.code);
        EXPECT_EQ(Db::isConnectionLost(e), c.lost) << c.code;
        EXPECT_EQ(Db::isRetryable(e), c.retry) << c.code;
        EXPECT_EQ(Db::userMessage(e) == QString::fromUtf8(Db::kNoConnectionMessage), c.lost) << c.code;
    }
}

// The server's refusals reach the user in Portuguese, naming the field where the server does; the
// server's own text goes along as the detail. A message raised by our own triggers is shown as it
// stands.
TEST_F(ConnectionTest, ServerRefusalsAreSaidInPortuguese)
{
    db_->exec("create trigger item_guard before delete on item for each row "
              "signal sqlstate '45000' set message_text = 'Itens não podem ser excluídos.'");
    const struct {
        const char* sql;
        const char* message;
    } cases[] = {
        {"insert into item (nome, qt) values ('X', 99999999999)",
            "O valor informado no campo qt está fora do limite que pode ser gravado."},
        {"insert into item (nome, qt) values ('UM NOME QUE PASSA DOS TRINTA CARACTERES', 1)",
            "O texto informado no campo nome é mais longo do que pode ser gravado."},
        {"insert into item (nome, qt) values (null, 1)", "O campo nome é obrigatório e nada foi gravado."},
        {"insert into item (id, nome) values (1, 'X')", "Já existe um registro com este valor e nada foi gravado."},
        {"update item_que_nao_existe set qt = 1",
            "O banco de dados não tem a estrutura que esta versão do programa espera. Atualize-o (ventora-db upgrade)."},
        {"update item set qt = 1 whre id = 1", "O banco de dados recusou a operação."},
        {"delete from item where id = 1", "Itens não podem ser excluídos."},
    };
    for (const auto& c : cases) {
        errors_.clear();
        EXPECT_FALSE(Db::runInTransaction(QStringList {c.sql}));
        ASSERT_EQ(errors_.size(), 1) << c.sql;
        EXPECT_EQ(errors_[0].message, QString::fromUtf8(c.message)) << c.sql;
        // The detail is the server's text whenever the message is not.
        EXPECT_EQ(errors_[0].detail.isEmpty(), errors_[0].message == QString::fromUtf8(c.message)
                                                   && QByteArray(c.sql).startsWith("delete")) << c.sql;
    }
    EXPECT_EQ(db_->scalar("select count(*) from item").toInt(), 40);
}

// ---------------------------------------------------------------- transactions

// A unit refused halfway leaves nothing written; its error is shown once.
TEST_F(ConnectionTest, UnitIsAllOrNothing)
{
    const Db::TxResult r = Db::transactStatements(
        {"insert into item (nome) values ('NOVO')", "update item set qt = qt + 1", "insert into item (nome) values (null)"});
    EXPECT_EQ(r, Db::TxResult::Failed);
    EXPECT_EQ(errors_.size(), 1);
    EXPECT_EQ(db_->scalar("select count(*) from item").toInt(), 40);
    EXPECT_EQ(db_->scalar("select sum(qt) from item").toInt(), 820);

    // A unit that gives up by itself reports nothing more.
    errors_.clear();
    EXPECT_EQ(Db::transact([](Db::Work& w) { return w.run("delete from item") && false; }), Db::TxResult::Failed);
    EXPECT_TRUE(errors_.isEmpty());
    EXPECT_EQ(db_->scalar("select count(*) from item").toInt(), 40);
}

// A deadlock or a cluster's certification conflict (1213) runs the unit again; a conflict that
// never ends is reported after the last attempt, with nothing written.
TEST_F(ConnectionTest, ConflictIsRetriedABoundedNumberOfTimes)
{
    db_->exec("create procedure conflito() signal sqlstate '40001' set mysql_errno = 1213,"
              " message_text = 'Deadlock found when trying to get lock; try restarting transaction'");
    int attempts = 0;
    const auto unit = [&attempts](int conflicts) {
        return [&attempts, conflicts](Db::Work& w) {
            ++attempts;
            return w.run("insert into item (nome) values ('NOVO')")
                   && (attempts > conflicts || w.run("call conflito()"));
        };
    };
    EXPECT_EQ(Db::transact(unit(2)), Db::TxResult::Committed);
    EXPECT_EQ(attempts, 3);
    EXPECT_TRUE(errors_.isEmpty());
    EXPECT_EQ(db_->scalar("select count(*) from item where nome = 'NOVO'").toInt(), 1);

    attempts = 0;
    EXPECT_EQ(Db::transact(unit(100)), Db::TxResult::Failed);
    EXPECT_EQ(attempts, Db::kTransactionAttempts);
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_EQ(errors_[0].message, QString::fromUtf8(Db::kConflictMessage)) << "said in Portuguese";
    EXPECT_EQ(errors_[0].detail, "Deadlock found when trying to get lock; try restarting transaction");
    EXPECT_EQ(db_->scalar("select count(*) from item where nome = 'NOVO'").toInt(), 1);

    attempts = 0;
    EXPECT_EQ(Db::transact(unit(100), Db::connection(), 1), Db::TxResult::Failed);
    EXPECT_EQ(attempts, 1);
}

// A unit asked to read committed rows does so, every attempt, on a single server; the next unit
// is back at the session's level: a row another connection commits meanwhile shows up only in the
// first case.
TEST_F(ConnectionTest, IsolationHoldsForItsUnitOnly)
{
    db_->exec("create procedure conflito_uma_vez() begin if @vez is null then set @vez = 1;"
              " signal sqlstate '40001' set mysql_errno = 1213, message_text = 'Deadlock'; end if; end");
    QSqlDatabase other = QSqlDatabase::cloneDatabase(Db::connection(), "other_desk");
    ASSERT_TRUE(other.open()) << qPrintable(other.lastError().text());
    QStringList seen;
    const auto unit = [&other, &seen](Db::Work& w) {
        QSqlQuery q(w.db());
        if (!w.run(q, "select count(*) from item") || !q.next())
            return false;
        const int before = q.value(0).toInt();
        QSqlQuery(other).exec("insert into item (nome) values ('DE OUTRA CONEXAO')");
        if (!w.run(q, "select count(*) from item") || !q.next())
            return false;
        seen << (q.value(0).toInt() > before ? "committed" : "repeatable");
        return w.run("call conflito_uma_vez()");
    };
    EXPECT_EQ(Db::transact(unit, Db::connection(), Db::kTransactionAttempts, Db::Isolation::ReadCommitted),
              Db::TxResult::Committed);
    EXPECT_EQ(Db::transact(unit), Db::TxResult::Committed);
    // A Galera node keeps repeatable read throughout.
    const bool cluster = db_->scalar("select @@wsrep_on").toInt() == 1;
    const QStringList expected = cluster ? QStringList{"repeatable", "repeatable", "repeatable"}
                                         : QStringList{"committed", "committed", "repeatable"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(db_->scalar("select count(*) from item where nome = 'DE OUTRA CONEXAO'").toInt(), 3);
    other.close();
}

// The connection drops before the answer to COMMIT arrives: the user is told the result is
// unknown (not "not saved"), and the connection is back for showing the current state.
TEST_F(ConnectionTest, LostCommitIsReportedAsUnknown)
{
    const Db::TxResult r = Db::transact([this](Db::Work& w) {
        if (!w.run("insert into item (nome) values ('TALVEZ')"))
            return false;
        killSharedSession();
        return true;
    });
    EXPECT_EQ(r, Db::TxResult::Unknown);
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_EQ(errors_[0].message, QString::fromUtf8(Db::kCommitUnknownMessage));
    EXPECT_TRUE(Db::isOpen());
    EXPECT_TRUE(Db::exec("select 1"));
}

// An idle connection that the server dropped is opened again before a unit starts: nothing was
// sent, so nothing can be written twice.
TEST_F(ConnectionTest, UnitStartsOnANewConnectionAfterAnIdleDrop)
{
    killSharedSession();
    EXPECT_EQ(Db::transactStatements({"update item set qt = 0 where id = 1"}), Db::TxResult::Committed);
    EXPECT_TRUE(errors_.isEmpty());
    EXPECT_EQ(otherCount("select qt from item where id = 1"), 0);
}

// ---------------------------------------------------------------- failures that looked like success

// A row another copy deleted is neither updated nor deleted "successfully": the user is told and
// the rows are read again.
TEST_F(ConnectionTest, WriteOfARowDeletedElsewhereIsRefused)
{
    // Rows are named by their contents: on a cluster the keys step by the number of nodes.
    Dataset ds;
    ds.setSql("select * from item where qt <= 3 order by id");
    ds.setUpdateTarget("item", "id");
    ASSERT_TRUE(ds.open());
    QSqlQuery other(QSqlDatabase::database("other-copy", false));
    ASSERT_TRUE(other.exec("delete from item where qt in (1, 2)"));

    ASSERT_TRUE(ds.edit());
    ds.setValue("qt", 7);
    EXPECT_FALSE(ds.post());
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_EQ(errors_[0].message, "O registro foi alterado ou excluído por outro usuário.");
    EXPECT_EQ(ds.state(), Dataset::Browse);
    EXPECT_EQ(ds.recordCount(), 1);  // refreshed: only what the table still holds
    EXPECT_EQ(ds.text("nome"), "ITEM 03");

    // An edit that changes nothing is not a conflict.
    ASSERT_TRUE(ds.edit());
    ds.setValue("qt", 3);
    EXPECT_TRUE(ds.post()) << qPrintable(ds.lastError());

    Dataset stale;
    stale.setSql("select * from item order by id");
    stale.setUpdateTarget("item", "id");
    ASSERT_TRUE(stale.open());
    ASSERT_TRUE(other.exec("delete from item where nome = 'ITEM 03'"));
    errors_.clear();
    EXPECT_FALSE(stale.remove());
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_EQ(errors_[0].message, Dataset::conflictMessage());

    // Held changes: the whole batch is refused and kept.
    Dataset held;
    held.setSql("select * from item order by id");
    held.setUpdateTarget("item", "id");
    held.setCachedUpdates(true);
    ASSERT_TRUE(held.open());
    ASSERT_TRUE(held.edit());
    held.setValue("qt", 1000);
    ASSERT_TRUE(held.post());
    held.next();
    ASSERT_TRUE(held.edit());
    held.setValue("qt", 2000);
    ASSERT_TRUE(held.post());
    ASSERT_TRUE(other.exec("delete from item where nome = 'ITEM 05'"));
    errors_.clear();
    EXPECT_FALSE(held.applyUpdates());
    EXPECT_EQ(errors_.size(), 1);
    EXPECT_TRUE(held.hasPendingUpdates());
    EXPECT_EQ(otherCount("select count(*) from item where qt >= 1000"), 0);
}

// Without the update table's column list nothing would be written, yet the post would look done.
TEST_F(ConnectionTest, PostWithoutTheColumnListFails)
{
    // A temporary table: the server lists no columns for it.
    db_->exec("create temporary table rascunho (id int not null auto_increment primary key, obs varchar(10))");
    Dataset ds;
    ds.setSql("select * from rascunho");
    ds.setUpdateTarget("rascunho", "id");
    ASSERT_TRUE(ds.open());
    ASSERT_TRUE(ds.append());
    ds.setValue("obs", "texto");
    EXPECT_FALSE(ds.post());
    EXPECT_EQ(errors_.size(), 1);
    EXPECT_EQ(ds.state(), Dataset::Insert);
    EXPECT_EQ(db_->scalar("select count(*) from rascunho").toInt(), 0);
}
