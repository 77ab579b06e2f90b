/*
 * Lists every customer with open, non-cancelled receivables, one grouped row each, beside a city
 * drop-down fed by a second dataset. The two filters exclude each other. Typing resets the
 * drop-down to key "0" and reopens the list before filtering by name. Choosing a city empties the
 * edit with its signals blocked, so edtBuscaChange does not run. A double-click opens
 * TfrmInadiplencia as a modal dialog for the current row's customer, and Imprimir builds a list
 * report from the rows and shows it in a preview.
 */
#include "finance/TfrmClientesInadiplentes.h"

#include "db/Dataset.h"
#include "db/Receivables.h"
#include "db/Session.h"
#include "db/Text.h"
#include "finance/TfrmInadiplencia.h"
#include "report/ListReport.h"
#include "report/Preview.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/FormUtils.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Grid layout, one entry per column: heading, field, an empty slot, and width.
const QList<GridColumn> kColumns = {
    {"CÓD.CLIENTE", "codcli", {}, 90}, {"DT.VENCIMENTO", "dtvencimento", {}, 105}, {"CLIENTE", "cliente", {}, 300},
    {"QTDE", "qtde", {}, 60},          {"TOTAL", "vlliq", {}, 110},
};

// Print layout, one entry per column: heading, field, position along the line, and an optional
// number mask. The customer name has one more value.
const QList<PrintColumn> kPrint = {
    {"Cód.Cliente", "codcli", 1, {}},        {"Cliente", "cliente", 14, {}, 44},
    {"Dt.Vencimento", "dtvencimento", 60, {}}, {"Qtde", "qtde", 82, "##0"},
    {"Total", "vlliq", 96, "##,##0.00"},
};

}  // namespace

TfrmClientesInadiplentes::TfrmClientesInadiplentes(QWidget* parent)
    : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmClientesInadiplentes"));
    setWindowTitle(QStringLiteral("Relação de Clientes Inadiplentes"));
    Panel1->setFixedHeight(58);

    auto* busca = new QVBoxLayout;
    auto* lblBusca = new QLabel(QStringLiteral("Busca de Cliente"), Panel1);
    edtBusca = new QLineEdit(Panel1);
    edtBusca->setObjectName(QStringLiteral("edtBusca"));
    edtBusca->setMinimumWidth(260);
    setUpperCase(edtBusca);
    lblBusca->setBuddy(edtBusca);
    busca->addWidget(lblBusca);
    busca->addWidget(edtBusca);
    barLayout()->addLayout(busca);

    auto* cidade = new QVBoxLayout;
    auto* lblCidade = new QLabel(QStringLiteral("Filtro por Cidade"), Panel1);
    cbxCidade = new DbLookupCombo(Panel1);
    cbxCidade->setObjectName(QStringLiteral("cbxCidade"));
    cbxCidade->setMinimumWidth(220);
    lblCidade->setBuddy(cbxCidade);
    cidade->addWidget(lblCidade);
    cidade->addWidget(cbxCidade);
    barLayout()->addLayout(cidade);

    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), Panel1);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnImprimir->setAutoDefault(false);
    barLayout()->addWidget(btnImprimir, 0, Qt::AlignBottom);
    barLayout()->addStretch(1);
    btnSair = addCloseButton(QStringLiteral("Sair [ESC]"), QStringLiteral("btnSair"), QStringLiteral("SAIR [ESC]"),
                             Qt::AlignBottom);
    connect(btnImprimir, &QPushButton::clicked, this, &TfrmClientesInadiplentes::btnImprimirClick);

    qryLista = new Dataset(this);
    qryLista->setObjectName(QStringLiteral("qryLista"));
    // Each customer's open receivables are counted and added up first, from the index of open
    // receivables alone; only those customers are then looked up.
    qryLista->setSql(QStringList{
        "select abertos.codcli,abertos.dtvencimento,cadcliente.codmunicipio,cadcliente.cliente, abertos.qtde,"
        " abertos.vlliq from",
        "(select contasreceber.codcli, contasreceber.dtvencimento, count(*) qtde, sum(contasreceber.vlliq) vlliq"
        " from contasreceber",
        "where contasreceber.dtquitacao is null",
        "and " + Receivables::isActive(QStringLiteral("contasreceber")),
        "group by contasreceber.codcli) abertos",
        "inner join cadcliente on abertos.codcli = cadcliente.codcli",
        "order by cadcliente.cliente",
    });
    // The cities of the customers with open receivables. There are few cities and many
    // customers: each city (read from the customers' city index) is kept when one of its customers
    // has an open receivable, which is found in the first few customers looked at, and shows the
    // name that customer's row gives it.
    qryCidade = new Dataset(this);
    qryCidade->setObjectName(QStringLiteral("qryCidade"));
    // The shared tail of both city subqueries, tied to the outer municipios row. The <=> operator
    // is null-safe equality, so customers with no city still match the NULL entry of the distinct
    // city list.
    const QString devedorDoMunicipio =
        "from cadcliente c where c.codmunicipio <=> municipios.codmunicipio and exists (select 1 from contasreceber"
        " where contasreceber.codcli = c.codcli and contasreceber.dtquitacao is null and "
        + Receivables::isActive(QStringLiteral("contasreceber")) + ")";
    qryCidade->setSql(QStringList{
        "(select municipios.codmunicipio, (select c.cidade " + devedorDoMunicipio + " limit 1) cidade",
        "from (select distinct cadcliente.codmunicipio from cadcliente) municipios",
        "where exists (select 1 " + devedorDoMunicipio + "))",
        "union",
        "(select '0' codmunicipio,'<< TODOS >>' cidade from cadcliente limit 1)",
        "order by codmunicipio",
    });
    // The drop-down shows cidade and reports codmunicipio as its key.
    cbxCidade->setList(qryCidade, QStringLiteral("codmunicipio"), QStringLiteral("cidade"));
    connect(cbxCidade, &DbLookupCombo::keyChosen, this, &TfrmClientesInadiplentes::cidadeEscolhida);

    grdLista = new DataGrid(Panel2);
    grdLista->setObjectName(QStringLiteral("grdLista"));
    grdLista->setAccessibleName(QStringLiteral("Clientes inadimplentes"));
    grdLista->setDataset(qryLista);
    grdLista->setColumns(kColumns);
    connect(grdLista, &DataGrid::rowDoubleClicked, this, &TfrmClientesInadiplentes::grdListaDblClick);
    auto* layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(grdLista);

    connect(edtBusca, &QLineEdit::textChanged, this, &TfrmClientesInadiplentes::edtBuscaChange);

    // The list is opened before the cities, and then the drop-down is set to every city.
    if (qryLista->open())
        FormataCamposValor(this);
    qryCidade->open();
    cbxCidade->selectKey(QStringLiteral("0"));
    resize(820, 480);
}

// Every keystroke reopens the list before the name filter is applied, so the rows match the
// database at the time of typing.
void TfrmClientesInadiplentes::edtBuscaChange()
{
    // The name takes over from a city: the drop-down goes back to every city.
    cbxCidade->selectKey(QStringLiteral("0"));
    if (qryLista->open())
        FormataCamposValor(this);
    const QString texto = edtBusca->text();
    if (texto.isEmpty())
        qryLista->clearFilter();
    else
        qryLista->setFilter(Dataset::likeFilter(*qryLista, QStringLiteral("cliente"), texto));
}

void TfrmClientesInadiplentes::cidadeEscolhida()
{
    // Only the key's digits are kept. A key of "0", or one with no digits, converts to 0 and
    // clears the filter.
    const QString codigo = SomenteNumeros(cbxCidade->selectedKey().toString());
    // A city takes over from the name: the search edit is emptied without re-reading the list.
    {
        // The blocker lasts only to the closing brace, so later typing reaches edtBuscaChange
        // again.
        const QSignalBlocker calado(edtBusca);
        edtBusca->clear();
    }
    if (codigo.toLongLong() == 0)
        qryLista->clearFilter();
    else
        qryLista->setFilter(Dataset::equalsFilter(*qryLista, QStringLiteral("codmunicipio"), codigo.toLongLong()));
}

void TfrmClientesInadiplentes::grdListaDblClick()
{
    // A current row is needed to give the detail dialog its customer code.
    if (!qryLista->isActive() || qryLista->recordCount() == 0 || qryLista->recNo() < 0)
        return;
    setWindowState(windowState() | Qt::WindowMaximized);
    // Held by a QPointer, so if the dialog is destroyed while exec runs, the pointer becomes null
    // and the delete below does nothing.
    QPointer<TfrmInadiplencia> detalhe = new TfrmInadiplencia(qryLista->value(QStringLiteral("codcli")), this);
    detalhe->exec();
    delete detalhe.data();
}

void TfrmClientesInadiplentes::btnImprimirClick()
{
    // Nothing is printed unless the list is open.
    if (!qryLista->isActive())
        return;
    const TextDocument doc = relacaoEmLista(windowTitle(), *qryLista, kPrint, QStringLiteral("vlliq"),
                                            Session::LoginUsuarioLogado, QDateTime::currentDateTime());
    Preview::show(doc);
}
