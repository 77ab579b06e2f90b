#include "db/DemoData.h"
#include "db/DemoSupport.h"

#include "db/SqlHelpers.h"

#include <QDate>
#include <cmath>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QVariant>

namespace DemoData {

namespace {

struct Trip {
    int codlote, codrota, chefe;
    QDate saida, volta;
    QList<int> sellers;
};

struct Customer {
    int codcli;
    QString codintcli;
};

bool scalarInt(QSqlDatabase& db, const QString& sql, int* out, QString* error)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        *error = q.lastError().databaseText() + "\n" + sql;
        return false;
    }
    *out = q.value(0).toInt();
    return true;
}

QString money(double v) { return QString::number(v, 'f', 2); }

}  // namespace

namespace {

// Settled pads for the trips that came back, when no pad was made and settled before: each seller
// of a trip left four pads with customers, each sold in part (what was sold and what came back
// make up the kit) and partly paid at settlement.
bool makePads(QSqlDatabase& db, QString* error)
{
    QSqlQuery q(db);
    QList<Trip> trips;
    if (!q.exec("select codlote, codrota, CodFunc, dtsaida, dtchegada from cadlote where dtchegada < current_date"
                " order by codlote")) {
        *error = q.lastError().databaseText();
        return false;
    }
    while (q.next())
        trips.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toDate(), q.value(4).toDate(), {}});
    for (Trip& t : trips) {
        if (!q.exec(QStringLiteral("select codfunc from cadlotevendedor where codlote = %1 order by codfunc").arg(t.codlote))) {
            *error = q.lastError().databaseText();
            return false;
        }
        while (q.next())
            t.sellers << q.value(0).toInt();
    }
    QList<Customer> customers;
    if (!q.exec("select codcli, codintcli from cadcliente order by codcli limit 5000")) {
        *error = q.lastError().databaseText();
        return false;
    }
    while (q.next())
        customers.append({q.value(0).toInt(), q.value(1).toString()});
    if (trips.isEmpty() || customers.isEmpty())
        return true;

    QRandomGenerator rng(61);
    BatchInsert pads(db, "insert into cadbloco (descricao, codviagem, codlote, numficha, dtsaida, dtprevisao, codusur, usuario,"
                         " totalkit, vltotal, qtkits, codcli, codfunc, codfuncchefe, vlrepasse, perccomissao, vlcomissao,"
                         " qtvendida, vlvendido, qtdevolvida, vldevolucao, qtpecastrocadas, codrota, dtvolta, vlkits,"
                         " vlkitsms, vlrecebido, vldepositado, vlemmaos, totaldespesas, diastrabalhados, vldiaria,"
                         " vlrepassado, qtpecasdefeitos, vlpecastrocadas, vlpecasdefeitos, dtprestacaodecontas, ativo)"
                         " values ");
    for (const Trip& t : trips) {
        for (int codfunc : t.sellers) {
            for (int ficha = 1; ficha <= 4; ++ficha) {
                const Customer& c = customers[rng.bounded(int(customers.size()))];
                const double kit = 300 + 10 * rng.bounded(36);
                // In whole cents, so what was paid and what remains add up to what was sold.
                const double vendido = std::round(kit * (40 + rng.bounded(50))) / 100.0;
                const double recebido = std::round(vendido * (30 + rng.bounded(50))) / 100.0;
                const double devolvido = kit - vendido;
                const int pecas = 20 + rng.bounded(10);
                const QString row =
                    QStringLiteral("('KIT CAMA MESA E BANHO', %1, %1, %2, %3, %4, 1, 'ADMIN', %5, %6, 1, %7, %8, %9, %10,"
                                   " 10.0000, %11, %12, %13, %14, %15, %16, %17, %18, %5, %19, %20, 0, 0, %21, %22, 40.00,"
                                   " %23, %24, %25, %26, %18, 'S')")
                        .arg(t.codlote)
                        .arg(ficha)
                        .arg(sqlDate(t.saida), sqlDate(t.saida.addDays(20)), money(kit), money(kit))
                        .arg(c.codcli)
                        .arg(codfunc)
                        .arg(t.chefe)
                        .arg(money(vendido - recebido), money(vendido * 0.10))
                        .arg(pecas * vendido / kit, 0, 'f', 4)
                        .arg(money(vendido), QString::number(pecas * devolvido / kit, 'f', 4), money(devolvido))
                        .arg(rng.bounded(3))
                        .arg(t.codrota)
                        .arg(sqlDate(t.volta), money(kit * 0.55), money(recebido), money(rng.bounded(60, 180)))
                        .arg(rng.bounded(15, 21))
                        .arg(money(recebido))
                        .arg(rng.bounded(2))
                        .arg(money(rng.bounded(0, 40)), money(rng.bounded(0, 20)));
                if (!pads.add(row, error))
                    return false;
            }
        }
    }
    return pads.flush(error);
}

}  // namespace

// What the finance screens read, on top of the settled pads: the pads of the trips that came back
// (made here only when none was settled), their routes and dates, the receivables of each settled
// pad (the part paid at settlement, settled on the return day, and the remainder due a month
// later: those due more than twenty days ago mostly paid since, the others overdue or not yet
// due) and the customers' kits of all but the last trip of each route (the last one's cards come
// from fillTripCards). Pads that already have receivables or kits are left alone, so nothing is
// doubled when the settlement's own demo makes them.
bool fillFinance(QSqlDatabase& db, int scale, QString* error)
{
    Q_UNUSED(scale);
    int linked = 0;
    if (!scalarInt(db, "select count(*) from cadbloco where codcli > 0", &linked, error))
        return false;
    if (linked == 0 && !makePads(db, error))
        return false;

    // A settled pad carries its trip's route and dates.
    if (!run(db, "update cadbloco b join cadlote l on l.codlote = b.codlote set b.codrota = ifnull(b.codrota, l.codrota),"
                 " b.dtsaida = ifnull(b.dtsaida, l.dtsaida), b.dtvolta = ifnull(b.dtvolta, l.dtchegada)"
                 " where b.codcli > 0 and (b.codrota is null or b.dtsaida is null or b.dtvolta is null)",
            error))
        return false;

    const QDate today = QDate::currentDate();
    const QString pago = "ifnull(p.vlrecebido, ifnull(p.vlvendido, 0) - ifnull(p.vlrepasse, 0))";
    const QString vencimento = "date_add(p.dtvolta, interval 1 month)";
    const QString quitado = vencimento + " < " + sqlDate(today.addDays(-20)) + " and p.codbloco % 5 <> 0";
    // Both parts of every pad in one statement, so the check for receivables already there sees the
    // pads as they were before it.
    if (!run(db,
            "insert into contasreceber (codcli, codintcli, codfunc, codvendedor, codchefe, CodLote, codbloco, numficha,"
            " dtlancamento, dtfaturamento, codusur, Usuario, ativo, CodFilial, moeda, vlliq, vltotal, dtvencimento,"
            " dtquitacao, codusurbaixa, historico)"
            " select p.codcli, c.codintcli, p.codfunc, p.codfunc, p.codfuncchefe, p.codlote, p.codbloco, p.numficha,"
            " p.dtvolta, p.dtvolta, 1, 'ADMIN', 'S', 1, 1,"
            " if(k.parte = 1, " + pago + ", p.vlrepasse), if(k.parte = 1, " + pago + ", p.vlrepasse),"
            " if(k.parte = 1, p.dtvolta, " + vencimento + "),"
            " if(k.parte = 1, p.dtvolta, if(" + quitado + ", date_add(" + vencimento + ", interval p.codbloco % 9 day), null)),"
            " if(k.parte = 1 or " + quitado + ", 1, null),"
            " if(k.parte = 1, 'PAGAMENTO NA PRESTACAO DE CONTAS', 'SALDO DO BLOCO')"
            " from cadbloco p join cadcliente c on c.codcli = p.codcli"
            " join (select 1 parte union all select 2) k"
            " where p.codcli > 0 and p.dtvolta < current_date"
            " and not exists (select 1 from contasreceber r where r.codbloco = p.codbloco)"
            " and ((k.parte = 1 and " + pago + " > 0) or (k.parte = 2 and p.vlrepasse > 0))",
            error))
        return false;
    // The customers' kits of every trip but the last of each route, with what each kit came to.
    return run(db,
        "insert into clientekit (codbloco, codcli, codintcli, codlote, codrepresentante, CodRotaVenda, numficha, DtAberto,"
        " dtclientekit, emCobranca, status, qtpecas, vlkit, vlkitms, vlvendido, vlrepasse, codusur, usuario, vlfalta,"
        " qtpecastroca, qtdevolvido)"
        " select p.codbloco, p.codcli, c.codintcli, p.codlote, p.codfunc, p.codrota, p.numficha, p.dtvolta, p.dtvolta,"
        " 'N', 'F', p.qtvendida + p.qtdevolvida, ifnull(p.totalkit, p.vltotal), p.vlkits, p.vlvendido,"
        " ifnull((select sum(r.vlliq) from contasreceber r where r.codbloco = p.codbloco and r.dtquitacao is null), 0),"
        " 1, 'ADMIN', p.vlpecasdefeitos, p.qtpecastrocadas, p.qtdevolvida"
        " from cadbloco p join cadcliente c on c.codcli = p.codcli"
        " where p.codcli > 0 and not exists (select 1 from clientekit k where k.codbloco = p.codbloco)"
        " and p.codlote in (select codlote from cadlote where dtchegada < current_date)"
        " and p.codlote not in (select max(codlote) from cadlote where dtchegada < current_date group by codrota)",
        error);
}

}  // namespace DemoData
