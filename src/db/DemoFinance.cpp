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

// The sales of the trips that came back: each seller of a trip left four pads with customers.
// At settlement part of each pad was paid and the rest became a receivable due a month after the
// return; older receivables were mostly paid since, the others are overdue or not yet due. The
// customers' kits from all but the last trip of each route are closed (the last one's cards are
// made by fillTripCards). Nothing is made where the pads or receivables of these trips exist
// already, so the settlement's own demo rows are never doubled.
bool fillFinance(QSqlDatabase& db, int scale, QString* error)
{
    Q_UNUSED(scale);
    int linked = 0;
    if (!scalarInt(db, "select count(*) from cadbloco where codcli > 0", &linked, error))
        return false;
    if (linked > 0)
        return true;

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
    const QDate today = QDate::currentDate();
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
                        .arg(sqlDate(t.saida), sqlDate(t.saida.addDays(20)), money(kit), money(vendido))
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
    if (!pads.flush(error))
        return false;

    // At settlement: the paid part, settled on the return day, and the remainder due a month later.
    // Remainders due more than twenty days ago were mostly paid since; the others are still open.
    const QString common = " p.codcli, c.codintcli, p.codfunc, p.codfunc, p.codfuncchefe, p.codlote, p.codbloco, p.numficha,"
                           " p.dtvolta, p.dtvolta, 1, 'ADMIN', 'S', 1";
    const QString head = "insert into contasreceber (codcli, codintcli, codfunc, codvendedor, codchefe, CodLote, codbloco,"
                         " numficha, dtlancamento, dtfaturamento, codusur, Usuario, ativo, CodFilial, vlliq, vltotal,"
                         " dtvencimento, dtquitacao, codusurbaixa, moeda, historico) ";
    const QString from = " from cadbloco p join cadcliente c on c.codcli = p.codcli where p.codcli > 0 and p.vlrecebido > 0";
    if (!run(db, head + "select" + common + ", p.vlrecebido, p.vlrecebido, p.dtvolta, p.dtvolta, 1, 1,"
                        " 'PAGAMENTO NA PRESTACAO DE CONTAS'" + from, error))
        return false;
    if (!run(db, head + "select" + common + ", p.vlrepasse, p.vlrepasse, date_add(p.dtvolta, interval 1 month),"
                        " case when date_add(p.dtvolta, interval 1 month) < " + sqlDate(today.addDays(-20))
                     + " and p.codbloco % 5 <> 0 then date_add(date_add(p.dtvolta, interval 1 month), interval p.codbloco % 9 day) end,"
                       " case when date_add(p.dtvolta, interval 1 month) < " + sqlDate(today.addDays(-20))
                     + " and p.codbloco % 5 <> 0 then 1 end, 1, 'SALDO DO BLOCO'" + from + " and p.vlrepasse > 0",
            error))
        return false;

    // The customers' kits of every trip but the last of each route, with what each kit came to.
    return run(db,
        "insert into clientekit (codbloco, codcli, codintcli, codlote, codrepresentante, CodRotaVenda, numficha, DtAberto,"
        " dtclientekit, emCobranca, status, qtpecas, vlkit, vlkitms, vlvendido, vlrepasse, codusur, usuario, vlfalta,"
        " qtpecastroca, qtdevolvido)"
        " select p.codbloco, p.codcli, c.codintcli, p.codlote, p.codfunc, p.codrota, p.numficha, p.dtvolta, p.dtvolta,"
        " 'N', 'F', p.qtvendida + p.qtdevolvida, p.totalkit, p.vlkits, p.vlvendido,"
        " ifnull((select sum(r.vlliq) from contasreceber r where r.codbloco = p.codbloco and r.dtquitacao is null), 0),"
        " 1, 'ADMIN', p.vlpecasdefeitos, p.qtpecastrocadas, p.qtdevolvida"
        " from cadbloco p join cadcliente c on c.codcli = p.codcli"
        " where p.codcli > 0 and p.codlote not in (select max(codlote) from cadlote where dtchegada < current_date"
        " group by codrota)",
        error);
}

}  // namespace DemoData
