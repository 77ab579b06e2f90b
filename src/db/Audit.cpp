#include "db/Audit.h"

#include "db/Database.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>

namespace Audit {

namespace {

// What a table's triggers record: its key, the customer and trip it belongs to (for the audit
// screen's filters), the columns whose change is recorded, and those of them that are secrets (only
// that they changed is recorded). A table with `linkedOnly` records inserts and deletes only of
// rows linked to a customer (pads are made by the hundred before anyone receives them).
struct Audited {
    const char* table;
    const char* key;
    const char* customer;  // null: none
    const char* trip;      // null: none
    QStringList columns;
    QStringList secrets;
    bool linkedOnly = false;
};

const QList<Audited>& audited()
{
    static const QList<Audited> list{
        {"contasreceber", "codrec", "codcli", "CodLote",
            {"vltotal", "vlliq", "vlcomissaocliente", "vldesc", "moeda", "dtvencimento", "dtquitacao", "ativo",
                "dtcancelamento"},
            {}},
        {"contaspagar", "codpag", nullptr, "codlote", {"valor", "vlpago", "dtvencimento", "dtpagamento", "codconta"}, {}},
        {"despesaviagem", "coddespesa", nullptr, "codlote", {"vlrdespesa", "codconta", "ativo", "dtcancelamento"}, {}},
        {"clientekit", "codclientekit", "codcli", "CodLote",
            {"codbloco", "vlkit", "vlkitms", "vlvendido", "vlrepasse", "vlfalta"}, {}},
        {"cadbloco", "codbloco", "codcli", "codlote", {"codcli", "codfunc", "codfuncchefe"}, {}, true},
        {"cadusuario", "codusur", nullptr, nullptr, {"login", "perfil", "status", "codfilial", "senha"}, {"senha"}},
        {"cadperfil", "codperfil", nullptr, nullptr, {"perfil", "restrito"}, {}},
        {"perfildireito", "codperfil", nullptr, nullptr, {"direito"}, {}},
    };
    return list;
}

struct Event {
    const char* name;    // the trigger's suffix
    const char* timing;  // INSERT, UPDATE, DELETE
    const char* act;     // as the audit screen shows it
};
const Event kEvents[] = {
    {"ai", "INSERT", "INCLUSAO"},
    {"au", "UPDATE", "ALTERACAO"},
    {"ad", "DELETE", "EXCLUSAO"},
};

// "col=value; ..." of the row's audited columns; a secret reads only whether it is set.
QString values(const Audited& t, const QString& row)
{
    QStringList parts;
    for (const QString& c : t.columns) {
        const QString v = row + "." + c;
        parts << (t.secrets.contains(c) ? QString("if(%1 is null, '%2=', '%2=***')").arg(v, c)
                                        : QString("concat('%2=', coalesce(%1, 'NULL'))").arg(v, c));
    }
    return "concat_ws('; ', " + parts.join(", ") + ")";
}

QString column(const char* name, const QString& row) { return name ? row + "." + name : QStringLiteral("null"); }

QString trigger(const Audited& t, const Event& e)
{
    const bool insert = QLatin1String(e.timing) == QLatin1String("INSERT");
    const bool remove = QLatin1String(e.timing) == QLatin1String("DELETE");
    const QString row = remove ? "OLD" : "NEW";
    QString when;
    if (!insert && !remove) {
        QStringList changed;
        for (const QString& c : t.columns)
            changed << QString("not (OLD.%1 <=> NEW.%1)").arg(c);
        when = changed.join(" or ");
    } else if (t.linkedOnly) {
        when = row + "." + t.customer + " <> 0";  // NULL and 0 are both no customer
    }
    const QString name = QString("trg_%1_audit_%2").arg(QLatin1String(t.table), QLatin1String(e.name));
    QString body = QString(
        "insert into auditoria (dthora, codusur, usuario, estacao, operacao, tabela, chave, codcli, codlote, antes, depois)"
        " values (now(), @ventora_codusur,"
        " coalesce(@ventora_login, concat(user(), ' - fora do programa')),"
        " coalesce(@ventora_estacao, substring_index(user(), '@', -1)),"
        " '%1', '%2', %3, %4, %5, %6, %7)")
                       .arg(QLatin1String(e.act), QLatin1String(t.table), column(t.key, row), column(t.customer, row),
                            column(t.trip, row), insert ? QStringLiteral("null") : values(t, "OLD"),
                            remove ? QStringLiteral("null") : values(t, "NEW"));
    if (!when.isEmpty())
        body = "if " + when + " then " + body + "; end if";
    return QString("create trigger %1 after %2 on %3 for each row %4")
        .arg(name, QLatin1String(e.timing), QLatin1String(t.table), when.isEmpty() ? body : "begin " + body + "; end");
}

}  // namespace

QStringList triggerStatements()
{
    QStringList out;
    for (const Audited& t : audited())
        for (const Event& e : kEvents) {
            out << QString("drop trigger if exists trg_%1_audit_%2").arg(QLatin1String(t.table), QLatin1String(e.name));
            out << trigger(t, e);
        }
    // The record itself is never rewritten, whoever asks.
    for (const char* timing : {"update", "delete"}) {
        out << QString("drop trigger if exists trg_auditoria_%1").arg(QLatin1String(timing));
        out << QString("create trigger trg_auditoria_%1 before %1 on auditoria for each row"
                       " signal sqlstate '45000' set message_text = 'Os registros da auditoria não podem ser alterados.'")
                   .arg(QLatin1String(timing));
    }
    return out;
}

bool identify(QSqlDatabase& db, QString* error)
{
    const QString user = SomenteNumeros(Session::CodUsuarioLogado);
    const QString sql = Session::CodUsuarioLogado.isEmpty()
        ? QStringLiteral("set @ventora_codusur = null, @ventora_login = null, @ventora_estacao = null")
        : "set @ventora_codusur = " + user + ", @ventora_login = " + sqlText(Session::LoginUsuarioLogado)
            + ", @ventora_estacao = " + sqlText(QSysInfo::machineHostName().left(100));
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = Db::errorText(q.lastError());
    return false;
}

void registerAfterConnectStep()
{
    Db::addAfterConnectStep([](QSqlDatabase& db) {
        QString error;
        if (!identify(db, &error))
            qWarning("audit: could not name the user to the connection: %s", qPrintable(error));
    });
}

}  // namespace Audit
