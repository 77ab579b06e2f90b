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

QString Generator::next(const QString& uf, const QVariant& exceptCodcli)
{
    qlonglong number = 0;
    if (const auto last = last_.constFind(uf); last != last_.cend()) {
        number = *last + 1;
    } else {
        // The state's customers as the database counts them (kept on every write by triggers).
        QSqlQuery q(Db::connection());
        if (!select(q, "select clientes + 1 from cadclienteuf where uf = " + sqlText(uf)))
            return {};
        // No customer of that state yet: its first code. With an empty state the whole code is
        // the number.
        number = q.next() ? qMax(1LL, q.value(0).toLongLong()) : 1;
    }
    // Each step is one lookup on the code's unique index; the count above is the slow part.
    for (;; ++number) {
        const QString code = uf + QString::number(number);
        const std::optional<bool> held = holds(code, exceptCodcli);
        if (!held)
            return {};  // a failed lookup never counts as a free code
        if (!*held) {
            last_.insert(uf, number);
            return code;
        }
    }
}

QString generate(const QString& uf, const QVariant& exceptCodcli) { return Generator().next(uf, exceptCodcli); }

Save post(Dataset& ds, const QString& uf, const QVariant& exceptCodcli)
{
    // Desks saving customers of one state at once all start from the same number; each clash
    // moves this one on past the code another desk took. On a cluster two nodes counting a
    // customer of the same state at once conflict: the later write runs again with its code.
    constexpr int kAttempts = 30;
    const QString typed = ds.value(QStringLiteral("codintcli")).toString().trimmed();
    int attempt = 0;
    bool codeTaken = false;
    bool conflict = false;
    ds.setWriteErrorHandler([&](const QSqlError& e) {
        codeTaken = UniqueKeys::duplicateKey(e) == QLatin1String("uq_cadcliente_codintcli");
        conflict = Db::isRetryable(e) && attempt < kAttempts;
        return codeTaken || conflict;  // the caller answers these; other refusals keep the error box
    });
    Generator codes;
    QString generated;
    Save outcome = Save::Failed;
    for (attempt = 1; attempt <= kAttempts; ++attempt) {
        if (typed.isEmpty() && generated.isEmpty()) {
            generated = codes.next(uf, exceptCodcli);
            if (generated.isEmpty())
                break;  // the lookup failed (and said so): never saved without a code
            ds.setValue(QStringLiteral("codintcli"), generated);
        }
        codeTaken = conflict = false;
        if (ds.post()) {
            outcome = Save::Saved;
            break;
        }
        outcome = codeTaken ? Save::CodeTaken : Save::Failed;
        if (conflict)
            continue;
        if (!codeTaken || !typed.isEmpty())
            break;
        generated.clear();
    }
    ds.setWriteErrorHandler({});
    if (outcome != Save::Saved && typed.isEmpty() && ds.isEditing())
        ds.setValue(QStringLiteral("codintcli"), QString());
    return outcome;
}

}  // namespace CustomerCodes
