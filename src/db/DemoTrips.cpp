#include "db/DemoData.h"
#include "db/DemoSupport.h"

#include "db/SqlHelpers.h"

#include <QDate>
#include <QSqlQuery>
#include <QVariant>

namespace DemoData {

namespace {

struct Route {
    int codrota;
    QString descricao;
    int chefe;
    int veiculo;  // the chief's own vehicle, 0 when none
    QString placa;
    double km;
};

const char* kNotes[] = {"SAIDA AS 5H DA EMPRESA", "LEVAR TALOES EXTRAS", "", "COBRAR FICHAS ATRASADAS",
                        "ABASTECER NA SAIDA", ""};

}  // namespace

// Trips run along each route one after another, 25 days apart, each 20 days on the road; the
// latest of every route is on the road now. The chief of the route heads them in his vehicle;
// the sellers of the route (three a route, from those who head none) go along.
bool fillTrips(QSqlDatabase& db, int scale, QString* error)
{
    const QDate today = QDate::currentDate();
    // The vehicles' papers, so the trip screen warns only where it should.
    if (!run(db, "update cadveiculo set dtseguroinicio = " + sqlDate(today.addDays(-165)) + ", dtsegurofim = "
                     + sqlDate(today.addDays(200)) + ", dtvencimentodoc = " + sqlDate(today.addDays(90))
                     + ", kilometragem = 40000 + 7919 * codveiculo % 50000 where dtsegurofim is null",
            error))
        return false;

    QList<Route> routes;
    QSqlQuery q(db);
    if (!q.exec("select r.CodRotaVenda, r.Descricao, r.CodVendedor, ifnull(v.codveiculo, 0), v.placa,"
                " ifnull(v.kilometragem, 0) from cadrotavenda r left join cadfunc f on f.codfunc = r.CodVendedor"
                " left join cadveiculo v on v.codveiculo = f.codveiculo order by r.CodRotaVenda")) {
        *error = q.lastError().databaseText();
        return false;
    }
    while (q.next())
        routes.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt(),
            q.value(4).toString(), q.value(5).toDouble()});
    if (routes.isEmpty())
        return true;

    QList<int> sellers;
    if (!q.exec("select codfunc from cadfunc where ativo = 'S' and codfunc not in"
                " (select CodVendedor from cadrotavenda where CodVendedor is not null) order by codfunc")) {
        *error = q.lastError().databaseText();
        return false;
    }
    while (q.next())
        sellers << q.value(0).toInt();

    // Older trips first, so codes grow with the departure date.
    const int perRoute = 4 * scale;
    // Trips of a route leave 25 days apart while that fits in ten years; a larger history packs
    // them closer so that every date stays a real one. Only the newest is still on the road.
    const qint64 stepHundredths = qMin<qint64>(2500, 365000 / perRoute);
    BatchInsert trips(db, "insert into cadlote (lote, datalote, CodFunc, CodVendedor, codrota, codveiculo, placa,"
                          " kmveiculoinicial, dtsaida, dtchegada, obs, codfilial) values ");
    for (int n = perRoute - 1; n >= 0; --n) {
        for (int r = 0; r < routes.size(); ++r) {
            const Route& route = routes[r];
            const qint64 back = n == 0 ? 0 : 25 + (n - 1) * stepHundredths / 100;
            const QDate saida = today.addDays(-5 - back - r);
            const double km = qMax(0.0, route.km - 1400.0 * n);
            const QString row = QStringLiteral("(%1, %2, %3, %3, %4, %5, %6, %7, %8, %9, %10, 1)")
                                    .arg(sqlText(route.descricao), sqlDate(saida.addDays(-2)))
                                    .arg(route.chefe)
                                    .arg(route.codrota)
                                    .arg(route.veiculo > 0 ? QString::number(route.veiculo) : QStringLiteral("null"),
                                        route.veiculo > 0 ? sqlText(route.placa) : QStringLiteral("null"))
                                    .arg(km, 0, 'f', 2)
                                    .arg(sqlDate(saida), sqlDate(saida.addDays(20)),
                                        sqlText(QString::fromLatin1(kNotes[(n + r) % int(std::size(kNotes))])));
            if (!trips.add(row, error))
                return false;
        }
    }
    if (!trips.flush(error))
        return false;

    // Each route's sellers go on every trip of the route.
    for (int r = 0; r < routes.size(); ++r) {
        for (int i = 0; i < 3 && r * 3 + i < sellers.size(); ++i) {
            if (!run(db, QStringLiteral("insert into cadlotevendedor (codlote, codfunc) select codlote, %1 from cadlote"
                                        " where codrota = %2")
                             .arg(sellers[r * 3 + i])
                             .arg(routes[r].codrota),
                    error))
                return false;
        }
    }
    // The trips on the road now hold their vehicles.
    return run(db, "update cadveiculo set situacao = 'Em Viajem' where codveiculo in (select codveiculo from cadlote"
                   " where dtconclusao is null and dtchegada >= current_date)",
        error);
}

// Collection cards: the trip on the road of each route collects for the pads its route placed
// with customers on earlier trips, their kit value still to collect. Runs once the pads exist and
// were linked to customers.
bool fillTripCards(QSqlDatabase& db, int scale, QString* error)
{
    Q_UNUSED(scale);
    return run(db,
        "insert into clientekit (codbloco, codcli, codrepresentante, vlrepasse, codusur, usuario, numficha,"
        " CodRotaVenda, CodLote, DtAberto, emCobranca, status)"
        " select b.codbloco, b.codcli, b.codfunc, b.totalkit, 1, 'ADMIN', b.numficha, atual.codrota, atual.codlote,"
        " atual.dtsaida, 'S', 'A'"
        " from cadbloco b join cadlote origem on origem.codlote = b.codlote"
        " join cadlote atual on atual.codrota = origem.codrota and atual.dtchegada >= current_date"
        " and atual.dtconclusao is null and atual.codlote <> origem.codlote"
        " join cadcliente c on c.codcli = b.codcli"
        " where b.codcli > 0 and b.codlote in (select max(codlote) from cadlote where dtchegada < current_date"
        " group by codrota)",
        error);
}

}  // namespace DemoData
