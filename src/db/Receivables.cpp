/*
 * Builds SQL fragments that sort contasreceber rows by kind and work out what a pad owes, and runs
 * the money checks built from them. Each classifier takes the alias of contasreceber and returns a
 * parenthesised condition, so the classifiers combine with and/or without regrouping. padDue nests
 * centsEven to round the commission. checkMoney splices the classifiers, padDue and the card-pad
 * subquery into fixed statements and runs them in turn on the given connection.
 */
#include "db/Receivables.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace Receivables {

namespace {

// Qualifies a column with the alias: c("r", "codbloco") gives "r.codbloco".
QString c(const QString& r, const char* column) { return r + '.' + QLatin1String(column); }

// The pads settled on a collection card: their receivables were written by the card's payment,
// so what they owe is the value sold of their lines less the commission.
const QString kCardPads = QStringLiteral("(select codbloco from contasreceber where historico like 'PAGAMENTO DO BLOCO:%')");

}  // namespace

QString isDeposit(const QString& r)
{
    // A null or zero codcli both count as no customer; a deposit has no customer, no pad and no
    // card.
    return "(ifnull(" + c(r, "codcli") + ", 0) = 0 and " + c(r, "codbloco") + " is null and " + c(r, "codclientekit")
        + " is null)";
}

QString isPadRow(const QString& r)
{
    // A pad row has a pad and a customer but no card; dtquitacao is not looked at here, and
    // isPadPayment and isPadRemainder split on it.
    return "(" + c(r, "codbloco") + " is not null and " + c(r, "codclientekit") + " is null and ifnull(" + c(r, "codcli")
        + ", 0) <> 0)";
}

QString isPadPayment(const QString& r) { return "(" + isPadRow(r) + " and " + c(r, "dtquitacao") + " is not null)"; }

QString isPadRemainder(const QString& r) { return "(" + isPadRow(r) + " and " + c(r, "dtquitacao") + " is null)"; }

QString isKitPayment(const QString& r)
{
    return "(" + c(r, "codclientekit") + " is not null and " + c(r, "codbloco") + " is null)";
}

QString isHandedIn(const QString& r)
{
    // Both kinds require codbloco to be null, so no row that isPadRow matches is ever counted
    // here.
    return "((" + isDeposit(r) + " or " + isKitPayment(r) + ") and " + isActive(r) + ")";
}

// A null ativo counts as active; only 'N' marks a row as cancelled.
QString isActive(const QString& r) { return "ifnull(" + c(r, "ativo") + ", 'S') <> 'N'"; }

QString centsEven(const QString& x)
{
    const QString cents = "(" + x + ") * 100";
    // Halves are detected on the scaled value. For x = 2.345, cents is 234.5 and its floor 234 is
    // even, giving 2.34. For x = 2.355 the floor 235 is odd, so round(x, 2) decides, as it does
    // for every value that is not an exact half.
    return "if(" + cents + " - floor(" + cents + ") = 0.5 and floor(" + cents + ") % 2 = 0, floor(" + cents
        + ") / 100, round(" + x + ", 2))";
}

QString padDue(const QString& linesWhere)
{
    // The commission band is the first by codcomissao whose range from vlinicial to valorfim holds
    // the pad's total, or 0 when none does. For example, vendido 150.00 at 10 percent gives a
    // commission of 15.00 and devido 135.00.
    return "(select t.codbloco, t.vendido, t.perc, t.vendido - " + centsEven("t.vendido * t.perc / 100") + " devido from ("
           " select s.codbloco, s.vendido, ifnull((select b.perccomissao from comissaoparam b where b.vlinicial <= s.vendido"
           " and b.valorfim >= s.vendido order by b.codcomissao limit 1), 0) perc"
           " from (select codbloco, ifnull(sum(VlVendido), 0) vendido from cadblocoitens where " + linesWhere
        + " group by codbloco) s) t)";
}

bool checkMoney(QSqlDatabase db, QList<Violation>* out, QString* error)
{
    // This is the alias the statements below give contasreceber; it is passed to the classifiers
    // so their columns match.
    const QString r = QStringLiteral("r");
    struct Rule {
        const char* name;
        QString sql;  // each row: the columns of the one-line detail, in order
        QStringList captions;
    };
    // Amounts are cast to two decimals so the detail lists them as money.
    const QString money = QStringLiteral("cast(%1 as decimal(15,2))");
    // Only pads settled on a card are compared here: the sum of all their active pad rows, rounded
    // to cents, is checked against devido. A pad with no lines counts as owing 0.
    const QList<Rule> rules = {
        {"paid + open differs from the amount due",
         "select r.codbloco, b.codlote, r.codcli, " + money.arg("sum(if(r.dtquitacao is null, 0, r.vlliq))") + ", "
             + money.arg("sum(if(r.dtquitacao is null, r.vlliq, 0))") + ", " + money.arg("max(ifnull(d.devido, 0))")
             + " from contasreceber r left join cadbloco b on b.codbloco = r.codbloco"
               " left join " + padDue("codbloco in " + kCardPads) + " d on d.codbloco = r.codbloco"
               " where " + isPadRow(r) + " and " + isActive(r) + " and r.codbloco in " + kCardPads
             + " group by r.codbloco having round(sum(r.vlliq), 2) <> max(ifnull(d.devido, 0)) order by r.codbloco",
         {"pad", "trip", "customer", "paid", "open", "due"}},
        {"more than one open remainder",
         "select r.codbloco, max(r.CodLote), max(r.codcli), count(*), " + money.arg("sum(r.vlliq)")
             + " from contasreceber r where " + isPadRemainder(r) + " and " + isActive(r)
             + " group by r.codbloco having count(*) > 1 order by r.codbloco",
         {"pad", "trip", "customer", "open rows", "open"}},
        {"negative amount",
         "select r.codrec, r.CodLote, r.codbloco, r.codcli, r.vlliq from contasreceber r where r.vlliq < 0 order by r.codrec",
         {"receivable", "trip", "pad", "customer", "amount"}},
        {"receivable of a trip that does not exist",
         "select r.codrec, r.CodLote, r.codbloco, r.codcli from contasreceber r where ifnull(r.CodLote, 0) <> 0"
         " and not exists (select 1 from cadlote l where l.codlote = r.CodLote) order by r.codrec",
         {"receivable", "trip", "pad", "customer"}},
        {"receivable of a pad that does not exist",
         "select r.codrec, r.CodLote, r.codbloco, r.codcli from contasreceber r where r.codbloco is not null"
         " and not exists (select 1 from cadbloco b where b.codbloco = r.codbloco) order by r.codrec",
         {"receivable", "trip", "pad", "customer"}},
        {"receivable of a customer who does not exist",
         "select r.codrec, r.CodLote, r.codbloco, r.codcli from contasreceber r where ifnull(r.codcli, 0) <> 0"
         " and not exists (select 1 from cadcliente c where c.codcli = r.codcli) order by r.codrec",
         {"receivable", "trip", "pad", "customer"}},
        {"receivable of a card that does not exist",
         "select r.codrec, r.CodLote, r.codclientekit, r.codcli from contasreceber r where r.codclientekit is not null"
         " and not exists (select 1 from clientekit k where k.codclientekit = r.codclientekit) order by r.codrec",
         {"receivable", "trip", "card", "customer"}},
        {"card of a trip, pad or customer that does not exist",
         "select k.codclientekit, k.CodLote, k.codbloco, k.codcli from clientekit k"
         " where (ifnull(k.CodLote, 0) <> 0 and not exists (select 1 from cadlote l where l.codlote = k.CodLote))"
         " or (k.codbloco is not null and not exists (select 1 from cadbloco b where b.codbloco = k.codbloco))"
         " or (ifnull(k.codcli, 0) <> 0 and not exists (select 1 from cadcliente c where c.codcli = k.codcli))"
         " order by k.codclientekit",
         {"card", "trip", "pad", "customer"}},
        {"pad whose codlote differs from codviagem",
         "select b.codbloco, b.codlote, b.codviagem, b.codcli from cadbloco b where not (b.codlote <=> b.codviagem)"
         " order by b.codbloco",
         {"pad", "codlote", "codviagem", "customer"}},
        {"cancelled receivable still open",
         "select r.codrec, r.CodLote, r.codcli, r.vlliq from contasreceber r where r.ativo = 'N' and r.dtquitacao is null"
         " and r.dtcancelamento is null order by r.codrec",
         {"receivable", "trip", "customer", "amount"}},
        {"receivable of no kind (deposit, pad payment or remainder, kit payment)",
         "select r.codrec, r.CodLote, r.codbloco, r.codclientekit, r.codcli, r.vlliq from contasreceber r where not ("
             + isPadRow(r) + " or " + isKitPayment(r) + " or (" + isDeposit(r) + " and r.Tipo in ('D', 'M')))"
             + " order by r.codrec",
         {"receivable", "trip", "pad", "card", "customer", "amount"}},
    };
    // Rules run in order. The first statement the server refuses stops the check, and the
    // violations of earlier rules stay appended.
    for (const Rule& rule : rules) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(rule.sql)) {
            // error may be null, but out is written without a check and must not be null.
            if (error)
                *error = QLatin1String(rule.name) + ": " + q.lastError().text();
            return false;
        }
        while (q.next()) {
            QStringList parts;
            // Captions pair with columns by position, so each rule's select list must follow its
            // captions. A null shows as "-", giving for example "pad 12, trip 3, customer 7, paid
            // 100.00, open 0.00, due 135.00".
            for (int i = 0; i < rule.captions.size(); ++i)
                parts << rule.captions[i] + ' ' + (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
            out->append({QString::fromLatin1(rule.name), parts.join(", ")});
        }
    }
    return true;
}

}  // namespace Receivables
