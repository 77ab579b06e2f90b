// The customer's card of a pad: the customer, the pad's products and their totals.

#include "db/Dataset.h"
#include "db/Text.h"
#include "report/ListReport.h"
#include "settlement/print/PrintCommon.h"
#include "ui/PrintValues.h"

namespace SettlementPrints {

using namespace detail;

namespace {

// Describes one column of the item table. `field` names a column of the items select and `mask`
// formats its value. The entry at column 1 is printed left-aligned and unformatted; every other
// entry is right-aligned.
struct Coluna {
    double column;  // where the heading and the value end (the description starts there)
    const char* heading;
    const char* field;
    const char* mask;
};
// Lists the columns in the order they are printed on each row and in the heading. The column
// values must stay ascending so that the right-aligned values don't overlap.
const Coluna kColunas[] = {
    {1, "DESCRIÇÃO", "descricao", ""},
    {41, "QTDE", "qt", "00"},
    {53, "VL. UNITÁRIO", "punit", "#,##0.00"},
    {62, "QT. VENDIDO", "qtvendido", "00"},
    {72, "VL. VENDIDO", "VlVendido", "#,##0.00"},
    {84, "QT. DEVOLVIDA", "qtdevolvido", "00"},
    {96, "VL. DEVOLVIDO", "VlDevolvido", "#,##0.00"},
};

// Each total prints its caption at column 1 and its value right-aligned at column 30. `field` must
// match an alias of the totals select.
const struct {
    const char* caption;
    const char* field;
    const char* mask;
} kTotais[] = {
    {"QT. BLOCO....: ", "qt", "00"},
    {"VL. BLOCO....: ", "punit", "#,##0.00"},
    {"QT. VENDIDO..: ", "qtvendido", "00"},
    {"VL. VENDIDO..: ", "vlvendido", "#,##0.00"},
    {"QT. DEVOLVIDO: ", "qtdevolvido", "00"},
    {"VL. DEVOLVIDO: ", "vldevolvido", "#,##0.00"},
};

}  // namespace

std::optional<TextDocument> fichaCliente(const QString& codbloco, const QString& codcli, const QString& vendedor,
                                         const QString& rota, const Impresso& impresso)
{
    // The digits-only pad code is shared by the items and totals statements, so both read the same
    // pad.
    const QString bloco = SomenteNumeros(codbloco);
    const auto cliente = ler({"select codcli, cliente, endereco, numero, cidade, tel1, tel2 from cadcliente where codcli = "
                              + SomenteNumeros(codcli)});
    if (!cliente)
        return std::nullopt;
    // The inner joins drop any item whose product or section is missing. The totals query uses the
    // same joins, so the totals add up exactly the rows printed.
    const auto itens = ler({
        "select cadprod.descricao, cadblocoitens.qt, cadblocoitens.punit, cadblocoitens.qtvendido, cadblocoitens.VlVendido,",
        "cadblocoitens.qtdevolvido, cadblocoitens.VlDevolvido from cadblocoitens",
        "inner join cadprod on cadblocoitens.codprod = cadprod.codprod",
        "inner join cadsecao on cadprod.codsecao = cadsecao.codsecao",
        "where codbloco = " + bloco,
        "order by cadsecao.OrdemTabela desc",
    });
    if (!itens)
        return std::nullopt;
    // Grouped by pad, so a pad with no matching items gives an empty dataset rather than zeros;
    // the loop below checks for that.
    const auto totais = ler({
        "select SUM(cadblocoitens.qt)as qt, sum(cadblocoitens.punit)as punit,",
        "sum(cadblocoitens.qtvendido)as qtvendido, sum(cadblocoitens.VlVendido)as vlvendido,",
        "sum(cadblocoitens.qtdevolvido)as qtdevolvido,sum(cadblocoitens.VlDevolvido)as vldevolvido from cadblocoitens",
        "inner join cadprod on cadblocoitens.codprod = cadprod.codprod",
        "inner join cadsecao on cadprod.codsecao = cadsecao.codsecao",
        "where codbloco = " + bloco,
        "group by cadblocoitens.codbloco",
    });
    if (!totais)
        return std::nullopt;

    TextDocument doc(pagina(QStringLiteral("Ficha"), 88, 8, 12, 5));
    const QString vendedorTexto = QStringLiteral("VENDEDOR: ") + vendedor.left(30);
    const QString rotaTexto = QStringLiteral("ROTA....: ") + rota.left(30);
    doc.setPageHeading([=](TextDocument& d, int page) {
        d.printCentred(1, 48, QStringLiteral("FICHA DO CLIENTE"), papel(Cabecalho));
        d.printRight(1, 96, textoPagina(page), papel(Pequeno));
        d.printRight(2, 96, impressoEm(impresso), papel(Pequeno));
        d.printRight(3, 96, impressoPor(impresso), papel(Pequeno));
        d.print(2, 1, vendedorTexto, papel(DadosFicha));
        d.print(3, 1, rotaTexto, papel(DadosFicha));
        d.print(4, 1, SeparadorTraco96);
    });
    BodyLines body(doc, 5, 88);

    body.print(1, QStringLiteral("DADOS DO CLIENTE"), papel(Cabecalho));
    body.advance();
    const auto c = [&cliente](const char* field) { return cliente->text(QString::fromLatin1(field)); };
    const QStringList dados = {
        QStringLiteral("CÓD. CLIENTE: ") + c("codcli"),
        QStringLiteral("CLIENTE.....: ") + c("cliente"),
        QStringLiteral("ENDEREÇO....: ") + c("endereco") + QStringLiteral(", Nº: ") + c("numero"),
        QStringLiteral("CIDADE......: ") + c("cidade"),
        QStringLiteral("TELEFONE 01.: ") + c("tel1"),
        QStringLiteral("TELEFONE 02.: ") + c("tel2"),
    };
    for (const QString& linha : dados) {
        body.print(1, linha, papel(DadosFicha));
        body.advance();
    }
    body.advance();
    body.print(1, QStringLiteral("DADOS DO BLOCO"), papel(Cabecalho));
    body.advance();
    // Kept as a lambda so the same block can print once here and also be handed to the body as its
    // continuation while the item rows print.
    const auto cabecalhos = [&body] {
        body.print(1, SeparadorTraco96);
        body.advance();
        for (const Coluna& col : kColunas) {
            if (col.column == 1)
                body.print(1, QString::fromUtf8(col.heading), papel(CabecalhoColuna));
            else
                body.printRight(col.column, QString::fromUtf8(col.heading), papel(CabecalhoColuna));
        }
        body.advance();
        body.print(1, SeparadorTraco96);
        body.advance();
    };
    cabecalhos();
    body.setContinuation(cabecalhos);
    // The first of the `kColunas` entries (column 1) prints the raw text; the others go through
    // `valor`, which pads the value so right alignment lines up.
    for (itens->first(); !itens->eof(); itens->next()) {
        for (const Coluna& col : kColunas) {
            const QVariant v = itens->value(QString::fromLatin1(col.field));
            if (col.column == 1)
                body.print(1, v.toString(), papel(Corpo));
            else
                body.printRight(col.column, valor(v, QString::fromLatin1(col.mask)), papel(Corpo));
        }
        body.advance();
    }
    // Cleared before the totals section, so a page break there doesn't print item column headings.
    body.setContinuation({});
    body.print(1, SeparadorTraco96);
    body.advance();
    body.print(1, QStringLiteral("TOTALIZADORES"), papel(Cabecalho));
    body.advance();
    for (const auto& t : kTotais) {
        // An empty totals dataset gives a null QVariant, which `valor` still formats, so each
        // caption always gets a value printed.
        const QVariant v = totais->isEmpty() ? QVariant() : totais->value(QString::fromLatin1(t.field));
        body.print(1, QString::fromUtf8(t.caption), papel(DadosFicha));
        body.printRight(30, valor(v, QString::fromLatin1(t.mask)), papel(TotaisFicha));
        body.advance();
    }
    doc.finish();
    return doc;
}

// Builds a page that holds only its heading and one separator. Nothing is read from the database,
// so it cannot fail and returns a document directly.
TextDocument detalhesBloco(const Impresso& impresso)
{
    // The page is 66 lines at 6 lines per inch and 17 characters per inch, with a 10 mm margin.
    TextDocument doc(pagina(QStringLiteral("Detalhes do Bloco"), 66, 6, 17, 10));
    doc.setPageHeading([=](TextDocument& d, int page) {
        d.printCentred(6, 48, QStringLiteral("Prestação de Contas da Viagem"), papel(Cabecalho));
        d.printRight(6, 96, textoPagina(page), papel(Pequeno));
        d.printRight(7, 96, impressoEm(impresso), papel(Pequeno));
    });
    // The separator goes below the two heading lines instead of through the caption.
    BodyLines body(doc, 8, 63);
    body.print(1, SeparadorTraco96);
    doc.finish();
    return doc;
}

}  // namespace SettlementPrints
