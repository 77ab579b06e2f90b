// The registries' search dialogs: each lists its rows of every branch, narrows them as the user
// types (quotes and LIKE patterns are only text), and hands the row picked to the screen that
// opened it, then closes.

#include "db/Session.h"
#include "registry/TfmrPesquisaRota.h"
#include "registry/TfrmBuscaFornecedor.h"
#include "registry/TfrmBuscaProduto.h"
#include "registry/TfrmprocuraRepre.h"
#include "support/ScreenDriver.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The session branch is 1, while several seeds put rows in branch 2. The "every branch" counts
// include those rows.
class SearchDialogs : public DatabaseSuite {
protected:
    void SetUp() override { Session::CodFilialAtual = "1"; }
    ScriptedMessages::Guard messages;
};

// These are the three ways a dialog can be told which row is picked.
enum class Pick {
    DoubleClick,  // on the one row left
    DownEnter,    // from the search edit to the list, Enter picks
    EnterEnter,   // Enter moves to the list, Enter there picks
};

// The text typed in the search edit, and the rows expected after it.
struct Search {
    const char* typed;
    int rows;
};

TEST_F(SearchDialogs, EachListsEveryBranchNarrowsAsTypedAndHandsThePickOver)
{
    const struct {
        QString title;
        QStringList seed;
        // Opens the dialog modally; the pick handed over goes to `picked` as "code|text".
        std::function<void(QString& picked)> open;
        int listed;  // at opening, every branch
        QString firstRow;  // its second column, when the order matters
        QList<Search> searches;
        const char* narrowTo;  // leaves the one row picked
        Pick pick;
        QString picked;
    } dialogs[] = {
        {"Busca de Fornecedor",
         {"insert into cadfornec (codfornec, fornecedor, fantasia, cidade, codfilial) values"
          " (11, 'ALFA TECIDOS LTDA', 'ALFA', 'RECIFE', 1), (12, 'TECIDOS DO SUL', 'SUL', 'RECIFE', 2),"
          " (13, 'BETA LINHAS SA', 'BETA', 'RECIFE', 1)"},
         [](QString& picked) {
             // The callback receives the supplier picked, and its code and name are written into
             // picked as "code|name".
             TfrmBuscaFornecedor::escolheFornecedor(nullptr, [&](const FornecedorEscolhido& f) {
                 picked = QString("%1|%2").arg(f.codfornec).arg(f.fornecedor);
             });
         },
         3, {}, {}, "tecidos d", Pick::DoubleClick, "12|TECIDOS DO SUL"},
        {"Buscar Produtos",
         {"insert into cadprod (codprod, descricao, Referencia, codsecao, codfilial) values"
          " (21, 'TAPETE DE BANHEIRO', 'TP-01', 1, 2), (22, 'CORTINA VOIL', 'CV-09', 1, 1), (23, 'EDREDOM', 'ED-01', 1, 1)"},
         [](QString& picked) {
             // The product dialog hands over only the code.
             TfrmBuscaProduto::escolheProduto(nullptr, [&](int codprod) { picked = QString::number(codprod); });
         },
         3, "CORTINA VOIL", {{"d'a", 0}}, "cv-", Pick::EnterEnter, "22"},
        {"Pesquisa De Rota",
         {"insert into cadrotavenda (CodRotaVenda, Descricao, CodVendedor, codfilial) values"
          " (31, 'CARIRI - JUAZEIRO / CRATO', 2, 1), (32, 'SERTAO CENTRAL - QUIXADA', 3, 2)"},
         [](QString& picked) {
             auto* dialog = new TfmrPesquisaRota;
             dialog->onRoutePicked([&](int codigo, const QString& descricao) { picked = QString("%1|%2").arg(codigo).arg(descricao); });
             dialog->exec();
         },
         2, {}, {{"quixa", 1}, {"- ", 2}, {"'", 0}, {"%' or '1'='1", 0}}, "central", Pick::DownEnter,
         "32|SERTAO CENTRAL - QUIXADA"},
        {"Procura Representante",
         {"insert into cadfunc (codfunc, nome, cpf, ativo, codfilial) values (41, 'ANA ATIVA', '1', 'S', 1),"
          " (42, 'BETO INATIVO', '2', 'N', 1), (43, 'ANDRE OUTRA FILIAL', '3', 'S', 2)"},
         [](QString& picked) {
             auto* dialog = new TfrmprocuraRepre;
             dialog->onEmployeePicked([&](int codfunc) { picked = QString::number(codfunc); });
             dialog->exec();
         },
         2, {}, {{"and", 1}, {"o'", 0}}, "andr", Pick::DownEnter, "43"},
    };
    for (const auto& c : dialogs) {
        SCOPED_TRACE(qPrintable(c.title));
        // Each dialog's rows are seeded just before it opens.
        for (const QString& sql : c.seed)
            database().exec(sql);
        QString picked;
        bool closed = false;
        driveModal([&] { c.open(picked); },
                   [&](ScreenDriver& d) {
                       EXPECT_EQ(d.screen()->windowTitle(), c.title);
                       EXPECT_EQ(d.rowCount("DBGrid1"), c.listed) << "every branch";
                       if (!c.firstRow.isEmpty())
                           EXPECT_EQ(d.cell("DBGrid1", 0, 1), c.firstRow);
                       for (const Search& s : c.searches) {
                           d.type("Edit1", s.typed);
                           EXPECT_EQ(d.rowCount("DBGrid1"), s.rows) << s.typed;
                       }
                       d.type("Edit1", c.narrowTo);
                       ASSERT_EQ(d.rowCount("DBGrid1"), 1);
                       switch (c.pick) {
                       case Pick::DoubleClick: {
                           auto* grid = d.find<QAbstractItemView>("DBGrid1");
                           // A double click on the only row left is the pick.
                           grid->setCurrentIndex(grid->model()->index(0, 0));
                           QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                                              grid->visualRect(grid->currentIndex()).center());
                           break;
                       }
                       case Pick::DownEnter:
                           d.key(Qt::Key_Down);
                           d.key(Qt::Key_Return);
                           break;
                       case Pick::EnterEnter:
                           d.key(Qt::Key_Return);
                           // The first Enter moves focus from the search edit to the grid; the
                           // second one picks.
                           EXPECT_EQ(d.focused(), d.find<QWidget>("DBGrid1"));
                           d.key(Qt::Key_Return);
                           break;
                       }
                       // settle lets the dialog's close take effect before checking whether it is
                       // still open.
                       settle();
                       closed = !d.isOpen();
                   });
        EXPECT_EQ(picked, c.picked);
        EXPECT_TRUE(closed) << "the dialog closes with the pick";
    }
    // No message is shown across all four dialogs.
    EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));
}

}  // namespace
