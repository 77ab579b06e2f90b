#include "registry/CustomerCodes.h"

#include "db/Database.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"

#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace CustomerCodes {

namespace {

// Runs a select on the shared connection; the database's message goes to the error box.
bool select(QSqlQuery& q, const QString& sql)
{
    if (q.exec(sql))
        return true;
    Db::reportError(q.lastError(), Db::connection());
    return false;
}

// Whether another customer holds the code; nothing when the statement was refused.
std::optional<bool> holds(const QString& code, const QVariant& exceptCodcli)
{
    QString sql = "select * from cadcliente where codintcli = " + sqlText(code);
    if (!exceptCodcli.isNull())
        sql += " and codcli<>" + SomenteNumeros(exceptCodcli.toString());
    QSqlQuery q(Db::connection());
    if (!select(q, sql))
        return std::nullopt;
    return q.next();
}

}  // namespace

Check check(const QString& code, const QVariant& exceptCodcli)
{
    if (code.trimmed().isEmpty())
        return Check::Free;
    const std::optional<bool> held = holds(code, exceptCodcli);
    return !held ? Check::Failed : *held ? Check::Taken : Check::Free;
}

QString generate(const QString& uf, const QVariant& exceptCodcli)
{
    QSqlQuery q(Db::connection());
    if (!select(q, "select concat(uf,(count(codcli)+1)) codInterno from cadcliente where uf = " + sqlText(uf)))
        return {};
    const QString counted = q.next() ? q.value(0).toString() : QString();
    // No customer of that state yet: its first code. The number follows the state's letters; with
    // an empty state the whole code is the number.
    qlonglong number = counted.isEmpty() ? 1 : counted.mid(uf.size()).toLongLong();
    QString code = counted.isEmpty() ? uf + "1" : counted;
    for (;;) {
        const std::optional<bool> held = holds(code, exceptCodcli);
        if (!held)
            return {};  // a failed lookup never counts as a free code
        if (!*held)
            return code;
        code = uf + QString::number(++number);
    }
}

}  // namespace CustomerCodes
