#pragma once

#include "support/TestDatabase.h"

#include <QString>
#include <QStringList>

// The suites' clerk (user 7, made with every suite's database) on profile 2, restricted to the
// given rights: a command name ("OpClientes") or an act ("ReceberPagamento") each.
inline void restrictClerk(const TestDatabase& db, const QStringList& rights)
{
    db.exec("delete from perfildireito where codperfil = 2");
    db.exec("delete from cadperfil where codperfil = 2");
    db.exec("insert into cadperfil (codperfil, perfil, restrito) values (2, 'BALCAO', 'S')");
    for (const QString& r : rights)
        db.exec("insert into perfildireito (codperfil, direito) values (2, '" + r + "')");
    db.exec("update cadusuario set perfil = 2, status = 'S' where codusur = 7");
}
