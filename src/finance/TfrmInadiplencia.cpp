/*
 * Lists one customer's open, non-cancelled receivables, earliest due date first. The customer code
 * comes into the constructor and is bound to :codcli before the dataset is opened once. Nothing
 * reopens the dataset, so the rows stay as read for the life of the dialog. Imprimir turns them
 * into a list report shown in a preview.
 */
#include "finance/TfrmInadiplencia.h"

#include "db/Dataset.h"
#include "db/Receivables.h"
#include "db/Session.h"
#include "report/ListReport.h"
#include "report/Preview.h"
#include "ui/DataGrid.h"
#include "ui/FormUtils.h"

#include <QDateTime>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Grid layout, one entry per column: heading, field, an empty slot, and width.
const QList<GridColumn> kColumns = {
    {"LANÇAMENTO", "codrec", {}, 90},         {"CÓD.CLIENTE", "codcli", {}, 90}, {"CLIENTE", "cliente", {}, 250},
    {"FATURAMENTO", "dtfaturamento", {}, 95}, {"VENCIMENTO", "dtvencimento", {}, 90}, {"VALOR", "vlliq", {}, 100},
};

// Print layout, one entry per column: heading, field, position along the line, and an optional
// mask. The customer name has one more value.
const QList<PrintColumn> kPrint = {
    {"Lançamento", "codrec", 1, {}},          {"Cliente", "cliente", 12, {}, 40},
    {"Faturamento", "dtfaturamento", 56, {}}, {"Vencimento", "dtvencimento", 70, {}},
    {"Valor", "vlliq", 96, "##,##0.00"},
};

}  // namespace

TfrmInadiplencia::TfrmInadiplencia(const QVariant& codcli, QWidget* parent)
    : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmInadiplencia"));
    setWindowTitle(QStringLiteral("Relação de Inadiplencia"));

    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), Panel1);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnImprimir->setAutoDefault(false);
    barLayout()->addWidget(btnImprimir);
    barLayout()->addStretch(1);
    btnSair = addCloseButton(QStringLiteral("Sair [ESC]"), QStringLiteral("btnSair"), QStringLiteral("SAIR [ESC]"));
    connect(btnImprimir, &QPushButton::clicked, this, &TfrmInadiplencia::btnImprimirClick);

    qryLista = new Dataset(this);
    qryLista->setObjectName(QStringLiteral("qryLista"));
    qryLista->setSql(QStringList{
        "select contasreceber.codrec, contasreceber.codcli, cadcliente.cliente,",
        "contasreceber.dtfaturamento, contasreceber.dtvencimento, contasreceber.vlliq from contasreceber",
        "inner join cadcliente on contasreceber.codcli = cadcliente.codcli",
        "where contasreceber.codcli = :codcli",
        "and contasreceber.dtquitacao is null",
        "and " + Receivables::isActive(QStringLiteral("contasreceber")),
        "order by contasreceber.dtvencimento",
    });
    // The code is bound as a parameter, so the caller's QVariant reaches the query without being
    // put into the SQL text.
    qryLista->setParam(QStringLiteral("codcli"), codcli);

    grdLista = new DataGrid(Panel2);
    grdLista->setObjectName(QStringLiteral("grdLista"));
    grdLista->setAccessibleName(QStringLiteral("Contas em aberto do cliente"));
    grdLista->setDataset(qryLista);
    grdLista->setColumns(kColumns);
    auto* layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(grdLista);

    // Value fields are formatted only when the open succeeds.
    if (qryLista->open())
        FormataCamposValor(this);
    resize(800, 420);
}

void TfrmInadiplencia::btnImprimirClick()
{
    // Nothing is printed unless the list is open.
    if (!qryLista->isActive())
        return;
    const TextDocument doc = relacaoEmLista(windowTitle(), *qryLista, kPrint, QStringLiteral("vlliq"),
                                            Session::LoginUsuarioLogado, QDateTime::currentDateTime());
    Preview::show(doc);
}
