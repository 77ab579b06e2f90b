/*
 * Gives each kit, pad and trip test a fresh set of rows. SetUp sets the session globals to branch
 * 1 and user 7, deletes every row of the eleven tables it names and installs the database error
 * box. The static helpers insert sections, products, kits with their lines, trips and pads using
 * SQL built with QString::arg, and each returns its new key as the largest key in its table.
 * show() keeps one open screen and its driver, so TearDown can close that screen, let pending
 * events run and then clear the database error reporter.
 */
#pragma once

// Kits, pads and the trips they go on: a few products in two sections, kits made of them and a
// trip, made afresh by each test.

#include "db/Database.h"
#include "db/Session.h"
#include "ui/Messages.h"
#include "db/SqlHelpers.h"
#include "support/ScreenDriver.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QPointer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

class KitsAndPads : public DatabaseSuite {
protected:
    void SetUp() override
    {
        // These session values are static, so every test sets them again instead of relying on
        // what the previous test left behind.
        Session::CodFilialAtual = "1";
        Session::CodUsuarioLogado = "7";
        Session::LoginUsuarioLogado = "OPERADOR";
        // Only rows are deleted, so the schema stays. Tests read back each new key rather than
        // assume a value.
        for (const char* table : {"cadkit", "cadkititens", "cadbloco", "cadblocoitens", "cadlote", "cadprod", "cadsecao",
                 "cadrotavenda", "cadfunc", "cadveiculo", "cadparametos"})
            database().exec(QString("delete from %1").arg(table));
        Messages::installDatabaseErrorBox();
    }

    void TearDown() override
    {
        // screen is a QPointer, which is null once the widget is destroyed, so a screen the test
        // already deleted is skipped.
        if (screen)
            screen->close();
        // Events queued by the close are processed before the error reporter is reset.
        settle();
        Db::setErrorReporter({});
    }

    // Emplacing replaces any earlier driver and screen, so only the last screen shown is closed in
    // TearDown.
    ScreenDriver& show(QWidget* w)
    {
        screen = w;
        driver.emplace(w);
        driver->show();
        return *driver;
    }

    static int lastId(const char* table, const char* key)
    {
        // On an empty table max() is NULL, and toInt() then gives 0.
        return database().scalar(QString("select max(%1) from %2").arg(key, table)).toInt();
    }
    static int count(const QString& sql) { return database().scalar(sql).toInt(); }
    static QString text(const QString& sql) { return database().scalar(sql).toString(); }

    // Rows of a query, each as its columns joined by "|".
    static QStringList rows(const QString& sql)
    {
        QSqlQuery q(database().db());
        // EXPECT is used instead of ASSERT because gtest's ASSERT macros only compile in functions
        // returning void. A failed query is recorded and gives an empty list.
        EXPECT_TRUE(q.exec(sql)) << qPrintable(sql);
        QStringList out;
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << q.value(i).toString();
            out << cols.join('|');
        }
        return out;
    }

    static int addSection(int ordem)
    {
        // For example, addSection(2) inserts section 'S2' with table order 2 in branch 1.
        database().exec(QString("insert into cadsecao (secao, OrdemTabela, codfilial) values ('S%1', %1, 1)").arg(ordem));
        return lastId("cadsecao", "codsecao");
    }

    static int addProduct(const QString& descricao, const QString& referencia, const QString& punit, int secao,
        const QString& psugestao = "0", const QString& percomis = "0")
    {
        // Texts are quoted by sqlText, but punit, psugestao and percomis are pasted in as given,
        // so they must be SQL numbers such as "24.90". The first arg() fills %1 to %5, and the
        // second fills the remaining %6 with the section.
        database().exec(QString("insert into cadprod (descricao, Referencia, punit, psugestao, percomis, codsecao,"
                                " codfilial) values (%1, %2, %3, %4, %5, %6, 1)")
                            .arg(sqlText(descricao), sqlText(referencia), punit, psugestao, percomis)
                            .arg(secao));
        return lastId("cadprod", "codprod");
    }

    struct Line {
        int codprod;
        QString qt;
        QString punit;
        QString sugestao = "0";
        QString comissao = "0";
    };
    // A kit as the kit screen leaves it: its lines and their totals.
    static int addKit(const QString& descricao, const QList<Line>& lines)
    {
        database().exec(QString("insert into cadkit (descricao) values (%1)").arg(sqlText(descricao)));
        const int codkit = lastId("cadkit", "codkit");
        // arg() replaces every occurrence of %3 and %4, so SQL computes vlliq as qt * punit. For
        // example, qt 2 at 50.00 gives 100.00.
        for (const Line& l : lines)
            database().exec(QString("insert into cadkititens (codkit, codprod, qt, punit, vlliq, punitsugestao,"
                                    " perccomissao) values (%1, %2, %3, %4, %3 * %4, %5, %6)")
                                .arg(codkit)
                                .arg(l.codprod)
                                .arg(l.qt, l.punit, l.sugestao, l.comissao));
        // The header totals come from the inserted lines. Lines worth 100, 120 and 0 give qtitens
        // 3 and vltotal 220.
        database().exec(QString("update cadkit set qtitens = (select count(*) from cadkititens where codkit = %1),"
                                " vltotal = (select sum(vlliq) from cadkititens where codkit = %1) where codkit = %1")
                            .arg(codkit));
        return codkit;
    }

    static int addTrip(const QString& lote = "VIAGEM", int chegadaEmDias = 20)
    {
        database().exec(QString("insert into cadlote (lote, dtsaida, dtchegada, datalote) values (%1, current_date, %2,"
                                " current_date)")
                            .arg(sqlText(lote), sqlDate(QDate::currentDate().addDays(chegadaEmDias))));
        return lastId("cadlote", "codlote");
    }

    // A pad as block entry leaves it, with no lines: for the states other screens bring about.
    static int addPad(int codlote, int codkit, int numficha, const QDate& saida, const QDate& previsao, int codcli = 0)
    {
        // %1 fills both codviagem and codlote, so the pad belongs to the trip under either column.
        database().exec(QString("insert into cadbloco (descricao, codviagem, codlote, codkit, numficha, dtsaida,"
                                " dtprevisao, codcli) values ('KIT', %1, %1, %2, %3, %4, %5, %6)")
                            .arg(codlote)
                            .arg(codkit)
                            .arg(numficha)
                            .arg(sqlDate(saida), sqlDate(previsao))
                            .arg(codcli));
        return lastId("cadbloco", "codbloco");
    }

    // (kit, numficha) of the trip's pads in the order the database made them.
    static QStringList pads(int codlote)
    {
        return rows(QString("select codkit, numficha from cadbloco where codlote = %1 order by codbloco").arg(codlote));
    }

    ScriptedMessages::Guard messages;
    QPointer<QWidget> screen;
    std::optional<ScreenDriver> driver;
};
