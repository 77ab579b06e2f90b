#include "registry/CustomerCodes.h"

#include "db/Database.h"
#include "db/Dataset.h"
#include "db/UniqueKeys.h"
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

Save post(Dataset& ds, const QString& uf, const QVariant& exceptCodcli)
{
    const QString typed = ds.value(QStringLiteral("codintcli")).toString().trimmed();
    bool codeTaken = false;
    ds.setWriteErrorHandler([&codeTaken](const QSqlError& e) {
        codeTaken = UniqueKeys::duplicateKey(e) == QLatin1String("uq_cadcliente_codintcli");
        return codeTaken;  // the caller answers a taken code; other refusals keep the error box
    });
    constexpr int kAttempts = 5;
    Save outcome = Save::Failed;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (typed.isEmpty()) {
            const QString generated = generate(uf, exceptCodcli);
            if (generated.isEmpty())
                break;  // the lookup failed (and said so): never saved without a code
            ds.setValue(QStringLiteral("codintcli"), generated);
        }
        codeTaken = false;
        if (ds.post()) {
            outcome = Save::Saved;
            break;
        }
        outcome = codeTaken ? Save::CodeTaken : Save::Failed;
        if (!codeTaken || !typed.isEmpty())
            break;
    }
    ds.setWriteErrorHandler({});
    if (outcome != Save::Saved && typed.isEmpty() && ds.isEditing())
        ds.setValue(QStringLiteral("codintcli"), QString());
    return outcome;
}

}  // namespace CustomerCodes
