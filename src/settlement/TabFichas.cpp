/*
 * Shows the trip's collection cards in a grid, narrowed as the user types by customer name, person
 * in charge or pad code, and opens a card's settlement on double click or Enter. carregar rebuilds
 * the whole query from the trip's code and the filter chosen in the radio group. abrirFicha copies
 * the current row into a CollectionCard, warns about receivables already posted for that card, and
 * hands the card to abreFicha. It then reloads, returns the cursor to about the same row and emits
 * the context's balanceChanged. The pop-up menu prints the cards qryRepasse holds at that moment.
 */
#include "settlement/TabFichas.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "settlement/TfrmPrestacaoDeContas.h"
#include "settlement/print/SettlementPrints.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/FormUtils.h"
#include "ui/Messages.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Each column shows a field named in carregar's select; only "VALOR A COBRAR" carries a number
// format.
const QList<GridColumn> kColunas = {
    {"CÓDIGO", "codclientekit", {}, 70},
    {"DT.COBRANÇA", "DtAberto", {}, 90},
    {"CÓD.VIAGEM", "CodLote", {}, 80},
    {"CÓD.BLOCO", "codbloco", {}, 80},
    {"FICHA", "numficha", {}, 60},
    {"CÓD.ROTA", "CodRotaVenda", {}, 70},
    {"ROTA", "Descricao", {}, 140},
    {"CÓD.CLIENTE", "codcli", {}, 85},
    {"CLIENTE", "cliente", {}, 220},
    {"CÓD.RESPONSÁVEL", "codrepresentante", {}, 110},
    {"RESPONSÁVEL", "nome", {}, 180},
    {"VALOR A COBRAR", "vlrepasse", "##,##0.00", 110},
    {"EM COBRANÇA", "emCobranca", {}, 90},
};

// The values double as the radio group's item indices: they are paired with the item captions,
// used for the initial selection and compared against itemIndex() in carregar, so the order of the
// items and of this enum must agree.
enum Filtro { NomeCliente, Responsavel, CodigoBloco };

}  // namespace

TabFichas::TabFichas(SettlementContext& context, QWidget* parent)
    : SettlementTab(context, parent)
    , abreFicha(&TfrmPrestacaoDeContas::abreFicha)
{
    qryRepasse = new Dataset(this);
    qryRepasse->setObjectName(QStringLiteral("qryRepasse"));

    auto* layout = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    layout->addLayout(topo);
    auto* busca = new QVBoxLayout;
    auto* caption = new QLabel(QStringLiteral("PESQUISAR CLIENTE"));
    edtBuscaCliente = new QLineEdit;
    edtBuscaCliente->setObjectName(QStringLiteral("edtBuscaCliente"));
    setUpperCase(edtBuscaCliente);
    caption->setBuddy(edtBuscaCliente);
    busca->addWidget(caption);
    busca->addWidget(edtBuscaCliente);
    topo->addLayout(busca, 1);
    rgFiltroCliente = new DbRadioGroup(QStringLiteral("Filtrar por:"),
        {{QStringLiteral("Nome do Cliente"), NomeCliente}, {QStringLiteral("Responsável"), Responsavel},
            {QStringLiteral("Código Bloco"), CodigoBloco}},
        3);
    rgFiltroCliente->setObjectName(QStringLiteral("rgFiltroCliente"));
    // Customer name is the filter in force when the tab first loads.
    rgFiltroCliente->setItemIndex(NomeCliente);
    topo->addWidget(rgFiltroCliente);

    DBGrid7 = new DataGrid;
    DBGrid7->setObjectName(QStringLiteral("DBGrid7"));
    DBGrid7->setAccessibleName(QStringLiteral("Fichas de Cobrança"));
    DBGrid7->setDataset(qryRepasse);
    DBGrid7->setColumns(kColunas);
    layout->addWidget(DBGrid7, 1);
    DBGrid7->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* imprimir = new QAction(QStringLiteral("Imprimir Fichas"), DBGrid7);
    imprimir->setObjectName(QStringLiteral("ImprimirFichas"));
    // Prints only the rows currently loaded, so the printout follows the filter and search text in
    // force.
    connect(imprimir, &QAction::triggered, this, [this] { SettlementPrints::imprimirFichas(window(), ctx, *qryRepasse); });
    DBGrid7->addAction(imprimir);

    // Only typing re-runs the query: the radio group is not connected, so a new filter choice
    // takes effect on the next keystroke or the next abrir.
    connect(edtBuscaCliente, &QLineEdit::textChanged, this, &TabFichas::carregar);
    connect(DBGrid7, &DataGrid::rowDoubleClicked, this, &TabFichas::abrirFicha);
    connect(DBGrid7, &DataGrid::enterPressed, this, &TabFichas::abrirFicha);
}

void TabFichas::abrir() { carregar(); }

QList<QWidget*> TabFichas::takesEnter() const { return {DBGrid7}; }

void TabFichas::carregar()
{
    const QString s = edtBuscaCliente->text();
    QStringList sql = {
        "select clientekit.codclientekit, clientekit.DtAberto, clientekit.CodLote, clientekit.codbloco, clientekit.numficha,",
        "clientekit.CodRotaVenda, cadrotavenda.Descricao, clientekit.codcli, cadcliente.cliente,",
        "clientekit.codrepresentante, cadfunc.nome, clientekit.vlrepasse, clientekit.emCobranca,clientekit.status ",
        " from clientekit",
        " inner join cadfunc on clientekit.codrepresentante = cadfunc.codfunc",
        " inner join cadcliente on clientekit.codcli = cadcliente.codcli",
        " inner join cadrotavenda on clientekit.CodRotaVenda = cadrotavenda.CodRotaVenda",
        " where clientekit.CodLote = " + ctx.code(),
    };
    // The default branch serves NomeCliente and any other index, filtering by customer name.
    switch (rgFiltroCliente->itemIndex()) {
    case Responsavel:
        sql << "and cadfunc.nome like " + sqlLike(s);
        break;
    case CodigoBloco: {
        // No digits typed yet: every card, as with an empty name.
        const QString bloco = SomenteNumeros(s);
        if (!bloco.isEmpty())
            sql << "and clientekit.codbloco = " + bloco;
        break;
    }
    default:
        sql << "and cadcliente.cliente like " + sqlLike(s);
    }
    // The dataset is closed before its SQL is replaced and reopened, so the grid shows only the
    // result of the new statement.
    qryRepasse->close();
    qryRepasse->setSql(sql);
    qryRepasse->open();
}

void TabFichas::abrirFicha()
{
    // Nothing to open when the query did not open or the filter matched no card.
    if (!qryRepasse->isActive() || qryRepasse->isEmpty())
        return;
    CollectionCard card;
    card.codbloco = qryRepasse->asInt(QStringLiteral("codbloco"));
    card.codcli = qryRepasse->asInt(QStringLiteral("codcli"));
    card.codrepresentante = qryRepasse->asInt(QStringLiteral("codrepresentante"));
    card.codlote = qryRepasse->asInt(QStringLiteral("CodLote"));
    card.numficha = qryRepasse->asInt(QStringLiteral("numficha"));
    card.cliente = qryRepasse->text(QStringLiteral("cliente"));

    // Receivables already posted for this customer, trip and sheet number; each row adds one line
    // to the warning, so two postings give two "Foi lançado o valor de … no dia …" lines followed
    // by "Não é possível editar.".
    Dataset anteriores;
    anteriores.setSql(QStringList {
        "select vlliq, dtfaturamento from contasreceber ",
        " where codcli=" + QString::number(card.codcli),
        " and codlote =" + QString::number(card.codlote),
        " and numficha = " + QString::number(card.numficha),
    });
    if (!anteriores.open())
        return;
    // The warning informs; the card's settlement opens all the same, and it is there that earlier
    // entries can be deleted.
    if (!anteriores.isEmpty()) {
        QString texto;
        for (anteriores.first(); !anteriores.eof(); anteriores.next())
            texto += "Foi lançado o valor de " + formatFloat(QStringLiteral("##,##0.00"), anteriores.asFloat(QStringLiteral("vlliq")))
                + " no dia " + anteriores.text(QStringLiteral("dtfaturamento")) + "\n";
        Messages::warning(texto + "Não é possível editar.", QStringLiteral("Atenção"));
    }
    // carregar re-runs the query and loses the cursor, so the row position is saved first; qMin
    // clamps it when the list got shorter, e.g. row 7 of a list that now has 7 rows moves to row
    // 6.
    const int linha = qryRepasse->recNo();
    // Blocks until the user leaves the card's settlement; the reload that follows shows whatever
    // was changed there.
    abreFicha(window(), card);
    carregar();
    qryRepasse->moveTo(qMin(linha, qryRepasse->recordCount() - 1));
    Q_EMIT ctx.balanceChanged();
}
