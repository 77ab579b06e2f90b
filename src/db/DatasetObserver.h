#pragma once

#include <QString>
#include <QVariantHash>
#include <functional>

class Dataset;

// Who watches every dataset's opening (benchmarks that time each screen's main statement): the
// statement as the screen wrote it, its bound values and how long the opening took (for a long
// list read by window, until its first rows were there). None by default.
namespace DatasetObserver {
using Observer = std::function<void(const Dataset&, const QString& sql, const QVariantHash& params, qint64 ms)>;
void set(Observer observer);
}  // namespace DatasetObserver
