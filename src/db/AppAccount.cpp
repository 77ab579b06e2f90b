/*
 * Creates or updates the program's database account and resets its rights to row access on one
 * database's base tables. exists counts the matching rows of mysql.user. grant checks the names,
 * asks exists, creates the account or changes its password, revokes everything, then lists the
 * database's base tables and grants on each in turn. Each step stops at its first failure and puts
 * the reason in *error when one is given, so grants made before a failure remain.
 */
#include "db/AppAccount.h"

#include "db/Database.h"
#include "db/SqlHelpers.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace AppAccount {

namespace {

// Tables only the database's triggers write: the program reads them.
const QStringList kReadOnlyTables = {QStringLiteral("auditoria"), QStringLiteral("cadclienteuf")};

// Each part is quoted by sqlText, giving the user@host form the create, alter, revoke and grant
// statements take.
QString account(const QString& user, const QString& host) { return sqlText(user) + "@" + sqlText(host); }

}  // namespace

std::optional<bool> exists(QSqlDatabase& admin, const QString& user, const QString& host, QString* error)
{
    QSqlQuery q(admin);
    if (!q.exec("select count(*) from mysql.user where user = " + sqlText(user) + " and host = " + sqlText(host))
        || !q.next()) {
        if (error)
            *error = Db::errorText(q.lastError());
        return std::nullopt;
    }
    return q.value(0).toInt() > 0;
}

bool grant(QSqlDatabase& admin, const QString& database, const QString& user, const QString& host,
           const QString& password, QString* error)
{
    // A backtick in the database name would end the quoted identifier built for each grant
    // statement below.
    if (database.isEmpty() || database.contains('`') || user.isEmpty()) {
        if (error)
            *error = QStringLiteral("invalid database or account name");
        return false;
    }
    const std::optional<bool> there = exists(admin, user, host, error);
    if (!there)
        return false;
    const QString who = account(user, host);
    // A missing account with no password is refused before anything on the server changes.
    if (!*there && password.isEmpty()) {
        if (error)
            *error = QStringLiteral("the account %1@%2 does not exist and no password was given").arg(user, host);
        return false;
    }
    if (!*there && !Db::exec(admin, "create user " + who + " identified by " + sqlText(password), error))
        return false;
    // An existing account given an empty password keeps the one it has.
    if (*there && !password.isEmpty() && !Db::exec(admin, "alter user " + who + " identified by " + sqlText(password), error))
        return false;
    // Whatever it held before goes: it keeps exactly what is granted below.
    if (!Db::exec(admin, "revoke all privileges, grant option from " + who, error))
        return false;
    QSqlQuery tables(admin);
    if (!tables.exec("select table_name from information_schema.tables where table_schema = " + sqlText(database)
                     + " and table_type = 'BASE TABLE'")) {
        if (error)
            *error = Db::errorText(tables.lastError());
        return false;
    }
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    for (const QString& t : names) {
        // A table whose name holds a backtick gets no grant at all.
        if (t.contains('`'))
            continue;
        // The name is matched case-insensitively, so "AUDITORIA" is also read-only.
        const QString rights = kReadOnlyTables.contains(t, Qt::CaseInsensitive) ? QStringLiteral("select")
                                                                                  : QStringLiteral("select, insert, update, delete");
        if (!Db::exec(admin, "grant " + rights + " on `" + database + "`.`" + t + "` to " + who, error))
            return false;
    }
    return true;
}

}  // namespace AppAccount
