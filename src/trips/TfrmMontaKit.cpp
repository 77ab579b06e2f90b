/*
 * Builds and edits kits: one row in cadkit with its lines in cadkititens. tblKit holds the kit
 * being shown or edited, qryLista the "Listagem" search, qryItens the lines of the current kit and
 * qryTotais their count and sums; codigoKit() ties the last two to tblKit. "Novo" writes an empty
 * kit at once so that its lines have a code, and each line insert or delete is written together
 * with the kit's totals. "Salvar" stamps the totals, date and user, and "Cancelar" on a new kit
 * deletes it with its lines. KitMath computes a line's total from the typed text in fixed-point
 * integers.
 */
#include "trips/TfrmMontaKit.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "db/Transaction.h"
#include "registry/TfrmBuscaProduto.h"
#include "trips/TfrmLancBloco.h"
#include "trips/TripWrites.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/FieldExitCheck.h"
#include "ui/FormUtils.h"
#include "ui/Messages.h"
#include "ui/RecordPage.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <optional>

namespace KitMath {

namespace {

// An SQL number text ("-12.5") in 1/10000, halves of the fifth decimal rounded away from zero.
std::optional<__int128> scaled(const QString& number)
{
    // The sign is taken off first, so the whole and decimal parts are read as magnitudes: "-12.5"
    // is read as "12.5".
    const bool negative = number.startsWith('-');
    const QString digits = negative ? number.mid(1) : number;
    // The whole part is the text before the first '.', and the decimals are everything after it; a
    // number with no '.' has empty decimals.
    const QString whole = digits.section('.', 0, 0);
    QString decimals = digits.section('.', 1);
    bool ok = true;
    // An empty whole part, as in ".5", counts as 0. Text that is not digits fails toLongLong, and
    // the function returns nullopt. Holding the value in __int128 leaves room for the ×10000
    // below.
    __int128 value = whole.isEmpty() ? 0 : whole.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // Only the fifth decimal decides the rounding: "1.23455" gives 10000 + 2345 + 1 = 12346.
    const bool roundUp = decimals.size() > 4 && decimals.at(4) >= '5';
    // Short decimals are padded, so "12.5" becomes 12 × 10000 + 5000 = 125000. Decimals that are
    // not digits make toInt fail on the next line.
    decimals = decimals.left(4).leftJustified(4, '0');
    value = value * 10000 + decimals.toInt(&ok) + (roundUp ? 1 : 0);
    if (!ok)
        return std::nullopt;
    // The sign is put back after rounding, so rounding goes away from zero: "-0.00005" gives -1.
    return negative ? -value : value;
}

}  // namespace

// Quantity times unit price, rounded to cents and returned as SQL number text; nullopt when either
// typed text is not a number.
std::optional<QString> lineTotal(const QString& typedQt, const QString& typedPunit)
{
    const std::optional<QString> qt = readAmount(typedQt);
    const std::optional<QString> punit = readAmount(typedPunit);
    if (!qt || !punit)
        return std::nullopt;
    const std::optional<__int128> a = scaled(*qt);
    const std::optional<__int128> b = scaled(*punit);
    if (!a || !b)
        return std::nullopt;
    // 1/10000 × 1/10000 = 1/10^8; cents are 1/10^2.
    const __int128 product = *a * *b;
    const __int128 magnitude = product < 0 ? -product : product;
    // The magnitude is rounded half up, so a half cent goes away from zero. For example, qt "3"
    // (30000) times punit "1.3333" (13333) gives 399990000; adding 500000 and dividing by 1000000
    // gives 400 cents, that is "4.00".
    const qint64 cents = qint64((magnitude + 500000) / 1000000);
    // The cents are padded to two digits: 405 cents gives "4.05".
    const QString text = QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QChar('0'));
    // A negative product that rounds to 0 cents is written "0.00", not "-0.00".
    return product < 0 && cents != 0 ? "-" + text : text;
}

}  // namespace KitMath

namespace {

// Fields of cadkit shown in "Listagem"; qtitens and vltotal are the totals gravaTotais and Salvar
// write into the kit.
const QList<GridColumn> kColunasLista = {
    {"CÓDIGO", "codkit", {}, 70},
    {"DESCRICAO", "descricao", {}, 360},
    {"QTDE. ITENS", "qtitens", {}, 90},
    {"VALOR DO KIT", "vltotal", {}, 110},
};

// Fields come from abreItens's join; OrdemTabela is not shown as a column but drives the row
// colours.
const QList<GridColumn> kColunasItens = {
    {"CÓDIGO", "codprod", {}, 70},
    {"DESCRIÇÃO", "descricao", {}, 300},
    {"QTDE", "qt", {}, 70},
    {"PREÇO", "punit", {}, 90},
    {"TOTAL", "vlliq", {}, 100},
    {"PREÇO SUGERIDO", "punitsugestao", {}, 110},
};

const QString kAtencao = QStringLiteral("Atenção");
// Every amount box on the line is filled with this pattern.
const QString kMascara = QStringLiteral("##,##0.00");

void aviso(const QString& text) { Messages::information(text, kAtencao); }

// A typed amount as SQL takes it: an empty box is 0; text that is not a number is refused with
// the run-time's conversion message.
std::optional<QString> valor(const QLineEdit* box)
{
    // A blank box counts as 0 and shows no message, so optional boxes such as the suggested price
    // still let a line be inserted.
    if (box->text().trimmed().isEmpty())
        return QStringLiteral("0");
    const std::optional<QString> n = readAmount(box->text());
    // The message is shown here; callers only stop when they get nullopt.
    if (!n)
        Messages::error(conversionErrorMessage(box->text(), false));
    return n;
}

QLineEdit* caixa(const char* name)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

}  // namespace

TfrmMontaKit::TfrmMontaKit(QWidget* parent)
    : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmMontaKit"));
    setWindowTitle(QStringLiteral("Montagem de Kists"));

    // The null pair adds no button, so barra holds seven buttons and Sair is barra[6].
    const QList<QPushButton*> barra = addBarButtons(Panel1, barLayout(),
        {{"btnNovo", "Novo"}, {"btnAlterar", "Editar"}, {"btnSalvar", "Salvar"}, {"btnCancelar", "Cancelar"},
            {"btnExcluir", "Excluir"}, {"btnGerarBlocos", "Gerar Blocos"}, {nullptr, nullptr},
            {"btnSair", "Sair [ESC]"}});
    btnNovo = barra[0];
    btnAlterar = barra[1];
    btnSalvar = barra[2];
    btnCancelar = barra[3];
    btnExcluir = barra[4];
    btnGerarBlocos = barra[5];
    btnSair = barra[6];
    // botoes gathers the record buttons for the function keys and for modoEdicao; "Gerar Blocos"
    // is not part of it.
    botoes.novo = btnNovo;
    botoes.editar = btnAlterar;
    botoes.salvar = btnSalvar;
    botoes.cancelar = btnCancelar;
    botoes.excluir = btnExcluir;
    botoes.sair = btnSair;
    // Each key acts only while its button does: F1 or Esc in the middle of a new kit would leave
    // that kit behind, half made.
    functionKeys().mapRecordButtons(botoes);

    const auto dataset = [this](const char* name) {
        auto* ds = new Dataset(this);
        ds->setObjectName(QString::fromLatin1(name));
        return ds;
    };
    tblKit = dataset("tblKit");
    // tblKit is the only dataset given a table and key, and the only one this form posts.
    tblKit->setUpdateTarget(QStringLiteral("cadkit"), QStringLiteral("codkit"));
    qryLista = dataset("qryLista");
    qryItens = dataset("qryItens");
    qryTotais = dataset("qryTotais");

    PageControl1 = addPageControl(Panel2);
    tabDetalhes = addPage(PageControl1, "tabDetalhes", QStringLiteral("Detalhes"));
    tabListagem = addPage(PageControl1, "tabListagem", QStringLiteral("Listagem"));
    buildDetalhes(tabDetalhes);
    buildListagem(tabListagem);

    connect(btnNovo, &QPushButton::clicked, this, &TfrmMontaKit::btnNovoClick);
    connect(btnAlterar, &QPushButton::clicked, this, &TfrmMontaKit::btnAlterarClick);
    connect(btnSalvar, &QPushButton::clicked, this, &TfrmMontaKit::btnSalvarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmMontaKit::btnCancelarClick);
    connect(btnExcluir, &QPushButton::clicked, this, &TfrmMontaKit::btnExcluirClick);
    connect(btnGerarBlocos, &QPushButton::clicked, this, &TfrmMontaKit::btnGerarBlocosClick);
    connect(btnSair, &QPushButton::clicked, this, &QWidget::close);

    // "0 = 1" opens the kit table with its fields but no row, so no kit is shown until one is
    // picked or made.
    tblKit->setSql(QStringLiteral("select * from cadkit where 0 = 1"));
    tblKit->open();
    pesquisar();
    PageControl1->setCurrentWidget(tabListagem);
    lblProduto->clear();
    // "Editar" and "Excluir" stay off until mostrarKit loads a kit from the list.
    modoEdicao(false);
    btnAlterar->setEnabled(false);
    btnExcluir->setEnabled(false);
    resize(920, 620);
}

void TfrmMontaKit::buildDetalhes(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);

    auto* codigo = new DbText;
    codigo->setObjectName(QStringLiteral("lblCodKit"));
    codigo->bind(tblKit, QStringLiteral("codkit"));
    placeWithCaption(grid, QStringLiteral("CÓDIGO"), codigo, 0, 0);
    edtDescricao = new DbEdit;
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    edtDescricao->setCharCase(DbEdit::CharCase::Upper);
    edtDescricao->bind(tblKit, QStringLiteral("descricao"));
    placeWithCaption(grid, QStringLiteral("DESCRIÇÃO DO KIT"), edtDescricao, 0, 1, 4);
    edtComissaoKit = caixa("edtComissaoKit");
    // Never filled: a kit-wide commission is not offered.
    placeWithCaption(grid, QStringLiteral("% COMISSÃO DO KIT"), edtComissaoKit, 0, 5)->hide();
    edtComissaoKit->hide();

    edtCodProduto = caixa("edtCodProduto");
    setUpperCase(edtCodProduto);
    placeWithCaption(grid, QStringLiteral("CÓDIGO DO PRODUTO"), edtCodProduto, 1, 0);
    lblProduto = new QLabel;
    lblProduto->setObjectName(QStringLiteral("lblProduto"));
    lblProduto->setAccessibleName(QStringLiteral("Descrição do produto"));
    lblProduto->setMinimumWidth(220);
    placeWithCaption(grid, {}, lblProduto, 1, 1, 2);
    edtQtde = caixa("edtQtde");
    edtComissao = caixa("edtComissao");
    edtVlUnitario = caixa("edtVlUnitario");
    edtVlTotal = caixa("edtVlTotal");
    edtSugestao = caixa("edtSugestao");
    edtObs = caixa("edtObs");
    placeWithCaption(grid, QStringLiteral("QTDE."), edtQtde, 2, 0);
    placeWithCaption(grid, QStringLiteral("% COMISSÃO"), edtComissao, 2, 1);
    placeWithCaption(grid, QStringLiteral("VL. UNITÁRIO"), edtVlUnitario, 2, 2);
    placeWithCaption(grid, QStringLiteral("VL. TOTAL"), edtVlTotal, 2, 3);
    placeWithCaption(grid, QStringLiteral("SUGESTÃO DE VENDA"), edtSugestao, 2, 4);
    placeWithCaption(grid, QStringLiteral("OBSERVAÇÃO"), edtObs, 3, 0, 4);
    for (QLineEdit* e : {edtQtde, edtComissao, edtVlUnitario, edtVlTotal, edtSugestao})
        e->setAlignment(Qt::AlignRight);
    btnInserir = new QPushButton(QStringLiteral("Inserir"));
    btnInserir->setObjectName(QStringLiteral("btnInserir"));
    btnInserir->setAutoDefault(false);
    // A click must not take the focus from "OBSERVAÇÃO": leaving it inserts the line as well.
    btnInserir->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(btnInserir, 7, 4);
    // The chain runs from the description through the line boxes to "OBSERVAÇÃO", in the order a
    // line is typed.
    setTabOrder(edtDescricao, edtCodProduto);
    setTabOrder(edtCodProduto, edtQtde);
    setTabOrder(edtQtde, edtComissao);
    setTabOrder(edtComissao, edtVlUnitario);
    setTabOrder(edtVlUnitario, edtVlTotal);
    setTabOrder(edtVlTotal, edtSugestao);
    setTabOrder(edtSugestao, edtObs);

    grdItens = new DataGrid;
    grdItens->setObjectName(QStringLiteral("grdItens"));
    grdItens->setAccessibleName(QStringLiteral("Itens do kit"));
    grdItens->setDataset(qryItens);
    grdItens->setColumns(kColunasItens);
    // Sections alternate: an odd table order in white on grey.
    const auto impar = [](const Dataset& ds, int row) {
        const int ordem = ds.fieldIndex(QStringLiteral("OrdemTabela"));
        return ordem >= 0 && ds.valueAt(row, ordem).toInt() % 2 != 0;
    };
    grdItens->setRowTextColour([impar](const Dataset& ds, int row) -> std::optional<QColor> {
        return impar(ds, row) ? QColor(Qt::white) : QColor(Qt::black);
    });
    grdItens->setRowBackground([impar](const Dataset& ds, int row) -> std::optional<QColor> {
        return impar(ds, row) ? QColor(0x80, 0x80, 0x80) : QColor(Qt::white);
    });
    // The "Excluir Item" action is offered through the grid's right-click menu.
    grdItens->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* excluir = new QAction(QStringLiteral("Excluir Item"), grdItens);
    excluir->setObjectName(QStringLiteral("ExcluirItem"));
    grdItens->addAction(excluir);
    layout->addWidget(grdItens, 1);

    auto* rodape = new QHBoxLayout;
    rodape->addStretch(1);
    // Each total is a caption and a right-aligned value label, added side by side to the footer.
    const auto total = [rodape](const char* name, const QString& caption) {
        auto* label = new QLabel(caption);
        auto* value = valueLabel(name, caption);
        value->setMinimumWidth(90);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(value);
        rodape->addWidget(label);
        rodape->addWidget(value);
        return value;
    };
    lblQtItens = total("lblQtItens", QStringLiteral("ITENS:"));
    lblVolumes = total("lblVolumes", QStringLiteral("PEÇAS:"));
    lblVlTotal = total("lblVlTotal", QStringLiteral("VALOR TOTAL:"));
    lblVlSugestao = total("lblVlSugestao", QStringLiteral("VALOR SUGERIDO:"));
    layout->addLayout(rodape);

    keepEnter(edtCodProduto);
    keepEnter(edtObs);
    connect(edtCodProduto, &QLineEdit::returnPressed, this, &TfrmMontaKit::localizaProduto);
    // Leaving the quantity or unit price recomputes the total. Typing in either of them marks the
    // total as computed, and typing in the total marks it as the user's own, so btnInserirClick
    // leaves it alone.
    for (QLineEdit* e : {edtQtde, edtVlUnitario}) {
        FieldExitCheck::attach(e, [this] {
            calculaTotal();
            return true;
        });
        connect(e, &QLineEdit::textEdited, this, [this] { totalDigitado_ = false; });
    }
    connect(edtVlTotal, &QLineEdit::textEdited, this, [this] { totalDigitado_ = true; });
    // After an Enter insert, limpaLinha sets the code to "0" and moves the focus to it, so the
    // exit check that follows finds nothing more to insert.
    connect(edtObs, &QLineEdit::returnPressed, this, &TfrmMontaKit::btnInserirClick);
    // Leaving "OBSERVAÇÃO" inserts the line being typed; with no product in the box (a line just
    // inserted leaves "0") there is nothing to insert.
    FieldExitCheck::attach(edtObs, [this] {
        if (SomenteNumeros(edtCodProduto->text()).toLongLong() != 0)
            btnInserirClick();
        return true;
    });
    connect(btnInserir, &QPushButton::clicked, this, &TfrmMontaKit::btnInserirClick);
    connect(excluir, &QAction::triggered, this, &TfrmMontaKit::excluirItem);
}

void TfrmMontaKit::buildListagem(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);
    auto* busca = new QVBoxLayout;
    auto* caption = new QLabel(QStringLiteral("DIGITE A PESQUISA"));
    edtPesquisa = caixa("edtPesquisa");
    setUpperCase(edtPesquisa);
    caption->setBuddy(edtPesquisa);
    busca->addWidget(caption);
    busca->addWidget(edtPesquisa);
    top->addLayout(busca, 1);
    // The options carry the values 0 and 1; index 1 (description) is the default.
    rgPesquisa = new DbRadioGroup(QStringLiteral("Pesquisar por:"),
        {{QStringLiteral("Código do Kit"), 0}, {QStringLiteral("Descrição"), 1}}, 2);
    rgPesquisa->setObjectName(QStringLiteral("rgPesquisa"));
    rgPesquisa->setItemIndex(1);
    top->addWidget(rgPesquisa);

    grdKits = new DataGrid;
    grdKits->setObjectName(QStringLiteral("grdKits"));
    grdKits->setAccessibleName(QStringLiteral("Kits"));
    grdKits->setDataset(qryLista);
    grdKits->setColumns(kColunasLista);
    keepEnter(grdKits);
    layout->addWidget(grdKits, 1);

    // Each keystroke re-runs the search; a change of the radio option takes effect at the next
    // keystroke.
    connect(edtPesquisa, &QLineEdit::textChanged, this, &TfrmMontaKit::pesquisar);
    connect(grdKits, &DataGrid::rowDoubleClicked, this, &TfrmMontaKit::mostrarKit);
    connect(grdKits, &DataGrid::enterPressed, this, &TfrmMontaKit::mostrarKit);
}

// ---------------------------------------------------------------- lists

void TfrmMontaKit::pesquisar()
{
    const QString texto = edtPesquisa->text();
    qryLista->close();
    // Option 0 matches the kit code exactly on the digits typed; option 1 matches descriptions
    // with sqlLike.
    qryLista->setSql(QStringList{QStringLiteral("select * from cadkit"),
        rgPesquisa->itemIndex() == 0 ? "where codkit = " + SomenteNumeros(texto)
                                     : "where descricao like " + sqlLike(texto)});
    if (qryLista->open())
        qryLista->setFloatFormat(QStringLiteral(",0.00;-,0.00"));
}

// The digits of the current kit's code; empty when tblKit has no row.
QString TfrmMontaKit::codigoKit() const { return SomenteNumeros(tblKit->text(QStringLiteral("codkit"))); }

void TfrmMontaKit::mostrarKit()
{
    // Without a current list row there is no kit to show.
    if (!qryLista->isActive() || qryLista->recNo() < 0)
        return;
    PageControl1->setCurrentWidget(tabDetalhes);
    tblKit->close();
    // The kit is re-read from cadkit by its code, so the page shows what is stored now, not the
    // list's copy.
    tblKit->setSql(QStringList{QStringLiteral("select * from cadkit"),
        " where codkit=" + SomenteNumeros(qryLista->text(QStringLiteral("codkit")))});
    if (!tblKit->open())
        return;
    abreItens();
    btnAlterar->setEnabled(true);
    btnExcluir->setEnabled(true);
}

void TfrmMontaKit::abreItens()
{
    qryItens->close();
    // Lines are ordered by section and then by price, so each section's lines sit together for the
    // alternating colours. A line whose product is missing from cadprod drops out of the inner
    // join.
    qryItens->setSql(QStringList{
        "select cadkititens.codkititens, cadkititens.codkit, cadkititens.codprod,",
        "cadprod.descricao, cadkititens.qt, cadkititens.punit, cadkititens.vlliq, ",
        "cadkititens.punitsugestao,cadsecao.OrdemTabela from cadkititens",
        "inner join cadprod on cadkititens.codprod = cadprod.codprod",
        "left join  cadsecao  on cadsecao.codsecao=cadprod.codsecao",
        "where codkit = :codkit",
        "order by cadsecao.OrdemTabela,cadkititens.punit",
    });
    // An empty kit code binds as 0.
    qryItens->setParam(QStringLiteral(":codkit"), codigoKit().toLongLong());
    if (qryItens->open())
        qryItens->setFloatFormat(QStringLiteral(",0.00;-,0.00"));
    // Every re-read of the lines also refreshes the footer totals.
    abreTotais();
}

void TfrmMontaKit::abreTotais()
{
    qryTotais->close();
    qryTotais->setSql("select  COUNT(*) QtItens, sum(qt) Volumes, sum(vlliq) vlTotal, sum(punitsugestao* qt) "
                      "vlsugestao from cadkititens where codkit="
        + codigoKit());
    const bool ok = qryTotais->open();
    // With no lines, COUNT gives 0 while the sums are null, so "ITENS" shows 0 and the other three
    // stay blank. If the query fails, all four are blank.
    const auto mostra = [&](QLabel* label, const char* field, bool money) {
        const QVariant v = ok ? qryTotais->value(QString::fromLatin1(field)) : QVariant();
        label->setText(v.isNull() ? QString()
                : money           ? formatMoney(v.toDouble())
                                  : formatFloat(QStringLiteral(",0.##"), v.toDouble()));
    };
    mostra(lblQtItens, "QtItens", false);
    mostra(lblVolumes, "Volumes", false);
    mostra(lblVlTotal, "vlTotal", true);
    mostra(lblVlSugestao, "vlsugestao", true);
}

// While editing, the line controls are enabled and "Listagem" is locked, so no other kit can be
// opened in the middle of an edit.
void TfrmMontaKit::modoEdicao(bool editing)
{
    if (editing)
        botoes.habilitabotoes();
    else
        botoes.desabilitabotoes();
    for (QWidget* w : std::initializer_list<QWidget*>{edtDescricao, edtCodProduto, edtQtde, edtComissao,
             edtVlUnitario, edtVlTotal, edtSugestao, edtObs, btnInserir, grdItens})
        w->setEnabled(editing);
    tabListagem->setEnabled(!editing);
}

// Errors are kept quiet and passed back through error so that the caller's write can report them.
// tblKit is put into editing if it is not already.
bool TfrmMontaKit::gravaTotais(QString* error)
{
    qryTotais->close();
    qryTotais->setSql("select  COUNT(*) QtItens, sum(qt) Volumes, sum(vlliq) vlTotal, sum(punitsugestao* qt) "
                      "vlsugestao from cadkititens where codkit="
        + codigoKit());
    qryTotais->setReportErrors(false);
    const bool read = qryTotais->open();
    qryTotais->setReportErrors(true);
    if (!read) {
        *error = qryTotais->lastError();
        return false;
    }
    if (!tblKit->isEditing() && !tblKit->edit())
        return false;
    // vlTotal and QtItens are copied from the sums just read into the kit row.
    tblKit->setValue(QStringLiteral("vltotal"), qryTotais->value(QStringLiteral("vlTotal")));
    tblKit->setValue(QStringLiteral("qtitens"), qryTotais->value(QStringLiteral("QtItens")));
    // The kit is written with its description as typed so far, and stays in editing.
    if (!tblKit->post())
        return false;
    // Back into editing, so the next line's gravaTotais can post again.
    tblKit->edit();
    return true;
}

// ---------------------------------------------------------------- lines

void TfrmMontaKit::localizaProduto()
{
    // The typed text is quoted and compared with the code, the reference and the description, each
    // by equality.
    const QString texto = sqlText(edtCodProduto->text());
    qryEu->close();
    qryEu->setSql("select * from cadprod where codprod=" + texto + " or referencia=" + texto + " or descricao=" + texto);
    if (!qryEu->open())
        return;
    if (qryEu->isEmpty()) {
        lblProduto->setText(QStringLiteral("Descrição"));
        // The product picked goes into "CÓDIGO DO PRODUTO" and is looked up as if typed there.
        TfrmBuscaProduto::escolheProduto(this, [this](int codprod) {
            edtCodProduto->setText(QString::number(codprod));
            localizaProduto();
        });
        return;
    }
    // The quantity starts at 1, so the total starts equal to the unit price.
    edtQtde->setText(QStringLiteral("1"));
    edtVlUnitario->setText(formatFloat(kMascara, qryEu->asFloat(QStringLiteral("punit"))));
    edtVlTotal->setText(edtVlUnitario->text());
    totalDigitado_ = false;
    // Records which product the boxes now belong to; btnInserirClick compares it with the code in
    // the box.
    produtoDaLinha_ = SomenteNumeros(qryEu->text(QStringLiteral("codprod")));
    lblProduto->setText(qryEu->text(QStringLiteral("Descricao")));
    edtSugestao->setText(formatFloat(kMascara, qryEu->asFloat(QStringLiteral("psugestao"))));
    // edtComissaoKit stays empty, so the product's percomis is used.
    edtComissao->setText(edtComissaoKit->text().trimmed().isEmpty()
            ? formatFloat(kMascara, qryEu->asFloat(QStringLiteral("percomis")))
            : edtComissaoKit->text());
    edtQtde->setFocus();
    edtQtde->selectAll();
}

void TfrmMontaKit::calculaTotal()
{
    // Text that is not a number leaves the total box as it was.
    if (const std::optional<QString> total = KitMath::lineTotal(edtQtde->text(), edtVlUnitario->text()))
        edtVlTotal->setText(formatFloat(kMascara, total->toDouble()));
}

void TfrmMontaKit::btnInserirClick()
{
    if (!tblKit->isEditing())
        return;
    // The lines are re-read first, so the grid shows the stored lines before any check.
    abreItens();
    const QString codprod = SomenteNumeros(edtCodProduto->text());
    const QString codkit = codigoKit();
    // anyRow gives nullopt when its query fails, and the insert then stops without a notice of its
    // own.
    const std::optional<bool> lancado
        = anyRow(qryEu, {"select * from cadkititens where codprod = " + codprod + " and codkit=" + codkit});
    if (!lancado)
        return;
    if (*lancado) {
        aviso(QStringLiteral("Item já lançado"));
        return;
    }
    const std::optional<bool> produto = anyRow(qryEu, {"select * from cadprod where codprod = " + codprod});
    if (!produto)
        return;
    if (!*produto) {
        aviso(QStringLiteral("Localize o item"));
        edtCodProduto->setFocus();
        return;
    }
    // A code typed without Enter: its product is looked up first, and the user inserts it with
    // its own values.
    if (codprod != produtoDaLinha_) {
        localizaProduto();
        return;
    }
    // "Inserir" takes no focus: a quantity or price just typed has not been left, so its total is
    // computed here unless the user typed a total of his own after them.
    if (!totalDigitado_)
        calculaTotal();
    // The boxes are read in turn: price, quantity, total, suggestion, commission. The chain stops
    // at the first one that is not a number, so the user sees only one error message.
    const std::optional<QString> punit = valor(edtVlUnitario);
    const std::optional<QString> qt = punit ? valor(edtQtde) : std::nullopt;
    const std::optional<QString> vlliq = qt ? valor(edtVlTotal) : std::nullopt;
    const std::optional<QString> sugestao = vlliq ? valor(edtSugestao) : std::nullopt;
    const std::optional<QString> comissao = sugestao ? valor(edtComissao) : std::nullopt;
    if (!comissao)
        return;

    // The line and the kit's totals are written together.
    const bool ok = TripWrites::together([&](QString* error) {
        qryEu->close();
        qryEu->setSql(QStringList{
            "insert into cadkititens set",
            "codprod = " + codprod,
            ",codkit = " + codkit,
            ",punit = " + *punit,
            ",qt = " + *qt,
            ",codusuario = " + SomenteNumeros(Session::CodUsuarioLogado),
            ",usuario = " + sqlText(Session::LoginUsuarioLogado),
            ",vlliq = " + *vlliq,
            ",punitsugestao = " + *sugestao,
            ",obs = " + sqlText(edtObs->text()),
            ",perccomissao = " + *comissao,
        });
        qryEu->setReportErrors(false);
        const bool inserted = qryEu->execSql();
        qryEu->setReportErrors(true);
        if (!inserted) {
            *error = qryEu->lastError();
            return false;
        }
        return gravaTotais(error);
    });
    // The lines are re-read whether the write worked or not, so the grid matches the database.
    abreItens();
    if (!ok)
        return;
    limpaLinha();
    edtCodProduto->setFocus();
}

// Called only after a line has been written.
void TfrmMontaKit::limpaLinha()
{
    // A code typed next without Enter must not be inserted with this line's quantity and prices.
    for (QLineEdit* e : {edtQtde, edtVlUnitario, edtVlTotal, edtSugestao, edtComissao, edtObs})
        e->clear();
    lblProduto->clear();
    totalDigitado_ = false;
    produtoDaLinha_.clear();
    // "0" is what the exit check on "OBSERVAÇÃO" reads as no product.
    edtCodProduto->setText(QStringLiteral("0"));
}

void TfrmMontaKit::excluirItem()
{
    // Lines are deleted only while a kit is being edited.
    if (!tblKit->isEditing())
        return;
    // The question comes before the check for a selected line.
    if (!Messages::question(QStringLiteral("Excluir Item?")))
        return;
    if (!qryItens->isActive() || qryItens->isEmpty() || qryItens->recNo() < 0) {
        aviso(QStringLiteral("Selecione um Item"));
        return;
    }
    const QString chave = SomenteNumeros(qryItens->text(QStringLiteral("codkititens")));
    // The result is not checked; the lines are re-read below either way.
    TripWrites::together([&](QString* error) {
        return Db::exec("delete from cadkititens where codkititens = " + chave, error) && gravaTotais(error);
    });
    abreItens();
}

// ---------------------------------------------------------------- commands

void TfrmMontaKit::btnNovoClick()
{
    // Set before the kit is written, so that "Cancelar" knows to delete it and its lines.
    kitNovo_ = true;
    tblKit->close();
    tblKit->setSql(QStringLiteral("select * from cadkit where 0=1"));
    if (!tblKit->open() || !tblKit->append())
        return;
    // Written at once, so that the database gives the kit its code for its lines.
    if (!tblKit->post()) {
        // If the write fails, the appended row is dropped and the flag cleared.
        tblKit->cancel();
        kitNovo_ = false;
        return;
    }
    // The kit is back in editing so that lines and totals can be posted to it.
    tblKit->edit();
    // Opens the new kit's lines, which are none, and zeroes the totals.
    abreItens();
    PageControl1->setCurrentWidget(tabDetalhes);
    modoEdicao(true);
    edtDescricao->setFocus();
}

void TfrmMontaKit::btnAlterarClick()
{
    // Takes the kit from the current "Listagem" row, not from tblKit.
    if (!qryLista->isActive() || qryLista->isEmpty() || qryLista->recNo() < 0)
        return;
    // An existing kit: "Cancelar" will not delete it.
    kitNovo_ = false;
    tblKit->close();
    tblKit->setSql("select * from cadkit where codkit = " + SomenteNumeros(qryLista->text(QStringLiteral("codkit"))));
    if (!tblKit->open() || tblKit->isEmpty() || !tblKit->edit())
        return;
    PageControl1->setCurrentWidget(tabDetalhes);
    modoEdicao(true);
    abreItens();
}

void TfrmMontaKit::btnSalvarClick()
{
    if (!tblKit->isEditing())
        return;
    // Checks the lines as last read into the grid before asking the server.
    if (!qryItens->isActive() || qryItens->isEmpty()) {
        aviso(QStringLiteral("Nenhum item lançado"));
        return;
    }
    qryEu->close();
    qryEu->setSql(QStringList{
        "select count(*)as qt, sum(vlliq)as vlliq from cadkititens where codkit = " + codigoKit(), "group by codkit"});
    if (!qryEu->open())
        return;
    if (qryEu->isEmpty()) {
        // Its last line went meanwhile (another copy of the program).
        aviso(QStringLiteral("Nenhum item lançado"));
        abreItens();
        return;
    }
    tblKit->setValue(QStringLiteral("qtitens"), qryEu->value(QStringLiteral("qt")));
    tblKit->setValue(QStringLiteral("vltotal"), qryEu->value(QStringLiteral("vlliq")));
    // The date and user are stamped on every save, not only the first.
    tblKit->setValue(QStringLiteral("dtkit"), QDate::currentDate());
    tblKit->setValue(QStringLiteral("codusuario"), SomenteNumeros(Session::CodUsuarioLogado).toLongLong());
    tblKit->setValue(QStringLiteral("usuario"), Session::LoginUsuarioLogado);
    if (!tblKit->post())
        return;
    kitNovo_ = false;
    // The list is re-read so it shows the saved totals.
    pesquisar();
    qryItens->close();
    PageControl1->setCurrentWidget(tabListagem);
    modoEdicao(false);
}

void TfrmMontaKit::btnCancelarClick()
{
    if (!tblKit->isEditing())
        return;
    const QString codkit = codigoKit();
    tblKit->cancel();
    // For an existing kit, lines inserted or deleted during the edit were already written by
    // gravaTotais along with the description as it stood then, and they stay; only changes made
    // since the last post are dropped.
    if (kitNovo_) {
        // The kit made by "Novo" goes with every line added to it.
        if (!Db::runInTransaction(QStringList{"delete from cadkititens where codkit = " + codkit,
                "delete from cadkit where codkit = " + codkit})) {
            // If the delete fails, the kit goes back into editing so the user can try again.
            tblKit->edit();
            return;
        }
        kitNovo_ = false;
        // The empty kit table is opened again, as in the constructor, so no kit is left on the
        // page.
        tblKit->close();
        tblKit->setSql(QStringLiteral("select * from cadkit where 0 = 1"));
        tblKit->open();
        qryItens->close();
        abreTotais();
        btnAlterar->setEnabled(false);
        btnExcluir->setEnabled(false);
    }
    pesquisar();
    modoEdicao(false);
    PageControl1->setCurrentWidget(tabListagem);
}

void TfrmMontaKit::btnExcluirClick()
{
    if (!tblKit->isActive() || tblKit->isEmpty())
        return;
    if (!Messages::question(QStringLiteral("Deseja excluir o kit?")))
        return;
    const QString codkit = codigoKit();
    // The kit and its lines go in one transaction; if it fails, nothing on the form changes.
    if (!Db::runInTransaction(QStringList
            {"delete from cadkit where codkit = " + codkit, "delete from cadkititens where codkit = " + codkit}))
        return;
    // The kit is gone: nothing is left to edit or save.
    tblKit->cancel();
    kitNovo_ = false;
    tblKit->close();
    tblKit->setSql(QStringLiteral("select * from cadkit where 0 = 1"));
    tblKit->open();
    qryItens->close();
    abreTotais();
    modoEdicao(false);
    btnExcluir->setEnabled(false);
    btnAlterar->setEnabled(false);
    pesquisar();
    PageControl1->setCurrentWidget(tabListagem);
}

void TfrmMontaKit::btnGerarBlocosClick()
{
    // If the dialog deletes itself during exec, the QPointer becomes null, and deleting a null
    // pointer does nothing.
    QPointer<TfrmLancBloco> tela = new TfrmLancBloco(this);
    tela->exec();
    delete tela.data();
}
