// The parameters screen: which rows it edits, the code lookups on leaving a field, and "Salvar"
// writing the three rows together.

#include "settings_fixture.h"

#include "registry/TfrmCadastroContaGerencial.h"
#include "support/Clerk.h"
#include "support/TempConfig.h"
#include "ui/DbWidgets.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString kConta = "Não foi encontrada a conta desejada, por favor, verifique se digitou o código correto e tente de novo.";
const QString kBanco = "Não foi encontrado o banco desejado, por favor, verifique se digitou o código correto e tente de novo.";
const QString kMoeda = "Não foi encontrada a moeda desejada, por favor, verifique se digitou o código correto e tente de novo.";
const QString kSalvo = "Alterações salvas com sucesso.";

// Every test starts with exactly one cadparametos row (branch 1, folder '/fotos/', commission
// account 10, 5 service days) and one paramgerais row (fuel account 11). It also has accounts 10
// and 11, bank 5, currency 3 of type VB, group 7 and currencies 1 and 2.
class Parametros : public SettingsScreen {
protected:
    void SetUp() override
    {
        SettingsScreen::SetUp();
        // The whole tables are emptied first, so the inserts below fix the exact row counts the
        // tests rely on.
        for (const char* table : {"cadparametos", "paramgerais", "cadcontagerencial", "cadbanco", "cadgrupoconta"})
            database().exec(QString("delete from %1").arg(table));
        database().exec("delete from cadempresa where codempresa > 1");
        database().exec("delete from cadmoeda where codmoeda > 2");
        database().exec("insert into cadparametos (codfilial, fotos, modelimpressao, qtdediasentregaservico, contacomissao) "
                        "values (1, '/fotos/', 1, 5, 10)");
        database().exec("insert into paramgerais (contacombustivel) values (11)");
        database().exec("insert into cadcontagerencial (codconta, descricao) values (10, 'COMISSOES'), (11, 'COMBUSTIVEL')");
        database().exec("insert into cadbanco (codbanco, banco) values (5, 'BANCO DO BRASIL')");
        database().exec("insert into cadmoeda (codmoeda, moeda, tipo) values (3, 'VERBA', 'VB')");
        database().exec("insert into cadgrupoconta (CodGrupoConta, descricao) values (7, 'VIAGEM')");
    }

    ScreenDriver& open() { return openCommand("OpParametros"); }

    QString shown(const QString& name) { return driver->find<QLineEdit>(name)->text(); }
    QString description(const QString& name) { return driver->find<QLabel>(name)->text(); }
    // editing and browsing each need all four buttons in opposite states, so a toolbar caught
    // halfway between the two modes fails both checks.
    bool editing() { return enabled("btnSalvar") && enabled("btnCancelar") && !enabled("btnAlterar") && !enabled("btnSair"); }
    bool browsing() { return !enabled("btnSalvar") && !enabled("btnCancelar") && enabled("btnAlterar") && enabled("btnSair"); }

    // Replaces what a field holds, as typed; an empty text leaves it empty.
    void retype(const QString& field, const QString& typed)
    {
        driver->type(field, "");
        driver->key(Qt::Key_Backspace);
        driver->type(field, typed);
    }
};

TEST_F(Parametros, EditsTheFirstCompanysRowAndOpensInEditing)
{
    // Branch 2 gets its own parameter row and becomes the current branch. The screen must still
    // show branch 1's row.
    database().exec("insert into cadempresa (codempresa, cnpj, Apelido) values (2, '11.444.777/0001-61', 'NORTE')");
    database().exec("insert into cadparametos (codfilial, fotos) values (2, '/norte/')");
    database().exec("update cadempresa set cnpj = '11.222.333/0001-81' where codempresa = 1");
    Session::CodFilialAtual = "2";
    open();
    EXPECT_EQ(shown("edtfotos"), "/fotos/") << "the first company's parameters, not the current branch's";
    EXPECT_EQ(driver->label("lblFilial"), "MATRIZ");
    EXPECT_EQ(driver->label("lblCNPJ"), "11.222.333/0001-81");
    EXPECT_FALSE(driver->find<QWidget>("cbFilial")->isEnabled());
    EXPECT_EQ(description("lblcontacomissao"), "COMISSOES");
    EXPECT_EQ(description("lblcontacombustivel"), "COMBUSTIVEL");
    // The screen opens already in editing. F2 there keeps it in editing.
    EXPECT_TRUE(editing());

    driver->key(Qt::Key_Escape);
    EXPECT_TRUE(driver->isOpen()) << "Esc does nothing while editing";
    driver->key(Qt::Key_F2);
    EXPECT_TRUE(editing());

    driver->type("edtqtdiasatraso", "9");
    // F5 saves as "Salvar" does: one information box, and the tab becomes disabled.
    driver->key(Qt::Key_F5);
    EXPECT_TRUE(browsing());
    ASSERT_EQ(messages->shown().size(), 1);
    EXPECT_EQ(messages->lastText(), kSalvo);
    EXPECT_EQ(messages->last()->caption, "Informação");
    EXPECT_EQ(messages->last()->icon, Messages::Icon::Information);
    EXPECT_FALSE(driver->find<QWidget>("tsParametrosGerais")->isEnabled());
    // Only branch 1's row takes the 9. Branch 2's row stays null.
    EXPECT_EQ(database().scalar("select qtdiasatraso from cadparametos where codfilial = 1").toInt(), 9);
    EXPECT_TRUE(database().scalar("select qtdiasatraso from cadparametos where codfilial = 2").isNull());

    // While browsing, F5 and F6 change nothing: the box count stays at the one from the save.
    driver->key(Qt::Key_F5);
    driver->key(Qt::Key_F6);
    EXPECT_EQ(messages->shown().size(), 1) << "F5 and F6 act only while their buttons are enabled";
    driver->key(Qt::Key_F2);
    EXPECT_TRUE(editing());
    driver->type("edtqtdiasatraso", "12");
    // F6 cancels the 12, and the field goes back to the stored 9.
    driver->key(Qt::Key_F6);
    EXPECT_TRUE(browsing());
    EXPECT_EQ(shown("edtqtdiasatraso"), "9") << "\"Cancelar\" puts back what is stored";
    // Esc, which did nothing while editing, closes the screen while browsing.
    driver->key(Qt::Key_Escape);
    settle();
    EXPECT_FALSE(screen);
}

TEST_F(Parametros, MissingRowsAreHandledAsTheyCome)
{
    // No row of the first company: the first row there is, whatever its branch.
    database().exec("delete from cadparametos");
    database().exec("delete from paramgerais");
    database().exec("insert into cadparametos (codfilial, fotos) values (2, '/norte/')");
    open();
    EXPECT_EQ(shown("edtfotos"), "/norte/");
    retype("edtfotos", "/fotos/novas");
    driver->click("btnSalvar");
    EXPECT_EQ(messages->lastText(), kSalvo);
    // The folder is typed without its closing slash and is stored with one added.
    EXPECT_EQ(text("select fotos from cadparametos where codfilial = 2"), "/fotos/novas/")
        << "the folder is kept with its closing separator";
    EXPECT_EQ(database().scalar("select count(*) from paramgerais").toInt(), 1) << "the first save creates the row";
    // The screen is closed and the event loop is settled, so the next open builds a fresh screen
    // over the emptied table.
    screen->close();
    settle();

    // No parameters at all: the first save creates the first company's row.
    database().exec("delete from cadparametos");
    open();
    driver->type("edtqtdiasatraso", "3");
    driver->click("btnSalvar");
    // With no parameter rows, the save creates branch 1's row. The day fields left empty are
    // stored as 0 and parcelapedido as N. paramgerais keeps its single row from the first part.
    EXPECT_EQ(text("select concat_ws('|', codfilial, qtdiasatraso, qtdediasentregaservico, parcelapedido) from cadparametos"),
              "1|3|0|N");
    EXPECT_EQ(database().scalar("select count(*) from paramgerais").toInt(), 1);
}

TEST_F(Parametros, CodeFieldsRefuseCodesNotRegistered)
{
    // Each case gives the field, a code that must be refused, the message for that refusal, a code
    // that must be accepted, the description it shows, and a subquery that reads back the stored
    // column.
    const struct {
        const char* field;
        const char* unknown;
        const QString& message;
        const char* known;
        const char* description;
        const char* column;
    } cases[] = {
        {"edtcontacomissao", "99", kConta, "11", "COMBUSTIVEL", "(select contacomissao from cadparametos)"},
        {"edtbancorecebimentocartao", "6", kBanco, "5", "BANCO DO BRASIL", "(select bancorecebimentocartao from cadparametos)"},
        {"edtmoedadinheiro", "2", kMoeda, "1", "DINHEIRO", "(select moedadinheiro from cadparametos)"},  // 2 is a cheque
        {"edtmoedaverba", "1", kMoeda, "3", "VERBA", "(select moedaverba from cadparametos)"},
        {"edtgrupoContaViagem", "70", kConta, "7", "VIAGEM", "(select grupoContaViagem from paramgerais)"},
        {"edtcontajanta", "12", kConta, "10", "COMISSOES", "(select contajanta from paramgerais)"},
        {"edtcontacombustivel", "", kConta, "10", "COMISSOES", "(select contacombustivel from paramgerais)"},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // The description label's name comes from the field's name. For example,
        // "edtcontacomissao" gives "lblcontacomissao".
        const QString label = QString(c.field).replace("edt", "lbl");
        messages->clear();
        messages->expectErrors();
        retype(c.field, c.unknown);
        leaveTo("edtqtdiasatraso");
        ASSERT_EQ(messages->shown().size(), 1);
        EXPECT_EQ(messages->lastText(), c.message);
        EXPECT_EQ(messages->last()->caption, "Atenção!");
        EXPECT_EQ(messages->last()->icon, Messages::Icon::Error);
        EXPECT_EQ(driver->focused()->objectName(), c.field) << "the focus stays in the field";

        // Accepting the known code adds no box (the count stays at 1), lets the focus go on and
        // fills the description label.
        retype(c.field, c.known);
        leaveTo("edtqtdiasatraso");
        EXPECT_EQ(messages->shown().size(), 1);
        EXPECT_EQ(driver->focused()->objectName(), "edtqtdiasatraso");
        EXPECT_EQ(description(label), c.description);
    }
    // Going through a field without typing asks nothing, whatever it holds.
    messages->clear();
    // Passing through the field without typing must ask nothing.
    driver->focus("edtcontavale");
    leaveTo("edtqtdiasatraso");
    EXPECT_TRUE(messages->shown().isEmpty());

    // A code still in its field when "Salvar" is pressed is looked up too.
    retype("edtcontacredito", "99");
    messages->expectErrors();
    driver->find<QAbstractButton>("btnSalvar")->click();
    ASSERT_EQ(messages->shown().size(), 1);
    EXPECT_EQ(messages->lastText(), kConta);
    // After the refusal the screen stays in editing, so the code can be corrected and saved.
    EXPECT_TRUE(editing());
    retype("edtcontacredito", "11");
    driver->find<QAbstractButton>("btnSalvar")->click();
    EXPECT_EQ(messages->lastText(), kSalvo);
    // Every case's accepted code is stored. For example, (select contacomissao from cadparametos)
    // gives "11".
    for (const auto& c : cases)
        EXPECT_EQ(text(QString("select %1").arg(c.column)), c.known) << c.column;
}

TEST_F(Parametros, FieldsOfOneColumnShowTheSameValueAndAnEmptyDayCountIsZero)
{
    open();
    // Two fields bound to one column show the same value as soon as one of them is typed in,
    // either way round. The same holds for the two check boxes.
    retype("edtbancorecebimentocartao", "5");
    EXPECT_EQ(shown("edtbancorecebimentocartao2"), "5");
    retype("edtcontaextra2", "10");
    EXPECT_EQ(shown("edtcontaextra"), "10");
    driver->find<QAbstractButton>("chkIncluiEstoque")->click();
    EXPECT_TRUE(driver->find<QAbstractButton>("chkIncluiEstoque2")->isChecked());
    // SetUp stored 5. Emptying the field makes the save write 0.
    EXPECT_EQ(shown("edtqtdediasentregaservico"), "5");
    retype("edtqtdediasentregaservico", "");
    driver->click("btnSalvar");
    EXPECT_EQ(messages->lastText(), kSalvo);
    EXPECT_EQ(text("select concat_ws('|', qtdediasentregaservico, bancorecebimentocartao, IncluiEstoque) from cadparametos"),
              "0|5|S");
    EXPECT_EQ(text("select contaextra from paramgerais"), "10");
}

// A refusal of one row writes none: the rows before it are not left half saved.
TEST_F(Parametros, ARefusedRowWritesNoneAndKeepsTheEdits)
{
    open();
    driver->type("edtqtdiasatraso", "7");
    driver->type("edtPercVendaCli", "99999999");  // beyond the column's precision
    messages->expectErrors();
    driver->click("btnSalvar");
    // The save shows exactly one error, and no success message.
    EXPECT_EQ(messages->errorCount(), 1) << "the server's refusal";
    EXPECT_TRUE(messages->texts().filter(kSalvo).isEmpty());
    EXPECT_TRUE(editing());
    // SetUp never set qtdiasatraso, so a null here shows that the typed 7 was not written.
    EXPECT_TRUE(database().scalar("select qtdiasatraso from cadparametos").isNull());

    messages->clear();
    // The 7 typed before the refusal is still in its field. The decimal comma is stored as 1.5000.
    driver->type("edtPercVendaCli", "1,5");
    driver->click("btnSalvar");
    EXPECT_EQ(messages->texts(), QStringList{kSalvo});
    EXPECT_EQ(text("select concat_ws('|', p.qtdiasatraso, g.PercVendaCli) from cadparametos p, paramgerais g"), "7|1.5000");
}

TEST_F(Parametros, RestaurarPadraoPutsBackTheConfiguredAccount)
{
    // The account details are given to the screen through configuration for this test only.
    TempConfig config;
    config.set("email/username", "vendas@empresa.com.br");
    config.set("email/password", "s3gr3d0");
    config.set("email/sender", "vendas@empresa.com.br");
    config.set("email/smtp", "smtp.empresa.com.br");
    open();
    EXPECT_EQ(driver->find<QLineEdit>("edtPasswordEmail")->echoMode(), QLineEdit::Password);
    // The restore fills port 587 and SSL option "D" in addition to the configured values.
    driver->click("btnRestaurarPadrao");
    EXPECT_EQ(shown("edtPortaEmail"), "587");
    EXPECT_EQ(driver->find<DbRadioGroup>("rgSSLEmail")->itemValue().toString(), "D");
    driver->click("btnSalvar");
    // The saved row holds the configured username and password, the configured sender in HostEmail
    // and the configured smtp value in SMTPMail.
    EXPECT_EQ(text("select concat_ws('|', UsernameEmail, PasswordEmail, HostEmail, PortaEmail, SMTPMail, SSLEmail) from cadparametos"),
              "vendas@empresa.com.br|s3gr3d0|vendas@empresa.com.br|587|smtp.empresa.com.br|D");
}

TEST_F(Parametros, CommissionBandsAndAccountsOpenOverTheScreen)
{
    open();
    // driveModal runs the action that opens a dialog and hands that dialog to the check.
    driveModal([&] { driver->click("btnComissao"); },
               [](ScreenDriver& bands) { EXPECT_EQ(bands.screen()->windowTitle(), "Comissão Parâmetrizado"); });
    driveModal([&] { driver->find<QAction>("actCadastrarConta")->trigger(); },
               [](ScreenDriver& accounts) {
                   EXPECT_TRUE(qobject_cast<TfrmCadastroContaGerencial*>(accounts.screen()));
                   EXPECT_EQ(accounts.screen()->windowTitle(), "Cadastro de Contas Gerenciais");
               });
    // After both dialogs close, the parameters screen is still open and still in editing.
    EXPECT_TRUE(driver->isOpen());
    EXPECT_TRUE(editing());
}

}  // namespace

// The management accounts reached from the parameters are the same screen as their command, under
// the same right, read when asked for.
TEST_F(Parametros, TheManagementAccountsOpenFromHereOnlyWithTheirRight)
{
    // User 7 is logged in. Until profile 2 is granted OpContasGer, the accounts action shows only
    // the refusal message.
    restrictClerk(database(), {"OpParametros"});
    Session::CodUsuarioLogado = "7";
    open();
    auto* conta = driver->find<QAction>("actCadastrarConta");
    EXPECT_FALSE(driveModal([&] { conta->trigger(); }, [](ScreenDriver&) {}, false));
    EXPECT_EQ(messages->texts(), QStringList{"Seu perfil não permite acessar esta tela."});

    // The action obtained before the grant now opens the screen, so the right is checked each time
    // the action is triggered.
    database().exec("insert into perfildireito (codperfil, direito) values (2, 'OpContasGer')");
    EXPECT_TRUE(driveModal([&] { conta->trigger(); },
                           [](ScreenDriver& d) { EXPECT_EQ(d.screen()->windowTitle(), "Cadastro de Contas Gerenciais"); }));
    Session::CodUsuarioLogado = "1";
}
