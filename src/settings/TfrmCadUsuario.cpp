/*
 * A user-registration form: one Dataset holding the current branch's users feeds both the field
 * panel and the grid, while three list datasets feed the profile, employee and cash drop-downs.
 * The record buttons drive append, edit, post, cancel and remove on that dataset. Checks keep user
 * code 1 editable only by that same user, never inactive and never deleted. The password field is
 * not bound to the table: it is cleared on every state or row change, and on save only a typed
 * password is hashed into senha. The Perfis button opens the profile screen modally and rereads
 * the profile list afterwards.
 */
#include "settings/TfrmCadUsuario.h"

#include "db/Dataset.h"
#include "db/PasswordHash.h"
#include "db/Session.h"
#include "db/Text.h"
#include "ui/RecordPage.h"
#include "ui/RegistryLook.h"
#include "settings/TfrmPerfis.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/FormUtils.h"
#include "ui/DuplicateKeys.h"
#include "ui/Messages.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The administrator: only he changes his own row, and it is never deleted (code 1 would not come back).
const QString kAdmin = QStringLiteral("1");

// The login window takes at most seven characters of a password.
constexpr int kPasswordLength = 7;

}  // namespace

TfrmCadUsuario::TfrmCadUsuario(QWidget* parent)
    : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmCadUsuario"));
    setWindowTitle(QStringLiteral("Cadastro de Usuários"));

    tblUsuario = new Dataset(this);
    tblUsuario->setObjectName(QStringLiteral("tblUsuario"));
    // Only users of the branch now in session are listed, sorted by login; the branch code goes
    // through SomenteNumeros before it joins the SQL.
    tblUsuario->setSql("select * from cadusuario where codfilial = " + SomenteNumeros(Session::CodFilialAtual) + " order by login");
    // Edits are written back to cadusuario, with rows identified by codusur.
    tblUsuario->setUpdateTarget(QStringLiteral("cadusuario"), QStringLiteral("codusur"));
    // One user a login: the key refuses a login another user holds, whichever copy saved it first.
    answerDuplicateKeys(*tblUsuario, {{QStringLiteral("uq_cadusuario_login"), [this] {
                                           Messages::warning(QStringLiteral("Login já cadastrado no sistema"));
                                           // The focus returns to the login so the duplicate can
                                           // be changed at once.
                                           edtLogin->setFocus();
                                       }}});
    tblPerfil = new Dataset(this);
    tblPerfil->setObjectName(QStringLiteral("tblPerfil"));
    tblPerfil->setSql(QStringLiteral("select * from cadperfil order by perfil"));
    qryFuncionarios = new Dataset(this);
    qryFuncionarios->setObjectName(QStringLiteral("qryFuncionarios"));
    qryFuncionarios->setSql(QStringLiteral("select * from cadfunc order by nome"));
    qryCaixa = new Dataset(this);
    qryCaixa->setObjectName(QStringLiteral("qryCaixa"));
    qryCaixa->setSql(QStringList{"select * from cadbanco", "order by banco"});

    botoes = addRecordButtons(Panel1, barLayout());
    botoes.sair->setToolTip(QStringLiteral("SAIR [ESC]"));
    // The profiles and their rights, kept on their own screen; offered while no user is edited.
    btnPerfis = new QPushButton(QStringLiteral("Perfis"), Panel1);
    btnPerfis->setObjectName(QStringLiteral("btnPerfis"));
    btnPerfis->setAutoDefault(false);
    btnPerfis->setToolTip(QStringLiteral("Perfis de usuário e o que cada um pode acessar."));
    // Inserted just before the exit button, so it sits to its left in the bar.
    barLayout()->insertWidget(barLayout()->indexOf(botoes.sair), btnPerfis);

    auto* campos = new QGridLayout;
    campos->setVerticalSpacing(2);
    // caption, column, kind, case, mask, width, row, column, span
    const QHash<QString, QWidget*> controles = buildPage(campos, tblUsuario, {
        {"CÓDIGO", "codusur", PageField::Display, {}, {}, 0, 0, 0, 1},
        {"LOGIN", "login", PageField::Edit, kUpper, {}, 0, 1, 0, 2},
        {"PERFIL", "perfil", PageField::Edit, kUpper, {}, 0, 3, 0, 1},
        {"DEPARTAMENTO", "depto", PageField::Edit, kUpper, {}, 0, 4, 0, 2},
    });
    // buildPage returns the widgets keyed by column name; the cast holds because login is an Edit
    // field.
    edtLogin = static_cast<DbEdit*>(controles.value(QStringLiteral("login")));
    edtLogin->setToolTip(QStringLiteral("Aqui deve-se colocar o login do usuário, é interessante colocar somente um nome."));
    QWidget* edtPerfil = controles.value(QStringLiteral("perfil"));
    edtPerfil->setToolTip(
        QStringLiteral("Aqui seleciona-se um perfil de usuário para o caso do sistema ter limite de acesso por usuário."));
    QWidget* edtDepto = controles.value(QStringLiteral("depto"));
    edtDepto->setToolTip(QStringLiteral("Informa-se o departamento do usuário."));

    auto* chkAtivo = new DbCheckBox(QStringLiteral("ATIVO"));
    chkAtivo->setObjectName(QStringLiteral("chkstatus"));
    chkAtivo->bind(tblUsuario, QStringLiteral("status"));
    campos->addWidget(chkAtivo, 1, 1);

    // Not bound to the table: saving reads it and writes a hash, so the stored hash is never shown
    // here.
    edtSenha = new QLineEdit;
    edtSenha->setObjectName(QStringLiteral("edtsenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    // Capped at the length the login window reads.
    edtSenha->setMaxLength(kPasswordLength);
    setUpperCase(edtSenha);
    edtSenha->setToolTip(QStringLiteral("Deixe em branco para manter a senha atual."));
    placeWithCaption(campos, QStringLiteral("SENHA"), edtSenha, 2, 0, 2);

    // The drop-downs: each shows its list's display column and stores the key in the user's column;
    // employees and cash accounts registered meanwhile are offered at the next click.
    const struct {
        const char* name;
        const char* caption;
        const char* column;
        Dataset* list;
        const char* key;
        const char* display;
        bool rereadOnClick;
        int row, col, span;
    } listas[] = {
        {"cbperfil", "DESCRIÇÃO DO PERFIL", "perfil", tblPerfil, "codperfil", "perfil", false, 3, 1, 1},
        {"cbCodFunc", "FUNCIONÁRIO", "CodFunc", qryFuncionarios, "codfunc", "nome", true, 5, 0, 2},
        {"cbcodcaixa", "CAIXA", "codcaixa", qryCaixa, "codbanco", "banco", true, 6, 0, 2},
    };
    // Every data control, the drop-downs included, is handed to the button binding below.
    QList<QWidget*> dataControls{chkAtivo, edtLogin, edtSenha, edtPerfil, edtDepto};
    for (const auto& l : listas) {
        auto* combo = new DbLookupCombo;
        combo->setObjectName(QLatin1String(l.name));
        combo->setList(l.list, QLatin1String(l.key), QLatin1String(l.display));
        combo->bind(tblUsuario, QLatin1String(l.column));
        if (l.rereadOnClick)
            rereadOnClick(combo, l.list);
        placeWithCaption(campos, QString::fromUtf8(l.caption), combo, l.row, l.col, l.span);
        dataControls << combo;
    }
    // A stretch on a row past the last field keeps the fields packed at the top.
    campos->setRowStretch(14, 1);
    campos->setColumnStretch(0, 1);
    campos->setColumnStretch(1, 1);

    DBGrid1 = new DataGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Usuários"));
    DBGrid1->setDataset(tblUsuario);
    DBGrid1->setColumns({
        {"CÓDIGO", "codusur", {}, 60},
        {"LOGIN", "login", {}, 150},
        {"PERFIL", "perfil", {}, 60},
        {"ATIVO", "status", {}, 50},
        {"DEPARTAMENTO", "depto", {}, 150},
    });

    auto* content = new QHBoxLayout(Panel2);
    auto* esquerda = new QWidget;
    esquerda->setObjectName(QStringLiteral("pnlCampos"));
    esquerda->setMinimumWidth(320);
    esquerda->setLayout(campos);
    content->addWidget(esquerda);
    content->addWidget(DBGrid1, 1);

    connect(botoes.novo, &QAbstractButton::clicked, this, &TfrmCadUsuario::btnNovoClick);
    connect(botoes.editar, &QAbstractButton::clicked, this, &TfrmCadUsuario::btnAlterarClick);
    connect(botoes.salvar, &QAbstractButton::clicked, this, &TfrmCadUsuario::btnSalvarClick);
    connect(botoes.cancelar, &QAbstractButton::clicked, this, &TfrmCadUsuario::btnCancelarClick);
    connect(botoes.excluir, &QAbstractButton::clicked, this, &TfrmCadUsuario::btnExcluirClick);
    connect(botoes.sair, &QAbstractButton::clicked, this, &QWidget::close);
    connect(btnPerfis, &QAbstractButton::clicked, this, &TfrmCadUsuario::btnPerfisClick);
    // While a user is being edited the Perfis button is disabled; btnPerfisClick checks the same
    // condition again.
    connect(tblUsuario, &Dataset::stateChanged, btnPerfis, [this] { btnPerfis->setEnabled(!tblUsuario->isEditing()); });
    // A password typed for one row never carries over to another.
    connect(tblUsuario, &Dataset::stateChanged, edtSenha, &QLineEdit::clear);
    connect(tblUsuario, &Dataset::afterScroll, edtSenha, &QLineEdit::clear);

    new ButtonStateBinding(tblUsuario, botoes, DBGrid1, dataControls);
    // Escape is mapped to the exit button.
    functionKeys().setGate(FunctionKeys::Gate::WhileEnabled).map(Qt::Key_Escape, botoes.sair);

    tblUsuario->open();
    qryCaixa->open();
    tblPerfil->open();
    qryFuncionarios->open();
    resize(820, 460);
}

void TfrmCadUsuario::btnNovoClick()
{
    // New users start on profile 1; the focus moves only when the append succeeded.
    if (tblUsuario->append({{"perfil", 1}}))
        edtLogin->setFocus();
}

void TfrmCadUsuario::btnAlterarClick()
{
    // Only a user logged in as code 1 may edit the code-1 row.
    if (tblUsuario->value(QStringLiteral("codusur")).toString() == kAdmin && Session::CodUsuarioLogado != kAdmin) {
        Messages::warning(QStringLiteral("Usuário sem acesse para alterar ADMIN"));
        return;
    }
    if (tblUsuario->edit())
        edtLogin->setFocus();
}

void TfrmCadUsuario::btnSalvarClick()
{
    // The administrator stays active: unticked, nobody could log in to undo it.
    if (tblUsuario->value(QStringLiteral("codusur")).toString() == kAdmin
        && tblUsuario->text(QStringLiteral("status")).trimmed().compare(QLatin1String("N"), Qt::CaseInsensitive) == 0) {
        Messages::warning(QStringLiteral("O usuário ADMIN não pode ser desativado."));
        return;
    }
    // Only an existing profile: a user on a profile that does not exist may do nothing.
    const QString perfil = tblUsuario->text(QStringLiteral("perfil")).trimmed();
    Dataset existe;
    existe.setSql("select codperfil from cadperfil where codperfil = " + SomenteNumeros(perfil));
    // Saving stops when the profile is empty, the query fails, or no such profile exists.
    if (perfil.isEmpty() || !existe.open() || existe.isEmpty()) {
        // A query that failed to open gets no profile warning here; an empty profile or one not
        // found does.
        if (existe.isActive() || perfil.isEmpty())
            Messages::warning(QStringLiteral("Perfil não cadastrado. Escolha um perfil existente."));
        return;
    }
    // Every save stamps the branch in session, so a new user lands in the branch this form lists.
    tblUsuario->setValue(QStringLiteral("codfilial"), SomenteNumeros(Session::CodFilialAtual).toInt());
    // A blank password field leaves the stored hash as it is.
    if (!edtSenha->text().isEmpty())
        tblUsuario->setValue(QStringLiteral("senha"), PasswordHash::make(edtSenha->text()));
    // A user saved without a login holds none (NULL), so several such users do not collide.
    if (tblUsuario->text(QStringLiteral("login")).trimmed().isEmpty())
        tblUsuario->setValue(QStringLiteral("login"), QVariant());
    // A login already taken is answered by the duplicate-key handler set in the constructor.
    tblUsuario->post();
}

void TfrmCadUsuario::btnCancelarClick() { tblUsuario->cancel(); }

void TfrmCadUsuario::btnExcluirClick()
{
    // The code-1 row is refused whoever is logged in.
    if (tblUsuario->value(QStringLiteral("codusur")).toString() == kAdmin) {
        Messages::warning(QStringLiteral("O usuário ADMIN (código 1) é o administrador do sistema e não pode ser excluído."));
        return;
    }
    tblUsuario->remove();
}

void TfrmCadUsuario::btnPerfisClick()
{
    if (tblUsuario->isEditing())
        return;
    // The record form frees itself on close; the guard then reads null.
    QPointer<TfrmPerfis> perfis = new TfrmPerfis(this);
    perfis->exec();
    // Deleting a null pointer does nothing, so this is sound whether the form freed itself or not.
    delete perfis.data();
    // Profiles added or renamed there are offered in the drop-down at once.
    tblPerfil->refresh();
}
