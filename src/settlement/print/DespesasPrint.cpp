// The expense report of a trip.

#include "db/Dataset.h"
#include "db/Text.h"
#include "report/ListReport.h"
#include "settlement/print/PrintCommon.h"
#include "ui/PrintValues.h"

namespace SettlementPrints {

using namespace detail;

std::optional<TextDocument> despesas(const QString& codlote, const QString& chefe, const QString& rota,
                                     const QString& grupoContaViagem, const Impresso& impresso)
{
    // The group code is reduced to its digits before it goes into the statement; only the number
    // of accounts it returns is used further down. A failed query ends the report with no
    // document.
    const auto contas = ler({"select * from cadcontagerencial where codgrupoconta = " + SomenteNumeros(grupoContaViagem)});
    if (!contas)
        return std::nullopt;
    const auto total = ler({
        "select sum(vlrdespesa) total from despesaviagem",
        " where codlote=" + SomenteNumeros(codlote),
        " group by codlote",
    });
    if (!total)
        return std::nullopt;
    // The sum is grouped by lote, so a lote without expenses returns no row at all rather than a
    // zero. The empty case is therefore caught here and the total set to 0.
    const qint64 totalDespesas = total->isEmpty() ? 0 : emDecimosDeMilesimo(total->value(QStringLiteral("total")));

    TextDocument doc(pagina(QStringLiteral("Relatório Despesas"), 66, 6, 10, 10));
    const QString representante = QStringLiteral("REPRESENTANTE: ") + chefe.left(30);
    const QString rotaTexto = QStringLiteral("ROTA.........: ") + rota.left(30);
    doc.setPageHeading([=](TextDocument& d, int page) {
        d.printCentred(1, 48, QStringLiteral("Prestação de Contas da Viagem ( DESPESAS )"), papel(Titulo));
        d.printRight(1, 96, textoPagina(page), papel(Pequeno));
        d.printRight(2, 96, impressoEm(impresso), papel(Pequeno));
        d.printRight(3, 96, impressoPor(impresso), papel(Pequeno));
        d.print(2, 1, representante, papel(Totais));
        d.print(3, 1, rotaTexto, papel(Totais));
        d.print(4, 1, SeparadorTraco96);
    });
    // A new page starts when the line reaches 64.
    BodyLines body(doc, 5, 63);
    // Draws one separator per four accounts, plus one: 9 accounts give 9/4+1 = 3 lines, 3 accounts
    // give 1, and an empty group still gives 1.
    const int separadores = contas->recordCount() / 4 + 1;
    for (int i = 0; i < separadores; ++i) {
        body.print(1, SeparadorTraco96);
        body.advance();
    }
    // Leaves a blank line between the separators and the total.
    body.advance();
    // The total is kept in ten-thousandths and formatted with the mask, so it is only rounded to
    // two decimals here.
    body.print(1, QStringLiteral("Total das Despesas ") + formatDecimosDeMilesimo(totalDespesas, QStringLiteral("##,##0.00")),
               papel(TotalDespesas));
    doc.finish();
    return doc;
}

}  // namespace SettlementPrints
