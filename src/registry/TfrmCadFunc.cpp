/*
 * Runs the employee registry screen. The "Detalhes" page edits one cadfunc row through qryFunc,
 * and the "Listagem" page lists the current branch's employees through qryBusca, filtered by name
 * and active flag. Picking a list row, or Editar on the list page, reloads qryFunc with just that
 * employee. Novo, Salvar and Excluir write through qryFunc and then rerun the list so it shows the
 * change. Every post passes conferirFuncionario (name, CPF, repeated CPF, branch stamp). The
 * ButtonStateBinding sets the buttons from qryFunc's state, while signals from qryFunc, the page
 * control and the vehicle combo refresh the age label and the vehicle details.
 */
#include "registry/TfrmCadFunc.h"

#include "db/Dataset.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "ui/RecordPage.h"
#include "ui/ButtonStates.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/FieldExitCheck.h"
#include "ui/FormUtils.h"
#include "ui/DuplicateKeys.h"
#include "ui/Messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The field text keeps this punctuation, and cpfConfere searches for repeats with the CPF exactly
// as typed, so a CPF saved under a different mask would not be found as a repeat.
const QString kCpfMask = QStringLiteral("999.999.999-99;_");
const QString kFoneMask = QStringLiteral("(99)99999-9999;_");
const QString kCepMask = QStringLiteral("99.999-999;_");

// The employee's page, six columns wide; rows 1, 7 and the groups below hold the screen's own
// controls (age, commission, vehicle).
QList<PageField> camposDetalhes()
{
    using F = PageField;
    // Entries read as caption, field, kind, letter case, mask, width, row, column and, where
    // given, column span and radio options. For example, NOME sits at row 0, column 1 and spans 3
    // columns, so APELIDO starts at column 4. Row 1 leaves column 3 free for the age label, and
    // row 7 leaves column 0 free for the commission combo.
    return {
        {"CÓDIGO", "codfunc", F::Display, {}, {}, 70, 0, 0},
        {"NOME", "nome", F::Edit, kUpper, {}, 300, 0, 1, 3},
        {"APELIDO (Conhecido por...):", "Apelido", F::Edit, kUpper, {}, 200, 0, 4, 2},
        {"FUNÇÃO", "funcao", F::Edit, kUpper, {}, 200, 1, 0, 2},
        {"NASCIMENTO", "dtnascimento", F::Date, {}, {}, 110, 1, 2},
        {"ADMISSÃO", "dtadmissao", F::Date, {}, {}, 110, 1, 4},
        {"DEMISSÃO", "dtdemissao", F::Date, {}, {}, 110, 1, 5},
        {"CPF", "cpf", F::Edit, kUpper, kCpfMask, 120, 2, 0},
        {"IDENTIDADE", "identidade", F::Edit, kUpper, {}, 0, 2, 1},
        {"CTPS", "ctps", F::Edit, kUpper, {}, 0, 2, 2},
        {"PIS", "pis", F::Edit, kUpper, {}, 0, 2, 3},
        {"TÍTULO ELEITOR", "titulo", F::Edit, kUpper, {}, 0, 2, 4},
        {"RESERVISTA", "reservista", F::Edit, kUpper, {}, 0, 2, 5},
        {"ENDEREÇO", "endereco", F::Edit, kUpper, {}, 0, 3, 0, 3},
        {"NÚMERO", "Numero", F::Edit, kUpper, {}, 0, 3, 3},
        {"BAIRRO", "bairro", F::Edit, kUpper, {}, 0, 3, 4, 2},
        {"CIDADE", "cidade", F::Edit, kUpper, {}, 0, 4, 0, 2},
        {"UF", "Uf", F::Edit, kUpper, {}, 40, 4, 2},
        {"CEP", "cep", F::Edit, kUpper, kCepMask, 90, 4, 3},
        {"E-MAIL", "Email", F::Edit, kLower, {}, 0, 4, 4, 2},
        {"FONE 1", "tel1", F::Edit, {}, kFoneMask, 120, 5, 0},
        {"FONE 2", "tel2", F::Edit, {}, kFoneMask, 120, 5, 1},
        {"FONE 3", "tel3", F::Edit, {}, kFoneMask, 120, 5, 2},
        {"IMEI", "IMEI", F::Edit, {}, {}, 0, 5, 3},
        {"CBO", "CBO", F::Edit, kUpper, {}, 0, 5, 4},
        {"CADASTRO", "dtcadastro", F::Display, {}, {}, 0, 5, 5},
        {"FONE ROTIA 01 (A)", "telrota1", F::Edit, {}, kFoneMask, 120, 6, 0},
        {"FONE ROTA 02 (A)", "telrota2", F::Edit, {}, kFoneMask, 120, 6, 1},
        {"FONE ROTA 01 (B)", "telrota1A", F::Edit, {}, kFoneMask, 120, 6, 2},
        {"FONE ROTA 02 (B)", "telrota2A", F::Edit, {}, kFoneMask, 120, 6, 3},
        {"PED.ATUAL", "NumPedAtual", F::Edit, {}, {}, 0, 6, 4},
        {"PED.INICIAL", "NumPedInicial", F::Edit, {}, {}, 0, 6, 5},
        {"PRÊMIO", "Premio", F::Edit, {}, {}, 0, 7, 1},
        {"DEPENDENTES", "NumDependente", F::Edit, {}, {}, 0, 7, 2},
        {"QT.SALÁRIOS", "QtSalario", F::Edit, {}, {}, 0, 7, 3},
        {"Sexo:", "sexo", F::Radio, {}, {}, 0, 8, 0, 2, {{"Masculino", "M"}, {"Feminino", "F"}}},
        {"Comissionado:", "recebecomissao", F::Radio, {}, {}, 0, 8, 2, 1, simNao()},
        {"Motorista:", "Motorista", F::Radio, {}, {}, 0, 8, 3, 1, simNao()},
        {"Ativo:", "ativo", F::Radio, {}, {}, 0, 8, 4, 1, simNao()},
        {"Revenda:", "Revenda", F::Radio, {}, {}, 0, 8, 5, 1, simNao()},
        {"Tipo de Vendedor:", "tipovendedor", F::Radio, {}, {}, 0, 9, 0, 2, {{"Interno ", "I"}, {"Externo", "E"}}},
        {"Supervisor:", "supervisor", F::Radio, {}, {}, 0, 9, 2, 1, simNao()},
    };
}

QList<PageField> camposMotorista()
{
    using F = PageField;
    // Laid out in its own grid inside the "Dados do Motorista" group, so the rows and columns here
    // count from that group, not from the main page.
    return {
        {"CNH:", "cnh", F::Edit, kUpper, {}, 0, 0, 0},
        {"CATEGORIA:", "categoriacnh", F::Edit, kUpper, {}, 50, 0, 1},
        {"VENCIMENTO CNH", "dtvencimentocnh", F::Date, {}, {}, 110, 0, 2},
    };
}

// The commission percentages the screen offers.
const QStringList kPercentuais = {"07", "10", "12", "13", "14", "15"};

// Builds one select per percentage, chained with "union all" after the first. The list "07", "10"
// yields "select 7 as perccomiss, '07' as texto" and then "union all select 10 as perccomiss, '10'
// as texto", so the stored value is the number and the combo shows the two-digit text.
QStringList sqlPercentuais()
{
    QStringList lines;
    for (const QString& p : kPercentuais)
        lines << QStringLiteral("%1select %2 as perccomiss, '%3' as texto")
                     .arg(lines.isEmpty() ? "" : "union all ")
                     .arg(p.toInt())
                     .arg(p);
    return lines;
}

const QList<GridColumn> kColunasLista = {
    {"CÓDIGO", "codfunc", {}, 60},
    {"NOME", "nome", {}, 260},
    {"TEL 1", "tel1", {}, 110},
    {"TEL 2", "tel2", {}, 110},
    {"TEL 3", "tel3", {}, 110},
    {"TEL ROTA 1", "telrota1", {}, 110},
    {"TEL ROTA 2", "telrota2", {}, 110},
    {"ENDEREÇO", "endereco", {}, 220},
    {"BAIRRO", "bairro", {}, 140},
    {"CIDADE", "cidade", {}, 140},
    {"CNH", "cnh", {}, 100},
    {"CEP", "cep", {}, 90},
    {"CPF", "cpf", {}, 120},
    {"IDENTIDADE", "identidade", {}, 100},
    {"CTPS", "ctps", {}, 100},
};

}  // namespace

// Order matters: the datasets exist before the pages are built because the page controls bind to
// them, and grdListagem and the search controls exist before the button binding and the first
// pesquisar use them.
TfrmCadFunc::TfrmCadFunc(QWidget* parent)
    : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmCadFunc"));
    setWindowTitle(QStringLiteral("Cadastro de Representantes"));

    // The null pair adds no entry to the returned list, so the indices count only the named
    // buttons and Sair is index 5.
    const auto botoes = addBarButtons(Panel1, barLayout(),
        {{"btnNovo", "&Novo [F1]"}, {"btnAlterar", "&Editar [F2]"}, {"btnExcluir", "E&xcluir [F3]"},
            {"btnCancelar", "&Cancelar [F4]"}, {"btnSalvar", "&Salvar [F5]"}, {nullptr, nullptr},
            {"btnSair", "Sair [ESC]"}});
    btnNovo = botoes[0];
    btnAlterar = botoes[1];
    btnExcluir = botoes[2];
    btnCancelar = botoes[3];
    btnSalvar = botoes[4];
    btnSair = botoes[5];

    qryFunc = new Dataset(this);
    qryFunc->setObjectName(QStringLiteral("qryFunc"));
    // Posts and deletes through qryFunc write to cadfunc, with codfunc as the row key.
    qryFunc->setUpdateTarget(QStringLiteral("cadfunc"), QStringLiteral("codfunc"));
    // Another copy may save the same CPF between the check and the write: the key refuses it.
    answerDuplicateKeys(*qryFunc, {{QStringLiteral("uq_cadfunc_cpf"), [this] {
                                        Messages::warning(QStringLiteral("CPF já cadastrado anteriormente"));
                                        markInvalid(edtcpf);
                                    }}});
    // Every way a row gets written (Salvar, F5 past a disabled Salvar, Novo while editing) passes
    // the same checks and stamps the branch.
    qryFunc->setBeforePost([this](Dataset&) { return conferirFuncionario(); });
    // The list has its own dataset, so moving through the list never moves or closes the record
    // shown on "Detalhes".
    qryBusca = new Dataset(this);
    qryBusca->setObjectName(QStringLiteral("qryBusca"));
    qryVeiculos = new Dataset(this);
    qryVeiculos->setObjectName(QStringLiteral("qryVeiculos"));
    qryComissao = new Dataset(this);
    qryComissao->setObjectName(QStringLiteral("qryComissao"));

    PageControl1 = addPageControl(Panel2);
    tabDetalhes = addPage(PageControl1, "tabDetalhes", QStringLiteral("Detalhes"));
    tabListagem = addPage(PageControl1, "tabListagem", QStringLiteral("Listagem"));
    buildDetalhes(tabDetalhes);
    buildListagem(tabListagem);

    connect(btnNovo, &QPushButton::clicked, this, &TfrmCadFunc::btnNovoClick);
    connect(btnAlterar, &QPushButton::clicked, this, &TfrmCadFunc::btnAlterarClick);
    connect(btnSalvar, &QPushButton::clicked, this, &TfrmCadFunc::btnSalvarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmCadFunc::btnCancelarClick);
    connect(btnExcluir, &QPushButton::clicked, this, &TfrmCadFunc::btnExcluirClick);
    connect(btnSair, &QPushButton::clicked, this, &QWidget::close);

    // Built after buildListagem because it takes grdListagem, which is null until then.
    estados = new ButtonStateBinding(
        qryFunc, {btnNovo, btnAlterar, btnSalvar, btnCancelar, btnExcluir, btnSair}, grdListagem, {tabDetalhes});
    // Any change to the record sets the buttons again: a "Salvar" disabled by the CPF check comes
    // back with the next change.
    connect(qryFunc, &Dataset::fieldChanged, estados, &ButtonStateBinding::refresh);
    // The age label follows the record as it is scrolled, reloaded, changed or its state switches,
    // not only when NASCIMENTO is left.
    for (auto signal : {&Dataset::stateChanged, &Dataset::afterScroll, &Dataset::dataChanged})
        connect(qryFunc, signal, this, &TfrmCadFunc::calculaIdade);
    connect(qryFunc, &Dataset::fieldChanged, this, &TfrmCadFunc::calculaIdade);
    // Leaving or entering edit state (post, cancel, append) drops the red marks left by a failed
    // check, so they never carry over to another record.
    connect(qryFunc, &Dataset::stateChanged, this, [this] {
        clearInvalid(edtnome);
        clearInvalid(edtcpf);
    });
    // Recomputed on each page switch so "Detalhes" shows a current age when it comes back into
    // view.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmCadFunc::calculaIdade);

    // F1 to F5 press their buttons whatever their state; Esc is this screen's own (screenKeyPress).
    functionKeys()
        .setGate(FunctionKeys::Gate::Always)
        .mapRecordButtons({btnNovo, btnAlterar, btnSalvar, btnCancelar, btnExcluir, nullptr});

    // The extra row has codveiculo 0, the value btnNovoClick gives new employees, so "<< NENHUM
    // >>" stands for no vehicle. UNION (not UNION ALL) drops any row repeated exactly.
    qryVeiculos->setSql(QStringList {"SELECT codveiculo, placa,descricao,dtvencimentodoc,dtsegurofim FROM cadveiculo",
        "UNION", "SELECT 0 codveiculo,'<< NENHUM >>' placa,'...' descricao,'...' dtvencimentodoc,'...' dtsegurofim ",
        "ORDER BY PLACA"});
    qryVeiculos->open();
    qryComissao->setSql(sqlPercentuais());
    qryComissao->open();
    // Needs edtPesquisa and rgTipo, so it can run only after buildListagem.
    pesquisar();
    // Only the current branch's employees: saving stamps the current branch, so an employee of
    // another branch opened here would move branches.
    qryFunc->setSql("select * from cadfunc where codfilial = " + currentBranch());
    qryFunc->open();

    PageControl1->setCurrentWidget(tabDetalhes);
    resize(900, 720);
}

void TfrmCadFunc::buildDetalhes(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(1);
    layout->addLayout(grid);
    // buildPage returns the created controls by field name; the casts hold only because "nome" and
    // "cpf" are declared as Edit fields above.
    const auto campos = buildPage(grid, qryFunc, camposDetalhes());
    edtnome = static_cast<DbEdit*>(campos.value("nome"));
    edtcpf = static_cast<DbEdit*>(campos.value("cpf"));

    lblIdade = new QLabel;
    lblIdade->setObjectName(QStringLiteral("lblIdade"));
    lblIdade->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Row 1, column 3 is the slot camposDetalhes leaves empty between NASCIMENTO and ADMISSÃO.
    placeWithCaption(grid, QStringLiteral("IDADE"), lblIdade, 1, 3);

    auto* cbxComissao = new DbLookupCombo;
    cbxComissao->setObjectName(QStringLiteral("cbxperccomiss"));
    cbxComissao->setList(qryComissao, QStringLiteral("perccomiss"), QStringLiteral("texto"));
    cbxComissao->bind(qryFunc, QStringLiteral("perccomiss"));
    // Row 7, column 0 is the slot left free before PRÊMIO. The combo stores perccomiss as the
    // number from qryComissao and shows its text.
    placeWithCaption(grid, QStringLiteral("Comissão (%)"), cbxComissao, 7, 0);

    auto* lower = new QHBoxLayout;
    layout->addLayout(lower);
    auto* motorista = new QGroupBox(QStringLiteral("Dados do Motorista"));
    auto* gridMotorista = new QGridLayout(motorista);
    buildPage(gridMotorista, qryFunc, camposMotorista());
    lower->addWidget(motorista);

    auto* veiculo = new QGroupBox;
    auto* gridVeiculo = new QGridLayout(veiculo);
    cbxVeiculo = new DbLookupCombo;
    cbxVeiculo->setObjectName(QStringLiteral("cbxVeiculo"));
    cbxVeiculo->setList(qryVeiculos, QStringLiteral("codveiculo"), QStringLiteral("placa"));
    cbxVeiculo->bind(qryFunc, QStringLiteral("codveiculo"));
    rereadOnClick(cbxVeiculo, qryVeiculos);
    placeWithCaption(gridVeiculo, QStringLiteral("VEÍCULO"), cbxVeiculo, 0, 0);
    const std::pair<QLabel**, const char*> detalhes[] = {
        {&lblPlaca, "Placa:"},
        {&lblDescricao, "Descrição:"},
        {&lblVencimentoDoc, "Vencimento Documento:"},
        {&lblVencimentoSeguro, "Vencimento Seguro:"},
    };
    // The vehicle combo takes column 0, so the four detail labels fill columns 1 to 4 of row 0.
    int column = 1;
    for (const auto& [label, caption] : detalhes) {
        *label = new QLabel;
        (*label)->setMinimumWidth(90);
        placeWithCaption(gridVeiculo, QString::fromUtf8(caption), *label, 0, column++);
    }
    // Named after the loop because the loop holds only the pointer and the caption.
    lblPlaca->setObjectName(QStringLiteral("lblPlaca"));
    lblDescricao->setObjectName(QStringLiteral("lblDescricao"));
    lblVencimentoDoc->setObjectName(QStringLiteral("lblVencimentoDoc"));
    lblVencimentoSeguro->setObjectName(QStringLiteral("lblVencimentoSeguro"));
    // mostraVeiculo uses the combo's row index as the row of qryVeiculos, so the combo's item
    // order must stay that of the dataset.
    connect(cbxVeiculo, &QComboBox::currentIndexChanged, this, &TfrmCadFunc::mostraVeiculo);
    lower->addWidget(veiculo, 1);

    auto* obs = new QGridLayout;
    layout->addLayout(obs);
    // The notes memo gets its own grid below the groups, so its row 0, column 0 is independent of
    // the other grids.
    buildPage(obs, qryFunc, {{"OBSERVAÇÕES", "obs", PageField::Memo, {}, {}, 0, 0, 0}});

    // Leaving "NASCIMENTO" shows the age; leaving "CPF" checks it (and never holds the user).
    FieldExitCheck::attach(campos.value("dtnascimento"), [this] {
        calculaIdade();
        return true;
    });
    // The check runs only while editing, because cpfConfere toggles Salvar and browsing a saved
    // record should not disable it. Its result is ignored here; the save path checks again.
    FieldExitCheck::attach(edtcpf, [this] {
        if (qryFunc->isEditing())
            cpfConfere();
        return true;
    });
}

void TfrmCadFunc::buildListagem(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);
    auto* caption = new QLabel(QStringLiteral("DIGITE O NOME DO FUNCIONÁRIO"));
    edtPesquisa = new QLineEdit;
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    setUpperCase(edtPesquisa);
    caption->setBuddy(edtPesquisa);
    auto* searchBox = new QVBoxLayout;
    searchBox->addWidget(caption);
    searchBox->addWidget(edtPesquisa);
    top->addLayout(searchBox, 1);
    // Index 0 (Ativo) is the default. pesquisar switches on the index, so the "S", "N" and empty
    // values here are not read by the search.
    rgTipo = new DbRadioGroup(QStringLiteral("Tipo:"), {{"Ativo", "S"}, {"Inativo", "N"}, {"Todos", {}}}, 3);
    rgTipo->setObjectName(QStringLiteral("rgTipo"));
    rgTipo->setItemIndex(0);
    top->addWidget(rgTipo);

    grdListagem = new DataGrid;
    grdListagem->setObjectName(QStringLiteral("grdListagem"));
    grdListagem->setAccessibleName(QStringLiteral("Funcionários"));
    grdListagem->setDataset(qryBusca);
    grdListagem->setColumns(kColunasLista);
    // Inactive employees in red (a selected row keeps the selection's colour).
    grdListagem->setRowBackground([](const Dataset& ds, int row) -> std::optional<QColor> {
        // A dataset without "ativo" gives -1 and no colour. The value is trimmed and compared
        // case-insensitively, so "n " also turns red.
        const int ativo = ds.fieldIndex(QStringLiteral("ativo"));
        if (ativo >= 0 && ds.valueAt(row, ativo).toString().trimmed().compare("N", Qt::CaseInsensitive) == 0)
            return QColor(Qt::red);
        return std::nullopt;
    });
    keepEnter(grdListagem);
    layout->addWidget(grdListagem, 1);

    // Every keystroke and every filter choice reruns the query from scratch.
    connect(edtPesquisa, &QLineEdit::textChanged, this, &TfrmCadFunc::pesquisar);
    connect(rgTipo, &DbRadioGroup::itemChosen, this, &TfrmCadFunc::pesquisar);
    connect(grdListagem, &DataGrid::rowDoubleClicked, this, &TfrmCadFunc::listaEscolhida);
    connect(grdListagem, &DataGrid::enterPressed, this, &TfrmCadFunc::listaEscolhida);
}

void TfrmCadFunc::pesquisar()
{
    // For the text "JO" with "Ativo" chosen, the pieces give: nome like sqlLike("JO"), ativo='S',
    // codfilial equal to the current branch, ordered by nome.
    QStringList sql {"select * from cadfunc where nome like ", sqlLike(edtPesquisa->text())};
    switch (rgTipo->itemIndex()) {
    case 0:
        sql << " and ativo='S'";
        break;
    case 1:
        sql << " and ativo='N'";
        break;
    default:
        break;
    }
    sql << "and codfilial = " + currentBranch() << " order by nome                        ";
    // Closed first so the new SQL takes effect when the dataset opens again.
    qryBusca->close();
    qryBusca->setSql(sql);
    qryBusca->open();
}

void TfrmCadFunc::abrirFuncionario(const QVariant& codfunc)
{
    qryFunc->close();
    // The code goes through SomenteNumeros before it reaches the SQL text. The new SQL selects
    // only this employee, so qryFunc then holds a single row.
    qryFunc->setSql("select * from cadfunc where codfunc=" + SomenteNumeros(codfunc.toString()));
    qryFunc->open();
}

void TfrmCadFunc::listaEscolhida()
{
    // Ignored while editing, so a pick in the list can't replace the record being edited; also
    // ignored when the list is closed or has no current row.
    if (qryFunc->isEditing() || !qryBusca->isActive() || qryBusca->recNo() < 0)
        return;
    abrirFuncionario(qryBusca->value(QStringLiteral("codfunc")));
    PageControl1->setCurrentWidget(tabDetalhes);
}

void TfrmCadFunc::mostraVeiculo()
{
    const int row = cbxVeiculo->currentIndex();
    // An inactive vehicle list or a row outside it blanks all four labels instead of reading a
    // wrong row.
    const bool shown = qryVeiculos->isActive() && row >= 0 && row < qryVeiculos->recordCount();
    auto value = [&](const char* field) {
        return shown ? qryVeiculos->valueAt(row, qryVeiculos->fieldIndex(QString::fromLatin1(field))) : QVariant();
    };
    lblPlaca->setText(value("placa").toString());
    lblDescricao->setText(value("descricao").toString());
    lblVencimentoDoc->setText(shownDate(value("dtvencimentodoc")));
    lblVencimentoSeguro->setText(shownDate(value("dtsegurofim")));
}

void TfrmCadFunc::calculaIdade()
{
    // A closed dataset or an empty or invalid birth date clears the label rather than showing an
    // age.
    const QDate nascimento = qryFunc->isActive() ? qryFunc->asDate(QStringLiteral("dtnascimento")) : QDate();
    if (!nascimento.isValid()) {
        lblIdade->clear();
        return;
    }
    lblIdade->setText(QString::number(wholeYears(nascimento, today())));
}

void TfrmCadFunc::btnNovoClick()
{
    // F1 while editing first saves the row being edited, through the same checks as "Salvar".
    const bool salvouAnterior = qryFunc->isEditing();
    // Defaults for a new employee: active, paid commission, male, external seller, no vehicle
    // (codveiculo 0). When the append fails, for example because the previous row was refused by
    // conferirFuncionario, nothing else changes.
    if (!qryFunc->append({{"ativo", "S"}, {"recebecomissao", "S"}, {"Revenda", "N"}, {"Motorista", "N"},
            {"supervisor", "N"}, {"sexo", "M"}, {"tipovendedor", "E"}, {"codveiculo", 0}}))
        return;
    // Only a saved previous row changes the list, so only then is it reread.
    if (salvouAnterior)
        pesquisar();
    calculaIdade();
    PageControl1->setCurrentWidget(tabDetalhes);
    edtnome->setFocus();
}

void TfrmCadFunc::btnAlterarClick()
{
    // On "Listagem", Editar first loads the highlighted employee, so it edits that row rather than
    // the one last shown on "Detalhes".
    if (!qryFunc->isEditing() && PageControl1->currentWidget() == tabListagem && qryBusca->isActive()
        && qryBusca->recNo() >= 0)
        abrirFuncionario(qryBusca->value(QStringLiteral("codfunc")));
    if (!qryFunc->edit())
        return;
    PageControl1->setCurrentWidget(tabDetalhes);
}

void TfrmCadFunc::btnSalvarClick()
{
    // F5 presses "Salvar" in any state; browsing there is nothing to save.
    if (!qryFunc->isEditing() || !qryFunc->post())
        return;
    // Rereads the list so a new or renamed employee appears in it.
    pesquisar();
}

void TfrmCadFunc::btnCancelarClick()
{
    // The state change this causes clears the red marks and recomputes the age through the
    // connections in the constructor.
    qryFunc->cancel();
}

void TfrmCadFunc::btnExcluirClick()
{
    // With no record shown there is nothing to delete, and no question is asked.
    if (!qryFunc->isActive() || qryFunc->isEmpty())
        return;
    if (!Messages::question(
            QStringLiteral("Deseja realmente excluir este funcionário?"), QStringLiteral("Excluir funcionário?"), true))
        return;
    // The list is reread only after a successful delete, so a refused delete leaves it as it was.
    if (qryFunc->remove())
        pesquisar();
}

// Runs as qryFunc's before-post hook: returning false stops the write, and the failing field is
// marked for the user.
bool TfrmCadFunc::conferirFuncionario()
{
    // The trimmed name needs at least 5 characters: "ANA" (3) is refused, and so is "JOSE " (4
    // after trimming).
    if (qryFunc->text(QStringLiteral("nome")).trimmed().size() < 5) {
        Messages::warning(QStringLiteral("Por favor, informe um nome"));
        markInvalid(edtnome);
        return false;
    }
    if (!documentGiven(qryFunc->text(QStringLiteral("cpf")))) {
        Messages::warning(QStringLiteral("Por favor, informar CPF"));
        markInvalid(edtcpf);
        return false;
    }
    // cpfConfere shows its own message, so none is added here.
    if (!cpfConfere())
        return false;
    // Stamped only after every check passes, so a refused post leaves codfilial untouched.
    qryFunc->setValue(QStringLiteral("codfilial"), currentBranch().toInt());
    return true;
}

// Returns true only for a valid CPF that no other cadfunc row has. On either refusal it disables
// Salvar until the next field change refreshes the buttons.
bool TfrmCadFunc::cpfConfere()
{
    const QString cpf = qryFunc->text(QStringLiteral("cpf"));
    if (!cpfValido(cpf)) {
        Messages::warning(QStringLiteral("CPF Inválido"));
        btnSalvar->setEnabled(false);
        return false;
    }
    btnSalvar->setEnabled(true);
    // The CPF as typed, with the mask's punctuation; an employee being edited may keep his own.
    QStringList sql {"select * from cadfunc where cpf =" + sqlText(cpf)};
    // Only in Edit state is the employee's own row excluded; a row being inserted has no saved row
    // to exclude, so any match counts as a repeat.
    if (qryFunc->state() == Dataset::Edit)
        sql << " and codfunc<>" + SomenteNumeros(qryFunc->text(QStringLiteral("codfunc")));
    const std::optional<bool> repetido = anyRow(qryEu, sql);
    // A failed query gives no answer and counts as a refusal, with no message shown here.
    if (!repetido)
        return false;
    if (*repetido) {
        Messages::warning(QStringLiteral("CPF já cadastrado anteriormente"));
        btnSalvar->setEnabled(false);
        return false;
    }
    return true;
}

bool TfrmCadFunc::screenKeyPress(QKeyEvent* event)
{
    // Esc closes only while "Sair" is enabled, that is while no employee is being edited.
    if (event->key() != Qt::Key_Escape)
        return false;
    // Esc is consumed even while Sair is disabled, so during editing it does nothing instead of
    // reaching another handler.
    if (btnSair->isEnabled())
        btnSair->click();
    return true;
}
