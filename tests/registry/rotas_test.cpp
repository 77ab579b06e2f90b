// The route registry ("ROTAS") and the route search.

#include "app/Commands.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "registry/TfmrPesquisaRota.h"
#include "support/ScreenDriver.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"
#include "ui/DbWidgets.h"
#include "ui/RecordPage.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialog>
#include <QPointer>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Each test starts in branch 1 with the route, employee, pad and trip tables empty. The deletion
// test adds pads and trips that point at routes.
class Rotas : public DatabaseSuite {
protected:
    void SetUp() override
    {
        Session::CodFilialAtual = "1";
        for (const char* table : {"cadrotavenda", "cadfunc", "cadbloco", "cadlote"})
            database().exec(QString("delete from ") + table);
        // Chiefs: a nickname with blanks around it, none at all, and an empty one.
        database().exec("insert into cadfunc (codfunc, nome, Apelido, codfilial) values"
                        " (1, 'JOSE ZACARIAS', '  ZECA ', 1), (2, 'ANTONIO', NULL, 1), (3, 'BRUNO', '', 2),"
                        " (4, 'CARLOS', 'CACA', 1)");
    }

    void TearDown() override
    {
        // The QPointer is null once the screen has been destroyed, so only a screen that is still
        // open gets closed. settle then lets pending events run.
        if (screen)
            screen->close();
        settle();
    }

    ScreenDriver& open()
    {
        // The screen is opened through the command registry by its command name, and a new driver
        // replaces any previous one.
        screen = Commands::find("OpRotas")->open(nullptr);
        driver.emplace(screen);
        driver->show();
        return *driver;
    }

    int addRoute(const QString& descricao, int chefe, int filial = 1)
    {
        // sqlText quotes the description. The new code is read back as the highest route code,
        // which relies on codes growing with each insert.
        database().exec(QString("insert into cadrotavenda (Descricao, CodVendedor, codfilial) values (%1, %2, %3)")
                            .arg(sqlText(descricao))
                            .arg(chefe)
                            .arg(filial));
        return database().scalar("select max(CodRotaVenda) from cadrotavenda").toInt();
    }

    int routes() { return database().scalar("select count(*) from cadrotavenda").toInt(); }

    // (route, chief) as the list shows them.
    QStringList listed(ScreenDriver& d)
    {
        QStringList out;
        for (int r = 0; r < d.rowCount("grdRotas"); ++r)
            out << d.cell("grdRotas", r, 1) + " / " + d.cell("grdRotas", r, 4);
        return out;
    }

    void selectRow(ScreenDriver& d, int row)
    {
        auto* grid = d.find<QAbstractItemView>("grdRotas");
        // Making a cell of the row current is what moves the top panel to that route.
        grid->setCurrentIndex(grid->model()->index(row, 1));
    }

    int currentRow(ScreenDriver& d) { return d.find<QAbstractItemView>("grdRotas")->currentIndex().row(); }

    ScriptedMessages::Guard messages;
    ScriptedPlatform::Guard platform;
    QPointer<QWidget> screen;
    std::optional<ScreenDriver> driver;
};

}  // namespace

TEST_F(Rotas, TheListShowsTheBranchsRoutesByChiefWithTheTrimmedNicknameOrTheName)
{
    addRoute("ROTA DO ZECA", 1);
    addRoute("ROTA DO ANTONIO", 2);
    addRoute("ROTA DO BRUNO", 3);
    // The route of branch 2 must not be listed, since the list shows only the current branch's
    // routes.
    addRoute("ROTA DE OUTRA FILIAL", 2, 2);
    ScreenDriver& d = open();
    EXPECT_EQ(screen->windowTitle(), "Cadastro de Rotas");
    // A null nickname sorts first, then the empty one, then the rest: by chief, not by route.
    EXPECT_EQ(listed(d), QStringList({"ROTA DO ANTONIO / ANTONIO", "ROTA DO BRUNO / ", "ROTA DO ZECA / ZECA"}));

    // The top panel follows the list's row.
    selectRow(d, 2);
    EXPECT_EQ(d.find<QLineEdit>("edtDescricao")->text(), "ROTA DO ZECA");
    EXPECT_EQ(d.find<QComboBox>("cbxChefe")->currentText(), "JOSE ZACARIAS");
    // The label keeps the blanks around the nickname, although the list shows it trimmed.
    EXPECT_EQ(d.label("lblApelido"), "  ZECA ");
    EXPECT_FALSE(d.find<QWidget>("edtDescricao")->isEnabled()) << "browsing";
}

TEST_F(Rotas, SavingKeepsTheListOnTheRouteAndRefusesADescriptionAnotherRouteHas)
{
    addRoute("ROTA DO ZECA", 1);
    const int antonio = addRoute("ROTA DO ANTONIO", 2);
    addRoute("SERTAO CENTRAL", 2, 2);
    ScreenDriver& d = open();

    // An edited route: its chief changes, so it moves in the list, and the list follows it.
    ASSERT_EQ(listed(d), QStringList({"ROTA DO ANTONIO / ANTONIO", "ROTA DO ZECA / ZECA"}));
    selectRow(d, 0);
    d.click("btnAlterar");
    EXPECT_TRUE(d.find<QWidget>("edtDescricao")->isEnabled());
    // The grid is disabled while editing, so the current route cannot change during an edit.
    EXPECT_FALSE(d.find<QWidget>("grdRotas")->isEnabled());
    auto* chefe = d.find<DbLookupCombo>("cbxChefe");
    ASSERT_TRUE(chefe->choose(chefe->findText("CARLOS")));
    d.type("edtDescricao", "ROTA DO ANTONIO COM CACA");
    d.click("btnSalvar");
    EXPECT_EQ(
        database().scalar(QString("select CodVendedor from cadrotavenda where CodRotaVenda = %1").arg(antonio)).toInt(),
        4);
    EXPECT_EQ(listed(d), QStringList({"ROTA DO ZECA / ZECA", "ROTA DO ANTONIO COM CACA / CACA"}));
    // After the chief changes, the route moves from row 0 to row 1, and the current row follows it
    // there.
    EXPECT_EQ(currentRow(d), 1);
    EXPECT_EQ(d.find<QLineEdit>("edtDescricao")->text(), "ROTA DO ANTONIO COM CACA");

    // Another route's description, of any branch, in any case and with blanks around it.
    for (const char* repetida : {" sertao central ", "Rota do Zeca"}) {
        SCOPED_TRACE(repetida);
        d.click("btnNovo");
        d.type("edtDescricao", repetida);
        messages->clear();
        d.click("btnSalvar");
        EXPECT_EQ(messages->texts(), QStringList {"Descrição de rota já cadastrada no sistema"});
        ASSERT_NE(messages->last(), nullptr);
        EXPECT_EQ(messages->last()->icon, Messages::Icon::Warning);
        EXPECT_TRUE(isMarkedInvalid(d.find<QWidget>("edtDescricao")));
        EXPECT_EQ(routes(), 3);
        // Cancelling leaves the new record, so the next try starts from btnNovo again.
        d.click("btnCancelar");
    }

    // A new route is saved in the current branch and the list goes to it.
    d.click("btnNovo");
    d.type("edtDescricao", "litoral leste");
    ASSERT_TRUE(chefe->choose(chefe->findText("ANTONIO")));
    d.click("btnSalvar");
    // The description typed in lower case is saved uppercased, in the session's branch 1, with
    // chief 2.
    EXPECT_EQ(database()
                  .scalar("select concat_ws('|', CodVendedor, codfilial) from cadrotavenda"
                          " where Descricao = 'LITORAL LESTE'")
                  .toString(),
        "2|1");
    EXPECT_EQ(d.cell("grdRotas", currentRow(d), 1), "LITORAL LESTE");
    // Saving a route unchanged is not a repetition of itself.
    d.click("btnAlterar");
    messages->clear();
    d.click("btnSalvar");
    EXPECT_TRUE(messages->texts().isEmpty()) << qPrintable(messages->texts().join(" | "));
}

TEST_F(Rotas, ARouteNamedByAPadStaysOneNamedOnlyByTripsGoes)
{
    const int emBloco = addRoute("ROTA COM BLOCO", 2);
    const int soViagem = addRoute("ROTA SO COM VIAGEM", 1);
    // The first route is named by a pad and a trip; the second only by a trip.
    database().exec(QString("insert into cadbloco (codrota) values (%1)").arg(emBloco));
    database().exec(QString("insert into cadlote (codrota) values (%1), (%2)").arg(emBloco).arg(soViagem));
    ScreenDriver& d = open();
    ASSERT_EQ(d.cell("grdRotas", 0, 1), "ROTA COM BLOCO");

    // Answering No to the confirmation deletes nothing.
    messages->answer(Messages::Button::No);
    d.click("btnExcluir");
    EXPECT_EQ(messages->lastText(), "Deseja excluir a Rota?");
    ASSERT_NE(messages->last(), nullptr);
    EXPECT_EQ(messages->last()->caption, "Atenção");
    EXPECT_EQ(routes(), 2);

    messages->answer(Messages::Button::Yes);
    d.click("btnExcluir");
    // Even after Yes, the route named by a pad is refused.
    EXPECT_EQ(messages->lastText(), "Rota está presente em alguns blocos não e possível excluir");
    ASSERT_NE(messages->last(), nullptr);
    EXPECT_EQ(messages->last()->icon, Messages::Icon::Warning);
    EXPECT_EQ(routes(), 2);

    // The route named only by a trip is deleted, and only the route with the pad is left.
    selectRow(d, 1);
    messages->answer(Messages::Button::Yes);
    d.click("btnExcluir");
    EXPECT_EQ(database().scalar("select group_concat(CodRotaVenda) from cadrotavenda").toInt(), emBloco);
    EXPECT_EQ(listed(d), QStringList {"ROTA COM BLOCO / ANTONIO"});
}

