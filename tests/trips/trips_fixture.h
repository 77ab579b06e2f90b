/*
 * Gives each trip-screen test a fresh set of trip, seller, pad, vehicle, employee, route, card and
 * customer tables, with branch 1 and user 1 (login ADMIN) in the session. The static helpers
 * insert one row each and return its id, read back as the table's largest key. open() starts the
 * screen through the OpViagem command and keeps a ScreenDriver on it in driver. load(), column()
 * and doubleClick() then act on that screen's grids through the view, as a user would. TearDown
 * closes the screen only if it is still alive.
 */
#pragma once

// The trip screen opened from its command on a small set of routes, employees and vehicles made
// by each test.

#include "app/Commands.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "registry/VehiclePick.h"
#include "support/ScreenDriver.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

#include <QAbstractItemView>
#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

// Tests derive from this to get the tables emptied and the session set before each one.
class TripScreen : public DatabaseSuite {
protected:
    void SetUp() override
    {
        // LoginUsuarioLogado is what the trip screen writes as clientekit.usuario, which is why
        // the card tests expect ADMIN.
        Session::CodFilialAtual = "1";
        Session::CodUsuarioLogado = "1";
        Session::LoginUsuarioLogado = "ADMIN";
        // Emptying these tables keeps lastId() pointing at rows the current test made, and keeps
        // grids from listing rows left by earlier tests.
        for (const char* table : {"cadlote", "cadlotevendedor", "cadbloco", "cadblocoitens", "cadveiculo", "cadfunc",
                 "cadrotavenda", "clientekit", "cadcliente"})
            database().exec(QString("delete from %1").arg(table));
        VehiclePick::setLastTaken(0);
    }

    void TearDown() override
    {
        // screen is a QPointer, so it is null once the widget is gone, and close is skipped for a
        // screen already destroyed.
        if (screen)
            screen->close();
        settle();
    }

    ScreenDriver& open()
    {
        screen = Commands::find("OpViagem")->open(nullptr);
        // emplace replaces any driver from an earlier open() in the same test.
        driver.emplace(screen);
        driver->show();
        return *driver;
    }

    // Returns the max of the key column, which is the newest row only while ids grow with each
    // insert, as auto-increment keys do.
    static int lastId(const char* table, const char* key)
    {
        return database().scalar(QString("select max(%1) from %2").arg(key, table)).toInt();
    }

    // For example, day(-40) is the SQL date 40 days before today and day(365) is a year ahead.
    static QString day(int fromToday)
    {
        return sqlDate(QDate::currentDate().addDays(fromToday));
    }

    // An empty nickname is stored as SQL null rather than as empty text; pass "N" for ativo to
    // make an inactive employee.
    static int addEmployee(const QString& nome, const QString& apelido = {}, const QString& ativo = "S", int veiculo = 0)
    {
        database().exec(QString("insert into cadfunc (nome, Apelido, ativo, codveiculo, codfilial) values (%1, %2, %3, %4, 1)")
                            .arg(sqlText(nome), apelido.isEmpty() ? "null" : sqlText(apelido), sqlText(ativo))
                            .arg(veiculo));
        return lastId("cadfunc", "codfunc");
    }

    // By default, insurance and documents expire 365 days from today.
    static int addVehicle(const QString& placa, const QString& descricao = "VAN", double km = 0,
        int seguroEmDias = 365, int documentoEmDias = 365, const QString& situacao = "Na Empresa")
    {
        database().exec(QString("insert into cadveiculo (placa, descricao, kilometragem, dtsegurofim, dtvencimentodoc,"
                                " situacao, codfilial) values (%1, %2, %3, %4, %5, %6, 1)")
                            .arg(sqlText(placa), sqlText(descricao))
                            .arg(km)
                            .arg(day(seguroEmDias), day(documentoEmDias), sqlText(situacao)));
        return lastId("cadveiculo", "codveiculo");
    }

    static int addRoute(const QString& descricao, int chefe)
    {
        database().exec(QString("insert into cadrotavenda (Descricao, CodVendedor, codfilial) values (%1, %2, 1)")
                            .arg(sqlText(descricao))
                            .arg(chefe));
        return lastId("cadrotavenda", "CodRotaVenda");
    }

    // codrota, chefe and veiculo are pasted into the SQL as they stand, so "null" stores NULL and
    // an id must be given as its digits. saida and chegada are day offsets from today; by default
    // the trip left 5 days ago and returns in 15.
    struct Trip {
        QString lote = "VIAGEM";
        QString codrota = "null";
        QString chefe = "null";
        QString veiculo = "null";
        int saida = -5;
        int chegada = 15;
        bool concluida = false;
    };
    static int addTrip(const Trip& t)
    {
        // The chief fills both CodFunc and CodVendedor, so the trip's chief and its seller column
        // hold the same employee.
        database().exec(QString("insert into cadlote (lote, codrota, CodFunc, CodVendedor, codveiculo, dtsaida,"
                                " dtchegada, datalote, dtconclusao) values (%1, %2, %3, %3, %4, %5, %6, current_date, %7)")
                            .arg(sqlText(t.lote), t.codrota, t.chefe, t.veiculo, day(t.saida), day(t.chegada),
                                t.concluida ? "current_date" : "null"));
        const int codlote = lastId("cadlote", "codlote");
        // Copies the vehicle's plate into the trip; with a null codveiculo the join matches no row
        // and the plate is left as the insert set it.
        database().exec(QString("update cadlote join cadveiculo on cadveiculo.codveiculo = cadlote.codveiculo"
                                " set cadlote.placa = cadveiculo.placa where cadlote.codlote = %1")
                            .arg(codlote));
        return codlote;
    }

    static void addSeller(int codlote, int codfunc)
    {
        database().exec(QString("insert into cadlotevendedor (codlote, codfunc) values (%1, %2)").arg(codlote).arg(codfunc));
    }

    static QString situacao(int codveiculo)
    {
        return database().scalar(QString("select situacao from cadveiculo where codveiculo = %1").arg(codveiculo)).toString();
    }

    // Returns any first value as an int, so it also fetches single ids, such as a pad's codbloco.
    static int count(const QString& sql) { return database().scalar(sql).toInt(); }

    // Always targets column 0 of the row: the row is made current first, then the double click
    // lands on the centre of that cell.
    static void doubleClick(ScreenDriver& d, const QString& grid, int row)
    {
        auto* view = d.find<QAbstractItemView>(grid);
        view->setCurrentIndex(view->model()->index(row, 0));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->currentIndex()).center());
    }

    // Loads the trip from the list as a person does: a double click on its row.
    void load(ScreenDriver& d, int codlote)
    {
        // Tab 1 holds the trip list, grdListagem, whose column 0 is the trip code.
        d.find<QTabWidget>("PageControl1")->setCurrentIndex(1);
        for (int r = 0; r < d.rowCount("grdListagem"); ++r) {
            if (d.cell("grdListagem", r, 0) == QString::number(codlote)) {
                doubleClick(d, "grdListagem", r);
                return;
            }
        }
        // ADD_FAILURE records the failure but lets the test go on.
        ADD_FAILURE() << "trip " << codlote << " is not listed";
    }

    // Reads the shown text of one column, top to bottom, for comparing a whole column at once.
    QStringList column(ScreenDriver& d, const QString& grid, int col)
    {
        QStringList out;
        for (int r = 0; r < d.rowCount(grid); ++r)
            out << d.cell(grid, r, col);
        return out;
    }

    ScriptedMessages::Guard messages;
    QPointer<QWidget> screen;
    std::optional<ScreenDriver> driver;
};
