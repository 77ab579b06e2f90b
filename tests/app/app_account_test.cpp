// The database account the program connects with does the program's acts and nothing more: no
// schema change, no grant, no rewrite of the audit.

#include "app/TfrmLogin.h"
#include "db/AppAccount.h"
#include "db/Database.h"
#include "db/Dataset.h"
#include "db/PasswordHash.h"
#include "db/Session.h"
#include "registry/KitPayments.h"
#include "settlement/PadLinks.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"
#include "trips/PadWrites.h"

#include <QApplication>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Points the shared connection back at the administrator's account whatever the test did.
// and drops the account made for the test.
struct BackToAdministrator {
    // The administrator's connection parameters, restored when the test ends, and the test
    // account's name, which is dropped at that point.
    ConnectionParams admin;
    QString account;
    ~BackToAdministrator()
    {
        // The session is cleared before reconnecting, so the user logged in by the test does not
        // carry over.
        Session::clear();
        Db::configure(admin);
        Db::open();
        // The host '%' is the same one given to AppAccount::grant, so this drops exactly the
        // account that was made.
        Db::exec("drop user if exists '" + account + "'@'%'");
    }
};

// Gives the first column of the first row, or a null QVariant when there is no row; a failing
// query is recorded as a failure but does not stop the test.
QVariant scalar(const QString& sql)
{
    QSqlQuery q(Db::connection());
    EXPECT_TRUE(q.exec(sql)) << qPrintable(q.lastError().text()) << "\n" << qPrintable(sql);
    return q.next() ? q.value(0) : QVariant();
}

TEST(ApplicationAccount, DoesTheProgramsActsAndNothingMore)
{
    TestDatabase t(true, true);
    // What the registries and the kit assembly hold before the day's work.
    t.exec("update cadusuario set senha = 'CHEFE1' where codusur = 1");  // kept in clear by an older database
    t.exec("insert into cadprod (codprod, descricao) values (1, 'PANELA')");
    t.exec("insert into cadkit (codkit, descricao, qtitens, vltotal) values (1, 'KIT COZINHA', 1, 150)");
    t.exec("insert into cadkititens (codkit, codprod, qt, punit, vlliq, perccomissao) values (1, 1, 1, 150, 150, 0)");
    // A random suffix below 1000000 keeps this account apart from others left in the server.
    const QString user = "ventora_t" + QString::number(QRandomGenerator::global()->bounded(1000000));
    const QString password = PasswordHash::randomPassword(24);
    QSqlDatabase admin = t.db();
    QString error;
    ASSERT_TRUE(AppAccount::grant(admin, t.name(), user, "%", password, &error)) << qPrintable(error);
    // Declared only after the grant succeeded, so its destructor drops an account that exists, and
    // every later ASSERT that returns early still restores the administrator.
    BackToAdministrator back{t.params(), user};
    ScriptedMessages::Guard messages;

    ConnectionParams app = t.params();
    app.user = user;
    app.password = password;
    Db::configure(app);
    ASSERT_TRUE(Db::open(&error)) << qPrintable(error);
    // current_user() gives "user@host"; keeping the part before the first '@' proves the shared
    // connection now runs under the new account.
    ASSERT_EQ(scalar("select substring_index(current_user(), '@', 1)").toString(), user);

    // The login, which also keeps the password as a hash from now on.
    {
        TfrmLogin login;
        login.show();
        QApplication::setActiveWindow(&login);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
        QTest::keyClicks(login.ValorNome, "admin");
        QTest::keyClick(login.ValorNome, Qt::Key_Return);
        // The typed password differs in case from the stored "CHEFE1", and the dialog must still
        // accept it.
        QTest::keyClicks(login.ValorSenha, "chefe1");
        QTest::keyClick(login.ValorSenha, Qt::Key_Return);
        ASSERT_EQ(login.result(), QDialog::Accepted) << qPrintable(messages->texts().join(" | "));
    }
    // After the login, the stored value must be a hash rather than the clear text.
    EXPECT_TRUE(PasswordHash::isHash(scalar("select senha from cadusuario where codusur = 1").toString()));
    Session::CodFilialAtual = "1";

    // A customer, a trip, a pad of the trip, the pad given to the customer, a payment on the kit.
    Dataset cliente;
    cliente.setSql("select * from cadcliente where codcli = -1");
    cliente.setUpdateTarget("cadcliente", "codcli");
    ASSERT_TRUE(cliente.open());
    ASSERT_TRUE(cliente.append({{"cliente", "MARIA"}, {"codintcli", "CE1"}, {"uf", "CE"}, {"codfilial", 1}}));
    ASSERT_TRUE(cliente.post());
    EXPECT_EQ(scalar("select clientes from cadclienteuf where uf = 'CE'").toInt(), 1) << "counted by the trigger's rights";
    const QString codcli = scalar("select codcli from cadcliente where codintcli = 'CE1'").toString();
    Dataset viagem;
    viagem.setSql("select * from cadlote where codlote = -1");
    viagem.setUpdateTarget("cadlote", "codlote");
    ASSERT_TRUE(viagem.open());
    ASSERT_TRUE(viagem.append({{"dtsaida", QDate::currentDate()}, {"codfilial", 1}}));
    ASSERT_TRUE(viagem.post());
    const int codlote = scalar("select max(codlote) from cadlote").toInt();
    int codbloco = 0;
    ASSERT_TRUE(PadWrites::addLoosePad(codlote, 1, &codbloco));
    QString linkMessage;
    // Gives the pad to the customer; any outcome other than Done fails the test with the message
    // PadLinks returned.
    ASSERT_EQ(PadLinks::link({QString::number(codbloco), QVariant(), codcli, "10", {}}, &linkMessage), PadLinks::Outcome::Done)
        << qPrintable(linkMessage);
    QSqlQuery kit(Db::connection());
    ASSERT_TRUE(kit.exec(QString("insert into clientekit (codbloco, codcli, CodLote, numficha, vlkit, vlrepasse) values"
                                 " (%1, %2, %3, 1, 150, 150)")
                             .arg(codbloco)
                             .arg(codcli)
                             .arg(codlote)))
        << qPrintable(kit.lastError().text());
    KitPayments::Kit card;
    // lastInsertId of the insert just run identifies the kit row the payment applies to.
    card.codclientekit = kit.lastInsertId();
    card.codcli = codcli;
    card.codlote = codlote;
    KitPayments::Payment payment;
    payment.amount = "50.00";
    payment.date = QDate::currentDate();
    payment.kind = "M";
    ASSERT_EQ(KitPayments::receive(card, payment), KitPayments::Outcome::Written);
    // The kit's 150 minus the 50.00 payment leaves 100, read back with the column's four decimals.
    EXPECT_EQ(scalar("select vlrepasse from clientekit where codclientekit = " + card.codclientekit.toString()).toString(),
              "100.0000");
    // Nothing in the chain of writes may have shown a message box to the user.
    EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));

    // The triggers write the audit with their own rights, naming the program's user.
    EXPECT_EQ(scalar("select count(*) from auditoria where usuario = 'ADMIN' and codusur = 1"
                     " and tabela in ('cadbloco', 'contasreceber', 'clientekit')")
                  .toInt(),
              4);

    // Each statement lies outside the program's rights: schema changes, dropping a trigger,
    // granting, creating a user, reading the server's user table, and direct writes to the audit
    // and to the count kept by a trigger. Every one must be refused.
    const QString statements[] = {
        "drop table cadcliente",
        "create table intrusa (a int)",
        "alter table cadcliente add intrusa int",
        "drop trigger trg_contasreceber_audit_ad",
        "grant select on `" + t.name() + "`.* to current_user()",
        "create user intruso identified by 'x'",
        "select count(*) from mysql.user",
        "update auditoria set usuario = 'OUTRO'",
        "delete from auditoria",
        "update cadclienteuf set clientes = 0",
        "insert into auditoria (dthora, usuario) values (now(), 'OUTRO')",
    };
    // A fresh query for each statement keeps one refusal from affecting the next.
    for (const QString& sql : statements) {
        QSqlQuery q(Db::connection());
        EXPECT_FALSE(q.exec(sql)) << qPrintable(sql);
    }
    // Confirms that none of the refused writes to the audit left a row behind.
    EXPECT_EQ(scalar("select count(*) from auditoria where usuario = 'OUTRO'").toInt(), 0);
}

}  // namespace
