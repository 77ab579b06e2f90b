/*
 * Browses the audit log, filtered by a period, a user prefix, an operation, a customer and a trip.
 * The filter bar only feeds btnPesquisarClick, which rebuilds the statement and reopens the
 * dataset. The constructor calls it once, so the screen opens already showing the last 30 days.
 * Printing reads the rows that the dataset holds at that moment and sends a list layout to the
 * preview.
 */
#include "finance/TfrmAuditoria.h"

#include "db/Dataset.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "report/ListReport.h"
#include "report/Preview.h"
#include "ui/DataGrid.h"
#include "ui/FormUtils.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Grid columns with their widths in pixels. ANTES and DEPOIS get the widest columns because they
// hold the record before and after the change.
const QList<GridColumn> kColumns = {
    {"DATA E HORA", "dthora", {}, 130}, {"USUÁRIO", "usuario", {}, 150}, {"ESTAÇÃO", "estacao", {}, 110},
    {"OPERAÇÃO", "operacao", {}, 85},   {"TABELA", "tabela", {}, 100},   {"CHAVE", "chave", {}, 70},
    {"CLIENTE", "codcli", {}, 70},      {"VIAGEM", "codlote", {}, 65},   {"ANTES", "antes", {}, 260},
    {"DEPOIS", "depois", {}, 260},
};

// The printed columns are a subset of the grid's. Each column starts just past the end of the
// previous one: Data/Hora takes 19 characters from column 1, so Usuario starts at 21.
const QList<PrintColumn> kPrint = {
    {"Data/Hora", "dthora", 1, {}, 19}, {"Usuario", "usuario", 21, {}, 14}, {"Operacao", "operacao", 36, {}, 9},
    {"Tabela", "tabela", 46, {}, 13},   {"Chave", "chave", 60, {}, 9},       {"Depois", "depois", 70, {}, 27},
};

// The acts as the triggers write them, with the list's own first entry for all of them.
const char* const kOperacoes[] = {"TODAS", "INCLUSAO", "ALTERACAO", "EXCLUSAO"};

}  // namespace

TfrmAuditoria::TfrmAuditoria(QWidget* parent)
    : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmAuditoria"));
    setWindowTitle(QStringLiteral("Auditoria"));
    Panel1->setFixedHeight(58);

    // Each filter under its caption, the caption being the control's buddy.
    const auto captioned = [this](const QString& caption, QWidget* control, const char* name, int width) {
        control->setObjectName(QLatin1String(name));
        control->setMinimumWidth(width);
        auto* column = new QVBoxLayout;
        auto* label = new QLabel(caption, Panel1);
        label->setBuddy(control);
        control->setAccessibleName(caption);
        column->addWidget(label);
        column->addWidget(control);
        barLayout()->addLayout(column);
    };
    // Builds a date field with a calendar popup that shows days as dd/MM/yyyy.
    const auto date = [this](const QDate& day) {
        auto* edit = new QDateEdit(day, Panel1);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setCalendarPopup(true);
        return edit;
    };
    // The default period is the last 30 days, ending today.
    edtDe = date(QDate::currentDate().addDays(-30));
    captioned(QStringLiteral("De"), edtDe, "edtDe", 110);
    edtAte = date(QDate::currentDate());
    captioned(QStringLiteral("Até"), edtAte, "edtAte", 110);
    edtUsuario = new QLineEdit(Panel1);
    setUpperCase(edtUsuario);
    captioned(QStringLiteral("Usuário"), edtUsuario, "edtUsuario", 120);
    cbOperacao = new QComboBox(Panel1);
    for (const char* o : kOperacoes)
        cbOperacao->addItem(QLatin1String(o));
    captioned(QStringLiteral("Operação"), cbOperacao, "cbOperacao", 110);
    edtCliente = new QLineEdit(Panel1);
    captioned(QStringLiteral("Cód.Cliente"), edtCliente, "edtCliente", 80);
    edtViagem = new QLineEdit(Panel1);
    captioned(QStringLiteral("Cód.Viagem"), edtViagem, "edtViagem", 80);

    btnPesquisar = new QPushButton(QStringLiteral("Pesquisar"), Panel1);
    btnPesquisar->setObjectName(QStringLiteral("btnPesquisar"));
    btnPesquisar->setAutoDefault(false);
    barLayout()->addWidget(btnPesquisar, 0, Qt::AlignBottom);
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), Panel1);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnImprimir->setAutoDefault(false);
    barLayout()->addWidget(btnImprimir, 0, Qt::AlignBottom);
    barLayout()->addStretch(1);
    addCloseButton(QStringLiteral("Sair [ESC]"), QStringLiteral("btnSair"), QStringLiteral("SAIR [ESC]"), Qt::AlignBottom);
    connect(btnPesquisar, &QPushButton::clicked, this, &TfrmAuditoria::btnPesquisarClick);
    connect(btnImprimir, &QPushButton::clicked, this, &TfrmAuditoria::btnImprimirClick);

    qryAuditoria = new Dataset(this);
    qryAuditoria->setObjectName(QStringLiteral("qryAuditoria"));
    // A long list: read by window along the entries' key.
    qryAuditoria->setKeyColumn(QStringLiteral("codauditoria"), true);

    grdAuditoria = new DataGrid(Panel2);
    grdAuditoria->setObjectName(QStringLiteral("grdAuditoria"));
    grdAuditoria->setAccessibleName(QStringLiteral("Auditoria"));
    grdAuditoria->setDataset(qryAuditoria);
    grdAuditoria->setColumns(kColumns);
    auto* layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(grdAuditoria);

    // Reads the list at once with the default filters.
    btnPesquisarClick();
    resize(1000, 520);
}

// Each filter is appended only when it is filled in. With every filter empty, the statement lists
// the whole period, newest first.
bool TfrmAuditoria::btnPesquisarClick()
{
    QStringList sql{
        "select codauditoria, dthora, usuario, estacao, operacao, tabela, chave, codcli, codlote, antes, depois",
        "from auditoria",
        "where dthora >= " + sqlDate(edtDe->date()) + " and dthora < " + sqlDate(edtAte->date().addDays(1)),
    };
    if (!edtUsuario->text().trimmed().isEmpty())
        sql << "and usuario like " + sqlLike(edtUsuario->text().trimmed(), LikeMatch::StartsWith);
    // Index 0 is TODAS, which adds no condition.
    if (cbOperacao->currentIndex() > 0)
        sql << "and operacao = " + sqlText(cbOperacao->currentText());
    // Only the digits typed are kept for the comparison.
    if (!edtCliente->text().trimmed().isEmpty())
        sql << "and codcli = " + SomenteNumeros(edtCliente->text());
    if (!edtViagem->text().trimmed().isEmpty())
        sql << "and codlote = " + SomenteNumeros(edtViagem->text());
    // Entries with the same time are ordered by their key, which keeps the order stable for
    // reading by window along codauditoria.
    sql << "order by dthora desc, codauditoria desc";
    qryAuditoria->setSql(sql);
    return qryAuditoria->open();
}

void TfrmAuditoria::btnImprimirClick()
{
    // Nothing is printed until a search has opened the list.
    if (!qryAuditoria->isActive())
        return;
    const TextDocument doc = relacaoEmLista(windowTitle(), *qryAuditoria, kPrint, QString(), Session::LoginUsuarioLogado,
                                            QDateTime::currentDateTime());
    Preview::show(doc);
}
