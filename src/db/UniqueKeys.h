#pragma once

#include <QSqlError>
#include <QString>

// Uniqueness comes from the database's unique keys: two copies saving the same value at the same
// moment cannot both succeed, whatever either of them read before. These name the key a refusal
// was about.
namespace UniqueKeys {

// The name of the unique key a duplicate-entry refusal (1062) names, in lower case; empty for any
// other error. MySQL 8 names it "table.key", MariaDB "key".
QString duplicateKey(const QSqlError& e);

}  // namespace UniqueKeys
