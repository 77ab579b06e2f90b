/*
 * Lists the trip's stock per product: what went on the trip, sold, returned, exchanged and
 * damaged, summed over the trip's pads. The query is kept in kEstoque, which TabDetalhes also runs
 * with the same :codlote parameter. abrir reloads it and then reapplies the current search, and
 * runs again whenever the context reports that the pads changed. Typing in the search box filters
 * the loaded rows by description without reading the database.
 */
#include "settlement/TabEstoque.h"

#include "db/Dataset.h"
#include "ui/DataGrid.h"
#include "ui/FormUtils.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Quantities are shown with at least two digits.
const QList<GridColumn> kColunas = {
    {"CÓD.PRODUTO", "codprod", {}, 90},
    {"DESCRIÇÃO", "descricao", {}, 300},
    {"QT.VIAGEM", "qtviagem", "00", 80},
    {"QT.VENDIDA", "qtvendida", "00", 80},
    {"QT.DEVOLVIDA", "qtdevolvido", "00", 90},
    {"QT.TROCA", "qttroca", "00", 70},
    {"QT.AVARIADA", "qtavaria", "00", 85},
};

}  // namespace

// A pad's products count only when a collection card of the trip exists for the pad.
const QStringList TabEstoque::kEstoque = {
    "select cadblocoitens.codprod, cadprod.descricao, sum(cadblocoitens.qt)as qtviagem, ",
    "sum(cadblocoitens.qtvendido)as qtvendida, sum(cadblocoitens.qtdevolvido)as qtdevolvido,",
    "sum(cadblocoitens.qttroca)as qttroca, sum(cadblocoitens.qtavaria)as qtavaria from cadblocoitens",
    "inner join cadbloco on cadblocoitens.codbloco = cadbloco.codbloco",
    "inner join clientekit on cadbloco.codbloco = clientekit.codbloco",
    "inner join cadprod on cadblocoitens.codprod = cadprod.codprod",
    "inner join cadsecao on cadprod.codsecao = cadsecao.codsecao",
    "where clientekit.CodLote = :codlote",
    "group by cadblocoitens.codprod",
    "order by cadsecao.OrdemTabela",
};

TabEstoque::TabEstoque(SettlementContext& context, QWidget* parent)
    : SettlementTab(context, parent)
{
    qryEstoqueViagem = new Dataset(this);
    qryEstoqueViagem->setObjectName(QStringLiteral("qryEstoqueViagem"));

    auto* layout = new QVBoxLayout(this);
    edtBusca = addSearchEdit(layout, QStringLiteral("DIGITE A DESCRIÇÃO DO PRODUTO"), QStringLiteral("edtBusca"));

    DBGrid6 = new DataGrid;
    DBGrid6->setObjectName(QStringLiteral("DBGrid6"));
    DBGrid6->setAccessibleName(QStringLiteral("Estoque da viagem"));
    DBGrid6->setDataset(qryEstoqueViagem);
    DBGrid6->setColumns(kColunas);
    layout->addWidget(DBGrid6, 1);

    connect(edtBusca, &QLineEdit::textChanged, this, &TabEstoque::filtrar);
    // A change to the trip's pads changes these sums, so the list is read again.
    connect(&ctx, &SettlementContext::padsChanged, this, &TabEstoque::abrir);
}

void TabEstoque::abrir()
{
    qryEstoqueViagem->close();
    qryEstoqueViagem->setSql(kEstoque);
    // The trip code is bound as an integer; text that is not a number binds 0.
    qryEstoqueViagem->setParam(QStringLiteral(":codlote"), ctx.code().toLongLong());
    qryEstoqueViagem->open();
    // Keeps the search typed before the reload in force.
    filtrar(edtBusca->text());
}

void TabEstoque::filtrar(const QString& text)
{
    // Before the first open there are no rows to filter.
    if (!qryEstoqueViagem->isActive())
        return;
    // Empty text shows every product again.
    if (text.isEmpty())
        qryEstoqueViagem->clearFilter();
    else
        qryEstoqueViagem->setFilter(Dataset::likeFilter(*qryEstoqueViagem, QStringLiteral("descricao"), text));
}
