// "Prestação de Contas da Viagem" (selection): the trips of a period and chief, and opening the
// settlement of the one picked.

#include "settlement_fixture.h"

#include "ui/DbWidgets.h"

#include <QLabel>

// Lists the trips of a period and chief on the selection screen, opens the settlement of the trip
// picked with Return, and shows a warning box instead when the list is empty. The first test shows
// that trips whose departure is older than 120 days, whose route is missing or whose departure is
// null stay out, and that employees who take no commission are left out of the chiefs. The second
// test drives the settlement as a modal screen and closes it with Escape, leaving the selection
// open.
TEST_F(Settlement, TripsOfThePeriodAndChiefWithRouteVehicleAndChiefAreListed)
{
    // A second chief with a nickname, whose single trip lets the chief filter be checked apart
    // from the fixture's chief.
    const int outroChefe = addEmployee("PEDRO ALVES", "PEDRAO");
    addEmployee("SEM COMISSAO", "", "N");
    const int doOutro = addTrip("VIAGEM DO PEDRAO", -10, outroChefe);
    // The trip 121 days back falls outside the list and the one 120 days back is inside, so the
    // period reaches 120 days into the past.
    addTrip("VIAGEM ANTIGA", -121);
    const int limite = addTrip("VIAGEM NO LIMITE", -120);
    const int semRota = addTrip("VIAGEM SEM ROTA", -5);
    // Codrota 9999 names no route, so this trip must stay out of the list.
    database().exec(QString("update cadlote set codrota = 9999 where codlote = %1").arg(semRota));
    const int semSaida = addTrip("VIAGEM SEM SAIDA", -5);
    database().exec(QString("update cadlote set dtsaida = null where codlote = %1").arg(semSaida));

    screen = Commands::find("OpPrestContas")->open(nullptr);
    driver.emplace(screen);
    ScreenDriver& s = *driver;
    s.show();
    EXPECT_EQ(screen->windowTitle(), "Prestação de Contas da Viagem");
    auto* chefes = s.find<DbLookupCombo>("DBLookupComboBox1");
    QStringList nomes;
    for (int i = 0; i < chefes->count(); ++i)
        nomes << chefes->itemText(i);
    // The box lists nicknames, or the name when there is none, in alphabetical order after the
    // entry for all chiefs; the chief without commission does not appear.
    EXPECT_EQ(nomes, (QStringList {"<< TODOS >>", "BRUNO COSTA", "PEDRAO", "TONHO", "ZE"}));

    QStringList codigos = column("DBGrid1", 0);
    // The grid's row order is not part of what is checked, so both sides are sorted before they
    // are compared.
    codigos.sort();
    QStringList esperado {n(viagem), n(doOutro), n(limite)};
    esperado.sort();
    EXPECT_EQ(codigos, esperado);
    const int linha = column("DBGrid1", 0).indexOf(n(viagem));
    EXPECT_EQ(s.cell("DBGrid1", linha, 3), "CARIRI");
    EXPECT_EQ(s.cell("DBGrid1", linha, 4), "VAN BRANCA");

    // Index 2 is the other chief's nickname in the sorted list above, so only that chief's trip is
    // left.
    chefes->choose(2);
    EXPECT_EQ(column("DBGrid1", 0), QStringList {n(doOutro)});
}

TEST_F(Settlement, PickedTripOpensItsSettlementWithAllTabs)
{
    // One pad for the trip, which the settlement's first grid must show as its single row.
    addPad(1, 1);
    screen = Commands::find("OpPrestContas")->open(nullptr);
    driver.emplace(screen);
    ScreenDriver& s = *driver;
    s.show();
    const int linha = column("DBGrid1", 0).indexOf(n(viagem));
    ASSERT_GE(linha, 0);
    selectRow("DBGrid1", linha);
    driveModal([&] {
            s.focus("DBGrid1");
            // Return on the grid opens the settlement modally, so it runs inside driveModal while
            // the second function inspects the open screen.
            s.key(Qt::Key_Return);
        },
        [&](ScreenDriver& p) {
            EXPECT_EQ(p.screen()->windowTitle(), "Prestação de Contas da Viagem");
            EXPECT_EQ(p.label("lblCodViagem"), n(viagem));
            EXPECT_EQ(p.label("lblVeiculo"), "VAN BRANCA");
            EXPECT_EQ(p.label("lblChefeViagem"), "ZE");
            auto* tabs = p.find<QTabWidget>("PageControl1");
            QStringList captions;
            for (int i = 0; i < tabs->count(); ++i)
                captions << tabs->tabText(i);
            EXPECT_EQ(captions, (QStringList {"Listagem", "Despesas", "Depositos", "Fichas de Cobrança", "Detalhes",
                                    "Comissões", "Estoque"}));
            EXPECT_EQ(p.rowCount("DBGrid1"), 1);
            p.key(Qt::Key_Escape);
            EXPECT_FALSE(p.isOpen());
        });
    // Escape closed only the settlement, and the selection it came from is still open.
    EXPECT_TRUE(s.isOpen());
}

TEST_F(Settlement, EmptyListSaysSoInsteadOfOpening)
{
    // With no trips at all, Return on the grid has no row to open.
    database().exec("delete from cadlote");
    screen = Commands::find("OpPrestContas")->open(nullptr);
    driver.emplace(screen);
    driver->show();
    driver->focus("DBGrid1");
    driver->key(Qt::Key_Return);
    EXPECT_EQ(messages->lastText(), "Não existem registros");
    EXPECT_EQ(messages->last()->caption, "Atenção");
}
