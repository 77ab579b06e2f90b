#include "db/DemoData.h"
#include "db/DemoSupport.h"

namespace DemoData {

// The pads of the trips that came back are settled: most are linked to a customer, placed by one
// of the trip's sellers (in turn) under the trip's chief, with what each sold and returned and the
// commissions on the sale. Every fifth pad is left for the user to settle. Lines of a settled pad
// carry its customer and sellers and sell the same share. Figures already given are kept.
bool fillSettlement(QSqlDatabase& db, int scale, QString* error)
{
    Q_UNUSED(scale);
    return run(db, "set @clientes = (select count(*) from cadcliente)", error)
        && run(db,
            "update cadbloco b"
            " join cadlote l on l.codlote = b.codlote"
            " join (select codlote, codfunc, row_number() over (partition by codlote order by codfunc) - 1 rn,"
            "   count(*) over (partition by codlote) n from cadlotevendedor) s"
            "   on s.codlote = b.codlote and s.rn = b.codbloco % s.n"
            " join (select codcli, row_number() over (order by codcli) - 1 rn from cadcliente) c"
            "   on c.rn = (b.codbloco * 7919) % @clientes"
            " set b.codcli = c.codcli, b.codfunc = s.codfunc, b.codfuncchefe = l.CodFunc"
            " where l.dtchegada < current_date and ifnull(b.codcli, 0) = 0 and b.codbloco % 5 <> 0",
            error)
        && run(db,
            "update cadbloco set"
            " vlvendido = round(ifnull(vltotal, 0) * (40 + codbloco * 37 % 50) / 100, 2),"
            " vldevolucao = ifnull(vltotal, 0) - round(ifnull(vltotal, 0) * (40 + codbloco * 37 % 50) / 100, 2),"
            " qtvendida = round(ifnull(qtkits, 0) * (40 + codbloco * 37 % 50) / 100),"
            " qtdevolvida = ifnull(qtkits, 0) - round(ifnull(qtkits, 0) * (40 + codbloco * 37 % 50) / 100),"
            " qtpecastrocadas = codbloco % 3,"
            " perccomissao = 30, vlcomissao = round(ifnull(vltotal, 0) * (40 + codbloco * 37 % 50) / 100 * 0.30, 2),"
            " perccomissaochefe = 5,"
            " vlcomissaochefe = round(ifnull(vltotal, 0) * (40 + codbloco * 37 % 50) / 100 * 0.05, 2),"
            // a few customers still owe part of their pad
            " vlrepasse = if(codbloco % 7 = 0, round(ifnull(vltotal, 0) * (40 + codbloco * 37 % 50) / 200, 2), 0)"
            " where codcli > 0 and ifnull(vlvendido, 0) = 0",
            error)
        && run(db,
            "update cadblocoitens i join cadbloco b on b.codbloco = i.codbloco"
            " set i.codcli = b.codcli, i.codfunc = b.codfunc, i.codfuncchefe = b.codfuncchefe,"
            " i.qtvendido = round(ifnull(i.qt, 0) * (40 + b.codbloco * 37 % 50) / 100),"
            " i.qtdevolvido = ifnull(i.qt, 0) - round(ifnull(i.qt, 0) * (40 + b.codbloco * 37 % 50) / 100),"
            " i.qttroca = 0, i.qtavaria = if(i.codblocoitens % 11 = 0 and i.qt > 0, 1, 0)"
            " where b.codcli > 0 and ifnull(i.codcli, 0) = 0",
            error);
}

}  // namespace DemoData
