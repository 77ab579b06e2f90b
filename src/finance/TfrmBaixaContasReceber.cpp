/*
 * Shows the open receivables due in a chosen period, one dataset feeding one grid, with a
 * customer-name edit and two due-date pickers in the top bar. Changing either date makes
 * carregaLista build the SQL again with the new period and reopen the dataset. Typing in the name
 * edit only changes the dataset's local filter and runs no query. The two context-menu acts work
 * on the grid's current row, write through qryEu with one update statement, and then call refresh
 * on the list.
 */
#include "finance/TfrmBaixaContasReceber.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "db/Receivables.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "ui/DataGrid.h"
#include "ui/FormUtils.h"
#include "ui/Messages.h"
#include "ui/RightsCheck.h"

#include <QAction>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Grid layout, one entry per column: heading, dataset field, an empty slot, and width.
const QList<GridColumn> kColumns = {
    {"LANÇAMENTO", "codrec", {}, 90},       {"FATURAMENTO", "dtfaturamento", {}, 95},
    {"VENCIMENTO", "dtvencimento", {}, 90}, {"CÓD.VIAGEM", "CodLote", {}, 85},
    {"COD.BLOCO", "codbloco", {}, 80},      {"COD.CLIENTE", "codcli", {}, 90},
    {"CLIENTE", "cliente", {}, 220},        {"VALOR", "vlliq", {}, 90},
    {"CÓD.VENDEDOR", "codfunc", {}, 100},    {"VENDEDOR", "func", {}, 160},
    {"COD.CHEFE", "codchefe", {}, 75},      {"CHEFE", "chefe", {}, 160},
};

// Both period edits use this helper, so they share the dd/MM/yyyy display and the calendar popup.
// The object name lets the edit be found by name.
QDateEdit* datePicker(const char* name, const QDate& date, QWidget* parent)
{
    auto* edit = new QDateEdit(date, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setCalendarPopup(true);
    return edit;
}

}  // namespace

TfrmBaixaContasReceber::TfrmBaixaContasReceber(QWidget* parent)
    : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmBaixaContasReceber"));
    setWindowTitle(QStringLiteral("Relação de Contas a Receber"));
    Panel1->setFixedHeight(58);

    // "Busca de Clientes" over its edit, "Filtro de Vencimento" over the two dates.
    auto* busca = new QVBoxLayout;
    auto* lblBusca = new QLabel(QStringLiteral("Busca de Clientes"), Panel1);
    edtBusca = new QLineEdit(Panel1);
    edtBusca->setObjectName(QStringLiteral("edtBusca"));
    edtBusca->setMinimumWidth(260);
    lblBusca->setBuddy(edtBusca);
    busca->addWidget(lblBusca);
    busca->addWidget(edtBusca);
    barLayout()->addLayout(busca);

    // The period opens as the whole current year, from January 1 to December 31. The dates are set
    // here, before the dateChanged connections further down, so building the pickers runs no
    // query.
    const int ano = QDate::currentDate().year();
    auto* periodo = new QVBoxLayout;
    auto* lblPeriodo = new QLabel(QStringLiteral("Filtro de Vencimento"), Panel1);
    auto* datas = new QHBoxLayout;
    dt1 = datePicker("dt1", QDate(ano, 1, 1), Panel1);
    dt2 = datePicker("dt2", QDate(ano, 12, 31), Panel1);
    dt1->setAccessibleName(QStringLiteral("Vencimento de"));
    dt2->setAccessibleName(QStringLiteral("Vencimento até"));
    // The label's buddy is the first date, so the label's shortcut moves focus there.
    lblPeriodo->setBuddy(dt1);
    datas->addWidget(dt1);
    datas->addWidget(dt2);
    periodo->addWidget(lblPeriodo);
    periodo->addLayout(datas);
    barLayout()->addLayout(periodo);
    barLayout()->addStretch(1);

    btnSair = addCloseButton(QStringLiteral("Sair [ESC]"), QStringLiteral("btnSair"), QStringLiteral("SAIR [ESC]"));

    // Parented to the form, so the dataset is deleted with it.
    qryLista = new Dataset(this);
    qryLista->setObjectName(QStringLiteral("qryLista"));

    grdLista = new DataGrid(Panel2);
    grdLista->setObjectName(QStringLiteral("grdLista"));
    grdLista->setAccessibleName(QStringLiteral("Contas a receber"));
    grdLista->setDataset(qryLista);
    grdLista->setColumns(kColumns);

    // The list's acts, in its context menu (mouse or the menu key).
    actMudarVencimento = new QAction(QStringLiteral("Mudar Vencimento"), grdLista);
    actMudarVencimento->setObjectName(QStringLiteral("MudarVencimento"));
    actBaixarComFuncionario = new QAction(QStringLiteral("Baixar com Funcionário"), grdLista);
    actBaixarComFuncionario->setObjectName(QStringLiteral("BaixarComFuncionario"));
    grdLista->addAction(actMudarVencimento);
    grdLista->addAction(actBaixarComFuncionario);
    // With this policy the grid's own actions make up its context menu, so the two actions added
    // above are all the menu shows.
    grdLista->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(actMudarVencimento, &QAction::triggered, this, &TfrmBaixaContasReceber::MudarVencimentoClick);
    connect(actBaixarComFuncionario, &QAction::triggered, this, &TfrmBaixaContasReceber::BaixarComFuncionarioClick);

    auto* layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(grdLista);

    // Each change of either date runs carregaLista at once, so every step taken while editing a
    // date runs one query.
    connect(dt1, &QDateEdit::dateChanged, this, &TfrmBaixaContasReceber::carregaLista);
    connect(dt2, &QDateEdit::dateChanged, this, &TfrmBaixaContasReceber::carregaLista);
    connect(edtBusca, &QLineEdit::textChanged, this, &TfrmBaixaContasReceber::edtBuscaChange);

    // The list is first read here, after the signals are connected, using the year-long default
    // period.
    carregaLista();
    resize(1100, 520);
}

// Each date goes into the text as eight digits, year first, with no quotes. BETWEEN includes both
// ends, and a start later than the end gives an empty list.
void TfrmBaixaContasReceber::carregaLista()
{
    // Receivables whose customer, seller or chief is gone are not listed (inner joins).
    qryLista->setSql(QStringList{
        "select contasreceber.codrec, contasreceber.CodLote, contasreceber.codbloco,",
        "contasreceber.codcli, cadcliente.cliente, contasreceber.vlliq,",
        "contasreceber.dtfaturamento, contasreceber.dtvencimento,",
        "contasreceber.codfunc, cadfunc.nome func , contasreceber.codchefe, c.nome chefe from contasreceber",
        "inner join cadcliente on contasreceber.codcli = cadcliente.codcli",
        "inner join cadfunc on contasreceber.codfunc = cadfunc.codfunc",
        "inner join cadfunc c on contasreceber.codchefe = c.codfunc",
        "where contasreceber.dtquitacao is null",
        // A cancelled row is no receivable.
        "and " + Receivables::isActive(QStringLiteral("contasreceber")),
        "and contasreceber.dtvencimento between " + dt1->date().toString(QStringLiteral("yyyyMMdd")) + " and "
            + dt2->date().toString(QStringLiteral("yyyyMMdd")),
    });
    // Value fields are formatted only when the open succeeds.
    if (qryLista->open())
        FormataCamposValor(this);
}

void TfrmBaixaContasReceber::edtBuscaChange()
{
    // A local filter over the rows read: it is kept by the dataset across reloads.
    const QString texto = edtBusca->text();
    // Empty text removes the filter rather than applying a match on nothing.
    if (texto.isEmpty())
        qryLista->clearFilter();
    else
        qryLista->setFilter(Dataset::likeFilter(*qryLista, QStringLiteral("cliente"), texto));
}

// The guards run in order and each one can stop the act: a current row, then the right to change
// due dates, then confirmation, then the new date. The input box is filled in with today's date,
// and cancelling it returns with nothing changed.
void TfrmBaixaContasReceber::MudarVencimentoClick()
{
    if (!qryLista->isActive() || qryLista->recNo() < 0)
        return;
    if (!Rights::check(QString::fromLatin1(Rights::MudarVencimento)))
        return;
    if (!Messages::question(QStringLiteral("Trocar Vencimento?")))
        return;
    const std::optional<QString> digitada =
        Messages::input(QStringLiteral("Informe a nova data de vencimento DD/MM/AAAA"), QStringLiteral("Data: "),
                        formatDate(QDate::currentDate()));
    if (!digitada)
        return;
    // The typed text is trimmed before parsing, so spaces around it do not make it fail. The
    // warning quotes the text as typed.
    const QDate data = parseDate(digitada->trimmed());
    if (!data.isValid()) {
        Messages::warning(conversionErrorMessage(*digitada, true));
        return;
    }
    // The new date is written as eight digits, like the filter. The row key goes through
    // SomenteNumeros, so only digits reach the statement.
    qryEu->setSql(QStringList{"update contasreceber set dtvencimento = " + data.toString(QStringLiteral("yyyyMMdd")),
                              "where codrec = " + SomenteNumeros(qryLista->text(QStringLiteral("codrec")))});
    if (!qryEu->execSql())
        return;
    // The list is refreshed only when the update ran without error.
    qryLista->refresh();
}

// Same guards as the due-date change except the date input, and this act checks the settling right
// instead.
void TfrmBaixaContasReceber::BaixarComFuncionarioClick()
{
    if (!qryLista->isActive() || qryLista->recNo() < 0)
        return;
    if (!Rights::check(QString::fromLatin1(Rights::BaixarContaReceber)))
        return;
    if (!Messages::question(QStringLiteral("Baixar titulo informando um vendedor?")))
        return;
    // Date and user in one statement; a receivable another machine settled meanwhile is left as it is.
    qryEu->setSql(QStringList{
        "update contasreceber set dtquitacao = current_date, codusurbaixa = "
            + SomenteNumeros(Session::CodUsuarioLogado),
        "where codrec = " + SomenteNumeros(qryLista->text(QStringLiteral("codrec"))),
        "and dtquitacao is null",
        "and " + Receivables::isActive(QStringLiteral("contasreceber")),
    });
    if (!qryEu->execSql())
        return;
    // Zero affected rows means the where clause excluded the row: it was already settled or is
    // cancelled. The list is refreshed in both cases.
    if (qryEu->rowsAffected() == 0)
        Messages::warning(QStringLiteral("Este título já foi baixado ou foi cancelado."));
    qryLista->refresh();
}
