/*
 * Sets up the stock screen tests. SetUp logs in user 1 in branch 1 and deletes the rows of
 * purchase order lines, purchase orders, the stock statement, products and suppliers. open() looks
 * up a screen by command name, keeps it with a driver and shows it; TearDown closes it, lets
 * pending events run and deletes it. The helpers insert products and suppliers and return
 * last_insert_id(), and stock() reads a product's stock and quota back as one "stock/quota" text.
 */
#pragma once

#include "app/Commands.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "support/ScreenDriver.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

#include <QDialog>
#include <QPointer>
#include <QVariant>
#include <optional>

// Products and suppliers for the screens that move stock, the session of user 1 in branch 1,
// database failures shown through the scripted messages.
class StockScreens : public DatabaseSuite {
protected:
    void SetUp() override
    {
        Session::CodUsuarioLogado = "1";
        Session::LoginUsuarioLogado = "ADMIN";
        Session::CodFilialAtual = "1";
        for (const char* table : {"pedcompraitens", "pedcompra", "extratomp", "cadprod", "cadfornec"})
            database().exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    }

    void TearDown() override
    {
        if (screen)
            screen->close();
        settle();
        // screen is a QPointer, so a widget already destroyed gives a null pointer here, and
        // deleting null does nothing.
        delete screen.data();
    }

    ScreenDriver& open(const char* command)
    {
        screen = Commands::find(QLatin1String(command))->open(nullptr);
        driver.emplace(screen);
        driver->show();
        return *driver;
    }

    int addProduct(const QString& descricao, const QString& pcusto = "10.00", const QString& estoque = "10")
    {
        // %3 is used twice, so a new product starts with its quota equal to its stock.
        database().exec(QStringLiteral("insert into cadprod (descricao, pcusto, qtestoque, quota, codfilial)"
                                       " values (%1, %2, %3, %3, 1)")
                            .arg(sqlText(descricao), pcusto, estoque));
        return database().scalar("select last_insert_id()").toInt();
    }

    int addSupplier(const QString& fornecedor)
    {
        database().exec("insert into cadfornec (fornecedor, codfilial) values (" + sqlText(fornecedor) + ", 1)");
        return database().scalar("select last_insert_id()").toInt();
    }

    // "qtestoque/quota" of the product, as the server holds them.
    QString stock(int codprod)
    {
        return database()
            .scalar(QStringLiteral("select concat(qtestoque, '/', quota) from cadprod where codprod = %1").arg(codprod))
            .toString();
    }

    // Reads the first column of the first row as an integer.
    int count(const QString& sql) { return database().scalar(sql).toInt(); }

    ScriptedMessages::Guard messages;
    QPointer<QWidget> screen;
    std::optional<ScreenDriver> driver;
};
