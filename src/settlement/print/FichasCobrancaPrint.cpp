// Collection cards on paper: per card its customer, its products with the values derived from
// them (sold, sale total, amount to pay, commission) and their totals.

#include "db/Dataset.h"
#include "db/Text.h"
#include "report/ListReport.h"
#include "settlement/print/PrintCommon.h"
#include "ui/PrintValues.h"

namespace SettlementPrints {

using namespace detail;

namespace {

const int kBarras[] = {1, 9, 19, 29, 39, 47, 57, 68, 79, 88, 96};
const struct {
    double column;
    const char* text;
} kCabecalhos[] = {
    {2, " COD "}, {10, "Vl. Venda"}, {20, "Qt. Kit "}, {30, "Vl. Unit."}, {41, "Total"},
    {48, "Qt. Vend."}, {58, "Qt. Devol."}, {69, "Vd. Total"}, {80, "Apagar"}, {92, "Co"},
};
const int kUltimaLinha = 62;
const QString kValor = QStringLiteral("#,##0.00");
const QString kQtde = QStringLiteral("00");

// a × b of two ten-thousandths amounts, in ten-thousandths, halves away from zero.
qint64 vezes(qint64 a, qint64 b)
{
    const qint64 p = a * b;
    return (p >= 0 ? p + 5000 : p - 5000) / 10000;
}

// The ten values of a row: code or count, then the nine columns after it.
struct Linha {
    QString codigo;
    qint64 vlVenda = 0, qtKit = 0, vlUnit = 0, total = 0, qtVend = 0, qtDevol = 0, vdTotal = 0, apagar = 0, co = 0;

    void operator+=(const Linha& o)
    {
        vlVenda += o.vlVenda;
        qtKit += o.qtKit;
        vlUnit += o.vlUnit;
        total += o.total;
        qtVend += o.qtVend;
        qtDevol += o.qtDevol;
        vdTotal += o.vdTotal;
        apagar += o.apagar;
        co += o.co;
    }
};

Linha linhaDe(const Dataset& itens)
{
    Linha l;
    l.codigo = itens.text(QStringLiteral("codprod"));
    l.vlVenda = emDecimosDeMilesimo(itens.value(QStringLiteral("vltotal")));
    l.qtKit = emDecimosDeMilesimo(itens.value(QStringLiteral("qt")));
    l.vlUnit = emDecimosDeMilesimo(itens.value(QStringLiteral("vlkitms")));
    l.qtDevol = emDecimosDeMilesimo(itens.value(QStringLiteral("qtdevolvido")));
    l.total = vezes(l.qtKit, l.vlUnit);
    l.qtVend = l.qtKit - l.qtDevol;
    l.vdTotal = vezes(l.qtVend, l.vlVenda);
    l.apagar = vezes(l.qtVend, l.vlUnit);
    l.co = l.vdTotal - l.apagar;
    return l;
}

void barras(TextDocument& doc, int line)
{
    for (int b : kBarras)
        doc.print(line, b, QStringLiteral("|"));
}

void imprimeLinha(TextDocument& doc, int line, const Linha& l)
{
    barras(doc, line);
    doc.printRight(line, 9, l.codigo);
    const qint64 valores[] = {l.vlVenda, l.qtKit, l.vlUnit, l.total, l.qtVend, l.qtDevol, l.vdTotal, l.apagar, l.co};
    const bool quantidade[] = {false, true, false, false, true, true, false, false, false};
    for (int i = 0; i < 9; ++i)
        doc.printRight(line, kBarras[i + 2], formatDecimosDeMilesimo(valores[i], quantidade[i] ? kQtde : kValor));
}

}  // namespace

std::optional<TextDocument> fichasCobranca(const QStringList& codclientekit, bool withCustomerCode)
{
    TextDocument doc(pagina(QStringLiteral("Detalhes do Bloco"), 66, 6, 17, 10));
    QString cliente, ficha;
    // Every page of a card starts with its customer and the column headings; rows from line 5.
    doc.setPageHeading([&cliente, &ficha](TextDocument& d, int) {
        d.print(1, 2, cliente);
        d.print(1, 60, ficha);
        d.print(2, 1, SeparadorTraco96);
        barras(d, 3);
        for (const auto& c : kCabecalhos)
            d.print(3, c.column, QString::fromLatin1(c.text));
        d.print(4, 1, SeparadorTraco96);
    });

    bool primeira = true;
    for (const QString& codigo : codclientekit) {
        const QString k = SomenteNumeros(codigo);
        const auto cartao = ler({
            "select clientekit.codclientekit, clientekit.codbloco, clientekit.numficha, clientekit.codcli, cadcliente.cliente,",
            "cadcliente.codintcli from clientekit",
            "left join cadcliente on clientekit.codcli = cadcliente.codcli",
            "where clientekit.codclientekit = " + k,
        });
        if (!cartao)
            return std::nullopt;
        if (cartao->isEmpty())
            continue;
        // What the customer holds is the pad's own lines: the sale price per piece, the cost per
        // piece, what it carried and what came back.
        const auto itens = ler({
            "select cadblocoitens.codprod, cadblocoitens.punit as vltotal, cadblocoitens.qt,",
            "ifnull(cadprod.pcusto, 0) as vlkitms, ifnull(cadblocoitens.qtdevolvido, 0) as qtdevolvido from cadblocoitens",
            "left join cadprod on cadblocoitens.codprod = cadprod.codprod",
            "where cadblocoitens.codbloco = " + SomenteNumeros(cartao->text(QStringLiteral("codbloco"))),
            "order by cadblocoitens.codblocoitens",
        });
        if (!itens)
            return std::nullopt;

        cliente = QStringLiteral("Cliente..: ") + cartao->text(QStringLiteral("cliente"));
        ficha = QStringLiteral("Ficha....: ") + cartao->text(QStringLiteral("numficha")) + QStringLiteral(" Cód...: ")
            + cartao->text(QStringLiteral("codintcli"));
        if (withCustomerCode)
            ficha += QStringLiteral(" / ") + cartao->text(QStringLiteral("codcli"));
        if (primeira)
            doc.open();
        else
            doc.newPage();
        primeira = false;

        LinhaImpressao = 5;
        Linha soma;
        int produtos = 0;
        for (itens->first(); !itens->eof(); itens->next()) {
            if (LinhaImpressao > kUltimaLinha) {
                doc.print(LinhaImpressao, 70, QStringLiteral("Continua.."));
                doc.newPage();
                LinhaImpressao = 5;
            }
            const Linha l = linhaDe(*itens);
            imprimeLinha(doc, LinhaImpressao, l);
            soma += l;
            ++produtos;
            ++LinhaImpressao;
        }
        doc.print(LinhaImpressao, 1, SeparadorTraco96);
        ++LinhaImpressao;
        soma.codigo = QString::number(produtos);
        imprimeLinha(doc, LinhaImpressao, soma);
    }
    // The heading reads this function's texts: the finished document keeps none of it.
    doc.setPageHeading({});
    if (primeira)
        return std::nullopt;
    doc.finish();
    return doc;
}

}  // namespace SettlementPrints
