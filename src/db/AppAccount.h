#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

// The database account the program connects with: it may read and write the rows of its own
// database's tables and nothing else (no schema change, no account, no other database), and only
// read the audit, whose rows the triggers write with their own rights. Schema changes, backups and
// restores use the administrator's account given to ventora-db.
namespace AppAccount {

inline constexpr const char* kDefaultUser = "ventora";
inline constexpr const char* kDefaultHost = "%";

// Whether the account exists on the server; nothing when that could not be read (error set).
std::optional<bool> exists(QSqlDatabase& admin, const QString& user, const QString& host, QString* error);

// Creates the account when missing (a password is then required), sets the password when one is
// given, and leaves it exactly the rights above on every table of the database (run again after
// an upgrade added tables). Needs an administrator's connection.
bool grant(QSqlDatabase& admin, const QString& database, const QString& user, const QString& host,
           const QString& password, QString* error);

}  // namespace AppAccount
