/*
 * Generates a trip's pads and lists them for printing, on two tabs built by buildDetalhes and
 * buildListagem. The constructor sets the dates to today and 45 days later, leaves entry mode and
 * opens the list. "Novo" turns entry mode on. "Inserir" adds a verified kit to the generation grid
 * (grdGeracao). "Processar" checks the dates, trip and kit through qryEu, refuses when the trip's
 * pads of those kits are linked, and asks before replacing existing ones. It then hands the grid
 * rows to PadWrites::generate and reloads qryBlocos. The print buttons read the selected row of
 * qryBlocos and pick a report by the "modelimpressao" parameter.
 */
#include "trips/TfrmLancBloco.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "db/Parameters.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "ui/RecordPage.h"
#include "trips/PadPrints.h"
#include "trips/PadWrites.h"
#include "report/Preview.h"
#include "trips/TfrmprocuraViagem.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/FormUtils.h"
#include "ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <optional>

namespace {

// Columns of the pad list; the field names match the aliases selected in abreBlocos, so renaming a
// column there means renaming it here.
const QList<GridColumn> kColunasBlocos = {
    {"CÓD. VIAGEM", "codviagem", {}, 80},
    {"CÓDIGO", "codkit", {}, 60},
    {"DESCRIÇÃO", "descricao", {}, 260},
    {"ROTA", "rota", {}, 260},
    {"DT. SAÍDA", "dtsaida", {}, 85},
    {"DT. PREVISÃO", "dtprevisao", {}, 85},
    {"TOTAL", "totalkit", {}, 90},
};

// Column order matters: btnInserirClick writes the kit code, description and quantity at indexes
// 0, 1 and 2, and btnProcessarClick reads them back by the same indexes.
const QStringList kColunasGeracao = {QStringLiteral("CÓDIGO"), QStringLiteral("KIT"), QStringLiteral("QTDE")};

const QString kAtencao = QStringLiteral("Atenção");

void aviso(const QString& text) { Messages::information(text, kAtencao); }

// Surrounding spaces are ignored, so " 0 " counts as empty, while "00" does not.
bool vazioOuZero(const QString& text) { return text.trimmed().isEmpty() || text.trimmed() == "0"; }

// These labels hold looked-up values. The minimum width keeps the grid steady when a label is
// reset to a short placeholder.
QLabel* rotulo(const char* name, const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(160);
    return label;
}

}  // namespace

TfrmLancBloco::TfrmLancBloco(QWidget* parent)
    : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmLancBloco"));
    setWindowTitle(QStringLiteral("Lançamento de Blocos"));

    // Five entries yield four buttons (index 3 is "Sair"), so the null pair adds no button to the
    // returned list.
    const QList<QPushButton*> barra = addBarButtons(Panel1, barLayout(),
        {{"btnNovo", "Novo"}, {"btnCancelar", "Cancelar"}, {"btnProcessar", "Processar"}, {nullptr, nullptr},
            {"btnSair", "Sair [ESC]"}});
    btnNovo = barra[0];
    btnCancelar = barra[1];
    btnProcessar = barra[2];
    btnSair = barra[3];
    functionKeys().map(Qt::Key_Escape, btnSair);

    // Each dataset is parented to the form, so it lives and dies with it.
    const auto dataset = [this](const char* name) {
        auto* ds = new Dataset(this);
        ds->setObjectName(QString::fromLatin1(name));
        return ds;
    };
    qryBlocos = dataset("qryBlocos");
    qryBlocos->setKeyColumn(QStringLiteral("codbloco"));
    qryViagem = dataset("qryViagem");
    qryKit = dataset("qryKit");

    PageControl1 = addPageControl(Panel2);
    tabDetalhes = addPage(PageControl1, "tabDetalhes", QStringLiteral("Detalhes"));
    tabListagem = addPage(PageControl1, "tabListagem", QStringLiteral("Listagem"));
    buildDetalhes(tabDetalhes);
    buildListagem(tabListagem);

    connect(btnNovo, &QPushButton::clicked, this, &TfrmLancBloco::btnNovoClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmLancBloco::btnCancelarClick);
    connect(btnProcessar, &QPushButton::clicked, this, &TfrmLancBloco::btnProcessarClick);
    connect(btnSair, &QPushButton::clicked, this, &QWidget::close);

    // With these defaults, calculaDias shows "45 DIAS" until the user edits either date.
    const QDate hoje = QDate::currentDate();
    edtSaida->setText(formatDate(hoje));
    edtPrevisao->setText(formatDate(hoje.addDays(45)));
    calculaDias();
    modoEntrada(false);
    // The print buttons start enabled even though entry mode is off; "Cancelar" disables them and
    // "Novo" enables them again.
    btnImprimirParte1->setEnabled(true);
    btnImprimirParte2->setEnabled(true);
    PageControl1->setCurrentWidget(tabListagem);
    // With an empty search, the list opens with the first pad of every trip and kit.
    abreBlocos();
    resize(900, 600);
}

void TfrmLancBloco::buildDetalhes(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);

    edtCodViagem = new QLineEdit;
    edtCodViagem->setObjectName(QStringLiteral("edtCodViagem"));
    placeWithCaption(grid, QStringLiteral("CÓD.VIAGEM"), edtCodViagem, 0, 0);
    lblRota = rotulo("lblRota", QStringLiteral("Rota"));
    lblChefe = rotulo("lblChefe", QStringLiteral("Supervisor"));
    lblVeiculo = rotulo("lblVeiculo", QStringLiteral("Veículo"));
    placeWithCaption(grid, QStringLiteral("ROTA"), lblRota, 0, 1);
    placeWithCaption(grid, QStringLiteral("CHEFE"), lblChefe, 0, 2);
    placeWithCaption(grid, QStringLiteral("VEÍCULO"), lblVeiculo, 0, 3);

    edtCodKit = new QLineEdit;
    edtCodKit->setObjectName(QStringLiteral("edtCodKit"));
    placeWithCaption(grid, QStringLiteral("CÓD.KIT"), edtCodKit, 1, 0);
    lblKit = rotulo("lblKit", QString());
    lblKit->setAccessibleName(QStringLiteral("Kit"));
    placeWithCaption(grid, {}, lblKit, 1, 1, 2);
    edtQtdeKits = new QSpinBox;
    edtQtdeKits->setObjectName(QStringLiteral("edtQtdeKits"));
    // A spin box can't go below 1, so a quantity row always carries at least one pad.
    edtQtdeKits->setRange(1, 3000);
    edtQtdeKits->setValue(50);
    placeWithCaption(grid, QStringLiteral("QTDE.KITS"), edtQtdeKits, 1, 3);

    edtSaida = new DbDateEdit;
    edtSaida->setObjectName(QStringLiteral("edtSaida"));
    edtPrevisao = new DbDateEdit;
    edtPrevisao->setObjectName(QStringLiteral("edtPrevisao"));
    placeWithCaption(grid, QStringLiteral("SAÍDA"), edtSaida, 2, 0);
    placeWithCaption(grid, QStringLiteral("PREVISÃO DE VOLTA"), edtPrevisao, 2, 1);
    lblDias = rotulo("lblDias", QString());
    lblDias->setAccessibleName(QStringLiteral("Dias"));
    placeWithCaption(grid, {}, lblDias, 2, 2);
    btnInserir = new QPushButton(QStringLiteral("Inserir"));
    btnInserir->setObjectName(QStringLiteral("btnInserir"));
    btnInserir->setAutoDefault(false);
    grid->addWidget(btnInserir, 5, 3);

    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setAccessibleName(QStringLiteral("Progresso"));
    // A 0..1 range shows an empty bar until generate's callback sets the real total.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);

    grdGeracao = new QTableWidget(0, int(kColunasGeracao.size()));
    grdGeracao->setObjectName(QStringLiteral("grdGeracao"));
    grdGeracao->setAccessibleName(QStringLiteral("Kits a gerar"));
    grdGeracao->setHorizontalHeaderLabels(kColunasGeracao);
    // The grid is never edited in place; rows come only from "Inserir" and leave only through
    // "Retirar Kit".
    grdGeracao->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdGeracao->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdGeracao->setSelectionMode(QAbstractItemView::SingleSelection);
    grdGeracao->verticalHeader()->hide();
    grdGeracao->setColumnWidth(1, 360);
    // Right-clicking the grid offers the actions added to it, here "Retirar Kit" for the current
    // row.
    grdGeracao->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* retirar = new QAction(QStringLiteral("Retirar Kit"), grdGeracao);
    retirar->setObjectName(QStringLiteral("RetirarKit"));
    grdGeracao->addAction(retirar);
    layout->addWidget(grdGeracao, 1);

    keepEnter(edtCodViagem);
    // Typing only refreshes the labels. Enter also opens the trip search when the code matches no
    // trip.
    connect(edtCodViagem, &QLineEdit::textChanged, this, [this] { localizaViagem(false); });
    connect(edtCodViagem, &QLineEdit::returnPressed, this, [this] { localizaViagem(true); });
    connect(edtCodKit, &QLineEdit::textChanged, this, &TfrmLancBloco::localizaKit);
    connect(edtSaida, &QLineEdit::textChanged, this, &TfrmLancBloco::calculaDias);
    connect(edtPrevisao, &QLineEdit::textChanged, this, &TfrmLancBloco::calculaDias);
    connect(btnInserir, &QPushButton::clicked, this, &TfrmLancBloco::btnInserirClick);
    connect(retirar, &QAction::triggered, this, &TfrmLancBloco::retirarKit);
}

void TfrmLancBloco::buildListagem(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);
    auto* busca = new QVBoxLayout;
    auto* caption = new QLabel(QStringLiteral("DESCRIÇÃO OU CÓDIGO DO BLOCO"));
    edtPesquisa = new QLineEdit;
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    setUpperCase(edtPesquisa);
    caption->setBuddy(edtPesquisa);
    busca->addWidget(caption);
    busca->addWidget(edtPesquisa);
    top->addLayout(busca, 1);
    btnImprimirParte1 = new QPushButton(QStringLiteral("Imprimir Parte 1"));
    btnImprimirParte1->setObjectName(QStringLiteral("btnImprimirParte1"));
    btnImprimirParte2 = new QPushButton(QStringLiteral("Imprimir Parte 2"));
    btnImprimirParte2->setObjectName(QStringLiteral("btnImprimirParte2"));
    for (QPushButton* b : {btnImprimirParte1, btnImprimirParte2}) {
        b->setAutoDefault(false);
        top->addWidget(b, 0, Qt::AlignBottom);
    }

    grdBlocos = new DataGrid;
    grdBlocos->setObjectName(QStringLiteral("grdBlocos"));
    grdBlocos->setAccessibleName(QStringLiteral("Blocos lançados"));
    grdBlocos->setDataset(qryBlocos);
    grdBlocos->setColumns(kColunasBlocos);
    layout->addWidget(grdBlocos, 1);

    // Every keystroke in the search box rebuilds and reopens the list query.
    connect(edtPesquisa, &QLineEdit::textChanged, this, &TfrmLancBloco::abreBlocos);
    connect(btnImprimirParte1, &QPushButton::clicked, this, &TfrmLancBloco::btnImprimirParte1Click);
    connect(btnImprimirParte2, &QPushButton::clicked, this, &TfrmLancBloco::btnImprimirParte2Click);
}

// ---------------------------------------------------------------- lookups and lists

void TfrmLancBloco::calculaDias()
{
    const QDate saida = parseDate(edtSaida->text());
    const QDate previsao = parseDate(edtPrevisao->text());
    if (!saida.isValid() || !previsao.isValid()) {
        lblDias->clear();
        return;
    }
    // qAbs makes reversed dates still show a positive count; "Processar" rejects that order
    // separately. The "00" mask pads to two digits, so 5 days shows "05 DIAS" and 45 shows "45
    // DIAS".
    lblDias->setText(formatFloat(QStringLiteral("00"), double(qAbs(saida.daysTo(previsao)))) + " DIAS");
}

void TfrmLancBloco::localizaViagem(bool searchOnMiss)
{
    qryViagem->close();
    qryViagem->setSql(QStringList{
        "select cadlote.codveiculo, cadveiculo.descricao, cadlote.CodFunc,ifnull( cadfunc.Apelido, cadfunc.nome)as "
        "nome, cadlote.codrota, cadrotavenda.descricao as rota from cadlote",
        "left join cadveiculo on cadlote.codveiculo = cadveiculo.codveiculo",
        "left join cadfunc on cadlote.codfunc = cadfunc.codfunc",
        "left join cadrotavenda on cadlote.codrota = cadrotavenda.CodRotaVenda",
        "where cadlote.codlote = " + SomenteNumeros(edtCodViagem->text()),
    });
    // If the query fails to open, the labels keep whatever they showed before.
    if (!qryViagem->open())
        return;
    if (!qryViagem->isEmpty()) {
        lblRota->setText(qryViagem->text(QStringLiteral("rota")));
        lblChefe->setText(qryViagem->text(QStringLiteral("nome")));
        lblVeiculo->setText(qryViagem->text(QStringLiteral("descricao")));
        return;
    }
    // On a miss, the labels go back to the placeholder captions set in buildDetalhes.
    lblRota->setText(QStringLiteral("Rota"));
    lblChefe->setText(QStringLiteral("Supervisor"));
    lblVeiculo->setText(QStringLiteral("Veículo"));
    if (!searchOnMiss)
        return;
    // The trip picked goes into "CÓD.VIAGEM", whose change shows its route, chief and vehicle.
    TfrmprocuraViagem::escolheViagem(
        this, [this](int codlote) { edtCodViagem->setText(QString::number(codlote)); });
}

void TfrmLancBloco::localizaKit()
{
    qryKit->close();
    // Reruns on every change of the kit code and updates only lblKit; "Inserir" repeats the same
    // query on its own.
    qryKit->setSql("select * from cadkit where codkit = " + SomenteNumeros(edtCodKit->text()));
    if (!qryKit->open())
        return;
    lblKit->setText(qryKit->isEmpty() ? QStringLiteral("Kit não localizado") : qryKit->text(QStringLiteral("descricao")));
}

// One row per trip and kit: its first pad (the lowest code), in the order the pads were made. A
// pad is its kit's first when no earlier pad of the same trip and kit passes the search; that test
// walks the (codviagem, codkit) index, so the first rows show at once where grouping every pad of
// the database took seconds, and the list is read by window like any other.
void TfrmLancBloco::abreBlocos()
{
    const QString texto = edtPesquisa->text();
    const auto busca = [&texto](const QString& pads) {
        // A pad matches the search when its trip code equals the digits passed through
        // SomenteNumeros, or when its description is like the text.
        return "(" + pads + ".codlote = " + SomenteNumeros(texto) + " or " + pads + ".descricao like " + sqlText(texto) + ")";
    };
    // "<=>" is MySQL's null-safe equality, so pads with no kit form one group per trip instead of
    // each counting as first.
    QString primeiro = "not exists (select 1 from cadbloco anterior where anterior.codviagem = cadbloco.codviagem"
                       " and anterior.codkit <=> cadbloco.codkit and anterior.codbloco < cadbloco.codbloco";
    if (!texto.isEmpty())
        primeiro += " and " + busca(QStringLiteral("anterior"));
    primeiro += ")";
    const QStringList sql{
        "select cadbloco.codkit, cadbloco.descricao, cadbloco.codviagem, ",
        "cadrotavenda.Descricao as rota, cadbloco.dtsaida, cadbloco.dtprevisao, cadbloco.totalkit, cadbloco.codbloco ",
        "from cadbloco",
        "inner join cadlote on cadbloco.codviagem = cadlote.codlote",
        "left join cadrotavenda on cadlote.codrota = cadrotavenda.CodRotaVenda",
        "where " + (texto.isEmpty() ? primeiro : busca(QStringLiteral("cadbloco")) + " and " + primeiro),
        "order by cadbloco.codbloco",
    };
    qryBlocos->close();
    qryBlocos->setSql(sql);
    // The number format is applied only after a successful open.
    if (qryBlocos->open())
        qryBlocos->setFloatFormat(QStringLiteral(",0.00;-,0.00"));
}

void TfrmLancBloco::modoEntrada(bool entering)
{
    // The kit code, "Inserir" and the generation grid are left out here, so they stay usable
    // outside entry mode too.
    for (QWidget* w : std::initializer_list<QWidget*>{edtCodViagem, edtQtdeKits, edtSaida, edtPrevisao})
        w->setEnabled(entering);
    btnNovo->setEnabled(!entering);
    btnCancelar->setEnabled(entering);
    btnProcessar->setEnabled(entering);
}

// ---------------------------------------------------------------- commands

void TfrmLancBloco::btnNovoClick()
{
    modoEntrada(true);
    // Entering also enables printing, which "Cancelar" turns off.
    btnImprimirParte1->setEnabled(true);
    btnImprimirParte2->setEnabled(true);
    PageControl1->setCurrentWidget(tabDetalhes);
    edtCodViagem->setFocus();
}

void TfrmLancBloco::btnCancelarClick()
{
    // Leaving entry mode clears nothing: the codes, dates and generation rows stay for the next
    // "Novo".
    modoEntrada(false);
    btnImprimirParte1->setEnabled(false);
    btnImprimirParte2->setEnabled(false);
}

void TfrmLancBloco::btnInserirClick()
{
    qryKit->close();
    qryKit->setSql("select * from cadkit where codkit = " + SomenteNumeros(edtCodKit->text()));
    // An unknown kit, or a failed query, adds no row and shows no message. The same kit can be
    // added twice as two rows.
    if (!qryKit->open() || qryKit->isEmpty())
        return;
    const int row = grdGeracao->rowCount();
    grdGeracao->insertRow(row);
    const QStringList values{edtCodKit->text(), qryKit->text(QStringLiteral("descricao")),
        QString::number(edtQtdeKits->value())};
    for (int c = 0; c < values.size(); ++c)
        grdGeracao->setItem(row, c, new QTableWidgetItem(values[c]));
}

void TfrmLancBloco::retirarKit()
{
    const int row = grdGeracao->currentRow();
    // currentRow is -1 when no row is selected, and then nothing is removed.
    if (row >= 0)
        grdGeracao->removeRow(row);
}

void TfrmLancBloco::btnProcessarClick()
{
    calculaDias();
    const QDate saida = parseDate(edtSaida->text());
    const QDate previsao = parseDate(edtPrevisao->text());
    // Each date must parse, and the error names the text that failed. The values taken above are
    // used only after this check passes.
    for (DbDateEdit* e : {edtSaida, edtPrevisao}) {
        if (!parseDate(e->text()).isValid()) {
            Messages::error(conversionErrorMessage(e->text(), true));
            return;
        }
    }
    // Equal dates are accepted; only a return date before the departure is refused.
    if (previsao < saida) {
        Messages::warning(QStringLiteral("Período de data inválido"), kAtencao);
        return;
    }
    if (vazioOuZero(edtCodViagem->text())) {
        aviso(QStringLiteral("Informe o código da viagem"));
        return;
    }
    if (vazioOuZero(edtQtdeKits->text())) {
        aviso(QStringLiteral("Informe a quantidade de blocos"));
        return;
    }
    // An empty optional ends the click with no message. This checks the kit in the code box, not
    // the kits in the grid rows.
    const std::optional<bool> kit
        = anyRow(qryEu, {"select * from cadkit where codkit = " + SomenteNumeros(edtCodKit->text())});
    if (!kit)
        return;
    if (!*kit) {
        aviso(QStringLiteral("Kit não localizado."));
        return;
    }
    if (edtQtdeKits->value() <= 0)
        return;
    const QString t = SomenteNumeros(edtCodViagem->text());
    const std::optional<bool> viagem = anyRow(qryEu, {"select * from cadlote where codlote = " + t});
    if (!viagem)
        return;
    if (!*viagem) {
        aviso(QStringLiteral("Informe o código da viagem"));
        return;
    }

    // The run takes the trip code as typed, while the existence checks use its SomenteNumeros
    // form. The rows come from the grid in display order.
    PadWrites::Run run{edtCodViagem->text(), saida, previsao, {}};
    for (int r = 0; r < grdGeracao->rowCount(); ++r)
        run.rows.append({grdGeracao->item(r, 0)->text(), grdGeracao->item(r, 1)->text(),
            grdGeracao->item(r, 2)->text().toInt()});
    const QString kits = PadWrites::kitCodes(run.rows);
    // When the grid is empty, "in (0)" keeps the SQL well formed.
    const QString linhas = kits.isEmpty() ? QStringLiteral("0") : kits;
    const QString linked = QStringLiteral("Já existe Blocos lançados no financeiro. Não posso gerar novamente");

    // The kits of the list are the ones whose pads this run replaces.
    const std::optional<bool> vinculados = anyRow(qryEu,
        {"select * from cadbloco where codviagem = " + t + " and codcli>0 and codkit in (" + linhas + ")"});
    if (!vinculados)
        return;
    if (*vinculados) {
        Messages::warning(linked, kAtencao);
        return;
    }
    const std::optional<bool> existentes
        = anyRow(qryEu, {"select * from cadbloco where codviagem = " + t + " and codkit in (" + linhas + ")"});
    if (!existentes)
        return;
    if (*existentes
        && !Messages::question(
            QStringLiteral("Já existe Blocos lançado para essa viagem, deseja Excluir para lançar novamente?"))) {
        // Declining leaves entry mode and shows the list without reloading it.
        modoEntrada(false);
        PageControl1->setCurrentWidget(tabListagem);
        return;
    }

    // The bar follows the pads written; the window repaints between batches, and nothing the user
    // does reaches it before the run ends.
    setEnabled(false);
    const PadWrites::Outcome outcome = PadWrites::generate(run, [this](int made, int total) {
        // qMax keeps the range at least 0..1, so a total of 0 doesn't turn the bar into a busy
        // indicator.
        ProgressBar1->setRange(0, qMax(1, total));
        ProgressBar1->setValue(made);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    setEnabled(true);
    // generate can report linked pads on its own, and gets the same warning as the check above.
    if (outcome == PadWrites::Outcome::Linked) {
        Messages::warning(linked, kAtencao);
        return;
    }
    // On failure the form stays in entry mode with its rows, so the user can try again.
    if (outcome == PadWrites::Outcome::Failed)
        return;

    // The list is reloaded so the newly written pads show before entry mode ends.
    abreBlocos();
    modoEntrada(false);
    PageControl1->setCurrentWidget(tabListagem);
}

// ---------------------------------------------------------------- printing

void TfrmLancBloco::btnImprimirParte1Click()
{
    // Printing needs an open list with a current record; otherwise nothing happens.
    if (!qryBlocos->isActive() || qryBlocos->recNo() < 0)
        return;
    const int modelo = Parameters::cadparametos(QStringLiteral("modelimpressao")).toInt();
    const PadListRow row = linhaSelecionada();
    // Only parameter values 1, 2 and 3 choose a report; any other value prints nothing.
    if (modelo == 1)
        TfrmRelKit(row).preview();
    else if (modelo == 2)
        TfrmContratoBrutos(row).preview();
    else if (modelo == 3)
        TfrmPrestacaoContas(row).preview();
}

PadListRow TfrmLancBloco::linhaSelecionada() const
{
    // Reads the current record of qryBlocos, the one highlighted in grdBlocos.
    return {qryBlocos->text(QStringLiteral("codviagem")), qryBlocos->text(QStringLiteral("codkit")),
        qryBlocos->text(QStringLiteral("descricao")), qryBlocos->text(QStringLiteral("rota"))};
}

void TfrmLancBloco::btnImprimirParte2Click()
{
    if (!qryBlocos->isActive() || qryBlocos->recNo() < 0)
        return;
    const int modelo = Parameters::cadparametos(QStringLiteral("modelimpressao")).toInt();
    if (modelo == 2) {
        aviso(QStringLiteral("Para o parâmetro de modelo impressão 2, só há a parte 1."));
        return;
    }
    // Only model 1 has a part 2; models other than 1 and 2 do nothing, with no message.
    if (modelo != 1)
        return;
    // Cancelling the prompt keeps numeroInicial_ from the previous click, because the member
    // persists between prints.
    if (const auto inicial = Messages::input(QStringLiteral("Número Inicial do KIT"), QStringLiteral("Informe:"),
            QStringLiteral("1")))
        numeroInicial_ = SomenteNumeros(*inicial).toInt();
    qryEu->close();
    qryEu->setSql(QStringList{
        "select count(*)as qt from cadbloco where codviagem = " + SomenteNumeros(qryBlocos->text(QStringLiteral("codviagem"))),
        " group by codviagem"});
    // qryEu is shared with the checks in "Processar"; it is reset and reopened here before use.
    if (!qryEu->open())
        return;
    if (const auto final_ = Messages::input(
            QStringLiteral("Número Final do KIT"), QStringLiteral("Informe:"), qryEu->text(QStringLiteral("qt"))))
        numeroFinal_ = SomenteNumeros(*final_).toInt();
    // For example, an initial 5 and a final 3 stop here with a warning.
    if (numeroFinal_ < numeroInicial_) {
        aviso(QStringLiteral("Número Inicial maior que o Final"));
        return;
    }
    // This test runs after the order check, so an initial 0 with a final of 0 or more reaches it.
    if (numeroInicial_ == 0) {
        aviso(QStringLiteral("Número Inicial ZERADO"));
        return;
    }
    // A slip of the keys (1 to 999999) would send a ream of paper to the printer.
    const qint64 folhas = qint64(numeroFinal_) - numeroInicial_ + 1;
    if (folhas > kFichasSemPerguntar
        && !Messages::question(QStringLiteral("Serão impressas %1 fichas de cadastro. Deseja continuar?").arg(folhas),
                               QStringLiteral("Atenção"), true))
        return;
    // The sheets carry the route of the selected pad row and are numbered from numeroInicial_ to
    // numeroFinal_.
    TextDocument fichas = fichasCadastro(qryBlocos->text(QStringLiteral("rota")), numeroInicial_, numeroFinal_);
    Preview::show(fichas);
}
