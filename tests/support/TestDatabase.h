#pragma once

#include "db/Database.h"

#include <QSqlDatabase>
#include <QString>
#include <gtest/gtest.h>

// The throwaway server that ./test starts: VENTORA_TEST_DB_HOST, _PORT, _USER, _PASSWORD.
ConnectionParams testServerParams();

// A fresh database on the test server, dropped again when the object goes. With withSchema the
// schema is applied; the shared connection (Db::connection) is pointed at it.
class TestDatabase {
public:
    explicit TestDatabase(bool withSchema = true, bool seed = false);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& name() const { return name_; }
    QSqlDatabase db() const;  // the shared connection
    ConnectionParams params() const;

    // Runs statements or fails the current test with the server's message.
    void exec(const QString& sql) const;
    QVariant scalar(const QString& sql) const;

private:
    QString name_;
};

// A test suite whose tests share one database built once for the suite.
class DatabaseSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static TestDatabase& database();

private:
    static TestDatabase* db_;
};
