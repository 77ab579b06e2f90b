#include "trips/TripWrites.h"

#include "db/SqlHelpers.h"
#include "db/Transaction.h"
#include "registry/VehiclePick.h"

#include <QSqlError>
#include <QSqlQuery>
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

bool putBack(Db::Work& unit, const QList<VehicleState>& vehicles)
{
    for (const VehicleState& v : vehicles)
        if (!unit.run("update cadveiculo set situacao = " + (v.before.isNull() ? QStringLiteral("null") : sqlText(v.before))
                + " where codveiculo = "
                + QString::number(v.codveiculo) + " and situacao = " + sqlText(v.now)))
            return false;
    return true;
}

// Locks the trip's pads until the transaction ends and counts those linked to a customer or with
// a payment: a desk linking one of them waits for this unit, or this unit sees its link.
bool lockPads(Db::Work& unit, const QString& codlote, int* linked)
{
    QSqlQuery q(unit.db());
    if (!unit.run(q, "select codbloco from cadbloco where codlote = " + codlote + " for update"))
        return false;
    if (!unit.run(q, "select count(*) from cadbloco b where b.codlote = " + codlote
                + " and (b.codcli > 0 or exists (select 1 from contasreceber r where r.codbloco = b.codbloco))"))
        return false;
    *linked = q.next() ? q.value(0).toInt() : 0;
    return true;
}

DeleteOutcome removeTrip(int codlote, const std::function<bool(Db::Work&, const QString&)>& more, int* linked)
{
    const QString t = QString::number(codlote);
    int found = 0;
    const bool ok = Db::runInTransaction([&](Db::Work& unit) {
        found = 0;
        if (!lockPads(unit, t, &found))
            return false;
        if (found > 0)
            return false;
        return more(unit, t) && unit.run("delete from cadlote where codlote = " + t);
    });
    if (linked)
        *linked = found;
    if (ok)
        return DeleteOutcome::Deleted;
    return found > 0 ? DeleteOutcome::Linked : DeleteOutcome::Failed;
}

}  // namespace

QString linkedPadsMessage(int pads)
{
    return QStringLiteral("A viagem tem %1 blocos vinculados a clientes e não pode ser excluída.").arg(pads);
}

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

DeleteOutcome deleteTrip(int codlote, int codveiculo, bool withPads, int* linked)
{
    const DeleteOutcome outcome = removeTrip(
        codlote,
        [&](Db::Work& unit, const QString& t) {
            if (withPads && !unit.run("delete from cadbloco where codlote = " + t))
                return false;
            return codveiculo <= 0 || unit.run(releaseVehicle(codveiculo, codlote));
        },
        linked);
    if (outcome == DeleteOutcome::Deleted && VehiclePick::lastTaken() == codveiculo)
        VehiclePick::setLastTaken(0);
    return outcome;
}

DeleteOutcome discardNewTrip(int codlote, const QList<VehicleState>& vehicles, int* linked)
{
    const DeleteOutcome outcome = removeTrip(
        codlote,
        [&](Db::Work& unit, const QString& t) {
            return unit.run("delete from cadblocoitens where codbloco in (select codbloco from cadbloco where codlote = " + t
                       + ")")
                && unit.run("delete from cadbloco where codlote = " + t)
                && unit.run("delete from clientekit where CodLote = " + t + " and status = 'A' and emcobranca = 'S'")
                && unit.run("delete from cadlotevendedor where codlote = " + t) && putBack(unit, vehicles);
        },
        linked);
    if (outcome == DeleteOutcome::Deleted)
        VehiclePick::setLastTaken(0);
    return outcome;
}

bool restoreVehicles(const QList<VehicleState>& vehicles, int own)
{
    if (!Db::runInTransaction([&](Db::Work& unit) { return putBack(unit, vehicles); }))
        return false;
    VehiclePick::setLastTaken(own);
    return true;
}

}  // namespace TripWrites
