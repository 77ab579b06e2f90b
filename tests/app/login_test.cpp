
/*
 * Tests the login window: each test builds a fresh TfrmLogin over the test database and types into
 * its name and password edits as a person would. It then checks the dialog result, the messages
 * caught by the scripted message guard, and the Session fields filled on success. SetUp clears the
 * Session before each window, so any value found there comes from the login just made. Users are
 * inserted straight into cadusuario. The tests that change the schema or the connection restore
 * them before they end.
 */
#include "app/TfrmLogin.h"
#include "db/Database.h"
#include "db/PasswordHash.h"
#include "db/Session.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Compared word for word: kEmpty when either field is empty, kWrong for an unknown login or a
// wrong password.
const QString kEmpty = "Preencha todos os campos para fazer login";
const QString kWrong = "Credenciais erradas, tente novamente ou solicite uma senha ao administrador do sistema";

class Login : public DatabaseSuite {
protected:
    // Also called again inside a test to get a new window; assigning to w frees the old one.
    void SetUp() override
    {
        Session::clear();
        w = std::make_unique<TfrmLogin>();
        w->show();
        // Keys are typed only once the window is active; the assertion stops the test if it never
        // becomes active.
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }

    // Types as a person does: the name, Enter, the password, Enter (which leaves the password).
    void type(const QString& name, const QString& password)
    {
        // Clearing both edits first lets type run many times on one window, as the
        // refused-attempts loop does.
        w->ValorNome->clear();
        w->ValorSenha->clear();
        QTest::keyClicks(w->ValorNome, name);
        QTest::keyClick(w->ValorNome, Qt::Key_Return);
        QTest::keyClicks(w->ValorSenha, password);
        QTest::keyClick(w->ValorSenha, Qt::Key_Return);
    }

    // Both conditions are checked because a refused attempt leaves the dialog visible and not
    // accepted.
    bool loggedIn() const { return w->result() == QDialog::Accepted && !w->isVisible(); }

    // The values are pasted into the SQL text, so a login or password given here must hold no
    // quote. The highest codusur afterwards is taken as the new row's code.
    int insertUser(const QString& login, const QString& senha, int perfil, const QString& status = "S")
    {
        database().exec(QStringLiteral("insert into cadusuario (login, senha, perfil, status) values ('%1', '%2', %3, '%4')")
                            .arg(login, senha)
                            .arg(perfil)
                            .arg(status));
        return database().scalar("select max(codusur) from cadusuario").toInt();
    }

    // Records each message the window shows, so the tests can count and read them.
    ScriptedMessages::Guard messages;
    std::unique_ptr<TfrmLogin> w;
};

TEST_F(Login, HashedPasswordFillsTheSession)
{
    type("admin", "SEGREDO");
    // The edits change case as keys arrive: "admin" becomes "ADMIN" and "SEGREDO" becomes
    // "segredo".
    EXPECT_EQ(w->ValorNome->text(), "ADMIN");
    EXPECT_EQ(w->ValorSenha->text(), "segredo");
    EXPECT_TRUE(loggedIn());
    EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));
    EXPECT_EQ(Session::CodUsuarioLogado, "1");
    EXPECT_EQ(Session::LoginUsuarioLogado, "ADMIN");
    EXPECT_EQ(Session::PerfilUsuarioLogado, "1");
    EXPECT_EQ(Session::CodFilialAtual, "");  // the main window sets it
}

// An older database keeps passwords in clear and upper case; the window types lower case. From
// then on the password is kept as a hash.
TEST_F(Login, UpperCasePasswordInClearIsAcceptedAndRewrittenAsAHash)
{
    // Stored in clear and upper case, as an older database keeps it, while the edit sends
    // "abc123".
    const int cod = insertUser("MARIA", "ABC123", 3);
    type("maria", "abc123");
    ASSERT_TRUE(loggedIn());
    EXPECT_EQ(Session::CodUsuarioLogado, QString::number(cod));
    EXPECT_EQ(Session::PerfilUsuarioLogado, "3");
    const QString stored = database().scalar(QStringLiteral("select senha from cadusuario where codusur=%1").arg(cod)).toString();
    EXPECT_TRUE(PasswordHash::isHash(stored)) << qPrintable(stored);
    EXPECT_TRUE(PasswordHash::verify("abc123", stored));
}

// An inactive user is refused with the right password, before the session is filled; a user whose
// flag an older database left empty counts as active.
TEST_F(Login, InactiveUserIsRefused)
{
    insertUser("INATIVO", PasswordHash::make("senha"), 1, "N");
    type("INATIVO", "senha");
    EXPECT_FALSE(loggedIn());
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(messages->shown().size(), 1);
    EXPECT_EQ(messages->last()->caption, "Erro de login");
    EXPECT_EQ(messages->last()->text, "Usuário inativo. Procure o administrador do sistema.");
    EXPECT_EQ(Session::CodUsuarioLogado, "");

    // A null status must count as active, so the same window now accepts the same password.
    database().exec("update cadusuario set status = null where login = 'INATIVO'");
    type("INATIVO", "senha");
    EXPECT_TRUE(loggedIn());
}

TEST_F(Login, RefusedAttemptsLeaveTheWindowOpenForAnotherTry)
{
    const struct {
        const char* name;
        const char* password;
        QString message;
    } refused[] = {
        {"ADMIN", "errada", kWrong},
        {"NINGUEM", "segredo", kWrong},
        {"' OR 'A'='A", "segredo", kWrong},
        {"ADMIN\\", "segredo", kWrong},
        {"", "segredo", kEmpty},
        {"ADMIN", "", kEmpty},
        {"", "", kEmpty},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.password);
        // Cleared for each case so that the count of one checks only this attempt.
        messages->clear();
        type(c.name, c.password);
        EXPECT_FALSE(loggedIn());
        EXPECT_TRUE(w->isVisible());
        ASSERT_EQ(messages->shown().size(), 1);
        EXPECT_EQ(messages->last()->caption, "Erro de login");
        EXPECT_EQ(messages->last()->text, c.message);
        EXPECT_EQ(Session::CodUsuarioLogado, "");
    }
    // After all the refusals, the same window still accepts the right password.
    type("ADMIN", "segredo");
    EXPECT_TRUE(loggedIn());
}

TEST_F(Login, EscClosesWithoutOkAndWithoutAWord)
{
    QTest::keyClicks(w->ValorNome, "ADMIN");
    QTest::keyClick(w->ValorNome, Qt::Key_Return);
    QTest::keyClicks(w->ValorSenha, "segr");
    QTest::keyClick(w->ValorSenha, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));
    EXPECT_EQ(Session::CodUsuarioLogado, "");
}

TEST_F(Login, EditsFollowTheirLimitsAndColours)
{
    // Twenty letters typed, fifteen kept; the focused edit is yellow and turns white when it loses
    // focus.
    QTest::keyClicks(w->ValorNome, "abcdefghijklmnopqrst");
    EXPECT_EQ(w->ValorNome->text(), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(w->ValorNome->palette().color(QPalette::Base), QColor(Qt::yellow));
    QTest::keyClick(w->ValorNome, Qt::Key_Tab);
    EXPECT_EQ(w->ValorNome->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(w->ValorSenha->palette().color(QPalette::Base), QColor(Qt::yellow));
    QTest::keyClicks(w->ValorSenha, "ABCDEFGHIJ");
    // Ten letters typed into the password, seven kept, in lower case.
    EXPECT_EQ(w->ValorSenha->text(), "abcdefg");
    EXPECT_EQ(w->ValorSenha->echoMode(), QLineEdit::Password);
}

// An older database may hold two users with one login (a new one has a unique key on it): each
// password reaches its own user.
TEST_F(Login, SameLoginTwiceEachPasswordFindsItsUser)
{
    // The unique key is dropped so two JOSE rows can exist. The rows are deleted before the key is
    // added back, because the duplicates would block it.
    database().exec("alter table cadusuario drop index uq_cadusuario_login");
    const int first = insertUser("JOSE", PasswordHash::make("um"), 1);
    const int second = insertUser("JOSE", PasswordHash::make("dois"), 2);
    const struct {
        const char* password;
        int user;
        const char* profile;
    } cases[] = {{"dois", second, "2"}, {"um", first, "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        // Replaces the window and clears the Session before each password.
        SetUp();  // a fresh login window
        type("JOSE", c.password);
        ASSERT_TRUE(loggedIn());
        EXPECT_EQ(Session::CodUsuarioLogado, QString::number(c.user));
        EXPECT_EQ(Session::PerfilUsuarioLogado, c.profile);
    }
    database().exec("delete from cadusuario where login = 'JOSE'");
    database().exec("alter table cadusuario add unique key uq_cadusuario_login (login)");
}

// When the server refuses the configured account, the user reads why in Portuguese; the server's
// own text goes along as the detail.
TEST_F(Login, UnreachableServerShowsTheDatabasesError)
{
    // Tells the guard that one error message is expected.
    messages->expectErrors(1);
    const ConnectionParams good = Db::currentParams();
    ConnectionParams bad = good;
    bad.password = "nao-e-esta";
    Db::configure(bad);
    type("ADMIN", "segredo");
    // Restored at once, so the rest of the test and later tests use the working account.
    Db::configure(good);

    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(messages->shown().size(), 1) << qPrintable(messages->texts().join(" | "));
    EXPECT_EQ(messages->last()->icon, Messages::Icon::Error);
    EXPECT_TRUE(messages->lastText().startsWith("O servidor recusou o usuário ou a senha")) << qPrintable(messages->lastText());
    EXPECT_TRUE(messages->last()->detail.contains("Access denied")) << qPrintable(messages->last()->detail);
    // Reopens the connection with the restored account.
    ASSERT_TRUE(Db::open());
}

}  // namespace
