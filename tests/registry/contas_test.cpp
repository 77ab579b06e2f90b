// The management accounts, their groups and the accounts printout.

#include "app/Commands.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "report/Preview.h"
#include "report/TextDocument.h"
#include "support/ScreenDriver.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"
#include "ui/DbWidgets.h"

#include <QAbstractButton>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

// Failures show texts as texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class ContasGerenciais : public DatabaseSuite {
protected:
    void SetUp() override
    {
        Session::CodFilialAtual = "1";
        Session::LoginUsuarioLogado = "ADMIN";
        // Each test starts with no accounts, groups or rows that use them.
        for (const char* table : {"cadcontagerencial", "cadgrupoconta", "despesaviagem", "contaspagar", "contasreceber"})
            database().exec(QString("delete from %1").arg(table));
        // The travel-expense group parameter is cleared so no group is set as the travel one.
        database().exec("update paramgerais set grupoContaViagem = null");
    }

    void TearDown() override
    {
        // QPointer is null if the screen already went, so close is skipped.
        if (screen)
            screen->close();
        settle();
    }

    ScreenDriver& open(const char* command)
    {
        screen = Commands::find(command)->open(nullptr);
        // emplace replaces any earlier driver, as the printout test reopens the screen.
        driver.emplace(screen);
        driver->show();
        return *driver;
    }

    int addAccount(const QString& descricao, int grupo = 0, int filial = 1)
    {
        database().exec(QString("insert into cadcontagerencial (descricao, codgrupoconta, codfilial) values (%1, %2, %3)")
                            .arg(sqlText(descricao))
                            .arg(grupo)
                            .arg(filial));
        // The highest code is taken as the one just inserted.
        return database().scalar("select max(codconta) from cadcontagerencial").toInt();
    }

    int addGroup(const QString& descricao, int filial = 1)
    {
        database().exec(QString("insert into cadgrupoconta (descricao, codfilial) values (%1, %2)")
                            .arg(sqlText(descricao))
                            .arg(filial));
        return database().scalar("select max(CodGrupoConta) from cadgrupoconta").toInt();
    }

    // Which of Novo, Editar, Salvar, Cancelar, Excluir and Sair are enabled, as 1s and 0s.
    QString buttons(ScreenDriver& d)
    {
        QString on;
        // Positions follow this order, so "110011" means Novo and Editar on, Salvar and Cancelar
        // off, Excluir and Sair on.
        for (const char* b : {"btnNovo", "btnAlterar", "btnSalvar", "btnCancelar", "btnExcluir", "btnSair"})
            on += d.find<QAbstractButton>(b)->isEnabled() ? "1" : "0";
        return on;
    }

    QStringList descriptions(ScreenDriver& d)
    {
        QStringList out;
        for (int r = 0; r < d.rowCount("DBGrid1"); ++r)
            out << d.cell("DBGrid1", r, 1);
        return out;
    }

    void clickTitle(ScreenDriver& d, int column)
    {
        QHeaderView* header = d.find<QTableView>("DBGrid1")->horizontalHeader();
        // The click lands 5 pixels inside the section's left edge, halfway down the header.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    }

    ScriptedMessages::Guard messages;
    ScriptedPlatform::Guard platform;
    QPointer<QWidget> screen;
    std::optional<ScreenDriver> driver;
};

TEST_F(ContasGerenciais, NewAccountIsAnExpenseAndNotFixed)
{
    const int viagem = addGroup("DESPESAS DE VIAGEM");
    addGroup("GRUPO DA OUTRA FILIAL", 2);
    ScreenDriver& d = open("OpContasGer");
    EXPECT_EQ(screen->windowTitle(), "Cadastro de Contas Gerenciais");
    // Browsing with an account shown.
    EXPECT_EQ(buttons(d), "110011");

    d.click("btnNovo");
    EXPECT_EQ(buttons(d), "001100");
    EXPECT_EQ(d.find<DbRadioGroup>("rgdespesa")->itemValue().toString(), "S");
    EXPECT_EQ(d.find<DbRadioGroup>("rgFixa")->itemValue().toString(), "N");
    auto* grupo = d.find<DbLookupCombo>("cbGrupo");
    // Only groups of branch 1 are offered.
    EXPECT_EQ(grupo->findText("GRUPO DA OUTRA FILIAL"), -1) << "the groups of the branch alone";
    ASSERT_TRUE(grupo->choose(grupo->findText("DESPESAS DE VIAGEM")));
    // Typed in lowercase, the description is stored uppercased.
    d.type("edtdescricao", "combustível");
    d.click("btnSalvar");
    EXPECT_EQ(buttons(d), "110011");
    EXPECT_EQ(database().scalar("select concat_ws('|', descricao, despesa, Fixa, codfilial, codgrupoconta) from cadcontagerencial")
                  .toString(),
              "COMBUSTÍVEL|S|N|1|" + QString::number(viagem));
}

TEST_F(ContasGerenciais, TitleClicksOrderTheStripedGrid)
{
    const int banana = addAccount("BANANA");
    addAccount("ABACATE");
    addAccount("CEREJA");
    ScreenDriver& d = open("OpContasGer");
    EXPECT_EQ(descriptions(d), (QStringList{"ABACATE", "BANANA", "CEREJA"}));

    const QAbstractItemModel* model = d.find<QTableView>("DBGrid1")->model();
    // Rows are striped: row 0 is gray with white text, row 1 is white with black.
    EXPECT_EQ(model->data(model->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::gray));
    EXPECT_EQ(model->data(model->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(model->data(model->index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(model->data(model->index(1, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));

    auto* grid = d.find<QTableView>("DBGrid1");
    // The current row is moved to the last one, so the return to row 0 shows that the sort does
    // it.
    grid->setCurrentIndex(model->index(2, 0));
    // The list already sorts by description, so the first click on that title keeps it ascending
    // and the second reverses it.
    clickTitle(d, 1);
    EXPECT_EQ(descriptions(d), (QStringList{"ABACATE", "BANANA", "CEREJA"}));
    EXPECT_EQ(grid->currentIndex().row(), 0) << "back to the first row";
    clickTitle(d, 1);
    EXPECT_EQ(descriptions(d), (QStringList{"CEREJA", "BANANA", "ABACATE"}));
    // Column 0 holds the code; BANANA was inserted first, so its code is the lowest.
    clickTitle(d, 0);
    EXPECT_EQ(descriptions(d), (QStringList{"BANANA", "ABACATE", "CEREJA"}));
    EXPECT_EQ(d.cell("DBGrid1", 0, 0).toInt(), banana);
    clickTitle(d, 0);
    EXPECT_EQ(descriptions(d), (QStringList{"CEREJA", "ABACATE", "BANANA"}));
}

TEST_F(ContasGerenciais, DeletingAnAccountAsksAndKeepsOneInUse)
{
    const int usada = addAccount("ALIMENTACAO");
    addAccount("BRINDES");
    database().exec(QString("insert into despesaviagem (codlote, codconta, vlrdespesa) values (1, %1, 10)").arg(usada));
    ScreenDriver& d = open("OpContasGer");
    // The first row, ALIMENTACAO, is used by a travel expense, so it is refused without any
    // question.
    d.click("btnExcluir");
    ASSERT_EQ(messages->shown().size(), 1);
    EXPECT_EQ(messages->lastText(), "Esta conta não pode ser excluída, pois está em uso em: despesas de viagem.");

    messages->clear();
    // Row 1 is BRINDES.
    d.find<QTableView>("DBGrid1")->setCurrentIndex(d.find<QTableView>("DBGrid1")->model()->index(1, 0));
    messages->answer(Messages::Button::No);
    d.click("btnExcluir");
    EXPECT_EQ(messages->texts(), QStringList{"Tem certeza que quer excluir esse registro?"});
    EXPECT_EQ(messages->last()->icon, Messages::Icon::Question);
    // Yes deletes it, told with an Information icon under "Atenção".
    messages->answer(Messages::Button::Yes);
    d.click("btnExcluir");
    EXPECT_EQ(messages->lastText(), "Registro excluído com sucesso.");
    EXPECT_EQ(messages->last()->icon, Messages::Icon::Information);
    EXPECT_EQ(messages->last()->caption, "Atenção");
    EXPECT_EQ(descriptions(d), QStringList{"ALIMENTACAO"});
    EXPECT_EQ(database().scalar("select count(*) from cadcontagerencial").toInt(), 1);
}

TEST_F(ContasGerenciais, PrintoutPagesAHundredAccountsWithTheHeadingOnEachPage)
{
    QStringList rows;
    for (int i = 1; i <= 100; ++i)
        rows << QString("('CONTA %1', 7, 'S', 'N', '3.1.%2', 1)").arg(i, 3, 10, QChar('0')).arg(i);
    database().exec("insert into cadcontagerencial (descricao, codgrupoconta, despesa, Fixa, CodContaN4, codfilial) values "
                    + rows.join(","));
    ScreenDriver& d = open("OpContasGer");

    Preview::Capture::Guard preview;
    d.click("btnImprimir");
    ASSERT_EQ(preview->count(), 1);
    const TextDocument* doc = preview->lastText();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->setup().lines, 88);
    EXPECT_EQ(doc->setup().columns, 96);
    EXPECT_EQ(doc->setup().linesPerInch, 8);
    ASSERT_EQ(doc->pageCount(), 2);

    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        const TextPage& page = doc->page(p);
        EXPECT_TRUE(page.lineText(1).contains("Relacao de Contas Gerenciais")) << qPrintable(page.lineText(1));
        EXPECT_TRUE(page.lineText(1).endsWith(QString("Pagina %1 de 2").arg(p + 1))) << qPrintable(page.lineText(1));
        EXPECT_TRUE(page.lineText(2).contains("Impresso em: "));
        EXPECT_TRUE(page.lineText(3).endsWith("Impresso por: ADMIN"));
        EXPECT_EQ(page.lineText(4).simplified(), "Codigo Descricao Grupo Despesa Fixa Conta Contabil");
        EXPECT_EQ(page.lineText(5).trimmed(), QString(96, '-'));
    }
    // mid(10) drops the first ten columns, where the code is printed.
    auto body = [&](int p, int line) { return doc->page(p).lineText(line).mid(10).simplified(); };
    EXPECT_EQ(body(0, 6), "CONTA 001 7 S N 3.1.1");
    EXPECT_EQ(body(0, 88), "CONTA 083 7 S N 3.1.83");
    EXPECT_EQ(body(1, 6), "CONTA 084 7 S N 3.1.84");
    EXPECT_EQ(body(1, 22), "CONTA 100 7 S N 3.1.100");
    EXPECT_EQ(doc->page(1).lastLine(), 22);

    // A list that fills its page exactly ends there.
    database().exec("delete from cadcontagerencial where descricao > 'CONTA 083'");
    // A fresh screen is opened for the second printout, which then has exactly 83 accounts.
    screen->close();
    settle();
    ScreenDriver& again = open("OpContasGer");
    again.click("btnImprimir");
    EXPECT_EQ(preview->lastText()->pageCount(), 1);
}

// ---------------------------------------------------------------- groups

TEST_F(ContasGerenciais, GroupScreenTellsWhatItDid)
{
    ScreenDriver& d = open("OpGrupoContas");
    EXPECT_EQ(screen->windowTitle(), "Cadasto de Grupo de Contas Gerencial");
    // With no groups, only Novo and Sair are enabled.
    EXPECT_EQ(buttons(d), "100001");
    d.click("btnNovo");
    EXPECT_EQ(buttons(d), "001100");
    d.type("edtdescricao", "despesas fixas");
    d.click("btnSalvar");
    EXPECT_EQ(messages->texts(), QStringList{"Registro salvo com sucesso."});
    EXPECT_EQ(messages->last()->caption, "Atenção");
    EXPECT_EQ(messages->last()->icon, Messages::Icon::Information);
    EXPECT_EQ(database().scalar("select concat_ws('|', descricao, codfilial) from cadgrupoconta").toString(),
              "DESPESAS FIXAS|1");
    EXPECT_EQ(buttons(d), "110011");

    // Typing on the list starts editing the group under it.
    messages->clear();
    d.focus("DBGrid1");
    // A letter typed on the list starts editing, moves the focus to the description and carries
    // the letter there.
    d.key(Qt::Key_V);
    EXPECT_EQ(buttons(d), "001100");
    EXPECT_EQ(d.focused(), d.find<QWidget>("edtdescricao"));
    EXPECT_EQ(d.find<QLineEdit>("edtdescricao")->text(), "V");
    // Cancelling is told, and the saved description stays in the list.
    d.click("btnCancelar");
    EXPECT_EQ(messages->texts(), QStringList{"Operação cancelada com sucesso."});
    EXPECT_EQ(d.cell("DBGrid1", 0, 1), "DESPESAS FIXAS");
}

TEST_F(ContasGerenciais, GroupDeletionAnswers)
{
    const int usado = addGroup("VIAGEM");
    addGroup("ESCRITORIO");
    addAccount("HOSPEDAGEM", usado);
    ScreenDriver& d = open("OpGrupoContas");
    // Row 0 is ESCRITORIO and is current, so the deletions below act on it first.
    ASSERT_EQ(d.cell("DBGrid1", 1, 1), "VIAGEM");

    // Declined: told so, and nothing goes.
    messages->answer(Messages::Button::No);
    d.click("btnExcluir");
    ASSERT_EQ(messages->shown().size(), 2);
    EXPECT_EQ(messages->shown()[0].box.text, "Tem certeza de que quer excluir esse registro?");
    // The group question carries no icon, unlike the accounts screen.
    EXPECT_EQ(messages->shown()[0].box.icon, Messages::Icon::None);
    EXPECT_EQ(messages->shown()[1].box.text, "Operação abortada com sucesso.");
    EXPECT_EQ(database().scalar("select count(*) from cadgrupoconta").toInt(), 2);

    // Accepted: only the deletion is told.
    messages->clear();
    messages->answer(Messages::Button::Yes);
    d.click("btnExcluir");
    EXPECT_EQ(messages->texts(), (QStringList{"Tem certeza de que quer excluir esse registro?", "Registro excluído com sucesso."}));
    EXPECT_EQ(database().scalar("select group_concat(descricao) from cadgrupoconta").toString(), "VIAGEM");

    // A group with accounts is kept, without asking.
    messages->clear();
    // After ESCRITORIO goes, VIAGEM is current; it has HOSPEDAGEM, so it is refused without a
    // question.
    d.click("btnExcluir");
    EXPECT_EQ(messages->texts(), QStringList{"Este grupo não pode ser excluído, pois está em uso em: contas gerenciais."});
    EXPECT_EQ(database().scalar("select count(*) from cadgrupoconta").toInt(), 1);
}

}  // namespace
