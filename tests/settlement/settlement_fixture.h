/*
 * Builds, for each settlement test, a small trip in a cleared database: a chief, two sellers, a
 * vehicle, a route and the trip itself. Tests then add employees, trips, customers and pads with
 * the helpers and open a screen. A test either opens the selection through its command or opens
 * the settlement directly with open(). It then reads grids, selects rows and counts the message
 * boxes that ScriptedMessages recorded. TearDown closes whatever screen is still alive.
 */
#pragma once

// The settlement screens on a small trip made by each test: a chief, sellers, a route, a vehicle,
// customers and the pads the trip left with them.

#include "app/Commands.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "settlement/SettlementTrip.h"
#include "settlement/TfrmPrestaContasDireto.h"
#include "support/ScreenDriver.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"
#include "ui/DbWidgets.h"
#include "ui/Messages.h"

#include <QAbstractItemView>
#include <functional>
#include <QAction>
#include <QDate>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

class Settlement : public DatabaseSuite {
protected:
    void SetUp() override
    {
        // The screens read the branch and the logged-in user from these session globals, so they
        // are set before anything is opened.
        Session::CodFilialAtual = "1";
        Session::CodUsuarioLogado = "1";
        Session::LoginUsuarioLogado = "ADMIN";
        for (const char* table : {"cadlote", "cadlotevendedor", "cadbloco", "cadblocoitens", "cadveiculo", "cadfunc",
                 "cadrotavenda", "clientekit", "cadcliente", "cadkit", "cadprod", "cadsecao"})
            database().exec(QString("delete from %1").arg(table));
        // Drops the trigger in case an earlier test created it. TearDown drops it again, so it
        // never outlives the test that made it.
        database().exec("drop trigger if exists falha_itens");
        chefe = addEmployee("JOSE CARLOS LIMA", "ZE");
        vendedor1 = addEmployee("ANTONIO SILVA", "TONHO");
        // With an empty nickname, the nickname of this seller is stored as null.
        vendedor2 = addEmployee("BRUNO COSTA", "");
        database().exec("insert into cadveiculo (placa, descricao, codfilial) values ('ABC1D23', 'VAN BRANCA', 1)");
        veiculo = lastId("cadveiculo", "codveiculo");
        database().exec(QString("insert into cadrotavenda (Descricao, CodVendedor, codfilial) values ('CARIRI', %1, 1)")
                            .arg(chefe));
        rota = lastId("cadrotavenda", "CodRotaVenda");
        // The trip leaves 30 days ago and arrives 10 days ago, inside the selection's period.
        viagem = addTrip("VIAGEM CARIRI", -30);
        addSeller(viagem, vendedor1);
        addSeller(viagem, vendedor2);
    }

    void TearDown() override
    {
        // The screen is a QPointer and becomes null once the widget has been deleted, so only a
        // screen that is still alive gets closed.
        if (screen)
            screen->close();
        settle();
        database().exec("drop trigger if exists falha_itens");
    }

    // Takes the highest key as the row just inserted, which holds as long as keys grow with each
    // insert. On an empty table the null result becomes 0.
    static int lastId(const char* table, const char* key)
    {
        return database().scalar(QString("select max(%1) from %2").arg(key, table)).toInt();
    }
    static int count(const QString& sql) { return database().scalar(sql).toInt(); }
    static QString n(int v) { return QString::number(v); }

    static int addEmployee(const QString& nome, const QString& apelido, const QString& recebeComissao = "S")
    {
        database().exec(QString("insert into cadfunc (nome, Apelido, ativo, recebecomissao, codfilial)"
                                " values (%1, %2, 'S', %3, 1)")
                            .arg(sqlText(nome), apelido.isEmpty() ? "null" : sqlText(apelido), sqlText(recebeComissao)));
        return lastId("cadfunc", "codfunc");
    }

    // The argument saida is a day offset from today and sets the departure and lot dates; arrival
    // is 20 days later. For example, -5 gives a departure 5 days ago and an arrival 15 days ahead.
    // A chief of 0 means the fixture's chief, stored as both CodFunc and CodVendedor.
    int addTrip(const QString& lote, int saida, int chief = 0)
    {
        const QDate d = QDate::currentDate().addDays(saida);
        database().exec(QString("insert into cadlote (lote, codrota, CodFunc, CodVendedor, codveiculo, placa, dtsaida,"
                                " dtchegada, datalote) values (%1, %2, %3, %3, %4, 'ABC1D23', %5, %6, %5)")
                            .arg(sqlText(lote))
                            .arg(rota)
                            .arg(chief ? chief : chefe)
                            .arg(veiculo)
                            .arg(sqlDate(d), sqlDate(d.addDays(20))));
        return lastId("cadlote", "codlote");
    }

    static void addSeller(int codlote, int codfunc)
    {
        database().exec(QString("insert into cadlotevendedor (codlote, codfunc) values (%1, %2)").arg(codlote).arg(codfunc));
    }

    static int addCustomer(const QString& nome, const QString& codintcli = {}, const QString& uf = "PE")
    {
        // An empty internal code is stored as null, not as an empty string.
        database().exec(QString("insert into cadcliente (cliente, codintcli, uf, codfilial) values (%1, %2, %3, 1)")
                            .arg(sqlText(nome), codintcli.isEmpty() ? "null" : sqlText(codintcli), sqlText(uf)));
        return lastId("cadcliente", "codcli");
    }

    // A pad of the trip with two product lines; codcli "null", "0" or a code.
    int addPad(int codkit, int numficha, const QString& codcli = "null", const QString& descricao = "KIT")
    {
        // The codcli value goes into the SQL as it is, so it must be null, a number or 0. Each
        // pad's total is 100 for 10 kits, with codviagem and codlote both set to the test's trip.
        database().exec(QString("insert into cadbloco (descricao, codviagem, codlote, codkit, numficha, codcli, codfunc,"
                                " codfuncchefe, vltotal, qtkits, vlrepasse) values (%1, %2, %2, %3, %4, %5, 0, 0, 100, 10, 0)")
                            .arg(sqlText(descricao))
                            .arg(viagem)
                            .arg(codkit)
                            .arg(numficha)
                            .arg(codcli));
        const int pad = lastId("cadbloco", "codbloco");
        // Two item lines, products 1 and 2 with 5 each, carry the same customer as the pad.
        database().exec(QString("insert into cadblocoitens (codbloco, codlote, codprod, qt, codcli, codfunc, codfuncchefe)"
                                " values (%1, %2, 1, 5, %3, 0, 0), (%1, %2, 2, 5, %3, 0, 0)")
                            .arg(pad)
                            .arg(viagem)
                            .arg(codcli));
        return pad;
    }

    // Copies by hand what SetUp inserted: the lot name, route description and chief nickname. It
    // must change whenever those inserts change.
    SettlementTrip trip() const
    {
        SettlementTrip t;
        t.codlote = viagem;
        t.codfunc = chefe;
        t.codrota = rota;
        t.lote = "VIAGEM CARIRI";
        t.rota = "CARIRI";
        t.funcionario = "ZE";
        return t;
    }

    // The settlement screen of the test's trip, opened as the selection opens it.
    ScreenDriver& open()
    {
        // Built directly from trip(), skipping the selection screen, so its grids show the test's
        // trip.
        screen = new TfrmPrestaContasDireto(trip());
        driver.emplace(screen);
        driver->show();
        return *driver;
    }

    QAction* action(const QString& name) { return driver->find<QAction>(name); }

    // Collects every row of one column as the grid shows it.
    QStringList column(const QString& grid, int col)
    {
        QStringList out;
        for (int r = 0; r < driver->rowCount(grid); ++r)
            out << driver->cell(grid, r, col);
        return out;
    }

    void selectRow(const QString& grid, int row)
    {
        auto* view = driver->find<QAbstractItemView>(grid);
        // Only the current index moves, without a click, so no handler bound to clicks runs.
        view->setCurrentIndex(view->model()->index(row, 0));
    }

    // Settles the pad of that row: a double click, as a person does.
    void settlePad(int row)
    {
        auto* view = driver->find<QAbstractItemView>("DBGrid1");
        selectRow("DBGrid1", row);
        // The double click lands at the centre of the cell that selectRow made current.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->currentIndex()).center());
    }

    // The field registration, opened from the customer search of the first row's pad (the
    // search's question for a text answered with nothing): `steps` drive both screens.
    void inFieldRegistration(const std::function<void(ScreenDriver& search, ScreenDriver& registration)>& steps)
    {
        // This queues an empty answer for the text question, so the search opens without a code
        // filled in.
        messages->answerInput(std::nullopt);
        driveModal([&] { settlePad(0); },
            [&](ScreenDriver& p) { driveModal([&] { p.click("btnNovo"); }, [&](ScreenDriver& c) { steps(p, c); }); });
    }

    QString padField(int pad, const char* field)
    {
        // A null column comes back as the text "null", so a test can compare it like any other
        // value.
        return database().scalar(QString("select ifnull(%1, 'null') from cadbloco where codbloco = %2").arg(field).arg(pad)).toString();
    }

    // The texts of the boxes shown, input dialogs left out.
    QStringList boxes()
    {
        QStringList out;
        for (const auto& shown : messages->shown())
            if (!shown.box.buttons.isEmpty() && shown.box.caption != "Código do Cliente")
                out << shown.box.text;
        return out;
    }

    ScriptedMessages::Guard messages;
    // It becomes null when the widget is deleted, which TearDown relies on.
    QPointer<QWidget> screen;
    // An optional, so each test can build its own driver with emplace once its screen exists.
    std::optional<ScreenDriver> driver;
    int chefe = 0, vendedor1 = 0, vendedor2 = 0, veiculo = 0, rota = 0, viagem = 0;
};
