// "Listagem" of the trip settlement: the pads, linking each to its customer, unlinking, deleting.

#include "settlement_fixture.h"
#include "support/Clerk.h"
#include "support/TwoDesks.h"

#include "db/Dataset.h"
#include "settlement/TabListagem.h"

#include <QLabel>

using Messages::Button;

// Four pads are added out of order. The grid lists them by kit and then by sheet, which columns 1
// (sheet) and 2 (kit) show, and only the second pad added has a customer in column 3.
TEST_F(Settlement, AllKitsListsEveryPadByKitAndSheetAndAKitNarrowsTheList)
{
    const int cliente = addCustomer("MARIA DAS DORES");
    addPad(2, 1, "null", "KIT B");
    addPad(1, 2, n(cliente), "KIT A");
    addPad(1, 1, "null", "KIT A");
    addPad(2, 3, "null", "KIT B");
    ScreenDriver& s = open();
    // Expected order: KIT A sheets 1 and 2, then KIT B sheets 1 and 3.
    EXPECT_EQ(column("DBGrid1", 1), (QStringList {"1", "2", "1", "3"}));
    EXPECT_EQ(column("DBGrid1", 2), (QStringList {"KIT A", "KIT A", "KIT B", "KIT B"}));
    EXPECT_EQ(column("DBGrid1", 3), (QStringList {"", "MARIA DAS DORES", "", ""}));

    auto* kits = s.find<DbLookupCombo>("DBLookupComboBox4");
    // Item 0 is the all-kits entry. Items 1 and 2 are KIT A and KIT B in code order, so choosing 2
    // leaves sheets 1 and 3, and choosing 0 brings back all four rows.
    ASSERT_EQ(kits->itemText(0), "<< TODOS >>");
    kits->choose(2);  // KIT B
    EXPECT_EQ(column("DBGrid1", 1), (QStringList {"1", "3"}));
    kits->choose(0);
    EXPECT_EQ(s.rowCount("DBGrid1"), 4);
    EXPECT_EQ(s.label("lblTotalVendido"), "0,00");
}

// The kits' statement asks once whether any pad exists instead of reading "<< TODOS >>" from
// every pad of the table: the same rows, in the same order, as reading it from every pad.
TEST_F(Settlement, KitListHoldsTheSameRowsAsReadingTodosFromEveryPad)
{
    const QStringList porBloco = {
        "select codkit,descricao from cadbloco", "where codlote = :codlote", "group by cadbloco.codkit", "union",
        "select '0' as codkit,'<< TODOS >>' as descricao from cadbloco", "order by codkit",
    };
    // Opens a Dataset on the statement, binds :codlote and flattens each row to
    // "codkit|descricao".
    const auto linhas = [](const QStringList& sql, int codlote) {
        Dataset ds;
        ds.setSql(sql);
        ds.setParam(":codlote", qlonglong(codlote));
        EXPECT_TRUE(ds.open());
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.valueAt(r, 0).toString() + "|" + ds.valueAt(r, 1).toString();
        return out;
    };
    // outra keeps the fixture's trip and gets KIT C. vazia has no pads. viagem is then pointed at
    // a new trip, so the following addPad calls attach their pads there.
    const int outra = viagem, vazia = addTrip("SEM BLOCOS", -10);
    addPad(3, 1, "null", "KIT C");
    viagem = addTrip("VIAGEM SERTAO", -20);
    // Kit 2 appears twice to test grouping. The expected order 1, 10, 2 shows codkit is ordered as
    // text.
    for (int kit : {10, 2, 1, 2})
        addPad(kit, kit, "null", QString("KIT %1").arg(kit));

    const struct {
        const char* caso;
        int codlote;
        QStringList esperado;
    } casos[] = {
        {"kits out of order, one twice", viagem, {"0|<< TODOS >>", "1|KIT 1", "10|KIT 10", "2|KIT 2"}},
        {"another trip", outra, {"0|<< TODOS >>", "3|KIT C"}},
        {"a trip without pads", vazia, {"0|<< TODOS >>"}},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(linhas(TabListagem::kBlocos, c.codlote), c.esperado) << c.caso;
        // On every trip the real statement must match both the fixed expectation and the reference
        // statement.
        EXPECT_EQ(linhas(TabListagem::kBlocos, c.codlote), linhas(porBloco, c.codlote)) << c.caso;
    }
    // With cadbloco empty, both statements give no rows, not even the all-kits row.
    database().exec("delete from cadbloco");
    EXPECT_EQ(linhas(TabListagem::kBlocos, viagem), QStringList()) << "no pad at all";
    EXPECT_EQ(linhas(porBloco, viagem), QStringList()) << "no pad at all";
}

// The first block opens the trip with no pads and expects two sellers without the chief. The
// screen is closed and settled before the second open, which must read the trip again after a pad
// is added.
TEST_F(Settlement, TheChiefIsOfferedAsSellerOnlyWhenTheTripHasPads)
{
    {
        ScreenDriver& s = open();
        auto* sellers = s.find<DbLookupCombo>("DBLookupComboBox3");
        QStringList names;
        for (int i = 0; i < sellers->count(); ++i)
            names << sellers->itemText(i);
        // Sorted, so only the set of offered names is compared, not the combo's order.
        names.sort();
        EXPECT_EQ(names, (QStringList {"BRUNO COSTA", "TONHO"}));
        EXPECT_EQ(s.label("lblChefe"), "ZE");
        screen->close();
        settle();
    }
    addPad(1, 1);
    ScreenDriver& s = open();
    auto* sellers = s.find<DbLookupCombo>("DBLookupComboBox3");
    QStringList names;
    for (int i = 0; i < sellers->count(); ++i)
        names << sellers->itemText(i);
    names.sort();
    EXPECT_EQ(names, (QStringList {"BRUNO COSTA", "TONHO", "ZE - CHEFE"}));
}

TEST_F(Settlement, LinkingByCodeSetsCustomerSellerAndChiefOnPadAndLines)
{
    // The customer's internal code PE7 is what the clerk types into the input prompt below.
    const int cliente = addCustomer("MARIA DAS DORES", "PE7");
    const int pad = addPad(1, 1);
    addPad(1, 2);
    ScreenDriver& s = open();
    auto* sellers = s.find<DbLookupCombo>("DBLookupComboBox3");
    // Choosing the second seller by its text makes the link record vendedor2, as the checks on
    // codfunc show.
    for (int i = 0; i < sellers->count(); ++i)
        if (sellers->itemText(i) == "BRUNO COSTA")
            sellers->choose(i);

    messages->answerInput(QString("PE7"));
    messages->answer(Button::No);  // not on to the next pad
    // settlePad(0) starts the link on the first row. Queued answers are used in order: the typed
    // code, then the No.
    settlePad(0);
    EXPECT_EQ(padField(pad, "codcli"), n(cliente));
    EXPECT_EQ(padField(pad, "codfunc"), n(vendedor2));
    EXPECT_EQ(padField(pad, "codfuncchefe"), n(chefe));
    // Both item lines of the pad must carry the customer, the seller and the chief, not only the
    // pad itself.
    EXPECT_EQ(count(QString("select count(*) from cadblocoitens where codbloco = %1 and codcli = %2 and codfunc = %3"
                            " and codfuncchefe = %4").arg(pad).arg(cliente).arg(vendedor2).arg(chefe)),
        2);
    EXPECT_EQ(s.cell("DBGrid1", 0, 3), "MARIA DAS DORES");
    EXPECT_EQ(s.cell("DBGrid1", 0, 9), "") << "BRUNO has no nickname";
    // Every queued answer was asked for: no question was skipped.
    EXPECT_TRUE(messages->allAnswersUsed());
}

// A pad with codcli 0 is asked for a customer when settled, yet the deletion still asks its
// linked-pad question about it.
TEST_F(Settlement, ZeroCustomerCountsAsUnlinkedWhenSettlingAndAsLinkedWhenDeleting)
{
    const int cliente = addCustomer("MARIA DAS DORES");
    const int pad = addPad(1, 1, "0");
    ScreenDriver& s = open();
    Q_UNUSED(s);
    messages->answerInput(n(cliente));
    messages->answer(Button::No);
    settlePad(0);
    ASSERT_EQ(padField(pad, "codcli"), n(cliente));

    // Unlinking writes 0, which the deletion still asks about.
    messages->answer(Button::Yes);
    // The queued Yes answers the unlink confirmation.
    action("DesvincularCliente")->trigger();
    ASSERT_EQ(padField(pad, "codcli"), "0");
    EXPECT_EQ(count(QString("select count(*) from cadblocoitens where codbloco = %1 and codcli = 0").arg(pad)), 2);

    messages->clear();
    messages->answer(Button::Yes);
    // Yes to the deletion, then No to the linked-pad question, which keeps the pad.
    messages->answer(Button::No);
    action("ExcluirLancamento")->trigger();
    EXPECT_EQ(boxes(),
        (QStringList {"Deseja excluir o lançamento? ", "Bloco com Cliente já vinculado, excluir mesmo assim?"}));
    EXPECT_EQ(count("select count(*) from cadbloco"), 1);

    // Both questions answered Yes remove the pad, its lines and its grid row.
    messages->answer(Button::Yes);
    messages->answer(Button::Yes);
    action("ExcluirLancamento")->trigger();
    EXPECT_EQ(count("select count(*) from cadbloco"), 0);
    EXPECT_EQ(count("select count(*) from cadblocoitens"), 0);
    EXPECT_EQ(driver->rowCount("DBGrid1"), 0);
}

// Giving a pad its customer, or taking it away, is a right of its own, read when asked for.
TEST_F(Settlement, LinkingAndUnlinkingACustomerNeedTheRight)
{
    // The clerk's profile keeps only OpPrestContas. User 7 is logged in for the refusals and put
    // back to 1 at the end.
    restrictClerk(database(), {"OpPrestContas"});
    const int cliente = addCustomer("MARIA DAS DORES");
    const int pad = addPad(1, 1);
    Session::CodUsuarioLogado = "7";
    open();
    settlePad(0);
    // No input answer was queued, so the refusal comes before any customer code is asked for.
    EXPECT_NE(padField(pad, "codcli"), n(cliente)) << "refused before the customer is asked for";
    EXPECT_EQ(messages->texts(), QStringList{"Seu perfil não permite esta operação."});

    database().exec(QString("update cadbloco set codcli = %1 where codbloco = %2").arg(cliente).arg(pad));
    open();  // the list as it is now: unlinking acts only on the state the desk saw
    messages->clear();
    action("DesvincularCliente")->trigger();
    EXPECT_EQ(padField(pad, "codcli"), n(cliente));
    EXPECT_EQ(messages->texts(), QStringList{"Seu perfil não permite esta operação."}) << "refused before the question";

    // Once the profile has VincularCliente, the same open screen unlinks on Yes and writes 0.
    database().exec("insert into perfildireito (codperfil, direito) values (2, 'VincularCliente')");
    messages->clear();
    messages->answer(Button::Yes);
    action("DesvincularCliente")->trigger();
    EXPECT_EQ(padField(pad, "codcli"), "0");
    Session::CodUsuarioLogado = "1";
}

// A pad that was never linked gets only the deletion question.
TEST_F(Settlement, PadNeverLinkedIsDeletedAfterOneQuestion)
{
    addPad(1, 1);
    open();
    messages->answer(Button::Yes);
    action("ExcluirLancamento")->trigger();
    EXPECT_EQ(boxes(), QStringList {"Deseja excluir o lançamento? "});
    EXPECT_EQ(count("select count(*) from cadbloco"), 0);
}

// Yes on the last pad does not move past it: both pads are linked and the current row stays at 1.
TEST_F(Settlement, YesOnTheLastPadEndsTheLoop)
{
    const int a = addCustomer("ANA");
    const int b = addCustomer("BETE");
    addPad(1, 1);
    addPad(1, 2);
    ScreenDriver& s = open();
    messages->answerInput(n(a));
    messages->answer(Button::Yes);
    messages->answerInput(n(b));
    messages->answer(Button::Yes);  // on the last pad: nothing further
    settlePad(0);
    EXPECT_TRUE(messages->allAnswersUsed());
    EXPECT_EQ(boxes(), (QStringList {"Deseja passar para o proximo kit?", "Deseja passar para o proximo kit?"}));
    EXPECT_EQ(column("DBGrid1", 3), (QStringList {"ANA", "BETE"}));
    EXPECT_EQ(s.find<QAbstractItemView>("DBGrid1")->currentIndex().row(), 1);
}

// A customer who still owes (an open receivable of a pad, a card still to collect) takes no other
// pad; paid, cancelled or nothing left to collect, he does. The customer is the one the internal
// code names, whose digits name no customer.
TEST_F(Settlement, CustomerWhoStillOwesIsRefusedAnotherPad)
{
    // Each case clears receivables, cards and the pad's link, writes its own rows, then reopens
    // the screen so the list is read fresh.
    const int devedor = addCustomer("MARIA DAS DORES", "PE999999");
    const int pad = addPad(1, 1);
    const QString receivable = "insert into contasreceber (codcli, codbloco, numficha, vlliq, dtquitacao, ativo) values";
    const QString card = "insert into clientekit (codcli, codbloco, numficha, vlrepasse, status, emcobranca) values";
    const struct {
        const char* name;
        QString rows;  // what the customer has, %1 his code
        QString owes;  // the lines of the message ("" = linked)
    } cases[] = {
        {"open remainder", receivable + " (%1, 900, 12, 1234.50, null, 'S')",
            "No valor de 1.234,50, o numero da ficha é 12\n"},
        {"card still to collect", card + " (%1, 901, 13, 80.00, 'A', 'S')", "No valor de 80,00, o numero da ficha é 13\n"},
        {"card of a pad whose remainder is the newer figure",
            card + " (%1, 902, 14, 150.00, 'A', 'S'); " + receivable + " (%1, 902, 14, 40.00, null, 'S')",
            "No valor de 40,00, o numero da ficha é 14\n"},
        {"paid, cancelled, nothing left on the card",
            receivable + " (%1, 903, 15, 50.00, current_date, 'S'), (%1, 904, 16, 60.00, null, 'N'); " + card
                + " (%1, 905, 17, 0, 'A', 'S')",
            ""},
    };
    for (const auto& c : cases) {
        database().exec("delete from contasreceber");
        database().exec("delete from clientekit");
        database().exec(QString("update cadbloco set codcli = null, codfunc = null where codbloco = %1").arg(pad));
        // A case may hold several statements joined by "; ". Each one's %1 receives the customer
        // code.
        for (const QString& sql : c.rows.split("; "))
            database().exec(sql.arg(devedor));
        open();
        messages->clear();
        messages->answerInput(QString("PE999999"));
        if (c.owes.isEmpty())
            messages->answer(Button::No);
        settlePad(0);
        if (c.owes.isEmpty()) {
            EXPECT_EQ(padField(pad, "codcli"), n(devedor)) << c.name;
        } else {
            EXPECT_EQ(boxes(), QStringList {"O Cliente MARIA DAS DORES possui kit com repasse!\n" + c.owes
                                   + "Não é permitido vinculá-lo em outras fichas!"})
                << c.name;
            EXPECT_EQ(messages->last()->caption, "Atenção");
            EXPECT_EQ(padField(pad, "codcli"), "null") << c.name;
        }
        // Closed and settled between cases, so each case's open builds a new screen.
        screen->close();
        settle();
    }
}

TEST_F(Settlement, FailureBetweenPadAndLinesLeavesBothAsTheyWere)
{
    const int cliente = addCustomer("MARIA DAS DORES");
    const int pad = addPad(1, 1);
    // The trigger makes any update of the pad's item lines fail. The expectations show that the
    // pad's own customer is left null as well, and that both lines keep codcli null.
    database().exec("create trigger falha_itens before update on cadblocoitens for each row"
                    " signal sqlstate '45000' set message_text = 'falha provocada'");
    open();
    messages->answerInput(n(cliente));
    // The shown error is expected, so it does not fail the test by itself.
    messages->expectErrors();
    settlePad(0);
    ASSERT_FALSE(messages->shown().isEmpty());
    EXPECT_TRUE(messages->lastText().contains("falha provocada")) << messages->lastText().toStdString();
    EXPECT_EQ(padField(pad, "codcli"), "null");
    EXPECT_EQ(count(QString("select count(*) from cadblocoitens where codbloco = %1 and codcli is null").arg(pad)), 2);
}

TEST_F(Settlement, NoCodeTypedOrCodeNotFoundOpensTheCustomerSearch)
{
    addPad(1, 1);
    open();
    // Two inputs: the prompt cancelled (empty optional) and a code no customer has.
    for (const std::optional<QString>& typed : {std::optional<QString>(), std::optional<QString>("NAOEXISTE")}) {
        messages->answerInput(typed);
        bool opened = false;
        // settlePad runs while the search opens as a modal dialog. The second lambda checks the
        // dialog's title and leaves through btnSair.
        driveModal([&] { settlePad(0); },
            [&](ScreenDriver& procura) {
                opened = procura.screen()->windowTitle() == "Procura Cliente";
                procura.click("btnSair");
            });
        EXPECT_TRUE(opened);
    }
}

// A clerk works the list from the keyboard: Enter on a pad settles it as a double click does.
TEST_F(Settlement, EnterOnThePadListSettlesThePad)
{
    const int cliente = addCustomer("MARIA DAS DORES");
    addPad(1, 1);
    const int second = addPad(1, 2);
    ScreenDriver& s = open();
    // The second row is selected and the grid focused, so the Return key acts on that pad.
    selectRow("DBGrid1", 1);
    s.find<QAbstractItemView>("DBGrid1")->setFocus();
    messages->answerInput(n(cliente));
    messages->answer(Button::No);
    s.key(Qt::Key_Return);
    EXPECT_EQ(padField(second, "codcli"), n(cliente));
    EXPECT_EQ(boxes(), QStringList {"Deseja passar para o proximo kit?"});
    EXPECT_TRUE(messages->allAnswersUsed());
}

// Two desks on one trip, the other on a second connection to the same server.
TEST_F(Settlement, TwoDesksOnOneTrip)
{
    // The other desk uses the same connection parameters, so it opens a second connection to the
    // same database. Each helper runs one scenario of two desks.
    const ConnectionParams other = database().params();
    expectActsOnAPadLinkedElsewhereRefused(other, *messages);
    expectTwoLinksAtOnceKeepOne(other, *messages);
    expectRegenerationAndLinkNeverBoth(other, *messages);
}
