// The trip's sellers ("Vendedores da Viagem") and the collection cards it takes along ("Fichas a
// Cobrar / Repasse").

#include "trips_fixture.h"
#include "support/Clerk.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>

// Five employees: the trip's saved chief, a seller already on the trip, a free one, one typed as
// chief before the sellers screen opens, and an inactive one. Only BRUNO may be offered: TONHO is
// on the trip, CHEFE and CARLA are chiefs, and INATIVO is inactive.
TEST_F(TripScreen, SellersScreenOffersActiveEmployeesNotOnTheTripNorItsChief)
{
    const int chefe = addEmployee("CHEFE DA ROTA", "CHEFE");
    const int naViagem = addEmployee("ANTONIO SILVA", "TONHO");
    const int livre = addEmployee("BRUNO COSTA", "BRUNO");
    const int outro = addEmployee("CARLA DIAS", "CARLA");
    addEmployee("INATIVO DA SILVA", "INATIVO", "N");
    // No route; chefe becomes both the trip's chief and its seller column.
    const int trip = addTrip({"VIAGEM", "null", QString::number(chefe)});
    addSeller(trip, naViagem);

    ScreenDriver& s = open();
    load(s, trip);
    // The trip must be in edit mode before a chief can be typed.
    s.click("btnAlterar");
    // A chief typed and not yet saved is not offered either.
    s.type("edtCodFunc", QString::number(outro));
    // Return confirms the code. The label then shows CARLA's nickname, which proves the lookup was
    // made before the sellers screen reads the chief.
    s.key(Qt::Key_Return);
    ASSERT_EQ(s.label("lblSupervisor"), "CARLA");

    // The first lambda opens the sellers screen; the second drives it while it is shown.
    driveModal([&] { s.click("btnInserirVendedores"); },
        [&](ScreenDriver& v) {
            EXPECT_EQ(v.screen()->windowTitle(), "Vendedores da Viagem");
            EXPECT_EQ(column(v, "grdVendedoresViagem", 0), QStringList {"TONHO"});
            EXPECT_EQ(column(v, "grdDisponiveis", 0), QStringList {"BRUNO"});

            // BRUNO is the only available row, and no row is made current here before Adicionar.
            v.find<QAbstractItemView>("grdDisponiveis")->setFocus();
            v.click("btnAdicionar");
            EXPECT_EQ(column(v, "grdDisponiveis", 0), QStringList {});
            // driver is the trip screen. Its grid already has two sellers while the modal is still
            // open.
            EXPECT_EQ(column(*driver, "grdVendedores", 0).size(), 2) << "the trip screen follows";

            // The row order is not assumed, so TONHO's row is looked up by its nickname before
            // Retirar.
            auto* lista = v.find<QAbstractItemView>("grdVendedoresViagem");
            for (int r = 0; r < lista->model()->rowCount(); ++r)
                if (v.cell("grdVendedoresViagem", r, 0) == "TONHO")
                    lista->setCurrentIndex(lista->model()->index(r, 0));
            v.click("btnRetirar");
            // A seller taken off the trip goes back to the available list straight away.
            EXPECT_EQ(column(v, "grdVendedoresViagem", 0), QStringList {"BRUNO"});
            EXPECT_EQ(column(v, "grdDisponiveis", 0), QStringList {"TONHO"});
        });
    // The trip screen's seller grid shows employee codes in column 0, where the modal shows
    // nicknames.
    EXPECT_EQ(column(s, "grdVendedores", 0), QStringList {QString::number(livre)});
    // Salvar was never clicked, yet the table holds exactly the one remaining seller, so adding
    // and removing are written as they happen.
    EXPECT_EQ(count(QString("select count(*) from cadlotevendedor where codlote = %1").arg(trip)), 1);
}

// A trip just made by "Novo" has no chief written yet: its sellers are offered all the same (all
// but the chief on the screen), and with one of them it saves.
TEST_F(TripScreen, TripFreshFromNovoGetsItsSellersAndSaves)
{
    const int chefe = addEmployee("CHEFE DA ROTA", "CHEFE");
    const int tonho = addEmployee("ANTONIO SILVA", "TONHO");
    addEmployee("BRUNO COSTA", "BRUNO");
    // The route carries a chief, and typing the route later fills the trip's chief from it.
    addRoute("CARIRI", chefe);

    ScreenDriver& s = open();
    // Novo leaves the trip unsaved, with no trip code yet.
    s.click("btnNovo");
    s.type("edtRota", "CARIRI");
    s.key(Qt::Key_Return);
    ASSERT_EQ(s.label("lblSupervisor"), "CHEFE");
    driveModal([&] { s.click("btnInserirVendedores"); },
        [&](ScreenDriver& v) {
            QStringList oferecidos = column(v, "grdDisponiveis", 0);
            // Sorted because the offer order is not part of the rule; CHEFE is missing because he
            // is the chief on the screen.
            oferecidos.sort();
            ASSERT_EQ(oferecidos, (QStringList {"BRUNO", "TONHO"}));
            auto* disponiveis = v.find<QAbstractItemView>("grdDisponiveis");
            // The row is found from TONHO's position in the column rather than assumed to be
            // first.
            disponiveis->setCurrentIndex(
                disponiveis->model()->index(column(v, "grdDisponiveis", 0).indexOf("TONHO"), 0));
            v.click("btnAdicionar");
            EXPECT_EQ(column(v, "grdVendedoresViagem", 0), QStringList {"TONHO"});
            v.click("btnSair");
        });
    s.click("btnSalvar");
    EXPECT_TRUE(messages->texts().isEmpty()) << qPrintable(messages->texts().join(" | "));
    // A disabled Salvar after the click shows that the screen left editing, so the save went
    // through.
    EXPECT_FALSE(s.find<QAbstractButton>("btnSalvar")->isEnabled()) << "saved";
    // Expected: CARIRI|<chefe>|<tonho>. The trip's lote takes the route's name, CodFunc takes the
    // route's chief, and the single seller row points at the new trip.
    EXPECT_EQ(database()
                  .scalar("select concat_ws('|', l.lote, l.CodFunc, v.codfunc) from cadlote l"
                          " join cadlotevendedor v on v.codlote = l.codlote")
                  .toString(),
        QString("CARIRI|%1|%2").arg(chefe).arg(tonho));
}

// The database itself refuses a second row for the same trip and employee: exec returns false and
// only one row is left.
TEST_F(TripScreen, SellerAddedTwiceByTwoCopiesIsKeptOnce)
{
    const int trip = addTrip({});
    const int seller = addEmployee("ANTONIO SILVA");
    addSeller(trip, seller);
    QSqlQuery q(database().db());
    EXPECT_FALSE(q.exec(QString("insert into cadlotevendedor (codlote, codfunc) values (%1, %2)").arg(trip).arg(seller)));
    EXPECT_EQ(count("select count(*) from cadlotevendedor"), 1);
}

TEST_F(TripScreen, CardsArePadsOfCustomersAddedToTheTripBeingEditedAsOftenAsChosen)
{
    const int chefe = addEmployee("JOSE CARLOS LIMA", "ZE");
    const int seller = addEmployee("ANTONIO SILVA");
    const int van = addVehicle("ABC1D23");
    const int rota = addRoute("CARIRI", chefe);
    const auto n = [](int v) { return QString::number(v); };
    // The pads come from an earlier trip on the same route, 40 to 20 days back.
    const int anterior = addTrip({"VIAGEM ANTERIOR", n(rota), n(chefe), n(van), -40, -20});
    // The current trip starts with no route, which the first Adicionar ficha must refuse.
    const int trip = addTrip({"VIAGEM ATUAL", "null", n(chefe), n(van)});
    addSeller(trip, seller);
    database().exec("insert into cadcliente (cliente, codfilial) values ('MARIA DAS DORES', 1)");
    const int cliente = lastId("cadcliente", "codcli");
    // One pad with its customer; one unlinked (0) and one never linked (null) are not listed.
    database().exec(QString("insert into cadbloco (codlote, codviagem, numficha, codcli, codfunc, codfuncchefe,"
                            " totalkit, dtsaida) values (%1, %1, 7, %2, %3, %4, 1234.56, %5),"
                            " (%1, %1, 8, 0, %3, %4, 10, %5), (%1, %1, 9, null, %3, %4, 10, %5)")
                        .arg(anterior)
                        .arg(cliente)
                        .arg(seller)
                        .arg(chefe)
                        .arg(day(-40)));
    // count() is used here to read pad 7's codbloco, not to count rows.
    const int bloco = count(QString("select codbloco from cadbloco where numficha = 7"));

    ScreenDriver& s = open();
    load(s, trip);
    s.click("btnAlterar");
    // The trip has no route yet: its cards could not name one.
    s.click("btnAdicionarFicha");
    EXPECT_EQ(messages->texts(), QStringList {"Favor Informar a rota  da viagem!"});
    // Once the route is filled in, Adicionar ficha opens the cards screen.
    s.type("edtRota", "CARIRI");
    s.key(Qt::Key_Return);

    driveModal([&] { s.click("btnAdicionarFicha"); },
        [&](ScreenDriver& f) {
            EXPECT_EQ(f.screen()->windowTitle(), "Fichas a Cobrar / Repasse");
            EXPECT_EQ(f.rowCount("grdBlocos"), 0) << "empty until the first search";
            // The start date is moved back 60 days so that pads that left 40 days ago fall inside
            // the search.
            f.find<QLineEdit>("edtDataIni")->setText(QDate::currentDate().addDays(-60).toString("dd/MM/yyyy"));
            f.type("edtPesquisa", "");
            // Return with empty search text runs the search over every pad in the date range.
            f.key(Qt::Key_Return);
            // Only pad 7 has a real customer, so it is the one row.
            ASSERT_EQ(f.rowCount("grdBlocos"), 1);
            EXPECT_EQ(f.cell("grdBlocos", 0, 6), "MARIA DAS DORES");
            EXPECT_EQ(f.cell("grdBlocos", 0, 8), "ANTONIO SILVA");
            // Column 10 holds the chief's full name, not his nickname ZE.
            EXPECT_EQ(f.cell("grdBlocos", 0, 10), "JOSE CARLOS LIMA") << "the chief's own name";
            messages->clear();
            doubleClick(f, "grdBlocos", 0);
            EXPECT_TRUE(messages->texts().isEmpty()) << "a pad in no open card is added at once";
            // Already collected by this trip now: added again only when the user says so.
            messages->answer(Messages::Button::No);
            doubleClick(f, "grdBlocos", 0);
            EXPECT_EQ(messages->lastText(),
                QString("O bloco 7 já está em cobrança na viagem %1. Deseja adicioná-lo novamente?").arg(trip));
            EXPECT_EQ(count(QString("select count(*) from clientekit where CodLote = %1").arg(trip)), 1);
            // With Yes, the same pad becomes a second card of this trip.
            messages->answer(Messages::Button::Yes);
            doubleClick(f, "grdBlocos", 0);

            // Filtering by trip with empty text matches no pad, so the grid empties.
            f.find<QComboBox>("cbxFiltrar")->setCurrentIndex(1);  // "VIAGEM" with no text
            EXPECT_EQ(f.rowCount("grdBlocos"), 0);
            f.click("btnSair");
        });
    // Both cards are identical: vlrepasse is pad 7's whole kit total of 1234.56, since nothing has
    // been paid on it. CodRotaVenda is the route typed, usuario is the session login, and the
    // final 1 means DtAberto is today.
    EXPECT_EQ(database()
                  .scalar(QString("select group_concat(concat_ws('|', codbloco, codcli, codrepresentante, vlrepasse,"
                                  " numficha, CodRotaVenda, emCobranca, status, usuario, DtAberto = current_date)) from"
                                  " clientekit where CodLote = %1")
                              .arg(trip))
                  .toString(),
        QString("%1|%2|%3|1234.5600|7|%4|S|A|ADMIN|1,%1|%2|%3|1234.5600|7|%4|S|A|ADMIN|1")
            .arg(bloco)
            .arg(cliente)
            .arg(seller)
            .arg(rota));
    // grdFichas is reloaded once the cards screen closes, and shows the money in Brazilian format
    // in column 5.
    ASSERT_EQ(s.rowCount("grdFichas"), 2) << "refreshed on leaving";
    EXPECT_EQ(s.cell("grdFichas", 0, 5), "1.234,56");

    // "Excluir lançamento" needs its right.
    s.find<QAbstractItemView>("grdFichas")->setCurrentIndex(s.find<QAbstractItemView>("grdFichas")->model()->index(0, 0));
    restrictClerk(database(), {"OpViagem"});
    // The user code is switched to 7 only around the trigger and restored at once, so the later
    // steps run as the fixture's user 1 again.
    const QString user = Session::CodUsuarioLogado;
    Session::CodUsuarioLogado = "7";
    s.find<QAction>("ExcluirLancamento")->trigger();
    Session::CodUsuarioLogado = user;
    EXPECT_EQ(messages->lastText(), "Seu perfil não permite esta operação.");
    // The refused delete leaves both cards in place.
    EXPECT_EQ(count(QString("select count(*) from clientekit where CodLote = %1").arg(trip)), 2);

    // "Excluir lançamento" asks, then removes the card chosen; a card with a payment stays.
    const auto excluir = [&](Messages::Button answer) {
        auto* fichas = s.find<QAbstractItemView>("grdFichas");
        fichas->setCurrentIndex(fichas->model()->index(0, 0));
        messages->clear();
        messages->answer(answer);
        s.find<QAction>("ExcluirLancamento")->trigger();
    };
    // No at the confirmation keeps both cards.
    excluir(Messages::Button::No);
    EXPECT_EQ(messages->texts(), QStringList {"Excluir a ficha 7 de MARIA DAS DORES?"});
    EXPECT_EQ(s.rowCount("grdFichas"), 2);
    excluir(Messages::Button::Yes);
    EXPECT_EQ(s.rowCount("grdFichas"), 1);
    EXPECT_EQ(count(QString("select count(*) from clientekit where CodLote = %1").arg(trip)), 1);

    // The card settlement of this trip recorded a payment on the card's pad.
    database().exec(QString("insert into contasreceber (codcli, CodLote, codbloco, vlliq, dtquitacao, ativo) values"
                            " (%1, %2, %3, 30, current_date, 'S')")
                        .arg(cliente)
                        .arg(trip)
                        .arg(bloco));
    // A receivable of this trip now points at pad 7, so the remaining card is refused before it is
    // deleted.
    excluir(Messages::Button::Yes);
    EXPECT_EQ(messages->lastText(), "A ficha tem pagamentos lançados e não pode ser excluída.");
    EXPECT_EQ(s.rowCount("grdFichas"), 1);
    EXPECT_EQ(count(QString("select count(*) from clientekit where CodLote = %1").arg(trip)), 1);
}

TEST_F(TripScreen, ACardOfAPadAlreadyCollectedCarriesWhatThePadStillOwes)
{
    const int chefe = addEmployee("JOSE CARLOS LIMA", "ZE");
    const int seller = addEmployee("ANTONIO SILVA");
    const int van = addVehicle("ABC1D23");
    const int rota = addRoute("CARIRI", chefe);
    const auto n = [](int v) { return QString::number(v); };
    const int anterior = addTrip({"VIAGEM ANTERIOR", n(rota), n(chefe), n(van), -40, -20});
    // Here the trip already has its route, so Adicionar ficha opens at once.
    const int trip = addTrip({"VIAGEM ATUAL", n(rota), n(chefe), n(van)});
    addSeller(trip, seller);
    database().exec("insert into cadcliente (cliente, codfilial) values ('MARIA DAS DORES', 1)");
    const int cliente = lastId("cadcliente", "codcli");
    // Three pads of a 150,00 kit: one partly paid (40,00 of 110,00 due), one paid in full, one
    // never collected.
    database().exec(QString("insert into cadbloco (codlote, codviagem, numficha, codcli, codfunc, codfuncchefe,"
                            " totalkit, dtsaida) values (%1, %1, 7, %2, %3, %4, 150, %5), (%1, %1, 8, %2, %3, %4, 150, %5),"
                            " (%1, %1, 9, %2, %3, %4, 150, %5)")
                        .arg(anterior)
                        .arg(cliente)
                        .arg(seller)
                        .arg(chefe)
                        .arg(day(-40)));
    // Fetches a pad's codbloco by its card number.
    const auto pad = [&](int ficha) { return count(QString("select codbloco from cadbloco where numficha = %1").arg(ficha)); };
    // Pad 7 has 40 settled and 70 still open, pad 8 has its 110 settled, and pad 9 has no
    // receivable. All are booked under the earlier trip.
    database().exec(QString("insert into contasreceber (codcli, codbloco, CodLote, vlliq, dtquitacao) values"
                            " (%1, %2, %3, 40, current_date), (%1, %2, %3, 70, null), (%1, %4, %3, 110, current_date)")
                        .arg(cliente)
                        .arg(pad(7))
                        .arg(anterior)
                        .arg(pad(8)));

    ScreenDriver& s = open();
    load(s, trip);
    s.click("btnAlterar");
    driveModal([&] { s.click("btnAdicionarFicha"); },
        [&](ScreenDriver& f) {
            f.find<QLineEdit>("edtDataIni")->setText(QDate::currentDate().addDays(-60).toString("dd/MM/yyyy"));
            f.type("edtPesquisa", "");
            f.key(Qt::Key_Return);
            ASSERT_EQ(f.rowCount("grdBlocos"), 3);
            // All three pads are added, one double click each, with no question asked, since none
            // is yet in a card of this trip.
            for (int row = 0; row < 3; ++row)
                doubleClick(f, "grdBlocos", row);
            f.click("btnSair");
        });
    // The carried amount is what each pad still owes. Pad 7 owes 70, which is 110 less the 40 paid
    // and equals its one unsettled receivable. Pad 8 owes 0, being fully settled. Pad 9 carries
    // its whole 150 kit, since it has no receivables.
    EXPECT_EQ(database()
                  .scalar(QString("select group_concat(concat(numficha, '=', vlrepasse) order by numficha) from clientekit"
                                  " where CodLote = %1")
                              .arg(trip))
                  .toString(),
        "7=70.0000,8=0.0000,9=150.0000");
}
