#pragma once

// What every benchmark shares: the server it measures against and how it prints its figures.

#include "db/Database.h"
#include "ui/Messages.h"

#include <QSqlQuery>
#include <QString>
#include <cstdio>

namespace bench {

// The server from VENTORA_DB_HOST/PORT/USER/PASSWORD, on the benchmark's own database.
inline ConnectionParams server(const QString& database)
{
    ConnectionParams p;
    p.host = qEnvironmentVariable("VENTORA_DB_HOST", "127.0.0.1");
    p.port = qEnvironmentVariable("VENTORA_DB_PORT", "3306").toInt();
    p.user = qEnvironmentVariable("VENTORA_DB_USER", "root");
    p.password = qEnvironmentVariable("VENTORA_DB_PASSWORD");
    p.database = database;
    return p;
}

// One line a figure: "name: value unit (goal: ...)".
inline void figure(const QString& name, double value, const char* unit, const char* goal)
{
    std::printf("%s: %.2f %s (goal: %s)\n", qPrintable(name), value, unit, goal);
    std::fflush(stdout);
}

// Ratios as "1.12x".
inline void ratio(const QString& name, double value, const char* goal)
{
    std::printf("%s: %.2fx (goal: %s)\n", qPrintable(name), value, goal);
    std::fflush(stdout);
}

// Drops and creates the benchmark's database and points the shared connection at it.
inline bool recreateDatabase(const QString& database)
{
    ConnectionParams admin = server(database);
    admin.database.clear();
    QString error;
    if (!Db::openNamed("bench-admin", admin, &error)) {
        std::fprintf(stderr, "bench: cannot connect: %s\n", qPrintable(error));
        return false;
    }
    QSqlQuery q(QSqlDatabase::database("bench-admin", false));
    q.exec("drop database if exists " + database);
    if (!q.exec("create database " + database + " character set utf8mb4 collate utf8mb4_unicode_ci")) {
        std::fprintf(stderr, "bench: cannot create %s\n", qPrintable(database));
        return false;
    }
    Db::configure(server(database));
    if (!Db::open(&error)) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

// Nobody answers during a benchmark: every message is printed and takes its default answer.
class PrintedMessages : public Messages::Service {
public:
    Messages::Button show(const Messages::Box& box) override
    {
        std::fprintf(stderr, "bench: message: %s\n", qPrintable(box.text));
        return box.defaultButton;
    }
    std::optional<QString> input(const Messages::Input&) override { return std::nullopt; }
};

}  // namespace bench
