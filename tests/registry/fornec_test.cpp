// The supplier registry ("CADASTRO DE FORNECEDORES"), its payables, the credit analysis printout
// and the supplier search, driven as a person would.

#include "app/Commands.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "registry/TfrmBuscaFornecedor.h"
#include "report/Preview.h"
#include "report/TextDocument.h"
#include "support/ScreenDriver.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"
#include "ui/DbWidgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Drives the supplier screen against a test database, checking its search, its register, edit and
// delete flow, the payables pages with their totals and the printed credit analysis. SetUp fixes
// the current branch to 1, empties the supplier, payable and management-account tables and seeds
// two accounts. Each test then adds rows with addSupplier and addPayable before open() builds the
// screen, so the screen finds them when it first reads the database. The message and preview
// guards capture every box and printout for later checks. TearDown closes the screen if it still
// exists and lets pending events run.
class Fornecedores : public DatabaseSuite {
protected:
    void SetUp() override
    {
        // The branch is set before any screen opens, because the tests expect rows stored with
        // codfilial 2 to be left out; 1 is also the default branch of both insert helpers.
        Session::CodFilialAtual = "1";
        // Emptying the three tables gives every test the same start, so codes, counts and totals
        // depend only on what the test itself inserts.
        for (const char* table : {"cadfornec", "contaspagar", "cadcontagerencial"})
            database().exec(QString("delete from %1").arg(table));
        // These descriptions are what the payables grid shows for an account, e.g. codconta 1
        // appears as "MERCADORIAS PARA REVENDA" in column 4 of grdEmAberto.
        database().exec("insert into cadcontagerencial (codconta, descricao, codfilial) values"
                        " (1, 'MERCADORIAS PARA REVENDA', 1), (2, 'FRETES', 1)");
    }

    void TearDown() override
    {
        // screen is a QPointer and becomes null once the widget is destroyed, so a screen that
        // already closed and deleted itself is not touched again.
        if (screen)
            screen->close();
        // Letting queued close and delete events run here keeps them from firing inside the next
        // test's SetUp.
        settle();
    }

    ScreenDriver& open()
    {
        // The screen is opened through the command registry by its command name, with no parent,
        // as a menu entry would open it; emplace replaces any driver left from an earlier open().
        screen = Commands::find("OpCadFornecedores")->open(nullptr);
        driver.emplace(screen);
        driver->show();
        return *driver;
    }

    // Text values go through sqlText, so an apostrophe such as the one in "D'AVILA" stays inside
    // the literal. The new code is read back as max(codfornec), which holds only while codes grow
    // with each insert and nothing else writes in between.
    int addSupplier(const QString& fornecedor, const QString& fantasia = {}, const QString& cgc = {}, int filial = 1)
    {
        database().exec(QString("insert into cadfornec (fornecedor, fantasia, cgc, cidade, codfilial)"
                                " values (%1, %2, %3, 'RECIFE', %4)")
                            .arg(sqlText(fornecedor), sqlText(fantasia), sqlText(cgc))
                            .arg(filial));
        return database().scalar("select max(codfornec) from cadfornec").toInt();
    }

    // A payable due `due` days from today (negative: in the past), paid `paid` days from today
    // when given.
    void addPayable(int codfornec, double valor, int due, std::optional<int> paid = {}, int conta = 1, int filial = 1)
    {
        // The payment date and vlpago are filled only when paid is given; otherwise both are null,
        // which is what leaves a payable open. For example, (valor 40, due -20, paid -17) is due
        // 20 days ago and paid 17 days ago, i.e. 3 days late.
        const QString pagamento = paid ? QString("current_date + interval %1 day").arg(*paid) : QString("null");
        database().exec(QString("insert into contaspagar (codfornec, codconta, codfilial, dtlancamento, dtvencimento,"
                                " dtpagamento, valor, vlpago, historico) values (%1, %2, %3,"
                                " current_date - interval 30 day, current_date + interval %4 day, %5, %6, %7, 'NF')")
                            .arg(codfornec)
                            .arg(conta)
                            .arg(filial)
                            .arg(due)
                            .arg(pagamento)
                            .arg(valor)
                            .arg(paid ? QString::number(valor) : QString("null")));
    }

    void selectRow(ScreenDriver& d, int codfornec)
    {
        // The rows are scanned for a column-0 value equal to the supplier code, and the first
        // match becomes current. A code that is not listed is a non-fatal failure and leaves the
        // current index as it was.
        auto* grid = d.find<QAbstractItemView>("grdListagem");
        for (int r = 0; r < d.rowCount("grdListagem"); ++r)
            if (d.cell("grdListagem", r, 0).toInt() == codfornec) {
                grid->setCurrentIndex(grid->model()->index(r, 0));
                return;
            }
        ADD_FAILURE() << "supplier " << codfornec << " is not listed";
    }

    void doubleClickRow(ScreenDriver& d, int codfornec)
    {
        selectRow(d, codfornec);
        auto* grid = d.find<QAbstractItemView>("grdListagem");
        // The double-click lands at the centre of the current row's rectangle on the viewport,
        // where the grid takes mouse events; selectRow must run first, or currentIndex may be
        // invalid.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->currentIndex()).center());
    }

    QStringList listed(ScreenDriver& d, int column)
    {
        // Values are taken in screen order, so callers can check the ordering as well as the
        // contents.
        QStringList values;
        for (int r = 0; r < d.rowCount("grdListagem"); ++r)
            values << d.cell("grdListagem", r, column);
        return values;
    }

    bool enabled(ScreenDriver& d, const char* button) { return d.find<QAbstractButton>(button)->isEnabled(); }
    // The current tab of pgcFornecedor shows which page an action moved to; the tests compare it
    // with the tab widgets by name.
    QWidget* page(ScreenDriver& d) { return d.find<QTabWidget>("pgcFornecedor")->currentWidget(); }

    // The credit analysis printed from the payables page, answering the open-only question.
    const TextDocument* printAnalysis(ScreenDriver& d, Messages::Button answer)
    {
        // The answer is queued before the click because the question comes up modally inside it.
        // allAnswersUsed then proves the question was really asked, and the last captured preview
        // is returned, null when nothing was printed.
        messages->answer(answer);
        d.click("btnImprimirAnalise");
        EXPECT_TRUE(messages->allAnswersUsed());
        EXPECT_EQ(messages->lastText(), "Imprimir somente os títulos em aberto?");
        EXPECT_EQ(messages->last()->caption, "Atenção");
        return preview->lastText();
    }

    // The guards live for the whole test, so every box and preview from open() through TearDown is
    // captured instead of shown.
    ScriptedMessages::Guard messages;
    Preview::Capture::Guard preview;
    QPointer<QWidget> screen;
    std::optional<ScreenDriver> driver;
};

// The line of the page that holds the text, 0 when none does.
int lineOf(const TextPage& page, const QString& text)
{
    // Lines are numbered from 1 to lastLine, which frees 0 to mean "not found"; a match is any
    // line that contains the text, and the first one wins.
    for (int line = 1; line <= page.lastLine(); ++line)
        if (page.lineText(line).contains(text))
            return line;
    return 0;
}

TEST_F(Fornecedores, SearchListsValuesThatBeginWithTheTextOfTheBranch)
{
    const int a = addSupplier("ALFA TECIDOS LTDA", "ALFA", "12.999.000/0001-10");
    const int b = addSupplier("BETA LINHAS SA", "BETA", "12.345.678/0001-90");
    addSupplier("GAMA FIOS", "GAMA", "31.120.000/0001-12");           // holds 12, does not begin with it
    addSupplier("DELTA MATRIZ", "DELTA", "12.111.111/0001-11", 2);    // another branch
    const int quote = addSupplier("D'AVILA CONFECCOES", "D'AVILA", "55.000.000/0001-55");
    ScreenDriver& d = open();
    EXPECT_EQ(page(d), d.find<QWidget>("tsListagem"));
    // Five suppliers exist, but DELTA belongs to branch 2, so the search run at opening counts 4.
    EXPECT_EQ(d.label("lblQuantidade"), "4") << "the search runs at opening";

    // A new filter counts from the next change of the text.
    d.type("edtPesquisa", "12");
    // Under the filter selected at opening, the text is matched against the start of the trade
    // name, and none of them begins with "12".
    EXPECT_EQ(d.rowCount("grdListagem"), 0) << "no trade name begins with 12";
    // Choosing the third filter does not search again: the grid stays as the last search left it
    // until the text changes.
    d.find<DbRadioGroup>("rgFiltro")->choose(2);
    EXPECT_EQ(d.rowCount("grdListagem"), 0);
    d.type("edtPesquisa", "12");
    // ALFA's and BETA's CNPJs begin with 12; GAMA's only contains 12, and DELTA is on another
    // branch. BETA's 12.345... sorts before ALFA's 12.999..., so b comes first.
    EXPECT_EQ(listed(d, 0), QStringList({QString::number(b), QString::number(a)})) << "ordered by CNPJ";
    EXPECT_EQ(d.label("lblQuantidade"), "2");

    // An apostrophe is part of the text, not of the statement.
    d.find<DbRadioGroup>("rgFiltro")->choose(0);
    d.type("edtPesquisa", "D'");
    // A lone apostrophe at the end of the search text still returns exactly D'AVILA, and the check
    // below proves that no error box came up.
    EXPECT_EQ(listed(d, 0), QStringList({QString::number(quote)}));
    EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join('\n'));
}

TEST_F(Fornecedores, RegistersEditsAndDeletesWithoutAQuestion)
{
    ScreenDriver& d = open();
    // Before any record is chosen, the three detail tabs and Salvar and Excluir are disabled.
    for (const char* tab : {"tsDados", "tsExtras", "tsLancamentos"})
        EXPECT_FALSE(d.find<QWidget>(tab)->isEnabled()) << tab;
    EXPECT_FALSE(enabled(d, "btnSalvar"));
    EXPECT_FALSE(enabled(d, "btnExcluir"));

    // Novo moves to the data page and enables the extras tab, while Sair stays disabled for as
    // long as the record is being edited.
    d.click("btnNovo");
    EXPECT_EQ(page(d), d.find<QWidget>("tsDados"));
    EXPECT_TRUE(d.find<QWidget>("tsExtras")->isEnabled());
    EXPECT_FALSE(enabled(d, "btnSair"));
    // The name is typed in lower case and the e-mail in mixed case; the query below expects the
    // name in upper case and the e-mail in lower case.
    d.type("edtfornecedor", "tecelagem nordeste ltda");
    d.type("edtemail", "Vendas@Tecelagem.com.br");
    auto* logradouro = d.find<DbLookupCombo>("cbxTipoLogradouro");
    // ASSERT because, without an AVENIDA entry, the join below would find no row and every later
    // check would fail for the wrong reason.
    ASSERT_TRUE(logradouro->choose(logradouro->findText("AVENIDA")));
    // Esc while editing leaves the screen open; F5 saves.
    d.key(Qt::Key_Escape);
    ASSERT_TRUE(d.isOpen());
    d.key(Qt::Key_F5);
    // The join proves the street type was stored by its code; ativo S and branch 1 are filled in
    // without being typed.
    EXPECT_EQ(database()
                  .scalar("select concat_ws('|', f.fornecedor, f.email, f.ativo, f.codfilial, t.Logradouro) from cadfornec f"
                          " join tipologradouro t on t.CodLogradouro = f.TipoLogradouro")
                  .toString(),
              "TECELAGEM NORDESTE LTDA|vendas@tecelagem.com.br|S|1|AVENIDA");
    EXPECT_EQ(page(d), d.find<QWidget>("tsListagem"));
    EXPECT_EQ(d.rowCount("grdListagem"), 1) << "the list is read again, with a supplier without a trade name";
    EXPECT_FALSE(d.find<QWidget>("tsDados")->isEnabled());

    // "Editar" takes the list's supplier; "Excluir" deletes it at once.
    const int cod = d.cell("grdListagem", 0, 0).toInt();
    selectRow(d, cod);
    d.click("btnAlterar");
    EXPECT_EQ(d.find<QLineEdit>("edtfornecedor")->text(), "TECELAGEM NORDESTE LTDA");
    // Deleting removes the row at once, with no question, as the empty message list checked at the
    // end shows.
    d.click("btnExcluir");
    EXPECT_EQ(database().scalar("select count(*) from cadfornec").toInt(), 0);
    EXPECT_EQ(d.rowCount("grdListagem"), 0);
    EXPECT_TRUE(enabled(d, "btnNovo"));
    EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join('\n'));
}

TEST_F(Fornecedores, PayablesOfTheBranchWithTheirTotals)
{
    const int com = addSupplier("ALFA TECIDOS LTDA", "ALFA");
    const int sem = addSupplier("BETA LINHAS SA", "BETA");
    addPayable(com, 100.00, -10);           // overdue 10 days
    addPayable(com, 250.50, 5, {}, 2);      // due in 5 days
    addPayable(com, 40.00, -20, -17);       // paid 3 days late
    addPayable(com, 999.00, -40, {}, 1, 2); // another branch
    ScreenDriver& d = open();

    doubleClickRow(d, com);
    EXPECT_EQ(page(d), d.find<QWidget>("tsDados"));
    EXPECT_EQ(d.find<QTabWidget>("pgcLancamentos")->currentWidget(), d.find<QWidget>("tsEmAberto"));
    EXPECT_TRUE(d.find<QWidget>("tsLancamentos")->isEnabled());
    // Only the two open payables of branch 1 are listed; the 999,00 one on branch 2 is left out.
    ASSERT_EQ(d.rowCount("grdEmAberto"), 2);
    EXPECT_EQ(d.cell("grdEmAberto", 0, 2), "10");
    EXPECT_EQ(d.cell("grdEmAberto", 0, 3), "100,00");
    EXPECT_EQ(d.cell("grdEmAberto", 0, 4), "MERCADORIAS PARA REVENDA");
    // Days late count forward from the due date, so a payable due in 5 days shows -5.
    EXPECT_EQ(d.cell("grdEmAberto", 1, 2), "-5");
    ASSERT_EQ(d.rowCount("grdQuitado"), 1);
    // The settled payable was due 20 days ago and paid 17 days ago: 3 days late.
    EXPECT_EQ(d.cell("grdQuitado", 0, 2), "3");

    // Compras is 100,00 + 250,50 + 40,00 = 390,50; Aberto is 350,50. Atraso, MaximoAtraso and
    // QtAtrasados count only the open payable that is 10 days overdue, even though the settled one
    // was paid 3 days late.
    const std::pair<const char*, const char*> totais[] = {
        {"lblTotalCompras", "390,50"}, {"lblTotalAberto", "350,50"}, {"lblTotalQuitado", "40,00"},
        {"lblTotalAtraso", "100,00"},  {"lblMaximoAtraso", "10"},    {"lblQtAtrasados", "1"},
    };
    for (const auto& [label, value] : totais)
        EXPECT_EQ(d.label(label), value) << label;

    // Without payables: empty grids and every total empty, not zero.
    d.find<QTabWidget>("pgcFornecedor")->setCurrentWidget(d.find<QWidget>("tsListagem"));
    doubleClickRow(d, sem);
    EXPECT_EQ(d.rowCount("grdEmAberto"), 0);
    EXPECT_EQ(d.rowCount("grdQuitado"), 0);
    // A supplier with no payables leaves every total blank rather than showing zero.
    for (const auto& [label, value] : totais)
        EXPECT_EQ(d.label(label), "") << label;
}

TEST_F(Fornecedores, AnalysisWithOnlySettledPayablesHasNoOpenBlock)
{
    const int cod = addSupplier("ALFA TECIDOS LTDA", "ALFA");
    addPayable(cod, 1234.56, -20, -17);
    // Due 5 days ago and paid 6 days ago, one day early, so the printout shows -01 for it.
    addPayable(cod, 40.00, -5, -6);
    ScreenDriver& d = open();
    doubleClickRow(d, cod);

    // Answering No prints the settled titles too.
    const TextDocument* doc = printAnalysis(d, Messages::Button::No);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->title(), "Análise de Crédito do Fornecedor");
    // The page is set to 66 lines of 96 columns.
    EXPECT_EQ(doc->setup().lines, 66);
    EXPECT_EQ(doc->setup().columns, 96);
    ASSERT_EQ(doc->pageCount(), 1);
    const TextPage& p = doc->page(0);
    EXPECT_EQ(lineOf(p, "Contas a Pagar em Aberto:"), 0);
    EXPECT_EQ(lineOf(p, "Contas a Pagar Quitado:"), 8);
    EXPECT_EQ(lineOf(p, "Pagamento"), 10);
    // Accents removed; days late right-aligned at 50, the value at 87.
    const QString linha = p.lineText(11);
    EXPECT_TRUE(linha.contains("MERCADORIAS P")) << qPrintable(linha);
    // mid(48, 2) covers the 49th and 50th characters, so "03" ends at column 50; mid(79, 8) ends
    // the value at column 87.
    EXPECT_EQ(linha.mid(48, 2), "03") << qPrintable(linha);
    EXPECT_EQ(linha.mid(79, 8), "1.234,56") << qPrintable(linha);
    // The early payment shows as "-01", three characters wide, so the sign takes the 48th
    // character.
    EXPECT_EQ(p.lineText(12).mid(47, 3), "-01");
    for (const TextRun& run : p.runsOn(11))
        EXPECT_EQ(run.style.color, QColor(Qt::black)) << "settled lines are never red";

    EXPECT_EQ(lineOf(p, "Resumo:"), 14);
    // Compras is 1.234,56 + 40,00 = 1.274,56. Nothing is open, so Aberto and Atraso are 0,00 and
    // Qtde. Atrasados is 00, while Maximo Atraso still takes the 3 days of a settled title.
    EXPECT_EQ(p.lineText(15).simplified(),
              "Total em Compras: 1.274,56 Total em Aberto.: 0,00 Total em Atraso.: 0,00");
    EXPECT_EQ(p.lineText(16).simplified(), "Total Quitado...: 1.274,56 Maximo Atraso...: 03 Qtde. Atrasados.: 00");
}

TEST_F(Fornecedores, AnalysisOfOpenTitlesOnlyPaintsOverdueLinesRedAndGoesOnOverPages)
{
    const int cod = addSupplier("ALFA TECIDOS LTDA", "ALFA");
    addPayable(cod, 10.00, -2);  // overdue
    addPayable(cod, 20.00, 0);   // due today
    // Sixty payables due on later days, with the two above, make 62 open titles: too many for one
    // page.
    for (int i = 1; i <= 60; ++i)
        addPayable(cod, 30.00, i);  // not yet due
    addPayable(cod, 40.00, -30, -30);
    ScreenDriver& d = open();
    doubleClickRow(d, cod);

    const TextDocument* doc = printAnalysis(d, Messages::Button::Yes);
    ASSERT_NE(doc, nullptr);
    // Both pages must exist for the checks on the second one.
    ASSERT_EQ(doc->pageCount(), 2);
    const TextPage& first = doc->page(0);
    EXPECT_EQ(lineOf(first, "Contas a Pagar em Aberto:"), 8);
    EXPECT_EQ(lineOf(first, "Lancamento."), 10);
    const std::pair<int, bool> red[] = {{11, true}, {12, true}, {13, false}, {66, false}};
    for (const auto& [line, isRed] : red) {
        const QList<TextRun> runs = first.runsOn(line);
        ASSERT_EQ(runs.size(), 5) << "line " << line;
        for (const TextRun& run : runs)
            EXPECT_EQ(run.style.color == QColor(Qt::red), isRed) << "line " << line << ": " << qPrintable(run.text);
    }

    // The block goes on under its titles again; the settled block is left out.
    const TextPage& second = doc->page(1);
    EXPECT_EQ(lineOf(second, "Lancamento."), 8);
    EXPECT_EQ(second.runsOn(9).size(), 5);
    EXPECT_EQ(lineOf(second, "Contas a Pagar Quitado:"), 0);
    EXPECT_GT(lineOf(second, "Resumo:"), 9);
    const int resumo = lineOf(second, "Resumo:");
    // Only the payable due 2 days ago counts as late, so the summary shows 10,00 and 01.
    EXPECT_TRUE(second.lineText(resumo + 1).simplified().endsWith("Total em Atraso.: 10,00"));
    EXPECT_TRUE(second.lineText(resumo + 2).simplified().endsWith("Qtde. Atrasados.: 01"));
}

}  // namespace
