/*
 * Lists and edits the account groups of the current branch through one dataset, tblGrupos, which
 * feeds both the description field and the grid. Novo and Editar call the dataset directly.
 * Salvar, Cancelar and Excluir go through handlers that add confirmation and result messages.
 * ButtonStateBinding makes the buttons follow the dataset's state, and screenKeyPress turns
 * printable typing on the grid into an edit of the current group's description.
 */
#include "registry/TfrmCadastoGrupoContas.h"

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
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

// Title of every message box on this form.
const QString kAtencao = QStringLiteral("Atenção");

}  // namespace

TfrmCadastoGrupoContas::TfrmCadastoGrupoContas(QWidget* parent)
    : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmCadastoGrupoContas"));
    setWindowTitle(QStringLiteral("Cadasto de Grupo de Contas Gerencial"));

    tblGrupos = new Dataset(this);
    tblGrupos->setObjectName(QStringLiteral("tblGrupos"));
    // The filter uses the same branch digits that btnSalvarClick writes into codfilial.
    tblGrupos->setSql("select * from cadgrupoconta where codfilial = " + SomenteNumeros(Session::CodFilialAtual)
                      + " order by descricao");
    tblGrupos->setUpdateTarget(QStringLiteral("cadgrupoconta"), QStringLiteral("CodGrupoConta"));

    botoes = addRecordButtons(Panel1, barLayout());

    auto* campos = new QGridLayout;
    campos->setVerticalSpacing(2);
    const auto controles = buildPage(campos, tblGrupos,
                                     {{"CÓDIGO", "CodGrupoConta", PageField::Display, {}, {}, 70, 0, 0},
                                      {"DESCRIÇÃO", "descricao", PageField::Edit, kUpper, {}, 0, 0, 1}});
    edtDescricao = static_cast<DbEdit*>(controles.value("descricao"));
    campos->setColumnStretch(1, 1);

    DBGrid1 = new DataGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Grupos de contas"));
    DBGrid1->setDataset(tblGrupos);
    DBGrid1->setColumns({
        {"CÓDIGO", "codgrupoconta", {}, 70},
        {"DESCRIÇÃO", "descricao", {}, 420},
    });
    stripeRows(DBGrid1);

    auto* content = new QVBoxLayout(Panel2);
    content->addLayout(campos);
    content->addWidget(DBGrid1, 1);

    connect(botoes.novo, &QAbstractButton::clicked, this, [this] {
        if (tblGrupos->append())
            edtDescricao->setFocus();
    });
    connect(botoes.editar, &QAbstractButton::clicked, this, [this] {
        if (tblGrupos->edit())
            edtDescricao->setFocus();
    });
    connect(botoes.salvar, &QAbstractButton::clicked, this, &TfrmCadastoGrupoContas::btnSalvarClick);
    connect(botoes.cancelar, &QAbstractButton::clicked, this, &TfrmCadastoGrupoContas::btnCancelarClick);
    connect(botoes.excluir, &QAbstractButton::clicked, this, &TfrmCadastoGrupoContas::btnExcluirClick);
    connect(botoes.sair, &QAbstractButton::clicked, this, &QWidget::close);

    // Button enabling, the grid and the description edit follow tblGrupos's state from here on.
    new ButtonStateBinding(tblGrupos, botoes, DBGrid1, {edtDescricao});
    functionKeys().setGate(FunctionKeys::Gate::WhileEnabled).map(Qt::Key_Escape, botoes.sair);

    tblGrupos->open();
    resize(560, 460);
}

bool TfrmCadastoGrupoContas::screenKeyPress(QKeyEvent* event)
{
    // Typing on the list edits the current group's description, as typing in a cell would.
    const bool typing = !event->text().isEmpty() && event->text().at(0).isPrint()
                        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // Only printable keys without Ctrl or Alt, on a focused grid, in browse mode, with at least
    // one row. Any other key, including one pressed while a row is already being edited, goes the
    // usual way.
    if (!typing || !DBGrid1->hasFocus() || tblGrupos->state() != Dataset::Browse || tblGrupos->isEmpty())
        return false;
    if (!tblGrupos->edit())
        return false;
    edtDescricao->setFocus();
    edtDescricao->selectAll();
    // selectAll followed by insert replaces the whole description with the typed character, e.g.
    // "CAIXA" becomes just the letter pressed.
    edtDescricao->insert(event->text());
    // True reports the key as handled.
    return true;
}

void TfrmCadastoGrupoContas::btnSalvarClick()
{
    // Set before each post, so new and edited groups carry the current branch; toInt gives 0 for
    // text that isn't a number.
    tblGrupos->setValue(QStringLiteral("codfilial"), SomenteNumeros(Session::CodFilialAtual).toInt());
    // The success message appears only when the post succeeds.
    if (tblGrupos->post())
        Messages::information(QStringLiteral("Registro salvo com sucesso."), kAtencao);
}

void TfrmCadastoGrupoContas::btnCancelarClick()
{
    tblGrupos->cancel();
    // The message appears whether or not anything was pending.
    Messages::information(QStringLiteral("Operação cancelada com sucesso."), kAtencao);
}

void TfrmCadastoGrupoContas::btnExcluirClick()
{
    // A group that accounts or the trip parameters still name stays.
    if (!refuseWhenUsed(QStringLiteral("Este grupo não pode ser excluído"), accountGroupReferences(),
                        tblGrupos->value(QStringLiteral("CodGrupoConta"))))
        return;
    // Yes is the default answer.
    const Messages::Box pergunta{kAtencao, QStringLiteral("Tem certeza de que quer excluir esse registro?"),
                                 Messages::Icon::None, {Messages::Button::Yes, Messages::Button::No},
                                 Messages::Button::Yes};
    if (Messages::show(pergunta) != Messages::Button::Yes) {
        // Answering No also cancels any pending edit of the row before reporting the abort.
        tblGrupos->cancel();
        Messages::information(QStringLiteral("Operação abortada com sucesso."), kAtencao);
        return;
    }
    // The success message appears only when the removal succeeds.
    if (tblGrupos->remove())
        Messages::information(QStringLiteral("Registro excluído com sucesso."), kAtencao);
}
