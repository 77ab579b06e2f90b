/*
 * Builds and drives the customer registry: four pages over one record dataset, tblClientes, plus a
 * searchable list, seller drop-downs and the customer's open and settled receivables. On every
 * change, the list page rebuilds its statement from the chosen filter, the typed text, and the
 * optional city and seller filters. Opening a row reads that customer by code, loads the
 * receivables and the branch's sellers, and enables Editar and Excluir. The buttons move
 * tblClientes through insert, edit, post and remove, and setEditing enables the editable pages
 * alongside. While editing, field exits check the internal code, municipality, CPF and birth date.
 */
#include "registry/TfrmCadClientes.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "registry/CustomerCodes.h"
#include "registry/TfrmProcMunicipios.h"
#include "registry/TfrmkitCliente.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/FieldExitCheck.h"
#include "ui/FormUtils.h"
#include "ui/Messages.h"
#include "ui/RecordPage.h"
#include "ui/RightsCheck.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QSqlError>
#include <cmath>
#include <cstdlib>

// Set by the constructor, and cleared by Sair and by the destructor. As a QPointer it also turns
// null by itself when the screen is destroyed.
QPointer<TfrmCadClientes> frmCadClientes;

namespace {

using K = PageField;

// "Detalhes": the customer's identity, address, phones and sellers (the drop-downs of the sellers
// and the age are placed by the screen).
const QList<PageField> kDetalhes = {
    {"Código:", "codcli", K::Display, {}, {}, 70, 0, 0},
    {"Código Interno", "codintcli", K::Edit, kUpper, {}, 90, 0, 1},
    {"Data Cadastro:", "dtcadastro", K::Display, {}, {}, 90, 0, 2},
    {"Data Primeira Compra:", "dtprimeiroservico", K::Display, {}, {}, 90, 0, 3},
    {"Data Última Compra:", "dtultvisita", K::Display, {}, {}, 90, 0, 4},
    {"Nome:", "cliente", K::Edit, kUpper, {}, 0, 1, 0, 3},
    {"Apelido", "Apelido", K::Edit, kUpper, {}, 0, 1, 3, 2},
    {"CPF:", "cpf", K::Edit, {}, {}, 0, 2, 0},
    {"RG", "rg", K::Edit, {}, {}, 0, 2, 1},
    {"Dt. Nascimento:", "dtnascimento", K::Date, {}, {}, 0, 2, 2},
    {"Tipo Logradouro", "TipoLogradouro", K::Edit, kUpper, {}, 0, 3, 0},
    {"Endereço:", "endereco", K::Edit, kUpper, {}, 0, 3, 1, 3},
    {"Número", "numero", K::Edit, kUpper, {}, 0, 3, 4},
    {"Complemento:", "complemento", K::Edit, kUpper, {}, 0, 4, 0, 2},
    {"Bairro:", "bairro", K::Edit, kUpper, {}, 0, 4, 2, 3},
    {"Cód. Município", "codmunicipio", K::Edit, {}, {}, 0, 5, 0},
    {"Cidade:", "cidade", K::Display, {}, {}, 0, 5, 1, 2},
    {"UF", "uf", K::Display, {}, {}, 0, 5, 3},
    {"Cep:", "cep", K::Edit, kUpper, {}, 0, 5, 4},
    {"Ponto de Referência", "PontoReferencia", K::Edit, kUpper, {}, 0, 6, 0, 3},
    {"E-Mail:", "email", K::Edit, kLower, {}, 0, 6, 3, 2},
    {"Telefone 1:", "tel1", K::Edit, {}, {}, 0, 7, 0},
    {"", "OpTel1", K::Display, {}, {}, 0, 7, 1},
    {"Telefone 2:", "tel2", K::Edit, {}, {}, 0, 7, 2},
    {"Telefone 3:", "tel3", K::Edit, {}, {}, 0, 7, 3},
    {"Pai:", "pai", K::Edit, kUpper, {}, 0, 8, 0, 2},
    {"Mãe:", "mae", K::Edit, kUpper, {}, 0, 8, 2, 2},
    {"Naturalidade:", "Naturalidade", K::Edit, kUpper, {}, 0, 8, 4},
    {"Cód. Usuário:", "codusuario", K::Display, {}, {}, 0, 10, 0},
    {"Usuário:", "usuario", K::Display, {}, {}, 0, 10, 1},
};

// "Dados Pessoais": residence, work, spouse, references, bank and credit standing; all in capitals.
const QList<PageField> kDadosPessoais = {
    {"Pai:", "pai", K::Edit, kUpper, {}, 0, 0, 0, 2},
    {"Mãe:", "mae", K::Edit, kUpper, {}, 0, 0, 2, 2},
    {"Naturalidade:", "Naturalidade", K::Edit, kUpper, {}, 0, 0, 4},
    {"Tipo Residência:", "TipoResidencia", K::Edit, kUpper, {}, 0, 1, 0, 2},
    {"Tempo Residência:", "TempoResidencia", K::Edit, kUpper, {}, 0, 1, 2},
    {"Renda:", "Renda", K::Edit, kUpper, {}, 0, 1, 3},
    {"Empresa:", "Empresa", K::Edit, kUpper, {}, 0, 2, 0, 2},
    {"Endereço:", "EndEmpresa", K::Edit, kUpper, {}, 0, 2, 2, 2},
    {"Fone:", "FoneEmpresa", K::Edit, kUpper, {}, 0, 2, 4},
    {"Cargo:", "Cargo", K::Edit, kUpper, {}, 0, 3, 0, 2},
    {"Cônjuge:", "conjuge", K::Edit, kUpper, {}, 0, 4, 0, 2},
    {"Empresa Cônjuge:", "empresaconjuge", K::Edit, kUpper, {}, 0, 4, 2, 2},
    {"Fone:", "teltrabconjuge", K::Edit, kUpper, {}, 0, 4, 4},
    {"Cargo Cônjuge:", "CargoConjuge", K::Edit, kUpper, {}, 0, 5, 0, 2},
    {"Renda Cônjuge:", "RedaConjuge", K::Edit, kUpper, {}, 0, 5, 2},
    {"Referência 1:", "referencia1", K::Edit, kUpper, {}, 0, 6, 0, 2},
    {"Fone Ref. 1:", "telref1", K::Edit, kUpper, {}, 0, 6, 2},
    {"Endereço Ref. 1:", "EndRef1", K::Edit, kUpper, {}, 0, 6, 3, 2},
    {"Referência 2:", "referencia2", K::Edit, kUpper, {}, 0, 7, 0, 2},
    {"Fone Ref. 2:", "telref2", K::Edit, kUpper, {}, 0, 7, 2},
    {"Endereço Ref. 2:", "EndRef2", K::Edit, kUpper, {}, 0, 7, 3, 2},
    {"Banco 1:", "Banco1", K::Edit, kUpper, {}, 0, 8, 0},
    {"Agência 1:", "Agencia1", K::Edit, kUpper, {}, 0, 8, 1},
    {"Conta 1:", "Conta1", K::Edit, kUpper, {}, 0, 8, 2},
    {"Tipo Conta 1:", "TipoConta1", K::Edit, kUpper, {}, 0, 8, 3},
    {"Empresa 1:", "Empresa1", K::Edit, kUpper, {}, 0, 9, 0, 2},
    {"Fone Empresa 1:", "FoneEmpresa1", K::Edit, kUpper, {}, 0, 9, 2},
    {"Empresa 2:", "Empresa2", K::Edit, kUpper, {}, 0, 9, 3},
    {"Fone Empresa 2:", "FoneEmpresa2", K::Edit, kUpper, {}, 0, 9, 4},
    {"Situação no SPC:", "SituacaoSPC", K::Edit, kUpper, {}, 0, 10, 0, 2},
    {"Aprovação:", "Aprovacao", K::Date, {}, {}, 0, 10, 2},
    {"Pessoa que Aprovou:", "PessoaAprovacao", K::Edit, kUpper, {}, 0, 10, 3, 2},
};

// Fields typed shorter than their columns hold: phones of fourteen characters.
const QList<QPair<const char*, int>> kTypedLengths = {
    {"FoneEmpresa", 14}, {"teltrabconjuge", 14}, {"telref1", 14},
    {"telref2", 14},     {"FoneEmpresa1", 14},   {"FoneEmpresa2", 14},
};

// The list's filters: the statement's first line, the second column searched (with its own
// line), whether the text may stand anywhere or must begin the value, and the order.
// "Cód. Interno" searches the internal code and "IE" the state registration.
struct Filter {
    // Shown in the Filtros radio group; the item's value is the filter's index here.
    const char* caption;
    // Runs up to "like", with the pattern as the next line. When orColumn is set, head opens a
    // parenthesis that orColumn's line closes.
    const char* head;
    // A second column tested with the same pattern, or null for one column only.
    const char* orColumn;
    bool anywhere;
    // The last line of the statement, after the branch condition.
    const char* orderBy;
};
// Picked by the radio group's index, which searchStatement clamps into this array.
const Filter kFilters[] = {
    {"Cliente", "select * from cadcliente where (cliente like ", " or codintcli like ", true, "order by cliente"},
    {"CPF", "select * from cadcliente where cpf     like ", nullptr, false, "order by cliente"},
    {"RG", "select * from cadcliente where rg     like ", nullptr, false, "order by cliente"},
    {"Cód. Interno", "select * from cadcliente where codintcli     like ", nullptr, false, "order by cliente"},
    {"IE", "select * from cadcliente where ie     like ", nullptr, false, "order by cliente"},
    {"Fantasia", "select * from cadcliente where fantasia like ", nullptr, false, "order by fantasia"},
    {"Telefone", "select * from cadcliente where (tel1 like ", "or tel2 like ", false, "order by tel1"},
    {"Endereço", "select * from cadcliente where endereco like ", nullptr, false, "order by endereco"},
};

// The list shows codintcli under "Código"; opening a row still reads the customer's codcli from
// qryPesquisa.
const QList<GridColumn> kListColumns = {
    {"Código", "codintcli", {}, 70},   {"CPF", "cpf", {}, 105},         {"Pasta", "Pasta", {}, 60, {}, false},
    {"Cliente", "cliente", {}, 240},   {"Endereço", "endereco", {}, 200}, {"Bairro", "bairro", {}, 120},
    {"Cidade", "cidade", {}, 130},     {"UF", "uf", {}, 30},             {"Cep", "cep", {}, 80},
    {"Telefone1", "tel1", {}, 100},    {"Telefone2", "tel2", {}, 100},   {"Telefone3", "tel3", {}, 100},
    {"Próx. Visita", "DtProxVisit", {}, 85},
};

// dias is computed in carregaReceber as the days since the due date, and vlliq shows thousands
// separators with two decimals.
const QList<GridColumn> kReceberColumns = {
    {"Pedido", "numped", {}, 80},        {"Moeda", "moeda", {}, 120}, {"Faturamento", "dtfaturamento", {}, 90},
    {"Vencimento", "dtvencimento", {}, 90}, {"Atraso", "dias", {}, 60}, {"Valor", "vlliq", "##,##0.00", 100},
};

// The current branch as digits only, used in statements and for codfilial on save.
QString branch() { return SomenteNumeros(Session::CodFilialAtual); }

// A non-empty where clause goes between the select and the order; an empty one lists every seller.
QStringList sellersOf(const QString& where)
{
    QStringList lines{"select codfunc, ifnull(cadfunc.apelido, cadfunc.nome) as representante from cadfunc"};
    if (!where.isEmpty())
        lines << where;
    lines << "order by cadfunc.apelido, cadfunc.nome";
    return lines;
}

// Every seller of every branch, as the other drop-down offers after a click.
const QStringList kAllSellers{
    "select codfunc, ifnull(cadfunc.apelido, cadfunc.nome) as  representante from cadfunc order by cadfunc.apelido, cadfunc.nome "};

// Creates a grid bound to the dataset on the page; the caller places it in a layout.
DataGrid* addGrid(QWidget* page, const char* name, const QString& accessible, Dataset* dataset, const QList<GridColumn>& columns)
{
    auto* grid = new DataGrid(page);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setAccessibleName(accessible);
    grid->setDataset(dataset);
    grid->setColumns(columns);
    return grid;
}

}  // namespace

TfrmCadClientes::TfrmCadClientes(QWidget* parent)
    : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmCadClientes"));
    setWindowTitle(QStringLiteral("Cadastro de Clientes"));
    // Published through the global until this screen closes or is destroyed.
    frmCadClientes = this;

    // Each dataset is a child of the screen and goes with it.
    auto makeDataset = [this](const char* name) {
        auto* ds = new Dataset(this);
        ds->setObjectName(QString::fromLatin1(name));
        return ds;
    };
    tblClientes = makeDataset("tblClientes");
    // Only tblClientes writes: posts and removals go to cadcliente, keyed on codcli.
    tblClientes->setUpdateTarget(QStringLiteral("cadcliente"), QStringLiteral("codcli"));
    qryPesquisa = makeDataset("qryPesquisa");
    qryCidades = makeDataset("qryCidades");
    qryFiltroVendedor = makeDataset("qryFiltroVendedor");
    qryVendedor1 = makeDataset("qryVendedor1");
    qryVendedor2 = makeDataset("qryVendedor2");
    qryReceberAberto = makeDataset("qryReceberAberto");
    qryReceberQuitadas = makeDataset("qryReceberQuitadas");

    const QList<BarButton> bar = {{"btnNovo", "Novo"},           {"btnAlterar", "Editar"},   {"btnSalvar", "Salvar"},
                                  {"btnCancelar", "Cancelar"},   {"btnExcluir", "Excluir"}, {nullptr, nullptr},
                                  {"btnSair", "Sair [ESC]"}};
    // The {nullptr, nullptr} entry yields no button, so the six real buttons come back at indexes
    // 0 to 5, with Sair last.
    const QList<QPushButton*> buttons = addBarButtons(Panel1, barLayout(), bar);
    btnNovo = buttons[0];
    btnAlterar = buttons[1];
    btnSalvar = buttons[2];
    btnCancelar = buttons[3];
    btnExcluir = buttons[4];
    btnSair = buttons[5];
    // botoes groups the six buttons for the enable/disable switches and the key mapping.
    botoes = {btnNovo, btnAlterar, btnSalvar, btnCancelar, btnExcluir, btnSair};
    connect(btnNovo, &QPushButton::clicked, this, &TfrmCadClientes::btnNovoClick);
    connect(btnAlterar, &QPushButton::clicked, this, &TfrmCadClientes::btnAlterarClick);
    connect(btnSalvar, &QPushButton::clicked, this, &TfrmCadClientes::btnSalvarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmCadClientes::btnCancelarClick);
    connect(btnExcluir, &QPushButton::clicked, this, &TfrmCadClientes::btnExcluirClick);
    connect(btnSair, &QPushButton::clicked, this, &TfrmCadClientes::btnSairClick);
    // This screen's keys replace the record form's: F3 is "Excluir" here, not the calculator.
    functionKeys()
        .setOrder(FunctionKeys::Order::InsteadOfRecordForm)
        .setGate(FunctionKeys::Gate::WhileEnabled)
        .mapRecordButtons(botoes);

    PageControl1 = addPageControl(Panel2);
    tabDetalhes = addPage(PageControl1, "tabDetalhes", QStringLiteral("Detalhes"));
    tabDadosPessoais = addPage(PageControl1, "tabDadosPessoais", QStringLiteral("Dados Pessoais"));
    tabAnaliseCredito = addPage(PageControl1, "tabAnaliseCredito", QStringLiteral("Análise de Crédito"));
    tabListagem = addPage(PageControl1, "tabListagem", QStringLiteral("Listagem"));

    buildDetalhes(tabDetalhes);
    buildDadosPessoais(tabDadosPessoais);
    buildAnaliseCredito(tabAnaliseCredito);
    buildListagem(tabListagem);
    FormataCamposValor(this);

    // Initial state: only "Novo" and "Sair [ESC]"; "Detalhes" shown, disabled and empty.
    botoes.desabilitabotoes();
    // Editar stays off until a customer is opened; abrirCliente turns it on.
    btnAlterar->setEnabled(false);
    setEditing(false);
    // Only setEditing(true) turns the open-receivables tab back on.
    tabReceberAberto->setEnabled(false);
    PageControl1->setCurrentWidget(tabDetalhes);

    // The list filter's sellers are those of this branch. The statement is set once here and
    // reused each time the filter is ticked.
    qryFiltroVendedor->setSql(QStringList{"select codfunc, ifnull(cadfunc.apelido, cadfunc.nome) as Nome2 from cadfunc",
                                          "where codfilial = " + branch(), "order by cadfunc.apelido, cadfunc.nome"});
    qryFiltroVendedor->open();
    // Fills the list once at start, with the default filter and no text.
    pesquisar();
    resize(980, 660);
}

TfrmCadClientes::~TfrmCadClientes()
{
    // Cleared only while it still points here, so a later screen's pointer is kept.
    if (frmCadClientes == this)
        frmCadClientes = nullptr;
}

void TfrmCadClientes::buildDetalhes(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    const QHash<QString, QWidget*> controls = buildPage(grid, tblClientes, kDetalhes);
    // Display fields take no focus, so Tab moves only among typeable fields.
    for (const PageField& f : kDetalhes)
        if (f.kind == K::Display)
            controls[f.field]->setFocusPolicy(Qt::NoFocus);
    // These four edits get exit checks below; buildPage handles the rest.
    edtcodintcli = qobject_cast<DbEdit*>(controls["codintcli"]);
    edtcodmunicipio = qobject_cast<DbEdit*>(controls["codmunicipio"]);
    edtcpf = qobject_cast<DbEdit*>(controls["cpf"]);
    edtdtnascimento = qobject_cast<DbEdit*>(controls["dtnascimento"]);
    controls["OpTel1"]->setAccessibleName(QStringLiteral("Operadora do telefone 1"));

    lblIdade = new QLabel(QStringLiteral("Idade: "), page);
    lblIdade->setObjectName(QStringLiteral("lblIdade"));
    // Grid row 2 * 2 + 1, column 3: the same doubled row numbering as the stretch at 2 * 11 below.
    grid->addWidget(lblIdade, 2 * 2 + 1, 3);

    // Both seller drop-downs are built alike: filled from their own list dataset by codfunc,
    // showing representante, bound to a tblClientes column, and placed on row 9.
    auto seller = [&](const char* name, const QString& caption, const QString& field, Dataset* list, int column) {
        auto* combo = new DbLookupCombo(page);
        combo->setObjectName(QString::fromLatin1(name));
        combo->setList(list, QStringLiteral("codfunc"), QStringLiteral("representante"));
        combo->bind(tblClientes, field);
        placeWithCaption(grid, caption, combo, 9, column, 2);
        return combo;
    };
    cbVendedor1 = seller("cbVendedor1", QStringLiteral("Vendedor 01:"), QStringLiteral("CodFunc"), qryVendedor1, 0);
    cbVendedor2 = seller("cbVendedor2", QStringLiteral("Vendedor 02:"), QStringLiteral("CodFunc2"), qryVendedor2, 2);
    // The stretch below the last row keeps the fields at the top.
    grid->setRowStretch(2 * 11, 1);

    // codigoInternoLivre and municipioDigitado can return false; cpfConfere and calculaIdade
    // always return true.
    FieldExitCheck::attach(edtcodintcli, [this] { return codigoInternoLivre(); });
    FieldExitCheck::attach(edtcodmunicipio, [this] { return municipioDigitado(); });
    FieldExitCheck::attach(edtcpf, [this] { return cpfConfere(); });
    FieldExitCheck::attach(edtdtnascimento, [this] { return calculaIdade(); });
}

void TfrmCadClientes::buildDadosPessoais(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    const QHash<QString, QWidget*> controls = buildPage(grid, tblClientes, kDadosPessoais);
    // Each name is looked up among the controls buildPage made, so it must be a field of
    // kDadosPessoais.
    for (const auto& [field, length] : kTypedLengths)
        qobject_cast<DbEdit*>(controls[QString::fromLatin1(field)])->limitLength(length);
    grid->setRowStretch(2 * 11, 1);
}

void TfrmCadClientes::buildAnaliseCredito(QWidget* page)
{
    // Two tabs, each a grid over its own receivables dataset with the same columns; carregaReceber
    // fills both.
    PageControl2 = new QTabWidget(page);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    tabReceberAberto = new QWidget;
    tabReceberAberto->setObjectName(QStringLiteral("tabReceberAberto"));
    tabReceberQuitadas = new QWidget;
    tabReceberQuitadas->setObjectName(QStringLiteral("tabReceberQuitadas"));
    PageControl2->addTab(tabReceberAberto, QStringLiteral("Contas Receber em Aberto"));
    PageControl2->addTab(tabReceberQuitadas, QStringLiteral("Contas Receber Quitadas"));
    (new QVBoxLayout(tabReceberAberto))
        ->addWidget(addGrid(tabReceberAberto, "grdReceberAberto", QStringLiteral("Contas Receber em Aberto"),
                            qryReceberAberto, kReceberColumns));
    (new QVBoxLayout(tabReceberQuitadas))
        ->addWidget(addGrid(tabReceberQuitadas, "grdReceberQuitadas", QStringLiteral("Contas Receber Quitadas"),
                            qryReceberQuitadas, kReceberColumns));
    (new QVBoxLayout(page))->addWidget(PageControl2);
}

void TfrmCadClientes::buildListagem(QWidget* page)
{
    QList<DbRadioGroup::Item> options;
    // Each radio item's value is its index in kFilters, which searchStatement reads back.
    for (int i = 0; i < int(std::size(kFilters)); ++i)
        options << DbRadioGroup::Item{QString::fromUtf8(kFilters[i].caption), i};
    rgFiltros = new DbRadioGroup(QStringLiteral("Filtros"), options, 3, page);
    rgFiltros->setObjectName(QStringLiteral("rgFiltros"));
    rgFiltros->setItemIndex(Cliente);
    // A change of filter, of typed text, or of the chosen city or seller runs the search again.
    connect(rgFiltros, &DbRadioGroup::itemChosen, this, &TfrmCadClientes::pesquisar);

    edtPesquisa = new QLineEdit(page);
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    edtPesquisa->setAccessibleName(QStringLiteral("Pesquisa"));
    setUpperCase(edtPesquisa);
    connect(edtPesquisa, &QLineEdit::textChanged, this, &TfrmCadClientes::pesquisar);

    auto filterCombo = [page](const char* name, Dataset* list, const char* key, const char* display) {
        auto* combo = new DbLookupCombo(page);
        combo->setObjectName(QString::fromLatin1(name));
        combo->setList(list, QString::fromLatin1(key), QString::fromLatin1(display));
        // Both filter drop-downs start off; ticking their check box turns them on.
        combo->setEnabled(false);
        combo->setMinimumWidth(220);
        return combo;
    };
    chkCidade = new QCheckBox(QStringLiteral("Filtrar por Cidade"), page);
    chkCidade->setObjectName(QStringLiteral("chkCidade"));
    cbCidade = filterCombo("cbCidade", qryCidades, "codmunicipio", "cidade");
    cbCidade->setAccessibleName(QStringLiteral("Cidade"));
    chkVendedor = new QCheckBox(QStringLiteral("Filtrar por Vendedor"), page);
    chkVendedor->setObjectName(QStringLiteral("chkVendedor"));
    cbVendedorFiltro = filterCombo("cbVendedorFiltro", qryFiltroVendedor, "codfunc", "Nome2");
    cbVendedorFiltro->setAccessibleName(QStringLiteral("Vendedor"));
    connect(chkCidade, &QCheckBox::toggled, this, &TfrmCadClientes::cidadeMarcada);
    connect(chkVendedor, &QCheckBox::toggled, this, &TfrmCadClientes::vendedorMarcado);
    connect(cbCidade, &DbLookupCombo::keyChosen, this, &TfrmCadClientes::pesquisar);
    connect(cbVendedorFiltro, &DbLookupCombo::keyChosen, this, &TfrmCadClientes::pesquisar);

    auto* caption = new QLabel(QStringLiteral("Quantidade:"), page);
    lblQuantidade = new QLabel(QStringLiteral("00"), page);
    lblQuantidade->setObjectName(QStringLiteral("lblQuantidade"));
    caption->setBuddy(lblQuantidade);
    // The count of a long list arrives after its first rows; until then the label shows none.
    const auto showCount = [this] {
        const int count = qryPesquisa->exactCount();
        // A count below zero is not known yet and shows blank. Otherwise "00" pads to two digits:
        // 7 shows "07" and 123 shows "123".
        lblQuantidade->setText(count < 0 ? QString() : formatFloat(QStringLiteral("00"), count));
    };
    connect(qryPesquisa, &Dataset::dataChanged, this, showCount);
    connect(qryPesquisa, &Dataset::countArrived, this, showCount);

    grdClientes = addGrid(page, "grdClientes", QStringLiteral("Clientes"), qryPesquisa, kListColumns);
    keepEnter(grdClientes);
    // Enter or a double click on a row opens that customer.
    connect(grdClientes, &DataGrid::enterPressed, this, &TfrmCadClientes::abrirCliente);
    connect(grdClientes, &DataGrid::rowDoubleClicked, this, &TfrmCadClientes::abrirCliente);
    auto* pagamentos = new QAction(QStringLiteral("Lançar Pagamentos"), grdClientes);
    pagamentos->setObjectName(QStringLiteral("actLancarPagamentos"));
    connect(pagamentos, &QAction::triggered, this, &TfrmCadClientes::lancarPagamentos);
    grdClientes->addAction(pagamentos);
    // Shows the action in the grid's right-click menu.
    grdClientes->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* filters = new QGridLayout;
    filters->addWidget(chkCidade, 0, 0);
    filters->addWidget(cbCidade, 0, 1);
    filters->addWidget(chkVendedor, 1, 0);
    filters->addWidget(cbVendedorFiltro, 1, 1);
    filters->addWidget(caption, 2, 0);
    filters->addWidget(lblQuantidade, 2, 1);
    auto* search = new QVBoxLayout;
    search->addWidget(edtPesquisa);
    search->addLayout(filters);
    auto* top = new QHBoxLayout;
    top->addWidget(rgFiltros, 1);
    top->addLayout(search, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(grdClientes, 1);
}

// ---------------------------------------------------------------- the list

QStringList TfrmCadClientes::searchStatement() const
{
    // Clamped into kFilters, so an index of -1 (nothing chosen) falls to index 0, the Cliente
    // filter.
    const Filter& f = kFilters[qBound(0, rgFiltros->itemIndex(), int(std::size(kFilters)) - 1)];
    const QString typed = edtPesquisa->text();
    // Cliente matches the text anywhere. The other filters match from the start: CPF "123" finds
    // CPFs beginning with 123.
    const QString pattern = sqlLike(typed, f.anywhere ? LikeMatch::Contains : LikeMatch::StartsWith);

    QString clauses = QStringLiteral(" ");
    // The city is compared by the name shown in the drop-down, not by its code, and only when the
    // box is ticked and a city is chosen.
    if (chkCidade->isChecked() && !cbCidade->selectedKey().isNull())
        clauses = " and cidade = " + sqlText(cbCidade->currentText()) + " ";
    // The seller's key is cut to digits before it enters the statement.
    if (chkVendedor->isChecked() && !cbVendedorFiltro->selectedKey().isNull())
        clauses += " and CodFunc=" + SomenteNumeros(cbVendedorFiltro->selectedKey().toString());
    else
        clauses += QStringLiteral(" ");

    QStringList lines{QString::fromLatin1(f.head), pattern};
    // With pattern P, Cliente gives: head, P, " or codintcli like P)" plus the clauses, the branch
    // line, then the order. One-column filters add the clauses to the pattern line instead.
    if (f.orColumn)
        lines << QString::fromLatin1(f.orColumn) + pattern + ")" + clauses;
    else
        lines.last() += QStringLiteral("        ") + clauses;
    // Every filter is limited to the current branch.
    lines << "and codfilial = " + branch() << QString::fromLatin1(f.orderBy);
    return lines;
}

void TfrmCadClientes::pesquisar()
{
    // A long list stays on screen while the new search is read; a newer keystroke supersedes it.
    qryPesquisa->setSql(searchStatement());
    qryPesquisa->search();
}

void TfrmCadClientes::cidadeMarcada(bool on)
{
    cbCidade->setEnabled(on);
    if (on) {
        // The cities offered are those of this branch's customers, one per municipality code.
        qryCidades->setSql(QStringList{"select  codmunicipio,cidade from cadcliente where codfilial = " + branch(),
                                       " group by codmunicipio order by cidade"});
        qryCidades->open();
        return;  // the search waits for a city
    }
    // Unticking closes the list and searches again; searchStatement checks the box, so the city
    // clause is dropped.
    qryCidades->close();
    pesquisar();
}

void TfrmCadClientes::vendedorMarcado(bool on)
{
    cbVendedorFiltro->setEnabled(on);
    if (on) {
        // Keeps the statement set in the constructor; it is only reopened.
        qryFiltroVendedor->open();
        return;  // the search waits for a seller
    }
    qryFiltroVendedor->close();
    pesquisar();
}

bool TfrmCadClientes::screenKeyPress(QKeyEvent* event)
{
    // Down in the search box moves into the grid and one row down. Any other key is not handled
    // here.
    if (event->key() == Qt::Key_Down && edtPesquisa->hasFocus()) {
        grdClientes->setFocus();
        qryPesquisa->next();
        return true;
    }
    return false;
}

bool TfrmCadClientes::eventFilter(QObject* watched, QEvent* event)
{
    // A click on one seller drop-down offers every seller of every branch in the other.
    if (event->type() == QEvent::MouseButtonPress) {
        // Only an enabled drop-down reacts. The change lasts until carregaVendedores restores the
        // branch-only lists when a customer is opened or Novo is pressed.
        if (watched == cbVendedor1 && cbVendedor1->isEnabled()) {
            qryVendedor2->setSql(kAllSellers);
            qryVendedor2->open();
        } else if (watched == cbVendedor2 && cbVendedor2->isEnabled()) {
            qryVendedor1->setSql(kAllSellers);
            qryVendedor1->open();
        }
    }
    // The press is never consumed here; it always goes on to the base filter.
    return TfrmModelo::eventFilter(watched, event);
}

// ---------------------------------------------------------------- opening a customer

void TfrmCadClientes::carregaVendedores()
{
    // Both drop-downs get only the branch's sellers, which undoes any all-branch list a click set.
    for (Dataset* list : {qryVendedor1, qryVendedor2}) {
        list->setSql(sellersOf("where codfilial = " + branch()));
        list->open();
    }
}

void TfrmCadClientes::carregaReceber(const QVariant& codcli)
{
    // Open receivables under "em Aberto", settled ones under "Quitadas"; a cancelled payment is
    // neither. Rows written before receivables carried their branch count under the customer's.
    const QPair<Dataset*, const char*> grids[] = {{qryReceberAberto, "from contasreceber,cadmoeda,cadcliente where dtquitacao is null"},
                                                  {qryReceberQuitadas, "from contasreceber,cadmoeda,cadcliente where dtquitacao is not null"}};
    for (const auto& [query, from] : grids) {
        // An ativo that is null counts as "S", and only "N" is left out. nullif makes a codfilial
        // of 0 fall back to the customer's branch, as null does. dias is negative before the due
        // date.
        query->setSql(QStringList{
            "select contasreceber.avulso, cadcliente.cliente,contasreceber.codcli,contasreceber.codrec,contasreceber.dtvencimento,",
            "contasreceber.dtfaturamento,contasreceber.numped,contasreceber.comanda,",
            "contasreceber.vlliq,cadmoeda.moeda,datediff(current_date,contasreceber.dtvencimento)*1000/1000 dias",
            QString::fromLatin1(from),
            "and ifnull(contasreceber.ativo, 'S') <> 'N'",
            "and ifnull(nullif(contasreceber.codfilial, 0), cadcliente.codfilial) = " + branch(),
            "and cadcliente.codcli=contasreceber.codcli",
            "and contasreceber.moeda= cadmoeda.codmoeda",
            "and contasreceber.codcli = " + SomenteNumeros(codcli.toString()),
        });
        query->open();
    }
}

void TfrmCadClientes::abrirCliente()
{
    // A customer being edited is saved or cancelled first: opening another would drop its changes.
    if (tblClientes->isEditing() || !qryPesquisa->isActive() || qryPesquisa->recNo() < 0)
        return;
    // The row's codcli identifies the customer, not the codintcli shown in the list.
    const QVariant codcli = qryPesquisa->value(QStringLiteral("codcli"));
    carregaReceber(codcli);
    // Sellers are reloaded for the branch before the record opens, since a click may have left a
    // drop-down on every branch's sellers.
    carregaVendedores();
    // Only the chosen customer's row is read.
    tblClientes->setSql("select * from cadcliente where codcli = " + SomenteNumeros(codcli.toString()));
    tblClientes->open();
    PageControl1->setCurrentWidget(tabDetalhes);
    btnAlterar->setEnabled(true);
    btnExcluir->setEnabled(true);
    // Refreshes the age label from the birth date now shown; an unparsable date leaves the label
    // as it was.
    calculaIdade();
}

void TfrmCadClientes::lancarPagamentos()
{
    if (!qryPesquisa->isActive() || qryPesquisa->recNo() < 0)
        return;
    // Gets the selected row's code, name and CPF and runs modally; the QPointer allows for the
    // dialog being deleted during exec.
    QPointer<TfrmkitCliente> kits = new TfrmkitCliente(qryPesquisa->value(QStringLiteral("codcli")),
                                                       qryPesquisa->text(QStringLiteral("cliente")),
                                                       qryPesquisa->text(QStringLiteral("cpf")), this);
    kits->exec();
    delete kits.data();
}

// ---------------------------------------------------------------- commands

void TfrmCadClientes::setEditing(bool editing)
{
    tabDetalhes->setEnabled(editing);
    tabDadosPessoais->setEnabled(editing);
    // Turning editing off leaves this tab as it was, so Cancelar and Excluir disable it
    // themselves.
    if (editing)
        tabReceberAberto->setEnabled(true);
}

void TfrmCadClientes::btnNovoClick()
{
    botoes.habilitabotoes();
    setEditing(true);
    // If no customer has been opened, tblClientes has no statement yet. It is opened on codcli = 0
    // so there is a row set to append to.
    if (!tblClientes->isActive()) {
        tblClientes->setSql(QStringLiteral("select * from cadcliente where codcli = 0"));
        tblClientes->open();
    }
    // The seller drop-downs offer the branch's sellers to a new customer too.
    carregaVendedores();
    // A refused append puts the buttons and pages back to browsing.
    if (!tblClientes->append()) {
        botoes.desabilitabotoes();
        setEditing(false);
        return;
    }
    PageControl1->setCurrentWidget(tabDetalhes);
    // The internal code is enabled and focused first, so its exit check runs when the user moves
    // on.
    edtcodintcli->setEnabled(true);
    edtcodintcli->setFocus();
    // Clears the age of the customer shown before.
    lblIdade->setText(QStringLiteral("Idade: "));
}

void TfrmCadClientes::btnAlterarClick()
{
    // Needs an opened customer.
    if (!tblClientes->isActive() || tblClientes->recNo() < 0)
        return;
    botoes.habilitabotoes();
    setEditing(true);
    tblClientes->edit();
    PageControl1->setCurrentWidget(tabDetalhes);
}

// Shows the clash and moves to the list, with the cursor on the customer holding that code when
// the list is open.
void TfrmCadClientes::mostraCodigoEmUso(const QString& code)
{
    Messages::plain(QStringLiteral("Este código interno já foi cadastrado!"));
    if (qryPesquisa->isActive())
        qryPesquisa->locate(QStringLiteral("codintcli"), code, true);
    PageControl1->setCurrentWidget(tabListagem);
}

void TfrmCadClientes::btnSalvarClick()
{
    if (!tblClientes->isEditing())
        return;
    const QVariant codcli = tblClientes->value(QStringLiteral("codcli"));  // null for a new customer
    const QString code = tblClientes->value(QStringLiteral("codintcli")).toString().trimmed();
    // Other customers are checked, this one (codcli) excluded. Failed returns with the record
    // still in editing.
    switch (CustomerCodes::check(code, codcli)) {
    case CustomerCodes::Check::Free: break;
    case CustomerCodes::Check::Taken: mostraCodigoEmUso(code); return;
    case CustomerCodes::Check::Failed: return;
    }
    // The buttons stay off while the municipality is checked and the record is written, and each
    // early return below turns them back on.
    botoes.desabilitabotoes();
    // A code under five characters after trimming goes through lookupMunicipality, and a failed
    // lookup sends the user back to the field. "123" is looked up; "2304400" is kept as typed.
    if (edtcodmunicipio->text().trimmed().size() < 5 && !lookupMunicipality(*tblClientes, edtcodmunicipio->text(), this)) {
        botoes.habilitabotoes();
        PageControl1->setCurrentWidget(tabDetalhes);
        edtcodmunicipio->setFocus();
        return;
    }
    const QString uf = tblClientes->value(QStringLiteral("uf")).toString();
    // Only a warning: with no code and no UF the save still goes on.
    if (code.isEmpty() && uf.isEmpty())
        Messages::warning(QStringLiteral("Favor Informar UF"));
    // Every save stamps the current branch.
    tblClientes->setValue(QStringLiteral("codfilial"), branch().toInt());
    // Another copy may save a customer with the same code between the check and the write.
    switch (CustomerCodes::post(*tblClientes, uf, codcli)) {
    case CustomerCodes::Save::Saved: break;
    case CustomerCodes::Save::CodeTaken:
        mostraCodigoEmUso(code);
        botoes.habilitabotoes();
        return;
    case CustomerCodes::Save::Failed:
        // The database refused (its message was shown): the customer stays in editing.
        botoes.habilitabotoes();
        return;
    }
    // Only a successful post leaves editing; the buttons stay as set above.
    setEditing(false);
}

void TfrmCadClientes::btnCancelarClick()
{
    botoes.desabilitabotoes();
    // setEditing(false) leaves this tab alone, so it is disabled here.
    tabReceberAberto->setEnabled(false);
    tblClientes->cancel();
    setEditing(false);
}

void TfrmCadClientes::btnExcluirClick()
{
    // Without the right, nothing changes on screen.
    if (!Rights::check(Rights::ExcluirCliente))
        return;
    setEditing(false);
    tabReceberAberto->setEnabled(false);
    botoes.desabilitabotoes();
    // Back to browsing: pending changes go; a new customer never saved has nothing to delete.
    const bool unsaved = tblClientes->state() == Dataset::Insert;
    tblClientes->cancel();
    if (unsaved || !tblClientes->isActive() || tblClientes->recNo() < 0)
        return;
    if (!Messages::question(QStringLiteral("Todos os dados desse cliente serão perdidos. Excluir mesmo assim?")))
        return;
    // Any cadbloco row naming the customer blocks the delete, and the check runs only after the
    // user confirms.
    QSqlQuery pads(Db::connection());
    if (!pads.exec("select * from cadbloco where codcli = " + SomenteNumeros(tblClientes->value("codcli").toString()))) {
        Db::reportError(pads.lastError(), Db::connection());
        return;
    }
    if (pads.next()) {
        Messages::information(QStringLiteral("Cliente vinculado a venda"), QStringLiteral("Atenção"));
        return;
    }
    // A refused remove leaves the screen browsing, with Editar still on.
    if (!tblClientes->remove())
        return;
    // The list is read again so the deleted customer leaves it, and Editar stays off until another
    // customer is opened.
    qryPesquisa->refresh();
    PageControl1->setCurrentWidget(tabListagem);
    btnAlterar->setEnabled(false);
}

void TfrmCadClientes::btnSairClick()
{
    // Cleared before close, so the global is null as soon as the user leaves.
    frmCadClientes = nullptr;
    close();
}

// ---------------------------------------------------------------- leaving fields

bool TfrmCadClientes::codigoInternoLivre()
{
    // Outside editing, leaving the field is always allowed.
    if (!tblClientes->isEditing())
        return true;
    const QString code = edtcodintcli->text().trimmed();
    // Free lets the user leave. Taken shows the customer holding the code on the list and keeps
    // the user in the field, and so does Failed.
    switch (CustomerCodes::check(code, tblClientes->value(QStringLiteral("codcli")))) {
    case CustomerCodes::Check::Free: return true;
    case CustomerCodes::Check::Taken: mostraCodigoEmUso(code); return false;
    case CustomerCodes::Check::Failed: return false;
    }
    return false;
}

bool TfrmCadClientes::municipioDigitado()
{
    if (!tblClientes->isEditing())
        return true;
    // Every exit while editing resolves the typed text, whatever its length. Save looks up only
    // codes under five characters.
    return lookupMunicipality(*tblClientes, edtcodmunicipio->text(), this);
}

bool TfrmCadClientes::cpfConfere()
{
    // Valid or not, the user may leave; an invalid CPF is warned about and cleared.
    if (!tblClientes->isEditing() || cpfValido(edtcpf->text()))
        return true;
    Messages::warning(QStringLiteral("CPF inválido"));
    tblClientes->setValue(QStringLiteral("cpf"), QString());
    return true;
}

bool TfrmCadClientes::calculaIdade()
{
    // Runs on leaving the birth date and after opening a customer, in editing or not.
    const QDate born = parseDate(edtdtnascimento->text());
    if (!born.isValid())
        return true;
    lblIdade->setText(QStringLiteral("Idade: %1").arg(wholeYears(born, today())));
    return true;
}
