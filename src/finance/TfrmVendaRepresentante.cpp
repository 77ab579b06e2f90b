/*
 * Sets up the shared sales form for a per-seller view. The grid and the printout stay grouped by
 * route. The chart gets its own grouping by the pads' seller code, and the search text filters
 * sellers by name or nickname.
 */
#include "finance/TfrmVendaRepresentante.h"

namespace {

LayoutVendas layoutVendedor()
{
    LayoutVendas l;
    l.titulo = QStringLiteral("Vendas por Vendedor");
    l.tituloRelatorio = QStringLiteral("Relatório de Vendas por Representantes");
    l.rotuloPesquisa = QStringLiteral("Pesquisa:");
    l.rotuloDatas = QStringLiteral("Filtrar por data de:");
    l.rotuloPeriodo = QStringLiteral("Data:");
    // Grid rows are still one per route. Only the chart groups by seller.
    l.agrupamento = QStringLiteral(" group by cadrotavenda.CodRotaVenda");
    l.grade = {
        {"Cód. Vendedor", "CodVendedor", {}, 100},
        {"Vendedor", "representante", {}, 260},
        {"Valor Total", "vltotal", "##,##0.00", 110},
    };
    l.impressao = {
        {"Cód. Vendedor", "CodVendedor", 1},
        {"Representante", "representante", 20, 59},
        {"Valor", "vltotal", 80, 0, true},
    };
    // One bar per seller who sold (the pads' seller, whatever route they were on), keyed by code:
    // two sellers may share a nickname.
    l.agrupamentoGrafico = QStringLiteral(" group by blocos.codfunc");
    l.chaveGrafico = QStringLiteral("codfunc");
    l.rotuloGrafico = QStringLiteral("representante");
    l.tituloGrafico = QStringLiteral("Vendas por vendedor");
    return l;
}

}  // namespace

TfrmVendaRepresentante::TfrmVendaRepresentante(QWidget* parent)
    : VendasPorRotaForm(layoutVendedor(), parent)
{
    setObjectName(QStringLiteral("frmVendaRepresentante"));
    // Loads the list as soon as the form exists.
    carregaLista();
}

QString TfrmVendaRepresentante::condicaoPesquisa(const QString& padrao) const
{
    // The parentheses keep the OR inside, so the conditions placed before this fragment apply to
    // both the name and the nickname.
    return " and (cadfunc.nome like " + padrao + " or cadfunc.apelido like " + padrao + ")";
}
