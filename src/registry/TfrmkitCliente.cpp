/*
 * Lists one customer's kits, each with the seller's short name, the route and the kit figures, and
 * opens the payment dialog for the chosen kit. The constructor adds an exit button bound to Esc, a
 * header with the customer's code, name and CPF, and the kit query filtered by customer code,
 * which it opens at once. Enter and double-click both run recebePagamento. It runs TfrmRecebeValor
 * modally over qryKits, and that dialog refreshes qryKits and puts it back on the kit after each
 * change.
 */
#include "registry/TfrmkitCliente.h"

#include "db/Dataset.h"
#include "db/Text.h"
#include "registry/TfrmRecebeValor.h"
#include "ui/DataGrid.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// "Rota" reads the Descricao column exactly as the query names it.
const QList<GridColumn> kColumns = {
    {"Código", "codclientekit", {}, 60},
    {"Num. Ficha", "numficha", {}, 70},
    {"Cód. Cliente", "codintcli", {}, 80},
    {"Cliente", "cliente", {}, 200},
    {"Vl. Repasse", "vlrepasse", "##,##0.00", 90},
    {"Representante", "nome", {}, 130},
    {"Rota", "Descricao", {}, 200},
    {"Vl. Kit", "vlkit", "##,##0.00", 90},
    {"Vl. Vendido", "vlvendido", "##,##0.00", 90},
    {"Qt. Peças Trocadas", "qtpecastroca", {}, 110},
    {"Qt. Devolvido", "qtdevolvido", {}, 90},
    {"Dt. Kit", "dtclientekit", {}, 85},
};

}  // namespace

TfrmkitCliente::TfrmkitCliente(const QVariant& codcli, const QString& cliente, const QString& cpf, QWidget* parent)
    : TfrmModelo(parent)
    , codcli_(codcli)
{
    setObjectName(QStringLiteral("frmkitCliente"));
    setWindowTitle(QStringLiteral("Kits do Cliente"));

    // The record form closes only through its own button.
    barLayout()->addStretch(1);
    // autoDefault is off so Enter in the grid does not press this button; Esc reaches it through
    // the function-key map.
    btnSair = new QPushButton(QStringLiteral("Sair [ESC]"), Panel1);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    btnSair->setAutoDefault(false);
    barLayout()->addWidget(btnSair);
    connect(btnSair, &QPushButton::clicked, this, &QWidget::close);
    functionKeys().map(Qt::Key_Escape, btnSair);

    auto* header = new QGridLayout;
    const QPair<QString, QString> fields[] = {{QStringLiteral("Código:"), codcli.toString()},
                                              {QStringLiteral("Cliente:"), cliente},
                                              {QStringLiteral("CPF:"), cpf}};
    const char* names[] = {"lblCodigo", "lblCliente", "lblCpf"};
    // Pair i takes grid columns 2i and 2i+1, so the three pairs fill columns 0 to 5, and the
    // stretch on column 6 keeps them packed to the left.
    for (int i = 0; i < 3; ++i) {
        auto* caption = new QLabel(fields[i].first, Panel2);
        auto* value = new QLabel(fields[i].second, Panel2);
        value->setObjectName(QString::fromLatin1(names[i]));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        caption->setBuddy(value);
        header->addWidget(caption, 0, 2 * i);
        header->addWidget(value, 0, 2 * i + 1);
    }
    header->setColumnStretch(6, 1);

    qryKits = new Dataset(this);
    qryKits->setObjectName(QStringLiteral("qryKits"));
    // Kits whose seller or route no longer exists are not listed (inner joins).
    qryKits->setSql(
        "select ifnull( cadfunc.Apelido ,cadfunc.nome) nome,  cadrotavenda.Descricao, cadcliente.cliente,   clientekit.*  "
        "from clientekit, cadcliente, cadfunc, cadrotavenda where  clientekit.CodRotaVenda = cadrotavenda.CodRotaVenda      "
        "and clientekit.codrepresentante = cadfunc.codfunc   and clientekit.codcli = cadcliente.codcli  and clientekit.codcli = "
        + SomenteNumeros(codcli.toString()));

    grdKits = new DataGrid(Panel2);
    grdKits->setObjectName(QStringLiteral("grdKits"));
    grdKits->setAccessibleName(QStringLiteral("Kits do cliente"));
    grdKits->setDataset(qryKits);
    grdKits->setColumns(kColumns);
    keepEnter(grdKits);
    // Enter and double-click on a row lead to the same receipt.
    connect(grdKits, &DataGrid::enterPressed, this, &TfrmkitCliente::recebePagamento);
    connect(grdKits, &DataGrid::rowDoubleClicked, this, &TfrmkitCliente::recebePagamento);

    auto* layout = new QVBoxLayout(Panel2);
    layout->addLayout(header);
    layout->addWidget(grdKits, 1);
    qryKits->open();
    resize(900, 420);
}

// Does nothing without an open query or a current row. The QPointer becomes null if the dialog is
// destroyed during exec's nested loop, and deleting null does nothing.
void TfrmkitCliente::recebePagamento()
{
    if (!qryKits->isActive() || qryKits->recNo() < 0)
        return;
    QPointer<TfrmRecebeValor> receipt = new TfrmRecebeValor(qryKits, this);
    receipt->exec();
    delete receipt.data();
}
