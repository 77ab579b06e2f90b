#include "registry/TfrmCadProdutos.h"

#include "db/AppConfig.h"
#include "db/Dataset.h"
#include "db/Format.h"
#include "db/Session.h"
#include "db/Text.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/FormUtils.h"
#include "ui/Messages.h"
#include "ui/RegistryLook.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

// ---------------------------------------------------------------- prices

namespace PrecoProduto {
namespace {

// round() of the old price code: to the nearest integer, halves to even (the default rounding
// mode of the FPU, which nearbyint follows).
qint64 inteiro(double value) { return qint64(std::nearbyint(value)); }

qint64 escala(double value) { return inteiro(value * 10000.0); }

// A value in 1/10000 as money: rounded to cents, halves to even. t / 100.0 is exact at a half,
// so nearbyint sees the tie as a tie.
double centavos(qint64 t) { return double(inteiro(double(t) / 100.0)) / 100.0; }

}  // namespace

std::optional<double> sugerido(double venda, double comissao)
{
    const qint64 s = escala(venda);
    const qint64 c = escala(comissao);
    const double divisor = double(1000000 - c) / 100.0;
    if (divisor == 0)
        return std::nullopt;
    return centavos(inteiro(double(s) / divisor * 10000.0));
}

std::optional<double> markup(double venda, double compra)
{
    const qint64 s = escala(venda);
    const qint64 p = escala(compra);
    if (p == 0)
        return std::nullopt;
    const qint64 t = inteiro(double(s - p) / double(p) * 10000.0);
    return centavos(t * 100);
}

double venda(double markup, double compra)
{
    const qint64 m = escala(markup);
    const qint64 p = escala(compra);
    return centavos(inteiro((double(m) / 100.0 + 10000.0) * double(p) / 10000.0));
}

}  // namespace PrecoProduto

// ---------------------------------------------------------------- screen

TfrmCadProdutos::TfrmCadProdutos(QWidget* parent)
    : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmCadProdutos"));
    setWindowTitle(QStringLiteral("Cadastro de Produtos"));

    tblProdutos = new Dataset(this);
    tblProdutos->setObjectName(QStringLiteral("tblProdutos"));
    tblProdutos->setSql(QStringLiteral("select * from cadprod"));
    tblProdutos->setUpdateTarget(QStringLiteral("cadprod"), QStringLiteral("codprod"));
    tblProdutos->setCachedUpdates(true);
    // A product is never held without its section, also when the user moves on from it: the kits
    // list their products through the section.
    tblProdutos->setBeforePost([](Dataset& ds) {
        if (ds.state() != Dataset::Insert && !ds.isModified())
            return true;
        if (ds.value(QStringLiteral("codsecao")).toInt() != 0)
            return true;
        Messages::warning(QStringLiteral("Favor informar a seção do produto!"));
        return false;
    });

    qryProdutosFilial = new Dataset(this);
    qryProdutosFilial->setObjectName(QStringLiteral("qryProdutosFilial"));
    // The section and its department come along for the filter drop-downs. In the order of the
    // product code, which the server walked anyway: named, the list is read by window.
    qryProdutosFilial->setSql(QStringList{
        "select codprod, referencia, descricao, codsecao,",
        " (select cadsecao.codepto from cadsecao where cadsecao.codsecao = cadprod.codsecao) codepto",
        " from cadprod where codfilial = " + SomenteNumeros(Session::CodFilialAtual), " order by codprod"});

    qrySecao = new Dataset(this);
    qrySecao->setObjectName(QStringLiteral("qrySecao"));
    qrySecao->setSql(QStringList{"select * from cadsecao", "order by secao"});

    qryFiltroSecao = new Dataset(this);
    qryFiltroSecao->setObjectName(QStringLiteral("qryFiltroSecao"));
    qryFiltroSecao->setSql(QStringList{"select  codsecao,  secao   from cadsecao ", " union",
                                       " select 0 codsecao, '<< TODOS >>'", " secao", " order by secao"});

    qryFiltroDepto = new Dataset(this);
    qryFiltroDepto->setObjectName(QStringLiteral("qryFiltroDepto"));
    qryFiltroDepto->setSql(QStringList{"select  coddepto, departamento   from caddepartamento", " union",
                                       " select 0 codepto, '<< TODOS >>'", " departamento", " order by departamento"});

    qryEmpresa = new Dataset(this);
    qryEmpresa->setObjectName(QStringLiteral("qryEmpresa"));
    qryEmpresa->setSql(QStringLiteral("select * from cadempresa"));

    botoes = addRecordButtons(Panel1, barLayout());
    criaCampos();

    connect(botoes.novo, &QAbstractButton::clicked, this, &TfrmCadProdutos::btnNovoClick);
    connect(botoes.editar, &QAbstractButton::clicked, this, &TfrmCadProdutos::btnAlterarClick);
    connect(botoes.salvar, &QAbstractButton::clicked, this, &TfrmCadProdutos::btnSalvarClick);
    connect(botoes.cancelar, &QAbstractButton::clicked, this, &TfrmCadProdutos::btnCancelarClick);
    connect(botoes.excluir, &QAbstractButton::clicked, this, &TfrmCadProdutos::btnExcluirClick);
    connect(botoes.sair, &QAbstractButton::clicked, this, &QWidget::close);
    connect(DBGrid1, &DataGrid::rowDoubleClicked, this, &TfrmCadProdutos::DBGrid1DblClick);
    connect(edtPesquisa, &QLineEdit::textChanged, this, &TfrmCadProdutos::pesquisa);
    connect(cbDepartamento, &DbLookupCombo::keyChosen, this, &TfrmCadProdutos::pesquisa);
    connect(cbFiltroSecao, &DbLookupCombo::keyChosen, this, &TfrmCadProdutos::pesquisa);
    connect(qryProdutosFilial, &Dataset::afterScroll, this, &TfrmCadProdutos::posicionaProduto);
    connect(tblProdutos, &Dataset::fieldChanged, this, &TfrmCadProdutos::campoAlterado);
    connect(tblProdutos, &Dataset::dataChanged, this, &TfrmCadProdutos::mostraQuantidade);
    connect(tblProdutos, &Dataset::countArrived, this, &TfrmCadProdutos::mostraQuantidade);

    // Escape is the screen's only key, and only while "Sair [ESC]" may be pressed.
    functionKeys()
        .setOrder(FunctionKeys::Order::InsteadOfRecordForm)
        .setGate(FunctionKeys::Gate::WhileEnabled)
        .map(Qt::Key_Escape, botoes.sair);

    abreConsultas();
    botoes.setEditing(false);
    resize(980, 620);
}

void TfrmCadProdutos::criaCampos()
{
    auto* campos = new QGridLayout;
    campos->setHorizontalSpacing(8);
    campos->setVerticalSpacing(2);
    const auto controles = buildPage(campos, tblProdutos,
                                     {{"CÓDIGO", "codprod", PageField::Display, {}, {}, 70, 0, 0},
                                      {"DESCRIÇÃO", "descricao", PageField::Edit, kUpper, {}, 0, 0, 1, 4},
                                      {"REFERÊNCIA", "Referencia", PageField::Edit, kUpper, {}, 0, 1, 0, 2},
                                      {"CÓD.BARRAS", "ean13", PageField::Edit, kUpper, {}, 0, 1, 2},
                                      {"PREÇO COMPRA", "pcompra", PageField::Edit, {}, {}, 0, 2, 0},
                                      {"% LUCRO", "MarkUp", PageField::Edit, {}, {}, 0, 2, 1},
                                      {"PREÇO DE VENDA", "punit", PageField::Edit, {}, {}, 0, 2, 2},
                                      {"% COMISSÃO", "percomis", PageField::Edit, {}, {}, 0, 2, 3},
                                      {"PREÇO SUGERIDO", "psugestao", PageField::Display, {}, {}, 0, 2, 4}});
    edtDescricao = static_cast<DbEdit*>(controles.value("descricao"));
    edtPCompra = static_cast<DbEdit*>(controles.value("pcompra"));
    edtMarkUp = static_cast<DbEdit*>(controles.value("MarkUp"));
    edtPunit = static_cast<DbEdit*>(controles.value("punit"));
    edtPercomis = static_cast<DbEdit*>(controles.value("percomis"));
    edtPsugestao = static_cast<DbEdit*>(controles.value("psugestao"));

    cbSecao = new DbLookupCombo;
    cbSecao->setObjectName(QStringLiteral("cbSecao"));
    cbSecao->setList(qrySecao, QStringLiteral("codsecao"), QStringLiteral("secao"));
    cbSecao->bind(tblProdutos, QStringLiteral("codsecao"));
    placeWithCaption(campos, QStringLiteral("SEÇÃO"), cbSecao, 1, 3, 2);
    for (int c = 0; c < 5; ++c)
        campos->setColumnStretch(c, 1);

    // The search: within the current branch, by description, department and section.
    auto* busca = new QGroupBox;
    busca->setObjectName(QStringLiteral("gbPesquisa"));
    auto* buscaLayout = new QGridLayout(busca);
    buscaLayout->setVerticalSpacing(2);
    edtPesquisa = new QLineEdit;
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    setUpperCase(edtPesquisa);
    placeWithCaption(buscaLayout, QStringLiteral("DESCRIÇÃO DO PRODUTO"), edtPesquisa, 0, 0, 2);
    cbDepartamento = new DbLookupCombo;
    cbDepartamento->setObjectName(QStringLiteral("cbDepartamento"));
    cbDepartamento->setList(qryFiltroDepto, QStringLiteral("coddepto"), QStringLiteral("departamento"));
    placeWithCaption(buscaLayout, QStringLiteral("DEPARTAMENTO"), cbDepartamento, 1, 0);
    cbFiltroSecao = new DbLookupCombo;
    cbFiltroSecao->setObjectName(QStringLiteral("cbFiltroSecao"));
    cbFiltroSecao->setList(qryFiltroSecao, QStringLiteral("codsecao"), QStringLiteral("secao"));
    placeWithCaption(buscaLayout, QStringLiteral("SEÇÃO"), cbFiltroSecao, 1, 1);
    auto* quantidade = new QHBoxLayout;
    auto* quantidadeCaption = new QLabel(QStringLiteral("QUANTIDADE:"));
    lblQuantidade = new QLabel;
    lblQuantidade->setObjectName(QStringLiteral("lblQuantidade"));
    quantidadeCaption->setBuddy(lblQuantidade);
    quantidade->addWidget(quantidadeCaption);
    quantidade->addWidget(lblQuantidade, 1);
    buscaLayout->addLayout(quantidade, 4, 0, 1, 2);

    DBGrid1 = new DataGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Produtos"));
    DBGrid1->setDataset(tblProdutos);
    DBGrid1->setColumns({
        {"CÓDIGO", "codprod", {}, 70},
        {"REFERÊNCIA", "Referencia", {}, 140},
        {"DESCRIÇÃO", "descricao", {}, 520},
    });

    auto* topo = new QHBoxLayout;
    topo->addLayout(campos, 3);
    topo->addWidget(busca, 2);
    auto* content = new QVBoxLayout(Panel2);
    content->addLayout(topo);
    content->addWidget(DBGrid1, 1);
}

void TfrmCadProdutos::abreConsultas()
{
    FormataCamposValor(this);
    tblProdutos->open();
    carregaSecoes();
    qryProdutosFilial->open();  // positions the product table on the branch's first product
    qryFiltroSecao->open();
    cbFiltroSecao->selectKey(0);
    qryFiltroDepto->open();
    cbDepartamento->selectKey(0);
    qryEmpresa->open();
    ajustaComissaoPorEmpresa();
    mostraQuantidade();
}

void TfrmCadProdutos::ajustaComissaoPorEmpresa()
{
    // The settings name the company that works without commission; none by default.
    const QString semComissao = AppConfig::cnpjWithoutCommission().trimmed();
    const bool oculta = !semComissao.isEmpty() && qryEmpresa->isActive() && !qryEmpresa->isEmpty()
                        && SomenteNumeros(qryEmpresa->text(QStringLiteral("cnpj"))) == SomenteNumeros(semComissao);
    for (QWidget* w : {static_cast<QWidget*>(edtPercomis), static_cast<QWidget*>(edtPsugestao)}) {
        w->setVisible(!oculta);
        for (QLabel* label : Panel2->findChildren<QLabel*>())
            if (label->buddy() == w)
                label->setVisible(!oculta);
    }
}

void TfrmCadProdutos::carregaSecoes()
{
    qrySecao->close();
    qrySecao->open();
}

// ---------------------------------------------------------------- commands

void TfrmCadProdutos::btnNovoClick()
{
    carregaSecoes();
    if (!tblProdutos->append())
        return;
    edtDescricao->setFocus();
    botoes.setEditing(true);
}

void TfrmCadProdutos::btnAlterarClick()
{
    carregaSecoes();
    if (!tblProdutos->edit())
        return;
    botoes.setEditing(true);
}

void TfrmCadProdutos::DBGrid1DblClick()
{
    // Straight into editing; the buttons stay as they are.
    tblProdutos->edit();
}

void TfrmCadProdutos::btnSalvarClick()
{
    if (tblProdutos->value(QStringLiteral("codsecao")).toInt() == 0) {
        Messages::warning(QStringLiteral("Favor informar a seção do produto!"));
        return;
    }
    // The product being edited moves to the current branch; one the user only looked at stays where it is.
    if (tblProdutos->isEditing())
        tblProdutos->setValue(QStringLiteral("codfilial"), SomenteNumeros(Session::CodFilialAtual).toInt());
    // The held edits of every product go in one transaction; a refusal leaves them held.
    if (!tblProdutos->post() || !tblProdutos->applyUpdates())
        return;
    releListaFilial();
    botoes.setEditing(false);
}

void TfrmCadProdutos::btnCancelarClick()
{
    // Edits of other products held for "Salvar" go with the current one, once the user agrees:
    // cancelling only the product on screen would let the next "Salvar" write the rest unseen.
    if (tblProdutos->hasPendingUpdates()) {
        if (!Messages::question(QStringLiteral("Há alterações de outros produtos ainda não salvas.\n"
                                               "Cancelar descarta todas elas. Continuar?"),
                                QStringLiteral("Atenção"), true))
            return;
        tblProdutos->cancelUpdates();
    } else {
        tblProdutos->cancel();
    }
    botoes.setEditing(false);
}

void TfrmCadProdutos::btnExcluirClick()
{
    if (tblProdutos->isEmpty())
        return;
    if (!Messages::question(QStringLiteral("Excluir Registro?")))
        return;
    if (tblProdutos->value(QStringLiteral("codprod")).isNull()) {
        // Never saved: dropping it from the held edits is all there is to do.
        tblProdutos->remove();
    } else {
        // The deletion is written at once; the edits held for other products stay held.
        tblProdutos->setCachedUpdates(false);
        const bool removed = tblProdutos->remove();
        tblProdutos->setCachedUpdates(true);
        if (!removed)
            return;
    }
    releListaFilial();
}

// ---------------------------------------------------------------- search

void TfrmCadProdutos::pesquisa()
{
    const QString texto = edtPesquisa->text();
    const int depto = cbDepartamento->selectedKey().toInt();
    const int secao = cbFiltroSecao->selectedKey().toInt();
    if (texto.isEmpty() && depto == 0 && secao == 0) {
        // The whole list again; the grid stays on its product.
        manterGrade_ = true;
        qryProdutosFilial->clearFilter();
        qryProdutosFilial->locate(QStringLiteral("codprod"), tblProdutos->value(QStringLiteral("codprod")));
        manterGrade_ = false;
    } else {
        const Dataset& lista = *qryProdutosFilial;
        const Dataset::RowPredicate porTexto = texto.isEmpty() ? Dataset::RowPredicate{} : Dataset::likeFilter(lista, "descricao", texto);
        const Dataset::RowPredicate porDepto = depto == 0 ? Dataset::RowPredicate{} : Dataset::equalsFilter(lista, "codepto", depto);
        const Dataset::RowPredicate porSecao = secao == 0 ? Dataset::RowPredicate{} : Dataset::equalsFilter(lista, "codsecao", secao);
        qryProdutosFilial->setFilter([=](const Dataset& ds, int row) {
            return (!porTexto || porTexto(ds, row)) && (!porDepto || porDepto(ds, row)) && (!porSecao || porSecao(ds, row));
        });
    }
    mostraQuantidade();
}

void TfrmCadProdutos::posicionaProduto()
{
    if (manterGrade_)
        return;
    const QVariant codprod = qryProdutosFilial->value(QStringLiteral("codprod"));
    if (!codprod.isNull())
        tblProdutos->locate(QStringLiteral("codprod"), codprod);
}

void TfrmCadProdutos::releListaFilial()
{
    manterGrade_ = true;
    qryProdutosFilial->refresh();
    const QVariant codprod = tblProdutos->value(QStringLiteral("codprod"));
    if (!codprod.isNull())
        qryProdutosFilial->locate(QStringLiteral("codprod"), codprod);
    manterGrade_ = false;
}

void TfrmCadProdutos::mostraQuantidade()
{
    // A long catalogue's count arrives after its first rows: until then the label shows none.
    const int count = tblProdutos->exactCount();
    lblQuantidade->setText(count < 0 ? QString() : formatFloat(QStringLiteral("00"), count));
}

// ---------------------------------------------------------------- prices

void TfrmCadProdutos::campoAlterado(int index)
{
    // Which field recomputes which depends on where the user is typing: the sale price typed
    // gives the markup, the markup or the purchase price typed give the sale price, and any new
    // sale price or commission gives the suggested price.
    const QString campo = tblProdutos->fieldName(index).toLower();
    if (campo == QLatin1String("punit")) {
        calculaSugerido();
        if (edtPunit->hasFocus())
            calculaMarkup();
    } else if (campo == QLatin1String("percomis")) {
        calculaSugerido();
    } else if (campo == QLatin1String("markup")) {
        if (edtMarkUp->hasFocus())
            calculaVenda();
    } else if (campo == QLatin1String("pcompra")) {
        if (edtPCompra->hasFocus())
            calculaVenda();
    }
}

namespace {

// A price field as a number: what the edit could read of the typed text, 0 for nothing.
double numero(const Dataset* ds, const char* field) { return ds->value(QString::fromLatin1(field)).toDouble(); }

}  // namespace

void TfrmCadProdutos::calculaSugerido()
{
    if (const auto v = PrecoProduto::sugerido(numero(tblProdutos, "punit"), numero(tblProdutos, "percomis")))
        tblProdutos->setValue(QStringLiteral("psugestao"), *v);
}

void TfrmCadProdutos::calculaMarkup()
{
    if (const auto v = PrecoProduto::markup(numero(tblProdutos, "punit"), numero(tblProdutos, "pcompra")))
        tblProdutos->setValue(QStringLiteral("MarkUp"), *v);
}

void TfrmCadProdutos::calculaVenda()
{
    tblProdutos->setValue(QStringLiteral("punit"),
                          PrecoProduto::venda(numero(tblProdutos, "MarkUp"), numero(tblProdutos, "pcompra")));
}
