// The demo's sales, receivables and customer kits: linked as the finance screens expect.

#include "db/DemoData.h"
#include "db/Receivables.h"
#include "support/TestDatabase.h"

#include <QVariant>
#include <gtest/gtest.h>

TEST(DemoFinance, ReceivablesAndKitsOfTheReturnedTripsAreLinkedAndNotDoubled)
{
    TestDatabase db(true, true);
    QSqlDatabase conn = db.db();
    QString error;
    ASSERT_TRUE(DemoData::fill(conn, 1, &error)) << qPrintable(error);

    // The demo passes the money check.
    QList<Receivables::Violation> violations;
    ASSERT_TRUE(Receivables::checkMoney(conn, &violations, &error)) << qPrintable(error);
    for (const auto& v : violations)
        ADD_FAILURE() << qPrintable(v.rule + ": " + v.detail);

    // Every linked pad of a returned trip, and only those, with route, seller and chief.
    EXPECT_GT(db.scalar("select count(*) from cadbloco where codcli > 0").toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from cadbloco b join cadlote l on l.codlote = b.codlote"
                        " where b.codcli > 0 and l.dtchegada >= current_date").toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from cadbloco b left join cadrotavenda r on r.CodRotaVenda = b.codrota"
                        " left join cadfunc f on f.codfunc = b.codfunc left join cadfunc c on c.codfunc = b.codfuncchefe"
                        " where b.codcli > 0 and (r.CodRotaVenda is null or f.codfunc is null or c.codfunc is null)").toInt(), 0);

    // Receivables: each has its customer, seller and chief (so the list's joins hide none) and the branch;
    // some are open and overdue, some open and not yet due, some settled. A trip's deposits have no
    // customer (codcli 0).
    EXPECT_EQ(db.scalar("select count(*) from contasreceber r left join cadcliente c on c.codcli = r.codcli"
                        " left join cadfunc f on f.codfunc = r.codfunc left join cadfunc h on h.codfunc = r.codchefe"
                        " where (c.codcli is null and r.codcli <> 0) or f.codfunc is null or h.codfunc is null"
                        " or r.CodFilial <> 1").toInt(), 0);
    EXPECT_GT(db.scalar("select count(*) from contasreceber where dtquitacao is null and dtvencimento < current_date").toInt(), 0);
    EXPECT_GT(db.scalar("select count(*) from contasreceber where dtquitacao is null and dtvencimento >= current_date").toInt(), 0);
    EXPECT_GT(db.scalar("select count(*) from contasreceber where dtquitacao is not null").toInt(), 0);
    // What a pad sold is what was paid at settlement plus its remainder.
    EXPECT_EQ(db.scalar("select count(*) from cadbloco b where b.codcli > 0 and b.vlvendido <>"
                        " (select sum(r.vlliq) from contasreceber r where r.codbloco = b.codbloco"
                        " and r.CodLote = b.codlote)").toInt(), 0);

    // One customer kit a pad, those of the last trips being the collection cards.
    EXPECT_EQ(db.scalar("select count(*) from clientekit").toInt(), db.scalar("select count(*) from cadbloco where codcli > 0").toInt());
    EXPECT_EQ(db.scalar("select count(*) from (select codbloco from clientekit group by codbloco having count(*) > 1) d").toInt(), 0);

    // Run again over what exists: nothing is doubled. A pad settled elsewhere (no amount received
    // recorded, no route nor dates of its own) gets its trip's route and dates, what was paid and what
    // remains as receivables.
    const int receivables = db.scalar("select count(*) from contasreceber").toInt();
    const int viagem = db.scalar("select max(codlote) from cadlote where dtchegada < current_date").toInt();
    db.exec(QString("insert into cadbloco (codlote, codviagem, numficha, codcli, codfunc, codfuncchefe, vltotal, vlvendido,"
                    " vldevolucao, vlrepasse) select codlote, codlote, 99, (select min(codcli) from cadcliente),"
                    " (select min(codfunc) from cadlotevendedor where codlote = %1), CodFunc, 100, 60, 40, 20"
                    " from cadlote where codlote = %1").arg(viagem));
    const int pad = db.scalar("select max(codbloco) from cadbloco").toInt();
    ASSERT_TRUE(DemoData::fillFinance(conn, 1, &error)) << qPrintable(error);
    EXPECT_EQ(db.scalar("select count(*) from contasreceber").toInt(), receivables + 2);
    EXPECT_EQ(db.scalar(QString("select group_concat(concat(round(vlliq), if(dtquitacao is null, ' open', ' paid'))"
                                " order by dtvencimento) from contasreceber where codbloco = %1").arg(pad)).toString().toStdString(),
              "40 paid,20 open");
    EXPECT_EQ(db.scalar(QString("select count(*) from cadbloco b join cadlote l on l.codlote = b.codlote where b.codbloco = %1"
                                " and b.codrota = l.codrota and b.dtsaida = l.dtsaida and b.dtvolta = l.dtchegada").arg(pad)).toInt(), 1);
    // The last trip of a route gets its collection cards from the trips' demo, not a closed kit here.
    EXPECT_EQ(db.scalar(QString("select count(*) from clientekit where codbloco = %1").arg(pad)).toInt(), 0);
}
