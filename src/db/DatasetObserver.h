#pragma once

#include <QString>
#include <QVariantHash>
#include <functional>

class Dataset;

// Who watches every dataset's statement as it runs (benchmarks that time each screen's main
// statement): the statement as sent, its bound values and how long the server took to answer
// it, rows included. None by default.
namespace DatasetObserver {
using Observer = std::function<void(const Dataset&, const QString& sql, const QVariantHash& params, qint64 ms)>;
void set(Observer observer);
}  // namespace DatasetObserver
