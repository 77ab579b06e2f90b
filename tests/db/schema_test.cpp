/*
 * Tests Schema against live TestDatabase instances: compare lists how a database differs from the
 * program's expected tables, columns and keys, and upgrade brings it back in line while keeping
 * the rows. compare fills a list of Difference values, each with a kind, table, name and
 * describe(); upgrade appends what it did to a log. Both report failure through an error string.
 * Most tests damage a database, run upgrade and then compare, and expect no differences with the
 * data still there. withKeyPartsCapped is checked on its own as a rewrite of CREATE TABLE text.
 */
#include "db/Schema.h"
#include "support/TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// Collects each difference's own description so a failing expectation can print them all, one per
// line.
QStringList describe(const QList<Schema::Difference>& diffs)
{
    QStringList out;
    for (const auto& d : diffs)
        out << d.describe();
    return out;
}

}  // namespace

// Every text column of the customer table filled to its full length with accented letters,
// a euro sign and an emoji must come back unchanged under strict mode: utf8mb4 row-size limits bite
// only when a wide row is really written.
TEST(Schema, CustomerRowAtFullWidthRoundTrips)
{
    TestDatabase t(true, true);
    QSqlQuery cols(t.db());
    // Lists every text-like column of cadcliente with its length in characters.
    ASSERT_TRUE(cols.exec("select column_name, character_maximum_length from information_schema.columns"
                          " where table_schema = database() and table_name = 'cadcliente'"
                          " and data_type in ('char','varchar','text','mediumtext')"));
    // Mixes two-, three- and four-byte UTF-8 characters with plain letters.
    const QString pattern = QString::fromUtf8("ÇÃÕÉ€😀ab");
    QStringList names;
    QList<QString> values;
    while (cols.next()) {
        // Lengths count characters; an emoji is one character but two UTF-16 units.
        const qsizetype len = qMin<qint64>(cols.value(1).toLongLong(), 3000);
        QList<uint> chars;
        // Repeats the 8-character pattern until there are at least len code points. fromUcs4 then
        // keeps exactly len of them, so a varchar(10) gets ÇÃÕÉ€😀abÇÃ: 10 characters, 11 UTF-16
        // units.
        while (chars.size() < len)
            chars += pattern.toUcs4();
        values << QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), len);
        names << cols.value(0).toString();
    }
    // More than 100 columns shows the query found the real table.
    ASSERT_GT(names.size(), 100);

    QSqlQuery ins(t.db());
    // One placeholder per column; the values are bound in the same order as the names.
    QStringList marks(names.size(), "?");
    ASSERT_TRUE(ins.prepare("insert into cadcliente (" + names.join(",") + ") values (" + marks.join(",") + ")"));
    for (const QString& v : values)
        ins.addBindValue(v);
    // Under strict mode a value that is too long or cannot be stored fails the insert instead of
    // being cut short.
    ASSERT_TRUE(ins.exec()) << qPrintable(ins.lastError().text());

    QSqlQuery back(t.db());
    ASSERT_TRUE(back.exec("select " + names.join(",") + " from cadcliente"));
    ASSERT_TRUE(back.next());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(back.value(i).toString(), values[i]) << qPrintable(names[i]);
}

TEST(Schema, InitSeedsWhatTheProgramNeedsAndCheckIsClean)
{
    TestDatabase t(true, true);
    EXPECT_EQ(t.scalar("select login from cadusuario where codusur = 1").toString(), "ADMIN");
    EXPECT_EQ(t.scalar("select tipo from cadmoeda where codmoeda = 1").toString(), "D");
    EXPECT_EQ(t.scalar("select modelimpressao from cadparametos where codfilial = 1").toInt(), 1);
    // The municipality list is seeded in full, with accented names stored correctly.
    EXPECT_GT(t.scalar("select count(*) from u_nfe_municipios").toInt(), 5000);
    EXPECT_EQ(t.scalar("select nome from u_nfe_municipios where id = 3550308").toString(), QString::fromUtf8("São Paulo"));

    QList<Schema::Difference> diffs;
    QString error;
    QSqlDatabase db = t.db();
    ASSERT_TRUE(Schema::compare(db, &diffs, &error)) << qPrintable(error);
    // A freshly made database matches the expected layout exactly.
    EXPECT_TRUE(diffs.isEmpty()) << qPrintable(describe(diffs).join("\n"));
}

TEST(Schema, CheckNamesExactlyWhatWasRemoved)
{
    TestDatabase t(true, false);
    t.exec("drop table cadsecao");
    t.exec("alter table cadcliente drop column cpf");
    QList<Schema::Difference> diffs;
    QString error;
    QSqlDatabase db = t.db();
    ASSERT_TRUE(Schema::compare(db, &diffs, &error)) << qPrintable(error);
    QStringList missing;
    for (const auto& d : diffs)
        if (d.kind == Schema::Difference::MissingTable || d.kind == Schema::Difference::MissingColumn)
            missing << d.table.toLower() + (d.name.isEmpty() ? "" : "." + d.name.toLower());
    missing.sort();
    EXPECT_EQ(missing, QStringList({"cadcliente.cpf", "cadsecao"}));
}

TEST(Schema, UpgradeRestoresColumnsAndWidthKeepingRows)
{
    TestDatabase t(true, false);
    t.exec("insert into cadcliente (cliente, cidade) values ('MARIA', 'RECIFE')");
    // MARIA's row must survive the column being dropped and then added back.
    t.exec("alter table cadcliente drop column cidade");
    t.exec("insert into cadlote (lote) values ('" + QString(80, 'x') + "')");
    // 80 x's fill the narrowed column exactly, so nothing is cut when it narrows.
    t.exec("alter table cadlote modify lote varchar(80)");
    t.exec("drop table cadsecao");

    QStringList log;
    QString error;
    QSqlDatabase db = t.db();
    ASSERT_TRUE(Schema::upgrade(db, &log, &error)) << qPrintable(error);

    QList<Schema::Difference> diffs;
    ASSERT_TRUE(Schema::compare(db, &diffs, &error)) << qPrintable(error);
    EXPECT_TRUE(diffs.isEmpty()) << qPrintable(describe(diffs).join("\n"));
    EXPECT_EQ(t.scalar("select cliente from cadcliente").toString(), "MARIA");
    EXPECT_EQ(t.scalar("select lote from cadlote").toString(), QString(80, 'x'));
    // The widened column now takes a full route description under strict mode.
    t.exec("insert into cadlote (lote) values ('" + QString(100, 'y') + "')");
    EXPECT_EQ(t.scalar("select count(*) from cadlote").toInt(), 2);
}

// A database made before a key gained columns: check names the key, upgrade builds it again with
// its new columns and keeps the rows.
TEST(Schema, UpgradeRebuildsAKeyWhoseColumnsChanged)
{
    TestDatabase t(true, false);
    // Replaces the key with a version that has only dtsaida.
    t.exec("alter table cadbloco drop index idx_cadbloco_dtsaida, add index idx_cadbloco_dtsaida (dtsaida)");
    t.exec("insert into cadbloco (descricao, dtsaida, vltotal) values ('BLOCO 1', '2026-01-02', 10.5)");
    QList<Schema::Difference> diffs;
    QString error;
    QSqlDatabase db = t.db();
    ASSERT_TRUE(Schema::compare(db, &diffs, &error)) << qPrintable(error);
    // The changed key is the only difference, not a missing one.
    ASSERT_EQ(diffs.size(), 1) << qPrintable(describe(diffs).join("\n"));
    EXPECT_EQ(diffs[0].kind, Schema::Difference::ChangedIndex);
    EXPECT_EQ(diffs[0].name.toLower(), "idx_cadbloco_dtsaida");

    QStringList log;
    ASSERT_TRUE(Schema::upgrade(db, &log, &error)) << qPrintable(error);
    // The log names the key once, for its rebuild.
    EXPECT_EQ(log.filter("idx_cadbloco_dtsaida").size(), 1) << qPrintable(log.join("\n"));
    ASSERT_TRUE(Schema::compare(db, &diffs, &error)) << qPrintable(error);
    EXPECT_TRUE(diffs.isEmpty()) << qPrintable(describe(diffs).join("\n"));
    // force index makes the server read through the rebuilt key. The range of integers matches
    // 2026-01-02, and vltotal prints as 10.50.
    EXPECT_EQ(t.scalar("select concat(descricao, '|', vltotal) from cadbloco force index (idx_cadbloco_dtsaida)"
                       " where dtsaida between 20260101 and 20260131").toString(), "BLOCO 1|10.50");
}

// MySQL takes at most 16 columns in a key: longer plain keys keep their first 16 there; unique and
// primary keys, and every other line, stay as written.
TEST(Schema, KeysLongerThanAServerTakesKeepTheirFirstColumns)
{
    QStringList twenty, sixteen;
    // sixteen gets c1..c16 and twenty gets c17..c20; the next line makes twenty hold all of
    // c1..c20.
    for (int c = 1; c <= 20; ++c)
        (c <= 16 ? sixteen : twenty) << QString("c%1").arg(c);
    twenty = sixteen + twenty;
    const QString wide = twenty.join(", ");
    const QString statement = "create table t (\n  c1 int,\n  PRIMARY KEY (" + wide + "),\n  KEY idx_wide (" + wide
                              + "),\n  key idx_prefix (c1(10), c2, c3),\n  UNIQUE KEY uq_wide (" + wide
                              + "),\n  KEY idx_last (" + wide + ")\n) ENGINE=InnoDB";
    const QStringList lines = Schema::withKeyPartsCapped(statement, 16).split('\n');
    const QStringList written = statement.split('\n');
    ASSERT_EQ(lines.size(), written.size());
    // lines[0] is the create line and lines[1] the column; indexes 2 to 6 are the five keys in the
    // order written, and the last has no trailing comma.
    EXPECT_EQ(lines[2], written[2]) << "the primary key";
    EXPECT_EQ(lines[3], "  KEY idx_wide (" + sixteen.join(", ") + "),");
    EXPECT_EQ(lines[4], written[4]) << "a prefix length's comma is no column's";
    EXPECT_EQ(lines[5], written[5]) << "a unique key";
    EXPECT_EQ(lines[6], "  KEY idx_last (" + sixteen.join(", ") + ")");
    // With a cap of 32, no key is over the limit and the text comes back unchanged.
    EXPECT_EQ(Schema::withKeyPartsCapped(statement, 32), statement);
    // A cap of 2 keeps c1(10) and c2 and keeps the line's trailing comma.
    EXPECT_EQ(Schema::withKeyPartsCapped("  KEY idx_prefix (c1(10), c2, c3),", 2), "  KEY idx_prefix (c1(10), c2),");
}

// An older database whose plates, logins and customer codes repeat: the upgrade goes on without
// those unique keys and says which; once the repeats are gone, the next upgrade adds them.
TEST(Schema, UpgradeLeavesOutAUniqueKeyTheRowsWouldBreak)
{
    TestDatabase t(true, false);
    t.exec("alter table cadveiculo drop index uq_cadveiculo_placa");
    t.exec("alter table cadusuario drop index uq_cadusuario_login");
    // The two plates differ only in letter case, which the plate key treats as a repeat; the nulls
    // do not count as repeats.
    t.exec("insert into cadveiculo (placa) values ('ABC1234'), ('abc1234'), (null), (null)");
    t.exec("insert into cadusuario (login) values ('JOSE'), (null), (null)");

    QStringList log;
    QString error;
    QSqlDatabase db = t.db();
    ASSERT_TRUE(Schema::upgrade(db, &log, &error)) << qPrintable(error);
    // Only one key is left out, and it is the plate's; the login key goes on because JOSE appears
    // once.
    EXPECT_EQ(log.filter("not added").size(), 1) << qPrintable(log.join("\n"));
    EXPECT_EQ(log.filter("uq_cadveiculo_placa").size(), 1) << qPrintable(log.join("\n"));
    EXPECT_EQ(t.scalar("select count(*) from cadveiculo").toInt(), 4);
    t.exec("insert into cadusuario (login) values (null)");  // NULLs never repeat
    // The restored login key refuses 'jose' as a repeat of JOSE.
    EXPECT_FALSE(QSqlQuery(db).exec("insert into cadusuario (login) values ('jose')")) << "the login key is back";

    // The inner derived table is needed because MySQL refuses a subquery that reads the table
    // being deleted from.
    t.exec("delete from cadveiculo where placa = 'abc1234' and codveiculo > (select min(codveiculo) from"
           " (select codveiculo from cadveiculo where placa = 'ABC1234') v)");
    log.clear();
    ASSERT_TRUE(Schema::upgrade(db, &log, &error)) << qPrintable(error);
    QList<Schema::Difference> diffs;
    ASSERT_TRUE(Schema::compare(db, &diffs, &error)) << qPrintable(error);
    // With the repeat gone, the second upgrade adds the plate key and compare finds nothing left.
    EXPECT_TRUE(diffs.isEmpty()) << qPrintable(describe(diffs).join("\n"));
}

// Pads made before they carried their trip's route and dates get them from their trip; a pad that
// has its own keeps them, and a second upgrade changes nothing.
TEST(Schema, UpgradeGivesOlderPadsTheirTripsRouteAndDates)
{
    TestDatabase t(true, false);
    t.exec("insert into cadlote (lote, codrota, dtsaida, dtchegada) values ('COM ROTA', 7, '2026-03-01', '2026-03-21')");
    const QString comRota = t.scalar("select max(codlote) from cadlote").toString();
    t.exec("insert into cadlote (lote, codrota, dtsaida, dtchegada) values ('SEM CHEGADA', 8, '2026-04-01', null)");
    const QString semChegada = t.scalar("select max(codlote) from cadlote").toString();
    // Pad 1 has nothing, pad 2 has route 0 and its own departure, and pad 3 has everything. Pad
    // 4's trip has no arrival, but the pad has its own forecast.
    t.exec("insert into cadbloco (codlote, codviagem, numficha, codrota, dtsaida, dtprevisao, dtvolta) values"
           " (" + comRota + ", " + comRota + ", 1, null, null, null, null),"
           " (" + comRota + ", " + comRota + ", 2, 0, '2026-03-02', null, null),"
           " (" + comRota + ", " + comRota + ", 3, 9, '2026-03-05', null, '2026-03-25'),"
           " (" + semChegada + ", " + semChegada + ", 1, null, '2026-04-02', '2026-05-15', null)");

    QStringList log;
    QString error;
    QSqlDatabase db = t.db();
    ASSERT_TRUE(Schema::upgrade(db, &log, &error)) << qPrintable(error);
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("select concat_ws('|', codlote, numficha, codrota, dtsaida, dtvolta) from cadbloco"
                       " order by codlote, numficha"));
    QStringList pads;
    while (q.next())
        pads << q.value(0).toString();
    // Pads 1 and 2 take route 7 and return 2026-03-21 from their trip, and route 0 counts as none.
    // Pad 3 keeps its own values. Pad 4 takes route 8 and returns on its own forecast, 2026-05-15.
    EXPECT_EQ(pads, (QStringList{comRota + "|1|7|2026-03-01|2026-03-21", comRota + "|2|7|2026-03-02|2026-03-21",
                        comRota + "|3|9|2026-03-05|2026-03-25", semChegada + "|1|8|2026-04-02|2026-05-15"}));
    EXPECT_EQ(log.filter("pads given").size(), 3) << qPrintable(log.join("\n"));

    log.clear();
    ASSERT_TRUE(Schema::upgrade(db, &log, &error)) << qPrintable(error);
    // The second upgrade finds nothing to fill.
    EXPECT_TRUE(log.filter("pads given").isEmpty()) << qPrintable(log.join("\n"));
}

// The count of each state's customers, which a new customer's internal code is made from, stays
// what counting the customers gives after every kind of write, and an upgrade counts afresh the
// customers written while the triggers were off.
TEST(Schema, StateCountsFollowTheCustomers)
{
    TestDatabase t(true, false);
    // Each state's count of customers must equal cadclienteuf.clientes. The number of states with
    // a positive count must equal the number of states that have customers, so no stale count
    // stays above zero.
    const auto expectCountsMatch = [&t](const char* after) {
        SCOPED_TRACE(after);
        QSqlQuery q(t.db());
        ASSERT_TRUE(q.exec("select c.uf, count(*), (select clientes from cadclienteuf u where u.uf = c.uf)"
                           " from cadcliente c where c.uf is not null group by c.uf"));
        int states = 0;
        while (q.next()) {
            ++states;
            EXPECT_EQ(q.value(2).toLongLong(), q.value(1).toLongLong()) << qPrintable(q.value(0).toString());
        }
        EXPECT_EQ(t.scalar("select count(*) from cadclienteuf where clientes > 0").toInt(), states);
    };
    const char* const writes[] = {
        "insert into cadcliente (cliente, uf) values ('A', 'PE'), ('B', 'PE'), ('C', 'CE'), ('D', null), ('E', '')",
        "delete from cadcliente where cliente = 'A'",
        "update cadcliente set uf = 'CE' where cliente = 'B'",
        "update cadcliente set uf = 'ce' where cliente = 'C'",  // the same state in other letters
        "update cadcliente set uf = 'PB' where cliente = 'D'",
        "update cadcliente set uf = null where cliente = 'E'",
        "update cadcliente set cliente = 'BB' where cliente = 'B'",
        "delete from cadcliente where uf = 'CE'",
    };
    for (const char* w : writes) {
        t.exec(w);
        expectCountsMatch(w);
    }

    // Without the insert trigger, F and G are not counted, and deleting PB's row leaves the counts
    // wrong before the upgrade.
    t.exec("drop trigger trg_cadcliente_uf_insert");
    t.exec("insert into cadcliente (cliente, uf) values ('F', 'RN'), ('G', 'PB')");
    t.exec("delete from cadclienteuf where uf = 'PB'");
    QStringList log;
    QString error;
    QSqlDatabase db = t.db();
    ASSERT_TRUE(Schema::upgrade(db, &log, &error)) << qPrintable(error);
    expectCountsMatch("upgrade");
    // Counting H shows the upgrade made the insert trigger again.
    t.exec("insert into cadcliente (cliente, uf) values ('H', 'RN')");
    expectCountsMatch("the trigger made again");
}
