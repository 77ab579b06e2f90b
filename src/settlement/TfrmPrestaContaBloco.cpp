/*
 * Lists the trips whose departure date falls in a chosen period, optionally narrowed to one chief,
 * and opens the settlement screen for the trip picked. The constructor fills the chief list,
 * presets the period to the last 120 days and runs the search once. After that, Pesquisar, a new
 * date or a new chief all rerun pesquisar, which rebuilds the whole query from the three filters.
 * A double-click or Enter on the grid calls abrirPrestacao, which turns the current row into a
 * SettlementTrip and runs TfrmPrestaContasDireto modally on it.
 */
#include "settlement/TfrmPrestaContaBloco.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "db/SqlHelpers.h"
#include "settlement/SettlementTrip.h"
#include "settlement/TfrmPrestaContasDireto.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/Messages.h"
#include "ui/RecordPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each field name must match a column or alias in pesquisar's select. "descricao_1" only exists
// because pesquisar renames the vehicle's description to that alias.
const QList<GridColumn> kColunas = {
    {"CÓDIGO", "codlote", {}, 60},
    {"VIAGEM", "lote", {}, 220},
    {"DT.LANÇAMENTO", "datalote", {}, 95},
    {"ROTA", "Descricao", {}, 160},
    {"VEÍCULO", "descricao_1", {}, 120},
    {"PLACA", "placa", {}, 80},
    {"SAÍDA", "dtsaida", {}, 85},
    {"CHEGADA", "dtchegada", {}, 85},
    {"FECHAMENTO", "dtfechamento", {}, 95},
};

// The chiefs that may be chosen, by nickname (by name when the nickname is empty), after the row
// of all chiefs.
const QStringList kListaRep = {
    "select  codfunc, if(LENGTH(ifnull(apelido,0))=1,nome,apelido) Funcionario ",
    ",if(LENGTH(ifnull(apelido,0))=1,nome,apelido) Nome",
    "from cadfunc",
    "where recebecomissao='S'",
    "union",
    "select 0 codfunc, '<< TODOS >>' Funcionario, '<< TODOS >>' Nome",
    "order by Funcionario",
};

}  // namespace

TfrmPrestaContaBloco::TfrmPrestaContaBloco(QWidget* parent)
    : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmPrestaContaBloco"));
    setWindowTitle(QStringLiteral("Prestação de Contas da Viagem"));

    qryListaRep = new Dataset(this);
    qryListaRep->setObjectName(QStringLiteral("qryListaRep"));
    qryListaViagem = new Dataset(this);
    qryListaViagem->setObjectName(QStringLiteral("qryListaViagem"));

    btnPesquisar = new QPushButton(QStringLiteral("Pesquisar"), Panel1);
    btnPesquisar->setObjectName(QStringLiteral("btnPesquisar"));
    btnSair = new QPushButton(QStringLiteral("Fecha&r [ESC]"), Panel1);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    barLayout()->addWidget(btnPesquisar);
    barLayout()->addStretch(1);
    barLayout()->addWidget(btnSair);
    functionKeys().map(Qt::Key_Escape, btnSair);

    auto* layout = new QVBoxLayout(Panel2);
    auto* filtros = new QGridLayout;
    layout->addLayout(filtros);
    DBLookupComboBox1 = new DbLookupCombo;
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setMinimumWidth(240);
    placeWithCaption(filtros, QStringLiteral("CHEFE"), DBLookupComboBox1, 0, 0);
    dt1 = new DbDateEdit;
    dt1->setObjectName(QStringLiteral("dt1"));
    dt2 = new DbDateEdit;
    dt2->setObjectName(QStringLiteral("dt2"));
    dt2->setAccessibleName(QStringLiteral("PERÍODO DA VIAGEM até"));
    placeWithCaption(filtros, QStringLiteral("PERÍODO DA VIAGEM"), dt1, 0, 1);
    placeWithCaption(filtros, {}, dt2, 0, 2);
    filtros->setColumnStretch(3, 1);

    DBGrid1 = new DataGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Viagens"));
    DBGrid1->setDataset(qryListaViagem);
    DBGrid1->setColumns(kColunas);
    keepEnter(DBGrid1);
    layout->addWidget(DBGrid1, 1);

    connect(btnPesquisar, &QPushButton::clicked, this, &TfrmPrestaContaBloco::pesquisar);
    connect(btnSair, &QPushButton::clicked, this, &QWidget::close);
    connect(dt1, &DbDateEdit::dayChosen, this, &TfrmPrestaContaBloco::pesquisar);
    connect(dt2, &DbDateEdit::dayChosen, this, &TfrmPrestaContaBloco::pesquisar);
    connect(DBLookupComboBox1, &DbLookupCombo::keyChosen, this, &TfrmPrestaContaBloco::pesquisar);
    connect(DBGrid1, &DataGrid::rowDoubleClicked, this, &TfrmPrestaContaBloco::abrirPrestacao);
    connect(DBGrid1, &DataGrid::enterPressed, this, &TfrmPrestaContaBloco::abrirPrestacao);

    // The list is opened and moved to its first row before the combo is bound. The key selected at
    // start is whichever row "order by Funcionario" puts first, and the first search runs with
    // that chief.
    qryListaRep->setSql(kListaRep);
    qryListaRep->open();
    qryListaRep->first();
    DBLookupComboBox1->setList(qryListaRep, QStringLiteral("codfunc"), QStringLiteral("Funcionario"));
    DBLookupComboBox1->selectKey(qryListaRep->value(QStringLiteral("codfunc")));
    rereadOnClick(DBLookupComboBox1, qryListaRep);

    const QDate hoje = QDate::currentDate();
    // The period covers 121 days, today included, because the between in pesquisar keeps both
    // ends.
    dt1->setText(formatDate(hoje.addDays(-120)));
    dt2->setText(formatDate(hoje));
    // The dates were just written by formatDate, so this first search passes the date check.
    pesquisar();
    resize(1060, 560);
}

void TfrmPrestaContaBloco::pesquisar()
{
    // The list is closed before the dates are checked. When a date is refused, the grid stays
    // empty, and Enter or a double-click then reports "Não existem registros".
    qryListaViagem->close();
    QStringList sql = {
        "select cadlote.codlote,cadlote.codrota,  cadlote.lote, cadlote.datalote, ",
        // The vehicle's description has the route's column name: it is told apart as descricao_1.
        " cadrotavenda.Descricao,cadveiculo.descricao descricao_1, cadlote.placa, ",
        " cadlote.dtsaida, cadlote.dtchegada, cadlote.dtfechamento, cadlote.qtkits , cadlote.CodFunc, ",
        " if(LENGTH(ifnull(apelido,0))=1,nome,apelido) Funcionario",
        " from cadlote, cadrotavenda, cadveiculo, cadfunc ",
        " where cadlote.codveiculo = cadveiculo.codveiculo  ",
        " and cadlote.CodFunc = cadfunc.codfunc ",
        " and cadlote.codrota = cadrotavenda.CodRotaVenda ",
    };
    const int chefe = DBLookupComboBox1->selectedKey().toInt();
    if (chefe > 0)
        sql << " and cadfunc.codfunc = " + QString::number(chefe);
    const QDate de = parseDate(dt1->text());
    const QDate ate = parseDate(dt2->text());
    if (!de.isValid() || !ate.isValid()) {
        // The message names the start date when it is the one that failed, and also when both
        // failed. Otherwise it names the end date.
        Messages::error(conversionErrorMessage(de.isValid() ? dt2->text() : dt1->text(), true));
        return;
    }
    // Both dates go into the SQL as unquoted eight-digit yyyyMMdd numbers.
    sql << " and cadlote.dtsaida between " + de.toString(QStringLiteral("yyyyMMdd")) + " and "
            + ate.toString(QStringLiteral("yyyyMMdd"));
    qryListaViagem->setSql(sql);
    qryListaViagem->open();
}

void TfrmPrestaContaBloco::abrirPrestacao()
{
    if (!qryListaViagem->isActive() || qryListaViagem->isEmpty()) {
        Messages::warning(QStringLiteral("Não existem registros"));
        return;
    }
    // The trip is copied from whichever row is current when this runs, so the dialog does not
    // follow later moves in the list.
    QPointer<TfrmPrestaContasDireto> prestacao =
        new TfrmPrestaContasDireto(SettlementTrip::fromRow(*qryListaViagem), this);
    prestacao->exec();
}

bool TfrmPrestaContaBloco::screenKeyPress(QKeyEvent* event)
{
    // Enter on an empty list says so; on a row the grid opens it.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // This fires only when the list is closed or empty. With rows present it returns false and
    // leaves Enter to the grid's enterPressed connection, which opens the row.
    if (enter && DBGrid1->hasFocus() && (!qryListaViagem->isActive() || qryListaViagem->isEmpty())) {
        abrirPrestacao();
        return true;
    }
    return false;
}
