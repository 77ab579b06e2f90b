/*
 * Checks that Parameters::cadparametos and Parameters::paramgerais read a column afresh at each
 * call, give null for a missing row or a null value, and refuse any text that is not an existing
 * column name. Each test puts back the rows it adds or removes.
 */
#include "db/Database.h"
#include "db/Parameters.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

class ParametersRead : public DatabaseSuite {};

// Read at the moment of use: a change counts from the next read; with two branches the first row
// the database returns answers, whatever the branch.
TEST_F(ParametersRead, EachReadSeesTheTableAsItIsNow)
{
    database().exec("update cadparametos set modelimpressao = 2");
    EXPECT_EQ(Parameters::cadparametos("modelimpressao").toInt(), 2);
    database().exec("update cadparametos set modelimpressao = 4");
    EXPECT_EQ(Parameters::cadparametos("modelimpressao").toInt(), 4);

    // A second row, for branch 2, with another value leaves the answer at 4; it is deleted again
    // afterwards.
    database().exec("insert into cadparametos (codfilial, modelimpressao) values (2, 1)");
    EXPECT_EQ(Parameters::cadparametos("modelimpressao").toInt(), 4);
    database().exec("delete from cadparametos where codfilial = 2");

    database().exec("update paramgerais set contacombustivel = 31");
    EXPECT_EQ(Parameters::paramgerais("contacombustivel").toInt(), 31);
}

TEST_F(ParametersRead, NoRowOrAnEmptyColumnIsNull)
{
    database().exec("update cadparametos set contavendamerc = null");
    EXPECT_TRUE(Parameters::cadparametos("contavendamerc").isNull());
    // A copy kept to refill the table after it is emptied.
    database().exec("create temporary table keep as select * from paramgerais");
    database().exec("delete from paramgerais");
    EXPECT_TRUE(Parameters::paramgerais("contacombustivel").isNull());
    database().exec("insert into paramgerais select * from keep");
}

TEST_F(ParametersRead, OnlyAColumnNameReachesTheServer)
{
    ScriptedMessages::Guard messages;
    messages->expectErrors(2);
    EXPECT_TRUE(Parameters::cadparametos("fotos from cadparametos; delete").isNull());
    EXPECT_TRUE(Parameters::cadparametos("naoexiste").isNull());
    EXPECT_EQ(messages->errorCount(), 2);
    // Still one row: the statement after the column name was never run, and each refusal gave one
    // error message.
    EXPECT_EQ(database().scalar("select count(*) from cadparametos").toInt(), 1);
}

}  // namespace
