/*
 * Seeds demo purchasing and stock: it inserts the suppliers and reads their new keys back, loads
 * every product's code and cost, then inserts purchase order headers spread over the last 180
 * days, their lines, and damage movements. Three closing updates set each order's value and move
 * each product's stock and quota up by what was bought and down by what was damaged. The order of
 * steps matters, because each batch is flushed before lastKeys reads its keys back, and the lines
 * need those order keys and dates. A fixed seed makes the random choices repeat from run to run
 * for the same products and day.
 */
#include "db/DemoData.h"
#include "db/DemoSupport.h"

#include "db/SqlHelpers.h"

#include <QDate>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

namespace DemoData {

namespace {

// Each entry goes into one supplier row through sqlText, and every row gets state 'CE', active 'S'
// and branch 1.
const char* kSuppliers[][3] = {
    // name, trade name, city
    {"TEXTIL NORDESTE LTDA", "TEXNOR", "FORTALEZA"},
    {"FIACAO DO VALE S/A", "FIAVALE", "MARACANAU"},
    {"MALHARIA CEARENSE LTDA", "MALHACE", "CAUCAIA"},
    {"ALGODOEIRA SERTANEJA EIRELI", "ALGOSERT", "QUIXADA"},
    {"DECORA LAR DISTRIBUIDORA LTDA", "DECORA LAR", "RECIFE"},
};

// As the damage screen stores them: accents and apostrophes already gone.
const char* kReasons[] = {"Produto esta Avariado", "Embalagem rasgada no transporte", "Mancha de umidade no deposito",
                          "Costura desfeita", "Devolvido com defeito pelo cliente", "Cor desbotada"};

// The keys the last insert of `count` rows received, oldest first; keys need not be consecutive.
bool lastKeys(QSqlDatabase& db, const QString& table, const QString& key, int count, QList<QString>* keys,
              QString* error)
{
    QSqlQuery q(db);
    // Reads the `count` highest keys in descending order, and prepending puts them back in
    // ascending order: keys 9, 8, 7 arrive in that order and end as 7, 8, 9. If the table has
    // fewer rows than `count`, fewer keys come back.
    if (!q.exec(QStringLiteral("select %1 from %2 order by %1 desc limit %3").arg(key, table).arg(count))) {
        if (error)
            *error = q.lastError().databaseText();
        return false;
    }
    // The list holds only this read, whatever the caller passed in.
    keys->clear();
    while (q.next())
        keys->prepend(q.value(0).toString());
    return true;
}

// bounded(10) yields 0 to 9, so times fall between 08:00:00 and 17:59:59, returned as an SQL text
// literal.
QString at(QRandomGenerator& rng) { return sqlText(QTime(8 + rng.bounded(10), rng.bounded(60), rng.bounded(60)).toString("HH:mm:ss")); }

}  // namespace

// Purchase orders from a few suppliers over the last half year, each with a few lines at the
// product's cost, and damage entries logged in extratomp; the stock of every product carries both.
bool fillStock(QSqlDatabase& db, int scale, QString* error)
{
    QRandomGenerator rng(20260417);
    const QDate today = QDate::currentDate();
    // This is already a quoted SQL literal, so it is pasted into rows as it stands.
    const QString login = QStringLiteral("'ADMIN'");

    BatchInsert suppliers(db, "insert into cadfornec (fornecedor, fantasia, cidade, uf, ativo, Classificacao, codfilial)"
                              " values ");
    for (const auto& s : kSuppliers)
        if (!suppliers.add(QStringLiteral("(%1, %2, %3, 'CE', 'S', 'M', 1)")
                               .arg(sqlText(QString::fromLatin1(s[0])), sqlText(QString::fromLatin1(s[1])),
                                    sqlText(QString::fromLatin1(s[2]))),
                           error))
            return false;
    // Sends the rows left below the thousand-row batch; without this, lastKeys would not see them.
    if (!suppliers.flush(error))
        return false;
    QList<QString> fornecedores;
    // Assumes the rows just inserted hold the highest codfornec values.
    if (!lastKeys(db, "cadfornec", "codfornec", int(std::size(kSuppliers)), &fornecedores, error))
        return false;

    struct Product {
        QString codprod, pcusto;
    };
    QList<Product> products;
    {
        QSqlQuery q(db);
        // ifnull turns a missing cost into 0, so every line gets a unit price; the cost stays text
        // and goes into the SQL unchanged.
        if (!q.exec("select codprod, ifnull(pcusto, 0) from cadprod order by codprod")) {
            if (error)
                *error = q.lastError().databaseText();
            return false;
        }
        while (q.next())
            products.append({q.value(0).toString(), q.value(1).toString()});
    }
    // With no products or no suppliers, this returns success and keeps the suppliers already
    // inserted.
    if (products.isEmpty() || fornecedores.isEmpty())
        return true;

    // Headers first, in date order, then their lines; the value is summed from the lines.
    const int orders = 12 * scale;
    BatchInsert headers(db, "insert into pedcompra (codfornec, dtpedido, hrpedido, codusuario, usuario, codempresa) values ");
    QList<QDate> dates;
    for (int i = 0; i < orders; ++i) {
        // Integer division keeps the dates non-decreasing: with 12 orders, order 0 gets today-180,
        // order 6 gets today-90 and order 11 gets today-15.
        const QDate date = today.addDays(-180 + (180 * i) / orders);
        dates << date;
        if (!headers.add(QStringLiteral("(%1, %2, %3, 1, %4, 1)")
                             .arg(fornecedores[rng.bounded(int(fornecedores.size()))], sqlDate(date), at(rng), login),
                         error))
            return false;
    }
    if (!headers.flush(error))
        return false;
    QList<QString> numpeds;
    // Index i of numpeds matches index i of dates only while keys ascend in insert order.
    if (!lastKeys(db, "pedcompra", "numped", orders, &numpeds, error))
        return false;

    BatchInsert lines(db, "insert into pedcompraitens (numped, codprod, qtde, vlunit, vltotal, dtpedido, codusuario,"
                          " usuario, codempresa) values ");
    for (int i = 0; i < numpeds.size(); ++i) {
        // Two to five lines per order; the same product may come up twice in one order.
        const int count = 2 + rng.bounded(4);
        for (int l = 0; l < count; ++l) {
            const Product& p = products[rng.bounded(int(products.size()))];
            const int qtde = 6 * (1 + rng.bounded(10));  // bought by the half dozen
            // %1 and %2 take the order and product, %3 takes qtde in both places, and %4 to %6
            // take cost, date and login, so the server computes vltotal as qtde * cost.
            if (!lines.add(QStringLiteral("(%1, %2, %3, %4, %3 * %4, %5, 1, %6, 1)")
                               .arg(numpeds[i], p.codprod)
                               .arg(qtde)
                               .arg(p.pcusto, sqlDate(dates[i]), login),
                           error))
                return false;
        }
    }
    if (!lines.flush(error))
        return false;

    BatchInsert damage(db, "insert into extratomp (codmateria, qtde, tipomov, lote, codusur, usuario, motivo, dtmov, hrmov)"
                           " values ");
    const int entries = 8 * scale;
    for (int i = 0; i < entries; ++i) {
        const Product& p = products[rng.bounded(int(products.size()))];
        // Movement type 'MA', one to three units, dated 0 to 149 days back.
        if (!damage.add(QStringLiteral("(%1, %2, 'MA', 0, 1, %3, %4, %5, %6)")
                            .arg(p.codprod)
                            .arg(1 + rng.bounded(3))
                            .arg(login, sqlText(QString::fromLatin1(kReasons[rng.bounded(int(std::size(kReasons)))])),
                                 sqlDate(today.addDays(-rng.bounded(150))), at(rng)),
                        error))
            return false;
    }
    if (!damage.flush(error))
        return false;
    QList<QString> movements;
    if (!lastKeys(db, "extratomp", "codextratomp", entries, &movements, error))
        return false;

    // The first new order number limits the sums to rows from this run, as long as keys only grow.
    const QString first = numpeds.first();
    // The && chain stops at the first failing update, and ifnull counts a null stock or quota as
    // 0.
    return run(db,
               "update pedcompra h join (select numped, sum(vltotal) total from pedcompraitens where numped >= " + first
                   + " group by numped) t on t.numped = h.numped set h.valor = t.total",
               error)
           && run(db,
                  "update cadprod p join (select codprod, sum(qtde) q from pedcompraitens where numped >= " + first
                      + " group by codprod) c on c.codprod = p.codprod"
                        " set p.qtestoque = ifnull(p.qtestoque, 0) + c.q, p.quota = ifnull(p.quota, 0) + c.q",
                  error)
           && run(db,
                  "update cadprod p join (select codmateria, sum(qtde) q from extratomp where codextratomp >= "
                      + movements.first() + " group by codmateria) m on m.codmateria = p.codprod"
                  " set p.qtestoque = ifnull(p.qtestoque, 0) - m.q, p.quota = ifnull(p.quota, 0) - m.q",
                  error);
}

}  // namespace DemoData
