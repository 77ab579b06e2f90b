// Profiles' rights as stored: an older database keeps every right, the administrator is never
// restricted, and no save leaves the system without someone who may edit rights.

#include "db/Schema.h"
#include "db/Session.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"
#include "ui/RightsCheck.h"

#include <QVariant>
#include <gtest/gtest.h>

namespace {

class ProfileRights : public ::testing::Test {
protected:
    void SetUp() override { Session::clear(); }
    void TearDown() override { Session::clear(); }

    static void logIn(const QString& user, const QString& profile)
    {
        Session::CodUsuarioLogado = user;
        Session::PerfilUsuarioLogado = profile;
    }

    ScriptedMessages::Guard messages;
};

// A database from before profiles had rights: after the upgrade every profile, and every user on
// it, may still use every command and act; a profile added afterwards too.
TEST_F(ProfileRights, AnUpgradedDatabaseKeepsEveryRightForEveryProfile)
{
    TestDatabase t(true, false);
    // Nor had it the audit's triggers, which read the profile's restriction.
    for (const char* event : {"ai", "au", "ad"})
        t.exec(QString("drop trigger if exists trg_cadperfil_audit_%1").arg(event));
    t.exec("drop table perfildireito");
    t.exec("alter table cadperfil drop column restrito");
    t.exec("insert into cadperfil (codperfil, perfil) values (1, 'ADMINISTRADOR'), (2, 'VENDAS')");
    t.exec("insert into cadusuario (codusur, login, perfil) values (1, 'ADMIN', 1), (2, 'MARIA', 2)");
    QStringList log;
    QString error;
    QSqlDatabase db = t.db();
    ASSERT_TRUE(Schema::upgrade(db, &log, &error)) << qPrintable(error);
    t.exec("insert into cadperfil (perfil) values ('NOVO')");
    const int novo = t.scalar("select codperfil from cadperfil where perfil = 'NOVO'").toInt();

    for (const QString& profile : {QString("1"), QString("2"), QString::number(novo)}) {
        SCOPED_TRACE(qPrintable(profile));
        logIn("2", profile);
        for (const char* right : {"OpUsuarios", "OpClientes", Rights::ExcluirCliente, Rights::BaixarContaReceber})
            EXPECT_TRUE(Rights::may(right)) << right;
    }
    EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));
}

// The administrator keeps every right on a profile that grants nothing; the clerk on it does not.
TEST_F(ProfileRights, TheAdministratorIsNeverRestrictedByHisProfile)
{
    TestDatabase t(true, false);
    t.exec("insert into cadperfil (codperfil, perfil) values (1, 'ADMINISTRADOR')");
    t.exec("insert into cadusuario (codusur, login, perfil) values (1, 'ADMIN', 1), (2, 'MARIA', 1)");
    ASSERT_EQ(Rights::save(1, {false, {"OpUsuarios"}}), Rights::SaveOutcome::Saved);
    EXPECT_EQ(t.scalar("select restrito from cadperfil where codperfil = 1").toString(), "S");

    logIn("1", "1");
    EXPECT_TRUE(Rights::may("OpClientes"));
    EXPECT_TRUE(Rights::check(Rights::ExcluirViagem));
    logIn("2", "1");
    EXPECT_TRUE(Rights::may("OpUsuarios"));
    EXPECT_FALSE(Rights::may("OpClientes"));
    EXPECT_FALSE(Rights::check(Rights::ExcluirViagem));
    EXPECT_EQ(messages->texts(), QStringList{"Seu perfil não permite esta operação."});

    // Unrestricted again: the grants go with the restriction.
    ASSERT_EQ(Rights::save(1, {}), Rights::SaveOutcome::Saved);
    EXPECT_TRUE(Rights::may("OpClientes"));
    EXPECT_EQ(t.scalar("select count(*) from perfildireito").toInt(), 0);
}

// Without the administrator's row (removed outside the program), the last profile that may open
// the users screen cannot lose it; nothing of the refused save is written.
TEST_F(ProfileRights, NoSaveLeavesNobodyWhoMayEditRights)
{
    TestDatabase t(true, false);
    t.exec("insert into cadperfil (codperfil, perfil) values (1, 'ADMINISTRADOR'), (2, 'VENDAS'), (3, 'SEM USUARIOS')");
    t.exec("insert into cadusuario (codusur, login, perfil) values (5, 'CHEFE', 1), (6, 'MARIA', 2)");
    ASSERT_EQ(Rights::save(2, {false, {"OpClientes"}}), Rights::SaveOutcome::Saved);
    ASSERT_EQ(Rights::save(3, {false, {}}), Rights::SaveOutcome::Saved) << "a profile nobody uses";

    EXPECT_EQ(Rights::save(1, {false, {"OpClientes", "OpViagem"}}), Rights::SaveOutcome::WouldLockOut);
    EXPECT_EQ(t.scalar("select restrito from cadperfil where codperfil = 1").toString(), "N");
    EXPECT_EQ(t.scalar("select count(*) from perfildireito where codperfil = 1").toInt(), 0);

    // Kept when the profile keeps the users screen, or another user's profile has it.
    EXPECT_EQ(Rights::save(1, {false, {"OpUsuarios"}}), Rights::SaveOutcome::Saved);
    EXPECT_EQ(Rights::save(2, {false, {"OpUsuarios"}}), Rights::SaveOutcome::Saved);
    EXPECT_EQ(Rights::save(1, {false, {}}), Rights::SaveOutcome::Saved);
    EXPECT_EQ(Rights::save(2, {false, {}}), Rights::SaveOutcome::WouldLockOut);
    EXPECT_EQ(t.scalar("select group_concat(direito) from perfildireito where codperfil = 2").toString(), "OpUsuarios");
    // A profile deleted meanwhile is said to be gone; the screen tells the user, not this layer.
    EXPECT_EQ(Rights::save(9, {false, {}}), Rights::SaveOutcome::ProfileGone);
    EXPECT_EQ(t.scalar("select count(*) from perfildireito where codperfil = 9").toInt(), 0);
    EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));
}

// Only an active user on an existing profile keeps the rights screen within reach: an inactive
// editor, or one whose profile code has no row, does not count.
TEST_F(ProfileRights, OnlyActiveUsersOnExistingProfilesCountAsEditors)
{
    TestDatabase t(true, false);
    t.exec("insert into cadperfil (codperfil, perfil) values (1, 'GERENCIA'), (2, 'VENDAS')");
    t.exec("insert into cadusuario (codusur, login, perfil, status) values (5, 'CHEFE', 1, 'N'), (6, 'MARIA', 2, 'S'),"
           " (8, 'SEM PERFIL', 99, 'S')");
    ASSERT_EQ(Rights::save(1, {false, {}}), Rights::SaveOutcome::Saved) << "MARIA's profile still may";
    EXPECT_EQ(Rights::save(2, {false, {"OpClientes"}}), Rights::SaveOutcome::WouldLockOut);
    t.exec("update cadusuario set status = 'S' where codusur = 5");
    EXPECT_EQ(Rights::save(2, {false, {"OpClientes"}}), Rights::SaveOutcome::WouldLockOut) << "GERENCIA lost it above";
    ASSERT_EQ(Rights::save(1, {}), Rights::SaveOutcome::Saved);
    EXPECT_EQ(Rights::save(2, {false, {"OpClientes"}}), Rights::SaveOutcome::Saved);
    EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));
}

}  // namespace
