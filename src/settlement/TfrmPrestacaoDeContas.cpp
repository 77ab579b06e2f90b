/*
 * Settles one collection card (a pad). The user types the sold quantity on each pad line, and the
 * screen keeps totals of sold and returned goods, the client's commission and the amount due. The
 * user records payments against the pad, each showing what remains. Lines can be added as
 * exchanges or removed, and leaving with nothing received asks for a reason. Writes go through
 * CardSettlement, or a direct delete for lines. After each write the affected datasets reopen in
 * the order lines, totals, receivables, so totals and the remainder follow the database. alterou_
 * records that anything changed. abreFicha runs the screen modally and, on a change, emits
 * padSettled on the opener window's SettlementContext. Money and quantities are handled as integer
 * fixed-point values, not floating point.
 */
#include "settlement/TfrmPrestacaoDeContas.h"

#include "db/Dataset.h"
#include "db/FixedPoint.h"
#include "db/Format.h"
#include "db/Receivables.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "settlement/CardSettlement.h"
#include "settlement/SettlementTrip.h"
#include "settlement/TfrmTrocaBuscaProduto.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/FormUtils.h"
#include "ui/Messages.h"
#include "ui/RecordPage.h"
#include "ui/RightsCheck.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using FixedPoint::kCents;
using FixedPoint::kTenThousandths;

namespace {

// This pattern is used both by formatFloat and by the grids' money columns.
const QString kMoney = QStringLiteral("#,##0.00");
const QString kAtencao = QStringLiteral("Atenção");

const QList<GridColumn> kProdutos = {
    {QStringLiteral("DESCRIÇÃO"), QStringLiteral("descricao"), {}, 260},
    {QStringLiteral("QTDE"), QStringLiteral("qt"), {}, 60},
    {QStringLiteral("PREÇO"), QStringLiteral("punit"), kMoney, 70},
    {QStringLiteral("TOTAL"), QStringLiteral("vlliq"), kMoney, 75},
    {QStringLiteral("QT.VENDIDO"), QStringLiteral("qtvendido"), {}, 80},
    {QStringLiteral("QT.DEVOLVIDO"), QStringLiteral("qtdevolvido"), {}, 90},
    {QStringLiteral("VL.VENDIDO"), QStringLiteral("VlVendido"), kMoney, 85},
    {QStringLiteral("VL.DEVOLVIDO"), QStringLiteral("VlDevolvido"), kMoney, 90},
};
// This is the zero-based position of "QT.VENDIDO" in kProdutos. It must move with that column if
// the list changes.
constexpr int kColunaVendido = 4;

const QList<GridColumn> kRecebimentos = {
    {QStringLiteral("VIAGEM"), QStringLiteral("codlote"), {}, 60},
    {QStringLiteral("PAGAMENTO"), QStringLiteral("dtquitacao"), {}, 85},
    {QStringLiteral("VALOR"), QStringLiteral("vlliq"), kMoney, 85},
};

// A typed amount or quantity (Brazilian form) in units of 10^-decimals; nothing when it is not a
// number.
std::optional<qint64> lido(const QString& typed, int decimals)
{
    // With decimals 2, typed "12,34" comes out as 1234. Text readAmount cannot read gives nothing
    // rather than zero.
    const std::optional<QString> number = readAmount(typed);
    return number ? FixedPoint::parse(*number, decimals) : std::nullopt;
}

// The conversion to double happens only here, for display. All arithmetic stays in integer cents.
QString dinheiro(qint64 cents) { return formatFloat(kMoney, FixedPoint::toDouble(cents, kCents)); }

QLabel* valor(const char* name, const QString& caption, QWidget* parent)
{
    auto* label = valueLabel(name, caption, QStringLiteral("0,00"), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(90);
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    return label;
}

QLineEdit* campo(const char* name, QWidget* parent, bool rightAligned = false)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (rightAligned)
        edit->setAlignment(Qt::AlignRight);
    return edit;
}

QPushButton* botao(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Without this, a button in the dialog could become the default and be pressed by Enter typed
    // in a field.
    button->setAutoDefault(false);
    return button;
}

QAction* menu(QWidget* grid, const char* name, const QString& caption)
{
    // Every action added here appears in the grid's right-click menu, because the menu policy is
    // switched to the widget's actions.
    auto* action = new QAction(caption, grid);
    action->setObjectName(QString::fromLatin1(name));
    grid->addAction(action);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    return action;
}

}  // namespace

TfrmPrestacaoDeContas::TfrmPrestacaoDeContas(const CollectionCard& card, QWidget* parent)
    : TfrmModelo(parent)
    , card_(card)
{
    setObjectName(QStringLiteral("frmPrestacaoDeContas"));
    setWindowTitle(QStringLiteral("Prestação de Contas"));

    qryLista = new Dataset(this);
    qryLista->setObjectName(QStringLiteral("qryLista"));
    qryResultado = new Dataset(this);
    qryResultado->setObjectName(QStringLiteral("qryResultado"));
    qryListaContasReceber = new Dataset(this);
    qryListaContasReceber->setObjectName(QStringLiteral("qryListaContasReceber"));
    qryProduto = new Dataset(this);
    qryProduto->setObjectName(QStringLiteral("qryProduto"));

    // The queries open last, because atualizaTotais writes into labels that criaTela creates.
    criaCabecalho();
    criaTela();
    abreConsultas();
    resize(1000, 680);
}

void TfrmPrestacaoDeContas::criaCabecalho()
{
    const auto info = [this](const char* name, const QString& caption, const QString& text) {
        auto* label = new QLabel(caption, Panel1);
        auto* value = valueLabel(name, caption, text, Panel1);
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
        barLayout()->addWidget(label);
        barLayout()->addWidget(value);
        return value;
    };
    lblCliente = info("lblCliente", QStringLiteral("CLIENTE:"), card_.cliente);
    barLayout()->addSpacing(24);
    lblFicha = info("lblFicha", QStringLiteral("FICHA:"), QString::number(card_.numficha));
    barLayout()->addStretch(1);
    btnSair = botao("btnSair", QStringLiteral("Sair [ESC]"), Panel1);
    btnSair->setToolTip(QStringLiteral("SAIR [ESC]"));
    barLayout()->addWidget(btnSair);
    connect(btnSair, &QPushButton::clicked, this, &TfrmPrestacaoDeContas::btnSairClick);
}

void TfrmPrestacaoDeContas::criaTela()
{
    auto* layout = new QVBoxLayout(Panel2);

    DBGrid2 = new DataGrid(Panel2);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setAccessibleName(QStringLiteral("Produtos do bloco"));
    DBGrid2->setDataset(qryLista);
    DBGrid2->setColumns(kProdutos);
    DBGrid2->setTypedColumn(kColunaVendido, [this](int row, const QString& text) {
        // After the grid has closed its editor: recording re-reads the list under it.
        QMetaObject::invokeMethod(this, [this, row, text] { gravaQtVendido(row, text); }, Qt::QueuedConnection);
    });
    keepEnter(DBGrid2);
    // Enter on a row goes to enterNaLista, which either opens the sold cell or records the value
    // it already holds.
    connect(DBGrid2, &DataGrid::enterPressed, this, &TfrmPrestacaoDeContas::enterNaLista);
    connect(menu(DBGrid2, "actAdicionarItem", QStringLiteral("Adicionar Item")), &QAction::triggered, this,
            &TfrmPrestacaoDeContas::adicionarItem);
    connect(menu(DBGrid2, "actExcluirItem", QStringLiteral("Excluir Item")), &QAction::triggered, this,
            &TfrmPrestacaoDeContas::excluirItem);
    layout->addWidget(DBGrid2, 1);

    // Sold and returned, and the totals.
    auto* resumo = new QHBoxLayout;
    auto* venda = new QGroupBox(QStringLiteral("Processo de Venda:"), Panel2);
    auto* vendaGrid = new QGridLayout(venda);
    lblQtVendido = valor("lblQtVendido", QStringLiteral("Qt. Peças vendidas"), venda);
    lblVlVendido = valor("lblVlVendido", QStringLiteral("Valor Vendido:"), venda);
    placeWithCaption(vendaGrid, QStringLiteral("Qt. Peças:"), lblQtVendido, 0, 0);
    placeWithCaption(vendaGrid, QStringLiteral("Valor Vendido:"), lblVlVendido, 0, 1);
    auto* devolvidos = new QGroupBox(QStringLiteral("Produtos Devolvidos:"), Panel2);
    auto* devolvidosGrid = new QGridLayout(devolvidos);
    lblQtDevolvido = valor("lblQtDevolvido", QStringLiteral("Qt. Peças devolvidas"), devolvidos);
    lblVlDevolvido = valor("lblVlDevolvido", QStringLiteral("Valor Devolvido:"), devolvidos);
    placeWithCaption(devolvidosGrid, QStringLiteral("Qt. Peças:"), lblQtDevolvido, 0, 0);
    placeWithCaption(devolvidosGrid, QStringLiteral("Valor Devolvido:"), lblVlDevolvido, 0, 1);
    auto* totais = new QGroupBox(Panel2);
    auto* totaisGrid = new QGridLayout(totais);
    lblTotal = valor("lblTotal", QStringLiteral("Total"), totais);
    lblComissaoCliente = valor("lblComissaoCliente", QStringLiteral("Comissão do Cliente"), totais);
    lblReceber = valor("lblReceber", QStringLiteral("Total a Receber"), totais);
    placeWithCaption(totaisGrid, QStringLiteral("Total"), lblTotal, 0, 0);
    placeWithCaption(totaisGrid, QStringLiteral("Comissão do Cliente"), lblComissaoCliente, 0, 1);
    placeWithCaption(totaisGrid, QStringLiteral("Total a Receber"), lblReceber, 0, 2);
    resumo->addWidget(venda);
    resumo->addWidget(devolvidos);
    resumo->addWidget(totais, 1);
    layout->addLayout(resumo);

    // The payment, and the pad's receivables.
    auto* pagamento = new QHBoxLayout;
    auto* entrada = new QGroupBox(Panel2);
    auto* entradaGrid = new QGridLayout(entrada);
    dt1 = new DbDateEdit(entrada);
    dt1->setObjectName(QStringLiteral("dt1"));
    // The receipt date starts as today. btnInserirEntradaClick parses it again at the moment of
    // recording.
    dt1->setText(formatDate(QDate::currentDate()));
    edtValor = campo("edtValor", entrada, true);
    edtRepasse = campo("edtRepasse", entrada, true);
    // The remainder is shown, never typed. Only calculaRepasse fills it or clears it.
    edtRepasse->setReadOnly(true);
    edtRepasse->setFocusPolicy(Qt::NoFocus);
    btnInserirEntrada = botao("btnInserirEntrada", QStringLiteral("Lançar"), entrada);
    placeWithCaption(entradaGrid, QStringLiteral("Data de Recebimento"), dt1, 0, 0);
    placeWithCaption(entradaGrid, QStringLiteral("Valor Recebido"), edtValor, 0, 1);
    placeWithCaption(entradaGrid, QStringLiteral("Valor de Repasse"), edtRepasse, 0, 2);
    entradaGrid->addWidget(btnInserirEntrada, 1, 3);
    entradaGrid->setRowStretch(2, 1);
    // Leaving the amount field recalculates the remainder silently. Warnings come only from the
    // Lançar button.
    connect(edtValor, &QLineEdit::editingFinished, this, [this] { calculaRepasse(false); });
    connect(btnInserirEntrada, &QPushButton::clicked, this, &TfrmPrestacaoDeContas::btnInserirEntradaClick);

    auto* recebidos = new QGroupBox(QStringLiteral("VALOR RECEBIDO"), Panel2);
    auto* recebidosLayout = new QVBoxLayout(recebidos);
    DBGrid1 = new DataGrid(recebidos);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("VALOR RECEBIDO"));
    DBGrid1->setDataset(qryListaContasReceber);
    DBGrid1->setColumns(kRecebimentos);
    DBGrid1->setMinimumHeight(110);
    connect(menu(DBGrid1, "actExcluirLancamento", QStringLiteral("Excluir Lançamento")), &QAction::triggered, this,
            &TfrmPrestacaoDeContas::excluirLancamento);
    recebidosLayout->addWidget(DBGrid1);
    pagamento->addWidget(entrada, 3);
    pagamento->addWidget(recebidos, 2);
    layout->addLayout(pagamento);

    // The exchange panel, hidden until used.
    TorcaItens = new QGroupBox(QStringLiteral("Adicionar Item"), Panel2);
    TorcaItens->setObjectName(QStringLiteral("TorcaItens"));
    auto* trocaGrid = new QGridLayout(TorcaItens);
    edtProduto = campo("edtProduto", TorcaItens);
    lblProduto = new QLabel(TorcaItens);
    lblProduto->setObjectName(QStringLiteral("lblProduto"));
    lblProduto->setAccessibleName(QStringLiteral("Descrição do produto"));
    lblProduto->setMinimumWidth(240);
    edtquant = campo("edtquant", TorcaItens, true);
    edtPreco = campo("edtPreco", TorcaItens, true);
    btnOk = botao("btnOk", QStringLiteral("Ok"), TorcaItens);
    btnFechar = botao("btnFechar", QStringLiteral("Fechar"), TorcaItens);
    placeWithCaption(trocaGrid, QStringLiteral("Código Prod."), edtProduto, 0, 0);
    placeWithCaption(trocaGrid, QStringLiteral("Descrição"), lblProduto, 0, 1);
    placeWithCaption(trocaGrid, QStringLiteral("Quantidade:"), edtquant, 0, 2);
    placeWithCaption(trocaGrid, QStringLiteral("Preço:"), edtPreco, 0, 3);
    trocaGrid->addWidget(btnOk, 1, 4);
    trocaGrid->addWidget(btnFechar, 1, 5);
    connect(edtProduto, &QLineEdit::editingFinished, this, &TfrmPrestacaoDeContas::buscaProduto);
    connect(btnOk, &QPushButton::clicked, this, &TfrmPrestacaoDeContas::btnOkClick);
    connect(btnFechar, &QPushButton::clicked, this, &TfrmPrestacaoDeContas::btnFecharClick);
    // The panel starts hidden. buscaProduto ignores the code field while the panel is not visible.
    TorcaItens->hide();
    layout->addWidget(TorcaItens);

    // The reason for leaving a card with nothing received, hidden until asked for.
    pMotivo = new QGroupBox(QStringLiteral(" MOTIVO"), Panel2);
    pMotivo->setObjectName(QStringLiteral("pMotivo"));
    auto* motivoLayout = new QHBoxLayout(pMotivo);
    // Position 0 is "Não Cobrada" and position 1 is "Devolvida". motivoOk tests for index 1, so
    // the order of these entries matters.
    rgMotivo = new DbRadioGroup(QStringLiteral("Motivo"),
                                {{QStringLiteral("Não Cobrada"), QStringLiteral("N")},
                                 {QStringLiteral("Devolvida"), QStringLiteral("D")}},
                                2, pMotivo);
    rgMotivo->setObjectName(QStringLiteral("rgMotivo"));
    rgMotivo->setItemIndex(0);
    btnOkMotivo = botao("btnOkMotivo", QStringLiteral("OK"), pMotivo);
    btnFecharMotivo = botao("btnFecharMotivo", QStringLiteral("X"), pMotivo);
    btnFecharMotivo->setAccessibleDescription(QStringLiteral("Fecha o painel do motivo"));
    motivoLayout->addWidget(rgMotivo, 1);
    motivoLayout->addWidget(btnOkMotivo);
    motivoLayout->addWidget(btnFecharMotivo);
    connect(btnOkMotivo, &QPushButton::clicked, this, &TfrmPrestacaoDeContas::motivoOk);
    // "X" only hides the panel. The screen stays open, and Sair asks for the reason again.
    connect(btnFecharMotivo, &QPushButton::clicked, pMotivo, &QWidget::hide);
    pMotivo->hide();
    layout->addWidget(pMotivo);
}

// ---------------------------------------------------------------- lists and totals

void TfrmPrestacaoDeContas::abreConsultas()
{
    const QString bloco = SomenteNumeros(QString::number(card_.codbloco));
    // The line list takes the pad code as a digits-only literal, while the totals and the
    // receivables bind it as a parameter.
    qryLista->setSql(QStringList{"select * from cadblocoitens",
                                 "inner join cadprod on cadblocoitens.codprod = cadprod.codprod",
                                 "where codbloco = " + bloco, "order by cadblocoitens.codblocoitens"});
    // Pieces are summed: "Qt. Peças" is the number of pieces sold and returned.
    qryResultado->setSql(QStringList{
        "select sum(qtvendido) as qtvendido, sum(VlVendido) as vlvendido,",
        "sum(qtdevolvido) as qtdevolvido, sum(VlDevolvido) as VlDevolvido from cadblocoitens ",
        "where codbloco = :codbloco", "", "group by codbloco"});
    qryResultado->setParam(QStringLiteral("codbloco"), card_.codbloco);
    qryListaContasReceber->setSql(
        QStringList{"select * from contasreceber", "where codbloco = :codbloco", "order by codrec"});
    qryListaContasReceber->setParam(QStringLiteral("codbloco"), card_.codbloco);

    // The order is lines, then totals (which set totaisOk_), then receivables.
    qryLista->open();
    atualizaResultado();
    qryListaContasReceber->open();
    FormataCamposValor(this);
}

void TfrmPrestacaoDeContas::atualizaLista(int keepCodblocoitens)
{
    qryLista->close();
    qryLista->open();
    // A key of zero or less skips the relocation, which leaves the cursor wherever the reopen puts
    // it. excluirItem calls it this way because its line is gone.
    if (keepCodblocoitens > 0)
        qryLista->locate(QStringLiteral("codblocoitens"), keepCodblocoitens);
    FormataCamposValor(this);
}

void TfrmPrestacaoDeContas::atualizaResultado()
{
    qryResultado->close();
    // This is the only place totaisOk_ can become true again, so a later successful read clears an
    // earlier failure. atualizaTotais may still set it back to false.
    totaisOk_ = qryResultado->open();
    atualizaTotais();
}

void TfrmPrestacaoDeContas::atualizaTotais()
{
    const auto soma = [this](const char* field, int decimals) -> qint64 {
        // The query groups by codbloco, so a pad without lines returns no row at all rather than
        // zeros.
        if (!qryResultado->isActive() || qryResultado->isEmpty())
            return 0;  // a pad without lines has sold nothing
        // A null or unreadable sum also counts as 0.
        return FixedPoint::fromValue(qryResultado->value(QString::fromLatin1(field)), decimals).value_or(0);
    };
    const qint64 vendido = soma("vlvendido", kCents);
    // The "0" pattern shows whole pieces, although the sum is read to the ten-thousandth.
    lblQtVendido->setText(formatFloat(QStringLiteral("0"), FixedPoint::toDouble(soma("qtvendido", kTenThousandths), kTenThousandths)));
    lblVlVendido->setText(dinheiro(vendido));
    lblQtDevolvido->setText(
        formatFloat(QStringLiteral("0"), FixedPoint::toDouble(soma("qtdevolvido", kTenThousandths), kTenThousandths)));
    lblVlDevolvido->setText(dinheiro(soma("VlDevolvido", kCents)));

    lblTotal->setText(dinheiro(vendido));
    const CardSettlement::Commission c = CardSettlement::comissao(vendido);
    if (c.failed)
        totaisOk_ = false;  // no payment is written on a commission that could not be read
    // These three fields keep the figures calculaRepasse subtracts from. TotalReceberFicha is in
    // cents.
    ValorVendidoFicha = vendido;
    ComissaoClienteFicha = c.commission;
    TotalReceberFicha = c.due;
    lblReceber->setText(dinheiro(TotalReceberFicha));
    lblComissaoCliente->setText(dinheiro(ComissaoClienteFicha));
}

bool TfrmPrestacaoDeContas::atualizaRecebimentos()
{
    // The current receivable is remembered before the reopen and found again afterwards. If it was
    // deleted, the locate finds nothing.
    const int rec = qryListaContasReceber->isActive() && !qryListaContasReceber->isEmpty()
                        ? qryListaContasReceber->asInt(QStringLiteral("codrec"))
                        : 0;
    qryListaContasReceber->close();
    const bool ok = qryListaContasReceber->open();
    if (ok && rec > 0)
        qryListaContasReceber->locate(QStringLiteral("codrec"), rec);
    FormataCamposValor(this);
    // A failed reopen is passed on; calculaRepasse stops on it.
    return ok;
}

// ---------------------------------------------------------------- sold quantities

void TfrmPrestacaoDeContas::enterNaLista(int row)
{
    // The row comes from the grid and may no longer exist after a reopen, so it is checked against
    // the current count.
    if (!qryLista->isActive() || row < 0 || row >= qryLista->recordCount())
        return;
    qryLista->moveTo(row);
    if (qryLista->isNull(QStringLiteral("qtvendido")))
        DBGrid2->editTypedCell();  // nothing typed yet: the cell opens for it
    else
        gravaQtVendido(row, qryLista->text(QStringLiteral("qtvendido")));
}

void TfrmPrestacaoDeContas::gravaQtVendido(int row, const QString& typed)
{
    if (!qryLista->isActive() || row < 0 || row >= qryLista->recordCount())
        return;
    qryLista->moveTo(row);
    Messages::plain(qryLista->text(QStringLiteral("codprod")) + " - " + qryLista->text(QStringLiteral("descricao")));

    const int linha = qryLista->asInt(QStringLiteral("codblocoitens"));
    const auto ler = [this](const char* field, int decimals) {
        return FixedPoint::fromValue(qryLista->value(QString::fromLatin1(field)), decimals).value_or(0);
    };
    // The typed text is checked against the line's quantity, unit price and net value, each read
    // in the units CardSettlement expects. Null fields are read as 0.
    const CardSettlement::SoldResult r = CardSettlement::vendido(
        typed, ler("qt", kTenThousandths), ler("punit", kTenThousandths), ler("vlliq", kCents));
    if (r.refusal != CardSettlement::SoldRefusal::None) {
        Messages::warning(CardSettlement::refusalMessage(r.refusal), kAtencao);
        DBGrid2->setFocus();
        return;
    }
    qint64 excesso = 0;
    // On a refused write nothing is reopened and alterou_ is not set. excesso reports how far the
    // pad's payments now exceed the amount due.
    if (!CardSettlement::gravaVendido(card_.codbloco, linha, r.sale, &excesso))
        return;
    alterou_ = true;
    // The list is reopened on the same line, which makes the recNo test below refer to the line
    // just recorded.
    atualizaLista(linha);
    atualizaResultado();
    atualizaRecebimentos();
    avisaExcesso(excesso);

    // recNo counts from zero. With 5 lines, recording row 4 gives 4 >= 4, so focus goes to the
    // receipt date; recording row 2 moves on to row 3.
    if (qryLista->recNo() >= qryLista->recordCount() - 1) {
        dt1->setFocus();
    } else {
        qryLista->next();
        DBGrid2->setFocus();
    }
}

// ---------------------------------------------------------------- payment

std::optional<qint64> TfrmPrestacaoDeContas::calculaRepasse(bool reportErrors)
{
    // The receivables are read again first, so payments recorded from another desk count in the
    // remainder.
    if (!atualizaRecebimentos())
        return std::nullopt;
    const Money pago = readMoney(edtValor->text());
    if (!pago.cents) {
        // An unreadable amount clears any old remainder, so a stale figure is never shown next to
        // new input.
        edtRepasse->clear();
        if (reportErrors)
            Messages::warning(pago.refusal, kAtencao);
        return std::nullopt;
    }
    // What was already paid on the pad, to the 1/10000 the column holds, then what is paid now.
    qint64 recebido = 0;
    const int vlliq = qryListaContasReceber->fieldIndex(QStringLiteral("vlliq"));
    const int quitacao = qryListaContasReceber->fieldIndex(QStringLiteral("dtquitacao"));
    for (int r = 0; r < qryListaContasReceber->recordCount(); ++r) {
        // Rows with no payment date are skipped. This leaves out the open remainder row, which is
        // what is still owed, not what was paid.
        if (qryListaContasReceber->valueAt(r, quitacao).isNull())
            continue;
        recebido += FixedPoint::fromValue(qryListaContasReceber->valueAt(r, vlliq), kTenThousandths).value_or(0);
    }
    // All terms are brought to 1/10000 before subtracting, and the result is rounded back to
    // cents. Due 15000 cents becomes 1500000, minus 500000 already received, minus 3000 cents
    // typed (300000), leaves 700000; divided by 100 that is 7000 cents, or 70,00. A negative
    // result means overpayment.
    const qint64 restante = FixedPoint::divideRounded(__int128(TotalReceberFicha) * 100 - recebido - *pago.cents * 100, 100);
    edtRepasse->setText(dinheiro(restante));
    return restante;
}

void TfrmPrestacaoDeContas::btnInserirEntradaClick()
{
    if (!totaisOk_)
        return;  // the totals could not be read; the database's message was shown
    // The checks run in this order: readable totals, the user's right, a readable non-negative
    // remainder, a valid date, then the sales account. Each one stops before anything is written.
    if (!Rights::check(Rights::ReceberPagamento))
        return;
    const std::optional<qint64> restante = calculaRepasse(true);
    if (!restante)
        return;
    if (*restante < 0) {
        Messages::information(QStringLiteral("Valor de repasse negativo, verifique o valor pago informado."), kAtencao);
        return;
    }
    const QDate data = parseDate(dt1->text());
    if (!data.isValid()) {
        Messages::warning(conversionErrorMessage(dt1->text(), true), kAtencao);
        return;
    }
    // qryEu is reused for several unrelated queries on this screen, so it is closed and given new
    // SQL each time.
    qryEu->close();
    qryEu->setSql(QStringList{"select contavendamerc from cadparametos",
                              "where codfilial = " + SomenteNumeros(Session::CodFilialAtual)});
    if (!qryEu->open())
        return;
    if (qryEu->isEmpty() || qryEu->isNull(QStringLiteral("contavendamerc"))) {
        qryEu->close();
        Messages::information(QStringLiteral("Informe a conta de venda de mercadoria na rotian de parametros"), kAtencao);
        return;
    }
    CardSettlement::Payment p;
    p.card = card_;
    p.codconta = qryEu->text(QStringLiteral("contavendamerc"));
    qryEu->close();
    // calculaRepasse has just accepted this text, so the value_or(0) fallback is not reached in
    // practice.
    p.pago = readMoney(edtValor->text()).cents.value_or(0);
    p.dataPagamento = data;
    // What is still owed is read again by the write, under lock: another desk may have paid meanwhile.
    const CardSettlement::Result r = CardSettlement::lancar(p);
    // Unknown counts as a change because the write may have reached the database. Failed shows
    // nothing here. Every other outcome shows its message.
    if (r.outcome == CardSettlement::Outcome::Written || r.outcome == CardSettlement::Outcome::Unknown)
        alterou_ = true;
    else if (r.outcome != CardSettlement::Outcome::Failed)
        Messages::information(CardSettlement::resultMessage(r), kAtencao);
    // The list is reread whatever the outcome, so it always shows what the database holds.
    atualizaRecebimentos();
}

void TfrmPrestacaoDeContas::excluirLancamento()
{
    if (!qryListaContasReceber->isActive() || qryListaContasReceber->isEmpty())
        return;
    if (!Rights::check(Rights::ExcluirLancamentoPrestacao))
        return;
    // The open remainder is what the customer still owes: it goes only with the payment that left it.
    if (qryListaContasReceber->isNull(QStringLiteral("dtquitacao"))) {
        Messages::information(CardSettlement::resultMessage({CardSettlement::Outcome::IsRemainder, 0}), kAtencao);
        return;
    }
    if (!Messages::question(QStringLiteral("Deseja Excluir?"), kAtencao))
        return;
    // The receivable deleted is the current row of the payments grid.
    const CardSettlement::Result r = CardSettlement::excluirPagamento(
        card_.codbloco, qryListaContasReceber->value(QStringLiteral("codrec")).toLongLong());
    if (r.outcome == CardSettlement::Outcome::Written || r.outcome == CardSettlement::Outcome::Unknown)
        alterou_ = true;
    else if (r.outcome != CardSettlement::Outcome::Failed)
        Messages::information(CardSettlement::resultMessage(r), kAtencao);
    atualizaRecebimentos();
    // The remainder is refreshed only when an amount is typed, and without warnings.
    if (!edtValor->text().trimmed().isEmpty())
        calculaRepasse(false);
}

// ---------------------------------------------------------------- exchanges

void TfrmPrestacaoDeContas::adicionarItem()
{
    TorcaItens->show();
    TorcaItens->raise();
    edtProduto->setFocus();
}

void TfrmPrestacaoDeContas::buscaProduto()
{
    // Leaving the code for "Fechar" closes the panel without a search.
    if (buscando_ || !TorcaItens->isVisible() || QApplication::focusWidget() == btnFechar)
        return;
    const QString code = edtProduto->text().trimmed();
    // When the same code was already found, no new lookup runs, so any quantity or price the user
    // changed is kept.
    if (!code.isEmpty() && code == produtoAchado_)
        return;
    buscando_ = true;
    if (!achaProduto(code)) {
        // The chooser runs only when the code found no product. The chosen code is written back
        // and looked up, which sets produtoAchado_ so the next editingFinished skips the search.
        TfrmTrocaBuscaProduto::escolheProduto(this, [this](int codprod) {
            edtProduto->setText(QString::number(codprod));
            achaProduto(edtProduto->text());
        });
    }
    buscando_ = false;
}

bool TfrmPrestacaoDeContas::achaProduto(const QString& code)
{
    // The state is cleared before the query, so after a failed lookup no earlier product still
    // counts as found.
    produtoAchado_.clear();
    lblProduto->clear();
    qryProduto->close();
    qryProduto->setSql(QStringList{"select codprod, descricao, punit, psugestao from cadprod",
                                   " where codprod = " + SomenteNumeros(code.isEmpty() ? QStringLiteral("0") : code)});
    if (!qryProduto->open() || qryProduto->isEmpty())
        return false;
    produtoAchado_ = code.trimmed();
    lblProduto->setText(qryProduto->text(QStringLiteral("descricao")));
    // A found product resets quantity to 1 and price to its punit, replacing anything typed
    // before.
    edtquant->setText(QStringLiteral("1"));
    edtPreco->setText(formatFloat(kMoney, qryProduto->asFloat(QStringLiteral("punit"))));
    return true;
}

void TfrmPrestacaoDeContas::btnOkClick()
{
    const QString code = edtProduto->text().trimmed();
    if (code.isEmpty() || code == QLatin1String("0")) {
        Messages::information(QStringLiteral("Informe o Produto"), kAtencao);
        return;
    }
    // A code typed without leaving the field has not been looked up yet, so it is looked up here
    // before adding.
    if (code != produtoAchado_ && !achaProduto(code)) {
        Messages::information(QStringLiteral("Informe o Produto"), kAtencao);
        return;
    }
    const QString quant = edtquant->text().trimmed();
    const std::optional<qint64> quantidade = lido(quant, kTenThousandths);
    // "0" or "-2" gets "Informe a Quantidade". Text that cannot be read, such as "abc", falls
    // through to the conversion error below.
    if (quant.isEmpty() || (quantidade && *quantidade <= 0)) {
        Messages::information(QStringLiteral("Informe a Quantidade"), kAtencao);
        return;
    }
    if (!quantidade) {
        Messages::warning(conversionErrorMessage(quant, false), kAtencao);
        return;
    }
    const std::optional<qint64> preco = lido(edtPreco->text(), kTenThousandths);
    // A price of zero is accepted; only unreadable or negative prices are refused.
    if (!preco || *preco < 0) {
        Messages::warning(conversionErrorMessage(edtPreco->text(), false), kAtencao);
        return;
    }
    CardSettlement::Exchange e;
    e.card = card_;
    e.codprod = qryProduto->asInt(QStringLiteral("codprod"));
    e.quantidade = *quantidade;
    e.preco = *preco;
    if (!qryProduto->isNull(QStringLiteral("psugestao")))
        e.prsugerido = FixedPoint::fromValue(qryProduto->value(QStringLiteral("psugestao")), kTenThousandths);
    // The new line's key is remembered, so excluirItem removes it without asking. This set lives
    // only as long as this screen, so lines added in an earlier opening are treated as pad lines.
    const std::optional<int> linha = CardSettlement::adicionaTroca(e);
    if (!linha)
        return;
    alterou_ = true;
    trocasAdicionadas_.insert(*linha);
    atualizaLista(*linha);
    atualizaResultado();
    edtProduto->clear();
    edtquant->clear();
    edtPreco->clear();
    lblProduto->clear();
    produtoAchado_.clear();
    TorcaItens->hide();
    DBGrid2->setFocus();
}

void TfrmPrestacaoDeContas::btnFecharClick()
{
    TorcaItens->hide();
    // The code, description and produtoAchado_ are kept. Reopening the panel with the same code
    // therefore skips the lookup.
    edtquant->clear();
}

void TfrmPrestacaoDeContas::excluirItem()
{
    if (!qryLista->isActive() || qryLista->isEmpty())
        return;
    const int linha = qryLista->asInt(QStringLiteral("codblocoitens"));
    // A line the pad carried is consigned goods: it goes only when the user says so.
    if (!trocasAdicionadas_.contains(linha)
        && !Messages::question(QStringLiteral("O produto %1 faz parte do bloco. Deseja Excluir?")
                                   .arg(qryLista->text(QStringLiteral("descricao"))),
                               kAtencao, true))
        return;
    qryEu->close();
    // The line is deleted directly, not through CardSettlement. The remainder is rebuilt
    // separately below.
    qryEu->setSql("delete from cadblocoitens where codblocoitens = " + SomenteNumeros(QString::number(linha)));
    if (!qryEu->execSql())
        return;
    alterou_ = true;
    trocasAdicionadas_.remove(linha);
    atualizaLista();
    atualizaResultado();
    // The pad sold less: what it still owes follows.
    qint64 excesso = 0;
    // The excess warning appears only when the rebuild succeeded.
    if (CardSettlement::refazRestante(card_.codbloco, &excesso))
        avisaExcesso(excesso);
    atualizaRecebimentos();
}

void TfrmPrestacaoDeContas::avisaExcesso(qint64 excesso)
{
    // Zero or a negative excess stays silent.
    if (excesso > 0)
        Messages::information(QStringLiteral("Os pagamentos do bloco passam do valor a receber em %1: exclua o pagamento a mais.")
                                  .arg(dinheiro(excesso)),
                              kAtencao);
}

// ---------------------------------------------------------------- leaving

void TfrmPrestacaoDeContas::btnSairClick()
{
    // Leaving depends on what the pad's active receivables add up to, compared with what the
    // database says is due.
    const QString bloco = SomenteNumeros(QString::number(card_.codbloco));
    qryEu->close();
    qryEu->setSql(QStringList{"select ifnull(sum(vlliq),0)as vlliq,",
                              "ifnull((select d.devido from " + Receivables::padDue("codbloco = " + bloco) + " d), 0) as devido",
                              "from contasreceber",
                              "where codbloco = " + bloco, "and " + Receivables::isPadRow("contasreceber"),
                              "and " + Receivables::isActive("contasreceber")});
    if (!qryEu->open())
        return;
    // Compared to the cent: what the pad's receivables add up to against the amount due as the
    // database holds it. Undoing the last payment always brings them back in step.
    const qint64 soma = FixedPoint::fromValue(qryEu->value(QStringLiteral("vlliq")), kCents).value_or(0);
    const qint64 devido = FixedPoint::fromValue(qryEu->value(QStringLiteral("devido")), kCents).value_or(0);
    qryEu->close();
    // A sum of zero means nothing was received, which leads to the reason panel. A nonzero sum
    // closes the screen only when it matches the amount due to the cent.
    if (soma != 0) {
        if (soma != devido) {
            Messages::information(QStringLiteral("A soma das Parcelas é maior que o valor vendido"), kAtencao);
            return;
        }
        close();
        return;
    }
    pMotivo->show();
    pMotivo->raise();
    rgMotivo->setFocus();
}

void TfrmPrestacaoDeContas::motivoOk()
{
    // Index 1 ("Devolvida") needs confirmation; if the user declines, the panel hides and the
    // screen stays open. Any other choice closes at once.
    if (rgMotivo->itemIndex() == 1) {
        if (Messages::question(QStringLiteral("Devolução total?"), kAtencao))
            close();
        else
            pMotivo->hide();
        return;
    }
    close();
}

bool TfrmPrestacaoDeContas::screenKeyPress(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    // Esc in a cell being typed gives the cell up; elsewhere it leaves.
    if (DBGrid2->isTyping())
        return false;
    // Esc goes through the Sair button, so it faces the same receivables check and cannot leave
    // around it.
    btnSair->click();
    return true;
}

// ---------------------------------------------------------------- opening

void TfrmPrestacaoDeContas::abreFicha(QWidget* opener, const CollectionCard& card)
{
    QPointer<TfrmPrestacaoDeContas> screen = new TfrmPrestacaoDeContas(card, opener);
    bool alterou = false;
    // The flag is read while the screen still exists, as the dialog finishes. The local alterou is
    // captured by reference and stays valid because exec() blocks until then.
    connect(screen, &QDialog::finished, screen, [&alterou, s = screen.data()] { alterou = s->alterou(); });
    screen->exec();
    delete screen.data();  // null when it already freed itself
    // Nothing is announced without a change or without an opener to search from.
    if (!alterou || !opener)
        return;
    // The search covers the opener's whole top-level window. When that window is a
    // TfrmPrestaContasDireto, it finds the context that screen parented to itself, so its tabs can
    // react.
    if (auto* context = opener->window()->findChild<SettlementContext*>())
        Q_EMIT context->padSettled();
}
