/*
 * A customer registration window. "Novo" inserts a cadcliente row at once to get its codcli and
 * leaves it in edit. "Salvar" checks the internal code and municipality and writes through
 * CustomerCodes::post. "Cancelar" deletes the row "Novo" inserted. registrando switches between
 * browsing (fields locked, Novo and Sair enabled) and registering (fields open, Salvar and
 * Cancelar enabled). While editing, leaving the internal code, municipality or CPF field runs a
 * check. After a save the window shows what the customer owes and closes the search window it was
 * opened from. The dataset is published through fieldRegistrationCustomer, and that pointer is
 * cleared on exit and on destruction.
 */
#include "settlement/TfrmCadastraCliente.h"

#include "settlement/PadLinks.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "registry/CustomerCodes.h"
#include "registry/TfrmProcMunicipios.h"
#include "settlement/PadLinks.h"
#include "ui/DbWidgets.h"
#include "ui/FieldExitCheck.h"
#include "ui/Messages.h"
#include "ui/RecordPage.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using K = PageField::Kind;

// Each entry puts one cadcliente field on the page. codcli is display-only. codintcli,
// codmunicipio and cpf are fetched back by name after buildPage, to attach their exit checks.
const QList<PageField> kCampos = {
    {"Código:", "codcli", K::Display, {}, {}, 70, 0, 0},
    {"Código Interno", "codintcli", K::Edit, kUpper, {}, 90, 0, 1},
    {"Nome", "cliente", K::Edit, kUpper, {}, 260, 1, 0, 3},
    {"Apelido", "Apelido", K::Edit, kUpper, {}, 120, 1, 3},
    {"Tipo Logradouro", "TipoLogradouro", K::Edit, kUpper, {}, 90, 2, 0},
    {"Endereço", "endereco", K::Edit, kUpper, {}, 220, 2, 1, 2},
    {"Número", "numero", K::Edit, kUpper, {}, 60, 2, 3},
    {"Complemento", "complemento", K::Edit, kUpper, {}, 120, 3, 0},
    {"Bairro", "bairro", K::Edit, kUpper, {}, 140, 3, 1},
    {"Ponto de Referência", "PontoReferencia", K::Edit, kUpper, {}, 200, 3, 2, 2},
    {"Cód. Município", "codmunicipio", K::Edit, {}, {}, 80, 4, 0},
    {"Cidade", "cidade", K::Edit, kUpper, {}, 180, 4, 1},
    {"UF", "uf", K::Edit, kUpper, {}, 40, 4, 2},
    {"Cep", "cep", K::Edit, kUpper, {}, 90, 4, 3},
    {"Telefone 1", "tel1", K::Edit, {}, {}, 110, 5, 0},
    {"Telefone 2", "tel2", K::Edit, {}, {}, 110, 5, 1},
    {"Telefone 3", "tel3", K::Edit, {}, {}, 110, 5, 2},
    {"E-Mail", "email", K::Edit, kLower, {}, 180, 5, 3},
    {"CPF", "cpf", K::Edit, {}, {}, 120, 6, 0},
    {"RG", "rg", K::Edit, {}, {}, 100, 6, 1},
    {"Naturalidade", "naturalidade", K::Edit, kUpper, {}, 140, 6, 2},
    {"Mãe", "mae", K::Edit, kUpper, {}, 220, 7, 0, 2},
    {"Pai", "pai", K::Edit, kUpper, {}, 220, 7, 2, 2},
};

// Shared by both seller combos: the nickname is shown, or the name when there is no nickname.
const QString kVendedores = QStringLiteral(
    "select codfunc, ifnull(cadfunc.apelido, cadfunc.nome) as  representante from cadfunc order by cadfunc.apelido, "
    "cadfunc.nome ");

const QString kCodigoEmUso = QStringLiteral("Este código interno já foi cadastrado!");

}  // namespace

TfrmCadastraCliente::TfrmCadastraCliente(QWidget* search, QWidget* parent)
    : TfrmModelo(parent)
    , search_(search)
{
    setObjectName(QStringLiteral("frmCadastraCliente"));
    setWindowTitle(QStringLiteral("Cadastro de Cliente"));

    const QList<QPushButton*> botoes = addBarButtons(Panel1, barLayout(),
        {{"btnNovo", "Novo"}, {"btnSalvar", "Salvar"}, {"btnCancelar", "Cancelar"}, {nullptr, nullptr},
            {"btnSair", "Sair [ESC]"}});
    btnNovo = botoes.value(0);
    btnSalvar = botoes.value(1);
    btnCancelar = botoes.value(2);
    btnSair = botoes.value(3);
    // Escape clicks Sair, the button registrando disables while a customer is being registered.
    functionKeys().map(Qt::Key_Escape, btnSair);

    tblCliente = new Dataset(this);
    tblCliente->setObjectName(QStringLiteral("tblCliente"));
    tblCliente->setUpdateTarget(QStringLiteral("cadcliente"), QStringLiteral("codcli"));
    qryVendedor1 = new Dataset(this);
    qryVendedor1->setObjectName(QStringLiteral("qryVendedor1"));
    qryVendedor2 = new Dataset(this);
    qryVendedor2->setObjectName(QStringLiteral("qryVendedor2"));
    fieldRegistrationCustomer = tblCliente;

    auto* layout = new QVBoxLayout(Panel2);
    pnlCampos = new QWidget;
    pnlCampos->setObjectName(QStringLiteral("pnlCampos"));
    layout->addWidget(pnlCampos);
    auto* grid = new QGridLayout(pnlCampos);
    const QHash<QString, QWidget*> campos = buildPage(grid, tblCliente, kCampos);
    // codcli is assigned when "Novo" posts the row, so it is shown but takes no focus.
    campos["codcli"]->setFocusPolicy(Qt::NoFocus);
    edtcodintcli = qobject_cast<DbEdit*>(campos["codintcli"]);
    edtcodmunicipio = qobject_cast<DbEdit*>(campos["codmunicipio"]);
    edtcpf = qobject_cast<DbEdit*>(campos["cpf"]);

    btnMunicipio = new QPushButton(QStringLiteral("..."));
    btnMunicipio->setObjectName(QStringLiteral("btnMunicipio"));
    btnMunicipio->setAccessibleName(QStringLiteral("Procurar município"));
    btnMunicipio->setToolTip(QStringLiteral("Procurar município"));
    grid->addWidget(btnMunicipio, 2 * 4 + 1, 4);

    // Each seller combo has its own list dataset and is bound to its own cadcliente field, CodFunc
    // or CodFunc2.
    const auto vendedor = [&](const char* name, const QString& caption, const QString& field, Dataset* list, int column) {
        list->setSql(kVendedores);
        list->open();
        auto* combo = new DbLookupCombo;
        combo->setObjectName(QString::fromLatin1(name));
        combo->setList(list, QStringLiteral("codfunc"), QStringLiteral("representante"));
        combo->bind(tblCliente, field);
        rereadOnClick(combo, list);
        placeWithCaption(grid, caption, combo, 8, column, 2);
    };
    vendedor("cbVendedor1", QStringLiteral("Vendedor 01:"), QStringLiteral("CodFunc"), qryVendedor1, 0);
    vendedor("cbVendedor2", QStringLiteral("Vendedor 02:"), QStringLiteral("CodFunc2"), qryVendedor2, 2);

    // codigoInternoLivre and cpfConfere always return true; only municipioDigitado can return
    // false, when its lookup fails.
    FieldExitCheck::attach(edtcodintcli, [this] { return codigoInternoLivre(); });
    FieldExitCheck::attach(edtcodmunicipio, [this] { return municipioDigitado(); });
    FieldExitCheck::attach(edtcpf, [this] { return cpfConfere(); });

    connect(btnNovo, &QPushButton::clicked, this, &TfrmCadastraCliente::btnNovoClick);
    connect(btnSalvar, &QPushButton::clicked, this, &TfrmCadastraCliente::btnSalvarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmCadastraCliente::btnCancelarClick);
    connect(btnSair, &QPushButton::clicked, this, &TfrmCadastraCliente::btnSairClick);
    connect(btnMunicipio, &QPushButton::clicked, this, [this] {
        QPointer<TfrmProcMunicipios> dialog = new TfrmProcMunicipios(this);
        dialog->exec();
    });

    // No customer yet: the fields show an empty row until "Novo".
    tblCliente->setSql(QStringLiteral("select * from cadcliente where codcli = 0"));
    tblCliente->open();
    registrando(false);
}

TfrmCadastraCliente::~TfrmCadastraCliente()
{
    // The shared pointer is cleared only if it still points at this window's dataset, so a pointer
    // set by another form is left alone.
    if (fieldRegistrationCustomer == tblCliente)
        fieldRegistrationCustomer = nullptr;
}

void TfrmCadastraCliente::registrando(bool on)
{
    pnlCampos->setEnabled(on);
    btnNovo->setEnabled(!on);
    btnSair->setEnabled(!on);
    btnSalvar->setEnabled(on);
    btnCancelar->setEnabled(on);
}

void TfrmCadastraCliente::btnNovoClick()
{
    tblCliente->close();
    tblCliente->setSql(QStringLiteral("select * from cadcliente where codcli = 0"));
    if (!tblCliente->open())
        return;
    // The row is posted at once with these defaults so that it exists and has its codcli. When the
    // post fails, it is cancelled and the window stays in browsing mode.
    tblCliente->append({
        {QStringLiteral("codmunicipio"), 0},
        {QStringLiteral("dtcadastro"), QDate::currentDate()},
        {QStringLiteral("codusuario"), Session::CodUsuarioLogado.toInt()},
        {QStringLiteral("usuario"), Session::LoginUsuarioLogado},
        // listed with the other customers of the branch
        {QStringLiteral("codfilial"), currentBranch().toInt()},
    });
    if (!tblCliente->post()) {
        tblCliente->cancel();
        return;
    }
    // Kept so Cancelar knows which row to delete; edit() then reopens the posted row for the
    // user's input.
    novoCodcli_ = tblCliente->text(QStringLiteral("codcli"));
    tblCliente->edit();
    registrando(true);
    edtcodintcli->setFocus();
}

void TfrmCadastraCliente::btnCancelarClick()
{
    // Pending edits are discarded first. When novoCodcli_ is empty, no row inserted by "Novo" is
    // waiting, so nothing is deleted.
    tblCliente->cancel();
    registrando(false);
    if (novoCodcli_.isEmpty())
        return;
    // Only the row "Novo" made goes.
    qryEu->setSql("delete from cadcliente where codcli = " + SomenteNumeros(novoCodcli_));
    // novoCodcli_ is cleared only when the delete succeeds.
    if (qryEu->execSql())
        novoCodcli_.clear();
    tblCliente->close();
    tblCliente->setSql(QStringLiteral("select * from cadcliente where codcli = 0"));
    tblCliente->open();
}

void TfrmCadastraCliente::btnSalvarClick()
{
    if (!tblCliente->isEditing())
        return;
    const QVariant codcli = tblCliente->value(QStringLiteral("codcli"));
    const QString code = edtcodintcli->text().trimmed();
    // The internal code is checked again at save time, since the exit check may not have run.
    // Taken warns and keeps the user registering; Failed returns without a message of its own.
    switch (CustomerCodes::check(code, codcli)) {
    case CustomerCodes::Check::Free: break;
    case CustomerCodes::Check::Taken: Messages::warning(kCodigoEmUso); return;
    case CustomerCodes::Check::Failed: return;
    }
    // A municipality code shorter than five characters, e.g. "123" or blank, must resolve through
    // lookupMunicipality or the save stops; a longer code is not looked up here.
    if (edtcodmunicipio->text().trimmed().size() < 5 && !lookupMunicipality(*tblCliente, edtcodmunicipio->text(), this))
        return;
    const QString uf = tblCliente->value(QStringLiteral("uf")).toString();
    // With neither an internal code nor a UF, the user is warned, but the save goes on.
    if (code.isEmpty() && uf.isEmpty())
        Messages::warning(QStringLiteral("Favor Informar UF"));
    // Another desk may save a customer with the same code between the check and the write: a
    // generated code moves on to the next free one, a typed one is refused.
    switch (CustomerCodes::post(*tblCliente, uf, codcli)) {
    case CustomerCodes::Save::Saved: break;
    case CustomerCodes::Save::CodeTaken: Messages::warning(kCodigoEmUso); return;
    case CustomerCodes::Save::Failed: return;  // the database's message was shown; still registering
    }
    // Clearing novoCodcli_ keeps a later Cancelar from deleting the customer just saved.
    novoCodcli_.clear();
    registrando(false);
    tblCliente->refresh();
    mostraRepasses();
    fechaProcura();
}

void TfrmCadastraCliente::mostraRepasses()
{
    // What the customer really owes: open receivables and cards still to collect.
    const std::optional<QString> texto = PadLinks::owedMessage(tblCliente->text(QStringLiteral("codcli")),
        tblCliente->text(QStringLiteral("cliente")));
    // Nothing is shown when owedMessage gives no text or an empty one.
    if (texto && !texto->isEmpty())
        Messages::plain(*texto);
}

void TfrmCadastraCliente::fechaProcura()
{
    // A window opened without a search window has nothing to close.
    if (search_)
        search_->close();
}

void TfrmCadastraCliente::btnSairClick()
{
    if (fieldRegistrationCustomer == tblCliente)
        fieldRegistrationCustomer = nullptr;
    fechaProcura();
    close();
}

bool TfrmCadastraCliente::codigoInternoLivre()
{
    if (!tblCliente->isEditing())
        return true;
    const QString code = edtcodintcli->text().trimmed();
    // Codes whose digits come to zero or nothing, such as "ABC" or "000", are not checked.
    if (SomenteNumeros(code).toLongLong() <= 0) {
        btnSalvar->setEnabled(true);  // a code without digits is not tested
        return true;
    }
    // Taken disables Salvar until a free code is entered; btnSalvarClick checks again anyway.
    // Failed leaves Salvar as it was.
    switch (CustomerCodes::check(code, tblCliente->value(QStringLiteral("codcli")))) {
    case CustomerCodes::Check::Free: btnSalvar->setEnabled(true); return true;
    case CustomerCodes::Check::Taken:
        Messages::warning(kCodigoEmUso);
        btnSalvar->setEnabled(false);
        return true;
    case CustomerCodes::Check::Failed: return true;
    }
    return true;
}

bool TfrmCadastraCliente::municipioDigitado()
{
    if (!tblCliente->isEditing())
        return true;
    return lookupMunicipality(*tblCliente, edtcodmunicipio->text(), this);
}

bool TfrmCadastraCliente::cpfConfere()
{
    // An invalid CPF draws a warning and is cleared from the record; the user may still leave the
    // field.
    if (!tblCliente->isEditing() || cpfValido(edtcpf->text()))
        return true;
    Messages::warning(QStringLiteral("CPF inválido"));
    tblCliente->setValue(QStringLiteral("cpf"), QString());
    return true;
}
