/*
 * Keeps the sales routes of the current branch: a grid lists them with their chief, and the panel
 * above reloads the route under the grid's cursor, one row by its code, each time the list
 * scrolls. Every post passes conferirRota first, which refuses a description any route of any
 * branch already has and stamps the current branch on the route. A unique key on the description
 * gives the same warning when two saves race past that check. Saving or deleting reopens the list,
 * and deletion is refused while a sales pad names the route.
 */
#include "registry/TfrmCadRotas.h"

#include "db/Dataset.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "ui/ButtonStates.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/DuplicateKeys.h"
#include "ui/Messages.h"
#include "ui/RecordPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The CHEFE column is the representante alias built in abrirLista: the chief's trimmed nickname,
// or his name when the nickname is null.
const QList<GridColumn> kColunasLista = {
    {"CÓDIGO", "CodRotaVenda", {}, 60},
    {"DESCRIÇÃO", "Descricao", {}, 300},
    {"ATIVO", "Ativo", {}, 50},
    {"COD.CHEFE", "CodVendedor", {}, 80},
    {"CHEFE", "representante", {}, 200},
};

}  // namespace

TfrmCadRotas::TfrmCadRotas(QWidget* parent)
    : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmCadRotas"));
    setWindowTitle(QStringLiteral("Cadastro de Rotas"));

    // The indexes below take the null pair as adding no entry to the returned list, so Sair is at
    // index 5.
    const auto botoes = addBarButtons(Panel1, barLayout(),
        {{"btnNovo", "Novo"}, {"btnAlterar", "Editar"}, {"btnSalvar", "Salvar"}, {"btnCancelar", "Cancelar"},
            {"btnExcluir", "Excluir"}, {nullptr, nullptr}, {"btnSair", "Sair [ESC]"}});
    btnNovo = botoes[0];
    btnAlterar = botoes[1];
    btnSalvar = botoes[2];
    btnCancelar = botoes[3];
    btnExcluir = botoes[4];
    btnSair = botoes[5];

    qryRota = new Dataset(this);
    qryRota->setObjectName(QStringLiteral("qryRota"));
    // Writes go to cadrotavenda by CodRotaVenda; the select itself is set per route in mostraRota.
    qryRota->setUpdateTarget(QStringLiteral("cadrotavenda"), QStringLiteral("CodRotaVenda"));
    // A false return from conferirRota makes post fail, so btnSalvarClick returns before the list
    // is reopened.
    qryRota->setBeforePost([this](Dataset&) { return conferirRota(); });
    qryLista = new Dataset(this);
    qryLista->setObjectName(QStringLiteral("qryLista"));
    qryFuncionarios = new Dataset(this);
    qryFuncionarios->setObjectName(QStringLiteral("qryFuncionarios"));

    // The top panel: the route's fields, the chief with his name and nickname beside him.
    auto* content = new QVBoxLayout(Panel2);
    auto* grid = new QGridLayout;
    content->addLayout(grid);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    const auto campos = buildPage(grid, qryRota,
        {{"DESCRIÇÃO", "Descricao", PageField::Edit, kUpper, {}, 420, 0, 0, 3},
            {"OBSERVAÇÃO:", "obs", PageField::Memo, {}, {}, 0, 2, 0, 3}});
    edtDescricao = static_cast<DbEdit*>(campos.value("Descricao"));
    // Another copy may save the same description between the check and the write: the key refuses it.
    answerDuplicateKeys(*qryRota, {{QStringLiteral("uq_cadrotavenda_descricao"), [this] {
                                        Messages::warning(QStringLiteral("Descrição de rota já cadastrada no sistema"));
                                        markInvalid(edtDescricao);
                                    }}});
    auto* cbxChefe = new DbLookupCombo;
    cbxChefe->setObjectName(QStringLiteral("cbxChefe"));
    cbxChefe->setList(qryFuncionarios, QStringLiteral("codfunc"), QStringLiteral("nome"));
    cbxChefe->bind(qryRota, QStringLiteral("CodVendedor"));
    cbxChefe->setMinimumWidth(260);
    rereadOnClick(cbxChefe, qryFuncionarios);
    placeWithCaption(grid, QStringLiteral("CHEFE"), cbxChefe, 1, 0);
    auto* lblNome = new QLabel;
    lblNome->setObjectName(QStringLiteral("lblNome"));
    lblNome->setAccessibleName(QStringLiteral("Nome do chefe"));
    auto* lblApelido = new QLabel;
    lblApelido->setObjectName(QStringLiteral("lblApelido"));
    lblApelido->setAccessibleName(QStringLiteral("Apelido do chefe"));
    placeWithCaption(grid, {}, lblNome, 1, 1);
    placeWithCaption(grid, {}, lblApelido, 1, 2);
    campos.value("obs")->setMaximumHeight(80);
    // The combo's row is read as the same row of qryFuncionarios; a closed list or a row out of
    // range blanks both labels.
    connect(cbxChefe, &QComboBox::currentIndexChanged, this, [this, lblNome, lblApelido](int row) {
        const bool shown = qryFuncionarios->isActive() && row >= 0 && row < qryFuncionarios->recordCount();
        lblNome->setText(
            shown ? qryFuncionarios->valueAt(row, qryFuncionarios->fieldIndex("nome")).toString() : QString());
        lblApelido->setText(
            shown ? qryFuncionarios->valueAt(row, qryFuncionarios->fieldIndex("Apelido")).toString() : QString());
    });

    grdRotas = new DataGrid;
    grdRotas->setObjectName(QStringLiteral("grdRotas"));
    grdRotas->setAccessibleName(QStringLiteral("Rotas"));
    grdRotas->setDataset(qryLista);
    grdRotas->setColumns(kColunasLista);
    content->addWidget(grdRotas, 1);

    connect(btnNovo, &QPushButton::clicked, this, &TfrmCadRotas::btnNovoClick);
    connect(btnAlterar, &QPushButton::clicked, this, &TfrmCadRotas::btnAlterarClick);
    connect(btnSalvar, &QPushButton::clicked, this, &TfrmCadRotas::btnSalvarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmCadRotas::btnCancelarClick);
    connect(btnExcluir, &QPushButton::clicked, this, &TfrmCadRotas::btnExcluirClick);
    connect(btnSair, &QPushButton::clicked, this, &QWidget::close);
    functionKeys().map(Qt::Key_Escape, btnSair);

    new ButtonStateBinding(qryRota, {btnNovo, btnAlterar, btnSalvar, btnCancelar, btnExcluir, btnSair}, grdRotas,
        {edtDescricao, cbxChefe, campos.value("obs")});
    // Any change of state, cancelling included, drops the invalid mark left by a refused
    // description.
    connect(qryRota, &Dataset::stateChanged, this, [this] { clearInvalid(edtDescricao); });
    connect(qryLista, &Dataset::afterScroll, this, &TfrmCadRotas::mostraRota);

    // The employees open before the list so the chief combo can already show the first route's
    // chief.
    qryFuncionarios->setSql(QStringLiteral("select * from cadfunc where nome is not null order by nome"));
    qryFuncionarios->open();
    abrirLista();
    // With no scroll onto a route, the panel is still opened, on an empty code.
    if (!qryRota->isActive())
        mostraRota();
    resize(720, 520);
}

// A null rota leaves the list where opening put it; otherwise the list is moved to that route.
void TfrmCadRotas::abrirLista(const QVariant& rota)
{
    qryLista->close();
    qryLista->setSql(QStringList {
        "select cadrotavenda.*, ifnull(trim(cadfunc.apelido), cadfunc.nome) as representante from cadrotavenda",
        "left join cadfunc on cadfunc.codfunc=cadrotavenda.CodVendedor",
        "where cadrotavenda.codfilial = " + currentBranch(),
        "order by cadfunc.apelido, cadfunc.nome",
    });
    qryLista->open();
    if (!rota.isNull())
        qryLista->locate(QStringLiteral("CodRotaVenda"), rota);
}

void TfrmCadRotas::mostraRota()
{
    // Reloading now would throw away what the user is typing, so the panel keeps its record until
    // post or cancel.
    if (qryRota->isEditing())
        return;
    // An empty or closed list gives an empty code, and the panel then holds no route.
    const QString codigo = qryLista->isActive() && qryLista->recNo() >= 0 ? qryLista->text("CodRotaVenda") : QString();
    qryRota->close();
    qryRota->setSql("SELECT * FROM cadrotavenda WHERE CodRotaVenda=" + SomenteNumeros(codigo));
    qryRota->open();
}

void TfrmCadRotas::btnNovoClick()
{
    if (!qryRota->append())
        return;
    edtDescricao->setFocus();
}

void TfrmCadRotas::btnAlterarClick()
{
    if (qryRota->edit())
        edtDescricao->setFocus();
}

void TfrmCadRotas::btnSalvarClick()
{
    if (!qryRota->isEditing())
        return;
    // Read before post, since posting ends the Insert state.
    const bool nova = qryRota->state() == Dataset::Insert;
    QVariant codigo = qryRota->value(QStringLiteral("CodRotaVenda"));
    if (!qryRota->post())
        return;
    // The list comes back on the route just saved; a new one has its code once written.
    if (nova)
        codigo = qryRota->value(QStringLiteral("CodRotaVenda"));
    abrirLista(codigo);
}

void TfrmCadRotas::btnCancelarClick()
{
    qryRota->cancel();
}

void TfrmCadRotas::btnExcluirClick()
{
    if (!qryRota->isActive() || qryRota->recNo() < 0)
        return;
    if (!Messages::question(QStringLiteral("Deseja excluir a Rota?")))
        return;
    // A route named by a sales pad stays; trips alone do not hold it.
    const std::optional<bool> emBlocos = anyRow(qryEu,
        {"select * from cadbloco where codrota=" + SomenteNumeros(qryRota->text(QStringLiteral("CodRotaVenda")))});
    // An empty optional means the query gave no answer, and the deletion stops there without a
    // warning of its own.
    if (!emBlocos)
        return;
    if (*emBlocos) {
        Messages::warning(QStringLiteral("Rota está presente em alguns blocos não e possível excluir"));
        return;
    }
    if (qryRota->remove())
        abrirLista();
}

bool TfrmCadRotas::conferirRota()
{
    // The trip screen finds a route by its description, so no two routes of any branch may share
    // one; compared as that lookup compares (the column's collation ignores case), and trimmed.
    const QString descricao = qryRota->text(QStringLiteral("Descricao")).trimmed();
    // Trimmed on both sides, so "ROTA A " and "ROTA A" count as the same description.
    QStringList sql {"select CodRotaVenda from cadrotavenda where trim(Descricao) = " + sqlText(descricao)};
    // On Edit the route's own row is left out, so saving an unchanged description passes; an
    // insert has no row to leave out.
    if (qryRota->state() == Dataset::Edit)
        sql << " and CodRotaVenda<>" + SomenteNumeros(qryRota->text(QStringLiteral("CodRotaVenda")));
    const std::optional<bool> repetida = anyRow(qryEu, sql);
    // A failed lookup refuses the post just as a duplicate does.
    if (!repetida)
        return false;
    if (*repetida) {
        Messages::warning(QStringLiteral("Descrição de rota já cadastrada no sistema"));
        markInvalid(edtDescricao);
        return false;
    }
    // Set on every save, after the checks pass, so editing a route of another branch moves it to
    // the current one.
    qryRota->setValue(QStringLiteral("codfilial"), currentBranch().toInt());
    return true;
}
