/*
 * Writes a pad's customer, seller and chief, or deletes the pad, changing the cadbloco row and its
 * cadblocoitens lines together. Each public call builds two statements from digit-only codes and
 * hands them to runTogether, which runs them in one transaction on the shared connection. These
 * writes do not check which customer the pad holds beforehand.
 */
#include "settlement/PadWrites.h"

#include "db/Database.h"
#include "db/Text.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace PadWrites {

// Runs the statements in order inside one transaction. The first failure rolls back everything,
// reports the database's message and returns false, so a pad and its lines never end up half
// written.
bool runTogether(const QStringList& statements)
{
    QSqlDatabase db = Db::connection();
    if (!db.isOpen() && !Db::open())
        return false;
    if (!db.transaction()) {
        Db::reportError(db.lastError().text());
        return false;
    }
    QString error;
    for (const QString& sql : statements) {
        if (!Db::exec(db, sql, &error)) {
            db.rollback();
            Db::reportError(error);
            return false;
        }
    }
    if (!db.commit()) {
        // The error text is taken before the rollback, which can replace it.
        const QString message = db.lastError().text();
        db.rollback();
        Db::reportError(message);
        return false;
    }
    return true;
}

bool link(const QString& codbloco, const QString& codcli, const QString& codfunc, const QString& codfuncchefe)
{
    const QString pad = SomenteNumeros(codbloco);
    QString set = " set codcli = " + SomenteNumeros(codcli) + ", codfunc = " + SomenteNumeros(codfunc);
    // A null chief leaves codfuncchefe as each row already holds it.
    if (!codfuncchefe.isNull())
        set += ", codfuncchefe = " + SomenteNumeros(codfuncchefe);
    return runTogether({
        "update cadbloco" + set + " where codbloco = " + pad,
        "update cadblocoitens" + set + " where codbloco = " + pad,
    });
}

bool unlink(const QString& codbloco)
{
    const QString pad = SomenteNumeros(codbloco);
    return runTogether({
        "update cadbloco set codcli = 0, codfunc = 0, codfuncchefe = 0 where codbloco = " + pad,
        "update cadblocoitens set codcli = 0, codfunc = 0, codfuncchefe = 0 where codbloco = " + pad,
    });
}

bool remove(const QString& codbloco)
{
    const QString pad = SomenteNumeros(codbloco);
    return runTogether({
        "delete from cadbloco where codbloco = " + pad,
        "delete from cadblocoitens where codbloco = " + pad,
    });
}

}  // namespace PadWrites
