/*
 * Finds whether a code is still named by rows of other tables, and holds the fixed lists of such
 * tables for banks, accounts and account groups. placesUsing runs one existence query per
 * reference and gathers the user-facing place names. refuseWhenUsed turns a non-empty result into
 * a warning and a false return, so a delete handler can stop before removing. The three lists are
 * built on their first call from fixed table rows plus parameter columns, and every parameter
 * column shares one place name.
 */
#include "registry/RegistryReferences.h"

#include "db/Database.h"
#include "ui/Messages.h"

#include <QSqlError>
#include <QSqlQuery>

QStringList placesUsing(const QList<Reference>& references, const QVariant& code)
{
    QStringList places;
    for (const Reference& r : references) {
        // Several references share a place (every parameter column is "parâmetros do sistema").
        // Once a place is found, its remaining tables are not queried, so each place appears once,
        // in the order first found.
        if (places.contains(r.place))
            continue;
        QSqlQuery q(Db::connection());
        // Table and column come from the fixed lists below and only the code is bound. "limit 1"
        // stops at the first row, since only existence matters.
        q.prepare("select 1 from " + r.table + " where " + r.column + " = ? limit 1");
        q.addBindValue(code);
        if (!q.exec()) {
            Db::reportError(q.lastError(), Db::connection());
            // Unknown is taken as used: nothing is deleted on a guess.
            places << r.place;
            continue;
        }
        // A row means the code is named there; no row leaves the place out.
        if (q.next())
            places << r.place;
    }
    return places;
}

bool refuseWhenUsed(const QString& refusal, const QList<Reference>& references, const QVariant& code)
{
    const QStringList places = placesUsing(references, code);
    // Empty: nothing names the code, and the caller may go on deleting.
    if (places.isEmpty())
        return true;
    Messages::warning(refusal + ", pois está em uso em: " + places.join(", ") + ".");
    return false;
}

namespace {

const QString kParametros = QStringLiteral("parâmetros do sistema");

// One Reference per column, all under the same place, so a code named by ten parameter columns
// still shows "parâmetros do sistema" once.
QList<Reference> parameterColumns(const QString& table, const QStringList& columns)
{
    QList<Reference> out;
    for (const QString& c : columns)
        out << Reference{table, c, kParametros};
    return out;
}

}  // namespace

const QList<Reference>& bankReferences()
{
    // A function-local static, built on the first call and kept, so the returned reference stays
    // valid for the program's life.
    static const QList<Reference> refs = QList<Reference>{
        {"contasreceber", "codbanco", "contas a receber"},
        {"contaspagar", "codbanco", "contas a pagar"},
        {"cadusuario", "codcaixa", "caixa de usuários"},
    } + parameterColumns("cadparametos", {"bancorecebimentocartao", "BancoRecebimentoDuplicata"});
    return refs;
}

const QList<Reference>& accountReferences()
{
    static const QList<Reference> refs =
        QList<Reference>{
            {"contasreceber", "codconta", "contas a receber"},
            {"contaspagar", "codconta", "contas a pagar"},
            {"despesaviagem", "codconta", "despesas de viagem"},
        }
        + parameterColumns("cadparametos",
                           {"contavendamerc", "contacomissao", "contavale", "contaadmcartao", "contajurospagos",
                            "contajurosrecebidos", "contadescontosconcedidos", "contaadiantfornec", "containadimplencia",
                            "contcompramercadoria", "ContaCRM", "ContaEstornoCredito", "ContaAvaria",
                            "ContaTransfNumerario", "ContaDespesaValeViagem", "ContaDespesaViagem", "ContaDemonstracao",
                            "ContaTransferencia", "CodContFolha"})
        + parameterColumns("paramgerais", {"contacombustivel", "contahospedagem", "contamerenda", "contaalmoco",
                                           "contajanta", "contacarro", "contaextra", "contacredito",
                                           "contavalevendedor", "contavalerepre", "conta2remessa"});
    return refs;
}

const QList<Reference>& accountGroupReferences()
{
    static const QList<Reference> refs = QList<Reference>{
        {"cadcontagerencial", "codgrupoconta", "contas gerenciais"},
    } + parameterColumns("paramgerais", {"grupoContaViagem"});
    return refs;
}
