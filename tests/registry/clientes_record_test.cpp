// Creating, editing and deleting customers: the internal code (unique, generated from the state),
// the municipality lookup and pick, the CPF and age checks, the pads that keep a customer, the
// keys and the seller drop-downs.

#include "clientes_fixture.h"

#include "registry/TfrmProcMunicipios.h"
#include "ui/DbWidgets.h"

#include <QLabel>
#include <QLineEdit>

namespace {

class ClientesCadastro : public CustomerSuite {
protected:
    // "Novo", a name and a municipality code typed, the code field left; the customer is not saved.
    void novo(const QString& nome, const QString& municipio)
    {
        driver_->click("btnNovo");
        driver_->type("edtcliente", nome);
        driver_->type("edtcodmunicipio", municipio);
        leaveTo("edtcep");
    }
    bool editing() const { return row()->isEditing(); }
};

// The cases expect the state followed by one more than the count of that state's customers, moved
// up while the code is taken. Fourteen customers give PE15; PE2 and PE3 count 2, and PE3 is taken,
// so PE4 follows. PE7 and XX1 are both stored with uf PE, so they count 2 and the free PE3 is
// used.
TEST_F(ClientesCadastro, GeneratedInternalCodeFollowsTheStateAndIsNeverTaken)
{
    struct Case {
        QStringList existing;  // codes of customers of PE
        QString expected;
    };
    QStringList fourteen;
    for (int i = 1; i <= 14; ++i)
        fourteen << QString("PE%1").arg(i);
    const Case cases[] = {
        {fourteen, "PE15"},
        {{}, "PE1"},                   // the first customer of a state
        {{"PE2", "PE3"}, "PE4"},       // PE1 was deleted: the count points at PE3, which is taken
        {{"PE7", "XX1"}, "PE3"},
    };
    for (const Case& c : cases) {
        db().exec("delete from cadcliente");
        for (const QString& code : c.existing)
            customer(code, "CLIENTE " + code, {{"uf", "PE"}});
        open();
        novo("NOVO CLIENTE", "2611606");  // Recife, PE
        driver_->click("btnSalvar");
        EXPECT_FALSE(editing());
        EXPECT_EQ(db().scalar("select codintcli from cadcliente where cliente = 'NOVO CLIENTE'").toString(), c.expected);
        EXPECT_EQ(db().scalar("select concat(cidade, '/', uf, '/', codfilial) from cadcliente where cliente = 'NOVO CLIENTE'")
                      .toString(),
                  "RECIFE/PE/1");
        // Each case opens its own screen, so the last one is deleted before the next is opened;
        // QPointer clears itself, so the delete in TearDown finds null.
        delete screen_.data();
    }
    EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));
}

TEST_F(ClientesCadastro, TakenInternalCodeIsRefusedOnLeavingAndOnSave)
{
    customer("CE6", "OUTRO");
    customer("CE7", "DONO DO CODIGO");
    open();
    novo("NOVO", "2304400");
    // Typed in lowercase, the code is still refused as CE7's.
    driver_->type("edtcodintcli", "ce7");
    leaveTo("edtcliente");
    EXPECT_EQ(messages->lastText(), "Este código interno já foi cadastrado!");
    // On refusal the screen goes to the list with the owning customer located.
    EXPECT_EQ(currentPage()->objectName(), "tabListagem");
    EXPECT_EQ(list()->value("cliente").toString(), "DONO DO CODIGO");

    messages->clear();
    // F5 saves, and the save repeats the check: the row stays in editing, Salvar stays enabled,
    // and only the two seeded customers exist.
    driver_->key(Qt::Key_F5);
    EXPECT_EQ(messages->texts(), QStringList{"Este código interno já foi cadastrado!"});
    EXPECT_TRUE(editing());
    EXPECT_TRUE(driver_->find<QWidget>("btnSalvar")->isEnabled());
    EXPECT_EQ(db().scalar("select count(*) from cadcliente").toInt(), 2);
}

TEST_F(ClientesCadastro, SavingAnOpenedCustomerUnchangedIsAccepted)
{
    // Forty years and three days back, so the age cannot land on a birthday boundary.
    const qlonglong codcli = customer("CE7", "MARIA", {{"codmunicipio", "2304400"}, {"cidade", "FORTALEZA"},
                                                       {"uf", "CE"}, {"dtnascimento", QDate::currentDate().addYears(-40).addDays(-3).toString(Qt::ISODate)}});
    open();
    openListed("CE7");
    EXPECT_EQ(driver_->label("lblIdade"), "Idade: 40");
    // F2 starts editing, which enables the details page.
    driver_->key(Qt::Key_F2);
    EXPECT_TRUE(driver_->find<QWidget>("tabDetalhes")->isEnabled());
    driver_->key(Qt::Key_F5);
    EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));
    EXPECT_FALSE(editing());
    EXPECT_FALSE(driver_->find<QWidget>("tabDetalhes")->isEnabled());
    // Saving unchanged keeps CE7, so the customer's own code is not taken as a duplicate.
    EXPECT_EQ(column("codintcli", codcli).toString(), "CE7");
}

TEST_F(ClientesCadastro, ShortMunicipalityCodesAreLookedUpOnSave)
{
    struct Case {
        QString code;
        bool asked;  // "Não foi encontrado esse município..." (answered No)
    };
    // Codes of four digits or empty prompt the question; five and seven digits do not. Answered
    // No, the save still goes through. The stored value is the code as typed, and an empty code is
    // stored as 0.
    const Case cases[] = {{"1234", true}, {"", true}, {"12345", false}, {"2304400", false}};
    for (const Case& c : cases) {
        db().exec("delete from cadcliente");
        const qlonglong codcli = customer("CE1", "JOSE", {{"codmunicipio", c.code.isEmpty() ? QVariant() : QVariant(c.code)}});
        open();
        openListed("CE1");
        driver_->click("btnAlterar");
        // The answer is queued before the click that asks; allAnswersUsed then proves the question
        // was put.
        if (c.asked)
            messages->answer(Messages::Button::No);
        messages->clear();
        driver_->click("btnSalvar");
        EXPECT_FALSE(editing()) << qPrintable(c.code);
        EXPECT_EQ(messages->texts().contains("Não foi encontrado esse município. Deseja procura-lo agora?"), c.asked)
            << qPrintable(c.code);
        EXPECT_EQ(column("codmunicipio", codcli).toString(), c.code.isEmpty() ? "0" : c.code);
        EXPECT_TRUE(messages->allAnswersUsed());
        delete screen_.data();
    }
}

TEST_F(ClientesCadastro, MunicipalityByCodeDropsAccentsAndThePickKeepsThem)
{
    open();
    // The code lookup fills cidade without the accent, along with uf and pais.
    novo("PAULISTANO", "3550308");  // São Paulo
    EXPECT_EQ(row()->value("cidade").toString(), "SAO PAULO");
    EXPECT_EQ(row()->value("uf").toString(), "SP");
    EXPECT_EQ(row()->value("pais").toString(), "BRASIL");

    // An unknown code offers the dialog; the pick brings the name as the list keeps it.
    messages->answer(Messages::Button::Yes);
    driver_->type("edtcodmunicipio", "99");
    driveModal([&] { leaveTo("edtcep"); },
               [](ScreenDriver& dialog) {
                   EXPECT_EQ(dialog.screen()->windowTitle(), "Procura de Municípios");
                   EXPECT_EQ(dialog.rowCount("DBGrid1"), 0);  // empty until the user types
                   dialog.type("Edit1", "SÃO PAULO");
                   ASSERT_GE(dialog.rowCount("DBGrid1"), 1);
                   EXPECT_EQ(dialog.cell("DBGrid1", 0, 0), "3550308");
                   // Down and Return pick the row whose code was checked above; cidade,
                   // codmunicipio and uf then follow that row.
                   dialog.key(Qt::Key_Down);
                   dialog.key(Qt::Key_Return);
               });
    EXPECT_EQ(row()->value("cidade").toString(), "SãO PAULO");
    EXPECT_EQ(row()->value("codmunicipio").toInt(), 3550308);
    EXPECT_EQ(row()->value("uf").toString(), "SP");

    // A code that is not a number is refused before anything is looked up or written.
    driver_->type("edtcodmunicipio", "12a");
    // Nothing was saved by novo, so the count of 0 shows the refused save wrote nothing.
    driver_->key(Qt::Key_F5);
    EXPECT_TRUE(editing());
    EXPECT_EQ(messages->lastText(), "O código do município deve ser um número: '12a'");
    EXPECT_EQ(db().scalar("select count(*) from cadcliente").toInt(), 0);
}

TEST_F(ClientesCadastro, InvalidCpfIsClearedAndAgeFollowsTheBirthDate)
{
    open();
    driver_->click("btnNovo");
    // This CPF fails its check: a Warning is shown, and the field and the record are left empty.
    driver_->type("edtcpf", "123.456.789-00");
    leaveTo("edtrg");
    EXPECT_EQ(messages->lastText(), "CPF inválido");
    EXPECT_EQ(messages->last()->icon, Messages::Icon::Warning);
    EXPECT_EQ(driver_->find<QLineEdit>("edtcpf")->text(), "");
    EXPECT_TRUE(row()->value("cpf").toString().isEmpty());

    messages->clear();
    // A CPF that passes is kept with its mask as typed.
    driver_->type("edtcpf", "529.982.247-25");
    leaveTo("edtrg");
    EXPECT_TRUE(messages->shown().isEmpty());
    EXPECT_EQ(row()->value("cpf").toString(), "529.982.247-25");

    // Eighteen on the birthday, seventeen the day before it.
    setToday(QDate(2023, 1, 15));
    // Dates are typed day first.
    driver_->type("edtdtnascimento", "15/01/2005");
    leaveTo("edtApelido");
    EXPECT_EQ(driver_->label("lblIdade"), "Idade: 18");
    driver_->type("edtdtnascimento", "16/01/2005");
    leaveTo("edtApelido");
    EXPECT_EQ(driver_->label("lblIdade"), "Idade: 17");
}

// onPad has a pad row. withKits has a kit and a receivable, yet it can be deleted.
TEST_F(ClientesCadastro, DeleteIsRefusedOnlyByASalesPad)
{
    const qlonglong onPad = customer("CE1", "NO BLOCO");
    const qlonglong withKits = customer("CE2", "SO KITS");
    db().exec(QString("insert into cadbloco (codcli) values (%1)").arg(onPad));
    db().exec(QString("insert into clientekit (codcli, vlrepasse) values (%1, 10)").arg(withKits));
    db().exec(QString("insert into contasreceber (codcli, vlliq) values (%1, 10)").arg(withKits));
    open();

    openListed("CE1");
    // The question comes first; the pad refusal is told after the Yes, with an Information icon.
    messages->answer(Messages::Button::Yes);
    driver_->click("btnExcluir");
    EXPECT_EQ(messages->texts(), (QStringList{"Todos os dados desse cliente serão perdidos. Excluir mesmo assim?",
                                              "Cliente vinculado a venda"}));
    EXPECT_EQ(messages->last()->icon, Messages::Icon::Information);
    // column() builds "select count(*) from cadcliente where codcli = …", so 1 means the customer
    // is still there.
    EXPECT_EQ(column("count(*)", onPad).toInt(), 1);

    openListed("CE2");
    // No keeps the customer.
    messages->answer(Messages::Button::No);
    driver_->click("btnExcluir");
    EXPECT_EQ(column("count(*)", withKits).toInt(), 1);

    openListed("CE2");
    // Yes deletes it. The list is reread down to CE1, the screen returns to the list, and Alterar
    // is disabled.
    messages->answer(Messages::Button::Yes);
    driver_->click("btnExcluir");
    EXPECT_EQ(column("count(*)", withKits).toInt(), 0);
    EXPECT_EQ(listed(), QStringList{"CE1"});
    EXPECT_EQ(currentPage()->objectName(), "tabListagem");
    EXPECT_FALSE(driver_->find<QWidget>("btnAlterar")->isEnabled());
}

// A profile that may open the registry but not delete customers is told so before any question,
// and the customer stays.
TEST_F(ClientesCadastro, DeleteIsRefusedToAProfileWithoutTheRight)
{
    // Profile 2 is restricted and holds only the OpClientes right; user 7 is given that profile.
    db().exec("delete from perfildireito");
    db().exec("delete from cadperfil where codperfil = 2");
    db().exec("insert into cadperfil (codperfil, perfil, restrito) values (2, 'BALCAO', 'S')");
    db().exec("insert into perfildireito (codperfil, direito) values (2, 'OpClientes')");
    db().exec("update cadusuario set perfil = 2 where codusur = 7");
    Session::CodUsuarioLogado = "7";
    const qlonglong cod = customer("CE1", "ANA");
    open();
    openListed("CE1");
    messages->answer(Messages::Button::Yes);  // what a user would answer, were he asked
    driver_->click("btnExcluir");
    // Put back right after the click, so the expectations below do not run as user 7.
    Session::CodUsuarioLogado = "1";
    // This single text shows the queued Yes was never asked for.
    EXPECT_EQ(messages->texts(), QStringList{"Seu perfil não permite esta operação."});
    EXPECT_EQ(column("count(*)", cod).toInt(), 1);
}

TEST_F(ClientesCadastro, KeysActOnlyWhileTheirButtonsAreEnabled)
{
    // The platform guard records programs started, which the F3 check relies on.
    ScriptedPlatform::Guard platform;
    customer("CE1", "ANA");
    open();
    // The global frmCadClientes points at the open screen, and it is null once Escape has closed
    // it.
    EXPECT_EQ(frmCadClientes.data(), screen());
    driver_->key(Qt::Key_F5);  // "Salvar" is off while browsing
    driver_->key(Qt::Key_F3);  // so is "Excluir": no question, no calculator
    EXPECT_TRUE(messages->shown().isEmpty());
    EXPECT_TRUE(platform->started.isEmpty());

    // F1 starts a new customer and focuses the internal code.
    driver_->key(Qt::Key_F1);
    EXPECT_TRUE(editing());
    EXPECT_EQ(driver_->focused()->objectName(), "edtcodintcli");
    // F4 cancels editing.
    driver_->key(Qt::Key_F4);
    EXPECT_FALSE(editing());
    driver_->key(Qt::Key_Escape);
    settle();
    EXPECT_FALSE(driver_->isOpen());
    EXPECT_EQ(frmCadClientes.data(), nullptr);
}

// Sellers 10 and 11 belong to branch 1 and seller 12 to branch 2. Before any drop-down is opened,
// each combo lists branch 1 only.
TEST_F(ClientesCadastro, EachSellerDropDownReloadsTheOtherWithEveryBranch)
{
    db().exec("insert into cadfunc (codfunc, nome, Apelido, codfilial) values (10, 'ANTONIO', 'TONHO', 1),"
              " (11, 'BEATRIZ', NULL, 1), (12, 'CARLOS', NULL, 2)");
    customer("CE1", "ANA", {{"CodFunc", "11"}, {"codmunicipio", "2304400"}});
    open();
    openListed("CE1");
    auto* first = driver_->find<DbLookupCombo>("cbVendedor1");
    auto* second = driver_->find<DbLookupCombo>("cbVendedor2");
    EXPECT_EQ(first->count(), 2);
    EXPECT_EQ(second->count(), 2);
    EXPECT_EQ(first->currentText(), "BEATRIZ");

    driver_->click("btnAlterar");
    // Opening one drop-down reloads the other with all three sellers; each popup is then closed.
    QTest::mousePress(first, Qt::LeftButton);
    QTest::mouseRelease(first, Qt::LeftButton);
    first->hidePopup();
    EXPECT_EQ(second->count(), 3);
    EXPECT_EQ(first->count(), 2);
    QTest::mousePress(second, Qt::LeftButton);
    QTest::mouseRelease(second, Qt::LeftButton);
    second->hidePopup();
    EXPECT_EQ(first->count(), 3);

    // CARLOS, of branch 2, can only be chosen after the reload, and is saved as 12.
    first->choose(first->findText("CARLOS"));
    driver_->click("btnSalvar");
    EXPECT_EQ(db().scalar("select CodFunc from cadcliente").toInt(), 12);
}

}  // namespace
