// The demo's settled pads: linked as the settlement screen links them.

#include "settlement_fixture.h"

#include "db/DemoData.h"

// Ten pads on the fixture's trip. Those whose codbloco is a multiple of 5 must stay without a
// customer; each other one must get a registered customer, the fixture's chief and one of its two
// sellers.
TEST_F(Settlement, DemoSettlesMostPadsOfTripsThatCameBackWithTheirSellersAndChief)
{
    addCustomer("ANA");
    addCustomer("BETE");
    for (int ficha = 1; ficha <= 10; ++ficha)
        addPad(1, ficha);
    // A pad on a trip created with -2, which the last check expects to stay without a customer.
    const int naEstrada = addTrip("VIAGEM NA ESTRADA", -2);
    database().exec(QString("insert into cadbloco (codlote, codviagem, numficha, vltotal) values (%1, %1, 1, 100)").arg(naEstrada));

    QSqlDatabase db = database().db();
    QString error;
    ASSERT_TRUE(DemoData::fillSettlement(db, 1, &error)) << error.toStdString();
    // Shared tail that limits a query to the pads of the fixture's trip.
    const QString daViagem = QString(" from cadbloco b where b.codlote = %1").arg(viagem);
    // The count meeting every condition equals the count of pads whose codbloco is not a multiple
    // of 5, so each of those pads meets all of them.
    EXPECT_EQ(count("select count(*)" + daViagem + " and b.codbloco % 5 <> 0 and b.codcli in (select codcli from cadcliente)"
                    " and b.codfuncchefe = " + n(chefe) + " and b.codfunc in (" + n(vendedor1) + ", " + n(vendedor2) + ")"),
        count("select count(*)" + daViagem + " and b.codbloco % 5 <> 0"));
    EXPECT_EQ(count("select count(*)" + daViagem + " and b.codbloco % 5 = 0 and b.codcli is not null"), 0);
    // Every linked pad's sold plus returned value equals its total.
    EXPECT_EQ(count("select count(*)" + daViagem + " and b.codcli > 0 and b.vlvendido + b.vldevolucao <> b.vltotal"), 0);
    // Items of linked pads repeat their pad's customer and seller.
    EXPECT_EQ(count("select count(*) from cadblocoitens i join cadbloco b on b.codbloco = i.codbloco"
                    " where b.codcli > 0 and (i.codcli <> b.codcli or i.codfunc <> b.codfunc)"),
        0);
    EXPECT_EQ(count(QString("select count(*) from cadbloco where codlote = %1 and codcli is not null").arg(naEstrada)), 0)
        << "a trip on the road is not settled yet";
}

// Starts with no expense, payable, receivable or account rows and no accounts in the parameters.
// It then adds COMBUSTIVEL and ALMOCO in group 4, which the fill must link into paramgerais.
TEST_F(Settlement, DemoTripsThatCameBackHaveExpensesWithTheirPayablesDepositsAndCollectedCards)
{
    for (const char* table : {"despesaviagem", "contaspagar", "contasreceber", "cadcontagerencial"})
        database().exec(QString("delete from %1").arg(table));
    database().exec("update paramgerais set contacombustivel = null, contaalmoco = null, grupoContaViagem = null");
    database().exec("insert into cadcontagerencial (descricao, codgrupoconta) values ('COMBUSTIVEL', 4), ('ALMOCO', 4)");
    const int cliente = addCustomer("ANA");
    const int anterior = viagem;
    const int pad = addPad(1, 1, n(cliente));
    database().exec(QString("update cadbloco set codfunc = %1 where codbloco = %2").arg(vendedor1).arg(pad));
    // The card lies on the earlier trip; after the fill it must be on the newer one.
    database().exec(QString("insert into clientekit (codbloco, codcli, codrepresentante, CodRotaVenda, CodLote, numficha)"
                            " values (%1, %2, %3, %4, %5, 1)")
                        .arg(pad)
                        .arg(cliente)
                        .arg(vendedor1)
                        .arg(rota)
                        .arg(anterior));
    // viagem now names the newer trip, so the later checks read it as the card's destination.
    viagem = addTrip("VIAGEM SEGUINTE", -25);  // the last trip back on the route carried the card

    QSqlDatabase db = database().db();
    QString error;
    ASSERT_TRUE(DemoData::fillTripExpenses(db, 1, &error)) << error.toStdString();
    EXPECT_EQ(count("select count(*) from paramgerais where grupoContaViagem = 4 and contacombustivel ="
                    " (select codconta from cadcontagerencial where descricao = 'COMBUSTIVEL')"),
        1);
    for (const int trip : {anterior, viagem}) {
        EXPECT_GT(count(QString("select count(*) from despesaviagem where codlote = %1").arg(trip)), 0);
        EXPECT_GT(count(QString("select count(*) from contasreceber where codcli = 0 and CodLote = %1").arg(trip)), 0);
    }
    // Every expense has its own payable of the same trip, account, amount and date.
    EXPECT_EQ(count("select count(*) from despesaviagem d join contaspagar p on p.codpag = d.codpag and p.codlote = d.codlote"
                    " and p.codconta = d.codconta and p.valor = d.vlrdespesa and p.dtpagamento = d.dtfaturamento"),
        count("select count(*) from contaspagar"));
    EXPECT_EQ(count("select count(*) from despesaviagem"), count("select count(*) from contaspagar"));
    EXPECT_EQ(count(QString("select count(*) from clientekit where CodLote = %1 and codbloco = %2").arg(viagem).arg(pad)), 1);

    // A second run keeps expenses and payables equal in number and leaves a single card.
    ASSERT_TRUE(DemoData::fillTripExpenses(db, 1, &error)) << error.toStdString();
    EXPECT_EQ(count("select count(*) from despesaviagem"), count("select count(*) from contaspagar"));
    EXPECT_EQ(count("select count(*) from clientekit"), 1);
}
