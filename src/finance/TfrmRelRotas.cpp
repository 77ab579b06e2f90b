/*
 * Sets up the sales-per-route form. A layout of grid columns, print columns and chart fields goes
 * to VendasPorRotaForm. The constructor then adds a "Filtro" radio group that decides what
 * condicaoPesquisa searches, and a grid context-menu action that prints the selected route's
 * heading lines. Choosing a filter reloads the list at once.
 */
#include "finance/TfrmRelRotas.h"

#include "db/Dataset.h"
#include "ui/DbWidgets.h"
#include "ui/PrintValues.h"

#include <QAction>
#include <QHBoxLayout>

namespace {

// One grid row per route, because the rows are grouped by CodRotaVenda. The chart fields use that
// same route code as the key and the description as the label.
LayoutVendas layoutRotas()
{
    LayoutVendas l;
    l.titulo = QStringLiteral("Relação de Vendas por Rota");
    l.tituloRelatorio = l.titulo;
    l.rotuloPesquisa = QStringLiteral("Pesquisar");
    l.rotuloDatas = QStringLiteral("Data");
    l.agrupamento = QStringLiteral(" group by cadrotavenda.CodRotaVenda;");
    l.grade = {
        {"Código", "CodRotaVenda", {}, 60},
        {"Descrição", "Descricao", {}, 260},
        {"Cód. Vendedor", "CodVendedor", {}, 100},
        {"Vendedor", "representante", {}, 150},
        {"Valor", "vltotal", "##,##0.00", 100},
    };
    l.impressao = {
        {"Rota", "CodRotaVenda", 1},
        {"Descrição", "Descricao", 10, 29},
        {"Cód. Vendedor", "CodVendedor", 40},
        {"Vendedor", "representante", 50, 29},
        {"Valor", "vltotal", 80, 0, true},
    };
    l.chaveGrafico = QStringLiteral("CodRotaVenda");
    l.rotuloGrafico = QStringLiteral("Descricao");
    l.tituloGrafico = QStringLiteral("Vendas por rota");
    return l;
}

}  // namespace

TfrmRelRotas::TfrmRelRotas(QWidget* parent)
    : VendasPorRotaForm(layoutRotas(), parent)
{
    setObjectName(QStringLiteral("frmRelRotas"));
    // Item 0 is "Rota" and item 1 is "Vendedor". condicaoPesquisa relies on this order when it
    // tests index 1.
    rgFiltro = new DbRadioGroup(QStringLiteral("Filtro"),
                                {{QStringLiteral("Rota"), QStringLiteral("R")}, {QStringLiteral("Vendedor"), QStringLiteral("V")}},
                                2, Panel1);
    rgFiltro->setObjectName(QStringLiteral("rgFiltro"));
    rgFiltro->setItemIndex(0);
    // Placed right after the date radio group in the button bar.
    barLayout()->insertWidget(barLayout()->indexOf(rgData) + 1, rgFiltro);
    connect(rgFiltro, &DbRadioGroup::itemChosen, this, &VendasPorRotaForm::carregaLista);

    actImpressaoDetalhada = new QAction(QStringLiteral("Impressão Detalhada"), grdLista);
    actImpressaoDetalhada->setObjectName(QStringLiteral("ImpressaoDetalhada"));
    grdLista->addAction(actImpressaoDetalhada);
    // With ActionsContextMenu the grid's right-click menu lists the grid's actions, which is the
    // only place the detailed print appears.
    grdLista->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(actImpressaoDetalhada, &QAction::triggered, this, &TfrmRelRotas::ImpressaoDetalhadaClick);

    // The first load runs here, not in the base constructor, because condicaoPesquisa reads
    // rgFiltro, which exists only from this point on.
    carregaLista();
}

// padrao is pasted into the SQL as given, so the caller passes a complete pattern literal. Index 1
// matches the seller's name or nickname; any other index matches the route description.
QString TfrmRelRotas::condicaoPesquisa(const QString& padrao) const
{
    if (rgFiltro->itemIndex() == 1)
        return " and  (cadfunc.nome  like " + padrao + " or cadfunc.apelido  like " + padrao + ")";
    return " and  cadrotavenda.descricao like " + padrao;
}

void TfrmRelRotas::ImpressaoDetalhadaClick()
{
    // With the dataset closed or no current record, nothing is printed.
    if (!qryLista->isActive() || qryLista->recNo() < 0)
        return;
    TextDocument doc = cabecalhoRelatorio();
    doc.open();
    LinhaImpressao = 6;
    doc.print(6, 1, "Código da Rota: " + qryLista->text(QStringLiteral("CodRotaVenda")));
    doc.print(6, 40, "Rota: " + qryLista->text(QStringLiteral("Descricao")));
    doc.print(7, 1, "Cód. Representante: " + qryLista->text(QStringLiteral("CodVendedor")));
    doc.print(7, 40, "Representante: " + qryLista->text(QStringLiteral("representante")));
    doc.print(8, 1, SeparadorTraco96);
    doc.close();
}
