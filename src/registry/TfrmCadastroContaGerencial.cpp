/*
 * Lists and edits the management accounts of the current branch. tblContas feeds the fields and
 * the grid; qryGrupos, read-only, supplies the groups for a combo bound to the account's
 * codgrupoconta. The handlers switch the buttons and the grid through modoEdicao only after a
 * successful append, edit or post, or after a cancel. Clicking a grid title reorders the list by
 * replacing the last piece of tblContas's statement. Imprimir hands the dataset, as currently
 * filtered and ordered, to the report.
 */
#include "registry/TfrmCadastroContaGerencial.h"

#include "db/Dataset.h"
#include "db/Session.h"
#include "db/Text.h"
#include "registry/ContasGerenciaisReport.h"
#include "registry/RegistryReferences.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/Messages.h"
#include "ui/RegistryLook.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCadastroContaGerencial::TfrmCadastroContaGerencial(QWidget* parent)
    : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmCadastroContaGerencial"));
    setWindowTitle(QStringLiteral("Cadastro de Contas Gerenciais"));
    const QString filial = SomenteNumeros(Session::CodFilialAtual);

    qryGrupos = new Dataset(this);
    qryGrupos->setObjectName(QStringLiteral("qryGrupos"));
    // Only groups of the same branch are offered in the combo.
    qryGrupos->setSql("select * from cadgrupoconta where codfilial = " + filial + " order by descricao");

    tblContas = new Dataset(this);
    tblContas->setObjectName(QStringLiteral("tblContas"));
    // Kept as two pieces so that ordenaPor can replace the last one, the ORDER BY, and leave the
    // branch filter as it is.
    tblContas->setSql(QStringList{"SELECT * FROM cadcontagerencial where codfilial = " + filial, " ORDER BY DESCRICAO"});
    tblContas->setUpdateTarget(QStringLiteral("cadcontagerencial"), QStringLiteral("codconta"));

    botoes = addRecordButtons(Panel1, barLayout());

    auto* campos = new QGridLayout;
    campos->setVerticalSpacing(2);
    auto* cbGrupo = new DbLookupCombo;
    cbGrupo->setObjectName(QStringLiteral("cbGrupo"));
    cbGrupo->setList(qryGrupos, QStringLiteral("CodGrupoConta"), QStringLiteral("descricao"));
    // The combo shows each group's descricao and writes its CodGrupoConta into the account's
    // codgrupoconta.
    cbGrupo->bind(tblContas, QStringLiteral("codgrupoconta"));
    placeWithCaption(campos, QStringLiteral("CÓD.GRUPO:"), cbGrupo, 0, 1, 2);
    const auto controles = buildPage(campos, tblContas,
                                     {{"CÓDIGO", "codconta", PageField::Display, {}, {}, 70, 0, 0},
                                      {"DESCRIÇÃO", "descricao", PageField::Edit, kUpper, {}, 0, 1, 0, 3},
                                      {"Despesa:", "despesa", PageField::Radio, {}, {}, 0, 2, 0, 1, simNao()},
                                      {"Fixa:", "Fixa", PageField::Radio, {}, {}, 0, 2, 1, 1, simNao()}});
    edtDescricao = static_cast<DbEdit*>(controles.value("descricao"));
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"));
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnImprimir->setAutoDefault(false);
    campos->addWidget(btnImprimir, 5, 2, Qt::AlignRight | Qt::AlignBottom);
    campos->setColumnStretch(1, 1);
    campos->setColumnStretch(2, 1);

    DBGrid1 = new DataGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Contas gerenciais"));
    DBGrid1->setDataset(tblContas);
    DBGrid1->setColumns({
        {"CÓDIGO", "codconta", {}, 70},
        {"DESCRIÇÃO", "descricao", {}, 420},
    });
    stripeRows(DBGrid1);

    auto* content = new QVBoxLayout(Panel2);
    content->addLayout(campos);
    content->addWidget(DBGrid1, 1);

    connect(botoes.novo, &QAbstractButton::clicked, this, &TfrmCadastroContaGerencial::btnNovoClick);
    connect(botoes.editar, &QAbstractButton::clicked, this, &TfrmCadastroContaGerencial::btnAlterarClick);
    connect(botoes.salvar, &QAbstractButton::clicked, this, &TfrmCadastroContaGerencial::btnSalvarClick);
    connect(botoes.cancelar, &QAbstractButton::clicked, this, &TfrmCadastroContaGerencial::btnCancelarClick);
    connect(botoes.excluir, &QAbstractButton::clicked, this, &TfrmCadastroContaGerencial::btnExcluirClick);
    connect(botoes.sair, &QAbstractButton::clicked, this, &QWidget::close);
    connect(btnImprimir, &QPushButton::clicked, this, &TfrmCadastroContaGerencial::btnImprimirClick);
    // The column index is ignored; only the field name chooses the order.
    connect(DBGrid1, &DataGrid::titleClicked, this, [this](int, const QString& field) { ordenaPor(field); });

    functionKeys().setGate(FunctionKeys::Gate::WhileEnabled).map(Qt::Key_Escape, botoes.sair);

    qryGrupos->open();
    tblContas->open();
    // Starts in browse mode with the grid enabled.
    modoEdicao(false);
    resize(640, 520);
}

void TfrmCadastroContaGerencial::modoEdicao(bool editando)
{
    botoes.setEditing(editando);
    // The list stays put while a row is open: moving it would save the row on the way.
    DBGrid1->setEnabled(!editando);
}

void TfrmCadastroContaGerencial::ordenaPor(const QString& field)
{
    // No reordering while a row is open, since that would reopen the dataset under it.
    if (tblContas->isEditing())
        return;
    // Ascending first; descending when it is already ascending by this column.
    decrescente_ = ordem_ == field && !decrescente_;
    ordem_ = field;
    // The new statement is opened again and the first row becomes current.
    tblContas->sql().last() = " ORDER BY " + field + (decrescente_ ? " DESC" : "");
    tblContas->open();
    tblContas->first();
}

void TfrmCadastroContaGerencial::btnNovoClick()
{
    tblContas->refresh();
    // New accounts start as despesa "S" and Fixa "N". If append fails, the mode isn't changed.
    if (!tblContas->append({{"despesa", "S"}, {"Fixa", "N"}}))
        return;
    modoEdicao(true);
    edtDescricao->setFocus();
}

void TfrmCadastroContaGerencial::btnAlterarClick()
{
    if (!tblContas->edit())
        return;
    modoEdicao(true);
    edtDescricao->setFocus();
}

void TfrmCadastroContaGerencial::btnSalvarClick()
{
    tblContas->setValue(QStringLiteral("codfilial"), SomenteNumeros(Session::CodFilialAtual).toInt());
    // On a failed post the form stays in editing, so the row can be corrected.
    if (!tblContas->post())
        return;
    modoEdicao(false);
}

void TfrmCadastroContaGerencial::btnCancelarClick()
{
    // Back to browsing whether or not anything was pending.
    tblContas->cancel();
    modoEdicao(false);
}

void TfrmCadastroContaGerencial::btnExcluirClick()
{
    // An empty list has nothing to delete, so nothing is asked.
    if (tblContas->isEmpty())
        return;
    // Payables, receivables, trip expenses and the parameters that name the account keep it.
    if (!refuseWhenUsed(QStringLiteral("Esta conta não pode ser excluída"), accountReferences(),
                        tblContas->value(QStringLiteral("codconta"))))
        return;
    if (!Messages::question(QStringLiteral("Tem certeza que quer excluir esse registro?"))) {
        // Answering No cancels any pending edit and stops without a message.
        tblContas->cancel();
        return;
    }
    // A failed removal returns without the success message.
    if (!tblContas->remove())
        return;
    Messages::information(QStringLiteral("Registro excluído com sucesso."), QStringLiteral("Atenção"));
}

void TfrmCadastroContaGerencial::btnImprimirClick()
{
    // The report gets the logged-in user and the current time, and its close() is called as soon
    // as it returns.
    relacaoContasGerenciais(*tblContas, Session::LoginUsuarioLogado, QDateTime::currentDateTime()).close();
}
