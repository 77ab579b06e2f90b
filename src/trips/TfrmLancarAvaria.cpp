/*
 * Takes damaged pieces out of a product's stock. One product query, qryProdutos, feeds the grid on
 * "Lista", and its scroll and data-change signals keep the "Detalhes" labels in step with the
 * current row. Typing in the search box re-reads and filters that query, and Enter or a
 * double-click on the grid moves to "Detalhes". "Processar" keeps the typed quantity as decimal
 * text and asks the server whether it would take the current stock below zero. Once the user
 * confirms, it hands the movement to StockMoves::recordDamage and re-reads the list.
 */
#include "trips/TfrmLancarAvaria.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "trips/StockMoves.h"
#include "ui/DataGrid.h"
#include "ui/FormUtils.h"
#include "ui/Messages.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>

namespace {

// Each entry gives the grid column's caption, the qryProdutos field it shows and, last, its width.
const QList<GridColumn> kColunasProdutos = {
    {"CÓD.PRODUTO", "codprod", {}, 100},
    {"DESCRIÇÃO", "descricao", {}, 360},
    {"QTDE. ESTOQUE", "qtestoque", {}, 110},
};

// Every notice on this form goes out under the same "Atenção" caption.
void aviso(const QString& text) { Messages::information(text, QStringLiteral("Atenção")); }

}  // namespace

TfrmLancarAvaria::TfrmLancarAvaria(QWidget* parent)
    : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmLancarAvaria"));
    setWindowTitle(QStringLiteral("Lançamento de Avaria"));

    barLayout()->addStretch(1);
    btnSair = new QPushButton(QStringLiteral("Sair [ESC]"), Panel1);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    // Not auto-default, so Sair never becomes the button that Enter presses when it has the focus.
    btnSair->setAutoDefault(false);
    barLayout()->addWidget(btnSair);

    // Created before buildLista runs, because the grid is bound to it there.
    qryProdutos = new Dataset(this);
    qryProdutos->setObjectName(QStringLiteral("qryProdutos"));

    PageControl1 = new QTabWidget(Panel2);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* content = new QVBoxLayout(Panel2);
    content->setContentsMargins(4, 4, 4, 4);
    content->addWidget(PageControl1);
    tsLista = new QWidget;
    tsLista->setObjectName(QStringLiteral("tsLista"));
    PageControl1->addTab(tsLista, QStringLiteral("Lista"));
    tsDetalhes = new QWidget;
    tsDetalhes->setObjectName(QStringLiteral("tsDetalhes"));
    PageControl1->addTab(tsDetalhes, QStringLiteral("Detalhes"));
    buildLista(tsLista);
    buildDetalhes(tsDetalhes);

    connect(btnSair, &QPushButton::clicked, this, &QWidget::close);
    functionKeys().map(Qt::Key_Escape, btnSair);
    // Both a move to another row and a change to the current row's data refresh the description
    // and stock labels.
    connect(qryProdutos, &Dataset::afterScroll, this, &TfrmLancarAvaria::produtoEscolhido);
    connect(qryProdutos, &Dataset::dataChanged, this, &TfrmLancarAvaria::produtoEscolhido);

    qryProdutos->setSql(QStringList{"select codprod,descricao,qtestoque from cadprod", "order by descricao"});
    qryProdutos->open();
    FormataCamposValor(this);
    // Called once here so the labels match the row the query opened on, or stay blank if it did
    // not open.
    produtoEscolhido();
    PageControl1->setCurrentWidget(tsLista);
    edtBusca->setFocus();
    resize(680, 480);
}

void TfrmLancarAvaria::buildLista(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    edtBusca = addSearchEdit(layout, QStringLiteral("Busca do Produto"), QStringLiteral("edtBusca"));

    grdProdutos = new DataGrid;
    grdProdutos->setObjectName(QStringLiteral("grdProdutos"));
    grdProdutos->setAccessibleName(QStringLiteral("Produtos"));
    grdProdutos->setDataset(qryProdutos);
    grdProdutos->setColumns(kColunasProdutos);
    // Enter on the grid is turned into the move to "Detalhes" through enterPressed below.
    keepEnter(grdProdutos);
    layout->addWidget(grdProdutos, 1);

    connect(edtBusca, &QLineEdit::textChanged, this, &TfrmLancarAvaria::buscar);
    auto detalhes = [this] { PageControl1->setCurrentWidget(tsDetalhes); };
    connect(grdProdutos, &DataGrid::rowDoubleClicked, this, detalhes);
    connect(grdProdutos, &DataGrid::enterPressed, this, detalhes);
}

void TfrmLancarAvaria::buildDetalhes(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    int row = 0;
    // Each call puts the caption in one row and its control in the next, both in column 0: the
    // first call fills rows 0 and 1, the second fills rows 2 and 3, and so on.
    auto place = [&](const QString& caption, QWidget* control) {
        auto* label = new QLabel(caption);
        label->setBuddy(control);
        grid->addWidget(label, row++, 0, Qt::AlignBottom);
        grid->addWidget(control, row++, 0);
    };
    lblDescricao = new QLabel;
    lblDescricao->setObjectName(QStringLiteral("lblDescricao"));
    lblDescricao->setAccessibleName(QStringLiteral("Descrição"));
    place(QStringLiteral("Descrição"), lblDescricao);
    lblEstoqueAtual = new QLabel;
    lblEstoqueAtual->setObjectName(QStringLiteral("lblEstoqueAtual"));
    lblEstoqueAtual->setAccessibleName(QStringLiteral("Estoque Atual"));
    place(QStringLiteral("Estoque Atual"), lblEstoqueAtual);
    // The quantity starts at zero, which "Processar" refuses until the user types a positive
    // amount.
    edtQuantidade = new QLineEdit(QStringLiteral("0,00"));
    edtQuantidade->setObjectName(QStringLiteral("edtQuantidade"));
    edtQuantidade->setAlignment(Qt::AlignRight);
    edtQuantidade->setMaximumWidth(140);
    place(QStringLiteral("Quantidade a Retirar"), edtQuantidade);
    memMotivo = new QPlainTextEdit(QStringLiteral("Produto está Avariado"));
    memMotivo->setObjectName(QStringLiteral("memMotivo"));
    memMotivo->setAccessibleName(QStringLiteral("Motivo"));
    // Tab leaves the reason box instead of typing a tab character into it.
    memMotivo->setTabChangesFocus(true);
    place(QStringLiteral("Motivo"), memMotivo);
    btnProcessar = new QPushButton(QStringLiteral("Processar"));
    btnProcessar->setObjectName(QStringLiteral("btnProcessar"));
    btnProcessar->setAutoDefault(false);
    grid->addWidget(btnProcessar, row++, 0, Qt::AlignRight);
    // The empty row below the button takes the spare height, so the controls stay at the top of
    // the page.
    grid->setRowStretch(row, 1);

    connect(btnProcessar, &QPushButton::clicked, this, &TfrmLancarAvaria::btnProcessarClick);
}

void TfrmLancarAvaria::buscar()
{
    // If the re-read fails, the filter is left as it was.
    if (!qryProdutos->refresh())
        return;
    const QString texto = edtBusca->text();
    if (texto.isEmpty())
        qryProdutos->clearFilter();
    else
        qryProdutos->setFilter(Dataset::likeFilter(*qryProdutos, QStringLiteral("descricao"), texto));
}

void TfrmLancarAvaria::produtoEscolhido()
{
    // recNo() below zero means there is no current row, as with an empty table or a search that
    // matches nothing; the labels are then blanked.
    const bool escolhido = qryProdutos->isActive() && qryProdutos->recNo() >= 0;
    lblDescricao->setText(escolhido ? qryProdutos->text(QStringLiteral("descricao")) : QString());
    lblEstoqueAtual->setText(escolhido ? formatMoney(qryProdutos->asFloat(QStringLiteral("qtestoque"))) : QString());
}

void TfrmLancarAvaria::btnProcessarClick()
{
    // With no product selected the click does nothing and shows no message.
    if (!qryProdutos->isActive() || qryProdutos->isEmpty() || qryProdutos->recNo() < 0)
        return;
    // The quantity is kept as text and goes into the SQL as written, so the stock check below is
    // done in the server's decimals rather than in floating point.
    const std::optional<QString> quantidade = readAmount(edtQuantidade->text());
    if (!quantidade || !StockMoves::isPositive(*quantidade)) {
        aviso(QStringLiteral("Por favor informar a quantidade a ser avariada"));
        return;
    }
    // Only the digits of the code are kept, so it goes into the SQL as a bare number.
    const QString codprod = SomenteNumeros(qryProdutos->text(QStringLiteral("codprod")));
    // The stock as it is now, compared by the server in exact decimals: another machine may have
    // moved it since the list was read.
    qryEu->close();
    // negativa is 1 when the result is below zero, and a null stock counts as 0. For example,
    // stock 3 and quantity 5 give -2, so 1 and the question is asked; stock 5 and quantity 5 give
    // 0, so the entry goes ahead without asking.
    qryEu->setSql("select ifnull(qtestoque,0) - (" + *quantidade + ") < 0 as negativa from cadprod where codprod=" + codprod);
    if (!qryEu->open())
        return;
    if (qryEu->isEmpty()) {
        buscar();  // the product was deleted meanwhile
        return;
    }
    if (qryEu->asInt(QStringLiteral("negativa")) != 0
        && !Messages::question(QStringLiteral("A quantidade informada irá negativar o estoque, continuar?")))
        return;

    // If the write fails, the form stays on "Detalhes" with the quantity and reason as typed, and
    // no success notice is shown.
    if (!StockMoves::recordDamage(codprod, *quantidade, memMotivo->toPlainText(), QTime::currentTime()))
        return;
    aviso(QStringLiteral("Processado com sucesso"));
    // The list is re-read with the current search, so the grid shows the lowered stock.
    buscar();
    PageControl1->setCurrentWidget(tsLista);
}
