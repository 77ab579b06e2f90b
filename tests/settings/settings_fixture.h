#pragma once

#include "app/Commands.h"
#include "db/Session.h"
#include "support/ScreenDriver.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

// Failures show texts as texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// A screen of the settings opened on the suite's database, as the administrator in branch 1,
// with every message box (the database's errors included) and file dialog scripted.
class SettingsScreen : public DatabaseSuite {
protected:
    void SetUp() override
    {
        Session::clear();
        Session::CodUsuarioLogado = "1";
        Session::LoginUsuarioLogado = "ADMIN";
        Session::CodFilialAtual = "1";
    }

    void TearDown() override
    {
        if (screen)
            screen->close();
        settle();
    }

    ScreenDriver& openCommand(const char* command) { return show(Commands::find(command)->open(nullptr)); }

    ScreenDriver& show(QWidget* w)
    {
        screen = w;
        driver.emplace(w);
        driver->show();
        return *driver;
    }

    // Leaves the field with the focus for another control, as a click elsewhere does, and lets
    // the checks on leaving run.
    void leaveTo(const QString& name)
    {
        driver->find<QWidget>(name)->setFocus(Qt::TabFocusReason);
        settle();
        settle();
    }

    bool enabled(const char* button) { return driver->find<QAbstractButton>(button)->isEnabled(); }

    void selectRow(const QString& grid, int row)
    {
        auto* view = driver->find<QAbstractItemView>(grid);
        view->setCurrentIndex(view->model()->index(row, 0));
    }

    void doubleClickRow(const QString& grid, int row)
    {
        selectRow(grid, row);
        auto* view = driver->find<QAbstractItemView>(grid);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->currentIndex()).center());
    }

    QString text(const QString& sql) { return database().scalar(sql).toString(); }

    ScriptedMessages::Guard messages;
    ScriptedPlatform::Guard platform;
    QPointer<QWidget> screen;
    std::optional<ScreenDriver> driver;
};
