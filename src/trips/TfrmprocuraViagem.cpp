/*
 * Builds the trip search on `SearchDialog`, with a radio group of the choices from `TripSearch`, a
 * departure period and the result columns. On every search, the query callback asks
 * `TripSearch::sql` for a statement made from the chosen choice, the typed text and both dates,
 * and then orders it by trip code. A new choice or a chosen day searches again. `escolheViagem`
 * opens the dialog over a caller and hands back the `codlote` picked.
 */
#include "trips/TfrmprocuraViagem.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "trips/TripSearch.h"
#include "ui/DbWidgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TfrmprocuraViagem::TfrmprocuraViagem(QWidget* parent)
    : SearchDialog(parent)
{
    setObjectName(QStringLiteral("frmprocuraViagem"));
    setWindowTitle(QStringLiteral("Procura de Viagem"));
    auto* caption = new QLabel(QStringLiteral("PESQUISAR"), Panel1);
    caption->setBuddy(Edit1);
    barLayout()->insertWidget(0, caption);

    QList<DbRadioGroup::Item> filtros;
    const QStringList captions = TripSearch::filterCaptions();
    // Each item's value is its caption's position, which is the number `TripSearch::sql` takes.
    // For example, the third caption, "Veículo", gives 2.
    for (int i = 0; i < captions.size(); ++i)
        filtros.append({captions[i], i});
    rgFiltrar = new DbRadioGroup(QStringLiteral("Filtrar por:"), filtros, 3);
    rgFiltrar->setObjectName(QStringLiteral("rgFiltrar"));
    rgFiltrar->setItemIndex(0);

    auto* periodo = new QGridLayout;
    auto* lblPeriodo = new QLabel(QStringLiteral("PERÍODO DE SAÍDA "));
    edtDataIni = new DbDateEdit;
    edtDataIni->setObjectName(QStringLiteral("edtDataIni"));
    edtDataFim = new DbDateEdit;
    edtDataFim->setObjectName(QStringLiteral("edtDataFim"));
    edtDataFim->setAccessibleName(QStringLiteral("PERÍODO DE SAÍDA até"));
    lblPeriodo->setBuddy(edtDataIni);
    periodo->addWidget(lblPeriodo, 0, 0, 1, 2);
    periodo->addWidget(edtDataIni, 1, 0);
    periodo->addWidget(edtDataFim, 1, 1);
    const QDate hoje = QDate::currentDate();
    // The default period runs from 120 days before today to today.
    edtDataIni->setText(formatDate(hoje.addDays(-120)));
    edtDataFim->setText(formatDate(hoje));

    auto* topo = new QHBoxLayout;
    topo->addWidget(rgFiltrar, 1);
    topo->addLayout(periodo);
    // The filter row goes above the grid. `Panel2`'s layout must be a `QVBoxLayout` for this cast
    // to hold.
    static_cast<QVBoxLayout*>(Panel2->layout())->insertLayout(0, topo);

    setColumns({
        {QStringLiteral("Código"), QStringLiteral("codlote"), {}, 60},
        {QStringLiteral("Viagem"), QStringLiteral("lote"), {}, 280},
        {QStringLiteral("Dt. Saída"), QStringLiteral("dtsaida"), {}, 85},
        {QStringLiteral("Dt. Chegada"), QStringLiteral("dtchegada"), {}, 85},
        {QStringLiteral("Cód. Representate"), QStringLiteral("CodFunc"), {}, 110},
        {QStringLiteral("Cód. Rota"), QStringLiteral("codrota"), {}, 70},
        {QStringLiteral("Cód. Veículo"), QStringLiteral("codveiculo"), {}, 80},
    });
    setQuery([this](const QString& typed) {
        // An index below zero, as with no choice made, falls to the first choice.
        return QStringList{TripSearch::sql(qMax(0, rgFiltrar->itemIndex()), typed, parseDate(edtDataIni->text()),
                               parseDate(edtDataFim->text())),
            QStringLiteral(" order by cadlote.codlote")};
    });
    connect(rgFiltrar, &DbRadioGroup::itemChosen, this, &SearchDialog::search);
    connect(edtDataIni, &DbDateEdit::dayChosen, this, &SearchDialog::search);
    connect(edtDataFim, &DbDateEdit::dayChosen, this, &SearchDialog::search);
    setInitialSearch({}, true);
    Edit1->setFocus();
    resize(820, 460);
}

bool TfrmprocuraViagem::escolheViagem(QWidget* opener, const std::function<void(int codlote)>& handOver)
{
    // The code handed over is read from the `codlote` column of the picked row, the same field the
    // first grid column shows.
    return pickCode<TfrmprocuraViagem>(opener, QStringLiteral("codlote"), handOver);
}
