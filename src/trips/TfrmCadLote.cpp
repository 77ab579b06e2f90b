/*
 * Edits trips (cadlote rows) on a screen with a list tab and a detail tab. The list is rebuilt by
 * TripSearch from the filter, the text and the period. Double-click or Enter loads a trip into
 * tblCadlote together with its sellers, cards, route, chief and vehicle. "Novo" writes an empty
 * trip at once so it has a code, and both "Novo" and "Alterar" snapshot every vehicle's state.
 * Each vehicle taken while editing is recorded, so cancelling can either discard a new trip or put
 * vehicles back through TripWrites. Route, chief and plate are looked up on Enter and open a
 * search dialog when nothing matches. Saving is refused unless the trip has a seller, checked
 * under a share lock.
 */
#include "trips/TfrmCadLote.h"

#include "db/Database.h"
#include "db/Dataset.h"
#include "db/Format.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "db/Transaction.h"
#include "registry/TfmrPesquisaRota.h"
#include "registry/TfrmpesquisaVeiculos.h"
#include "registry/TfrmprocuraRepre.h"
#include "registry/VehiclePick.h"
#include "trips/TfrmVendedorViagem.h"
#include "trips/TfrmfichasCobrar.h"
#include "trips/TripSearch.h"
#include "trips/TripWrites.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/FormUtils.h"
#include "ui/Messages.h"
#include "ui/RecordPage.h"
#include "ui/RegistryLook.h"
#include "ui/RightsCheck.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>
#include <optional>

namespace {

// Each entry is caption, dataset field, display format and column width.
const QList<GridColumn> kColunasLista = {
    {"CÓDIGO", "codlote", {}, 60},
    {"VIAGEM", "lote", {}, 320},
    {"PLACA", "placa", {}, 80},
    {"SAÍDA", "dtsaida", {}, 85},
    {"CHEGADA", "dtchegada", {}, 85},
    {"CADASTRO", "datalote", {}, 85},
};

const QList<GridColumn> kColunasVendedores = {
    {"CÓDIGO", "codfunc", {}, 60},
    {"NOME", "nome", {}, 240},
    {"APELIDO", "apelido", {}, 140},
    {"FONE 1", "tel1", {}, 110},
    {"FONE 2", "tel2", {}, 110},
    {"FONE 3", "tel3", {}, 110},
};

// vlrepasse shows two decimals with thousands grouping, and a minus sign when negative.
const QList<GridColumn> kColunasFichas = {
    {"CÓDIGO", "codclientekit", {}, 60},
    {"CÓD.BLOCO", "codbloco", {}, 70},
    {"FICHA", "numficha", {}, 50},
    {"CÓD.CLIENTE", "codcli", {}, 75},
    {"CLIENTE", "cliente", {}, 260},
    {"VALOR A COBRAR", "vlrepasse", ",0.00;-,0.00", 110},
};

const QString kSelecione = QStringLiteral("Selecione uma Viagem antes de Continuar");
const QString kDica = QStringLiteral("Aperte ENTER para fazer a busca.");
// No trip has code 0, so this opens tblCadlote with no row. That gives the detail page an empty
// dataset to clear to or to append a new trip into.
const QString kSemViagem = QStringLiteral("SELECT * FROM cadlote WHERE CODLOTE=0");

// A code field as SQL takes it: its digits.
QString digitos(const Dataset* ds, const char* field) { return SomenteNumeros(ds->text(QString::fromLatin1(field))); }

// A code field that is empty, 0 or blank counts as not given.
bool semValor(const QString& text) { return text.trimmed().isEmpty() || text.trimmed() == "0"; }

// The date is 10 days away or less, or already past, or not given.
bool venceEmDezDias(const QVariant& value)
{
    // An invalid or null date counts as due. daysTo is negative for past dates. For example, a
    // date 10 days ahead gives 10 and warns, while one 11 days ahead does not.
    const QDate date = value.toDate();
    return !date.isValid() || QDate::currentDate().daysTo(date) <= 10;
}

// These labels show lookup results. The accessible name identifies each one even while its text is
// empty.
QLabel* rotulo(const char* name, const QString& accessibleName)
{
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setAccessibleName(accessibleName);
    label->setMinimumWidth(120);
    return label;
}

}  // namespace

TfrmCadLote::TfrmCadLote(QWidget* parent)
    : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmCadLote"));
    setWindowTitle(QStringLiteral("Viagem"));

    // The record buttons are kept both as a group, whose editing state modoEdicao switches, and as
    // push buttons for the connections below.
    botoes = addRecordButtons(Panel1, barLayout());
    btnNovo = static_cast<QPushButton*>(botoes.novo.data());
    btnAlterar = static_cast<QPushButton*>(botoes.editar.data());
    btnSalvar = static_cast<QPushButton*>(botoes.salvar.data());
    btnCancelar = static_cast<QPushButton*>(botoes.cancelar.data());
    btnExcluir = static_cast<QPushButton*>(botoes.excluir.data());
    btnSair = static_cast<QPushButton*>(botoes.sair.data());

    const auto dataset = [this](const char* name) {
        auto* ds = new Dataset(this);
        ds->setObjectName(QString::fromLatin1(name));
        return ds;
    };
    tblCadlote = dataset("tblCadlote");
    // Posts on tblCadlote are written back to cadlote, keyed by codlote.
    tblCadlote->setUpdateTarget(QStringLiteral("cadlote"), QStringLiteral("codlote"));
    qryLista = dataset("qryLista");
    qryVendedores = dataset("qryVendedores");
    qryFichas = dataset("qryFichas");
    qryRota = dataset("qryRota");
    qryChefe = dataset("qryChefe");
    qryVeiculo = dataset("qryVeiculo");

    PageControl1 = addPageControl(Panel2);
    tabDetalhes = addPage(PageControl1, "tabDetalhes", QStringLiteral("Detalhes"));
    tabListagem = addPage(PageControl1, "tabListagem", QStringLiteral("Listagem"));
    buildDetalhes(tabDetalhes);
    buildListagem(tabListagem);

    connect(btnNovo, &QPushButton::clicked, this, &TfrmCadLote::btnNovoClick);
    connect(btnAlterar, &QPushButton::clicked, this, &TfrmCadLote::btnAlterarClick);
    connect(btnSalvar, &QPushButton::clicked, this, &TfrmCadLote::btnSalvarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmCadLote::btnCancelarClick);
    connect(btnExcluir, &QPushButton::clicked, this, &TfrmCadLote::btnExcluirClick);
    connect(btnSair, &QPushButton::clicked, this, &QWidget::close);

    // The detail widgets are bound to an empty trip until one is loaded or created.
    tblCadlote->setSql(kSemViagem);
    tblCadlote->open();
    FormataCamposValor(this);

    // The list first covers the last 120 days up to today.
    const QDate hoje = QDate::currentDate();
    edtDataIni->setText(formatDate(hoje.addDays(-120)));
    edtDataFim->setText(formatDate(hoje));
    pesquisar();
    PageControl1->setCurrentWidget(tabListagem);
    // Trips of older data name their chief only in the older seller column.
    qryEu->setSql(QStringLiteral("update cadlote set codfunc=codvendedor where codfunc=0"));
    qryEu->execSql();
    // Every trip field stays disabled until "Novo" or "Alterar" starts editing.
    modoEdicao(false);
    resize(900, 600);
}

void TfrmCadLote::buildDetalhes(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    const auto campos = buildPage(grid, tblCadlote,
        {{"CÓDIGO", "codlote", PageField::Display, {}, {}, 70, 0, 0},
            {"SUPERVISOR", "CodFunc", PageField::Edit, {}, {}, 70, 2, 0},
            {"SAÍDA", "dtsaida", PageField::Date, {}, {}, 110, 3, 0},
            {"CHEGADA", "dtchegada", PageField::Date, {}, {}, 110, 3, 1},
            {"KM SAÍDA", "kmveiculoinicial", PageField::Edit, {}, {}, 100, 3, 2},
            {"OBSERVAÇÃO", "obs", PageField::Memo, {}, {}, 0, 4, 0, 4}});
    // The fields come back keyed by field name, and these casts rely on the kinds given for them
    // above.
    edtCodFunc = static_cast<DbEdit*>(campos.value("CodFunc"));
    edtCodFunc->setToolTip(kDica);
    edtdtsaida = static_cast<DbDateEdit*>(campos.value("dtsaida"));
    edtdtchegada = static_cast<DbDateEdit*>(campos.value("dtchegada"));
    campos.value("obs")->setMaximumHeight(70);

    edtRota = new QLineEdit;
    edtRota->setObjectName(QStringLiteral("edtRota"));
    edtRota->setToolTip(kDica);
    setUpperCase(edtRota);
    placeWithCaption(grid, QStringLiteral("ROTA"), edtRota, 0, 1);
    lblRota = rotulo("lblRota", QStringLiteral("Rota"));
    placeWithCaption(grid, {}, lblRota, 0, 2, 2);

    edtPlaca = new QLineEdit;
    edtPlaca->setObjectName(QStringLiteral("edtPlaca"));
    edtPlaca->setToolTip(kDica);
    setUpperCase(edtPlaca);
    placeWithCaption(grid, QStringLiteral("VEÍCULO"), edtPlaca, 1, 0);
    lblVeiculo = rotulo("lblVeiculo", QStringLiteral("Veículo"));
    placeWithCaption(grid, {}, lblVeiculo, 1, 1);
    lblDtDocumento = rotulo("lblDtDocumento", QStringLiteral("Dt. DOCUMENTO:"));
    placeWithCaption(grid, QStringLiteral("Dt. DOCUMENTO:"), lblDtDocumento, 1, 2);
    lblDtSeguro = rotulo("lblDtSeguro", QStringLiteral("Dt. SEGURO:"));
    placeWithCaption(grid, QStringLiteral("Dt. SEGURO:"), lblDtSeguro, 1, 3);

    lblSupervisor = rotulo("lblSupervisor", QStringLiteral("Nome do supervisor"));
    placeWithCaption(grid, {}, lblSupervisor, 2, 1, 3);

    // The trip's sellers and its cards, each with the button that changes it.
    auto* listas = new QTabWidget;
    listas->setObjectName(QStringLiteral("PageControl2"));
    layout->addWidget(listas, 1);
    auto* pagVendedores = new QWidget;
    pagVendedores->setObjectName(QStringLiteral("tabVendedores"));
    listas->addTab(pagVendedores, QStringLiteral("VENDEDORES"));
    auto* pagFichas = new QWidget;
    pagFichas->setObjectName(QStringLiteral("tabFichas"));
    listas->addTab(pagFichas, QStringLiteral("FICHAS A COBRAR / REPASSES"));

    grdVendedores = new DataGrid;
    grdVendedores->setObjectName(QStringLiteral("grdVendedores"));
    grdVendedores->setAccessibleName(QStringLiteral("VENDEDORES"));
    grdVendedores->setDataset(qryVendedores);
    grdVendedores->setColumns(kColunasVendedores);
    btnInserirVendedores = new QPushButton(QStringLiteral("Inserir Vendedores na Viagem"));
    btnInserirVendedores->setObjectName(QStringLiteral("btnInserirVendedores"));
    auto* lv = new QVBoxLayout(pagVendedores);
    lv->addWidget(grdVendedores, 1);
    lv->addWidget(btnInserirVendedores, 0, Qt::AlignLeft);

    grdFichas = new DataGrid;
    grdFichas->setObjectName(QStringLiteral("grdFichas"));
    grdFichas->setAccessibleName(QStringLiteral("FICHAS A COBRAR / REPASSES"));
    grdFichas->setDataset(qryFichas);
    grdFichas->setColumns(kColunasFichas);
    grdFichas->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* acaoExcluir = new QAction(QStringLiteral("Excluir lançamento"), grdFichas);
    acaoExcluir->setObjectName(QStringLiteral("ExcluirLancamento"));
    grdFichas->addAction(acaoExcluir);
    btnAdicionarFicha = new QPushButton(QStringLiteral("Adicionar Ficha à cobrar / Repasse"));
    btnAdicionarFicha->setObjectName(QStringLiteral("btnAdicionarFicha"));
    auto* lf = new QVBoxLayout(pagFichas);
    lf->addWidget(grdFichas, 1);
    lf->addWidget(btnAdicionarFicha, 0, Qt::AlignLeft);

    // These are the widgets that modoEdicao enables and disables together.
    camposViagem = {edtRota, edtPlaca, edtCodFunc, campos.value("kmveiculoinicial"), campos.value("obs"), edtdtsaida,
        edtdtchegada, grdVendedores, grdFichas, btnInserirVendedores, btnAdicionarFicha};

    for (QLineEdit* e : {static_cast<QLineEdit*>(edtRota), static_cast<QLineEdit*>(edtPlaca),
             static_cast<QLineEdit*>(edtCodFunc)})
        keepEnter(e);
    connect(edtRota, &QLineEdit::returnPressed, this, [this] { rotaEnter(); });
    connect(edtPlaca, &QLineEdit::returnPressed, this, [this] { placaEnter(); });
    connect(edtCodFunc, &QLineEdit::returnPressed, this, [this] { chefeEnter(); });
    // Choosing a departure day sets arrival to 20 days later. Typing a date does not trigger this,
    // only dayChosen does.
    connect(edtdtsaida, &DbDateEdit::dayChosen, this, [this](const QDate& day) {
        tblCadlote->setValue(QStringLiteral("dtchegada"), day.addDays(20));
    });
    connect(btnInserirVendedores, &QPushButton::clicked, this, &TfrmCadLote::btnInserirVendedoresClick);
    connect(btnAdicionarFicha, &QPushButton::clicked, this, &TfrmCadLote::btnAdicionarFichaClick);
    connect(acaoExcluir, &QAction::triggered, this, &TfrmCadLote::excluirLancamento);
}

void TfrmCadLote::buildListagem(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);

    auto* busca = new QVBoxLayout;
    auto* lblPesquisa = new QLabel(QStringLiteral("DIGITE A PESQUISA"));
    edtPesquisa = new QLineEdit;
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    lblPesquisa->setBuddy(edtPesquisa);
    busca->addWidget(lblPesquisa);
    busca->addWidget(edtPesquisa);
    top->addLayout(busca, 1);

    QList<DbRadioGroup::Item> filtros;
    const QStringList captions = TripSearch::filterCaptions();
    // Each filter's value is its caption's position, and that index is what TripSearch::sql
    // receives.
    for (int i = 0; i < captions.size(); ++i)
        filtros.append({captions[i], i});
    rgFiltrar = new DbRadioGroup(QStringLiteral("Filtrar por:"), filtros, 3);
    rgFiltrar->setObjectName(QStringLiteral("rgFiltrar"));
    rgFiltrar->setItemIndex(0);
    top->addWidget(rgFiltrar);

    auto* periodo = new QGridLayout;
    lblPeriodo = new QLabel(QStringLiteral("PERÍODO"));
    lblPeriodo->setObjectName(QStringLiteral("lblPeriodo"));
    edtDataIni = new DbDateEdit;
    edtDataIni->setObjectName(QStringLiteral("edtDataIni"));
    edtDataFim = new DbDateEdit;
    edtDataFim->setObjectName(QStringLiteral("edtDataFim"));
    edtDataFim->setAccessibleName(QStringLiteral("PERÍODO até"));
    lblPeriodo->setBuddy(edtDataIni);
    periodo->addWidget(lblPeriodo, 0, 0, 1, 2);
    periodo->addWidget(edtDataIni, 1, 0);
    periodo->addWidget(edtDataFim, 1, 1);
    top->addLayout(periodo);
    btnPesquisar = new QPushButton(QStringLiteral("Pesquisar"));
    btnPesquisar->setObjectName(QStringLiteral("btnPesquisar"));
    top->addWidget(btnPesquisar, 0, Qt::AlignBottom);

    grdListagem = new DataGrid;
    grdListagem->setObjectName(QStringLiteral("grdListagem"));
    grdListagem->setAccessibleName(QStringLiteral("Viagens"));
    grdListagem->setDataset(qryLista);
    grdListagem->setColumns(kColunasLista);
    keepEnter(grdListagem);
    layout->addWidget(grdListagem, 1);

    connect(edtPesquisa, &QLineEdit::textChanged, this, &TfrmCadLote::pesquisar);
    // Only the two date filters change the period caption; any other filter keeps the caption it
    // had. Every choice searches again.
    connect(rgFiltrar, &DbRadioGroup::itemChosen, this, [this](int index) {
        if (index == TripSearch::DtSaida)
            lblPeriodo->setText(QStringLiteral(" Pesquisar por Data de Saída: "));
        else if (index == TripSearch::DtChegada)
            lblPeriodo->setText(QStringLiteral(" Pesquisar por Data de Chegada: "));
        pesquisar();
    });
    connect(edtDataFim, &DbDateEdit::dayChosen, this, &TfrmCadLote::pesquisar);
    connect(btnPesquisar, &QPushButton::clicked, this, &TfrmCadLote::pesquisar);
    // recNo() >= 0 means a row is current, so an empty list loads nothing.
    const auto carregar = [this] {
        if (qryLista->isActive() && qryLista->recNo() >= 0)
            abrirViagem(qryLista->text(QStringLiteral("codlote")));
    };
    connect(grdListagem, &DataGrid::rowDoubleClicked, this, carregar);
    connect(grdListagem, &DataGrid::enterPressed, this, carregar);
}

// ---------------------------------------------------------------- the list and the loaded trip

void TfrmCadLote::pesquisar()
{
    // The query is rebuilt from scratch on every call. qMax turns an index of -1 (nothing chosen)
    // into filter 0.
    qryLista->close();
    qryLista->setSql(TripSearch::sql(qMax(0, rgFiltrar->itemIndex()), edtPesquisa->text(),
        parseDate(edtDataIni->text()), parseDate(edtDataFim->text())));
    qryLista->open();
}

bool TfrmCadLote::viagemCarregada() const
{
    return tblCadlote->isActive() && tblCadlote->recNo() >= 0;
}

void TfrmCadLote::abrirViagem(const QString& codlote)
{
    tblCadlote->close();
    tblCadlote->setSql("select * from cadlote where codlote=" + SomenteNumeros(codlote));
    if (!tblCadlote->open())
        return;
    // When no row matched, the code is cleared, so the seller and card lists opened next show
    // nothing.
    codigoViagem_ = viagemCarregada() ? tblCadlote->text(QStringLiteral("codlote")) : QString();
    abrirVendedores();
    abrirFichas();
    PageControl1->setCurrentWidget(tabDetalhes);
    mostrarRota();
    mostrarChefe();
    mostrarVeiculo();
    // Changing this trip's vehicle gives this one back to the company.
    VehiclePick::setLastTaken(tblCadlote->asInt(QStringLiteral("codveiculo")));
}

void TfrmCadLote::limparViagem()
{
    tblCadlote->close();
    tblCadlote->setSql(kSemViagem);
    tblCadlote->open();
    codigoViagem_.clear();
    abrirVendedores();
    abrirFichas();
    mostrarRota();
    mostrarChefe();
    mostrarVeiculo();
}

// Sellers are reached through cadlotevendedor for the current trip code, ordered by nickname.
void TfrmCadLote::abrirVendedores()
{
    qryVendedores->close();
    qryVendedores->setSql(QStringList {
        "select  cadlotevendedor.codfunc,cadfunc.nome,cadfunc.apelido,  cadfunc.tel1,cadfunc.tel2,cadfunc.tel3 from "
        "cadlotevendedor,cadlote,cadfunc where cadfunc.codfunc=cadlotevendedor.codfunc and "
        "cadlote.codlote=cadlotevendedor.codlote and cadlote.codlote="
            + SomenteNumeros(codigoViagem_) + " order by cadfunc.apelido",
    });
    qryVendedores->open();
}

void TfrmCadLote::abrirFichas()
{
    qryFichas->close();
    qryFichas->setSql(QStringList {
        "select clientekit.codclientekit, clientekit.codbloco, clientekit.numficha,",
        "clientekit.codcli, cadcliente.cliente, clientekit.vlrepasse from clientekit ",
        "inner join cadcliente on clientekit.codcli = cadcliente.codcli",
        "where clientekit.CodLote = :codlote",
        "order by cadcliente.cliente",
    });
    // The trip code is bound as a number instead of being spliced into the text.
    qryFichas->setParam(QStringLiteral(":codlote"), SomenteNumeros(codigoViagem_).toLongLong());
    qryFichas->open();
    // The money format is applied after open, once the fields exist.
    qryFichas->setFloatFormat(QStringLiteral(",0.00;-,0.00"));
}

// A trip whose route, chief or vehicle is empty or no longer exists shows that field empty: the
// digits of an empty code ("00000000000") name no row.

void TfrmCadLote::mostrarRota()
{
    qryRota->close();
    qryRota->setSql("select * from cadrotavenda where CodRotaVenda =" + digitos(tblCadlote, "codrota"));
    // A failed open and a missing row both leave the field blank.
    const bool achou = qryRota->open() && !qryRota->isEmpty();
    edtRota->setText(achou ? qryRota->text(QStringLiteral("Descricao")) : QString());
    lblRota->setText(edtRota->text());
}

void TfrmCadLote::mostrarChefe()
{
    // The name beside "SUPERVISOR" is that of the code shown in it.
    qryChefe->close();
    // Only active employees match, so an inactive chief shows no name. The nickname is shown when
    // present, the full name otherwise.
    qryChefe->setSql("select ifnull(Apelido, nome) nome, codfunc from cadfunc where codfunc = "
        + digitos(tblCadlote, "CodFunc") + " and ativo=" + "'S'");
    const bool achou = qryChefe->open() && !qryChefe->isEmpty();
    lblSupervisor->setText(achou ? qryChefe->text(QStringLiteral("nome")) : QString());
}

void TfrmCadLote::mostrarVeiculo()
{
    qryVeiculo->close();
    qryVeiculo->setSql("select * from cadveiculo where codveiculo =" + digitos(tblCadlote, "codveiculo"));
    const bool achou = qryVeiculo->open() && !qryVeiculo->isEmpty();
    edtPlaca->setText(achou ? qryVeiculo->text(QStringLiteral("placa")).trimmed() : QString());
    lblVeiculo->setText(achou ? qryVeiculo->text(QStringLiteral("descricao")) + " - "
                + qryVeiculo->text(QStringLiteral("placa")).trimmed()
                              : QString());
    lblDtDocumento->setText(achou ? qryVeiculo->text(QStringLiteral("dtvencimentodoc")) : QString());
    lblDtSeguro->setText(achou ? qryVeiculo->text(QStringLiteral("dtsegurofim")) : QString());
}

// A single switch for both states: the record buttons, all trip fields and the list tab move
// together.
void TfrmCadLote::modoEdicao(bool editing)
{
    botoes.setEditing(editing);
    for (QWidget* w : std::as_const(camposViagem))
        w->setEnabled(editing);
    // While a trip is being edited no other can be loaded over it.
    tabListagem->setEnabled(!editing);
}

// ---------------------------------------------------------------- route, chief and vehicle

void TfrmCadLote::rotaEnter(bool searchOnMiss)
{
    // Lookups only run while a trip is being edited. An empty field is looked up as the text "0".
    if (!tblCadlote->isEditing())
        return;
    if (edtRota->text().trimmed().isEmpty())
        edtRota->setText(QStringLiteral("0"));
    qryRota->close();
    qryRota->setSql("select * from cadrotavenda where Descricao=" + sqlText(edtRota->text().trimmed()));
    if (!qryRota->open())
        return;
    if (qryRota->isEmpty()) {
        lblRota->clear();
        if (!searchOnMiss)
            return;
        // The callback writes through references to locals, which live on because exec() is modal.
        // The QPointer turns the delete into a no-op if the dialog has already been destroyed.
        std::optional<QString> escolhida;
        QPointer<TfmrPesquisaRota> busca = new TfmrPesquisaRota(this);
        busca->onRoutePicked([&](int codRotaVenda, const QString& descricao) {
            escolhida = descricao;
            tblCadlote->setValue(QStringLiteral("lote"), descricao);
            tblCadlote->setValue(QStringLiteral("codrota"), codRotaVenda);
        });
        busca->exec();
        delete busca.data();
        if (escolhida) {
            edtRota->setText(*escolhida);
            // Looking the picked description up again fills chief and vehicle as a typed route
            // would. false keeps a second miss from reopening the dialog.
            rotaEnter(false);
        }
        return;
    }
    // The route's seller becomes both CodVendedor and CodFunc of the trip, and chefeEnter then
    // shows that chief's name.
    const QVariant chefe = qryRota->value(QStringLiteral("CodVendedor"));
    tblCadlote->setValue(QStringLiteral("lote"), qryRota->value(QStringLiteral("Descricao")));
    tblCadlote->setValue(QStringLiteral("codrota"), qryRota->value(QStringLiteral("CodRotaVenda")));
    tblCadlote->setValue(QStringLiteral("CodVendedor"), chefe);
    tblCadlote->setValue(QStringLiteral("CodFunc"), chefe);
    lblRota->setText(qryRota->text(QStringLiteral("Descricao")));
    chefeEnter();

    // The route's chief travels in his own vehicle.
    qryEu->close();
    qryEu->setSql("select cadveiculo.codveiculo as codveiculo,cadveiculo.placa as placa  from cadfunc, cadveiculo "
                  "where cadfunc.codveiculo = cadveiculo.codveiculo and cadfunc.codfunc="
        + SomenteNumeros(chefe.toString()));
    // A chief with no vehicle leaves the trip's vehicle unchanged.
    if (!qryEu->open() || qryEu->isEmpty())
        return;
    tblCadlote->setValue(QStringLiteral("codveiculo"), qryEu->value(QStringLiteral("codveiculo")));
    edtPlaca->setText(qryEu->text(QStringLiteral("placa")).trimmed());
    qryEu->close();
    // The chief's plate is then looked up and taken just as a typed one would be.
    placaEnter();
}

void TfrmCadLote::chefeEnter(bool searchOnMiss)
{
    if (!tblCadlote->isEditing())
        return;
    qryChefe->close();
    // The code is reduced to digits, and only active employees are found.
    qryChefe->setSql("select ifnull(Apelido, nome) nome, codfunc  from cadfunc  where codfunc = "
        + SomenteNumeros(edtCodFunc->text()) + " and ativo=" + "'S'");
    if (!qryChefe->open())
        return;
    if (!qryChefe->isEmpty()) {
        lblSupervisor->setText(qryChefe->text(QStringLiteral("nome")));
        return;
    }
    // A miss clears the name. With searchOnMiss, a picked employee is then checked again without a
    // second dialog.
    lblSupervisor->clear();
    if (!searchOnMiss)
        return;
    std::optional<int> escolhido;
    QPointer<TfrmprocuraRepre> busca = new TfrmprocuraRepre(this);
    busca->onEmployeePicked([&](int codfunc) {
        escolhido = codfunc;
        tblCadlote->setValue(QStringLiteral("CodVendedor"), codfunc);
        tblCadlote->setValue(QStringLiteral("CodFunc"), codfunc);
    });
    busca->exec();
    delete busca.data();
    if (escolhido)
        chefeEnter(false);
}

void TfrmCadLote::placaEnter(bool searchOnMiss)
{
    if (!tblCadlote->isEditing())
        return;
    // As with the route, an empty plate is looked up as the text "0".
    if (edtPlaca->text().trimmed().isEmpty())
        edtPlaca->setText(QStringLiteral("0"));
    qryVeiculo->close();
    qryVeiculo->setSql("select * from cadveiculo where placa=" + sqlText(edtPlaca->text().trimmed()));
    if (!qryVeiculo->open())
        return;
    if (!qryVeiculo->isEmpty()) {
        // A plate typed and found is taken here, which changes its state on the server.
        veiculoEscolhido(true);
        return;
    }
    lblVeiculo->clear();
    lblDtDocumento->clear();
    lblDtSeguro->clear();
    if (!searchOnMiss)
        return;
    // The search marks the vehicle travelling itself; the trip takes it over from there.
    std::optional<int> escolhido;
    QPointer<TfrmpesquisaVeiculos> busca = new TfrmpesquisaVeiculos(this);
    busca->onVehiclePicked([&](const TripVehicle& v) {
        escolhido = v.codveiculo;
        // The search dialog has already taken this vehicle, so it is only recorded for cancelling,
        // and veiculoEscolhido(false) below does not take it again.
        veiculosTomados_ << v.codveiculo;
        tblCadlote->setValue(QStringLiteral("kmveiculoinicial"), v.kilometragem);
        tblCadlote->setValue(QStringLiteral("placa"), v.placa);
        tblCadlote->setValue(QStringLiteral("codveiculo"), v.codveiculo);
    });
    busca->exec();
    delete busca.data();
    if (!escolhido)
        return;
    qryVeiculo->close();
    qryVeiculo->setSql("select * from cadveiculo where codveiculo =" + QString::number(*escolhido));
    if (qryVeiculo->open() && !qryVeiculo->isEmpty())
        veiculoEscolhido(false);
}

// The expiry warnings inform but do not stop the choice. Only take == true asks VehiclePick to
// take the vehicle.
void TfrmCadLote::veiculoEscolhido(bool take)
{
    if (venceEmDezDias(qryVeiculo->value(QStringLiteral("dtsegurofim"))))
        Messages::warning(QStringLiteral("Data do seguro menor ou igual a 10 dias"));
    if (venceEmDezDias(qryVeiculo->value(QStringLiteral("dtvencimentodoc"))))
        Messages::warning(QStringLiteral("Data do documento menor ou igual a 10 dias"));
    if (take) {
        const int codveiculo = qryVeiculo->asInt(QStringLiteral("codveiculo"));
        // The server refused the vehicle's new state (it said why): the trip keeps the vehicle it had.
        if (!VehiclePick::take(codveiculo)) {
            mostrarVeiculo();
            return;
        }
        // Every vehicle taken is recorded in order, and veiculosAlterados later works out from
        // this list which ones travel and which return.
        veiculosTomados_ << codveiculo;
    }
    tblCadlote->setValue(QStringLiteral("kmveiculoinicial"), qryVeiculo->value(QStringLiteral("kilometragem")));
    tblCadlote->setValue(QStringLiteral("placa"), qryVeiculo->value(QStringLiteral("placa")));
    tblCadlote->setValue(QStringLiteral("codveiculo"), qryVeiculo->value(QStringLiteral("codveiculo")));
    edtPlaca->setText(qryVeiculo->text(QStringLiteral("placa")).trimmed());
    lblVeiculo->setText(qryVeiculo->text(QStringLiteral("descricao")) + " - " + edtPlaca->text());
    lblDtDocumento->setText(qryVeiculo->text(QStringLiteral("dtvencimentodoc")));
    lblDtSeguro->setText(qryVeiculo->text(QStringLiteral("dtsegurofim")));
}

// ---------------------------------------------------------------- commands

void TfrmCadLote::btnNovoClick()
{
    // Set before anything is written, so that cancelling from any point afterwards discards the
    // whole trip.
    novaViagem_ = true;
    PageControl1->setCurrentWidget(tabDetalhes);
    tblCadlote->close();
    tblCadlote->setSql(kSemViagem);
    if (!tblCadlote->open())
        return;
    const QDate hoje = QDate::currentDate();
    // A new trip leaves today and is due back 20 days later.
    tblCadlote->append({{QStringLiteral("datalote"), hoje}, {QStringLiteral("dtsaida"), hoje},
        {QStringLiteral("dtchegada"), hoje.addDays(20)}});
    // Written at once, so that the trip has its code for its sellers and cards.
    if (!tblCadlote->post()) {
        tblCadlote->cancel();
        novaViagem_ = false;
        return;
    }
    // The code is read back after the post, then editing resumes on the written row.
    codigoViagem_ = digitos(tblCadlote, "codlote");
    tblCadlote->edit();
    veiculoDaViagem_ = 0;
    // The new trip has no vehicle yet: a vehicle it takes gives back none of another trip's.
    VehiclePick::setLastTaken(0);
    // Snapshots vehicle states with no vehicle of its own.
    inicioEdicao(0);
    abrirVendedores();
    abrirFichas();
    mostrarRota();
    mostrarChefe();
    mostrarVeiculo();
    modoEdicao(true);
    edtRota->setFocus();
}

void TfrmCadLote::btnAlterarClick()
{
    novaViagem_ = false;
    // edit() can fail even with a row loaded; both cases show the same warning.
    if (!viagemCarregada() || !tblCadlote->edit()) {
        Messages::warning(kSelecione);
        return;
    }
    // The vehicle the trip already has is its own, and it goes back to the company if another one
    // is taken.
    veiculoDaViagem_ = tblCadlote->asInt(QStringLiteral("codveiculo"));
    inicioEdicao(veiculoDaViagem_);
    PageControl1->setCurrentWidget(tabDetalhes);
    modoEdicao(true);
}

// Records every vehicle's situacao at the start of an edit. veiculosAlterados compares against
// this, and cancelling restores these values. If the query fails, the snapshot stays empty.
void TfrmCadLote::inicioEdicao(int own)
{
    veiculoDaViagem_ = own;
    veiculosTomados_.clear();
    situacaoInicial_.clear();
    qryEu->close();
    qryEu->setSql(QStringLiteral("select codveiculo, situacao from cadveiculo"));
    if (!qryEu->open())
        return;
    for (qryEu->first(); !qryEu->eof(); qryEu->next())
        situacaoInicial_.insert(qryEu->asInt(QStringLiteral("codveiculo")), qryEu->value(QStringLiteral("situacao")).toString());
    qryEu->close();
}

// Example: a trip owning vehicle 4 takes 7 and then 9, and lastTaken is 9. The list is then
// [4,7,9]: 9 becomes "Em Viajem" and 4 and 7 "Na Empresa". Each vehicle is reported once, only
// when this differs from its snapshot, and vehicles missing from the snapshot are skipped. If
// nothing was taken, nothing is reported.
QList<TripWrites::VehicleState> TfrmCadLote::veiculosAlterados() const
{
    // Each vehicle taken gave the one before it back to the company; the last one taken travels.
    QList<TripWrites::VehicleState> out;
    if (veiculosTomados_.isEmpty())
        return out;
    QList<int> tocados = veiculosTomados_;
    if (veiculoDaViagem_ > 0)
        tocados.prepend(veiculoDaViagem_);
    const int ultimo = VehiclePick::lastTaken();
    QList<int> vistos;
    for (int v : std::as_const(tocados)) {
        if (vistos.contains(v) || !situacaoInicial_.contains(v))
            continue;
        vistos << v;
        const QString agora = v == ultimo ? QStringLiteral("Em Viajem") : QStringLiteral("Na Empresa");
        const QString antes = situacaoInicial_.value(v);
        if (agora != antes)
            out.append({v, agora, antes});
    }
    return out;
}

void TfrmCadLote::btnSalvarClick()
{
    if (!tblCadlote->isEditing())
        return;
    // The sellers are read and kept (locked) until the trip is written: another copy of the
    // program cannot take the last one off in between.
    enum class Refusal { None, NoSeller, NotLoaded } refusal = Refusal::None;
    bool posted = false;
    const Db::TxResult result = Db::transact(
        [&](Db::Work&) {
            const std::optional<bool> temVendedor = anyRow(qryEu,
                {"select * from cadlotevendedor where codlote = " + SomenteNumeros(codigoViagem_), " lock in share mode"});
            // nullopt means the query itself failed, and the transaction is not committed.
            if (!temVendedor)
                return false;  // the query told the user
            if (!*temVendedor) {
                refusal = Refusal::NoSeller;
                return false;
            }
            if (!viagemCarregada()) {
                refusal = Refusal::NotLoaded;
                return false;
            }
            posted = tblCadlote->post();
            return posted;
        },
        Db::connection(), 1);  // the post leaves editing: it cannot run a second time
    // Every refusal and every failure keeps the screen in editing, so the user can correct and
    // save again.
    if (result != Db::TxResult::Committed) {
        if (refusal == Refusal::NoSeller)
            Messages::information(QStringLiteral("Não foi encontrado nenhum vendedor para essa viagem, por favor informar"),
                                  QStringLiteral("Atenção"));
        else if (refusal == Refusal::NotLoaded)
            Messages::warning(kSelecione);
        // The row left editing but was rolled back (or may not have been written): it is shown as
        // the table holds it now.
        if (posted)
            abrirViagem(codigoViagem_);
        return;
    }
    // Only after a commit does the trip stop counting as new, which keeps cancel from deleting it.
    novaViagem_ = false;
    pesquisar();
    PageControl1->setCurrentWidget(tabListagem);
    modoEdicao(false);
}

void TfrmCadLote::btnCancelarClick()
{
    cancelar();
}

// Returns true when nothing is being edited or when giving up succeeded. It returns false when
// TripWrites refused, and the trip then stays in editing.
bool TfrmCadLote::cancelar()
{
    if (!tblCadlote->isEditing())
        return true;
    // veiculosAlterados is computed before any state changes, because the cancel below clears the
    // record of vehicles taken.
    const int codlote = SomenteNumeros(codigoViagem_).toInt();
    const QList<TripWrites::VehicleState> veiculos = veiculosAlterados();
    if (novaViagem_) {
        // The trip made by "Novo" goes with everything it got, and its vehicles are put back.
        int vinculados = 0;
        const TripWrites::DeleteOutcome outcome = TripWrites::discardNewTrip(codlote, veiculos, &vinculados);
        if (outcome == TripWrites::DeleteOutcome::Linked)
            Messages::warning(TripWrites::linkedPadsMessage(vinculados));
        if (outcome != TripWrites::DeleteOutcome::Deleted)
            return false;
        tblCadlote->cancel();
        limparViagem();
    } else {
        // For a trip that already existed, only the vehicle states are undone. The trip's own
        // vehicle is passed along with the states to restore.
        if (!veiculos.isEmpty() && !TripWrites::restoreVehicles(veiculos, veiculoDaViagem_))
            return false;
        tblCadlote->cancel();
        // Loading the trip again shows its last written state, including writes made by "Adicionar
        // Ficha".
        abrirViagem(codigoViagem_);
    }
    novaViagem_ = false;
    veiculosTomados_.clear();
    pesquisar();
    PageControl1->setCurrentWidget(tabListagem);
    modoEdicao(false);
    return true;
}

void TfrmCadLote::btnExcluirClick()
{
    // The order is rights, then a loaded trip, then the linked-pad count, then the question, and
    // the deletion itself checks links again.
    if (!Rights::check(Rights::ExcluirViagem))
        return;
    if (!viagemCarregada()) {
        Messages::warning(kSelecione);
        return;
    }
    const QString codlote = digitos(tblCadlote, "codlote");
    // nullopt stops here when the query failed. Otherwise the value tells whether the trip has any
    // pads.
    const std::optional<bool> temBlocos = anyRow(qryEu, {"select * from cadbloco where codlote = " + codlote});
    if (!temBlocos)
        return;
    // Pads linked to customers or paid hold the customers' debts and money: such a trip stays. Told
    // before the question; the deletion checks again under lock, for a link made meanwhile.
    qryEu->close();
    qryEu->setSql("select count(*) as n from cadbloco b where b.codlote = " + codlote
        + " and (b.codcli > 0 or exists (select 1 from contasreceber r where r.codbloco = b.codbloco))");
    if (!qryEu->open())
        return;
    int vinculados = qryEu->asInt(QStringLiteral("n"));
    qryEu->close();
    if (vinculados > 0) {
        Messages::warning(TripWrites::linkedPadsMessage(vinculados));
        return;
    }
    // A trip without pads is deleted without asking.
    if (*temBlocos
        && !Messages::question(QStringLiteral("Existe Bloco para essa Viagem, deseja excluir mesmo assim?"))) {
        pesquisar();
        return;
    }
    const TripWrites::DeleteOutcome outcome
        = TripWrites::deleteTrip(codlote.toInt(), tblCadlote->asInt(QStringLiteral("codveiculo")), *temBlocos, &vinculados);
    if (outcome == TripWrites::DeleteOutcome::Linked)
        Messages::warning(TripWrites::linkedPadsMessage(vinculados));
    if (outcome == TripWrites::DeleteOutcome::Deleted)
        limparViagem();
    pesquisar();
}

void TfrmCadLote::btnInserirVendedoresClick()
{
    // Needs a trip with a code, which a trip made by "Novo" already has.
    if (codigoViagem_.isEmpty())
        return;
    // The dialog gets the trip and its chief, along with a callback that refreshes the sellers
    // while it is open. The list is refreshed again once it closes.
    QPointer<TfrmVendedorViagem> tela = new TfrmVendedorViagem(SomenteNumeros(codigoViagem_).toInt(),
        SomenteNumeros(tblCadlote->text(QStringLiteral("CodFunc"))).toInt(), [this] { abrirVendedores(); }, this);
    tela->exec();
    delete tela.data();
    abrirVendedores();
}

void TfrmCadLote::btnAdicionarFichaClick()
{
    if (!tblCadlote->isEditing())
        return;
    // A card needs the chief, the vehicle plate, the route and both dates. semValor treats blank
    // and 0 as missing.
    if (semValor(tblCadlote->text(QStringLiteral("CodFunc")))) {
        Messages::plain(QStringLiteral("Favor Informar o representante da viagem!"));
        return;
    }
    if (semValor(tblCadlote->text(QStringLiteral("placa")))) {
        Messages::plain(QStringLiteral("Favor Informar o veículo da viagem!"));
        return;
    }
    if (semValor(tblCadlote->text(QStringLiteral("codrota")))) {
        Messages::plain(QStringLiteral("Favor Informar a rota  da viagem!"));
        return;
    }
    if (tblCadlote->isNull(QStringLiteral("dtsaida"))) {
        Messages::plain(QStringLiteral("Favor Informar a data de saída da viagem!"));
        return;
    }
    if (tblCadlote->isNull(QStringLiteral("dtchegada"))) {
        Messages::warning(QStringLiteral("Favor Informar a data de chegada da viagem!"));
        return;
    }
    abrirFichas();
    QPointer<TfrmfichasCobrar> tela = new TfrmfichasCobrar(SomenteNumeros(codigoViagem_).toInt(),
        digitos(tblCadlote, "codrota").toInt(), [this] { abrirFichas(); }, this);
    tela->exec();
    delete tela.data();
    // The trip as it stands is written, and its editing goes on. A trip saved so is given up from
    // here on as it stands now; one made by "Novo" still goes entirely.
    if (tblCadlote->post()) {
        if (!novaViagem_)
            inicioEdicao(tblCadlote->asInt(QStringLiteral("codveiculo")));
        tblCadlote->edit();
    }
}

void TfrmCadLote::excluirLancamento()
{
    // This needs a current card row.
    if (!qryFichas->isActive() || qryFichas->isEmpty() || qryFichas->recNo() < 0)
        return;
    if (!Rights::check(Rights::ExcluirFichaViagem))
        return;
    const QString codigo = digitos(qryFichas, "codclientekit");
    if (!Messages::question(QStringLiteral("Excluir a ficha %1 de %2?")
                               .arg(qryFichas->text(QStringLiteral("numficha")), qryFichas->text(QStringLiteral("cliente")))))
        return;
    // A card with payments recorded on it (on the card, or on its pad by this trip's card settlement)
    // is the customer's money: it stays. Checked with the card
    // locked, so a payment another desk records meanwhile is seen.
    bool pago = false;
    Db::runInTransaction([&](Db::Work& unit) {
        QSqlQuery q(unit.db());
        // The card is locked before counting active receivables (a null ativo counts as active),
        // whether recorded on the card or on its pad for this trip.
        if (!unit.run(q, "select codclientekit from clientekit where codclientekit = " + codigo + " for update")
            || !unit.run(q, "select count(*) from contasreceber r join clientekit k on k.codclientekit = " + codigo
                    + " where ifnull(r.ativo, 'S') <> 'N' and (r.codclientekit = k.codclientekit"
                      " or (r.codbloco = k.codbloco and r.CodLote = k.CodLote))"))
            return false;
        pago = q.next() && q.value(0).toInt() > 0;
        // Returning false when the card has payments ends the unit with nothing written.
        return !pago && unit.run("delete from clientekit where codclientekit = " + codigo);
    });
    if (pago)
        Messages::warning(QStringLiteral("A ficha tem pagamentos lançados e não pode ser excluída."));
    // The list is reloaded whatever the outcome, so it shows what the table holds.
    abrirFichas();
}

bool TfrmCadLote::screenKeyPress(QKeyEvent* event)
{
    // Only Esc is handled; returning false leaves every other key to the caller.
    if (event->key() != Qt::Key_Escape)
        return false;
    // Esc leaves in either state; a trip being edited is first given up as "Cancelar" does, so a
    // trip just made and the vehicle it took are not left behind half done.
    if (tblCadlote->isEditing())
        cancelar();
    close();
    return true;
}
