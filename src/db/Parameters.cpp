/*
 * Reads one column from a parameters table on the shared connection, opening the connection first
 * when it is closed, and returns the first row's value. Every failure is reported and yields a
 * null QVariant.
 */
#include "db/Parameters.h"

#include "db/Database.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace Parameters {
namespace {

QVariant firstValue(const QString& table, const QString& column)
{
    // Column names come from the screens' code, never from a user; refuse anything else outright.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(column).hasMatch()) {
        Db::reportError(QStringLiteral("Parâmetro inválido: %1").arg(column));
        return {};
    }
    QSqlDatabase db = Db::connection();
    if (!db.isOpen() && !Db::open()) {
        Db::reportOpenFailure();
        return {};
    }
    QSqlQuery q(db);
    // The statement has no where or order clause, so the server decides which row comes first.
    if (!q.exec(QStringLiteral("select %1 from %2").arg(column, table))) {
        const QSqlError e = q.lastError();
        q.finish();
        Db::reportError(e, db);
        return {};
    }
    // An empty table gives a null value, the same as a null column does.
    return q.next() ? q.value(0) : QVariant();
}

}  // namespace

QVariant cadparametos(const QString& column) { return firstValue(QStringLiteral("cadparametos"), column); }
QVariant paramgerais(const QString& column) { return firstValue(QStringLiteral("paramgerais"), column); }

}  // namespace Parameters
