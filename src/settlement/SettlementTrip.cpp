/*
 * Builds the settled trip from a row of the selection list and sets up what the screen's tabs
 * share. The context owns the parameters dataset, and every tab keeps a reference to the context,
 * so the context must outlive the tabs.
 */
#include "settlement/SettlementTrip.h"

#include "db/Dataset.h"
#include "db/Text.h"

SettlementTrip SettlementTrip::fromRow(const Dataset& row)
{
    SettlementTrip t;
    t.codlote = row.asInt(QStringLiteral("codlote"));
    t.codfunc = row.asInt(QStringLiteral("CodFunc"));
    t.codrota = row.asInt(QStringLiteral("codrota"));
    t.lote = row.text(QStringLiteral("lote"));
    t.rota = row.text(QStringLiteral("Descricao"));
    // The vehicle's description is read from the row's second description column, named
    // descricao_1.
    t.veiculo = row.text(QStringLiteral("descricao_1"));
    t.placa = row.text(QStringLiteral("placa"));
    t.funcionario = row.text(QStringLiteral("Funcionario"));
    t.dtsaida = row.asDate(QStringLiteral("dtsaida"));
    t.dtchegada = row.asDate(QStringLiteral("dtchegada"));
    return t;
}

QString SettlementTrip::code() const { return SomenteNumeros(QString::number(codlote)); }

SettlementContext::SettlementContext(const SettlementTrip& trip, QObject* parent)
    : QObject(parent)
    , qryparametros(new Dataset(this))
    , trip_(trip)
{
    qryparametros->setObjectName(QStringLiteral("qryparametros"));
}

SettlementTab::SettlementTab(SettlementContext& context, QWidget* parent)
    : QWidget(parent)
    , ctx(context)
{
}
