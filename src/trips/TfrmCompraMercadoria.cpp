/*
 * Records a goods purchase order. "Novo" writes an empty pedcompra row at once so that its numped
 * exists, and each item line is inserted into pedcompraitens under that number as soon as it is
 * entered. numped_ is the shared state: while it is empty no order is open, and every handler
 * except Novo returns at once; Salvar and Cancelar clear it only after StockMoves succeeds. The
 * scratch dataset qryEu serves every lookup, insert and delete in turn, so each use closes it and
 * sets new SQL first. Leaving the supplier or product code box looks it up, and leaving "Preço"
 * adds the line.
 */
#include "trips/TfrmCompraMercadoria.h"

#include "db/Dataset.h"
#include "db/FixedPoint.h"
#include "db/Format.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "registry/TfrmBuscaFornecedor.h"
#include "registry/TfrmBuscaProduto.h"
#include "trips/StockMoves.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/FieldExitCheck.h"
#include "ui/FormUtils.h"
#include "ui/Messages.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace {

// Grid columns over the joined item query: descricao comes from cadprod through the join in
// mostraItens, and the other fields come from pedcompraitens.
const QList<GridColumn> kColunasItens = {
    {"CÓDIGO", "codprod", {}, 70},
    {"DESCRIÇÃO", "descricao", {}, 300},
    {"QTDE", "qtde", {}, 80},
    {"PREÇO", "vlunit", {}, 90},
    {"TOTAL", "vltotal", {}, 100},
};

void aviso(const QString& text) { Messages::information(text, QStringLiteral("Atenção")); }

// A code box left empty counts as code 0.
QString codigoDa(QLineEdit* box)
{
    // Writing "0" back shows the user the code the lookup used, and it keeps the query from
    // getting an empty value after the equals sign.
    if (box->text().trimmed().isEmpty())
        box->setText(QStringLiteral("0"));
    return SomenteNumeros(box->text());
}

// A typed amount that is a number above zero, as SQL number text; nothing for an empty box, zero,
// a negative number or text that is not a number.
std::optional<QString> positivo(const QLineEdit* box)
{
    const std::optional<QString> n = readAmount(box->text());
    if (!n || !StockMoves::isPositive(*n))
        return std::nullopt;
    return n;
}

}  // namespace

TfrmCompraMercadoria::TfrmCompraMercadoria(QWidget* parent)
    : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmCompraMercadoria"));
    setWindowTitle(QStringLiteral("Compra de Mercadoria"));

    // Buttons go on the Panel1 bar in the order they are made, and the stretch before Sair pushes
    // it to the far end. autoDefault is off so that Enter in a box does not click a button.
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, Panel1);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        barLayout()->addWidget(b);
        return b;
    };
    btnNovo = button("btnNovo", QStringLiteral("Novo"));
    btnSalvar = button("btnSalvar", QStringLiteral("Salvar"));
    btnCancelar = button("btnCancelar", QStringLiteral("Cancelar"));
    barLayout()->addStretch(1);
    btnSair = button("btnSair", QStringLiteral("Sair [ESC]"));

    qryPedido = new Dataset(this);
    qryPedido->setObjectName(QStringLiteral("qryPedido"));
    // Sets the table and key the dataset writes to, which lets append and post in Novo insert a
    // pedcompra row and read back its numped.
    qryPedido->setUpdateTarget(QStringLiteral("pedcompra"), QStringLiteral("numped"));
    qryItens = new Dataset(this);
    qryItens->setObjectName(QStringLiteral("qryItens"));

    buildContent();

    connect(btnNovo, &QPushButton::clicked, this, &TfrmCompraMercadoria::btnNovoClick);
    connect(btnSalvar, &QPushButton::clicked, this, &TfrmCompraMercadoria::btnSalvarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmCompraMercadoria::btnCancelarClick);
    connect(btnSair, &QPushButton::clicked, this, &QWidget::close);
    // Esc clicks Sair, which Novo disables while an order is open.
    functionKeys().map(Qt::Key_Escape, btnSair);

    // The date defaults to today. Until Novo, only Novo and Sair work and the entry area is
    // disabled.
    edtDtCompra->setText(formatDate(QDate::currentDate()));
    btnSalvar->setEnabled(false);
    btnCancelar->setEnabled(false);
    editando(false);
    resize(760, 500);
}

void TfrmCompraMercadoria::buildContent()
{
    auto* layout = new QVBoxLayout(Panel2);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    // Each box under its caption; the caption is the box's buddy, so it is found and announced by it.
    auto place = [grid](const QString& caption, QWidget* box, int row, int column, int span = 1) {
        auto* label = new QLabel(caption);
        label->setBuddy(box);
        // Captions take even grid rows and their boxes the odd row below. For example, logical row
        // 1 puts "Cód. Produto" in grid row 2 and its box in row 3, the row btnInserir joins at
        // column 4.
        grid->addWidget(label, 2 * row, column, 1, span, Qt::AlignBottom);
        grid->addWidget(box, 2 * row + 1, column, 1, span);
    };
    auto edit = [](const char* name, bool readOnly = false) {
        auto* e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        // Read-only boxes (supplier name, description) take no focus, so Tab passes over them;
        // only the lookups fill them.
        if (readOnly)
            e->setFocusPolicy(Qt::NoFocus);
        return e;
    };

    edtCodFornecedor = edit("edtCodFornecedor");
    edtFornecedor = edit("edtFornecedor", true);
    edtDtCompra = new DbDateEdit;
    edtDtCompra->setObjectName(QStringLiteral("edtDtCompra"));
    edtCodProduto = edit("edtCodProduto");
    edtDescricao = edit("edtDescricao", true);
    edtQtde = edit("edtQtde");
    edtPreco = edit("edtPreco");
    for (QLineEdit* e : {edtQtde, edtPreco})
        e->setAlignment(Qt::AlignRight);

    place(QStringLiteral("Cód. Fornecedor"), edtCodFornecedor, 0, 0);
    place(QStringLiteral("Fornecedor"), edtFornecedor, 0, 1, 3);
    place(QStringLiteral("Dt. Compra"), edtDtCompra, 0, 4);
    place(QStringLiteral("Cód. Produto"), edtCodProduto, 1, 0);
    place(QStringLiteral("Descrição"), edtDescricao, 1, 1);
    place(QStringLiteral("Qtde"), edtQtde, 1, 2);
    place(QStringLiteral("Preço"), edtPreco, 1, 3);
    btnInserir = new QPushButton(QStringLiteral("Inserir"));
    btnInserir->setObjectName(QStringLiteral("btnInserir"));
    btnInserir->setAutoDefault(false);
    // Clicking it must not take the focus from "Preço": leaving "Preço" adds the line too, and the
    // click would then add it a second time over the emptied boxes.
    btnInserir->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(btnInserir, 3, 4);
    // Column 1, which holds the supplier name and the description, takes the spare width.
    grid->setColumnStretch(1, 1);

    grdItens = new DataGrid;
    grdItens->setObjectName(QStringLiteral("grdItens"));
    grdItens->setAccessibleName(QStringLiteral("Itens da compra"));
    grdItens->setDataset(qryItens);
    grdItens->setColumns(kColunasItens);
    actExcluirLancamento = new QAction(QStringLiteral("Excluir Lançamento"), grdItens);
    actExcluirLancamento->setObjectName(QStringLiteral("actExcluirLancamento"));
    grdItens->addAction(actExcluirLancamento);
    // The action appears as the grid's right-click menu.
    grdItens->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(grdItens, 1);

    auto* rodape = new QHBoxLayout;
    rodape->addStretch(1);
    auto* caption = new QLabel(QStringLiteral("Total"));
    lblTotal = new QLabel(QStringLiteral("0,00"));
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setAccessibleName(QStringLiteral("Total"));
    lblTotal->setMinimumWidth(110);
    lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caption->setBuddy(lblTotal);
    rodape->addWidget(caption);
    rodape->addWidget(lblTotal);
    layout->addLayout(rodape);

    // Lookups run when focus leaves the code boxes; returning true never holds the focus there.
    FieldExitCheck::attach(edtCodFornecedor, [this] {
        fornecedorSaiu();
        return true;
    });
    FieldExitCheck::attach(edtCodProduto, [this] {
        produtoSaiu();
        return true;
    });
    // Leaving "Preço" adds the line; with nothing typed for a line (a line just added, the boxes
    // passed through) there is nothing to add and nothing to refuse.
    FieldExitCheck::attach(edtPreco, [this] {
        if (!edtCodProduto->text().isEmpty() || !edtQtde->text().isEmpty() || !edtPreco->text().isEmpty())
            btnInserirClick();
        return true;
    });
    connect(btnInserir, &QPushButton::clicked, this, &TfrmCompraMercadoria::btnInserirClick);
    connect(actExcluirLancamento, &QAction::triggered, this, &TfrmCompraMercadoria::excluirLancamentoClick);
}

void TfrmCompraMercadoria::editando(bool on)
{
    // The read-only boxes are included too, so the whole entry area greys out between orders.
    for (QWidget* w : std::initializer_list<QWidget*>{edtCodFornecedor, edtFornecedor, edtDtCompra, edtCodProduto,
                                                      edtDescricao, edtQtde, edtPreco, btnInserir, grdItens})
        w->setEnabled(on);
}

void TfrmCompraMercadoria::btnNovoClick()
{
    qryPedido->close();
    // where 0=1 opens an empty result with pedcompra's columns, which is enough for append to add
    // a row. post then writes it, so the order number exists before any line is inserted.
    qryPedido->setSql(QStringLiteral("select * from pedcompra where 0=1"));
    // On any failure, numped_ and the buttons stay as they were.
    if (!qryPedido->open() || !qryPedido->append() || !qryPedido->post())
        return;
    numped_ = qryPedido->value(QStringLiteral("numped")).toString();
    // Puts the posted row back into edit; Salvar and Cancelar later drop that edit with cancel.
    qryPedido->edit();

    btnCancelar->setEnabled(true);
    btnSalvar->setEnabled(true);
    btnNovo->setEnabled(false);
    btnSair->setEnabled(false);
    for (QLineEdit* e : {edtCodFornecedor, edtCodProduto, edtFornecedor, edtPreco, edtQtde})
        e->clear();
    edtDescricao->clear();
    editando(true);
    // With the new number, the grid shows the order's lines (none yet) and the total reads zero.
    mostraItens();
    edtCodFornecedor->setFocus();
}

void TfrmCompraMercadoria::fornecedorSaiu()
{
    if (numped_.isEmpty())
        return;
    qryEu->close();
    qryEu->setSql("select * from cadfornec where codfornec = " + codigoDa(edtCodFornecedor));
    if (!qryEu->open())
        return;
    if (!qryEu->isEmpty()) {
        edtFornecedor->setText(qryEu->text(QStringLiteral("fornecedor")));
        return;
    }
    // Not found: the box goes back to 0, which Salvar refuses until a real supplier is typed or
    // picked.
    edtCodFornecedor->setText(QStringLiteral("0"));
    edtFornecedor->clear();
    if (!Messages::question(QStringLiteral("Localizar um Fornecedor?")))
        return;
    // A pick fills both boxes directly, without another lookup.
    TfrmBuscaFornecedor::escolheFornecedor(this, [this](const FornecedorEscolhido& f) {
        edtCodFornecedor->setText(QString::number(f.codfornec));
        edtFornecedor->setText(f.fornecedor);
    });
}

void TfrmCompraMercadoria::produtoSaiu()
{
    if (numped_.isEmpty())
        return;
    qryEu->close();
    qryEu->setSql("select * from cadprod where codprod = " + codigoDa(edtCodProduto));
    if (!qryEu->open())
        return;
    if (!qryEu->isEmpty()) {
        edtDescricao->setText(qryEu->text(QStringLiteral("descricao")));
        // Price defaults to the product's pcusto and quantity to 1; both can be changed before
        // leaving "Preço".
        edtPreco->setText(formatFloat(QStringLiteral("#,##0.00"), qryEu->asFloat(QStringLiteral("pcusto"))));
        edtQtde->setText(QStringLiteral("1"));
        return;
    }
    edtCodProduto->setText(QStringLiteral("0"));
    edtDescricao->clear();
    if (!Messages::question(QStringLiteral("Localizar um Produto?")))
        return;
    // The product picked goes into "Cód. Produto" and is looked up as if typed there.
    TfrmBuscaProduto::escolheProduto(this, [this](int codprod) {
        edtCodProduto->setText(QString::number(codprod));
        // Run again on the picked code, the lookup now finds the product and fills description,
        // price and quantity.
        produtoSaiu();
    });
}

void TfrmCompraMercadoria::btnInserirClick()
{
    if (numped_.isEmpty())
        return;
    // Checks run in the order quantity, price, product, date, so only the first problem found is
    // reported.
    const std::optional<QString> qtde = positivo(edtQtde);
    if (!qtde) {
        aviso(QStringLiteral("Informe a quantidade"));
        return;
    }
    // A price is money: a negative one or one with a third decimal is refused with its reason.
    const Money lido = readMoney(edtPreco->text());
    // Empty text, zero, or text that reads neither as money nor as a number (e.g. "abc") all get
    // "Informe o preço". Text that is a number but not acceptable money falls through to the
    // refusal below.
    if (edtPreco->text().trimmed().isEmpty() || lido.cents == 0 || (!lido.cents && !readAmount(edtPreco->text()))) {
        aviso(QStringLiteral("Informe o preço"));
        return;
    }
    if (!lido.cents) {
        aviso(lido.refusal);
        return;
    }
    const std::optional<QString> preco = FixedPoint::toSql(*lido.cents, FixedPoint::kCents);
    const QString codprod = SomenteNumeros(edtCodProduto->text());
    // The product is checked again here, because the code box may have been changed after its
    // lookup ran.
    if (codprod.toLongLong() == 0) {
        aviso(QStringLiteral("Informe o produto"));
        return;
    }
    qryEu->close();
    qryEu->setSql("select * from cadprod where codprod = " + codprod);
    if (!qryEu->open())
        return;
    if (qryEu->isEmpty()) {
        aviso(QStringLiteral("Informe o produto"));
        return;
    }
    // Each line carries the purchase date in the box at the moment it is inserted.
    const QDate dtCompra = parseDate(edtDtCompra->text());
    if (!dtCompra.isValid()) {
        Messages::error(conversionErrorMessage(edtDtCompra->text(), true));
        return;
    }

    qryEu->close();
    // Quantity and price are already SQL number text, so the database computes vltotal: quantity 2
    // and price 3.50 give 2 * 3.50 = 7.00.
    qryEu->setSql(QStringList{
        "insert into pedcompraitens set",
        "numped = " + SomenteNumeros(numped_),
        ",qtde = " + *qtde,
        ",vlunit = " + *preco,
        ",codusuario = " + SomenteNumeros(Session::CodUsuarioLogado),
        ",usuario = " + sqlText(Session::LoginUsuarioLogado),
        ",dtpedido = " + sqlDate(dtCompra),
        ",codprod = " + codprod,
        ",codempresa = " + SomenteNumeros(Session::CodFilialAtual),
        ",vltotal = " + *qtde + " * " + *preco,
    });
    if (!qryEu->execSql())
        return;

    // Reloads grid and total, then empties the line boxes and returns to "Cód. Produto". The empty
    // boxes keep the exit check on "Preço" from adding the line again.
    mostraItens();
    for (QLineEdit* e : {edtCodProduto, edtDescricao, edtQtde, edtPreco})
        e->clear();
    edtCodProduto->setFocus();
}

void TfrmCompraMercadoria::excluirLancamentoClick()
{
    // Lines belong to the open order only: once saved they moved the stock and stay.
    if (numped_.isEmpty() || !qryItens->isActive() || qryItens->recNo() < 0)
        return;
    if (!Messages::question(QStringLiteral("Excluir Lançamento?")))
        return;
    qryEu->close();
    // The line is deleted from the database at once, not held until Salvar.
    qryEu->setSql("delete from pedcompraitens where coditem = " + SomenteNumeros(qryItens->text(QStringLiteral("coditem"))));
    if (!qryEu->execSql())
        return;
    mostraItens();
}

void TfrmCompraMercadoria::mostraItens()
{
    qryItens->close();
    qryItens->setSql(QStringList{"select * from pedcompraitens",
                                 "inner join cadprod on pedcompraitens.codprod = cadprod.codprod",
                                 "where numped = :numped",
                                 "order by pedcompraitens.coditem"});
    qryItens->setParam(QStringLiteral(":numped"), SomenteNumeros(numped_).toLongLong());
    if (!qryItens->open())
        return;
    // Formats the form's value fields after the item query opens.
    FormataCamposValor(this);

    qryEu->close();
    // ifnull makes an order with no lines total 0 rather than null.
    qryEu->setSql("select ifnull(sum(vltotal),0) as total from pedcompraitens where numped = " + SomenteNumeros(numped_));
    if (!qryEu->open()) {
        lblTotal->clear();  // the error box told why; no total rather than a wrong one
        return;
    }
    lblTotal->setText(formatFloat(QStringLiteral("#,##0.00"), qryEu->asFloat(QStringLiteral("total"))));
}

void TfrmCompraMercadoria::btnSalvarClick()
{
    if (numped_.isEmpty())
        return;
    // Code 0, the empty-box default, is refused without querying.
    const QString codfornec = SomenteNumeros(edtCodFornecedor->text());
    bool fornecedorExiste = false;
    if (codfornec.toLongLong() != 0) {
        qryEu->close();
        qryEu->setSql("select * from cadfornec where codfornec = " + codfornec);
        if (!qryEu->open())
            return;
        fornecedorExiste = !qryEu->isEmpty();
    }
    if (!fornecedorExiste) {
        aviso(QStringLiteral("Informe o fornecedor"));
        return;
    }
    const QDate dtCompra = parseDate(edtDtCompra->text());
    if (!dtCompra.isValid()) {
        Messages::error(conversionErrorMessage(edtDtCompra->text(), true));
        return;
    }
    // Header, lines and stock in one step: a failure leaves the order open to save again.
    if (!StockMoves::savePurchase(numped_, codfornec, dtCompra))
        return;

    // cancel drops the record edit begun in Novo. The saved lines stay in the disabled grid until
    // the next Novo reloads it.
    qryPedido->cancel();
    qryPedido->close();
    numped_.clear();
    btnCancelar->setEnabled(false);
    btnSalvar->setEnabled(false);
    btnNovo->setEnabled(true);
    btnSair->setEnabled(true);
    editando(false);
}

void TfrmCompraMercadoria::btnCancelarClick()
{
    if (numped_.isEmpty())
        return;
    // The pending edit is dropped before StockMoves removes the order. If that fails, numped_
    // stays set and the order remains open.
    qryPedido->cancel();
    if (!StockMoves::cancelPurchase(numped_))
        return;
    qryPedido->close();
    numped_.clear();
    qryItens->close();
    lblTotal->setText(QStringLiteral("0,00"));
    btnCancelar->setEnabled(false);
    btnSalvar->setEnabled(false);
    btnNovo->setEnabled(true);
    btnSair->setEnabled(true);
    editando(false);
}
