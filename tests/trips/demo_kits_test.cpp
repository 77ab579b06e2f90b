// The demo's kits and pads: kits whose totals agree with their lines, and trips carrying pads
// numbered 1..N per kit, each with its kit's lines, as block entry leaves them.

#include "db/DemoData.h"
#include "support/TestDatabase.h"

#include <QVariant>
#include <gtest/gtest.h>

TEST(DemoKits, KitsAgreeWithTheirLinesAndTripsCarryNumberedPadsWithTheirKitsLines)
{
    TestDatabase db(true, true);
    QSqlDatabase conn = db.db();
    QString error;
    ASSERT_TRUE(DemoData::fill(conn, 1, &error)) << qPrintable(error);
    EXPECT_GE(db.scalar("select count(*) from cadkit").toInt(), 2);
    EXPECT_EQ(db.scalar("select count(*) from cadkit k where qtitens <> (select count(*) from cadkititens i"
                        " where i.codkit = k.codkit) or vltotal <> (select sum(vlliq) from cadkititens i"
                        " where i.codkit = k.codkit) or qtitens = 0")
                  .toInt(),
        0);
    EXPECT_EQ(db.scalar("select count(*) from cadlote l where not exists (select 1 from cadbloco b"
                        " where b.codlote = l.codlote)")
                  .toInt(),
        0);
    // Per trip and kit the numbers run 1..N without gaps or repeats.
    EXPECT_EQ(db.scalar("select count(*) from (select codlote, codkit from cadbloco group by codlote, codkit"
                        " having min(numficha) <> 1 or max(numficha) <> count(*) or count(distinct numficha) <> count(*)) x")
                  .toInt(),
        0);
    EXPECT_EQ(db.scalar("select count(*) from cadbloco b join cadkit k on k.codkit = b.codkit where b.codviagem <> b.codlote"
                        " or b.totalkit <> k.vltotal or b.qtkits <> k.qtitens or b.qtkits <> (select count(*)"
                        " from cadblocoitens i where i.codbloco = b.codbloco and i.codlote = b.codlote)")
                  .toInt(),
        0);
}
