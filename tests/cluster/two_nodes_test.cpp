// Two copies of the program on two nodes of a Galera cluster (scripts/galera-cluster.sh check):
// this one on the first node (VENTORA_TEST_DB_*), the other on the second (VENTORA_TEST_DB2_HOST,
// VENTORA_TEST_DB2_PORT), saving the same values at the same moment. Whichever node writes first,
// one value is stored once and the refused copy is told.

#include "db/Session.h"
#include "support/SameMoment.h"
#include "support/TwoDesks.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

class TwoNodes : public DatabaseSuite {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("VENTORA_TEST_DB2_PORT"))
            GTEST_SKIP() << "no second node (run through scripts/galera-cluster.sh check)";
        Session::CodFilialAtual = "1";
        Session::CodUsuarioLogado = "1";
        Session::LoginUsuarioLogado = "ADMIN";
        Messages::installDatabaseErrorBox();
        // The counts below read on this node what the other node committed.
        database().exec("set session wsrep_sync_wait = 1");
    }
    void TearDown() override { Db::setErrorReporter({}); }

    static ConnectionParams secondNode()
    {
        ConnectionParams p = database().params();
        p.host = qEnvironmentVariable("VENTORA_TEST_DB2_HOST", p.host);
        p.port = qEnvironmentVariableIntValue("VENTORA_TEST_DB2_PORT");
        return p;
    }
    ScriptedMessages::Guard messages;
};

TEST_F(TwoNodes, TheSecondOfTwoEqualValuesIsRefused)
{
    for (const SameMomentCase& c : sameMomentCases())
        expectOneOfTheTwoRefused(c, secondNode(), *messages);
}

TEST_F(TwoNodes, GeneratedCustomerCodesNeverRepeat)
{
    database().exec("delete from cadcliente");
    for (int i = 0; i < 3; ++i)
        expectGeneratedCodesNeverRepeat(secondNode(), *messages);
}

// Two desks settling one trip through two nodes: a pad is linked to one customer, or made again,
// never both, and the desk that came second is told.
TEST_F(TwoNodes, TwoDesksOnOneTrip)
{
    expectActsOnAPadLinkedElsewhereRefused(secondNode(), *messages);
    expectTwoLinksAtOnceKeepOne(secondNode(), *messages);
    expectRegenerationAndLinkNeverBoth(secondNode(), *messages);
}

// Each node hands out keys in its own steps: rows saved through both nodes keep apart, and the
// screens find the rows they saved by the key the server gave.
TEST_F(TwoNodes, KeysOfBothNodesNeverCollide)
{
    QString error;
    ASSERT_TRUE(Db::openNamed("second-node", secondNode(), &error)) << qPrintable(error);
    {
        QSqlQuery other(QSqlDatabase::database("second-node", false));
        for (int i = 0; i < 3; ++i) {
            database().exec(QStringLiteral("insert into cadbanco (banco, codfilial) values ('PRIMEIRO NO %1', 1)").arg(i));
            ASSERT_TRUE(other.exec(QStringLiteral("insert into cadbanco (banco, codfilial) values ('SEGUNDO NO %1', 1)").arg(i)));
        }
    }
    QSqlDatabase::removeDatabase("second-node");
    EXPECT_EQ(database().scalar("select count(distinct codbanco) from cadbanco where banco like '%NO _'").toInt(), 6);
    EXPECT_GT(database().scalar("select @@auto_increment_increment").toInt(), 1) << "not a cluster of several nodes";
}

}  // namespace
