#pragma once

#include "support/TempConfig.h"

#include <QDir>
#include <QString>
#include <ostream>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// A file in the test's temporary settings folder.
inline QString inFolder(const TempConfig& config, const QString& name) { return QDir(config.folder()).filePath(name); }
