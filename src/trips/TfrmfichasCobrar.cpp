/*
 * Lists pads that have a customer and left within a period, narrowed by a typed text, and makes a
 * double-clicked pad an open collection card (a `clientekit` row) of the trip and route given to
 * the constructor. `pesquisar` rebuilds and reopens `qryBlocos` on each Enter, filter change or
 * chosen day. `adicionarFicha` reads the grid's current row and, when that pad is already in an
 * open card, asks through `confirmaNovaCobranca` first. Both use the shared `qryEu`, closing it
 * before setting new SQL. `sair` runs the `closed` callback before closing, so the caller re-reads
 * its cards.
 */
#include "trips/TfrmfichasCobrar.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "db/Receivables.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/FormUtils.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The columns with a source in the search; the chief's code is the pad's own.
const QList<GridColumn> kColunas = {
    {"CÓD.VIAGEM", "CodLote", {}, 75},
    {"CÓD.ROTA", "codrota", {}, 65},
    {"ROTA", "Descricao", {}, 200},
    {"CÓD.BLOCO", "codbloco", {}, 70},
    {"FICHA", "numficha", {}, 50},
    {"CÓD.CLIENTE", "codcli", {}, 75},
    {"CLIENTE", "cliente", {}, 220},
    {"CÓD.VENDEDOR", "codfunc", {}, 85},
    {"VENDEDOR", "nome", {}, 180},
    {"CÓD.CHEFE", "codfuncchefe", {}, 70},
    {"CHEFE", "chefe", {}, 180},
};

// `pesquisar` compares the chosen caption against these texts, so a caption renamed here must be
// renamed there too. A caption it does not know falls to the customer filter, as "CLIENTE" does.
const QStringList kFiltros = {"CLIENTE", "VIAGEM", "REPRESENTATE", "ROTA"};

}  // namespace

TfrmfichasCobrar::TfrmfichasCobrar(int codlote, int codrota, std::function<void()> closed, QWidget* parent)
    : TfrmModelo(parent), codlote_(codlote), codrota_(codrota), closed_(std::move(closed))
{
    setObjectName(QStringLiteral("frmfichasCobrar"));
    setWindowTitle(QStringLiteral("Fichas a Cobrar / Repasse"));

    qryBlocos = new Dataset(this);
    qryBlocos->setObjectName(QStringLiteral("qryBlocos"));

    auto* bar = barLayout();
    auto* filtros = new QGridLayout;
    bar->addLayout(filtros);
    edtPesquisa = new QLineEdit;
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    setUpperCase(edtPesquisa);
    edtPesquisa->setMinimumWidth(260);
    keepEnter(edtPesquisa);
    auto* lblPesquisa = new QLabel(QStringLiteral("PESQUISAR"));
    lblPesquisa->setBuddy(edtPesquisa);
    filtros->addWidget(lblPesquisa, 0, 0);
    filtros->addWidget(edtPesquisa, 1, 0);
    filtros->addWidget(new QLabel(QStringLiteral("[ENTER]")), 1, 1);
    cbxFiltrar = new QComboBox;
    cbxFiltrar->setObjectName(QStringLiteral("cbxFiltrar"));
    cbxFiltrar->addItems(kFiltros);
    auto* lblFiltrar = new QLabel(QStringLiteral("FILTRAR POR"));
    lblFiltrar->setBuddy(cbxFiltrar);
    filtros->addWidget(lblFiltrar, 0, 2);
    filtros->addWidget(cbxFiltrar, 1, 2);
    edtDataIni = new DbDateEdit;
    edtDataIni->setObjectName(QStringLiteral("edtDataIni"));
    edtDataFim = new DbDateEdit;
    edtDataFim->setObjectName(QStringLiteral("edtDataFim"));
    edtDataFim->setAccessibleName(QStringLiteral("PERÍODO até"));
    auto* lblPeriodo = new QLabel(QStringLiteral("PERÍODO"));
    lblPeriodo->setBuddy(edtDataIni);
    filtros->addWidget(lblPeriodo, 0, 3);
    filtros->addWidget(edtDataIni, 1, 3);
    filtros->addWidget(edtDataFim, 1, 4);
    bar->addStretch(1);
    btnSair = new QPushButton(QStringLiteral("Sair [ESC]"), Panel1);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    bar->addWidget(btnSair);

    grdBlocos = new DataGrid;
    grdBlocos->setObjectName(QStringLiteral("grdBlocos"));
    grdBlocos->setAccessibleName(QStringLiteral("Blocos"));
    grdBlocos->setDataset(qryBlocos);
    grdBlocos->setColumns(kColunas);
    keepEnter(grdBlocos);
    auto* content = new QVBoxLayout(Panel2);
    content->addWidget(grdBlocos, 1);

    // The period starts 120 days before today and ends today. Both are kept as dd/MM/yyyy text,
    // which `pesquisar` parses back on each search.
    const QDate hoje = QDate::currentDate();
    edtDataIni->setText(hoje.addDays(-120).toString(QStringLiteral("dd/MM/yyyy")));
    edtDataFim->setText(hoje.toString(QStringLiteral("dd/MM/yyyy")));

    // These connections are made after the combo is filled and the dates are set, so the grid
    // stays empty until the first Enter, filter change or chosen day.
    connect(edtPesquisa, &QLineEdit::returnPressed, this, &TfrmfichasCobrar::pesquisar);
    connect(cbxFiltrar, &QComboBox::currentIndexChanged, this, &TfrmfichasCobrar::pesquisar);
    connect(edtDataIni, &DbDateEdit::dayChosen, this, &TfrmfichasCobrar::pesquisar);
    connect(edtDataFim, &DbDateEdit::dayChosen, this, &TfrmfichasCobrar::pesquisar);
    connect(grdBlocos, &DataGrid::rowDoubleClicked, this, &TfrmfichasCobrar::adicionarFicha);
    connect(btnSair, &QPushButton::clicked, this, &TfrmfichasCobrar::sair);
    // Esc presses "Sair", so leaving with Esc also runs the `closed` callback.
    functionKeys().map(Qt::Key_Escape, btnSair);
    resize(980, 480);
}

void TfrmfichasCobrar::pesquisar()
{
    const QString texto = edtPesquisa->text();
    const QString filtro = cbxFiltrar->currentText();
    QString linha;
    // Only one condition is added, and it starts with " and" so it can follow the fixed where
    // clause. For example, "ROTA" with "SUL" typed matches routes whose description is like the
    // `sqlLike` form of "SUL".
    if (filtro == "VIAGEM")
        linha = " and  cadbloco.codlote = " + SomenteNumeros(texto);
    else if (filtro == "REPRESENTATE")
        linha = " and  cadfunc.nome like " + sqlLike(texto);
    else if (filtro == "ROTA")
        linha = " and  cadrotavenda.Descricao like " + sqlLike(texto);
    else
        linha = " and cadcliente.cliente like " + sqlLike(texto);
    // The whole statement is rebuilt each time, so the filter line and the period always come from
    // what the boxes hold now. Inner joins drop a pad whose seller, customer, trip or route row is
    // missing. The chief is a left join, so a pad with no chief still shows, with an empty CHEFE
    // column. `between` includes both days.
    qryBlocos->close();
    // The chief's name is given its own column name: two columns called "nome" would read as one.
    qryBlocos->setSql(QStringList {
        "select cadbloco.codbloco, cadbloco.CodLote, cadlote.codrota, cadrotavenda.Descricao,",
        "cadbloco.numficha, cadbloco.codcli, cadcliente.cliente, cadbloco.totalkit,",
        "cadbloco.dtsaida,cadbloco.dtprevisao, cadbloco.codfunc, cadfunc.nome,",
        "cadbloco.codfuncchefe, cadf.nome as chefe from cadbloco",
        "inner join cadfunc on cadbloco.codfunc = cadfunc.codfunc",
        "left join cadfunc cadf on cadbloco.codfuncchefe = cadf.codfunc",
        "inner join cadcliente on cadbloco.codcli = cadcliente.codcli",
        "inner join cadlote on cadbloco.CodLote = cadlote.codlote",
        "inner join cadrotavenda on cadlote.codrota = cadrotavenda.CodRotaVenda",
        "where cadbloco.codcli is not null",
        linha,
        "and cadbloco.dtsaida between " + sqlDate(parseDate(edtDataIni->text())),
        " and " + sqlDate(parseDate(edtDataFim->text())),
        "order by cadbloco.dtsaida",
    });
    qryBlocos->open();
}

void TfrmfichasCobrar::adicionarFicha()
{
    // Nothing happens before a first search, on an empty result, or when no row is current.
    if (!qryBlocos->isActive() || qryBlocos->isEmpty() || qryBlocos->recNo() < 0)
        return;
    // The card is written only when the pad is in no open card, or when the user agrees to add it
    // again.
    if (!confirmaNovaCobranca())
        return;
    qryEu->close();
    // The pad's kit value comes from the database as it is: bound, never re-read from text.
    qryEu->setSql(QStringList {
        "insert into clientekit set",
        "codbloco = " + SomenteNumeros(qryBlocos->text(QStringLiteral("codbloco"))),
        ",codcli = " + SomenteNumeros(qryBlocos->text(QStringLiteral("codcli"))),
        ",codrepresentante = " + SomenteNumeros(qryBlocos->text(QStringLiteral("codfunc"))),
        // A pad already collected carries what it still owes (its open remainder); one never
        // collected, its kit value.
        ",vlrepasse = (select if(count(*) = 0, :vlrepasse, ifnull(sum(if(r.dtquitacao is null, r.vlliq, 0)), 0))"
        " from contasreceber r where r.codbloco = " + SomenteNumeros(qryBlocos->text(QStringLiteral("codbloco"))) + " and "
            + Receivables::isPadRow(QStringLiteral("r")) + " and " + Receivables::isActive(QStringLiteral("r")) + ")",
        ",codusur = " + SomenteNumeros(Session::CodUsuarioLogado),
        ",usuario = " + sqlText(Session::LoginUsuarioLogado),
        ",numficha = " + SomenteNumeros(qryBlocos->text(QStringLiteral("numficha"))),
        ",codrotavenda = " + QString::number(codrota_),
        ",codlote = " + QString::number(codlote_),
        ",dtaberto = current_date",
        ",emcobranca = 'S'",
        ",status = 'A'",
    });
    // `totalkit` is used only when the pad has no matching receivable rows. For example, a kit of
    // 120.00 with no rows gives 120.00. The same kit with rows of 40.00 unpaid and 40.00 settled
    // gives 40.00. If every row is settled, it gives 0.
    qryEu->setParam(QStringLiteral(":vlrepasse"), qryBlocos->value(QStringLiteral("totalkit")));
    const bool written = qryEu->execSql();
    // The bound value is dropped so the next statement run through `qryEu`, such as the check in
    // `confirmaNovaCobranca`, does not carry `:vlrepasse`.
    qryEu->clearParams();
    // When the insert fails, the list and its current row stay as they were.
    if (written)
        pesquisar();
}

bool TfrmfichasCobrar::confirmaNovaCobranca()
{
    // A pad already in an open card would be collected twice from the same customer.
    qryEu->close();
    // `distinct` with `order by` lists each trip once, in ascending code. A pad open in the cards
    // of trips 7, 3 and 7 is reported as "3, 7".
    qryEu->setSql("select distinct CodLote from clientekit where codbloco = "
        + SomenteNumeros(qryBlocos->text(QStringLiteral("codbloco")))
        + " and status = 'A' and emcobranca = 'S' order by CodLote");
    // A failed read returns false, the same as a refusal, so nothing is inserted.
    if (!qryEu->open())
        return false;
    QStringList viagens;
    for (qryEu->first(); !qryEu->eof(); qryEu->next())
        viagens << qryEu->text(QStringLiteral("CodLote"));
    qryEu->close();
    // A pad in no open card is added without asking.
    if (viagens.isEmpty())
        return true;
    return Messages::question(QStringLiteral("O bloco %1 já está em cobrança na viagem %2. Deseja adicioná-lo novamente?")
                                  .arg(qryBlocos->text(QStringLiteral("numficha")), viagens.join(QStringLiteral(", "))));
}

void TfrmfichasCobrar::sair()
{
    // The callback may be empty. It runs before `close` so the trip screen re-reads its cards
    // while this screen is still open.
    if (closed_)
        closed_();
    close();
}
