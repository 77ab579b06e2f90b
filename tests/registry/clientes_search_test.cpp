// The customer list: the eight filters and what each matches, the branch, city and seller clauses,
// the count, and typed texts that must stay texts.

#include "clientes_fixture.h"

#include "ui/DbWidgets.h"

#include <QCheckBox>
#include <QLabel>

namespace {

class ClientesPesquisa : public CustomerSuite {
protected:
    void SetUp() override
    {
        CustomerSuite::SetUp();
        db().exec("insert into cadfunc (codfunc, nome, Apelido, codfilial) values (10, 'ANTONIO', 'TONHO', 1),"
                  " (11, 'BEATRIZ', NULL, 1)");
        customer("CE12", "BRUNO", {{"cpf", "123.000.000-01"}, {"rg", "1777"}, {"fantasia", "LOJA DO BRUNO"},
                                   {"tel1", "3333-1"}, {"endereco", "RUA DAS FLORES"}, {"cidade", "FORTALEZA"},
                                   {"codmunicipio", "2304400"}, {"CodFunc", "10"}});
        customer("CE3", "CARLA 12", {{"cpf", "000.123.000-02"}, {"rg", "7788"}, {"tel1", "9988-1"},
                                     {"endereco", "AV RUA NOVA"}, {"cidade", "CAUCAIA"}, {"codmunicipio", "2303709"},
                                     {"CodFunc", "11"}});
        customer("PE1", "DANIEL", {{"cnpj", "CE100"}, {"ie", "5501"}, {"tel1", "1111"}, {"tel2", "9988-2"},
                                   {"cidade", "FORTALEZA"}, {"codmunicipio", "2304400"}, {"CodFunc", "11"}});
        customer("CE1", "ANA D'AVILA", {{"cidade", "FORTALEZA"}, {"codmunicipio", "2304400"}, {"CodFunc", "10"}});
        customer("CE120", "BRUNO DA FILIAL 2", {{"codfilial", "2"}, {"cpf", "123.999.999-99"}, {"tel2", "9988-3"}});
    }

    void search(int filter, const QString& text)
    {
        listagem();
        // On the round mark: a short caption leaves the middle of a wide button unclickable.
        QRadioButton* option = screen_->findChild<DbRadioGroup*>("rgFiltros")->button(filter);
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
        driver_->type("edtPesquisa", text);
    }
};

TEST_F(ClientesPesquisa, EachFilterMatchesAnywhereOrAtTheBeginningWithinTheBranch)
{
    struct Case {
        TfrmCadClientes::Filtro filter;
        QString text;
        QStringList codes;
    };
    const Case cases[] = {
        // every customer of the branch, by name; the other branch's never
        {TfrmCadClientes::Cliente, "", {"CE1", "CE12", "CE3", "PE1"}},
        // name or internal code holding the text anywhere
        {TfrmCadClientes::Cliente, "12", {"CE12", "CE3"}},
        {TfrmCadClientes::Cliente, "D'A", {"CE1"}},
        // the others match values that begin with the text
        {TfrmCadClientes::CPF, "123", {"CE12"}},
        {TfrmCadClientes::RG, "77", {"CE3"}},
        // "Cód. Interno" searches the internal code (never cnpj), "IE" the state registration
        {TfrmCadClientes::CodInterno, "CE1", {"CE1", "CE12"}},
        {TfrmCadClientes::IE, "55", {"PE1"}},
        {TfrmCadClientes::IE, "CE", {}},
        {TfrmCadClientes::Fantasia, "LOJA", {"CE12"}},
        // first or second telephone, ordered by the first
        {TfrmCadClientes::Telefone, "9988", {"PE1", "CE3"}},
        {TfrmCadClientes::Endereco, "RUA", {"CE12"}},
    };
    open();
    for (const Case& c : cases) {
        search(c.filter, c.text);
        EXPECT_EQ(listed(), c.codes) << "filter " << c.filter << " text " << qPrintable(c.text) << "\n" << qPrintable(screen()->searchStatement().join("\n"));
        EXPECT_EQ(driver_->label("lblQuantidade"), QString("%1").arg(c.codes.size(), 2, 10, QChar('0')));
    }
    EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));
}

// A backslash typed in the search is a backslash; "%" and "_" stay wildcards.
TEST_F(ClientesPesquisa, BackslashIsLiteralAndWildcardsStay)
{
    customer("CE9", "O'BRIEN \\ JR", {{"endereco", "RUA 100% NOVA"}});
    open();
    const struct {
        TfrmCadClientes::Filtro filter;
        QString text;
        QStringList codes;
    } cases[] = {
        {TfrmCadClientes::Cliente, "O'BRIEN \\", {"CE9"}},
        {TfrmCadClientes::Cliente, "\\ J", {"CE9"}},
        {TfrmCadClientes::Cliente, "\\\\", {}},
        {TfrmCadClientes::Cliente, "B_UNO", {"CE12"}},
        {TfrmCadClientes::Endereco, "RUA%FLORES", {"CE12"}},
        {TfrmCadClientes::Endereco, "RUA 100%", {"CE9"}},
    };
    for (const auto& c : cases) {
        search(c.filter, c.text);
        EXPECT_EQ(listed(), c.codes) << qPrintable(c.text);
    }
    EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));
}

TEST_F(ClientesPesquisa, CityAndSellerClausesApplyToBothTelephones)
{
    open();
    auto* cidade = screen_->findChild<DbLookupCombo*>("cbCidade");
    auto* vendedor = screen_->findChild<DbLookupCombo*>("cbVendedorFiltro");
    auto choose = [](DbLookupCombo* combo, const QString& shown) {
        const int row = combo->findText(shown);
        ASSERT_GE(row, 0) << qPrintable(shown);
        combo->choose(row);
    };

    listagem();
    driver_->click("chkCidade");
    EXPECT_TRUE(cidade->isEnabled());
    EXPECT_EQ(cidade->count(), 2);  // one entry per municipality of the branch
    EXPECT_EQ(listed().size(), 4);  // nothing filtered until a city is chosen
    choose(cidade, "FORTALEZA");
    EXPECT_EQ(listed(), (QStringList{"CE1", "CE12", "PE1"}));

    search(TfrmCadClientes::Telefone, "9988");
    EXPECT_EQ(listed(), QStringList{"PE1"});  // found by its second telephone, in the city

    driver_->click("chkVendedor");
    choose(vendedor, "TONHO");
    EXPECT_EQ(listed(), QStringList{});
    choose(vendedor, "BEATRIZ");  // a seller without nickname shows his name
    EXPECT_EQ(listed(), QStringList{"PE1"});

    driver_->click("chkCidade");  // unchecked: the search runs without the city
    EXPECT_FALSE(cidade->isEnabled());
    EXPECT_EQ(listed(), (QStringList{"PE1", "CE3"}));
    driver_->click("chkVendedor");
    EXPECT_EQ(listed(), (QStringList{"PE1", "CE3"}));
}

TEST_F(ClientesPesquisa, TypedTextNeverChangesTheStatement)
{
    open();
    const QStringList hostile = {"'; delete from cadcliente; -- ", "\\' or 1=1 -- ", "\\", "' or ''='", "%' or codfilial=2 or '"};
    for (int filter : {TfrmCadClientes::Cliente, TfrmCadClientes::Telefone, TfrmCadClientes::Endereco}) {
        for (const QString& text : hostile) {
            search(filter, text);
            EXPECT_TRUE(listed().isEmpty()) << qPrintable(text);
        }
    }
    EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));
    EXPECT_EQ(db().scalar("select count(*) from cadcliente").toInt(), 5);
}

TEST_F(ClientesPesquisa, DownArrowMovesToTheListAndEnterOpensTheCustomer)
{
    open();
    driver_->focus("edtPesquisa");
    driver_->key(Qt::Key_Down);
    EXPECT_EQ(driver_->focused()->objectName(), "grdClientes");
    EXPECT_EQ(list()->recNo(), 1);  // the list moved to the next customer
    driver_->key(Qt::Key_Return);
    EXPECT_EQ(currentPage()->objectName(), "tabDetalhes");
    EXPECT_EQ(row()->recordCount(), 1);  // only the chosen customer is read
    EXPECT_EQ(row()->value("codintcli").toString(), "CE12");
    EXPECT_TRUE(driver_->find<QWidget>("btnAlterar")->isEnabled());
    EXPECT_TRUE(driver_->find<QWidget>("btnExcluir")->isEnabled());
    EXPECT_FALSE(driver_->find<QWidget>("tabDetalhes")->isEnabled());
}

}  // namespace
