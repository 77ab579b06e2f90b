/*
 * Builds and drives the bank registry screen. qryBancos lists the current branch's banks for the
 * grid, and tblBanco holds the single bank shown or edited, read again by its code each time one
 * is picked. The buttons move the screen between browsing and editing through modoEdicao, which
 * switches the button bar and the Detalhes page together. Saving stamps the branch and puts the
 * list back on the saved code. Deleting first asks the reference check whether anything still
 * names the bank.
 */
#include "registry/TfrmCadBancos.h"

#include "db/Dataset.h"
#include "db/Session.h"
#include "db/Text.h"
#include "registry/RegistryReferences.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/Messages.h"
#include "ui/RegistryLook.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmCadBancos::TfrmCadBancos(QWidget* parent)
    : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmCadBancos"));
    setWindowTitle(QStringLiteral("Cadastro de Bancos"));

    qryBancos = new Dataset(this);
    qryBancos->setObjectName(QStringLiteral("qryBancos"));
    // The branch is cut to its digits before it goes into the statement, so only the current
    // branch's banks are listed, by name.
    qryBancos->setSql("select * from cadbanco where codfilial = " + SomenteNumeros(Session::CodFilialAtual) + " order by banco");

    tblBanco = new Dataset(this);
    tblBanco->setObjectName(QStringLiteral("tblBanco"));
    // tblBanco is the dataset that writes: posts and removals go to cadbanco, keyed on codbanco.
    tblBanco->setUpdateTarget(QStringLiteral("cadbanco"), QStringLiteral("codbanco"));

    botoes = addRecordButtons(Panel1, barLayout(), kRecordBarWithKeys);

    pgcBancos = new QTabWidget;
    pgcBancos->setObjectName(QStringLiteral("pgcBancos"));
    tsDetalhes = new QWidget;
    tsDetalhes->setObjectName(QStringLiteral("tsDetalhes"));
    tsListagem = new QWidget;
    tsListagem->setObjectName(QStringLiteral("tsListagem"));
    pgcBancos->addTab(tsDetalhes, QStringLiteral("Detalhes"));
    pgcBancos->addTab(tsListagem, QStringLiteral("Listagem"));

    auto* campos = new QGridLayout;
    campos->setVerticalSpacing(2);
    // The radio writes "S" into caixa for "Caixa" and "N" for "Banco".
    const auto controles = buildPage(campos, tblBanco,
                                     {{"Código", "codbanco", PageField::Display, {}, {}, 70, 0, 0},
                                      {"Banco ou Caixa:", "banco", PageField::Edit, kUpper, {}, 0, 1, 0, 3},
                                      {"Agencia:", "agencia", PageField::Edit, kUpper, {}, 0, 2, 0},
                                      {"Número da Conta:", "contacorrente", PageField::Edit, kUpper, {}, 0, 2, 1},
                                      {"Número do Banco", "numbanco", PageField::Edit, kUpper, {}, 0, 2, 2},
                                      {"Tipo:", "caixa", PageField::Radio, {}, {}, 0, 3, 0, 2,
                                       {{"Caixa", "S"}, {"Banco", "N"}}}});
    // Kept so that Novo and Editar, and a save refused for its name, can put focus on the bank
    // name.
    edtBanco = static_cast<DbEdit*>(controles.value("banco"));
    // Row 7 takes the spare height, which keeps the fields at the top of the page.
    campos->setRowStretch(7, 1);
    campos->setColumnStretch(0, 1);
    campos->setColumnStretch(1, 1);
    campos->setColumnStretch(2, 1);
    auto* detalhes = new QVBoxLayout(tsDetalhes);
    detalhes->addLayout(campos);

    DBGrid1 = new DataGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Bancos"));
    DBGrid1->setDataset(qryBancos);
    DBGrid1->setColumns({
        {"Código", "codbanco", {}, 60},
        {"Banco / Caixa", "banco", {}, 240},
        {"Agencia", "agencia", {}, 90},
        {"Num. Conta", "contacorrente", {}, 120},
        {"Num. Banco", "numbanco", {}, 90},
    });
    auto* listagem = new QVBoxLayout(tsListagem);
    listagem->addWidget(DBGrid1);

    auto* content = new QVBoxLayout(Panel2);
    content->addWidget(pgcBancos);

    connect(DBGrid1, &DataGrid::rowDoubleClicked, this, &TfrmCadBancos::DBGrid1DblClick);
    connect(botoes.novo, &QAbstractButton::clicked, this, &TfrmCadBancos::btnNovoClick);
    connect(botoes.editar, &QAbstractButton::clicked, this, &TfrmCadBancos::btnAlterarClick);
    connect(botoes.salvar, &QAbstractButton::clicked, this, &TfrmCadBancos::btnSalvarClick);
    connect(botoes.cancelar, &QAbstractButton::clicked, this, &TfrmCadBancos::btnCancelarClick);
    connect(botoes.excluir, &QAbstractButton::clicked, this, &TfrmCadBancos::btnExcluirClick);
    connect(botoes.sair, &QAbstractButton::clicked, this, &QWidget::close);

    // Escape is the only key, whatever the captions promise, and only while "Fechar" is enabled.
    functionKeys().setGate(FunctionKeys::Gate::WhileEnabled).map(Qt::Key_Escape, botoes.sair);

    // Starts in browsing: the list open, tblBanco open on no bank, editing off, and Listagem in
    // front.
    qryBancos->open();
    mostraBanco(QVariant());
    modoEdicao(false);
    pgcBancos->setCurrentWidget(tsListagem);
    resize(640, 420);
}

// Reads one bank into tblBanco by code. A null code reads 0, and any other code is cut to its
// digits, so the statement always compares with a number; code 12 reads "codbanco = 12".
void TfrmCadBancos::mostraBanco(const QVariant& codbanco)
{
    // No bank yet: an empty record, so "Novo" has a row set to add to.
    tblBanco->setSql("select * from cadbanco where codbanco = "
                     + (codbanco.isNull() ? QStringLiteral("0") : SomenteNumeros(codbanco.toString())));
    tblBanco->open();
}

void TfrmCadBancos::modoEdicao(bool editando)
{
    // The bar and the Detalhes page switch together, so fields can be typed into only while
    // editing.
    if (editando)
        botoes.habilitabotoes();
    else
        botoes.desabilitabotoes();
    tsDetalhes->setEnabled(editando);
}

void TfrmCadBancos::DBGrid1DblClick()
{
    // During editing, a double click would replace the record under the user. An empty list has no
    // code to read.
    if (tblBanco->isEditing() || qryBancos->isEmpty())
        return;
    mostraBanco(qryBancos->value(QStringLiteral("codbanco")));
    pgcBancos->setCurrentWidget(tsDetalhes);
}

void TfrmCadBancos::btnNovoClick()
{
    // A refused append leaves the screen browsing, as it was.
    if (!tblBanco->append())
        return;
    modoEdicao(true);
    pgcBancos->setCurrentWidget(tsDetalhes);
    edtBanco->setFocus();
}

void TfrmCadBancos::btnAlterarClick()
{
    // Nothing picked from the list yet: the bank the list points at is the one meant.
    if (tblBanco->isEmpty() && !qryBancos->isEmpty())
        mostraBanco(qryBancos->value(QStringLiteral("codbanco")));
    // A refused edit changes nothing on screen.
    if (!tblBanco->edit())
        return;
    modoEdicao(true);
    qryBancos->refresh();
    pgcBancos->setCurrentWidget(tsDetalhes);
    edtBanco->setFocus();
}

void TfrmCadBancos::btnSalvarClick()
{
    // Fewer than three characters after trimming counts as no name: "BB" is refused and " CEF "
    // passes.
    if (tblBanco->value(QStringLiteral("banco")).toString().trimmed().size() < 3) {
        Messages::information(QStringLiteral("Por favor, informar o nome do banco"), QStringLiteral("Atençõa"));
        edtBanco->setFocus();
        return;
    }
    // Every save stamps the current branch, so the bank shows in this branch's list.
    tblBanco->setValue(QStringLiteral("codfilial"), SomenteNumeros(Session::CodFilialAtual).toInt());
    if (!tblBanco->post())
        return;
    modoEdicao(false);
    qryBancos->refresh();
    // The list is read again and its cursor moved to the bank just saved, found by its code.
    qryBancos->locate(QStringLiteral("codbanco"), tblBanco->value(QStringLiteral("codbanco")));
}

void TfrmCadBancos::btnCancelarClick()
{
    // Drops pending changes, whether from Novo or from Editar.
    tblBanco->cancel();
    modoEdicao(false);
    qryBancos->refresh();
}

void TfrmCadBancos::btnExcluirClick()
{
    // Read first. A bank still being inserted, or one with no code, skips the reference check and
    // goes straight to remove.
    const QVariant codbanco = tblBanco->value(QStringLiteral("codbanco"));
    // A bank that receivables, payables, a user's cash box or the parameters still name stays.
    if (tblBanco->state() != Dataset::Insert && !codbanco.isNull()
        && !refuseWhenUsed(QStringLiteral("Este banco não pode ser excluído"), bankReferences(), codbanco))
        return;
    // A refused remove leaves the screen as it was.
    if (!tblBanco->remove())
        return;
    modoEdicao(false);
    qryBancos->refresh();
}
