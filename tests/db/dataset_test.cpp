/*
 * Exercises Dataset, which holds a query's rows in memory, against a four-row pessoa table that
 * each test builds afresh. The tests cover reading fields by name in any letter case, moving
 * between rows, formatting values and binding parameters. They also cover editing, inserting and
 * deleting rows, holding writes until applyUpdates, local filters, refresh and scans to eof. Most
 * tests open their rows through the fixture's people() helper, which sets the statement pieces,
 * names the table and key to write to, and opens. Messages sent to Db's error reporter are
 * gathered in errors_ so a test can count them. The last tests check that sqlText and sqlLike keep
 * typed text intact under the session's usual mode and with NO_BACKSLASH_ESCAPES.
 */
#include "db/Dataset.h"
#include "db/SqlHelpers.h"
#include "support/TestDatabase.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// A small table of its own per test: people with a name, an amount and a date.
class DatasetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db_ = std::make_unique<TestDatabase>(false, false);
        // obs is only ten characters wide so tests can overflow it, and nome is NOT NULL with no
        // default so an append without values cannot be posted.
        db_->exec("create table pessoa (id int not null auto_increment primary key, nome varchar(30) not null,"
                  " valor decimal(15,2), nasc date, obs varchar(10))");
        // Four rows whose ids are 1 to 4, so a row inserted later gets an id above 4. BRUNO and
        // DANIEL have no date, and CARLA's zero valor lets tests tell zero from a missing value.
        db_->exec("insert into pessoa (nome, valor, nasc) values ('ANA', 10.50, '1990-05-01'), ('BRUNO', -1234.5, null),"
                  " ('CARLA', 0, '2001-12-31'), ('DANIEL', 7, null)");
        // The reporter captures this fixture, so every error passed to it lands in errors_; its
        // second argument is ignored.
        Db::setErrorReporter([this](const QString& m, const QString&) { errors_ << m; });
    }
    // Clearing the reporter matters because its lambda points at a fixture that is about to be
    // destroyed.
    void TearDown() override { Db::setErrorReporter({}); }

    std::unique_ptr<Dataset> people(const QString& where = {})
    {
        auto ds = std::make_unique<Dataset>();
        // The where piece sits between the select and the order, so the rows always come in the
        // order ANA, BRUNO, CARLA, DANIEL.
        ds->setSql(QStringList{"select * from pessoa", where, "order by nome"});
        // Naming the table and its key column gives post and remove a row to address.
        ds->setUpdateTarget("pessoa", "id");
        // Uses EXPECT rather than ASSERT because an ASSERT cannot return from a function with a
        // value; a failure still prints lastError.
        EXPECT_TRUE(ds->open()) << qPrintable(ds->lastError());
        return ds;
    }

    std::unique_ptr<TestDatabase> db_;
    QStringList errors_;
};

}  // namespace

TEST_F(DatasetTest, ReadsRowsByNameWithoutCaseAndMoves)
{
    auto ds = people();
    EXPECT_EQ(ds->state(), Dataset::Browse);
    EXPECT_EQ(ds->recordCount(), 4);
    // recNo counts from zero, and the first row is current right after open.
    EXPECT_EQ(ds->recNo(), 0);
    EXPECT_EQ(ds->text("NOME"), "ANA");
    // A date column's text is day/month/year, so 1990-05-01 reads 01/05/1990.
    EXPECT_EQ(ds->text("Nasc"), "01/05/1990");
    ds->next();
    EXPECT_EQ(ds->value("nome").toString(), "BRUNO");
    EXPECT_TRUE(ds->isNull("nasc"));
    EXPECT_DOUBLE_EQ(ds->asFloat("valor"), -1234.5);
    ds->last();
    // After last(), eof() already reports true while DANIEL is still current and readable.
    EXPECT_TRUE(ds->eof());
    EXPECT_EQ(ds->text("nome"), "DANIEL");
    ds->prior();
    EXPECT_EQ(ds->text("nome"), "CARLA");
    EXPECT_TRUE(ds->isFloatField(ds->fieldIndex("valor")));
    EXPECT_TRUE(ds->isDateField(ds->fieldIndex("nasc")));
    // fieldLength gives the width declared in the table, varchar(30).
    EXPECT_EQ(ds->fieldLength(ds->fieldIndex("nome")), 30);
    // Random access, backwards and forwards, through the driver's stored result.
    EXPECT_EQ(ds->valueAt(3, ds->fieldIndex("nome")).toString(), "DANIEL");
    EXPECT_EQ(ds->valueAt(0, ds->fieldIndex("nome")).toString(), "ANA");
    ds->setFloatFormat(",0.00;-,0.00");
    // Row 1 holds -1234.5, which takes the second section of the format: a dot groups the
    // thousands and a comma comes before two decimals, giving -1.234,50.
    EXPECT_EQ(ds->displayText(1, ds->fieldIndex("valor")), "-1.234,50");
}

TEST_F(DatasetTest, ParametersAreBoundNotSpliced)
{
    Dataset ds;
    ds.setSql(QStringList{"select * from pessoa where nome = :nome or nome = :outro"});
    // If this value were pasted into the statement text, its quotes would make the condition true
    // for every row; bound as a value it matches no name, so CARLA is the only row found.
    ds.setParam("nome", "ANA' or '1'='1");
    ds.setParam("outro", "CARLA");
    ASSERT_TRUE(ds.open()) << qPrintable(ds.lastError());
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.text("nome"), "CARLA");
}

TEST_F(DatasetTest, InsertReadsBackItsKeyAndEditWritesOnlyChangedFields)
{
    auto ds = people();
    // The spy must be attached before append so that the change to Insert and the return to Browse
    // are both counted.
    QSignalSpy states(ds.get(), &Dataset::stateChanged);
    ASSERT_TRUE(ds->append({{"nome", "EVA"}}));
    EXPECT_EQ(ds->state(), Dataset::Insert);
    // The unsaved row already counts, giving 4 + 1.
    EXPECT_EQ(ds->recordCount(), 5);
    ds->setValue("valor", "99.90");
    ASSERT_TRUE(ds->post()) << qPrintable(ds->lastError());
    EXPECT_EQ(ds->state(), Dataset::Browse);
    // After post the row holds the key the server gave it, and that key is above the four ids used
    // by the fixture.
    const int id = ds->asInt("id");
    EXPECT_GT(id, 4);
    EXPECT_EQ(db_->scalar(QString("select nome from pessoa where id = %1").arg(id)).toString(), "EVA");
    EXPECT_GE(states.count(), 2);

    // Another copy of the program changes obs meanwhile; our edit of valor must not undo it.
    ASSERT_TRUE(ds->locate("nome", "ANA"));
    // The table is changed behind the dataset, whose copy of ANA still has obs empty.
    db_->exec("update pessoa set obs = 'outro' where nome = 'ANA'");
    ASSERT_TRUE(ds->edit());
    ds->setValue("valor", 11);
    ASSERT_TRUE(ds->post());
    // Because post writes only valor, obs keeps 'outro'; writing every field would have put back
    // the obs the dataset had read.
    EXPECT_EQ(db_->scalar("select concat(valor, '/', obs) from pessoa where nome = 'ANA'").toString(), "11.00/outro");
    EXPECT_EQ(ds->asInt("valor"), 11);
}

TEST_F(DatasetTest, RefusedWriteLeavesTheRowInEditing)
{
    auto ds = people();
    ASSERT_TRUE(ds->edit());
    // The text has 20 characters, twice obs's width.
    ds->setValue("obs", "muito longo para dez");  // strict mode refuses the overflow
    EXPECT_FALSE(ds->post());
    // The refused row stays in Edit so it can be corrected and posted again, as the next lines do.
    EXPECT_EQ(ds->state(), Dataset::Edit);
    // Exactly one message goes to the reporter, and lastError also holds it.
    EXPECT_EQ(errors_.size(), 1);
    EXPECT_FALSE(ds->lastError().isEmpty());
    ds->setValue("obs", "curto");
    EXPECT_TRUE(ds->post());
    EXPECT_EQ(db_->scalar("select obs from pessoa where nome = 'ANA'").toString(), "curto");

    ASSERT_TRUE(ds->append());  // nome is NOT NULL and has no default
    EXPECT_FALSE(ds->post());
    EXPECT_EQ(ds->state(), Dataset::Insert);
    // cancel drops the row that was never written, so both the local count and the table's count
    // stay at 4.
    ds->cancel();
    EXPECT_EQ(ds->recordCount(), 4);
    EXPECT_EQ(db_->scalar("select count(*) from pessoa").toInt(), 4);
}

TEST_F(DatasetTest, CancelRestoresValuesAndDeleteWritesAtOnce)
{
    auto ds = people();
    // Row 1 is BRUNO.
    ds->moveTo(1);
    ASSERT_TRUE(ds->edit());
    ds->setValue("nome", "XXX");
    EXPECT_EQ(ds->text("nome"), "XXX");
    // cancel brings back the values read before edit.
    ds->cancel();
    EXPECT_EQ(ds->text("nome"), "BRUNO");
    // Without cached updates, remove deletes on the server at once, and the row after it becomes
    // current.
    ASSERT_TRUE(ds->remove());
    EXPECT_EQ(ds->recordCount(), 3);
    EXPECT_EQ(ds->text("nome"), "CARLA");  // the next row becomes current
    EXPECT_EQ(db_->scalar("select count(*) from pessoa where nome = 'BRUNO'").toInt(), 0);
    ds->last();
    // Removing the last row (DANIEL) leaves no next row, so the one before it, CARLA, becomes
    // current.
    ASSERT_TRUE(ds->remove());
    EXPECT_EQ(ds->text("nome"), "CARLA");
}

TEST_F(DatasetTest, CachedChangesApplyInOneTransaction)
{
    auto ds = people();
    // From here on, post and remove change only the local rows until applyUpdates writes them.
    ds->setCachedUpdates(true);
    ds->append({{"nome", "FABIO"}});
    ASSERT_TRUE(ds->post());
    ASSERT_TRUE(ds->locate("nome", "ANA"));
    ds->edit();
    ds->setValue("valor", 1);
    ds->post();
    ASSERT_TRUE(ds->locate("nome", "CARLA"));
    ds->remove();
    EXPECT_EQ(db_->scalar("select count(*) from pessoa").toInt(), 4);  // nothing written yet
    ASSERT_TRUE(ds->applyUpdates()) << qPrintable(ds->lastError());
    // CARLA is gone, FABIO is added and ANA is kept with its new value.
    EXPECT_EQ(db_->scalar("select group_concat(nome order by nome) from pessoa").toString(), "ANA,BRUNO,DANIEL,FABIO");
    EXPECT_EQ(db_->scalar("select valor from pessoa where nome = 'ANA'").toDouble(), 1.0);
    ASSERT_TRUE(ds->locate("nome", "FABIO"));
    // The inserted row gets the server's key once the changes are applied.
    EXPECT_GT(ds->asInt("id"), 0);  // the key given by the server is visible

    // A failing change rolls back the ones before it.
    ds->locate("nome", "ANA");
    ds->edit();
    ds->setValue("valor", 2);
    ds->post();
    ds->locate("nome", "BRUNO");
    ds->edit();
    // 17 characters overflow obs, so this second change fails when it is applied.
    ds->setValue("obs", "longo demais aqui");
    ds->post();
    EXPECT_FALSE(ds->applyUpdates());
    // ANA's change went first but was rolled back with the failing one, so valor is still 1.0.
    EXPECT_EQ(db_->scalar("select valor from pessoa where nome = 'ANA'").toDouble(), 1.0);
    // The failed changes stay pending and can be applied again.
    EXPECT_TRUE(ds->hasPendingUpdates());
}

TEST_F(DatasetTest, LocalFilterAndLocate)
{
    // BRUNO's valor is made missing so that a filter for zero can show it does not match.
    db_->exec("update pessoa set valor = null where nome = 'BRUNO'");
    auto ds = people();
    // "an" is found without regard to case in ANA and DANIEL, but not in BRUNO or CARLA.
    ds->setFilter(Dataset::likeFilter(*ds, "nome", "an"));
    EXPECT_EQ(ds->recordCount(), 2);  // ANA, DANIEL
    EXPECT_EQ(ds->text("nome"), "ANA");
    ds->next();
    EXPECT_EQ(ds->text("nome"), "DANIEL");
    ds->setFilter(Dataset::equalsFilter(*ds, "valor", 7));
    EXPECT_EQ(ds->recordCount(), 1);
    // A missing value is no zero.
    ds->setFilter(Dataset::equalsFilter(*ds, "valor", 0));
    EXPECT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(ds->text("nome"), "CARLA");
    // No row has id 0, so the filter leaves nothing.
    ds->setFilter(Dataset::equalsFilter(*ds, "id", 0));
    EXPECT_EQ(ds->recordCount(), 0);
    ds->clearFilter();
    EXPECT_EQ(ds->recordCount(), 4);
    // With both flags set, "car" finds CARLA, which is row 2.
    EXPECT_TRUE(ds->locate("nome", "car", true, true));
    EXPECT_EQ(ds->recNo(), 2);
    EXPECT_FALSE(ds->locate("nome", "ZZZ"));
    // A failed locate leaves the current row where it was.
    EXPECT_EQ(ds->recNo(), 2);
}

TEST_F(DatasetTest, RefreshKeepsTheCurrentRowByKey)
{
    auto ds = people();
    ds->locate("nome", "CARLA");
    // AAA sorts first and pushes CARLA from row 2 to row 3, so keeping CARLA current shows that
    // refresh finds it by key, not by position.
    db_->exec("insert into pessoa (nome) values ('AAA')");
    ASSERT_TRUE(ds->refresh());
    EXPECT_EQ(ds->recordCount(), 5);
    EXPECT_EQ(ds->text("nome"), "CARLA");
}

TEST_F(DatasetTest, EmptyResultAndClosedDataset)
{
    auto ds = people("where nome = 'NINGUEM'");
    EXPECT_TRUE(ds->isEmpty());
    // An empty result has recNo -1 and eof true, refuses edit and remove, and gives empty text.
    EXPECT_EQ(ds->recNo(), -1);
    EXPECT_TRUE(ds->eof());
    EXPECT_FALSE(ds->edit());
    EXPECT_FALSE(ds->remove());
    EXPECT_TRUE(ds->text("nome").isEmpty());
    ds->close();
    EXPECT_EQ(ds->state(), Dataset::Inactive);
    // A closed dataset is Inactive and refuses setValue.
    EXPECT_FALSE(ds->setValue("nome", "X"));
}

// Whatever a user types goes through sqlText into a real statement and comes back unchanged,
// touching no other row: with the session's own mode and with NO_BACKSLASH_ESCAPES forced on it.
TEST_F(DatasetTest, HostileTextThroughSqlTextUnderEveryMode)
{
    // Quotes, backslashes, LIKE wildcards, comment and statement separators, an embedded NUL, a
    // 5000-character run, a four-byte emoji and control characters.
    const QStringList hostile = {"O'Brien", "back\\slash\\", "100%", "a_b", "x -- y", "; drop table pessoa;",
                                 "\\'; delete from pessoa; --", "''", "\\", "'\\'", QString(5000, QChar('z')),
                                 QString::fromUtf8("O'Brien \\ '; DROP TABLE cadcliente; -- 😀"),
                                 QString::fromLatin1("nul\0byte", 8), "\"dq\"", "\n\r\t", QString(QChar(26))};
    db_->exec("create table texto (id int auto_increment primary key, t text)");
    for (const bool forced : {false, true}) {
        QSqlDatabase shared = Db::connection();
        if (forced) {
            // Appends NO_BACKSLASH_ESCAPES to the session mode; adoptSessionMode makes the helpers
            // follow it, which the next check confirms.
            db_->exec("set session sql_mode = concat(@@session.sql_mode, ',NO_BACKSLASH_ESCAPES')");
            ASSERT_TRUE(Db::adoptSessionMode(shared));
            EXPECT_FALSE(sessionQuotesBackslashes());
        } else {
            EXPECT_TRUE(sessionQuotesBackslashes());
        }
        // Emptying texto on each pass means the search counts below come only from that pass's
        // rows.
        db_->exec("delete from texto");
        for (const QString& h : hostile) {
            QSqlQuery q(shared);
            // sqlText's literal is spliced straight into the statement text, so each input must
            // produce a statement that runs.
            ASSERT_TRUE(q.exec("insert into texto (t) values (" + sqlText(h) + ")")) << qPrintable(h.left(40)) << forced;
            const int id = q.lastInsertId().toInt();
            Dataset ds;
            // The same literal in a comparison must match exactly the one row just inserted.
            ds.setSql(QStringList{"select t from texto where t = " + sqlText(h)});
            ASSERT_TRUE(ds.open());
            EXPECT_EQ(ds.recordCount(), 1) << qPrintable(h.left(40)) << forced;
            // Read back by its id, the stored text equals the input in every character.
            EXPECT_EQ(db_->scalar(QString("select t from texto where id = %1").arg(id)).toString(), h) << forced;
        }
        // pessoa still has its four rows, so none of the inputs deleted or dropped anything.
        EXPECT_EQ(db_->scalar("select count(*) from pessoa").toInt(), 4);

        // Searches: a backslash is itself, "%" and "_" are wildcards, "|" (the escape) is itself.
        const struct {
            QString typed;
            LikeMatch match;
            int found;
        } searches[] = {{"O'BRIEN \\", LikeMatch::Contains, 1}, {"\\", LikeMatch::Contains, 5},
                        {"back\\s", LikeMatch::StartsWith, 1}, {"100%", LikeMatch::Contains, 1},
                        {"a_b", LikeMatch::Contains, 1}, {"o%brien", LikeMatch::StartsWith, 2},
                        {"O_Brien \\ '", LikeMatch::Contains, 1}, {"|", LikeMatch::Contains, 0},
                        {"slash\\", LikeMatch::StartsWith, 0}};
        for (const auto& c : searches) {
            Dataset like;
            // sqlLike builds the LIKE pattern literal for the typed text and the kind of match.
            like.setSql(QStringList{"select t from texto where t like " + sqlLike(c.typed, c.match)});
            ASSERT_TRUE(like.open()) << qPrintable(like.lastError());
            EXPECT_EQ(like.recordCount(), c.found) << qPrintable(c.typed) << " forced " << forced;
        }
    }
    QSqlDatabase shared = Db::connection();
    // Restores the program's own mode on the connection, after which backslashes are quoted again.
    ASSERT_TRUE(Db::applySession(shared));  // sets the program's own mode again
    EXPECT_TRUE(sessionQuotesBackslashes());
}

// The grid's local filter reads a search text as the server's LIKE does.
TEST_F(DatasetTest, LocalFilterMatchesLikeTheServer)
{
    // The server reads the doubled quote and the escaped backslash, so the stored name is O'BRIEN,
    // one backslash, then X.
    db_->exec("insert into pessoa (nome) values ('O''BRIEN \\\\ X'), ('A_B'), ('AXB'), ('JOÃO'), ('AÇÃO'),"
              " ('ÁRVORE \U0001F600 B')");
    auto ds = people();
    // "a_b" also finds AXB because "_" matches any one letter, and "A%L" needs an A followed later
    // by an L, which leaves out ANA.
    const struct {
        QString typed;
        QStringList names;
    } cases[] = {{"brien \\", {"O'BRIEN \\ X"}}, {"a_b", {"A_B", "AXB"}}, {"A%L", {"CARLA", "DANIEL"}}, {"ana", {"ANA"}},
                 // Accented letters without regard to case; a letter outside the basic plane.
                 {"joão", {"JOÃO"}}, {"Ão", {"AÇÃO", "JOÃO"}}, {"çã", {"AÇÃO"}}, {"árvore \U0001F600 b", {"ÁRVORE \U0001F600 B"}}};
    for (const auto& c : cases) {
        ds->setFilter(Dataset::likeFilter(*ds, "nome", c.typed));
        QStringList seen;
        // Each case refilters the open dataset and reads its rows from first to eof.
        for (ds->first(); !ds->eof(); ds->next())
            seen << ds->text("nome");
        EXPECT_EQ(seen, c.names) << qPrintable(c.typed);
    }
}

// The usual scan, "while not eof: read; next", visits every row, the last one included.
TEST_F(DatasetTest, ScanVisitsEveryRowUntilEof)
{
    // A where that gives one row, none that gives all four, and one that gives no rows.
    for (const QString& where : {QString("where nome = 'ANA'"), QString(), QString("where nome = 'NINGUEM'")}) {
        auto ds = people(where);
        QStringList seen;
        ds->first();
        while (!ds->eof()) {
            seen << ds->text("nome");
            ds->next();
        }
        // The number of names read equals recordCount for one, four and zero rows.
        EXPECT_EQ(seen.size(), ds->recordCount()) << qPrintable(where);
        EXPECT_TRUE(ds->eof());
    }
}
