#pragma once

// The customer registry under test: a seeded database shared by a suite (branch 1, user 1 ADMIN,
// the municipalities), its customers, sellers, pads, kits and receivables put back before each
// test, and the screen opened through the command list.

#include "app/Commands.h"
#include "db/Dataset.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "registry/TfrmCadClientes.h"
#include "support/ScreenDriver.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"
#include "ui/RecordPage.h"

#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

class CustomerSuite : public DatabaseSuite {
protected:
    void SetUp() override
    {
        Session::CodFilialAtual = "1";
        Session::CodUsuarioLogado = "1";
        Session::LoginUsuarioLogado = "ADMIN";
        for (const char* table : {"cadcliente", "cadfunc", "cadbloco", "clientekit", "contasreceber", "cadrotavenda", "cadbanco"})
            db().exec(QStringLiteral("delete from %1").arg(table));
        db().exec("drop trigger if exists falha_saldo");
    }

    void TearDown() override
    {
        delete screen_.data();
        settle();
        setToday({});
    }

    static TestDatabase& db() { return database(); }

    // A customer of branch 1 unless the columns say otherwise; returns its codcli.
    static qlonglong customer(const QString& codintcli, const QString& cliente, const QVariantHash& more = {})
    {
        QStringList cols{"codintcli", "cliente", "codfilial"};
        QStringList values{sqlText(codintcli), sqlText(cliente), "1"};
        for (auto it = more.cbegin(); it != more.cend(); ++it) {
            if (it.key() == "codfilial") {
                values[2] = it.value().toString();
                continue;
            }
            cols << it.key();
            values << (it.value().isNull() ? QStringLiteral("NULL") : sqlText(it.value().toString()));
        }
        db().exec("insert into cadcliente (" + cols.join(", ") + ") values (" + values.join(", ") + ")");
        return db().scalar("select last_insert_id()").toLongLong();
    }

    static QVariant column(const QString& column, qlonglong codcli)
    {
        return db().scalar(QStringLiteral("select %1 from cadcliente where codcli = %2").arg(column).arg(codcli));
    }

    // The registry as the main window opens it, shown and active.
    ScreenDriver& open()
    {
        const Command* command = Commands::find("OpClientes");
        EXPECT_TRUE(command && command->runnable());
        screen_ = command->open(nullptr);
        driver_ = std::make_unique<ScreenDriver>(screen_);
        driver_->show();
        return *driver_;
    }

    // The user goes to "Listagem" to find a customer.
    void listagem()
    {
        screen_->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(3);
        settle();  // laid out before anything on it is clicked
    }

    TfrmCadClientes* screen() const { return qobject_cast<TfrmCadClientes*>(screen_.data()); }
    Dataset* list() const { return screen_->findChild<Dataset*>("qryPesquisa"); }
    Dataset* row() const { return screen_->findChild<Dataset*>("tblClientes"); }
    QWidget* currentPage() const { return screen_->findChild<QTabWidget*>("PageControl1")->currentWidget(); }

    // The codes the list shows, in order.
    QStringList listed() const
    {
        QStringList codes;
        for (int r = 0; r < driver_->rowCount("grdClientes"); ++r)
            codes << driver_->cell("grdClientes", r, 0);
        return codes;
    }

    // Opens the list's customer with that internal code, as Enter on the list does.
    void openListed(const QString& codintcli)
    {
        ASSERT_TRUE(list()->locate("codintcli", codintcli));
        driver_->focus("grdClientes");
        driver_->key(Qt::Key_Return);
    }

    // Moves the focus to another field, as Tab does, and lets the checks on leaving run.
    void leaveTo(const QString& name)
    {
        driver_->focus(name);
        settle();
    }

    ScriptedMessages::Guard messages;
    QPointer<QDialog> screen_;
    std::unique_ptr<ScreenDriver> driver_;
};

// Texts as texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
