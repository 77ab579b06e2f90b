// The commission list of a trip: every seller and chief with his pads and totals.

#include "db/Dataset.h"
#include "db/Text.h"
#include "report/ListReport.h"
#include "settlement/CommissionQueries.h"
#include "settlement/print/PrintCommon.h"
#include "ui/PrintValues.h"

namespace SettlementPrints {

using namespace detail;

namespace {

const QString kValor = QStringLiteral("#,##0.00");
const QString kQtde = QStringLiteral("00");

// One column of the pad table: where it starts, its heading, the field it prints, a display mask
// and a cap on the characters kept.
struct Coluna {
    double column;
    const char* heading;
    const char* field;
    const char* mask;  // empty: the text as it is
    int width;         // characters kept of a text; 0 = all
};
// Order matters: each text column is cut at the start of the entry after it.
const Coluna kColunas[] = {
    {1, "FICHA", "numficha", "00", 0},
    {7, "DESCRICÃO", "descricao", "", 0},
    {17, "CLIENTE", "cliente", "", 20},
    {39, "QT.VEND", "qtvendida", "00", 0},
    {47, "VL.VEND", "vlvendido", "#,##0.00", 0},
    {55, "QT.DEVOL", "qtdevolvida", "00", 0},
    {64, "VL.DEVOL", "vldevolucao", "#,##0.00", 0},
    {73, "TROCAS", "qtpecastrocadas", "00", 0},
    {80, "VENDEDOR", "nome", "", 0},
    {89, "COMISSÃO", "vlcomissao", "#,##0.00", 0},
};

// The totals of the seller, two to a line: caption and field of each.
struct Total {
    const char* caption;
    const char* field;
    const char* mask;
};
// Four lines of two totals each; the left caption and value go at columns 1 and 16, the right ones
// at 48 and 66.
const Total kTotais[4][2] = {
    {{"TOTAL........: ", "vltotal", "#,##0.00"}, {"QTDE. DEVOLVIDO: ", "qtdevolvido", "00"}},
    {{"QTDE. TOTAL..: ", "qtkits", "00"}, {"VALOR DEVOLVIDO: ", "vldevolucao", "#,##0.00"}},
    {{"QTDE. VENDIDO: ", "qtvendida", "00"}, {"MÉDIA COMISSÃO.: ", "perccomiss", "#,##0.00"}},
    {{"VALOR VENDIDO: ", "vlvendido", "#,##0.00"}, {"VALOR COMISSÃO.: ", "vlcomissao", "#,##0.00"}},
};

// A masked field goes through emDecimosDeMilesimo and is formatted with the mask; an empty mask
// prints the field's text untouched.
QString campo(const Dataset& ds, const char* field, const char* mask)
{
    const QString f = QString::fromLatin1(field);
    return *mask ? formatDecimosDeMilesimo(emDecimosDeMilesimo(ds.value(f)), QString::fromLatin1(mask)) : ds.text(f);
}

}  // namespace

std::optional<TextDocument> comissao(const QString& codlote, const QString& rota, const Impresso& impresso)
{
    // Only the digits of codlote feed the queries, while the page heading shows codlote as it was
    // given.
    const QString t = SomenteNumeros(codlote);
    auto vendedores = std::make_unique<Dataset>();
    vendedores->setSql(CommissionQueries::sintetico());
    vendedores->setParam(QStringLiteral(":codlote"), t.toLongLong());
    if (!vendedores->open())
        return std::nullopt;

    TextDocument doc(pagina(QStringLiteral("Relação de Comissão"), 88, 8, 12, 5));
    const QString viagem = QStringLiteral("CÓD. VIAGEM: ") + codlote;
    const QString rotaTexto = QStringLiteral("ROTA.......: ") + rota.left(30);
    doc.setPageHeading([=](TextDocument& d, int page) {
        d.printCentred(1, 48, QStringLiteral("COMISSÃO"), papel(Titulo));
        d.printRight(1, 96, textoPagina(page), papel(Pequeno));
        d.printRight(2, 96, impressoEm(impresso), papel(Pequeno));
        d.printRight(3, 96, impressoPor(impresso), papel(Pequeno));
        d.print(2, 1, viagem, papel(Totais));
        d.print(3, 1, rotaTexto, papel(Totais));
        d.print(4, 1, SeparadorTraco96);
    });
    BodyLines body(doc, 5, 88);
    const auto cabecalhos = [&body] {
        for (const Coluna& c : kColunas)
            body.print(c.column, QString::fromUtf8(c.heading), papel(Cabecalho));
        body.advance();
        body.print(1, SeparadorTraco96);
        body.advance();
    };

    for (vendedores->first(); !vendedores->eof(); vendedores->next()) {
        // The seller's pads and totals, read for him: never what the screen happened to show.
        const QString k = SomenteNumeros(vendedores->text(QStringLiteral("codfunc")));
        // A failed read for any seller drops the whole document, including the sellers already
        // laid out.
        const auto blocos = ler(CommissionQueries::detalhado(k, t));
        if (!blocos)
            return std::nullopt;
        const auto totais = ler(CommissionQueries::totais(k, t));
        if (!totais)
            return std::nullopt;

        // Cleared so that a page break in the seller's header lines does not repeat column
        // headings.
        body.setContinuation({});
        const struct {
            const char* caption;
            QString value;
        } dados[] = {
            {"VENDEDOR/CHEFE...: ", vendedores->text(QStringLiteral("nome"))},
            {"PERC. COMISSAO...: ", campo(*vendedores, "perc", "##,##0.00")},
            {"VALOR DA COMISSÃO: ", campo(*vendedores, "vlcomissao", "##,##0.00")},
        };
        for (const auto& d : dados) {
            body.print(1, QString::fromUtf8(d.caption), papel(Cabecalho));
            body.print(20, d.value, papel(Totais));
            body.advance();
        }
        body.print(1, SeparadorTraco96);
        body.advance();
        cabecalhos();
        // From here on, a page break among the pad rows repeats the column headings on the new
        // page.
        body.setContinuation(cabecalhos);
        for (blocos->first(); !blocos->eof(); blocos->next()) {
            for (size_t i = 0; i < std::size(kColunas); ++i) {
                const Coluna& c = kColunas[i];
                QString v = campo(*blocos, c.field, c.mask);
                // For example, with CLIENTE capped at 20, a 30-character name keeps its first 20
                // characters.
                if (c.width > 0)
                    v = v.left(c.width);
                // A text stops before the next column instead of running over it.
                if (!*c.mask && i + 1 < std::size(kColunas))
                    v = cortado(v, c.column, kColunas[i + 1].column, papel(Totais), 12);
                body.print(c.column, v, papel(Totais));
            }
            body.advance();
        }
        // Cleared before the separator, so a break there does not put column headings above the
        // totals.
        body.setContinuation({});
        body.print(1, SeparadorTraco96);
        body.advance();
        // When the page breaks right after it, the title heads the next page too.
        const auto titulo = [&body] {
            body.print(1, QStringLiteral("TOTALIZADORES"), papel(Cabecalho));
            body.advance();
        };
        body.print(1, QStringLiteral("TOTALIZADORES"), papel(Cabecalho));
        // The continuation is active only for the next advance and is cleared right after it, so
        // only a break at that point repeats the title.
        body.setContinuation(titulo);
        body.advance();
        body.setContinuation({});
        for (const auto& linha : kTotais) {
            // When the totals query returns no row, every total prints as 0,00, the quantities
            // included.
            const bool vazio = totais->isEmpty();
            for (int i = 0; i < 2; ++i) {
                const Total& tt = linha[i];
                body.print(i == 0 ? 1 : 48, QString::fromUtf8(tt.caption), papel(Cabecalho));
                body.print(i == 0 ? 16 : 66, vazio ? QStringLiteral("0,00") : campo(*totais, tt.field, tt.mask),
                           papel(Totais));
            }
            body.advance();
        }
        body.print(1, SeparadorTraco96);
        // Two advances leave a blank line before the next seller.
        body.advance(2);
    }
    doc.finish();
    return doc;
}

}  // namespace SettlementPrints
