/*
 * Shows five read-only summaries of the trip in a grid three lists wide. A static table describes
 * each list: grid name, title, columns, a function building its SQL from the trip code and, for
 * product lists, the quantity field that must be positive. The constructor makes one dataset and
 * grid per table entry in order, and showEvent rebuilds each dataset by matching index. listas_
 * and the table must therefore keep the same order and size.
 */
#include "settlement/TabDetalhes.h"

#include "db/Dataset.h"
#include "db/Receivables.h"
#include "settlement/TabEstoque.h"
#include "ui/DataGrid.h"

#include <QGridLayout>
#include <QLabel>
#include <functional>

namespace {

const QString kMoeda = QStringLiteral("###,###,##0.00");
const QString kQtde = QStringLiteral("0");

// Each list: its title, object names, the columns it shows and what it reads (T = the trip).
struct Lista {
    const char* grid;
    const char* titulo;
    QList<GridColumn> colunas;
    // Receives the trip code as text; the product lists ignore it and bind :codlote instead.
    std::function<QStringList(const QString& t)> sql;
    // A null here marks a list read as it comes, with no bound parameter and no filter.
    const char* positivo;  // a product list keeps the rows where this field is above 0
};

// Built once on first call and shared by the constructor and showEvent.
const QList<Lista>& listas()
{
    static const QList<Lista> table = {
        {"grdDespesas", "DESPESAS", {{"DESCRIÇÃO", "descricao", {}, 220}, {"VALOR", "total", kMoeda, 100}},
            [](const QString& t) {
                return QStringList {"select  sum(vlrdespesa) total,", " cadcontagerencial.descricao",
                    " from despesaviagem  ",
                    " left join cadcontagerencial on despesaviagem.codconta = cadcontagerencial.codconta",
                    " where despesaviagem.codlote = " + t, " group by despesaviagem.codconta",
                    " order by cadcontagerencial.descricao"};
            },
            nullptr},
        {"grdDepositos", "DEPÓSITOS", {{"DATA", "dtfaturamento", {}, 120}, {"VALOR", "VALOR", kMoeda, 100}},
            [](const QString& t) {
                // Only receivables that count as handed in, summed per billing date.
                return QStringList {"select dtfaturamento, SUM(vlliq) VALOR FROM contasreceber  ",
                    " where contasreceber.codlote=" + t, " and " + Receivables::isHandedIn(QStringLiteral("contasreceber")),
                    "GROUP BY contasreceber.dtfaturamento", "ORDER BY contasreceber.dtfaturamento"};
            },
            nullptr},
        {"grdRepasses", "REPASSES", {{"CLIENTE", "cliente", {}, 220}, {"VALOR", "vlliq", kMoeda, 100}},
            [](const QString& t) {
                // Unsettled active receivables of the trip, one line per customer with their count
                // and sum.
                return QStringList {"select contasreceber.codcli,contasreceber.dtvencimento,cadcliente.codmunicipio,"
                                    "cadcliente.cliente, count(*) qtde, sum(contasreceber.vlliq) vlliq from contasreceber",
                    "inner join cadcliente on contasreceber.codcli = cadcliente.codcli",
                    "where contasreceber.dtquitacao is null", "AND contasreceber.codlote=" + t,
                    "and " + Receivables::isActive(QStringLiteral("contasreceber")),
                    "group by contasreceber.codcli", "order by cadcliente.cliente"};
            },
            nullptr},
        {"grdItensVendidos", "ITENS VENDIDOS", {{"DESCRIÇÃO", "descricao", {}, 220}, {"QTDE", "qtvendida", kQtde, 70}},
            [](const QString&) { return TabEstoque::kEstoque; }, "qtvendida"},
        {"grdItensDevolvidos", "ITENS DEVOLVIDOS",
            {{"DESCRIÇÃO", "descricao", {}, 220}, {"QTDE", "qtdevolvido", kQtde, 70}},
            [](const QString&) { return TabEstoque::kEstoque; }, "qtdevolvido"},
    };
    return table;
}

}  // namespace

TabDetalhes::TabDetalhes(SettlementContext& context, QWidget* parent)
    : SettlementTab(context, parent)
{
    auto* grid = new QGridLayout(this);
    int i = 0;
    for (const Lista& l : listas()) {
        auto* ds = new Dataset(this);
        // The dataset name comes from the grid name, e.g. "grdDespesas" becomes "qryDespesas".
        ds->setObjectName(QStringLiteral("qry") + QString::fromLatin1(l.grid).mid(3));
        listas_ << ds;
        auto* titulo = new QLabel(QString::fromUtf8(l.titulo));
        auto* view = new DataGrid;
        view->setObjectName(QString::fromLatin1(l.grid));
        view->setAccessibleName(titulo->text());
        view->setDataset(ds);
        view->setColumns(l.colunas);
        titulo->setBuddy(view);
        // Titles take the even rows and grids the odd rows below them; for example i = 4 gives
        // title at row 2 and grid at row 3, column 1.
        const int row = (i / 3) * 2, col = i % 3;
        grid->addWidget(titulo, row, col);
        grid->addWidget(view, row + 1, col);
        ++i;
    }
}

void TabDetalhes::showEvent(QShowEvent* event)
{
    SettlementTab::showEvent(event);
    for (int i = 0; i < listas_.size(); ++i) {
        const Lista& l = listas()[i];
        Dataset* ds = listas_[i];
        ds->close();
        // Parameters from the last open are dropped, since only product lists bind :codlote.
        ds->clearParams();
        ds->setSql(l.sql(ctx.code()));
        if (l.positivo)
            ds->setParam(QStringLiteral(":codlote"), ctx.code().toLongLong());
        // A failed open or a list without a positive field gets no filter.
        if (!ds->open() || !l.positivo)
            continue;
        const int campo = ds->fieldIndex(QString::fromLatin1(l.positivo));
        // Keeps a row only when its field is above 0, so "items sold" hides products never sold.
        ds->setFilter([campo](const Dataset& d, int baseRow) { return d.baseValue(baseRow, campo).toDouble() > 0; });
    }
}
