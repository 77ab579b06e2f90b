// The demo's settled pads: linked as the settlement screen links them.

#include "settlement_fixture.h"

#include "db/DemoData.h"

TEST_F(Settlement, DemoSettlesMostPadsOfTripsThatCameBackWithTheirSellersAndChief)
{
    addCustomer("ANA");
    addCustomer("BETE");
    for (int ficha = 1; ficha <= 10; ++ficha)
        addPad(1, ficha);
    const int naEstrada = addTrip("VIAGEM NA ESTRADA", -2);
    database().exec(QString("insert into cadbloco (codlote, codviagem, numficha, vltotal) values (%1, %1, 1, 100)").arg(naEstrada));

    QSqlDatabase db = database().db();
    QString error;
    ASSERT_TRUE(DemoData::fillSettlement(db, 1, &error)) << error.toStdString();
    const QString daViagem = QString(" from cadbloco b where b.codlote = %1").arg(viagem);
    EXPECT_EQ(count("select count(*)" + daViagem + " and b.codbloco % 5 <> 0 and b.codcli in (select codcli from cadcliente)"
                    " and b.codfuncchefe = " + n(chefe) + " and b.codfunc in (" + n(vendedor1) + ", " + n(vendedor2) + ")"),
        count("select count(*)" + daViagem + " and b.codbloco % 5 <> 0"));
    EXPECT_EQ(count("select count(*)" + daViagem + " and b.codbloco % 5 = 0 and b.codcli is not null"), 0);
    EXPECT_EQ(count("select count(*)" + daViagem + " and b.codcli > 0 and b.vlvendido + b.vldevolucao <> b.vltotal"), 0);
    EXPECT_EQ(count("select count(*) from cadblocoitens i join cadbloco b on b.codbloco = i.codbloco"
                    " where b.codcli > 0 and (i.codcli <> b.codcli or i.codfunc <> b.codfunc)"),
        0);
    EXPECT_EQ(count(QString("select count(*) from cadbloco where codlote = %1 and codcli is not null").arg(naEstrada)), 0)
        << "a trip on the road is not settled yet";
}
