#include "db/DemoData.h"
#include "db/DemoSupport.h"
#include "db/Receivables.h"

namespace DemoData {

namespace {

using Receivables::centsEven;

// The last trip back of each route collects the cards of the pads its route's trip before it
// placed with customers (every other pad); half of those cards are settled: the lines carry the
// value sold and returned, and each settled pad has its payment and, where the customer paid only
// part, the remainder due a month after the trip came back. Cards and receivables already made
// for a pad are kept.
bool fillCardSettlements(QSqlDatabase& db, QString* error)
{
    const QString ultimas = "(select l.codlote from cadlote l where l.dtchegada = (select max(u.dtchegada) from cadlote u"
                            " where u.codrota = l.codrota and u.dtchegada < current_date))";
    return run(db,
               "insert into comissaoparam (descricao, vlinicial, valorfim, perccomissao, dtlancamento, codusur, nomeusur)"
               " select * from (select 'ATE 300,00', 0, 300, 25, current_date, 1, 'ADMIN' union all"
               " select 'DE 300,01 A 800,00', 300.01, 800, 30, current_date, 1, 'ADMIN' union all"
               " select 'ACIMA DE 800,00', 800.01, 999999, 35, current_date, 1, 'ADMIN') faixas"
               " where not exists (select 1 from comissaoparam)",
               error)
        && run(db,
               "update cadparametos set contavendamerc = (select min(codconta) from cadcontagerencial"
               " where descricao = 'VENDA DE MERCADORIA') where contavendamerc is null",
               error)
        && run(db,
               "insert into clientekit (codbloco, codcli, codrepresentante, vlrepasse, codusur, usuario, numficha,"
               " CodRotaVenda, CodLote, DtAberto, emCobranca, status)"
               " select b.codbloco, b.codcli, b.codfunc, b.totalkit, 1, 'ADMIN', b.numficha, atual.codrota,"
               " atual.codlote, atual.dtsaida, 'S', 'A'"
               " from cadlote atual join cadlote origem on origem.codrota = atual.codrota"
               " and origem.dtsaida = (select max(l.dtsaida) from cadlote l where l.codrota = atual.codrota"
               " and l.dtsaida < atual.dtsaida)"
               " join cadbloco b on b.codlote = origem.codlote"
               " where atual.codlote in " + ultimas + " and b.codcli > 0 and b.codbloco % 2 = 0"
               " and not exists (select 1 from clientekit k where k.codbloco = b.codbloco and k.CodLote = atual.codlote)",
               error)
        && run(db, "drop temporary table if exists demo_fichas", error)
        && run(db,
               // One row a pad: a pad with cards on several trips is settled once, on its first.
               "create temporary table demo_fichas as"
               " select k.codbloco, min(k.codcli) codcli, min(k.numficha) numficha, min(k.CodLote) codlote,"
               " min(k.codrepresentante) codrepresentante from clientekit k"
               " where k.CodLote in " + ultimas + " and k.codclientekit % 2 = 0"
               " and not exists (select 1 from contasreceber r where r.codbloco = k.codbloco)"
               " group by k.codbloco",
               error)
        && run(db,
               "update cadblocoitens i join demo_fichas f on f.codbloco = i.codbloco"
               " set i.qtvendido = ifnull(i.qtvendido, i.qt), i.qtdevolvido = ifnull(i.qtdevolvido, 0),"
               " i.VlVendido = round(ifnull(i.punit, 0) * ifnull(i.qtvendido, i.qt), 2),"
               " i.VlDevolvido = round(ifnull(i.punit, 0) * ifnull(i.qtdevolvido, 0), 2)",
               error)
        && run(db, "drop temporary table if exists demo_pagamentos", error)
        && run(db,
               "create temporary table demo_pagamentos as"
               " select w.*, if(w.codbloco % 3 = 0, w.devido, round(w.devido * 0.6, 2)) pago from ("
               " select v.*, v.vendido - " + centsEven("v.vendido * v.perc / 100") + " devido"
               " from (select t.*, ifnull((select c.perccomissao from comissaoparam c where c.vlinicial <= t.vendido"
               "   and c.valorfim >= t.vendido order by c.codcomissao limit 1), 0) perc"
               "   from (select f.codbloco, f.codcli, f.numficha, f.codlote, f.codrepresentante, l.CodFunc codchefe, l.dtchegada,"
               "     ifnull(sum(i.VlVendido), 0) vendido from demo_fichas f"
               "     join cadlote l on l.codlote = f.codlote"
               "     join cadblocoitens i on i.codbloco = f.codbloco group by f.codbloco) t) v) w",
               error)
        && run(db,
               "insert into contasreceber (parcela, codcli, vltotal, vlliq, dtfaturamento, dtvencimento, dtquitacao,"
               " moeda, historico, codusur, nomeusur, codconta, vlcomissaocliente, numficha, dtlancamento, codbloco,"
               " CodLote, codfunc, codchefe, CodFilial)"
               " select '1', p.codcli, p.vendido, p.pago, p.dtchegada, p.dtchegada, p.dtchegada, 1,"
               " concat('PAGAMENTO DO BLOCO: ', p.codbloco), 1, 'ADMIN', ifnull(m.contavendamerc, 0),"
               " " + centsEven("p.pago * p.perc / 100") + ", p.numficha, p.dtchegada, p.codbloco, p.codlote,"
               " p.codrepresentante, p.codchefe, 1"
               " from demo_pagamentos p left join cadparametos m on m.codfilial = 1",
               error)
        && run(db,
               "insert into contasreceber (parcela, codcli, vltotal, vlliq, dtfaturamento, dtvencimento, dtquitacao,"
               " moeda, historico, codusur, nomeusur, codconta, vlcomissaocliente, numficha, dtlancamento, codbloco,"
               " CodLote, codfunc, codchefe, CodFilial)"
               " select '1', p.codcli, p.vendido, p.devido - p.pago, p.dtchegada, p.dtchegada + interval 1 month,"
               " null, 1, concat('PAGAMENTO DO BLOCO: ', p.codbloco), 1, 'ADMIN', ifnull(m.contavendamerc, 0),"
               " " + centsEven("(p.devido - p.pago) * p.perc / 100") + ", p.numficha, p.dtchegada, p.codbloco, p.codlote,"
               " p.codrepresentante, p.codchefe, 1"
               " from demo_pagamentos p left join cadparametos m on m.codfilial = 1 where p.devido > p.pago",
               error)
        && run(db, "drop temporary table demo_pagamentos", error) && run(db, "drop temporary table demo_fichas", error);
}

}  // namespace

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
        // Pads of trips that came back and have no lines yet get their kit's lines, with what was
        // sold when the pad is settled (the pads are listed first: a statement does not read the
        // table it writes without copying it).
        && run(db, "drop temporary table if exists demo_sem_itens", error)
        && run(db,
            "create temporary table demo_sem_itens (primary key (codbloco)) as select b.codbloco from cadbloco b"
            " join cadlote l on l.codlote = b.codlote where l.dtchegada < current_date"
            " and not exists (select 1 from cadblocoitens x where x.codbloco = b.codbloco)",
            error)
        && run(db,
            "insert into cadblocoitens (codbloco, codlote, codprod, qt, punit, vlliq, perccomissao, prsugerido,"
            " codcli, codfunc, codfuncchefe, qtvendido, qtdevolvido, qttroca, qtavaria)"
            " select b.codbloco, b.codlote, i.codprod, i.qt, i.punit, i.vlliq, i.perccomissao, i.punitsugestao,"
            " if(b.codcli > 0, b.codcli, null), if(b.codcli > 0, b.codfunc, null), if(b.codcli > 0, b.codfuncchefe, null),"
            " if(b.codcli > 0, round(ifnull(i.qt, 0) * (40 + b.codbloco * 37 % 50) / 100), null),"
            " if(b.codcli > 0, ifnull(i.qt, 0) - round(ifnull(i.qt, 0) * (40 + b.codbloco * 37 % 50) / 100), null),"
            " if(b.codcli > 0, 0, null),"
            " if(b.codcli > 0, if((b.codbloco + i.codkititens) % 11 = 0 and i.qt > 0, 1, 0), null)"
            " from demo_sem_itens t join cadbloco b on b.codbloco = t.codbloco join cadkititens i on i.codkit = b.codkit"
            " order by b.codbloco, i.codkititens",
            error)
        && run(db, "drop temporary table demo_sem_itens", error)
        && run(db,
            "update cadblocoitens i join cadbloco b on b.codbloco = i.codbloco"
            " set i.codcli = b.codcli, i.codfunc = b.codfunc, i.codfuncchefe = b.codfuncchefe,"
            " i.qtvendido = round(ifnull(i.qt, 0) * (40 + b.codbloco * 37 % 50) / 100),"
            " i.qtdevolvido = ifnull(i.qt, 0) - round(ifnull(i.qt, 0) * (40 + b.codbloco * 37 % 50) / 100),"
            " i.qttroca = 0, i.qtavaria = if(i.codblocoitens % 11 = 0 and i.qt > 0, 1, 0)"
            " where b.codcli > 0 and ifnull(i.codcli, 0) = 0",
            error)
        && fillCardSettlements(db, error);
}

// What the trips that came back cost and handed in, and the cards the last trip of each route
// collected: the expense accounts in the parameters (when not given), expenses each with its own
// payable, born paid; a bank deposit and a hand-in in money, paid, and a cheque, open until a month
// after the return. Runs once the customers' receivables and cards exist.
bool fillTripExpenses(QSqlDatabase& db, int scale, QString* error)
{
    Q_UNUSED(scale);
    const auto conta = [](const char* descricao) {
        return QStringLiteral("(select min(codconta) from cadcontagerencial where descricao = '%1')").arg(descricao);
    };
    const QString voltou = "l.dtchegada < current_date";
    return run(db,
               "update paramgerais set contacombustivel = ifnull(contacombustivel, " + conta("COMBUSTIVEL")
                   + "), contahospedagem = ifnull(contahospedagem, " + conta("HOSPEDAGEM")
                   + "), contamerenda = ifnull(contamerenda, " + conta("MERENDA") + "), contaalmoco = ifnull(contaalmoco, "
                   + conta("ALMOCO") + "), contajanta = ifnull(contajanta, " + conta("JANTA")
                   + "), grupoContaViagem = ifnull(grupoContaViagem, (select codgrupoconta from cadcontagerencial"
                     " where codconta = "
                   + conta("COMBUSTIVEL") + "))",
               error)
        // two lunches on one day under one description show as one line of the trip's expenses
        && run(db,
            "insert into contaspagar (codfunc, codconta, codlote, codfilial, dtlancamento, dtvencimento, dtpagamento,"
            " valor, historico, codusur, nomeusur)"
            " select 0, (select min(codconta) from cadcontagerencial g where g.descricao = k.conta), l.codlote, 1,"
            " l.dtchegada, date_add(l.dtsaida, interval k.dia day), date_add(l.dtsaida, interval k.dia day),"
            " round(k.base * (90 + l.codlote * 13 % 30) / 100, 2), k.historico, 1, 'ADMIN'"
            " from cadlote l join (select 'COMBUSTIVEL' conta, 'ABASTECIMENTO POSTO BR' historico, 0 dia, 350.00 base"
            "   union all select 'COMBUSTIVEL', 'ABASTECIMENTO POSTO IPIRANGA', 6, 280.00"
            "   union all select 'HOSPEDAGEM', 'POUSADA SAO JOSE', 1, 180.00"
            "   union all select 'ALMOCO', 'ALMOCO EQUIPE', 1, 48.25"
            "   union all select 'ALMOCO', 'ALMOCO EQUIPE', 1, 48.25"
            "   union all select 'MERENDA', 'LANCHE NA ESTRADA', 2, 38.00"
            "   union all select 'JANTA', 'JANTAR EQUIPE', 2, 120.00) k"
            " where " + voltou + " and not exists (select 1 from despesaviagem d where d.codlote = l.codlote)"
            " and exists (select 1 from cadcontagerencial g where g.descricao = k.conta)",
            error)
        && run(db,
            "insert into despesaviagem (codlote, codconta, descricao, vlrdespesa, dtfaturamento, dtlancamento,"
            " codusulancamento, ativo, codpag)"
            " select p.codlote, p.codconta, p.historico, p.valor, p.dtpagamento, p.dtlancamento, 1, 'S', p.codpag"
            " from contaspagar p where p.codlote is not null and p.codfornec is null"
            " and not exists (select 1 from despesaviagem d where d.codpag = p.codpag)",
            error)
        && run(db,
            "insert into contasreceber (codcli, codfunc, codvendedor, codchefe, CodLote, vlliq, dtlancamento, dtfaturamento,"
            " dtvencimento, dtquitacao, moeda, codbanco, numcheque, numbanco, numerodocumento, codusur, nomeusur, obs,"
            " Tipo, ativo, CodFilial)"
            " select 0, l.CodFunc, l.CodFunc, l.CodFunc, l.codlote, round(k.base * (80 + l.codlote * 17 % 40) / 100, 2),"
            " l.dtchegada, date_add(l.dtchegada, interval k.dia day),"
            " if(k.cheque = '', l.dtchegada, date_add(l.dtchegada, interval 30 day)),"
            " if(k.cheque = '' or date_add(l.dtchegada, interval 30 day) < current_date, l.dtchegada, null),"
            " if(k.cheque = '', 1, 2), (select min(codbanco) from cadbanco where numbanco = '001'),"
            " if(k.cheque = '', null, k.cheque), if(k.cheque = '', null, '104'), if(k.cheque = '', k.documento, null),"
            " 1, 'ADMIN', k.obs, k.tipo, 'S', 1"
            " from cadlote l join (select 'D' tipo, '' cheque, 'DEP 4471' documento, 0 dia, 1500.00 base,"
            "   'DEPOSITO AGENCIA CENTRO' obs"
            "   union all select 'M', '', '', 1, 420.00, 'ENTREGUE NO ESCRITORIO'"
            "   union all select 'D', '000123', '', 1, 250.00, 'CHEQUE DE CLIENTE') k"
            " where " + voltou
                + " and not exists (select 1 from contasreceber r where r.CodLote = l.codlote and r.codcli = 0)",
            error)
        // The last trip back on each route carried the cards of the pads the trip before it placed.
        && run(db,
            "update clientekit k join cadbloco b on b.codbloco = k.codbloco"
            " join cadlote ultima on ultima.codrota = (select codrota from cadlote where codlote = b.codlote)"
            " set k.CodLote = ultima.codlote, k.CodRotaVenda = ultima.codrota"
            " where k.CodLote = b.codlote"
            " and ultima.codlote in (select max(codlote) from cadlote where dtchegada < current_date group by codrota)"
            " and b.codlote = (select max(a.codlote) from cadlote a where a.codrota = ultima.codrota"
            "   and a.codlote < ultima.codlote)",
            error);
}

}  // namespace DemoData
