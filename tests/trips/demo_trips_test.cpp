// The demo's trips: linked to the demo's routes, chiefs and vehicles as the trip screen expects,
// at any scale.

#include "db/DemoData.h"
#include "support/TestDatabase.h"

#include <QVariant>
#include <gtest/gtest.h>

TEST(DemoTrips, TripsNameExistingRoutesChiefsAndVehiclesAndCarrySellersAtAnyScale)
{
    for (int scale : {1, 3}) {
        SCOPED_TRACE(scale);
        TestDatabase db(true, true);
        QSqlDatabase conn = db.db();
        QString error;
        ASSERT_TRUE(DemoData::fill(conn, scale, &error)) << qPrintable(error);
        const int routes = db.scalar("select count(*) from cadrotavenda").toInt();
        EXPECT_EQ(db.scalar("select count(*) from cadlote").toInt(), 4 * scale * routes);
        EXPECT_EQ(db.scalar("select count(*) from cadlote l left join cadrotavenda r on r.CodRotaVenda = l.codrota"
                            " left join cadfunc f on f.codfunc = l.CodFunc and f.ativo = 'S'"
                            " left join cadveiculo v on v.codveiculo = l.codveiculo and v.placa = l.placa"
                            " where r.CodRotaVenda is null or f.codfunc is null or v.codveiculo is null")
                      .toInt(),
            0);
        EXPECT_EQ(db.scalar("select count(*) from cadlote l where not exists"
                            " (select 1 from cadlotevendedor s where s.codlote = l.codlote)")
                      .toInt(),
            0);
        EXPECT_EQ(db.scalar("select count(*) from cadlotevendedor s join cadlote l on l.codlote = s.codlote"
                            " where s.codfunc = l.CodFunc")
                      .toInt(),
            0)
            << "a chief is never his trip's seller";
        // One trip a route on the road, its vehicle travelling.
        EXPECT_EQ(db.scalar("select count(*) from cadlote where dtchegada >= current_date").toInt(), routes);
        EXPECT_EQ(db.scalar("select count(*) from cadveiculo v join cadlote l on l.codveiculo = v.codveiculo"
                            " where l.dtchegada >= current_date and v.situacao <> 'Em Viajem'")
                      .toInt(),
            0);
    }
}

// `ventora-db demo` run twice: the second run writes nothing and says the data is there.
TEST(DemoTrips, ASecondDemoRunWritesNothing)
{
    TestDatabase db(true, true);
    QSqlDatabase conn = db.db();
    QString error;
    ASSERT_EQ(DemoData::fillOnce(conn, 1, &error), DemoData::Outcome::Written) << qPrintable(error);
    const QString counts = "select concat_ws('/', (select count(*) from cadcliente), (select count(*) from cadlote),"
                           " (select count(*) from cadfunc))";
    const QString before = db.scalar(counts).toString();
    EXPECT_EQ(DemoData::fillOnce(conn, 1, &error), DemoData::Outcome::AlreadyThere) << qPrintable(error);
    EXPECT_EQ(db.scalar(counts).toString(), before);

    // The audit tells who entered the sample's money, from which workstation, and nothing else
    // stays named to the connection.
    EXPECT_EQ(db.scalar("select group_concat(distinct concat(usuario, '@', estacao) order by usuario)"
                        " from auditoria where tabela in ('contasreceber', 'contaspagar', 'despesaviagem', 'cadbloco')")
                  .toString(),
              "ADMIN@ESCRITORIO-01,VENDAS@EXPEDICAO-01");
    EXPECT_TRUE(db.scalar("select @ventora_login").isNull());
}

// A database with customers of its own, or a large demo load that stopped before its last step,
// has no demo departments: `ventora-db demo` refuses it rather than writing the demo on top.
TEST(DemoTrips, ADatabaseWithDataButNoDemoIsRefused)
{
    for (const char* own : {"insert into cadcliente (codintcli, cliente, codfilial) values ('CE1', 'CLIENTE PROPRIO', 1)",
                            "insert into cadlote (lote, codfilial) values ('VIAGEM PROPRIA', 1)"}) {
        SCOPED_TRACE(own);
        TestDatabase db(true, true);
        QSqlDatabase conn = db.db();
        db.exec(own);
        const QString counts = "select concat_ws('/', (select count(*) from cadcliente), (select count(*) from cadlote),"
                               " (select count(*) from cadprod), (select count(*) from caddepartamento))";
        const QString before = db.scalar(counts).toString();
        QString error;
        EXPECT_EQ(DemoData::fillOnce(conn, 1, &error), DemoData::Outcome::Refused);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(db.scalar(counts).toString(), before);
    }
}
