// The settlement statement of a trip: collections, expenses, deposits and the four totals.

#include "db/Dataset.h"
#include "db/Format.h"
#include "db/Text.h"
#include "report/ListReport.h"
#include "settlement/print/PrintCommon.h"
#include "ui/PrintValues.h"

namespace SettlementPrints {

using namespace detail;

namespace {

// One mask serves every row value and every section total on this statement.
const QString kMascara = QStringLiteral("##,##0.00");

// A section's closing: divider, its total, divider, divider.
void totalSecao(BodyLines& body, const QString& caption, qint64 total)
{
    body.rule(0, 96);
    body.advance();
    body.print(1, caption, papel(Cabecalho));
    // The total is right-aligned at 96, like the row values, and padded the same way `valor` pads
    // them so the digits line up.
    body.printRight(96, padLeft(formatDecimosDeMilesimo(total, kMascara)), papel(Totais));
    body.advance();
    body.rule(0, 96);
    body.advance();
    body.rule(0, 96);
    body.advance();
}

}  // namespace

// Reads three lists of the same lote and stops with nothing if any statement fails, before a
// document exists. The lote code is reduced to digits once and used by all three.
std::optional<TextDocument> prestacaoContas(const QString& codlote, const QString& chefe, const QString& rota,
                                            const Impresso& impresso)
{
    const QString t = SomenteNumeros(codlote);
    // Collections are receivables that have been settled (dtquitacao set) and belong to a real
    // customer (codcli not 0). Grouping by codrec gives one row per receivable. They are sorted by
    // state, city, settlement date and then customer.
    const auto cobrancas = ler({
        "select cadcliente.codcli,cadcliente.cliente,contasreceber.dtvencimento,",
        "contasreceber.dtquitacao, contasreceber.vlliq,cadcliente.cidade,cadcliente.uf",
        "from contasreceber",
        "left join cadcliente on cadcliente.codcli=contasreceber.codcli",
        "where contasreceber.dtquitacao is not null",
        "and contasreceber.codcli <> 0",
        "and contasreceber.codlote = " + t,
        "group by contasreceber.codrec",
        "order by cadcliente.uf,cadcliente.cidade,contasreceber.dtquitacao, cadcliente.cliente",
    });
    if (!cobrancas)
        return std::nullopt;
    const auto despesas = ler({
        "select descricao, vlrdespesa, dtlancamento ",
        "from despesaviagem",
        "where codlote= " + t,
        "order by dtlancamento",
    });
    if (!despesas)
        return std::nullopt;
    // Deposits are the same lote's receivables that have codcli 0, which are exactly the rows the
    // collections query leaves out. The employee's name comes through a left join.
    const auto depositos = ler({
        "select contasreceber.codfunc,  contasreceber.vlliq, contasreceber.dtquitacao , cadfunc.nome ",
        "from contasreceber ",
        "left join cadfunc on contasreceber.codfunc = cadfunc.codfunc",
        "where codcli = 0",
        "and codlote = " + t,
        "order by dtquitacao",
    });
    if (!depositos)
        return std::nullopt;

    // The page is 88 lines at 8 lines per inch and 12 characters per inch. That 12 is also the
    // document pitch passed to `cortado` below.
    TextDocument doc(pagina(QStringLiteral("Prestação de Contas"), 88, 8, 12, 5));
    const QString representante = QStringLiteral("REPRESENTANTE: ") + chefe.left(30);
    const QString rotaTexto = QStringLiteral("ROTA.........: ") + rota.left(30);
    doc.setPageHeading([=](TextDocument& d, int page) {
        d.printCentred(1, 48, QStringLiteral("PRESTAÇÃO DE CONTAS DA ROTA"), papel(Cabecalho));
        d.print(2, 1, representante, papel(Corpo));
        d.print(3, 1, rotaTexto, papel(Corpo));
        d.printRight(1, 100, textoPagina(page), papel(Corpo));
        d.printRight(2, 96, impressoEm(impresso), papel(Corpo));
        d.printRight(3, 96, impressoPor(impresso), papel(Corpo));
    });
    BodyLines body(doc, 6, 88);
    const TextStyle corpo = papel(Corpo);

    // Collections.
    body.rule(0, 96);
    body.advance();
    body.print(1, QStringLiteral("COBRANÇAS"), papel(Cabecalho));
    body.advance();
    const TextStyle coluna = papel(CabecalhoColuna);
    body.print(1, QStringLiteral("QUITAÇAO"), coluna);
    body.print(10, QStringLiteral("VENCIMENTO"), coluna);
    body.print(20, QStringLiteral("CLIENTE"), coluna);
    body.print(60, QStringLiteral("CIDADE"), coluna);
    body.print(85, QStringLiteral("UF"), coluna);
    body.printRight(96, QStringLiteral("VALOR"), coluna);
    body.advance();
    body.rule(0, 96);
    body.advance();
    // Totals are summed in ten-thousandths as qint64 from the same value each row prints. The
    // section total therefore matches its rows with no floating-point drift.
    qint64 totalCobrancas = 0;
    for (cobrancas->first(); !cobrancas->eof(); cobrancas->next()) {
        body.print(1, cobrancas->text(QStringLiteral("dtquitacao")), corpo);
        body.print(10, cobrancas->text(QStringLiteral("dtvencimento")), corpo);
        // A long name stops before the city instead of running over it.
        body.print(20, cortado(cobrancas->text(QStringLiteral("cliente")), 20, 60, corpo, 12), corpo);
        body.print(60, cobrancas->text(QStringLiteral("cidade")), corpo);
        body.print(85, cobrancas->text(QStringLiteral("uf")), corpo);
        body.printRight(96, valor(cobrancas->value(QStringLiteral("vlliq")), kMascara), corpo);
        totalCobrancas += emDecimosDeMilesimo(cobrancas->value(QStringLiteral("vlliq")));
        body.advance();
    }
    // `totalSecao` closes each section and advances past its dividers, so the next section's title
    // starts on a fresh line.
    totalSecao(body, QStringLiteral("TOTAL COBRANÇAS:"), totalCobrancas);

    // Trip expenses.
    body.print(1, QStringLiteral("DESPESAS DE VIAGEM"), papel(Cabecalho));
    body.advance();
    body.print(1, QStringLiteral("DATA"), coluna);
    body.print(10, QStringLiteral("DESCRIÇÃO"), coluna);
    body.printRight(96, QStringLiteral("VALOR"), coluna);
    body.advance();
    body.rule(0, 96);
    body.advance();
    qint64 totalDespesas = 0;
    for (despesas->first(); !despesas->eof(); despesas->next()) {
        body.print(1, despesas->text(QStringLiteral("dtlancamento")), corpo);
        body.print(10, despesas->text(QStringLiteral("descricao")), corpo);
        body.printRight(96, valor(despesas->value(QStringLiteral("vlrdespesa")), kMascara), corpo);
        totalDespesas += emDecimosDeMilesimo(despesas->value(QStringLiteral("vlrdespesa")));
        body.advance();
    }
    totalSecao(body, QStringLiteral("TOTAL DESPESAS DE VIAGEM:"), totalDespesas);

    // Deposits and cash handed in.
    body.print(1, QStringLiteral("DEPÓSITOS:"), papel(Cabecalho));
    body.advance();
    body.rule(0, 96);
    body.advance();
    qint64 totalDepositos = 0;
    for (depositos->first(); !depositos->eof(); depositos->next()) {
        body.print(1, depositos->text(QStringLiteral("dtquitacao")), corpo);
        body.print(10, depositos->text(QStringLiteral("nome")), corpo);
        body.printRight(96, valor(depositos->value(QStringLiteral("vlliq")), kMascara), corpo);
        totalDepositos += emDecimosDeMilesimo(depositos->value(QStringLiteral("vlliq")));
        body.advance();
    }
    totalSecao(body, QStringLiteral("TOTAL DEPÓSITOS:"), totalDepositos);

    // The balance, as the deposits tab shows it: what must still be in hand.
    body.print(1, QStringLiteral("TOTALIZADORES:"), papel(Cabecalho));
    body.advance();
    body.rule(0, 96);
    body.advance();
    // The result is collections minus expenses minus deposits. For example, 1,000.00 − 150.00 −
    // 700.00 = 150.00 is still in hand; it turns negative when expenses and deposits exceed
    // collections.
    const struct {
        const char* caption;
        qint64 value;
    } totais[] = {
        {"( + ) TOTAL COBRANÇAS.........:", totalCobrancas},
        {"( - ) TOTAL DESPESAS DE VIAGEM:", totalDespesas},
        {"( - ) TOTAL DEPÓSITOS.........:", totalDepositos},
        {"( = ) RESULTADO FINAL.........:", totalCobrancas - totalDespesas - totalDepositos},
    };
    for (const auto& total : totais) {
        body.print(1, QString::fromUtf8(total.caption), papel(Cabecalho));
        // The four totals align at column 45, not 96, so they read as a compact block under the
        // caption.
        body.printRight(45, padLeft(formatDecimosDeMilesimo(total.value, kMascara)), papel(Totais));
        body.advance();
    }
    doc.finish();
    return doc;
}

}  // namespace SettlementPrints
