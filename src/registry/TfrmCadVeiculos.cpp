/*
 * Vehicle register for the current branch, built on three datasets. qryVeiculo holds the one
 * vehicle on "Detalhes" and is the only one written. qryLista is rebuilt by pesquisar from the
 * search text and the "Pesquisar por:" choice. qryFuncionarios fills the representative combo.
 * Choosing a list row reloads qryVeiculo by its code; Novo and Editar turn on the buttons and the
 * details tab through editando. Every post runs conferirVeiculo, which checks plate, CPF and
 * insurance dates and then copies the representative and branch into the row; after a save or a
 * deletion the list is searched again.
 */
#include "registry/TfrmCadVeiculos.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "ui/RecordPage.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/FieldExitCheck.h"
#include "ui/DuplicateKeys.h"
#include "ui/Messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Row 4 holds three date fields; its fourth slot is left for the representative combo, which
// buildDetalhes places at 4, 3. Each radio choice stores its own caption text, e.g. "Em Viajem",
// and that text is what the list's SITUAÇÃO column shows.
QList<PageField> camposDetalhes()
{
    using F = PageField;
    return {
        {"Descrição do Veículo:", "descricao", F::Edit, kUpper, {}, 360, 0, 0, 3},
        {"Placa:", "placa", F::Edit, kUpper, {}, 100, 0, 3},
        {"Marca:", "marca", F::Edit, kUpper, {}, 0, 1, 0},
        {"Modelo:", "modelo", F::Edit, kUpper, {}, 0, 1, 1},
        {"Cor:", "cor", F::Edit, kUpper, {}, 0, 1, 2},
        {"Ano de Fabr.", "anofab", F::Edit, {}, {}, 0, 1, 3},
        {"Chassi:", "chassi", F::Edit, kUpper, {}, 0, 2, 0, 2},
        {"Renavan", "renavan", F::Edit, {}, {}, 0, 2, 2},
        {"Kilometragem:", "kilometragem", F::Edit, {}, {}, 0, 2, 3},
        {"Proprietário do Veículo:", "proprietario", F::Edit, {}, {}, 0, 3, 0, 3},
        {"CPF do Proprietario", "cpfproprietario", F::Edit, {}, "999.999.999-99;_", 120, 3, 3},
        {"Inicio do Seguro:", "dtseguroinicio", F::Date, {}, {}, 110, 4, 0},
        {"Vencimento do Seguro", "dtsegurofim", F::Date, {}, {}, 110, 4, 1},
        {"Dt. Vencimento do Documento", "dtvencimentodoc", F::Date, {}, {}, 110, 4, 2},
        {"Situação", "situacao", F::Radio, {}, {}, 0, 5, 0, 2,
            {{"Em casa", "Em casa"}, {"Em Viajem", "Em Viajem"}, {"Na Empresa", "Na Empresa"}}},
        {"Combustível usado", "combustivel", F::Radio, {}, {}, 0, 5, 2, 2,
            {{"Gasolina", "Gasolina"}, {"Gás", "Gás"}, {"Alcool", "Alcool"}, {"Flex", "Flex"}}},
    };
}

// The list shows every column of its statement.
const QList<GridColumn> kColunasLista = {
    {"CÓDIGO", "codveiculo", {}, 60},
    {"DESCRIÇÃO", "descricao", {}, 220},
    {"MARCA", "marca", {}, 110},
    {"MODELO", "modelo", {}, 120},
    {"PLACA", "placa", {}, 80},
    {"SITUAÇÃO", "situacao", {}, 90},
    {"COMBUSTÍVEL", "combustivel", {}, 90},
    {"TANQUE", "situacaotanque", {}, 70},
    {"ANO", "ano", {}, 50},
    {"COR", "cor", {}, 80},
    {"CHASSI", "chassi", {}, 150},
    {"CÓD.REPRES.", "codrepresentante", {}, 70},
    {"REPRESENTANTE", "nome", {}, 200},
    {"KILOMETRAGEM", "kilometragem", {}, 100},
};

// The condition of each "Pesquisar por:" choice, in the order of its buttons.
const QStringList kCondicoes = {
    " where cadveiculo.descricao like ",
    " where cadveiculo.placa like ",
    " where cadfunc.nome like ",
};

// Used for the inverted-dates warning, both when a date is picked and when saving.
void avisoSemIcone(const QString& text)
{
    Messages::show({QStringLiteral("Atenção"), text, Messages::Icon::None});
}

// Shared by diaDoSeguroEscolhido and conferirVeiculo, so both report inverted dates with the same
// words.
const QString kDatasInvertidas = QStringLiteral("A data de inicio é maior que a de término, por favor corriga!");

}  // namespace

TfrmCadVeiculos::TfrmCadVeiculos(QWidget* parent)
    : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmCadVeiculos"));
    setWindowTitle(QStringLiteral("Cadastro de Veículos"));

    // The {nullptr, nullptr} entry yields no button, so the result holds six buttons and "Fecha&r"
    // is read at index 5.
    const auto botoesBarra = addBarButtons(Panel1, barLayout(),
        {{"btnNovo", "&Novo [F1]"}, {"btnAlterar", "&Editar [F2]"}, {"btnSalvar", "&Salvar [F5]"},
            {"btnCancelar", "&Cancelar [F4]"}, {"btnExcluir", "E&xcluir [F3]"}, {nullptr, nullptr},
            {"btnSair", "Fecha&r [ESC]"}});
    btnNovo = botoesBarra[0];
    btnAlterar = botoesBarra[1];
    btnSalvar = botoesBarra[2];
    btnCancelar = botoesBarra[3];
    btnExcluir = botoesBarra[4];
    btnSair = botoesBarra[5];
    // Grouped so that editando and the function keys act on all six together.
    botoes = {btnNovo, btnAlterar, btnSalvar, btnCancelar, btnExcluir, btnSair};

    qryVeiculo = new Dataset(this);
    qryVeiculo->setObjectName(QStringLiteral("qryVeiculo"));
    qryVeiculo->setUpdateTarget(QStringLiteral("cadveiculo"), QStringLiteral("codveiculo"));
    // Every post of qryVeiculo passes through conferirVeiculo first, whichever button or key
    // starts it.
    qryVeiculo->setBeforePost([this](Dataset&) { return conferirVeiculo(); });
    qryLista = new Dataset(this);
    qryLista->setObjectName(QStringLiteral("qryLista"));
    qryFuncionarios = new Dataset(this);
    qryFuncionarios->setObjectName(QStringLiteral("qryFuncionarios"));

    PageControl1 = addPageControl(Panel2);
    tabDetalhes = addPage(PageControl1, "tabDetalhes", QStringLiteral("Detalhes"));
    tabListagem = addPage(PageControl1, "tabListagem", QStringLiteral("Listagem"));
    // The pages are built after the three datasets exist, because their controls, combo and grid
    // bind to those datasets.
    buildDetalhes(tabDetalhes);
    buildListagem(tabListagem);

    connect(btnNovo, &QPushButton::clicked, this, &TfrmCadVeiculos::btnNovoClick);
    connect(btnAlterar, &QPushButton::clicked, this, &TfrmCadVeiculos::btnAlterarClick);
    connect(btnSalvar, &QPushButton::clicked, this, &TfrmCadVeiculos::btnSalvarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmCadVeiculos::btnCancelarClick);
    connect(btnExcluir, &QPushButton::clicked, this, &TfrmCadVeiculos::btnExcluirClick);
    connect(btnSair, &QPushButton::clicked, this, &QWidget::close);
    functionKeys().mapRecordButtons(botoes);

    // "where 0=1" opens the dataset with its columns but no row, so the details controls have
    // fields to bind to and Editar finds no vehicle until one is chosen from the list.
    qryVeiculo->setSql(QStringLiteral("select * from cadveiculo where 0=1"));
    qryVeiculo->open();
    // Runs after buildListagem, since it reads rgPesquisar and edtPesquisa.
    pesquisar();
    qryFuncionarios->setSql(QStringLiteral("select * from cadfunc"));
    qryFuncionarios->open();

    // Starts in browse mode with the details tab disabled.
    editando(false);
    PageControl1->setCurrentWidget(tabDetalhes);
    resize(820, 520);
}

void TfrmCadVeiculos::buildDetalhes(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(1);
    layout->addLayout(grid);
    layout->addStretch(1);
    // The casts assume buildPage makes a DbEdit for each Edit field and a DbDateEdit for each Date
    // field.
    const auto campos = buildPage(grid, qryVeiculo, camposDetalhes());
    edtplaca = static_cast<DbEdit*>(campos.value("placa"));
    // Another copy may save the same plate between the check and the write: the key refuses it.
    answerDuplicateKeys(*qryVeiculo, {{QStringLiteral("uq_cadveiculo_placa"), [this] {
                                           Messages::warning(QStringLiteral("Placa do veículo já cadastrada no sistema"));
                                           markInvalid(edtplaca);
                                       }}});
    edtcpfproprietario = static_cast<DbEdit*>(campos.value("cpfproprietario"));
    edtdtseguroinicio = static_cast<DbDateEdit*>(campos.value("dtseguroinicio"));
    edtdtsegurofim = static_cast<DbDateEdit*>(campos.value("dtsegurofim"));

    // Not bound to the record: positioned on the vehicle's representative, written on save.
    cbxRepresentante = new DbLookupCombo;
    cbxRepresentante->setObjectName(QStringLiteral("cbxRepresentante"));
    cbxRepresentante->setList(qryFuncionarios, QStringLiteral("codfunc"), QStringLiteral("nome"));
    rereadOnClick(cbxRepresentante, qryFuncionarios);
    placeWithCaption(grid, QStringLiteral("Representante:"), cbxRepresentante, 4, 3);

    // The check always returns true, so leaving the CPF field is never blocked; its only effect is
    // the Salvar enabling done in cpfProprietarioSaiu.
    FieldExitCheck::attach(edtcpfproprietario, [this] {
        cpfProprietarioSaiu();
        return true;
    });
    // Both pickers run the same check, so the warning can come from whichever date is set second.
    connect(edtdtseguroinicio, &DbDateEdit::dayChosen, this, &TfrmCadVeiculos::diaDoSeguroEscolhido);
    connect(edtdtsegurofim, &DbDateEdit::dayChosen, this, &TfrmCadVeiculos::diaDoSeguroEscolhido);
}

void TfrmCadVeiculos::buildListagem(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);
    auto* caption = new QLabel(QStringLiteral("DIGITE A PESQUISA PARA ACHAR O VEICULO DESEJADO"));
    edtPesquisa = new QLineEdit;
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    caption->setBuddy(edtPesquisa);
    auto* searchBox = new QVBoxLayout;
    searchBox->addWidget(caption);
    searchBox->addWidget(edtPesquisa);
    top->addLayout(searchBox, 1);
    // The values 0, 1, 2 match the positions in kCondicoes, which pesquisar reads by itemIndex.
    rgPesquisar
        = new DbRadioGroup(QStringLiteral("Pesquisar por:"), {{"Descrição", 0}, {"Placa", 1}, {"Representante", 2}}, 3);
    rgPesquisar->setObjectName(QStringLiteral("rgPesquisar"));
    // Selected before the first pesquisar, so the opening list is searched by description.
    rgPesquisar->setItemIndex(0);
    top->addWidget(rgPesquisar);

    grdListagem = new DataGrid;
    grdListagem->setObjectName(QStringLiteral("grdListagem"));
    grdListagem->setAccessibleName(QStringLiteral("Veículos"));
    grdListagem->setDataset(qryLista);
    grdListagem->setColumns(kColunasLista);
    keepEnter(grdListagem);
    layout->addWidget(grdListagem, 1);

    // Each keystroke in the search box, and each change of choice, runs the query again.
    connect(edtPesquisa, &QLineEdit::textChanged, this, &TfrmCadVeiculos::pesquisar);
    connect(rgPesquisar, &DbRadioGroup::itemChosen, this, &TfrmCadVeiculos::pesquisar);
    // Double click and Enter both load the current row into "Detalhes".
    connect(grdListagem, &DataGrid::rowDoubleClicked, this, &TfrmCadVeiculos::listaEscolhida);
    connect(grdListagem, &DataGrid::enterPressed, this, &TfrmCadVeiculos::listaEscolhida);
}

void TfrmCadVeiculos::pesquisar()
{
    // qMax turns an index of -1 (no choice) into the description search. For example, "Placa" with
    // text ABC gives " where cadveiculo.placa like " followed by sqlLike("ABC").
    const QString condicao
        = kCondicoes.value(qMax(0, rgPesquisar->itemIndex())) + sqlLike(edtPesquisa->text());
    qryLista->close();
    // The left join keeps vehicles without a representative, but with the "Representante" choice
    // their null cadfunc.nome matches no LIKE, so they drop out. The branch filter starts with
    // "and" and relies on the where clause from kCondicoes coming before it.
    qryLista->setSql(QStringList {
        "select cadveiculo.codveiculo, cadveiculo.descricao, ",
        " cadveiculo.marca, cadveiculo.modelo,",
        " cadveiculo.placa, cadveiculo.situacao,",
        " cadveiculo.combustivel, cadveiculo.situacaotanque,",
        " cadveiculo.ano, cadveiculo.cor, cadveiculo.chassi,",
        " cadveiculo.codrepresentante, ",
        "cadfunc.nome, cadveiculo.kilometragem FROM cadveiculo left join",
        " cadfunc on cadfunc.codfunc=cadveiculo.codrepresentante" + condicao,
        "and cadveiculo.codfilial = " + currentBranch(),
    });
    qryLista->open();
}

// The details tab is enabled only while editing, so its controls can't be changed while browsing.
void TfrmCadVeiculos::editando(bool on)
{
    on ? botoes.habilitabotoes() : botoes.desabilitabotoes();
    tabDetalhes->setEnabled(on);
}

void TfrmCadVeiculos::listaEscolhida()
{
    // While a vehicle is being edited the list shows, but does not replace it.
    if (qryVeiculo->isEditing() || !qryLista->isActive() || qryLista->recNo() < 0)
        return;
    qryVeiculo->close();
    // The vehicle is read again by code because the list selects only some columns, while
    // qryVeiculo needs the whole row to write it back.
    qryVeiculo->setSql("select * from cadveiculo where codveiculo=" + SomenteNumeros(qryLista->text("codveiculo")));
    qryVeiculo->open();
    // The combo isn't bound to the record, so it has to be positioned by hand each time a vehicle
    // is loaded.
    cbxRepresentante->selectKey(qryVeiculo->value(QStringLiteral("codrepresentante")));
    PageControl1->setCurrentWidget(tabDetalhes);
    // A vehicle is now shown, so Editar becomes usable; the other buttons are left as they were.
    btnAlterar->setEnabled(true);
}

void TfrmCadVeiculos::btnNovoClick()
{
    // The tab is enabled before the focus call below, since a disabled widget can't take focus.
    editando(true);
    PageControl1->setCurrentWidget(tabDetalhes);
    qryVeiculo->append();
    // A new vehicle starts without a representative rather than with the last one shown.
    cbxRepresentante->selectKey({});
    // If no child has that object name, focus stays where it was.
    if (QWidget* first = tabDetalhes->findChild<QWidget*>(QStringLiteral("edtdescricao")))
        first->setFocus();
}

void TfrmCadVeiculos::btnAlterarClick()
{
    if (!qryVeiculo->isActive() || qryVeiculo->recNo() < 0)
        return;  // no vehicle shown: nothing to edit
    editando(true);
    PageControl1->setCurrentWidget(tabDetalhes);
    qryVeiculo->edit();
    // Positioned again from the row, because a cancelled edit leaves the unbound combo on whatever
    // was chosen last.
    cbxRepresentante->selectKey(qryVeiculo->value(QStringLiteral("codrepresentante")));
}

void TfrmCadVeiculos::btnSalvarClick()
{
    // The buttons go back to browsing only once the vehicle is written.
    if (!qryVeiculo->isEditing() || !qryVeiculo->post())
        return;
    editando(false);
    // Only the list is requeried; qryVeiculo stays on the vehicle just saved.
    pesquisar();
}

void TfrmCadVeiculos::btnCancelarClick()
{
    // The combo isn't reset here; Editar and choosing from the list reposition it.
    qryVeiculo->cancel();
    editando(false);
}

void TfrmCadVeiculos::btnExcluirClick()
{
    // No confirmation is asked. The buttons go back to browsing and the list is requeried even
    // when no vehicle was shown.
    editando(false);
    if (qryVeiculo->isActive() && qryVeiculo->recNo() >= 0)
        qryVeiculo->remove();
    pesquisar();
}

bool TfrmCadVeiculos::conferirVeiculo()
{
    const QString placa = qryVeiculo->text(QStringLiteral("placa")).trimmed();
    // The trimmed plate must have 7 or 8 characters, e.g. "ABC1234" or "ABC-1234"; an empty plate
    // counts as not given.
    if (placa.size() != 7 && placa.size() != 8) {
        Messages::warning(QStringLiteral("Placa não informada"));
        markInvalid(edtplaca);
        return false;
    }
    QStringList sql {"select * from cadveiculo where placa=" + sqlText(placa)};
    // While editing, the vehicle's own code is excluded, so it keeps its plate. On insert, every
    // existing row counts.
    if (qryVeiculo->state() == Dataset::Edit)
        sql << " and codveiculo<>" + SomenteNumeros(qryVeiculo->text(QStringLiteral("codveiculo")));
    const std::optional<bool> repetida = anyRow(qryEu, sql);
    // No answer from the query: the save is refused without a message from this method.
    if (!repetida)
        return false;
    if (*repetida) {
        Messages::warning(QStringLiteral("Placa do veículo já cadastrada no sistema"));
        markInvalid(edtplaca);
        return false;
    }

    const QString cpf = qryVeiculo->text(QStringLiteral("cpfproprietario"));
    if (!documentGiven(cpf)) {
        Messages::warning(QStringLiteral("Por favor, informar CPF"));
        markInvalid(edtcpfproprietario);
        return false;
    }
    // Checked again here: leaving the field is not the only way to reach "Salvar".
    if (!cpfValido(cpf)) {
        Messages::show({QStringLiteral("Atenção"), QStringLiteral("CPF Inválido"), Messages::Icon::Question});
        markInvalid(edtcpfproprietario);
        return false;
    }

    QDate inicio, fim;
    // The dates are parsed in order; the first one that doesn't parse shows the conversion error
    // and stops the check, so the comparison below sees only valid dates.
    for (const auto& [edit, date] : {std::pair {edtdtseguroinicio, &inicio}, std::pair {edtdtsegurofim, &fim}}) {
        *date = parseDate(edit->text());
        if (!date->isValid()) {
            Messages::error(conversionErrorMessage(edit->displayText(), true));
            return false;
        }
    }
    // Equal dates pass; only a start later than the end is refused.
    if (inicio > fim) {
        avisoSemIcone(kDatasInvertidas);
        return false;
    }

    // Neither value has a bound control, so both go into the row here, last, after every check has
    // passed; a refused save leaves them untouched.
    qryVeiculo->setValue(QStringLiteral("codrepresentante"), cbxRepresentante->selectedKey());
    qryVeiculo->setValue(QStringLiteral("codfilial"), currentBranch().toInt());
    return true;
}

void TfrmCadVeiculos::cpfProprietarioSaiu()
{
    // Outside editing, leaving the field changes nothing.
    if (!qryVeiculo->isEditing())
        return;
    if (!cpfValido(qryVeiculo->text(QStringLiteral("cpfproprietario")))) {
        Messages::show({QStringLiteral("Atenção"), QStringLiteral("CPF Inválido"), Messages::Icon::Question});
        // Salvar stays disabled until the field is left again with a valid CPF.
        btnSalvar->setEnabled(false);
        return;
    }
    btnSalvar->setEnabled(true);
}

void TfrmCadVeiculos::diaDoSeguroEscolhido()
{
    const QDate inicio = parseDate(edtdtseguroinicio->text());
    const QDate fim = parseDate(edtdtsegurofim->text());
    // Only warns: neither date is cleared, and the save is still refused by conferirVeiculo.
    if (inicio.isValid() && fim.isValid() && inicio > fim)
        avisoSemIcone(kDatasInvertidas);
}
