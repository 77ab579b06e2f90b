#pragma once

#include <QSqlDatabase>
#include <QString>

// A small, believable data set for a first look and for screenshots; scale multiplies the
// customers and products (scale 1000 gives 100,000 customers for benchmarks).
namespace DemoData {
bool fill(QSqlDatabase& db, int scale, QString* error);
}
