// The users registry: the administrator's row, passwords kept as hashes, the profile shown twice.

#include "settings_fixture.h"

#include "app/TfrmLogin.h"
#include "db/PasswordHash.h"
#include "ui/DbWidgets.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace {

// Each test starts with three users: user 1 (the administrator), user 2 in profile 2 with a hashed
// password in branch 1, and user 3 with no password in branch 2.
class Usuarios : public SettingsScreen {
protected:
    void SetUp() override
    {
        SettingsScreen::SetUp();
        database().exec("delete from cadusuario where codusur > 1");
        database().exec("delete from cadperfil where codperfil > 1");
        database().exec("insert into cadperfil (codperfil, perfil) values (2, 'VENDAS')");
        database().exec("insert into cadusuario (codusur, login, senha, perfil, status, codfilial) values "
                        "(2, 'MARIA', " + sqlHash("abc") + ", 2, 'S', 1), (3, 'OUTRA FILIAL', NULL, 1, 'S', 2)");
    }

    // Quotes the hash so it can be written as an SQL literal into the insert.
    static QString sqlHash(const QString& password) { return "'" + PasswordHash::make(password) + "'"; }

    ScreenDriver& open() { return openCommand("OpUsuarios"); }

    // Makes the user of that login the current row of the list.
    void pick(const QString& login)
    {
        for (int row = 0; row < driver->rowCount("DBGrid1"); ++row)
            if (driver->cell("DBGrid1", row, 1) == login)
                return selectRow("DBGrid1", row);
        FAIL() << "no user " << login.toStdString();
    }

    // Only "Salvar" is checked, as the sign that the row is being edited.
    bool editing() { return enabled("btnSalvar"); }
    QString senha(int codusur) { return text(QString("select senha from cadusuario where codusur = %1").arg(codusur)); }
};

TEST_F(Usuarios, OnlyTheAdministratorChangesTheAdministrator)
{
    // User 2, not the administrator, is logged in. The list shows users 1 and 2 only, because user
    // 3 belongs to branch 2.
    Session::CodUsuarioLogado = "2";
    open();
    EXPECT_EQ(driver->rowCount("DBGrid1"), 2) << "users of the current branch only";
    pick("ADMIN");
    driver->click("btnAlterar");
    // The attempt to change the administrator is refused with a single warning, and the row does
    // not enter editing.
    EXPECT_FALSE(editing());
    ASSERT_EQ(messages->shown().size(), 1);
    EXPECT_EQ(messages->lastText(), "Usuário sem acesse para alterar ADMIN");
    EXPECT_EQ(messages->last()->caption, "Atenção");
    EXPECT_EQ(messages->last()->icon, Messages::Icon::Warning);

    pick("MARIA");
    driver->click("btnAlterar");
    EXPECT_TRUE(editing()) << "any other user is open to everyone";
    driver->click("btnCancelar");
    screen->close();

    Session::CodUsuarioLogado = "1";
    open();
    pick("ADMIN");
    driver->click("btnAlterar");
    EXPECT_TRUE(editing());
    // The department typed is stored upper-cased.
    driver->type("edtdepto", "diretoria");
    driver->click("btnSalvar");
    EXPECT_EQ(text("select depto from cadusuario where codusur = 1"), "DIRETORIA");
}

TEST_F(Usuarios, TheAdministratorIsNeverDeletedOtherUsersAreAtOnce)
{
    open();
    pick("ADMIN");
    // The administrator's row survives "Excluir" and a single warning is shown.
    driver->click("btnExcluir");
    EXPECT_EQ(database().scalar("select count(*) from cadusuario where codusur = 1").toInt(), 1);
    ASSERT_EQ(messages->shown().size(), 1);
    EXPECT_EQ(messages->lastText(), "O usuário ADMIN (código 1) é o administrador do sistema e não pode ser excluído.");
    EXPECT_EQ(messages->last()->icon, Messages::Icon::Warning);

    pick("MARIA");
    driver->click("btnExcluir");
    // The other user is deleted without a question: the box count stays at the administrator's
    // warning.
    EXPECT_EQ(database().scalar("select count(*) from cadusuario where codusur = 2").toInt(), 0);
    EXPECT_EQ(driver->rowCount("DBGrid1"), 1);
    EXPECT_EQ(messages->shown().size(), 1) << "deleted without a question";
}

// A new user gets profile 1 and the current branch; the password typed in lower case is kept as a
// hash and opens the login window, which turns what is typed into lower case.
TEST_F(Usuarios, NewUserLogsInWithThePasswordTypedInLowerCase)
{
    // In branch 2 the list shows only user 3.
    Session::CodFilialAtual = "2";
    open();
    EXPECT_EQ(driver->rowCount("DBGrid1"), 1);
    driver->click("btnNovo");
    // A new user starts with profile 1.
    EXPECT_EQ(driver->find<QLineEdit>("edtperfil")->text(), "1");
    driver->type("edtlogin", "joana");
    driver->type("edtsenha", "seg1234567");
    // What is typed is upper-cased and cut at seven characters. For example, "seg1234567" becomes
    // "SEG1234".
    EXPECT_EQ(driver->find<QLineEdit>("edtsenha")->text(), "SEG1234") << "the login takes seven characters";
    EXPECT_EQ(driver->find<QLineEdit>("edtsenha")->echoMode(), QLineEdit::Password);
    driver->click("btnSalvar");
    EXPECT_FALSE(editing());
    EXPECT_EQ(text("select concat_ws('|', login, perfil, codfilial) from cadusuario where login = 'JOANA'"), "JOANA|1|2");
    const QString stored = text("select senha from cadusuario where login = 'JOANA'");
    EXPECT_TRUE(PasswordHash::isHash(stored)) << stored.toStdString();
    // After the save, the password field is empty and the stored value is a hash.
    EXPECT_TRUE(driver->find<QLineEdit>("edtsenha")->text().isEmpty()) << "the field never shows what is stored";
    screen->close();
    settle();

    TfrmLogin login;
    login.show();
    QApplication::setActiveWindow(&login);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
    // Return in the name field moves on to the password field. There, "SEG1234" is shown as
    // "seg1234".
    QTest::keyClicks(login.ValorNome, "joana");
    QTest::keyClick(login.ValorNome, Qt::Key_Return);
    QTest::keyClicks(login.ValorSenha, "SEG1234");
    EXPECT_EQ(login.ValorSenha->text(), "seg1234");
    QTest::keyClick(login.ValorSenha, Qt::Key_Return);
    // The login is accepted, and the session takes the stored upper-case login.
    EXPECT_EQ(login.result(), QDialog::Accepted) << messages->texts().join(" | ").toStdString();
    EXPECT_EQ(Session::LoginUsuarioLogado, "JOANA");
}

TEST_F(Usuarios, APasswordLeftEmptyKeepsTheOldOne)
{
    // A row opened for editing shows an empty password field. Saving with it empty keeps the same
    // hash and changes only the login.
    const QString before = senha(2);
    open();
    pick("MARIA");
    driver->click("btnAlterar");
    EXPECT_TRUE(driver->find<QLineEdit>("edtsenha")->text().isEmpty());
    driver->type("edtlogin", "maria jose");
    driver->click("btnSalvar");
    EXPECT_EQ(senha(2), before);
    EXPECT_EQ(text("select login from cadusuario where codusur = 2"), "MARIA JOSE");

    pick("MARIA JOSE");
    driver->click("btnAlterar");
    driver->type("edtsenha", "nova");
    // The password typed before "Cancelar" is neither stored nor left in the field.
    driver->click("btnCancelar");
    EXPECT_EQ(senha(2), before);
    EXPECT_TRUE(driver->find<QLineEdit>("edtsenha")->text().isEmpty()) << "a cancelled password does not linger";
}

TEST_F(Usuarios, ProfileCodeAndDropDownStayInStep)
{
    open();
    pick("MARIA");
    auto* combo = driver->find<DbLookupCombo>("cbperfil");
    auto* edit = driver->find<QLineEdit>("edtperfil");
    EXPECT_EQ(combo->currentText(), "VENDAS");
    driver->click("btnAlterar");
    // Typing profile 1 moves the combo to the matching name. Choosing a name in the combo writes
    // its code back into the edit.
    driver->type("edtperfil", "1");
    EXPECT_EQ(combo->currentText(), "ADMINISTRADOR");
    ASSERT_TRUE(combo->choose(combo->findText("VENDAS")));
    EXPECT_EQ(edit->text(), "2");
    driver->click("btnSalvar");
    EXPECT_EQ(database().scalar("select perfil from cadusuario where codusur = 2").toInt(), 2);
}

TEST_F(Usuarios, EmployeeListIsReadAgainOnClick)
{
    database().exec("delete from cadfunc");
    open();
    auto* combo = driver->find<DbLookupCombo>("cbCodFunc");
    // The combo is empty when the screen opens. The employee inserted afterwards appears only once
    // a click on the combo reads the list again.
    EXPECT_EQ(combo->count(), 0);
    database().exec("insert into cadfunc (nome, codfilial) values ('ZECA', 1)");
    driver->click("btnNovo");
    QTest::mouseClick(combo, Qt::LeftButton);
    settle();
    EXPECT_EQ(combo->count(), 1);
    // The popup that the click opened is closed.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

}  // namespace

// The administrator stays active, and a user is saved only on a profile that exists: neither is
// written, and the row stays in editing for the user to put right.
TEST_F(Usuarios, TheAdministratorStaysActiveAndAUserGetsOnlyAnExistingProfile)
{
    // Each case gives the login to pick, the text typed in the profile edit, whether "ativo" is
    // unticked, and the one message expected.
    const struct {
        const char* login;
        const char* profile;  // typed in the profile's edit; null: left as it is
        bool untickActive;
        const char* message;  // null: saved
    } cases[] = {
        {"ADMIN", nullptr, true, "O usuário ADMIN não pode ser desativado."},
        {"MARIA", "9", false, "Perfil não cadastrado. Escolha um perfil existente."},
        {"MARIA", "", false, "Perfil não cadastrado. Escolha um perfil existente."},
        {"MARIA", "0", false, "Perfil não cadastrado. Escolha um perfil existente."},
        {"MARIA", "1", true, nullptr},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.login) + " " + (c.profile ? c.profile : "-"));
        messages->clear();
        pick(c.login);
        // The row's profile and status are read before the change, to prove a refused save writes
        // neither.
        const QString before = text(QString("select concat_ws('|', perfil, status) from cadusuario where login = '%1'").arg(c.login));
        driver->click("btnAlterar");
        if (c.profile) {
            // The empty case types nothing and presses Delete, which leaves the profile edit
            // empty.
            driver->type("edtperfil", c.profile);
            if (!*c.profile)
                driver->key(Qt::Key_Delete);
        }
        if (c.untickActive)
            driver->find<QAbstractButton>("chkstatus")->click();
        driver->click("btnSalvar");
        const QString after = text(QString("select concat_ws('|', perfil, status) from cadusuario where login = '%1'").arg(c.login));
        if (c.message) {
            EXPECT_EQ(messages->texts(), QStringList{c.message});
            EXPECT_TRUE(editing());
            EXPECT_EQ(after, before);
            // A refused row is cancelled, so the next case starts from the list.
            driver->click("btnCancelar");
        } else {
            EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));
            // The only case that saves moves the user to profile 1 and unticks "ativo", which is
            // stored as N.
            EXPECT_EQ(after, "1|N");
        }
    }
}
