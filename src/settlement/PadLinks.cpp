#include "settlement/PadLinks.h"

#include "db/Database.h"
#include "db/Transaction.h"
#include "db/Text.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace PadLinks {

bool link(const QString& codbloco, const QString& codcli, const QString& codfunc, const QString& codfuncchefe)
{
    const QString pad = SomenteNumeros(codbloco);
    QString set = " set codcli = " + SomenteNumeros(codcli) + ", codfunc = " + SomenteNumeros(codfunc);
    if (!codfuncchefe.isNull())
        set += ", codfuncchefe = " + SomenteNumeros(codfuncchefe);
    return Db::runInTransaction(QStringList{
        "update cadbloco" + set + " where codbloco = " + pad,
        "update cadblocoitens" + set + " where codbloco = " + pad,
    });
}

bool unlink(const QString& codbloco)
{
    const QString pad = SomenteNumeros(codbloco);
    return Db::runInTransaction(QStringList{
        "update cadbloco set codcli = 0, codfunc = 0, codfuncchefe = 0 where codbloco = " + pad,
        "update cadblocoitens set codcli = 0, codfunc = 0, codfuncchefe = 0 where codbloco = " + pad,
    });
}

bool remove(const QString& codbloco)
{
    const QString pad = SomenteNumeros(codbloco);
    return Db::runInTransaction(QStringList{
        "delete from cadbloco where codbloco = " + pad,
        "delete from cadblocoitens where codbloco = " + pad,
    });
}

}  // namespace PadLinks
