// The trip screen ("VIAGEM"): its search, loading a trip, the route -> chief -> vehicle cascade,
// and the commands that write or remove a trip.

#include "trips_fixture.h"

#include "ui/DbWidgets.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QRadioButton>

TEST_F(TripScreen, SearchFiltersByTheChosenColumnAndPeriodLeavingConcludedTripsOut)
{
    const int maria = addEmployee("MARIA SOUZA");
    const int jose = addEmployee("JOSE LIMA");
    const int van = addVehicle("PMX1A23", "VAN SPRINTER");
    const int kombi = addVehicle("HVK4B56", "KOMBI");
    const int norte = addRoute("SERTAO NORTE", jose);
    const int sul = addRoute("LITORAL SUL", maria);
    // Numbers are pasted into the trip rows as text.
    const auto n = [](int v) { return QString::number(v); };
    // A and B left in the period and arrive after it; D left before it and arrived in it; C is
    // concluded.
    const int a = addTrip({"VIAGEM NORTE", n(norte), n(jose), n(van), -10, 10});
    const int b = addTrip({"VIAGEM SUL", n(sul), n(maria), n(kombi), -30, 200});
    const int d = addTrip({"VIAGEM ANTIGA", n(sul), n(maria), n(kombi), -300, -1});
    addTrip({"VIAGEM NORTE CONCLUIDA", n(norte), n(jose), n(van), -10, 10, true});

    ScreenDriver& s = open();
    EXPECT_EQ(screen->windowTitle(), "Viagem");
    EXPECT_EQ(s.find<QTabWidget>("PageControl1")->currentWidget()->objectName(), "tabListagem");

    const struct {
        int filter;
        const char* text;
        QList<int> trips;
    } cases[] = {
        {0, "", {a, b}},
        {0, "NORTE", {a}},
        {1, "MARIA", {b}},
        {2, "KOMBI", {b}},
        {3, "NORT", {a}},
        {4, "", {a, b}},
        {5, "", {d}},
        {0, "O'BRIEN", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("filter %1, text %2").arg(c.filter).arg(c.text).toStdString());
        s.find<DbRadioGroup>("rgFiltrar")->button(c.filter)->click();
        s.type("edtPesquisa", c.text);
        // An empty text is followed by Delete and an explicit search, so the list is refreshed for
        // that case too.
        if (QString(c.text).isEmpty()) {
            s.key(Qt::Key_Delete);
            s.click("btnPesquisar");
        }
        QStringList expected;
        for (int t : c.trips)
            expected << QString::number(t);
        // The listing order is not checked, so both lists are sorted before comparing.
        QStringList listed = column(s, "grdListagem", 0);
        listed.sort();
        expected.sort();
        EXPECT_EQ(listed, expected);
    }
    EXPECT_TRUE(messages->texts().isEmpty()) << qPrintable(messages->texts().join(" | "));
    // Options 4 and 5 search by period, and the label says which date is used.
    s.find<DbRadioGroup>("rgFiltrar")->button(4)->click();
    EXPECT_EQ(s.label("lblPeriodo"), " Pesquisar por Data de Saída: ");
    s.find<DbRadioGroup>("rgFiltrar")->button(5)->click();
    EXPECT_EQ(s.label("lblPeriodo"), " Pesquisar por Data de Chegada: ");
}

TEST_F(TripScreen, RouteBringsItsChiefAndHisVehicleWithTheExpiryWarnings)
{
    const int seller = addEmployee("ANTONIO SILVA");
    const int old = addVehicle("OLD1A11", "KOMBI VELHA", 500, 365, 365, "Em Viajem");
    // Insurance ends in exactly 10 days (warned), the document in 11 (not warned).
    const int van = addVehicle("ABC1D23", "VAN SPRINTER", 12345.5, 10, 11);
    const int chefe = addEmployee("JOSE CARLOS LIMA", "ZE", "S", van);
    addRoute("CARIRI - JUAZEIRO", chefe);
    const int trip = addTrip({"VIAGEM ANTIGA", "null", "null", QString::number(old)});
    addSeller(trip, seller);

    ScreenDriver& s = open();
    load(s, trip);
    EXPECT_EQ(s.find<QLineEdit>("edtPlaca")->text(), "OLD1A11");
    s.click("btnAlterar");
    // The route is found from lowercase text. It brings its chief, his nickname, his vehicle and
    // that vehicle's km, shown as "12.345,50".
    s.type("edtRota", "cariri - juazeiro");
    s.key(Qt::Key_Return);

    EXPECT_EQ(messages->texts(), QStringList {"Data do seguro menor ou igual a 10 dias"});
    EXPECT_EQ(s.find<QLineEdit>("edtCodFunc")->text(), QString::number(chefe));
    EXPECT_EQ(s.label("lblSupervisor"), "ZE");
    EXPECT_EQ(s.find<QLineEdit>("edtPlaca")->text(), "ABC1D23");
    EXPECT_EQ(s.find<QLineEdit>("edtkmveiculoinicial")->text(), "12.345,50");
    // Picking a new vehicle gives up the trip's old one at once. The old vehicle goes back to "Na
    // Empresa" and the new one goes "Em Viajem".
    EXPECT_EQ(situacao(old), "Na Empresa") << "given up at once";
    EXPECT_EQ(situacao(van), "Em Viajem");

    // Another plate typed: document in 10 days (warned), insurance in 11 (not warned).
    const int strada = addVehicle("OSA7C89", "STRADA", 800, 11, 10);
    messages->clear();
    s.type("edtPlaca", "OSA7C89");
    s.key(Qt::Key_Return);
    EXPECT_EQ(messages->texts(), QStringList {"Data do documento menor ou igual a 10 dias"});
    EXPECT_EQ(situacao(van), "Na Empresa");
    EXPECT_EQ(situacao(strada), "Em Viajem");

    s.click("btnSalvar");
    EXPECT_FALSE(s.find<QAbstractButton>("btnSalvar")->isEnabled());
    const QString saved = QString("select concat_ws('|', lote, codrota, CodFunc, CodVendedor, codveiculo, placa,"
                                  " kmveiculoinicial) from cadlote where codlote = %1")
                              .arg(trip);
    // The trip's name becomes the route's name, and the chief is written to both CodFunc and
    // CodVendedor.
    EXPECT_EQ(database().scalar(saved).toString(),
        QString("CARIRI - JUAZEIRO|%1|%2|%2|%3|OSA7C89|800.00").arg(lastId("cadrotavenda", "CodRotaVenda")).arg(chefe).arg(strada));
}

TEST_F(TripScreen, NewTripIsWrittenAtOnceRefusedWithoutSellersAndRemovedByCancel)
{
    const int van = addVehicle("ABC1D23");
    ScreenDriver& s = open();
    s.click("btnNovo");
    // "Novo" writes the trip row at once, leaving today and arriving 20 days later.
    ASSERT_EQ(count("select count(*) from cadlote"), 1);
    EXPECT_EQ(database().scalar("select dtchegada - interval 20 day = dtsaida and dtsaida = current_date from cadlote")
                  .toInt(),
        1);
    s.type("edtPlaca", "ABC1D23");
    s.key(Qt::Key_Return);
    EXPECT_EQ(situacao(van), "Em Viajem");

    messages->clear();
    s.click("btnSalvar");
    ASSERT_EQ(messages->texts(), QStringList {"Não foi encontrado nenhum vendedor para essa viagem, por favor informar"});
    EXPECT_EQ(messages->last()->icon, Messages::Icon::Information);
    EXPECT_TRUE(s.find<QAbstractButton>("btnSalvar")->isEnabled()) << "still editing";
    // The refused save leaves the new row without the vehicle that was typed in.
    EXPECT_EQ(count("select count(*) from cadlote where codveiculo is not null"), 0) << "nothing written";

    s.click("btnCancelar");
    // Cancel deletes the row that "Novo" wrote.
    EXPECT_EQ(count("select count(*) from cadlote"), 0);
    EXPECT_EQ(situacao(van), "Na Empresa") << "no other trip holds it";
    EXPECT_TRUE(s.find<QAbstractButton>("btnNovo")->isEnabled());
    EXPECT_FALSE(s.find<QWidget>("edtRota")->isEnabled());

    // The departure day picked proposes the arrival 20 days later.
    s.click("btnNovo");
    auto* saida = s.find<DbDateEdit>("edtdtsaida");
    saida->showCalendar();
    const QDate dia(2030, 3, 10);
    // Picking 10 March 2030 proposes an arrival 20 days later, shown as dd/MM/yyyy.
    Q_EMIT saida->calendar()->activated(dia);
    EXPECT_EQ(s.find<QLineEdit>("edtdtchegada")->text(), "30/03/2030");
}

TEST_F(TripScreen, DeleteAsksOnlyWhenThereArePadsAndGivesTheVehicleBack)
{
    const int seller = addEmployee("ANTONIO SILVA");
    const int van = addVehicle("ABC1D23", "VAN", 0, 365, 365, "Em Viajem");
    const int shared = addVehicle("HVK4B56", "KOMBI", 0, 365, 365, "Em Viajem");
    const auto n = [](int v) { return QString::number(v); };
    const int withoutPads = addTrip({"SEM BLOCOS", "null", "null", n(van)});
    const int withPads = addTrip({"COM BLOCOS", "null", "null", n(shared)});
    addTrip({"OUTRA NA ESTRADA", "null", "null", n(shared)});
    addSeller(withPads, seller);
    // Two pads, and one pad line that points at codbloco 1.
    database().exec(QString("insert into cadbloco (codlote, codviagem, numficha) values (%1, %1, 1), (%1, %1, 2)").arg(withPads));
    database().exec(QString("insert into cadblocoitens (codbloco, codlote) values (1, %1)").arg(withPads));

    ScreenDriver& s = open();
    load(s, withoutPads);
    s.click("btnExcluir");
    EXPECT_TRUE(messages->texts().isEmpty()) << "no question without pads";
    EXPECT_EQ(count(QString("select count(*) from cadlote where codlote = %1").arg(withoutPads)), 0);
    EXPECT_EQ(situacao(van), "Na Empresa");

    load(s, withPads);
    messages->answer(Messages::Button::No);
    s.click("btnExcluir");
    EXPECT_EQ(messages->lastText(), "Existe Bloco para essa Viagem, deseja excluir mesmo assim?");
    EXPECT_EQ(count(QString("select count(*) from cadlote where codlote = %1").arg(withPads)), 1);
    EXPECT_EQ(count("select count(*) from cadbloco"), 2);

    messages->answer(Messages::Button::Yes);
    s.click("btnExcluir");
    EXPECT_EQ(count(QString("select count(*) from cadlote where codlote = %1").arg(withPads)), 0);
    EXPECT_EQ(count("select count(*) from cadbloco"), 0);
    // Deleting the trip removes its pads but not the pad lines or the trip's sellers.
    EXPECT_EQ(count("select count(*) from cadblocoitens"), 1) << "the pads' lines stay";
    EXPECT_EQ(count("select count(*) from cadlotevendedor"), 1) << "the sellers stay";
    EXPECT_EQ(situacao(shared), "Em Viajem") << "another trip on the road holds it";
    // Only the remaining trip is listed, because the trip without pads was already deleted.
    EXPECT_EQ(column(s, "grdListagem", 1), QStringList {"OUTRA NA ESTRADA"});
}

TEST_F(TripScreen, TripWithoutRouteOrWithChiefAndVehicleGoneLoadsThoseFieldsEmpty)
{
    // The trip points at no route, and at a chief and a vehicle that do not exist.
    const int ghost = addTrip({"SEM ROTA", "null", "99999", "88888"});
    // An older trip named its chief only in the older seller column.
    const int chefe = addEmployee("JOSE CARLOS LIMA", "ZE");
    database().exec(QString("insert into cadlote (lote, CodFunc, CodVendedor, dtsaida, dtchegada) values"
                            " ('ANTIGA', 0, %1, current_date, current_date)")
                        .arg(chefe));
    const int antiga = lastId("cadlote", "codlote");

    ScreenDriver& s = open();
    // The screen alone, before any trip is loaded, copies CodVendedor into the zero CodFunc of the
    // older trip. count() here reads that value as a number.
    EXPECT_EQ(count(QString("select CodFunc from cadlote where codlote = %1").arg(antiga)), chefe);
    load(s, ghost);
    EXPECT_TRUE(messages->texts().isEmpty()) << qPrintable(messages->texts().join(" | "));
    EXPECT_EQ(s.find<QLineEdit>("edtRota")->text(), "");
    EXPECT_EQ(s.label("lblSupervisor"), "");
    EXPECT_EQ(s.find<QLineEdit>("edtPlaca")->text(), "");
    EXPECT_EQ(s.find<QLineEdit>("edtcodlote")->text(), QString::number(ghost));

    load(s, antiga);
    EXPECT_EQ(s.label("lblSupervisor"), "ZE");
}

// Esc on a trip made by "Novo" removes it with everything it got (its sellers, the cards added
// to it) and puts its vehicle back; another trip's sellers and cards stay.
TEST_F(TripScreen, EscOnANewTripTakesItsSellersAndCardsWithIt)
{
    const int seller = addEmployee("ANTONIO SILVA");
    const int van = addVehicle("ABC1D23");
    const int outra = addTrip({"OUTRA"});
    addSeller(outra, seller);
    // A card on the other trip, which must survive the Esc.
    database().exec(QString("insert into clientekit (codbloco, codcli, CodLote, status, emcobranca) values (1, 1, %1, 'A', 'S')")
                        .arg(outra));

    ScreenDriver& s = open();
    s.click("btnNovo");
    const int nova = lastId("cadlote", "codlote");
    s.type("edtPlaca", "ABC1D23");
    s.key(Qt::Key_Return);
    ASSERT_EQ(situacao(van), "Em Viajem");
    // Its seller and card, as the sellers and cards screens add them.
    addSeller(nova, seller);
    database().exec(QString("insert into clientekit (codbloco, codcli, CodLote, status, emcobranca) values (1, 1, %1, 'A', 'S')")
                        .arg(nova));

    s.key(Qt::Key_Escape);
    EXPECT_TRUE(messages->texts().isEmpty()) << qPrintable(messages->texts().join(" | "));
    for (const char* table : {"cadlote", "cadlotevendedor", "clientekit"})
        EXPECT_EQ(count(QString("select count(*) from %1 where codlote = %2").arg(table).arg(nova)), 0) << table;
    EXPECT_EQ(count(QString("select count(*) from cadlotevendedor where codlote = %1").arg(outra)), 1);
    EXPECT_EQ(count(QString("select count(*) from clientekit where CodLote = %1").arg(outra)), 1);
    EXPECT_EQ(situacao(van), "Na Empresa");
}

// "Cancelar" after "Editar" puts every vehicle the plate box changed back as it was when the
// editing began, whatever that was; the trip keeps its own vehicle.
TEST_F(TripScreen, CancelAfterEditarPutsEachVehicleBackAsItWas)
{
    const int seller = addEmployee("ANTONIO SILVA");
    // The trip is back: its van is at the company again. The kombi was at home.
    const int van = addVehicle("ABC1D23", "VAN", 0, 365, 365, "Na Empresa");
    const int kombi = addVehicle("HVK4B56", "KOMBI", 0, 365, 365, "Em casa");
    const int strada = addVehicle("OSA7C89", "STRADA", 0, 365, 365, "Na Empresa");
    const int trip = addTrip({"VOLTOU", "null", "null", QString::number(van)});
    addSeller(trip, seller);

    ScreenDriver& s = open();
    load(s, trip);
    s.click("btnAlterar");
    for (const char* placa : {"HVK4B56", "OSA7C89"}) {
        s.type("edtPlaca", placa);
        s.key(Qt::Key_Return);
    }
    ASSERT_EQ(situacao(strada), "Em Viajem");
    // Leaving the kombi for the strada put the kombi at "Na Empresa", not back "Em casa". Cancel
    // must restore the state from before editing.
    ASSERT_EQ(situacao(kombi), "Na Empresa");
    s.click("btnCancelar");
    EXPECT_TRUE(messages->texts().isEmpty()) << qPrintable(messages->texts().join(" | "));
    const struct {
        int vehicle;
        const char* state;
    } expected[] = {{van, "Na Empresa"}, {kombi, "Em casa"}, {strada, "Na Empresa"}};
    for (const auto& e : expected)
        EXPECT_EQ(situacao(e.vehicle), e.state) << e.vehicle;
    EXPECT_EQ(count(QString("select codveiculo from cadlote where codlote = %1").arg(trip)), van);
    EXPECT_EQ(s.find<QLineEdit>("edtPlaca")->text(), "ABC1D23");
}

// The server refuses the chosen vehicle's new state: the user is told and the trip keeps its own.
TEST_F(TripScreen, VehicleTheServerRefusesIsNotTaken)
{
    const int seller = addEmployee("ANTONIO SILVA");
    const int van = addVehicle("ABC1D23", "VAN", 0, 365, 365, "Em Viajem");
    const int kombi = addVehicle("HVK4B56", "KOMBI");
    const int trip = addTrip({"NA ESTRADA", "null", "null", QString::number(van)});
    addSeller(trip, seller);
    // Dropped first so that an earlier trigger of the same name cannot make the create fail.
    database().exec("drop trigger if exists trg_test_veiculo");
    // Only the kombi being set "Em Viajem" fails, with a user-defined SQLSTATE. Other vehicle
    // updates still pass.
    database().exec(QString("create trigger trg_test_veiculo before update on cadveiculo for each row"
                            " begin if new.codveiculo = %1 and new.situacao = 'Em Viajem' then"
                            " signal sqlstate '45000' set message_text = 'veiculo bloqueado'; end if; end")
                        .arg(kombi));

    ScreenDriver& s = open();
    load(s, trip);
    s.click("btnAlterar");
    // Announces the one database error the plate change must raise, before it happens.
    messages->expectErrors(1);
    s.type("edtPlaca", "HVK4B56");
    s.key(Qt::Key_Return);
    // Dropped straight after the refusal, so saving and later tests are unaffected.
    database().exec("drop trigger trg_test_veiculo");
    EXPECT_EQ(messages->errorCount(), 1);
    EXPECT_EQ(s.find<QLineEdit>("edtPlaca")->text(), "ABC1D23");
    EXPECT_EQ(situacao(van), "Em Viajem");
    EXPECT_EQ(situacao(kombi), "Na Empresa");
    s.click("btnSalvar");
    EXPECT_EQ(count(QString("select codveiculo from cadlote where codlote = %1").arg(trip)), van);
}

// A trip whose pads are linked to customers or paid is not deleted: the customers' pads and money
// stay. The user is told how many before any question.
TEST_F(TripScreen, TripWithLinkedOrPaidPadsIsNotDeleted)
{
    const int trip = addTrip({"VENDIDA"});
    // Pad 1 has customer 55, pad 2 has codcli 0 and pad 3 has codcli null.
    database().exec(QString("insert into cadbloco (codlote, codviagem, numficha, codcli) values (%1, %1, 1, 55),"
                            " (%1, %1, 2, 0), (%1, %1, 3, null)")
                        .arg(trip));
    // count() returns the first column as a number, here the key of pad 2.
    const int pago = count(QString("select codbloco from cadbloco where codlote = %1 and numficha = 2").arg(trip));
    // A settled receivable marks pad 2 as paid. Together with pad 1's customer, that makes the two
    // blocking pads named in the message.
    database().exec(QString("insert into contasreceber (codbloco, CodLote, vlliq, dtquitacao) values (%1, %2, 10, current_date)")
                        .arg(pago)
                        .arg(trip));

    ScreenDriver& s = open();
    load(s, trip);
    s.click("btnExcluir");
    // Only this notice is shown. No delete question follows, and the trip and its three pads stay.
    EXPECT_EQ(messages->texts(), QStringList {"A viagem tem 2 blocos vinculados a clientes e não pode ser excluída."});
    EXPECT_EQ(count(QString("select count(*) from cadlote where codlote = %1").arg(trip)), 1);
    EXPECT_EQ(count(QString("select count(*) from cadbloco where codlote = %1").arg(trip)), 3);
}
