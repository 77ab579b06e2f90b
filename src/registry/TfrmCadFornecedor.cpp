/*
 * Runs the supplier registry of the current branch: a searchable list, two pages that edit one
 * supplier row, and a page of that supplier's payables with totals and a printable credit
 * analysis. The constructor creates the datasets before the pages, because every page binds its
 * widgets to them, and then starts browsing on the list. Choosing a row reads the supplier into
 * tblFornecedor and reopens every payables view for it through lancamentosSql.
 * fornecedorLancamentos and nomeLancamentos remember which supplier those views hold, with 0 and
 * empty meaning none. The record buttons switch the form between browsing and editing through
 * editando.
 */
#include "registry/TfrmCadFornecedor.h"

#include "db/Dataset.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "registry/AnaliseCreditoReport.h"
#include "report/Preview.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/FormUtils.h"
#include "ui/Messages.h"
#include "ui/RecordPage.h"
#include "ui/RegistryLook.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using F = PageField;

// caption, field, kind, case, mask, width, row, column, span, items
const QList<PageField> kCamposDados = {
    {"Código:", "codfornec", F::Display, {}, {}, 70, 0, 0},
    {"Razão Social do Fornecedor:", "fornecedor", F::Edit, kUpper, {}, 300, 0, 1, 3},
    {"Nome Fantasia:", "fantasia", F::Edit, kUpper, {}, 200, 0, 4, 2},
    {"CNPJ:", "cgc", F::Edit, {}, {}, 130, 1, 0},
    {"CPF:", "cpf", F::Edit, {}, {}, 110, 1, 1},
    {"Inscrição Estadual:", "ie", F::Edit, {}, {}, 110, 1, 2},
    {"Insc. Substituição:", "ie_st", F::Edit, kUpper, {}, 110, 1, 3},
    {"Insc. Municipal:", "insc_municipal", F::Edit, kUpper, {}, 110, 1, 4},
    {"SUFRAMA:", "suframa", F::Edit, kUpper, {}, 100, 1, 5},
    {"CEI:", "cei", F::Edit, kUpper, {}, 110, 2, 0},
    {"NIT:", "nit", F::Edit, kUpper, {}, 110, 2, 1},
    {"Endereço:", "endereco", F::Edit, kUpper, {}, 300, 2, 2, 3},
    {"Número:", "numero", F::Edit, kUpper, {}, 70, 2, 5},
    {"Bairro:", "bairro", F::Edit, kUpper, {}, 200, 3, 0, 2},
    {"Cidade:", "cidade", F::Edit, kUpper, {}, 200, 3, 2, 2},
    {"UF", "uf", F::Edit, kUpper, {}, 40, 3, 4},
    {"CEP:", "cep", F::Edit, {}, {}, 90, 3, 5},
    {"Cód. Municipio:", "codmunicipio", F::Edit, {}, {}, 90, 4, 0},
    {"Cód. País:", "codpais", F::Edit, {}, {}, 70, 4, 1},
    {"Cx. Postal:", "caixapostal", F::Edit, kUpper, {}, 100, 4, 2},
    {"CEP Cx. Postal:", "cep_caixapostal", F::Edit, kUpper, {}, 100, 4, 3},
    {"Prazo de Entrega de Mercadorias:", "diasentregamercadoria", F::Edit, {}, {}, 70, 4, 4, 2},
    {"Telefone 1", "tel1", F::Edit, {}, {}, 110, 5, 0},
    {"Telefone 2", "tel2", F::Edit, {}, {}, 110, 5, 1},
    {"Fax:", "tel3", F::Edit, {}, {}, 110, 5, 2},
    {"Contato:", "contato", F::Edit, kUpper, {}, 200, 5, 3, 2},
    {"Tel.Contato:", "telcontato", F::Edit, {}, {}, 110, 5, 5},
    {"E-mail:", "email", F::Edit, kLower, {}, 300, 6, 0, 3},
    {"Ativo:", "ativo", F::Radio, {}, {}, 0, 6, 3, 1, simNao()},
    {"Classificação:", "Classificacao", F::Radio, {}, {}, 0, 6, 4, 2,
     {{"Mercadoria", "M"}, {"Serviços", "S"}, {"Diversos", "D"}}},
};

// Rows 0 and 1 of "Extras"; buildExtras puts the street-type combo on row 2.
const QList<PageField> kCamposExtras = {
    {"Cod. Conta Remetente/Prestador:", "CodContaPrestador", F::Edit, {}, {}, 200, 0, 0},
    {"Cod. Conta Destinatário/Tomador:", "CodContaTomador", F::Edit, {}, {}, 200, 1, 0},
};

// The list's columns: caption, field, format (none here) and width.
const QList<GridColumn> kColunasLista = {
    {"Código", "codfornec", {}, 60},      {"Fornecedor", "fornecedor", {}, 240}, {"Endereço", "endereco", {}, 220},
    {"Bairro", "bairro", {}, 140},        {"UF", "uf", {}, 30},                  {"Cep", "cep", {}, 80},
    {"Cnpj", "cgc", {}, 130},             {"Inscrição", "ie", {}, 110},          {"Cpf", "cpf", {}, 110},
    {"Telefone1", "tel1", {}, 100},       {"Telefone2", "tel2", {}, 100},        {"Fax", "tel3", {}, 100},
    {"Contato", "contato", {}, 140},      {"Tel.Contato", "telcontato", {}, 100},
};

// The column searched by each "Filtro:" option, in the order of its buttons.
const QStringList kCamposFiltro = {" fantasia ", " fornecedor ", " cgc ", " cpf "};

// Used both as the float format of every payables dataset and as the mask of the money totals.
const QString kMoeda = QStringLiteral(",0.00;-,0.00");

// The payables grid columns. Only the second date column varies: buildLancamentos passes
// "Lançamento"/dtlancamento for the open grid and "Pagamento"/dtpagamento for the settled one.
QList<GridColumn> colunasLancamentos(const QString& titulo, const QString& data)
{
    return {
        {"Vencimento", "dtvencimento", {}, 80}, {titulo, data, {}, 80},        {"Atraso", "dias", "0", 55},
        {"Valor", "valor", kMoeda, 90},         {"Descrição", "descricao", {}, 180}, {"Histórico", "historico", {}, 260},
    };
}

// A supplier's payables: each view is one statement over the supplier's payables in the branch.
struct Visao {
    // The dataset's object name and its key in lancamentos; the grids and the totals find their
    // dataset by it.
    QString nome;
    // The select lines, placed before the shared from and where clauses.
    QStringList selecao;
    // Extra "and" clauses, placed after the supplier filter; empty for views over all of the
    // supplier's payables.
    QStringList condicao;
    // The closing group by or order by, which must come after every where clause.
    QString fim;
};

// The columns shared by both grid views, appended after each view's own dias and dtvencimento.
const QStringList kLinhasDoGrid = {
    " cadfornec.fornecedor,contaspagar.dtlancamento,contaspagar.dtpagamento,contaspagar.valor,",
    " contaspagar.historico, cadcontagerencial.descricao",
};
const QString kAbertos = QStringLiteral(" and contaspagar.dtpagamento is null");
const QString kQuitados = QStringLiteral(" and contaspagar.dtpagamento  is not null");
// The where clause fixes one supplier, so a grouped view has at most one row, and none when no
// payable matches.
const QString kPorFornecedor = QStringLiteral(" group by contaspagar.codfornec");
// ifnull only acts inside an existing group: with no matching payable the group by returns no row
// at all, which primeiro turns into null.
const QString kSomaValor = QStringLiteral("select ifnull(sum(contaspagar.valor),0) Total");

// Built once, on the first call. The constructor creates one dataset per entry, and
// abreLancamentos rebuilds every statement from the same list.
const QList<Visao>& visoes()
{
    // dias counts from the due date to today for open payables, and to the payment date for
    // settled ones. qryTotalQuitado sums vlpago for the screen, while qryQuitadoImpressao sums
    // valor of the same payables for the print.
    static const QList<Visao> lista = {
        {"qryEmAberto",
         QStringList{"select 10000*(datediff(current_date,contaspagar.dtvencimento)/10000) as dias,contaspagar.dtvencimento,"}
             + kLinhasDoGrid,
         {kAbertos},
         " order by contaspagar.dtvencimento"},
        {"qryQuitado",
         QStringList{"select 10000*(datediff(contaspagar.dtpagamento,contaspagar.dtvencimento)/10000) as dias,contaspagar.dtvencimento,"}
             + kLinhasDoGrid,
         {" and contaspagar.dtpagamento is not null"},
         " order by contaspagar.dtvencimento"},
        {"qryTotalAberto", {kSomaValor}, {kAbertos}, kPorFornecedor},
        {"qryTotalCompras", {kSomaValor}, {}, kPorFornecedor},
        // Overdue: unpaid and past the due date.
        {"qryTotalAtraso",
         {"select ifnull(sum(contaspagar.valor),0) Total,count(*)"},
         {kAbertos, " and contaspagar.dtvencimento < current_date"},
         " group  by contaspagar.codfornec"},
        {"qryMaximoAtraso",
         {"select (10000*max(datediff(ifnull(dtpagamento,current_date),contaspagar.dtvencimento)))/10000 dias"},
         {},
         kPorFornecedor},
        {"qryTotalQuitado", {"select ifnull(sum(contaspagar.vlpago),0) Total"}, {kQuitados}, kPorFornecedor},
        // The settled amounts, for the credit analysis.
        {"qryQuitadoImpressao", {kSomaValor}, {kQuitados}, kPorFornecedor},
    };
    // The list is static, so the references taken by callers stay valid for the program's life.
    return lista;
}

// The totals beside the payables: caption, label, view, field, number mask.
struct Total {
    // Caption shown left of the value.
    QString legenda;
    // Object name of the DbText.
    QString nome;
    // Key into lancamentos; it must equal a Visao nome.
    QString visao;
    // Column of that view; "count(*)" is the unaliased column name of qryTotalAtraso.
    QString campo;
    // Format passed to DbText::setFormat; empty for the count.
    QString mascara;
};

// Two rows read qryTotalAtraso: its Total and its count(*).
const QList<Total> kTotais = {
    {"Total em Compras:", "lblTotalCompras", "qryTotalCompras", "Total", kMoeda},
    {"Total em Aberto...:", "lblTotalAberto", "qryTotalAberto", "Total", kMoeda},
    {"Total Quitado.........:", "lblTotalQuitado", "qryTotalQuitado", "Total", kMoeda},
    {"Total em Atraso........:", "lblTotalAtraso", "qryTotalAtraso", "Total", kMoeda},
    {"Máximo Atraso..........:", "lblMaximoAtraso", "qryMaximoAtraso", "dias", "0"},
    {"Qt. Títulos Atrasados:", "lblQtAtrasados", "qryTotalAtraso", "count(*)", {}},
};

// The current branch code passed through SomenteNumeros. It is spliced into statements as text,
// and btnSalvarClick converts it with toInt.
QString codFilial() { return SomenteNumeros(Session::CodFilialAtual); }

// For qryTotalAberto and supplier 42 this yields: the sum select, the from and join lines, "and
// contaspagar.codfornec=42", " and contaspagar.dtpagamento is null", the branch filter, and "
// group by contaspagar.codfornec".
QStringList lancamentosSql(const Visao& visao, int codfornec)
{
    QStringList sql = visao.selecao;
    sql << " from contaspagar,cadfornec,cadcontagerencial"
        << " where contaspagar.codfornec= cadfornec.codfornec"
        << " and cadcontagerencial.codconta= contaspagar.codconta"
        << " and contaspagar.codfornec=" + QString::number(codfornec);
    // An empty condicao (qryTotalCompras, qryMaximoAtraso) leaves only the supplier and branch
    // filters.
    sql << visao.condicao;
    sql << "and contaspagar.codfilial = " + codFilial();
    sql << visao.fim;
    return sql;
}

// A total's value; null when the supplier has nothing in that set.
QVariant primeiro(const Dataset* ds, const QString& campo)
{
    // Reads the current row, which for a grouped view is its only row.
    return ds->isActive() && !ds->isEmpty() ? ds->value(campo) : QVariant();
}

}  // namespace

TfrmCadFornecedor::TfrmCadFornecedor(QWidget* parent)
    : TfrmModelo(parent)
{
    // Tab and dataset object names are set because later code looks widgets and views up by name.
    setObjectName(QStringLiteral("frmCadFornecedor"));
    setWindowTitle(QStringLiteral("Cadastro de Fornecedores"));

    // The bar goes on Panel1, and the pages go on Panel2 below.
    botoes = addRecordButtons(Panel1, barLayout(), kRecordBarWithKeys);

    tblFornecedor = new Dataset(this);
    tblFornecedor->setObjectName(QStringLiteral("tblFornecedor"));
    tblFornecedor->setUpdateTarget(QStringLiteral("cadfornec"), QStringLiteral("codfornec"));
    qryPesquisa = new Dataset(this);
    qryPesquisa->setObjectName(QStringLiteral("qryPesquisa"));
    qryLogradouro = new Dataset(this);
    qryLogradouro->setObjectName(QStringLiteral("qryLogradouro"));
    // One dataset per view, owned by the form and keyed by name, so that buildLancamentos can bind
    // grids and totals before any supplier is chosen.
    for (const Visao& v : visoes()) {
        auto* ds = new Dataset(this);
        ds->setObjectName(v.nome);
        ds->setFloatFormat(kMoeda);
        lancamentos.insert(v.nome, ds);
    }

    pgcFornecedor = new QTabWidget;
    pgcFornecedor->setObjectName(QStringLiteral("pgcFornecedor"));
    const std::pair<QWidget**, const char*> paginas[] = {
        {&tsDados, "Dados"}, {&tsExtras, "Extras"}, {&tsLancamentos, "Lançamentos"}, {&tsListagem, "Listagem"}};
    for (const auto& [pagina, titulo] : paginas) {
        *pagina = new QWidget;
        (*pagina)->setObjectName("ts" + RemoveAcentos(QString::fromUtf8(titulo)));
        pgcFornecedor->addTab(*pagina, QString::fromUtf8(titulo));
    }
    auto* content = new QVBoxLayout(Panel2);
    content->setContentsMargins(4, 4, 4, 4);
    content->addWidget(pgcFornecedor);

    // The record pages show the fields of an empty result until a supplier is chosen.
    tblFornecedor->setSql(QStringLiteral("select * from cadfornec where 0=1"));
    tblFornecedor->open();
    // Opened before buildExtras, because the street-type combo takes its list from it.
    qryLogradouro->setSql(QStringLiteral("select * from tipologradouro order by Logradouro"));
    qryLogradouro->open();

    // buildListagem creates edtPesquisa and rgFiltro, which pesquisar and the focus call below
    // use, so it must run first. Likewise tsLancamentos and the datasets must exist before
    // fechaLancamentos.
    buildDados(tsDados);
    buildExtras(tsExtras);
    buildLancamentos(tsLancamentos);
    buildListagem(tsListagem);

    connect(botoes.novo, &QAbstractButton::clicked, this, &TfrmCadFornecedor::btnNovoClick);
    connect(botoes.editar, &QAbstractButton::clicked, this, &TfrmCadFornecedor::btnAlterarClick);
    connect(botoes.salvar, &QAbstractButton::clicked, this, &TfrmCadFornecedor::btnSalvarClick);
    connect(botoes.cancelar, &QAbstractButton::clicked, this, &TfrmCadFornecedor::btnCancelarClick);
    connect(botoes.excluir, &QAbstractButton::clicked, this, &TfrmCadFornecedor::btnExcluirClick);
    // "Sair" closes the window directly rather than going through a handler of its own.
    connect(botoes.sair, &QAbstractButton::clicked, this, &QWidget::close);
    functionKeys().mapRecordButtons(botoes);

    // Starts in browsing mode with the payables closed, and fills the list with an empty search
    // text.
    editando(false);
    fechaLancamentos();
    pesquisar();
    pgcFornecedor->setCurrentWidget(tsListagem);
    edtPesquisa->setFocus();
    resize(980, 600);
}

// buildPage lays out kCamposDados bound to tblFornecedor and returns the created widgets keyed by
// field name.
void TfrmCadFornecedor::buildDados(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    // A spacing of 1 packs the seven rows tightly; the stretch below keeps them at the top of the
    // page.
    grid->setVerticalSpacing(1);
    layout->addLayout(grid);
    layout->addStretch(1);
    const auto campos = buildPage(grid, tblFornecedor, kCamposDados);
    campos.value(QStringLiteral("cei"))->setToolTip(QStringLiteral("Número de Inscrição no Cadastro Específico do INSS"));
}

void TfrmCadFornecedor::buildExtras(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(1);
    layout->addLayout(grid);
    layout->addStretch(1);
    buildPage(grid, tblFornecedor, kCamposExtras);

    cbxTipoLogradouro = new DbLookupCombo;
    cbxTipoLogradouro->setObjectName(QStringLiteral("cbxTipoLogradouro"));
    cbxTipoLogradouro->setList(qryLogradouro, QStringLiteral("CodLogradouro"), QStringLiteral("Logradouro"));
    // Shows Logradouro and stores CodLogradouro into the supplier's TipoLogradouro.
    cbxTipoLogradouro->bind(tblFornecedor, QStringLiteral("TipoLogradouro"));
    cbxTipoLogradouro->setMinimumWidth(200);
    placeWithCaption(grid, QStringLiteral("Tp. Logradouro:"), cbxTipoLogradouro, 2, 0);
    // Column 1 takes the spare width.
    grid->setColumnStretch(1, 1);
}

void TfrmCadFornecedor::buildLancamentos(QWidget* page)
{
    auto* layout = new QHBoxLayout(page);

    pgcLancamentos = new QTabWidget;
    pgcLancamentos->setObjectName(QStringLiteral("pgcLancamentos"));
    // One row per payables grid: its page, names, caption, the view it shows, and the caption and
    // field of its second date column.
    const struct {
        QWidget** pagina;
        const char* nome;
        const char* titulo;
        const char* grid;
        const char* visao;
        const char* segundaData;
        const char* campoData;
    } grades[] = {
        {&tsEmAberto, "tsEmAberto", "Em Aberto", "grdEmAberto", "qryEmAberto", "Lançamento", "dtlancamento"},
        {&tsQuitado, "tsQuitado", "Quitado", "grdQuitado", "qryQuitado", "Pagamento", "dtpagamento"},
    };
    for (const auto& g : grades) {
        *g.pagina = new QWidget;
        (*g.pagina)->setObjectName(QString::fromLatin1(g.nome));
        auto* grid = new DataGrid;
        grid->setObjectName(QString::fromLatin1(g.grid));
        grid->setAccessibleName("Contas a pagar " + QString::fromUtf8(g.titulo));
        // The view name must match a Visao nome so that the grid gets its dataset.
        grid->setDataset(lancamentos.value(QString::fromLatin1(g.visao)));
        grid->setColumns(colunasLancamentos(QString::fromUtf8(g.segundaData), QString::fromLatin1(g.campoData)));
        auto* box = new QVBoxLayout(*g.pagina);
        box->setContentsMargins(2, 2, 2, 2);
        box->addWidget(grid);
        pgcLancamentos->addTab(*g.pagina, QString::fromUtf8(g.titulo));
    }
    layout->addWidget(pgcLancamentos, 1);

    auto* lado = new QVBoxLayout;
    auto* totais = new QGridLayout;
    int linha = 0;
    // Each value follows the current row of its view, which is the view's only row; the rows go
    // down the grid in the order of kTotais.
    for (const Total& t : kTotais) {
        auto* valor = new DbText;
        valor->setObjectName(t.nome);
        valor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        valor->setMinimumWidth(90);
        valor->setFormat(t.mascara);
        valor->bind(lancamentos.value(t.visao), t.campo);
        auto* legenda = new QLabel(t.legenda);
        legenda->setBuddy(valor);
        // The value takes the caption as its accessible name, and setBuddy links the caption to
        // it.
        valor->setAccessibleName(legenda->text());
        totais->addWidget(legenda, linha, 0);
        totais->addWidget(valor, linha, 1);
        ++linha;
    }
    lado->addLayout(totais);
    btnImprimirAnalise = new QPushButton(QStringLiteral("Imprimir Análise de Crédito"));
    btnImprimirAnalise->setObjectName(QStringLiteral("btnImprimirAnalise"));
    // Keeps the button from becoming an auto-default that Enter would press.
    btnImprimirAnalise->setAutoDefault(false);
    lado->addWidget(btnImprimirAnalise);
    lado->addStretch(1);
    layout->addLayout(lado);

    connect(btnImprimirAnalise, &QPushButton::clicked, this, &TfrmCadFornecedor::btnImprimirAnaliseClick);
}

void TfrmCadFornecedor::buildListagem(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);

    auto* caption = new QLabel(QStringLiteral("Digite o Nome do Fornecedor:"));
    edtPesquisa = new QLineEdit;
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    // The search text is upper-cased, and pesquisar matches it against the stored values.
    setUpperCase(edtPesquisa);
    caption->setBuddy(edtPesquisa);
    auto* busca = new QVBoxLayout;
    busca->addWidget(caption);
    busca->addWidget(edtPesquisa);
    top->addLayout(busca, 1);

    rgFiltro = new DbRadioGroup(QStringLiteral("Filtro:"),
                                {{"Fantasia", 0}, {"Razão Social", 1}, {"CNPJ", 2}, {"CPF", 3}}, 4);
    rgFiltro->setObjectName(QStringLiteral("rgFiltro"));
    // Starts on "Fantasia"; the item index picks the column from kCamposFiltro.
    rgFiltro->setItemIndex(0);
    top->addWidget(rgFiltro);

    auto* quantidade = new QLabel(QStringLiteral("Quantidade:"));
    lblQuantidade = new QLabel;
    lblQuantidade->setObjectName(QStringLiteral("lblQuantidade"));
    quantidade->setBuddy(lblQuantidade);
    top->addWidget(quantidade);
    top->addWidget(lblQuantidade);

    grdListagem = new DataGrid;
    grdListagem->setObjectName(QStringLiteral("grdListagem"));
    grdListagem->setAccessibleName(QStringLiteral("Fornecedores"));
    grdListagem->setDataset(qryPesquisa);
    grdListagem->setColumns(kColunasLista);
    keepEnter(grdListagem);
    layout->addWidget(grdListagem, 1);

    // A new "Filtro:" counts from the next change of the text.
    connect(edtPesquisa, &QLineEdit::textChanged, this, &TfrmCadFornecedor::pesquisar);
    // A double click and Enter both open the current row.
    connect(grdListagem, &DataGrid::rowDoubleClicked, this, &TfrmCadFornecedor::listaEscolhida);
    connect(grdListagem, &DataGrid::enterPressed, this, &TfrmCadFornecedor::listaEscolhida);
}

void TfrmCadFornecedor::pesquisar()
{
    // qMax maps "no option selected" (a negative index) to 0, the trade name. Example: index 2
    // gives " cgc ", so the list is filtered and ordered by CNPJ.
    const QString campo = kCamposFiltro.value(qMax(0, rgFiltro->itemIndex()));
    // Closed before setSql so that the new statement is the one opened.
    qryPesquisa->close();
    // A supplier without the searched value (no trade name, say) is listed while the text is empty.
    qryPesquisa->setSql(QStringList{
        "select * from cadfornec where ifnull(" + campo + ",'') like ",
        sqlLike(edtPesquisa->text(), LikeMatch::StartsWith) + "  ",
        "and codfilial = " + codFilial(),
        "order by " + campo,
    });
    qryPesquisa->open();
    // Counts the rows the new statement returned.
    lblQuantidade->setText(QString::number(qryPesquisa->recordCount()));
}

void TfrmCadFornecedor::editando(bool on)
{
    // Editing calls habilitabotoes and browsing calls desabilitabotoes. Only Dados and Extras are
    // switched; the list and the payables are left as they are.
    on ? botoes.habilitabotoes() : botoes.desabilitabotoes();
    tsDados->setEnabled(on);
    tsExtras->setEnabled(on);
}

int TfrmCadFornecedor::codigoDaLista() const
{
    // Returns 0 when the list is closed or has no current row; callers treat 0 as "nothing
    // chosen".
    if (!qryPesquisa->isActive() || qryPesquisa->recNo() < 0)
        return 0;
    return qryPesquisa->asInt(QStringLiteral("codfornec"));
}

void TfrmCadFornecedor::lerFornecedor(int codfornec)
{
    tblFornecedor->close();
    // An unknown code leaves the table open but empty, which mostraFornecedor checks.
    tblFornecedor->setSql("select * from cadfornec where codfornec = " + QString::number(codfornec));
    tblFornecedor->open();
}

// Must run after lerFornecedor, since it takes the supplier's name from tblFornecedor.
void TfrmCadFornecedor::abreLancamentos(int codfornec)
{
    for (const Visao& v : visoes()) {
        Dataset* ds = lancamentos.value(v.nome);
        ds->close();
        ds->setSql(lancamentosSql(v, codfornec));
        ds->open();
    }
    // The code and name kept here, not the row on Dados, are what the credit analysis prints.
    fornecedorLancamentos = codfornec;
    nomeLancamentos = tblFornecedor->text(QStringLiteral("fornecedor"));
    tsLancamentos->setEnabled(true);
}

void TfrmCadFornecedor::fechaLancamentos()
{
    for (Dataset* ds : std::as_const(lancamentos))
        ds->close();
    // 0 tells btnImprimirAnaliseClick that there is nothing to print.
    fornecedorLancamentos = 0;
    nomeLancamentos.clear();
    tsLancamentos->setEnabled(false);
}

void TfrmCadFornecedor::mostraFornecedor(int codfornec)
{
    lerFornecedor(codfornec);
    // The payables page is usable exactly while it shows the supplier on the record pages.
    if (tblFornecedor->isEmpty())
        fechaLancamentos();
    else
        abreLancamentos(codfornec);
    // Each newly shown supplier opens on its open payables.
    pgcLancamentos->setCurrentWidget(tsEmAberto);
}

void TfrmCadFornecedor::listaEscolhida()
{
    // While a supplier is being edited the list shows, but does not replace it.
    if (tblFornecedor->isEditing())
        return;
    const int codigo = codigoDaLista();
    if (codigo == 0)
        return;
    mostraFornecedor(codigo);
    // Moves to Dados only when a supplier was found in the list.
    pgcFornecedor->setCurrentWidget(tsDados);
}

void TfrmCadFornecedor::btnNovoClick()
{
    editando(true);
    // A new supplier has no payables, so the page of the previous one is closed.
    fechaLancamentos();
    // New suppliers start with ativo set to "S".
    tblFornecedor->append({{QStringLiteral("ativo"), QStringLiteral("S")}});
    pgcFornecedor->setCurrentWidget(tsDados);
    // The focus stays where it was if no child has that object name.
    if (QWidget* primeiro = tsDados->findChild<QWidget*>(QStringLiteral("edtfornecedor")))
        primeiro->setFocus();
}

// Edits the list's current supplier, not the one already on Dados: the row is re-read from the
// list before edit.
void TfrmCadFornecedor::btnAlterarClick()
{
    const int codigo = codigoDaLista();
    if (codigo == 0)
        return;  // nothing listed: nothing to edit
    mostraFornecedor(codigo);
    // On failure the pages still show the re-read supplier, but the buttons stay in browsing mode.
    if (!tblFornecedor->edit())
        return;  // gone meanwhile
    editando(true);
    pgcFornecedor->setCurrentWidget(tsDados);
}

void TfrmCadFornecedor::btnSalvarClick()
{
    if (!tblFornecedor->isEditing())
        return;
    // The branch is stamped before post, so the saved row matches the branch filter of pesquisar.
    tblFornecedor->setValue(QStringLiteral("codfilial"), codFilial().toInt());
    // The buttons go back to browsing only once the supplier is written.
    if (!tblFornecedor->post())
        return;
    // A supplier saved from "Novo" keeps its payables page disabled until it is chosen from the
    // list.
    editando(false);
    pesquisar();
    pgcFornecedor->setCurrentWidget(tsListagem);
}

void TfrmCadFornecedor::btnCancelarClick()
{
    // Cancelling an insert keeps the payables closed, as btnNovoClick left them.
    tblFornecedor->cancel();
    editando(false);
}

void TfrmCadFornecedor::btnExcluirClick()
{
    // Switches to browsing first, whichever branch follows.
    editando(false);
    if (tblFornecedor->state() == Dataset::Insert) {
        tblFornecedor->cancel();  // never written: nothing to delete
        return;
    }
    // The code is read before remove, while the row still exists, so that it can be compared with
    // the supplier shown on the payables page.
    const int codigo = tblFornecedor->asInt(QStringLiteral("codfornec"));
    // The payables close only when the delete succeeded and they belonged to the deleted supplier.
    if (tblFornecedor->isActive() && tblFornecedor->recNo() >= 0 && tblFornecedor->remove()
        && codigo == fornecedorLancamentos)
        fechaLancamentos();
    // The list is refreshed in every case except the cancelled insert.
    pesquisar();
}

void TfrmCadFornecedor::btnImprimirAnaliseClick()
{
    // Runs only while a supplier's payables are open.
    if (fornecedorLancamentos == 0)
        return;
    // A yes answer limits the print to open payables.
    const bool somenteAbertos = Messages::question(QStringLiteral("Imprimir somente os títulos em aberto?"));

    const Dataset* atraso = lancamentos.value(QStringLiteral("qryTotalAtraso"));
    ResumoCredito resumo;
    resumo.totalCompras = primeiro(lancamentos.value(QStringLiteral("qryTotalCompras")), QStringLiteral("Total"));
    resumo.totalAberto = primeiro(lancamentos.value(QStringLiteral("qryTotalAberto")), QStringLiteral("Total"));
    resumo.totalAtraso = primeiro(atraso, QStringLiteral("Total"));
    resumo.qtdeAtrasados = primeiro(atraso, QStringLiteral("count(*)"));
    // The print takes the settled total from qryQuitadoImpressao (sum of valor), while the screen
    // shows qryTotalQuitado (sum of vlpago).
    resumo.totalQuitado = primeiro(lancamentos.value(QStringLiteral("qryQuitadoImpressao")), QStringLiteral("Total"));
    resumo.maximoAtraso = primeiro(lancamentos.value(QStringLiteral("qryMaximoAtraso")), QStringLiteral("dias"));

    // The header pairs the code and the name in the form "42 - NAME", both taken when the payables
    // were opened.
    const QString fornecedor = QString::number(fornecedorLancamentos) + " - " + nomeLancamentos;
    const TextDocument doc =
        analiseCreditoFornecedor(fornecedor, *lancamentos.value(QStringLiteral("qryEmAberto")),
                                 *lancamentos.value(QStringLiteral("qryQuitado")), somenteAbertos, resumo,
                                 QDate::currentDate());
    Preview::show(doc);
}
