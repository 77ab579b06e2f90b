#include "registry/VehiclePick.h"

#include "db/Database.h"
#include "db/Dataset.h"

#include <QSqlDatabase>
#include <QSqlError>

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
    if (g_lastTaken != codveiculo && g_lastTaken != 0)
        statements << "update cadveiculo set situacao = 'Na Empresa' where codveiculo = "
                + QString::number(g_lastTaken);
    statements << "update cadveiculo set situacao = 'Em Viajem' where codveiculo = " + QString::number(codveiculo);

    QSqlDatabase db = Db::connection();
    QString error;
    if (!db.transaction()) {
        Db::reportError(db.lastError().text());
        return false;
    }
    for (const QString& sql : statements) {
        if (!Db::exec(db, sql, &error)) {
            db.rollback();
            Db::reportError(error);
            return false;
        }
    }
    if (!db.commit()) {
        Db::reportError(db.lastError().text());
        db.rollback();
        return false;
    }
    g_lastTaken = codveiculo;
    return true;
}

TripVehicle fromRow(const Dataset& row)
{
    return {row.asInt(QStringLiteral("codveiculo")), row.text(QStringLiteral("placa")),
        row.asFloat(QStringLiteral("kilometragem"))};
}

}  // namespace VehiclePick
