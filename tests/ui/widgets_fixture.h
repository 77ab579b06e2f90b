#pragma once

// A small scratch table shared by the grid and bound-control tests: a fresh database per suite,
// rows put back before each test.

#include "db/Dataset.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

class ScratchSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db_ = new TestDatabase(false);
        db_->exec("create table scratch ("
                  " id int auto_increment primary key, nome varchar(20), email varchar(40), ativo char(1),"
                  " sexo char(1), valor decimal(12,2), qtd int, nascimento date, codveiculo int, obs varchar(30))");
        db_->exec("create table veiculo (codveiculo int primary key, placa varchar(12), descricao varchar(40))");
        db_->exec("insert into veiculo values (0, '<< NENHUM >>', '...'), (1, 'AAA1111', 'FIAT UNO'),"
                  " (2, 'BBB2222', 'KOMBI')");
    }

    static void TearDownTestSuite()
    {
        delete db_;
        db_ = nullptr;
    }

    void SetUp() override
    {
        db_->exec("delete from scratch");
        db_->exec("insert into scratch values"
                  " (1, 'ANA', 'ana@x.com', 'S', 'F', 1234.5, 3, '1980-02-01', 2, 'primeira'),"
                  " (2, 'BETO', NULL, 'N', 'M', -7.25, 0, NULL, 1, NULL),"
                  " (3, 'CAIO', 'caio@x.com', NULL, 'X', NULL, NULL, '2001-12-31', NULL, 'terceira'),"
                  " (4, 'DORA', NULL, 'N', 'F', 0, 12, NULL, 0, NULL)");
    }

    // "select * from scratch order by id", updates written to scratch by id.
    static std::unique_ptr<Dataset> openScratch()
    {
        auto ds = std::make_unique<Dataset>();
        ds->setSql("select * from scratch order by id");
        ds->setUpdateTarget("scratch", "id");
        EXPECT_TRUE(ds->open()) << qPrintable(ds->lastError());
        return ds;
    }

    static QVariant stored(const QString& column, int id)
    {
        return db_->scalar(QStringLiteral("select %1 from scratch where id = %2").arg(column).arg(id));
    }

    static TestDatabase& db() { return *db_; }

    // A window shown and active, so focus moves as it does for a person.
    static void showActive(QWidget& window)
    {
        window.show();
        QApplication::setActiveWindow(&window);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

private:
    static inline TestDatabase* db_ = nullptr;
};
