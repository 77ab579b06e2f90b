/*
 * Google Test fixture for the finance screen tests, built on DatabaseSuite. SetUp sets the
 * session's branch and user and empties the finance tables; open runs a named command and wraps
 * the widget it returns in a ScreenDriver that the test drives. The add helpers insert rows and
 * read back each new row's code as the largest in its table. The message and preview guards live
 * as long as the test, and TearDown closes a screen still open.
 */
#pragma once

// Customers, sellers, routes, pads, kits and receivables made to order for the finance screens.

#include "app/Commands.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "report/Preview.h"
#include "report/TextDocument.h"
#include "support/ScreenDriver.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

// Lets Google Test print QString values in failed expectations as quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class FinanceFixture : public DatabaseSuite {
protected:
    void SetUp() override
    {
        Session::CodFilialAtual = "1";
        Session::CodUsuarioLogado = "7";
        Session::LoginUsuarioLogado = "ADMIN";
        // The audit table is not emptied, which is why the audit test keeps only entries newer
        // than those already there.
        for (const char* table : {"contasreceber", "cadcliente", "cadfunc", "cadrotavenda", "cadbloco", "clientekit"})
            database().exec(QString("delete from %1").arg(table));
    }

    void TearDown() override
    {
        // The QPointer is null once the screen was destroyed, so only a live screen is closed;
        // settle then runs pending events.
        if (screen)
            screen->close();
        settle();
    }

    ScreenDriver& open(const char* command)
    {
        screen = Commands::find(command)->open(nullptr);
        // Any driver from an earlier open is replaced by one on the new screen.
        driver.emplace(screen);
        driver->show();
        return *driver;
    }

    int addCustomer(const QString& nome, int municipio = 2304400, const QString& cidade = "FORTALEZA",
                    const QString& cpf = {}, const QString& rg = {})
    {
        database().exec(QString("insert into cadcliente (cliente, codmunicipio, cidade, cpf, rg, codfilial)"
                                " values (%1, %2, %3, %4, %5, 1)")
                            .arg(sqlText(nome))
                            .arg(municipio)
                            .arg(sqlText(cidade), sqlText(cpf), sqlText(rg)));
        return database().scalar("select max(codcli) from cadcliente").toInt();
    }

    int addSeller(const QString& nome, const QString& apelido = {})
    {
        database().exec(QString("insert into cadfunc (nome, Apelido, codfilial) values (%1, %2, 1)")
                            .arg(sqlText(nome), apelido.isNull() ? "null" : sqlText(apelido)));
        return database().scalar("select max(codfunc) from cadfunc").toInt();
    }

    // A receivable; a seller or chief of 0 is written as NULL.
    qint64 addReceivable(int codcli, int codfunc, int codchefe, const QDate& vencimento, const QString& valor,
                         const QDate& quitacao = {})
    {
        auto code = [](int c) { return c ? QString::number(c) : QStringLiteral("null"); };
        // Every receivable is for trip 1, pad 1 and branch 1, billed one month before it falls
        // due.
        database().exec(QString("insert into contasreceber (codcli, codfunc, codchefe, CodLote, codbloco, vlliq,"
                                " dtfaturamento, dtvencimento, dtquitacao, CodFilial) values (%1, %2, %3, 1, 1, %4, %5,"
                                " %6, %7, 1)")
                            .arg(codcli)
                            .arg(code(codfunc), code(codchefe), valor, sqlDate(vencimento.addMonths(-1)),
                                 sqlDate(vencimento), sqlDate(quitacao)));
        return database().scalar("select max(codrec) from contasreceber").toLongLong();
    }

    QStringList column(ScreenDriver& d, const char* grid, int column)
    {
        QStringList values;
        for (int r = 0; r < d.rowCount(grid); ++r)
            values << d.cell(grid, r, column);
        return values;
    }

    ScriptedMessages::Guard messages;
    Preview::Capture::Guard preview;
    QPointer<QWidget> screen;
    std::optional<ScreenDriver> driver;
};

// The line of the page that holds the text, 0 when none does.
inline int lineOf(const TextPage& page, const QString& text)
{
    // Lines are counted from 1 to lastLine, and the first one holding the text wins.
    for (int line = 1; line <= page.lastLine(); ++line)
        if (page.lineText(line).contains(text))
            return line;
    return 0;
}
