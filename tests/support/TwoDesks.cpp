/*
 * Race tests between two desks settling the same trip's pads. Trip seeds a returned trip through
 * the shared connection, and Desk opens this desk's settlement screen on it and acts through its
 * grid and actions. The other desk's writes go through OtherCopy on a second connection, committed
 * at once by otherDesk or held uncommitted while this desk acts. Each check then reads cadbloco
 * and cadblocoitens to show that only one of two clashing writes lands, and what the screen said.
 */
#include "support/TwoDesks.h"

#include "db/SqlHelpers.h"
#include "settlement/PadLinks.h"
#include "settlement/SettlementTrip.h"
#include "settlement/TfrmPrestaContasDireto.h"
#include "support/SameMoment.h"
#include "support/ScreenDriver.h"
#include "trips/PadWrites.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDateTime>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QVariant scalar(const QString& sql)
{
    QSqlQuery q(Db::connection());
    // Needs a row: the failure is recorded, and the value read when no row came back is returned
    // anyway.
    EXPECT_TRUE(q.exec(sql) && q.next()) << qPrintable(q.lastError().text()) << " " << qPrintable(sql);
    return q.value(0);
}

void exec(const QString& sql)
{
    QSqlQuery q(Db::connection());
    EXPECT_TRUE(q.exec(sql)) << qPrintable(q.lastError().text()) << " " << qPrintable(sql);
}

int insert(const QString& sql)
{
    QSqlQuery q(Db::connection());
    EXPECT_TRUE(q.exec(sql)) << qPrintable(q.lastError().text()) << " " << qPrintable(sql);
    // The key the server gave: on a cluster keys step by the number of nodes.
    return q.lastInsertId().toInt();
}

QString n(int v) { return QString::number(v); }

// A returned trip with its chief, one seller, two customers and a kit's pads, each with two lines.
struct Trip {
    int codlote = 0, chefe = 0, vendedor = 0, kit = 0, x = 0, y = 0;
    QList<int> pads;

    explicit Trip(int padCount)
    {
        // The milliseconds modulo 100000000 tag the names, so runs on one database do not clash.
        const QString tag = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
        chefe = insert("insert into cadfunc (nome, Apelido, ativo, codfilial) values ('CHEFE " + tag + "', 'CHEFE', 'S', 1)");
        vendedor = insert("insert into cadfunc (nome, Apelido, ativo, codfilial) values ('VENDEDOR " + tag + "', 'VEND', 'S', 1)");
        const int rota = insert("insert into cadrotavenda (Descricao, CodVendedor, codfilial) values ('ROTA " + tag + "', "
            + n(chefe) + ", 1)");
        // The trip left 30 days ago and came back 20 days after leaving.
        const QDate saida = QDate::currentDate().addDays(-30);
        codlote = insert("insert into cadlote (lote, codrota, CodFunc, CodVendedor, dtsaida, dtchegada, datalote) values"
                         " ('VIAGEM "
            + tag + "', " + n(rota) + ", " + n(chefe) + ", " + n(chefe) + ", " + sqlDate(saida) + ", "
            + sqlDate(saida.addDays(20)) + ", " + sqlDate(saida) + ")");
        // The seller is attached to the trip; the route's seller is the chief.
        exec("insert into cadlotevendedor (codlote, codfunc) values (" + n(codlote) + ", " + n(vendedor) + ")");
        x = insert("insert into cadcliente (cliente, codfilial) values ('CLIENTE X " + tag + "', 1)");
        y = insert("insert into cadcliente (cliente, codfilial) values ('CLIENTE Y " + tag + "', 1)");
        kit = insert("insert into cadkit (descricao, vltotal, qtitens) values ('KIT " + tag + "', 100, 2)");
        // The kit holds products 1 and 2 at 50 each, matching its total of 100 and two items.
        exec("insert into cadkititens (codkit, codprod, qt, punit, vlliq) values (" + n(kit) + ", 1, 1, 50, 50), (" + n(kit)
            + ", 2, 1, 50, 50)");
        for (int i = 1; i <= padCount; ++i) {
            // Pads are numbered 1 to padCount and carry no customer, so each starts as
            // null|null,null.
            const int pad = insert("insert into cadbloco (descricao, codviagem, codlote, codkit, numficha, vltotal, qtkits)"
                                   " values ('KIT', "
                + n(codlote) + ", " + n(codlote) + ", " + n(kit) + ", " + n(i) + ", 100, 2)");
            exec("insert into cadblocoitens (codbloco, codlote, codprod, qt) values (" + n(pad) + ", " + n(codlote) + ", 1, 1), ("
                + n(pad) + ", " + n(codlote) + ", 2, 1)");
            pads << pad;
        }
    }

    SettlementTrip settlement() const
    {
        SettlementTrip t;
        t.codlote = codlote;
        // The settlement runs as the trip's chief.
        t.codfunc = chefe;
        t.lote = "VIAGEM";
        return t;
    }

    // The customer on the pad and on each of its lines ("null" when none).
    QString customerOf(int pad) const
    {
        // A pad linked to customer 12 with both lines linked reads 12|12,12; an unlinked one reads
        // null|null,null.
        return scalar("select concat_ws('|', ifnull(b.codcli, 'null'), group_concat(ifnull(i.codcli, 'null')))"
                      " from cadbloco b left join cadblocoitens i on i.codbloco = b.codbloco where b.codbloco = "
            + n(pad) + " group by b.codbloco")
            .toString();
    }

    // What the other desk writes when it links the pad.
    QString linkSql(int pad, int codcli) const
    {
        // One statement sets the pad and its lines to the customer and the seller, so they change
        // together.
        return "update cadbloco b join cadblocoitens i on i.codbloco = b.codbloco set b.codcli = " + n(codcli)
            + ", b.codfunc = " + n(vendedor) + ", i.codcli = " + n(codcli) + ", i.codfunc = " + n(vendedor)
            + " where b.codbloco = " + n(pad);
    }
};

// The other desk's act, committed at once on its own connection.
void otherDesk(const ConnectionParams& other, const QString& sql)
{
    // finish waits for the commit, and error() explains a refused one.
    OtherCopy desk(other, sql);
    EXPECT_TRUE(desk.finish()) << qPrintable(desk.error());
}

// This desk's settlement screen on the trip, its list read now.
struct Desk {
    explicit Desk(const Trip& trip)
        : screen(new TfrmPrestaContasDireto(trip.settlement())), driver(screen)
    {
        driver.show();
    }
    ~Desk()
    {
        // Deleting the screen and settling frees it before the next test goes on.
        delete screen.data();
        settle();
    }

    void select(int row)
    {
        auto* view = driver.find<QAbstractItemView>("DBGrid1");
        // Makes the row current, in column 0, as a click on it would.
        view->setCurrentIndex(view->model()->index(row, 0));
    }

    // Settles the pad of the row with the customer's code typed.
    void link(int row, int codcli, ScriptedMessages& messages)
    {
        select(row);
        // Queued before the double click, since the screen asks for the customer's code while
        // handling it.
        messages.answerInput(QString::number(codcli));
        auto* view = driver.find<QAbstractItemView>("DBGrid1");
        // Double-clicks the middle of the current cell, as a person would.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->currentIndex()).center());
    }

    QPointer<QWidget> screen;
    ScreenDriver driver;
};

}  // namespace

void expectActsOnAPadLinkedElsewhereRefused(const ConnectionParams& other, ScriptedMessages& messages)
{
    // Three pads, one for each act.
    const Trip trip(3);
    const QString taken = QString::fromUtf8(PadLinks::kTakenElsewhere);
    Desk b(trip);
    // The state of a pad linked to X: with x = 12, 12|12,12.
    const QString linkedToX = n(trip.x) + "|" + n(trip.x) + "," + n(trip.x);

    const struct {
        const char* act;
        std::function<void()> run;
    } acts[] = {
        {"link", [&] { b.link(0, trip.y, messages); }},
        {"unlink",
            [&] {
                b.select(1);
                messages.answer(Messages::Button::Yes);
                b.driver.find<QAction>("DesvincularCliente")->trigger();
            }},
        {"delete",
            [&] {
                b.select(2);
                messages.answer(Messages::Button::Yes);  // the list shows no customer: one question
                b.driver.find<QAction>("ExcluirLancamento")->trigger();
            }},
    };
    // Each act works on its own pad: row 0 is linked to Y, row 1 unlinked, row 2 deleted.
    for (int i = 0; i < 3; ++i) {
        // Desk A links the pad to X after B's list last read it.
        otherDesk(other, trip.linkSql(trip.pads[i], trip.x));
        // Cleared so lastText is the message of this act alone.
        messages.clear();
        acts[i].run();
        EXPECT_EQ(messages.lastText(), taken) << acts[i].act;
        // The pad is still linked to X, so B's act changed nothing.
        EXPECT_EQ(trip.customerOf(trip.pads[i]), linkedToX) << acts[i].act;
        EXPECT_TRUE(messages.allAnswersUsed()) << acts[i].act;
    }
    // B's list now shows what A did.
    const QString nomeX = scalar("select cliente from cadcliente where codcli = " + n(trip.x)).toString();
    // Column 3 of each row shows X's name once B's list has reread.
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(b.driver.cell("DBGrid1", r, 3), nomeX) << r;
}

void expectTwoLinksAtOnceKeepOne(const ConnectionParams& other, ScriptedMessages& messages)
{
    const Trip trip(1);
    Desk b(trip);
    bool committed = false;
    {
        // A's link is written and held uncommitted for a moment while B links the same pad.
        OtherCopy a(other, trip.linkSql(trip.pads[0], trip.x));
        messages.clear();
        messages.answer(Messages::Button::No);  // B: not on to the next pad, if B's link went in
        b.link(0, trip.y, messages);
        // finish runs after B acted, and A's connection ends with the scope.
        committed = a.finish();
    }
    const QString state = trip.customerOf(trip.pads[0]);
    const QString x = n(trip.x) + "|" + n(trip.x) + "," + n(trip.x);
    const QString y = n(trip.y) + "|" + n(trip.y) + "," + n(trip.y);
    if (committed) {
        // A got there first (on one server B waited for A's lock; on a cluster B's commit lost).
        EXPECT_EQ(state, x);
        EXPECT_TRUE(messages.texts().contains(QString::fromUtf8(PadLinks::kTakenElsewhere)))
            << qPrintable(messages.texts().join(" | "));
    } else {
        EXPECT_EQ(state, y) << "B's link went in and A's was refused";
    }
}

void expectRegenerationAndLinkNeverBoth(const ConnectionParams& other, ScriptedMessages& messages)
{
    const Trip trip(2);
    // Nothing here goes through a screen, so no message is shown.
    Q_UNUSED(messages);
    bool linked = false;
    PadWrites::Outcome outcome;
    {
        OtherCopy a(other, trip.linkSql(trip.pads[1], trip.x));
        // The trip's pads are generated again while A's link of the second pad is held
        // uncommitted.
        outcome = PadWrites::generate({QString::number(trip.codlote), QDate::currentDate(), QDate::currentDate().addDays(20),
            {{QString::number(trip.kit), "KIT", 2}}});
        linked = a.finish();
    }
    const int padsLinked
        = scalar("select count(*) from cadbloco where codlote = " + n(trip.codlote) + " and codcli = " + n(trip.x)).toInt();
    const int pads = scalar("select count(*) from cadbloco where codlote = " + n(trip.codlote)).toInt();
    // If A's link went in, generation reports Linked and that one pad stays linked; otherwise it
    // reports Done and no pad is linked.
    if (linked) {
        EXPECT_EQ(outcome, PadWrites::Outcome::Linked);
        EXPECT_EQ(padsLinked, 1);
        EXPECT_EQ(trip.customerOf(trip.pads[1]), n(trip.x) + "|" + n(trip.x) + "," + n(trip.x));
    } else {
        EXPECT_EQ(outcome, PadWrites::Outcome::Done);
        EXPECT_EQ(padsLinked, 0);
    }
    // Either way, the trip still has exactly two pads.
    EXPECT_EQ(pads, 2);
}
