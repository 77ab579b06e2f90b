/*
 * Builds the SQL text of a lot's commission queries over cadbloco: a summary per employee, and
 * per-pad detail and totals for one employee. condicao supplies the joins and filter shared by the
 * last two, keeping the pads of one lot where the employee is the seller or the chief.
 */
#include "settlement/CommissionQueries.h"

namespace {

// k and codlote go into the text unquoted, so each must already be a bare number; the parentheses
// around the two employee tests make the lot filter apply to both.
QStringList condicao(const QString& k, const QString& codlote)
{
    return {
        "left join cadcliente on cadbloco.codcli = cadcliente.codcli",
        "inner join cadlote on cadbloco.codlote = cadlote.codlote",
        "inner join cadfunc on cadbloco.codfunc = cadfunc.codfunc",
        "where (cadbloco.codfunc = " + k,
        " or cadbloco.codfuncchefe = " + k + ")",
        "and cadbloco.codlote = " + codlote,
    };
}

}  // namespace

namespace CommissionQueries {

const QStringList& sintetico()
{
    // The first half sums each seller's commission and the second each chief's, tagged " - CHEFE";
    // union drops identical rows, and :codlote is a named placeholder used in both halves.
    static const QStringList sql = {
        "select cadbloco.codfunc, ifnull( cadfunc.Apelido, cadfunc.nome )as nome, ",
        "avg( cadbloco.perccomissao )as perc,",
        "sum( cadbloco.vlcomissao)as vlcomissao  ",
        "from cadbloco",
        "inner join cadfunc on cadbloco.codfunc = cadfunc.codfunc",
        "where cadbloco.codlote = :codlote",
        "group by cadbloco.codfunc",
        "union",
        "select cadbloco.codfuncchefe, concat(ifnull( cadfunc.Apelido, cadfunc.nome ),' - CHEFE')as nome, ",
        "avg( cadbloco.perccomissaochefe)as perc,",
        "sum( cadbloco.vlcomissaochefe)as vlcomissao ",
        "from cadbloco",
        "inner join cadfunc on cadbloco.codfuncchefe = cadfunc.codfunc",
        "where cadbloco.codlote = :codlote",
        "group by cadbloco.codfuncchefe",
    };
    // Built once on the first call and shared by every later caller.
    return sql;
}

QStringList detalhado(const QString& k, const QString& codlote)
{
    return QStringList {
        "select cadbloco.codbloco, cadbloco.numficha, cadbloco.descricao, cadcliente.cliente,",
        "cadbloco.qtvendida, cadbloco.vlvendido, cadbloco.qtdevolvida, cadbloco.vldevolucao,",
        "cadbloco.qtpecastrocadas,IFNULL( cadfunc.Apelido, cadfunc.nome)as nome,cadbloco.vlcomissao  from cadbloco",
    } + condicao(k, codlote);
}

// Sums and averages over the same rows detalhado lists, giving one row for the employee in that
// lot.
QStringList totais(const QString& k, const QString& codlote)
{
    return QStringList {
        "select sum( cadbloco.qtkits)as qtkits, sum( cadbloco.vltotal)as vltotal,",
        "sum(cadbloco.qtvendida)as qtvendida, sum(cadbloco.vlvendido)as vlvendido,",
        "sum(cadbloco.qtdevolvida)as qtdevolvido, sum(cadbloco.vldevolucao)as vldevolucao,",
        "sum(cadbloco.qtpecastrocadas)as qttroca,sum(cadbloco.vlcomissao)as vlcomissao,",
        "avg( cadbloco.perccomissao)as perccomiss  from cadbloco",
    } + condicao(k, codlote);
}

}  // namespace CommissionQueries
