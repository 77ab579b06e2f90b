#pragma once

// What every benchmark shares: the server it measures against and how it prints its figures.

#include "db/Database.h"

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

}  // namespace bench
