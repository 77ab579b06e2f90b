/*
 * Keeps, in one process-wide variable, the vehicle last taken. take moves vehicles between the two
 * statuses in a single transaction.
 */
#include "registry/VehiclePick.h"

#include "db/Transaction.h"
#include "db/Dataset.h"


namespace VehiclePick {

namespace {
int g_lastTaken = 0;
}

int lastTaken()
{
    return g_lastTaken;
}

void setLastTaken(int codveiculo)
{
    g_lastTaken = codveiculo;
}

bool take(int codveiculo)
{
    QStringList statements;
    // 0 means none was taken yet. With 7 last taken, take(9) sends 7 back and marks 9; calling
    // take(7) again only marks 7.
    if (g_lastTaken != codveiculo && g_lastTaken != 0)
        statements << "update cadveiculo set situacao = 'Na Empresa' where codveiculo = "
                + QString::number(g_lastTaken);
    statements << "update cadveiculo set situacao = 'Em Viajem' where codveiculo = " + QString::number(codveiculo);

    if (!Db::runInTransaction(statements))
        return false;
    // Updated only after the transaction succeeds, so a refusal leaves the previous vehicle as the
    // last taken one.
    g_lastTaken = codveiculo;
    return true;
}

TripVehicle fromRow(const Dataset& row)
{
    return {row.asInt(QStringLiteral("codveiculo")), row.text(QStringLiteral("placa")),
        row.asFloat(QStringLiteral("kilometragem"))};
}

}  // namespace VehiclePick
