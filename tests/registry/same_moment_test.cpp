// Two copies of the program on one server saving the same customer code, CPF, plate, route
// description or login at the same moment: the database lets only one of them in, and the screen
// whose write is refused says so with its own message.

#include "db/Session.h"
#include "support/SameMoment.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

class SameMoment : public DatabaseSuite {
protected:
    void SetUp() override
    {
        Session::CodFilialAtual = "1";
        Session::CodUsuarioLogado = "1";
        Session::LoginUsuarioLogado = "ADMIN";
        Messages::installDatabaseErrorBox();
    }
    void TearDown() override { Db::setErrorReporter({}); }
    ScriptedMessages::Guard messages;
};

TEST_F(SameMoment, TheSecondOfTwoEqualValuesIsRefusedWithTheScreensMessage)
{
    // On one server the other copy, which wrote first, holds the value until it commits: this
    // screen's write waits for it and is the one refused.
    for (const SameMomentCase& c : sameMomentCases())
        EXPECT_TRUE(expectOneOfTheTwoRefused(c, database().params(), *messages)) << qPrintable(c.name);
}

TEST_F(SameMoment, GeneratedCustomerCodesNeverRepeat)
{
    database().exec("delete from cadcliente");
    EXPECT_TRUE(expectGeneratedCodesNeverRepeat(database().params(), *messages));
    // And again with customers of the state already there.
    EXPECT_TRUE(expectGeneratedCodesNeverRepeat(database().params(), *messages));
}

}  // namespace
