#include "registry/AnaliseCreditoReport.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "report/BodyLines.h"
#include "ui/PrintValues.h"

namespace {

const QString kValor = QStringLiteral("##,##0.00");
const QString kDias = QStringLiteral("00");
const QString kTitulo = QStringLiteral("Análise de Crédito do Fornecedor");

// The account's description stops short of the widest value, which ends at column 87.
constexpr int kLarguraDescricao = 13;

// One block of payables: its heading, the second date column and whether overdue lines are red.
struct Bloco {
    // The block's heading line.
    QString titulo;
    // The printed title of the second date column.
    QString tituloSegundaData;
    // The dataset field read for the second date column.
    QString segundaData;
    bool atrasoEmVermelho;
};

QString valor(const QVariant& v) { return formatFloat(kValor, v.toDouble()); }
QString dias(const QVariant& v) { return formatFloat(kDias, v.toDouble()); }

void imprimeBloco(BodyLines& body, const Bloco& bloco, const Dataset& linhas)
{
    auto titulos = [&] {
        body.print(1, QStringLiteral("Vencimento"));
        body.print(30, bloco.tituloSegundaData);
        body.print(45, QStringLiteral("Atraso"));
        body.print(64, QStringLiteral("Descrição"));
        body.print(91, QStringLiteral("Valor"));
    };
    body.print(1, bloco.titulo);
    // Leaves a blank line between the block's heading and its column titles.
    body.advance(2);
    titulos();
    // The continuation captures locals by reference. It is valid only while this call runs, which
    // is why it is cleared at the end.
    body.setContinuation([&] {
        titulos();
        // Moves past the reprinted titles so the next row lands below them.
        body.advance();
    });

    const int vencimento = linhas.fieldIndex(QStringLiteral("dtvencimento"));
    const int segunda = linhas.fieldIndex(bloco.segundaData);
    const int atraso = linhas.fieldIndex(QStringLiteral("dias"));
    const int descricao = linhas.fieldIndex(QStringLiteral("descricao"));
    const int quanto = linhas.fieldIndex(QStringLiteral("valor"));
    for (int row = 0; row < linhas.recordCount(); ++row) {
        // Moving down before each row puts the first row on the line after the titles.
        body.advance();
        const QVariant diasAtraso = linhas.valueAt(row, atraso);
        TextStyle estilo;
        // Zero days counts as overdue, so a line due today is red. One with -3 days (due in three
        // days) stays in the default style.
        if (bloco.atrasoEmVermelho && diasAtraso.toDouble() >= 0)
            estilo.color = QColor(Qt::red);
        body.print(1, formatDate(linhas.valueAt(row, vencimento).toDate()), estilo);
        body.print(30, formatDate(linhas.valueAt(row, segunda).toDate()), estilo);
        // Days and amounts are right-aligned to columns 50 and 87 so their digits line up whatever
        // their width.
        body.printRight(50, dias(diasAtraso), estilo);
        body.print(64, linhas.valueAt(row, descricao).toString().left(kLarguraDescricao), estilo);
        body.printRight(87, valor(linhas.valueAt(row, quanto)), estilo);
    }
    // Clears the continuation so later sections don't repeat this block's titles on a page turn.
    body.setContinuation({});
}

}  // namespace

TextDocument analiseCreditoFornecedor(const QString& fornecedor, const Dataset& abertos, const Dataset& quitados,
                                      bool somenteAbertos, const ResumoCredito& resumo, const QDate& emissao)
{
    TextPageSetup setup;
    setup.title = kTitulo;
    // 66 lines at 6 lines per inch and 96 columns at 12 cpi make an 11 by 8 inch page of text.
    setup.lines = 66;
    setup.columns = 96;
    setup.linesPerInch = 6;
    setup.cpi = 12;
    setup.removeAccents = true;
    TextDocument doc(setup);

    // Which supplier, when and which page: the body starts below, at line 8.
    doc.setPageHeading([fornecedor, emissao](TextDocument& d, int page) {
        d.printCentred(2, 48, kTitulo, TextStyle{0, true});
        d.printRight(2, 96, "Página: " + QString::number(page) + " de &page&");
        d.print(4, 1, "Fornecedor: " + fornecedor);
        d.printRight(4, 96, "Emissão: " + formatDate(emissao));
        d.print(6, 0, SeparadorTraco96);
    });

    BodyLines body(doc, 8, setup.lines);
    bool impresso = false;
    // Sections after the first are set one blank line apart.
    auto secao = [&] {
        if (impresso)
            body.advance(2);
        impresso = true;
    };

    // The open block is skipped when there are no open rows. The settled block below prints
    // whenever it is asked for, even with no rows, showing its titles only.
    if (!abertos.isEmpty()) {
        secao();
        imprimeBloco(body, {QStringLiteral("Contas a Pagar em Aberto:"), QStringLiteral("Lançamento."),
                            QStringLiteral("dtlancamento"), true},
                     abertos);
    }
    if (!somenteAbertos) {
        secao();
        imprimeBloco(body, {QStringLiteral("Contas a Pagar Quitado:"), QStringLiteral("Pagamento"),
                            QStringLiteral("dtpagamento"), false},
                     quitados);
    }

    // The summary always prints, even when both blocks are absent.
    secao();
    body.print(1, QStringLiteral("Resumo:"));
    body.advance();
    body.print(1, QStringLiteral("Total em Compras:"));
    body.print(20, valor(resumo.totalCompras));
    body.print(40, QStringLiteral("Total em Aberto.:"));
    body.print(60, valor(resumo.totalAberto));
    body.print(70, QStringLiteral("Total em Atraso.:"));
    body.print(90, valor(resumo.totalAtraso));
    body.advance();
    body.print(1, QStringLiteral("Total Quitado...:"));
    body.print(20, valor(resumo.totalQuitado));
    body.print(40, QStringLiteral("Máximo Atraso...:"));
    body.print(65, dias(resumo.maximoAtraso));
    body.print(70, QStringLiteral("Qtde. Atrasados.:"));
    body.print(95, dias(resumo.qtdeAtrasados));

    // Finished here so the caller gets a complete document.
    doc.finish();
    return doc;
}
