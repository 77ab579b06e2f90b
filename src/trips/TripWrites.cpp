#include "trips/TripWrites.h"

#include "db/Transaction.h"
#include "registry/VehiclePick.h"

#include <QSqlError>
#include <QStringList>

namespace TripWrites {

namespace {

// A travelling vehicle goes back to the company unless another trip still on the road names it:
// one not concluded whose planned arrival has not passed. A vehicle someone set otherwise by hand
// ("Em casa") is left as it is.
QString releaseVehicle(int codveiculo, int codlote)
{
    const QString v = QString::number(codveiculo);
    return "update cadveiculo set situacao = 'Na Empresa' where codveiculo = " + v
        + " and situacao = 'Em Viajem' and not exists (select 1 from cadlote where cadlote.codveiculo = " + v
        + " and cadlote.codlote <> " + QString::number(codlote)
        + " and cadlote.dtconclusao is null and (cadlote.dtchegada is null or cadlote.dtchegada >= current_date))";
}

}  // namespace

bool together(const std::function<bool(QString* error)>& work)
{
    // The work posts datasets, which cannot be run again after a rollback: one attempt.
    const Db::TxResult result = Db::transact(
        [&](Db::Work& unit) {
            QString error;
            if (work(&error))
                return true;
            if (!error.isEmpty())
                unit.fail(QSqlError(QString(), error, QSqlError::StatementError));
            return false;
        },
        Db::connection(), 1);
    return result == Db::TxResult::Committed;
}

bool deleteTrip(int codlote, int codveiculo, bool withPads)
{
    QStringList statements;
    if (withPads)
        statements << "delete from cadbloco where codlote = " + QString::number(codlote);
    statements << "delete from cadlote where codlote = " + QString::number(codlote);
    if (codveiculo > 0)
        statements << releaseVehicle(codveiculo, codlote);
    if (!Db::runInTransaction(statements))
        return false;
    if (VehiclePick::lastTaken() == codveiculo)
        VehiclePick::setLastTaken(0);
    return true;
}

bool restoreVehicle(int codlote, int picked, int own)
{
    QStringList statements;
    if (picked > 0)
        statements << releaseVehicle(picked, codlote);
    if (own > 0)
        statements << "update cadveiculo set situacao = 'Em Viajem' where codveiculo = " + QString::number(own);
    if (!Db::runInTransaction(statements))
        return false;
    VehiclePick::setLastTaken(own);
    return true;
}

}  // namespace TripWrites
