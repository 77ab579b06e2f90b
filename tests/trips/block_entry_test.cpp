// Block entry ("Lançamento de Blocos"): the pads a run makes, what it replaces and keeps, its
// refusals, the "Imprimir Parte 2" numbers, and loose pads added to a trip being settled.

#include "kits_fixture.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "db/Text.h"
#include "finance/TfrmRelRotas.h"
#include "trips/PadWrites.h"
#include "trips/TfrmLancBloco.h"
#include "trips/TfrmLancBlocoAvulso.h"
#include "ui/DbWidgets.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

namespace {

// Fixture with two sections, three products and two kits (kit A with three lines, kit B with two)
// on one trip, driving the block-entry screen.
class BlockEntry : public KitsAndPads {
protected:
    void SetUp() override
    {
        KitsAndPads::SetUp();
        const int cama = addSection(1);
        const int banho = addSection(2);
        lencol = addProduct("LENCOL", "L1", "39.90", cama);
        toalha = addProduct("TOALHA", "T1", "24.90", banho);
        tapete = addProduct("TAPETE", "P1", "75.00", banho);
        kitA = addKit("KIT CAMA", {{lencol, "2", "39.90", "51.87", "10"}, {toalha, "3", "24.90", "32.37", "12.5"},
                                      {tapete, "1", "75.00", "97.50", "10"}});
        kitB = addKit("KIT BANHO", {{toalha, "4", "24.90", "32.37", "12.5"}, {tapete, "2", "75.00", "97.50", "10"}});
        trip = addTrip();
    }

    ScreenDriver& open() { return show(new TfrmLancBloco); }

    // "Novo", the trip, then each kit with its number of pads put on the list.
    void list(int codlote, const QList<QPair<int, int>>& kits)
    {
        // Novo is pressed only when it is enabled, i.e. when the screen is idle. While entering,
        // the trip and kits go onto the current list. The generation grid keeps its rows between
        // runs, so callers clear it first when a run must hold only the kits given here, or pass
        // no kits to run the list again.
        if (driver->find<QWidget>("btnNovo")->isEnabled())
            driver->click("btnNovo");
        driver->type("edtCodViagem", QString::number(codlote));
        for (const auto& [kit, quantity] : kits) {
            driver->type("edtCodKit", QString::number(kit));
            driver->find<QSpinBox>("edtQtdeKits")->setValue(quantity);
            driver->click("btnInserir");
        }
    }

    void clearList()
    {
        auto* grid = driver->find<QTableWidget>("grdGeracao");
        // RetirarKit removes the current row, so the first row is selected and removed until the
        // grid is empty.
        while (grid->rowCount() > 0) {
            grid->setCurrentCell(0, 0);
            driver->find<QAction>("RetirarKit")->trigger();
        }
    }

    void processar() { driver->click("btnProcessar"); }

    // Everything the trip's pads and lines hold, to compare before and after a run.
    QStringList tripState(int codlote)
    {
        // The left join keeps a pad without lines as one row with empty item columns. Ordering by
        // pad, then line, makes two reads of an unchanged trip equal.
        return rows(QString("select b.codbloco, b.codkit, b.numficha, b.codcli, i.codblocoitens, i.codprod, i.qt"
                            " from cadbloco b left join cadblocoitens i on i.codbloco = b.codbloco"
                            " where b.codlote = %1 order by b.codbloco, i.codblocoitens")
                .arg(codlote));
    }

    // Codes of the products, kits and trip that SetUp makes; each test starts from these.
    int lencol = 0, toalha = 0, tapete = 0, kitA = 0, kitB = 0, trip = 0;
};

TEST_F(BlockEntry, TwoKitsGivePadsNumberedPerKitEachWithACopyOfItsKitsLines)
{
    ScreenDriver& s = open();
    EXPECT_EQ(screen->windowTitle(), "Lançamento de Blocos");
    // Before any dates are typed, the screen shows a 45-day period; after the dates are typed 30
    // days apart, it shows 30.
    EXPECT_EQ(s.label("lblDias"), "45 DIAS");
    EXPECT_FALSE(s.find<QWidget>("edtCodViagem")->isEnabled());
    list(trip, {{kitA, 3}, {kitB, 2}});
    // The kit label shows the last kit typed, kit B.
    EXPECT_EQ(s.label("lblKit"), "KIT BANHO");
    const QDate saida = QDate::currentDate().addDays(2);
    const QDate volta = saida.addDays(30);
    s.find<QLineEdit>("edtSaida")->setText(formatDate(saida));
    s.find<QLineEdit>("edtPrevisao")->setText(formatDate(volta));
    EXPECT_EQ(s.label("lblDias"), "30 DIAS");
    processar();

    EXPECT_TRUE(messages->texts().isEmpty()) << qPrintable(messages->texts().join(" | "));
    const QString a = QString::number(kitA), b = QString::number(kitB);
    // Numbering restarts at 1 for each kit: kit A gets 1 to 3 and kit B gets 1 to 2.
    EXPECT_EQ(pads(trip), (QStringList{a + "|1", a + "|2", a + "|3", b + "|1", b + "|2"}));
    // The distinct row shows that every kit A pad has the same header. Its total is 2 × 39.90 + 3
    // × 24.90 + 1 × 75.00 = 79.80 + 74.70 + 75.00 = 229.50, and codviagem = codlote gives 1. User
    // 7 OPERADOR is the fixture's logged-in user.
    EXPECT_EQ(rows(QString("select distinct descricao, codviagem = codlote, dtsaida, dtprevisao, codusur, usuario,"
                           " totalkit, vltotal, qtkits from cadbloco where codkit = %1")
                       .arg(kitA)),
        QStringList{QString("KIT CAMA|1|%1|%2|7|OPERADOR|229.50|229.50|3")
                        .arg(saida.toString(Qt::ISODate), volta.toString(Qt::ISODate))});
    // Every pad of kit A carries the kit's three lines, values and trip included.
    EXPECT_EQ(rows(QString("select i.codprod, i.qt, i.punit, i.vlliq, i.perccomissao, i.prsugerido, i.codlote, count(*)"
                           " from cadblocoitens i join cadbloco b on b.codbloco = i.codbloco where b.codkit = %1"
                           " group by i.codprod, i.qt, i.punit, i.vlliq, i.perccomissao, i.prsugerido, i.codlote"
                           " order by i.codprod")
                       .arg(kitA)),
        (QStringList{QString("%1|2.0000|39.9000|79.80|10.0000|51.8700|%2|3").arg(lencol).arg(trip),
            QString("%1|3.0000|24.9000|74.70|12.5000|32.3700|%2|3").arg(toalha).arg(trip),
            QString("%1|1.0000|75.0000|75.00|10.0000|97.5000|%2|3").arg(tapete).arg(trip)}));
    // There are 3 pads with 3 lines each plus 2 pads with 2 lines each: 13 lines on the trip.
    EXPECT_EQ(count(QString("select count(*) from cadblocoitens where codlote = %1").arg(trip)), 3 * 3 + 2 * 2);

    // Back to idle, the pad list showing one row per trip and kit.
    EXPECT_TRUE(s.find<QWidget>("btnNovo")->isEnabled());
    EXPECT_FALSE(s.find<QWidget>("btnProcessar")->isEnabled());
    EXPECT_EQ(s.rowCount("grdBlocos"), 2);
    EXPECT_EQ(s.cell("grdBlocos", 0, 2), "KIT CAMA");
    // The grid shows the total with a decimal comma.
    EXPECT_EQ(s.cell("grdBlocos", 0, 6), "229,50");
    EXPECT_EQ(s.rowCount("grdGeracao"), 2) << "the list stays for the next run";
}

TEST_F(BlockEntry, RunReplacesThePadsOfItsKitsAndKeepsTheOthers)
{
    ScreenDriver& s = open();
    list(trip, {{kitA, 3}});
    processar();
    // Kit A's pad codes are kept to show later that a run of kit B leaves them, and that a rerun
    // of kit A removes them.
    const QStringList padsA = rows(QString("select codbloco from cadbloco where codkit = %1 order by codbloco").arg(kitA));
    ASSERT_EQ(padsA.size(), 3);

    // Kit B alone: kit A's pads stay as they are, and nothing is asked.
    clearList();
    list(trip, {{kitB, 2}});
    processar();
    EXPECT_TRUE(messages->texts().isEmpty()) << qPrintable(messages->texts().join(" | "));
    EXPECT_EQ(rows(QString("select codbloco from cadbloco where codkit = %1 order by codbloco").arg(kitA)), padsA);
    // The 9 lines are 3 pads × 3 lines each, all still on kit A's original pads.
    EXPECT_EQ(count(QString("select count(*) from cadblocoitens where codbloco in (%1)").arg(padsA.join(','))), 9);

    // Kit A again with 2 pads: asked, answered No, nothing changes.
    const QStringList before = tripState(trip);
    clearList();
    list(trip, {{kitA, 2}});
    messages->answer(Messages::Button::No);
    processar();
    EXPECT_EQ(messages->texts(),
        QStringList{"Já existe Blocos lançado para essa viagem, deseja Excluir para lançar novamente?"});
    EXPECT_EQ(tripState(trip), before);
    EXPECT_FALSE(s.find<QWidget>("btnProcessar")->isEnabled());

    // Answered Yes: kit A has its 2 new pads and their lines only; kit B is untouched.
    messages->clear();
    // Processar is disabled after the No answer, so Novo is pressed again. The list kept from the
    // refused run (kit A, 2) is run with no new kits.
    list(trip, {});
    messages->answer(Messages::Button::Yes);
    processar();
    const QString a = QString::number(kitA), b = QString::number(kitB);
    // Kit A's new pads come after kit B's in the expected list, since they were made after kit
    // B's.
    EXPECT_EQ(pads(trip), (QStringList{b + "|1", b + "|2", a + "|1", a + "|2"}));
    // Kit B has 2 pads × 2 lines and kit A has 2 new pads × 3 lines: 10 lines.
    EXPECT_EQ(count(QString("select count(*) from cadblocoitens where codlote = %1").arg(trip)), 2 * 2 + 2 * 3);
    // None of the old kit A pads keeps a line.
    EXPECT_EQ(count(QString("select count(*) from cadblocoitens where codbloco in (%1)").arg(padsA.join(','))), 0);
}

TEST_F(BlockEntry, LinkedPadRefusesItsKitButNotAnother)
{
    ScreenDriver& s = open();
    list(trip, {{kitA, 2}});
    processar();
    // Gives pad 2 of kit A a customer directly in the database, as if settlement had linked it.
    database().exec(QString("update cadbloco set codcli = 55 where codkit = %1 and numficha = 2").arg(kitA));
    const QStringList before = tripState(trip);

    // After a run, Processar is disabled, so this press does nothing. Only the run after Novo,
    // with the list kept from the last run, reaches the refusal, and the test expects exactly one
    // message.
    processar();
    s.click("btnNovo");
    processar();
    EXPECT_EQ(messages->texts(), QStringList{"Já existe Blocos lançados no financeiro. Não posso gerar novamente"});
    EXPECT_EQ(messages->last()->icon, Messages::Icon::Warning);
    EXPECT_EQ(tripState(trip), before);

    // Another kit of the same trip is made, and the linked pad stays.
    messages->clear();
    clearList();
    list(trip, {{kitB, 1}});
    processar();
    EXPECT_TRUE(messages->texts().isEmpty()) << qPrintable(messages->texts().join(" | "));
    // The linked pad is neither deleted nor copied: exactly one pad of the trip still has customer
    // 55.
    EXPECT_EQ(count(QString("select count(*) from cadbloco where codlote = %1 and codcli = 55").arg(trip)), 1);
    EXPECT_EQ(count(QString("select count(*) from cadbloco where codkit = %1").arg(kitB)), 1);
}

TEST_F(BlockEntry, KitListedTwiceGetsTwoSeriesAndKitWithoutLinesGetsBarePads)
{
    const int vazio = addKit("KIT VAZIO", {});
    open();
    // Each listed entry makes its own numbered series, so kit A's second entry starts again at 1.
    // A kit without lines still gets its pads.
    list(trip, {{kitA, 2}, {vazio, 2}, {kitA, 1}});
    processar();
    const QString a = QString::number(kitA), v = QString::number(vazio);
    EXPECT_EQ(pads(trip), (QStringList{a + "|1", a + "|2", v + "|1", v + "|2", a + "|1"}));
    EXPECT_EQ(count(QString("select count(*) from cadblocoitens i join cadbloco b on b.codbloco = i.codbloco"
                            " where b.codkit = %1")
                        .arg(vazio)),
        0);
    // Only kit A's 3 pads have lines, 3 each: 9.
    EXPECT_EQ(count(QString("select count(*) from cadblocoitens where codlote = %1").arg(trip)), 3 * 3);
}

TEST_F(BlockEntry, ChecksComeInTheirOrderAndStopTheRun)
{
    ScreenDriver& s = open();
    const struct {
        const char* viagem;
        const char* kit;
        int voltaEmDias;
        const char* message;
    } cases[] = {
        {"", "", -1, "Período de data inválido"},
        {"", "", 0, "Informe o código da viagem"},
        {"0", "", 10, "Informe o código da viagem"},
        {"999999", "", 10, "Kit não localizado."},
        {"999999", "KIT", 10, nullptr},  // the kit box below is set to kit A
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "trip missing");
        messages->clear();
        if (s.find<QWidget>("btnNovo")->isEnabled())
            s.click("btnNovo");
        s.find<QLineEdit>("edtCodViagem")->setText(QString::fromLatin1(c.viagem));
        // An empty kit text leaves the kit box empty; any other text puts kit A's code in it.
        s.find<QLineEdit>("edtCodKit")->setText(QString::fromLatin1(c.kit).isEmpty() ? QString() : QString::number(kitA));
        // The return date is set relative to today, so −1 puts it before the departure and the
        // period check, which comes first, refuses the run.
        s.find<QLineEdit>("edtPrevisao")->setText(formatDate(QDate::currentDate().addDays(c.voltaEmDias)));
        processar();
        // A null message marks a trip code that names no trip. It is reported with the same text
        // as an empty or zero code.
        EXPECT_EQ(messages->texts(), QStringList{QString::fromUtf8(c.message ? c.message : "Informe o código da viagem")});
    }
    // No run in the table got past its check, so no pad was ever written.
    EXPECT_EQ(count("select count(*) from cadbloco"), 0);
}

TEST_F(BlockEntry, FailureHalfwayLeavesTheTripAsItWas)
{
    ScreenDriver& s = open();
    list(trip, {{kitA, 3}, {kitB, 2}});
    processar();
    const QStringList before = tripState(trip);
    // Every pad here has lines, so the trip state has one row per line: 3 × 3 + 2 × 2 = 13.
    ASSERT_EQ(before.size(), 3 * 3 + 2 * 2);

    // The server refuses the lines of kit B's pads: kit A's new pads and lines are written by then.
    database().exec(QString("create trigger falha_blocos before insert on cadblocoitens for each row"
                            " if (select codkit from cadbloco where codbloco = new.codbloco) = %1 then"
                            " signal sqlstate '45000' set message_text = 'falha de teste'; end if")
                        .arg(kitB));
    messages->answer(Messages::Button::Yes);
    messages->expectErrors(1);
    // The Yes answer above takes the replace question for the list kept from the first run. Kit
    // A's pads are remade first, then kit B's lines hit the trigger.
    list(trip, {});
    processar();
    database().exec("drop trigger falha_blocos");

    // The replaced pads and the new kit A pads are both undone, so the trip equals its state
    // before the run.
    EXPECT_EQ(tripState(trip), before);
    ASSERT_FALSE(messages->shown().isEmpty());
    EXPECT_EQ(messages->last()->icon, Messages::Icon::Error);
    EXPECT_TRUE(s.find<QWidget>("btnProcessar")->isEnabled()) << "still entering, to try again";
}

TEST_F(BlockEntry, LastNumberProposedIsThePadCountOfTheWholeTrip)
{
    // Print model 1 for branch 1 allows part 2.
    database().exec("insert into cadparametos (codfilial, modelimpressao) values (1, 1)");
    ScreenDriver& s = open();
    list(trip, {{kitA, 3}, {kitB, 2}});
    processar();
    // The second pad-list row, kit B, is selected. The numbers proposed below still count the
    // whole trip.
    s.find<QAbstractItemView>("grdBlocos")->setCurrentIndex(s.find<QAbstractItemView>("grdBlocos")->model()->index(1, 0));

    // The initial number is answered 2 and the final question is cancelled. The final stays 0, so
    // 2 > 0 is refused after the two questions, three boxes in all.
    messages->answerInput(QString("2"));
    messages->answerInput(std::nullopt);  // cancelled: the last number stays 0
    s.click("btnImprimirParte2");
    ASSERT_EQ(messages->shown().size(), 3);
    EXPECT_EQ(messages->shown()[0].box.caption, "Número Inicial do KIT");
    EXPECT_EQ(messages->shown()[0].initial, "1");
    EXPECT_EQ(messages->shown()[1].box.caption, "Número Final do KIT");
    EXPECT_EQ(messages->shown()[1].initial, "5") << "all pads of the trip, both kits";
    EXPECT_EQ(messages->lastText(), "Número Inicial maior que o Final");

    messages->clear();
    // A non-numeric initial answer ends up as zero and is refused even though a valid final number
    // follows.
    messages->answerInput(QString("abc"));
    messages->answerInput(QString("4"));
    s.click("btnImprimirParte2");
    EXPECT_EQ(messages->lastText(), "Número Inicial ZERADO");

    // With model 2, the refusal comes before any question, so it is the only box shown.
    database().exec("update cadparametos set modelimpressao = 2");
    messages->clear();
    s.click("btnImprimirParte2");
    EXPECT_EQ(messages->texts(), QStringList{"Para o parâmetro de modelo impressão 2, só há a parte 1."});
}

TEST_F(BlockEntry, UnknownTripCodeOpensTheTripSearchWhosePickShowsTheTrip)
{
    // The trip gets a vehicle, a chief and a route, so the labels filled by the search's pick can
    // be checked.
    database().exec("insert into cadveiculo (descricao, placa, codfilial) values ('VAN SPRINTER', 'PMX1A23', 1)");
    const int van = lastId("cadveiculo", "codveiculo");
    database().exec("insert into cadfunc (nome, Apelido, ativo, codfilial) values ('JOSE LIMA', 'ZE', 'S', 1)");
    const int chefe = lastId("cadfunc", "codfunc");
    database().exec("insert into cadrotavenda (Descricao, CodVendedor, codfilial) values ('SERTAO NORTE', 1, 1)");
    const int rota = lastId("cadrotavenda", "CodRotaVenda");
    database().exec(QString("update cadlote set codrota = %1, CodFunc = %2, codveiculo = %3 where codlote = %4")
                        .arg(rota)
                        .arg(chefe)
                        .arg(van)
                        .arg(trip));

    ScreenDriver& s = open();
    s.click("btnNovo");
    s.type("edtCodViagem", "999999");
    // An unknown code leaves the three labels at their captions.
    EXPECT_EQ(s.label("lblRota"), "Rota");
    EXPECT_EQ(s.label("lblChefe"), "Supervisor");
    EXPECT_EQ(s.label("lblVeiculo"), "Veículo");
    // Return in the code box with an unknown trip opens the trip search as a modal window. The
    // second function drives it: the search lists the one fixture trip, and Return on its row
    // picks it.
    driveModal([&] { s.key(Qt::Key_Return); },
        [&](ScreenDriver& busca) {
            EXPECT_EQ(busca.screen()->windowTitle(), "Procura de Viagem");
            auto* grid = busca.find<QAbstractItemView>("DBGrid1");
            ASSERT_EQ(busca.rowCount("DBGrid1"), 1);
            EXPECT_EQ(busca.cell("DBGrid1", 0, 0), QString::number(trip));
            grid->setFocus();
            grid->setCurrentIndex(grid->model()->index(0, 0));
            QTest::keyClick(grid, Qt::Key_Return);
        });
    EXPECT_EQ(s.find<QLineEdit>("edtCodViagem")->text(), QString::number(trip));
    EXPECT_EQ(s.label("lblRota"), "SERTAO NORTE");
    EXPECT_EQ(s.label("lblChefe"), "ZE");
    EXPECT_EQ(s.label("lblVeiculo"), "VAN SPRINTER");
}

TEST_F(BlockEntry, LoosePadContinuesItsKitsNumberingOrStartsAtOneWithTodayAndTheTripsArrival)
{
    const QDate saida = QDate::currentDate().addDays(-10);
    const QDate volta = saida.addDays(25);
    // Three pads of kit A on the trip, with old dates. A loose pad of kit A continues from 3.
    for (int n = 1; n <= 3; ++n)
        addPad(trip, kitA, n, saida, volta);
    const int other = addTrip("OUTRA", 5);
    // Pad 9 of kit A on another trip must not affect this trip's numbering.
    addPad(other, kitA, 9, saida, volta);

    ScreenDriver& s = show(new TfrmLancBlocoAvulso(trip));
    EXPECT_EQ(screen->windowTitle(), "Lançamento Avulso de Bloco");
    s.click("btnNovo");
    // Sair stays disabled while a pad is being entered.
    EXPECT_FALSE(s.find<QWidget>("btnSair")->isEnabled());
    s.click("btnSalvar");
    EXPECT_EQ(messages->texts(), QStringList{"Escolha um kit"});

    auto* kits = s.find<DbLookupCombo>("cbKit");
    ASSERT_EQ(kits->count(), 2);
    kits->choose(0);  // kit A, the lower code
    s.click("btnSalvar");
    kits = s.find<DbLookupCombo>("cbKit");
    s.click("btnNovo");
    kits->choose(1);
    s.click("btnSalvar");
    EXPECT_TRUE(s.find<QWidget>("btnSair")->isEnabled());

    const QString d1 = saida.toString(Qt::ISODate), d2 = volta.toString(Qt::ISODate);
    const QString hoje = QDate::currentDate().toString(Qt::ISODate);
    const QString chegada = QDate::currentDate().addDays(20).toString(Qt::ISODate);
    // Only pads newer than the other trip's pad are read, which means the two loose pads. Kit A
    // continues at 4 with its earlier pads' dates. Kit B starts at 1 with today and the trip's
    // arrival, 20 days on. Kit B's total is 4 × 24.90 + 2 × 75.00 = 249.60.
    EXPECT_EQ(rows(QString("select codkit, numficha, dtsaida, dtprevisao, descricao, totalkit, qtkits from cadbloco"
                           " where codlote = %1 and codbloco > (select max(codbloco) from cadbloco where codlote = %2)"
                           " order by codbloco")
                       .arg(trip)
                       .arg(other)),
        (QStringList{QString("%1|4|%2|%3|KIT CAMA|229.50|3").arg(kitA).arg(d1, d2),
            QString("%1|1|%2|%3|KIT BANHO|249.60|2").arg(kitB).arg(hoje, chegada)}));
    // The pads made by addPad hold no lines, so the count is the new pads' lines: 3 for kit A and
    // 2 for kit B.
    EXPECT_EQ(count(QString("select count(*) from cadblocoitens where codlote = %1").arg(trip)), 3 + 2);
}

// The pads block entry and the loose pad make carry their trip's route and return date, so the
// sales by route count them once they are sold (linked with their seller).
TEST_F(BlockEntry, PadsMadeHereCountInTheSalesByRoute)
{
    database().exec("insert into cadfunc (nome, Apelido, ativo, codfilial) values ('JOAO PEREIRA', 'JOAO', 'S', 1)");
    const int joao = lastId("cadfunc", "codfunc");
    database().exec(QString("insert into cadrotavenda (Descricao, CodVendedor, Ativo, codfilial) values ('SERTAO', %1, 'S', 1)")
                        .arg(joao));
    const int sertao = lastId("cadrotavenda", "CodRotaVenda");
    database().exec(QString("update cadlote set codrota = %1 where codlote = %2").arg(sertao).arg(trip));

    open();
    list(trip, {{kitA, 2}});
    processar();
    ASSERT_TRUE(messages->texts().isEmpty()) << qPrintable(messages->texts().join(" | "));
    screen->close();
    settle();
    // The loose pad is written directly, without the screen.
    ASSERT_TRUE(PadWrites::addLoosePad(trip, kitB));
    const QString chegada = QDate::currentDate().addDays(20).toString(Qt::ISODate);
    // All three pads, from both paths, carry the same route and return date.
    EXPECT_EQ(rows(QString("select distinct concat_ws('|', codrota, dtvolta) from cadbloco where codlote = %1").arg(trip)),
        QStringList{QString("%1|%2").arg(sertao).arg(chegada)});

    // Settlement links two of the three pads with their seller.
    database().exec(QString("update cadbloco set codfunc = %1 where codlote = %2 and (codkit = %3 or numficha = 1)")
                        .arg(joao)
                        .arg(trip)
                        .arg(kitB));
    ScreenDriver& r = show(new TfrmRelRotas);
    ASSERT_EQ(r.rowCount("grdLista"), 1);
    EXPECT_EQ(r.cell("grdLista", 0, 1), "SERTAO");
    // Only the two linked pads are summed: 229,50 for kit A and 249,60 for kit B.
    EXPECT_EQ(r.cell("grdLista", 0, 4), "479,10") << "229,50 + 249,60";
    // Choice 1 filters by return date. The trip returns 20 days from now, so the route drops out
    // of the list.
    r.find<DbRadioGroup>("rgData")->choose(1);  // by return: the trip comes back in 20 days
    EXPECT_EQ(r.rowCount("grdLista"), 0);
}

}  // namespace

// The pad list shows one row per trip and kit, in the order the kits' first pads were made, as
// grouping the pads did; read by window, since it runs over every pad of the database.
TEST_F(BlockEntry, PadListShowsOneRowPerTripAndKitInTheOrderOfTheirFirstPads)
{
    const int other = addTrip("OUTRA");
    // Inserts one pad with number 1 and codviagem equal to codlote, so the inner join to the trip
    // can match.
    const auto pad = [](int codlote, int codkit, const char* descricao) {
        database().exec(QString("insert into cadbloco (descricao, codviagem, codlote, codkit, numficha, dtsaida,"
                                " dtprevisao, totalkit) values (%1, %2, %2, %3, 1, current_date, current_date, 10.5)")
                            .arg(sqlText(descricao))
                            .arg(codlote)
                            .arg(codkit));
    };
    // Groups in order of their first pad: (other, B), (trip, A), (other, A), (trip, B), then five
    // AVULSO groups. The pad of trip 987654 has no trip row, so the inner join drops it.
    pad(other, kitB, "KIT BANHO");
    pad(trip, kitA, "KIT CAMA");
    pad(trip, kitA, "KIT CAMA");
    pad(other, kitA, "KIT CAMA");
    pad(trip, kitB, "KIT BANHO");
    pad(other, kitB, "KIT BANHO");  // a later pad of the first group
    pad(trip, kitA, "KIT CAMA");
    pad(987654, kitA, "KIT CAMA");  // of a trip that is gone: not listed
    for (int i = 0; i < 5; ++i)
        pad(other, 1000 + i, "AVULSO");

    const int savedRows = Dataset::windowRows();
    // A window of 3 rows makes most searches read past the first window, so the grid must page
    // through the results.
    Dataset::setWindowRows(3);
    auto& d = open();
    auto* list = d.screen()->findChild<Dataset*>("qryBlocos");
    ASSERT_NE(list, nullptr);
    const QStringList columns{"codkit", "descricao", "codviagem", "rota", "dtsaida", "dtprevisao", "totalkit"};
    // The searches cover none, a trip code, an exact description, a LIKE pattern and one that
    // matches nothing.
    for (const QString& search : {QString(), QString::number(other), QString("KIT CAMA"), QString("KIT%"), QString("NADA")}) {
        d.type("edtPesquisa", search);
        QStringList shown;
        for (int row = 0; row < list->recordCount(); ++row) {
            QStringList values;
            for (const QString& c : columns)
                values << list->valueAt(row, list->fieldIndex(c)).toString();
            shown << values.join('|');
        }
        QString grouped = "select cadbloco.codkit, cadbloco.descricao, cadbloco.codviagem, cadrotavenda.Descricao as rota,"
                          " cadbloco.dtsaida, cadbloco.dtprevisao, cadbloco.totalkit from cadbloco"
                          " inner join cadlote on cadbloco.codviagem = cadlote.codlote"
                          " left join cadrotavenda on cadlote.codrota = cadrotavenda.CodRotaVenda";
        if (!search.isEmpty())
            grouped += " where cadbloco.codlote = " + SomenteNumeros(search) + " or cadbloco.descricao like " + sqlText(search);
        grouped += " group by cadbloco.codviagem, cadbloco.codkit order by min(cadbloco.codbloco)";
        EXPECT_EQ(shown, rows(grouped)) << qPrintable(search);
        // The list is windowed exactly when the result reaches the window size of 3.
        EXPECT_EQ(list->isWindowed(), shown.size() >= 3) << qPrintable(search);
    }
    // The other trip has 2 kit B pads, 1 kit A pad and 5 loose ones: 8 pads.
    EXPECT_EQ(rows("select count(*) from cadbloco where codviagem = " + QString::number(other)).value(0), "8");
    // Restores the window size so later tests read with the usual window.
    Dataset::setWindowRows(savedRows);
}
