/*
 * Builds two fixed demonstration reports from built-in name, city and product tables, with numbers
 * derived from the row index, so the same input gives the same pages. The text report fills a
 * TextDocument with a per-page heading, column headings repeated through the body's continuation,
 * the rows, totals and a boxed summary. The document is finished before it is returned. The banded
 * report lays out one landscape page: two side-by-side tables with boxes of totals, instructions
 * and a footer.
 */
#include "report/SampleReports.h"

#include "db/Format.h"
#include "report/BodyLines.h"
#include "ui/PrintValues.h"

#include <QDate>

namespace {

const char* const kNames[] = {"MARIA APARECIDA DOS SANTOS", "JOSÉ CARLOS PEREIRA", "ANA LÚCIA FERREIRA",
                              "FRANCISCA DAS CHAGAS LIMA", "ANTÔNIO MARCOS SOUSA", "CONCEIÇÃO RIBEIRO",
                              "JOÃO BATISTA ARAÚJO", "SEBASTIÃO GONÇALVES", "LUÍZA HELENA COSTA",
                              "RAIMUNDA NONATA MELO"};
const struct {
    const char* city;
    const char* uf;
} kCities[] = {{"SÃO LUÍS", "MA"}, {"TERESINA", "PI"}, {"IMPERATRIZ", "MA"}, {"PARNAÍBA", "PI"}, {"CAXIAS", "MA"}};

const char* const kProducts[] = {"TOALHA DE ROSTO", "PANO DE PRATO BORDADO", "JOGO DE CAMA CASAL", "TAPETE DE BANHEIRO",
                                 "CORTINA VOIL", "FRONHA AVULSA", "LENÇOL SOLTEIRO", "EDREDOM", "TOALHA DE BANHO",
                                 "JOGO AMERICANO", "CAMINHO DE MESA", "PUXA-SACO"};

}  // namespace

TextDocument sampleTextReport(int rows)
{
    TextPageSetup setup;
    setup.title = "Relação de Cobranças";
    // 88 lines at 8 per inch and 96 columns at 12 per inch make an 11 by 8 inch text area; the
    // heading and body below use the same 96 columns.
    setup.lines = 88;
    setup.columns = 96;
    setup.linesPerInch = 8;
    setup.cpi = 12;
    setup.marginMm = 5;
    setup.removeAccents = true;
    TextDocument doc(setup);

    const QDate day(2024, 3, 4);
    const QString printedAt = "IMPRESSO EM: " + formatDate(day) + " 14:05:09";
    doc.setPageHeading([printedAt](TextDocument& d, int page) {
        d.printCentred(1, 48, "RELAÇÃO DE COBRANÇAS DA ROTA", fontCode(33));
        d.print(2, 1, "REPRESENTANTE: JOSÉ RIBAMAR DA SILVA", fontCode(64));
        d.print(3, 1, "ROTA.........: LITORAL NORTE / BAIXADA", fontCode(64));
        d.printRight(1, 100, "PÁGINA: " + QString::number(page) + " de &page&", fontCode(128));
        d.printRight(2, 96, printedAt, fontCode(128));
        d.printRight(3, 96, "IMPRESSO POR: ADMIN", fontCode(128));
        // The heading takes rows 1 to 4 and ends in a rule across all 96 columns; the body is
        // given rows 6 to 88.
        d.rule(4, 0, 96);
    });

    // Writes at whatever row LinhaImpressao holds when it is called, so it serves both the first
    // page and each continuation.
    auto headings = [&doc] {
        const TextStyle h = fontCode(65);
        doc.print(LinhaImpressao, 1, "QUITAÇÃO", h);
        doc.print(LinhaImpressao, 10, "VENCIMENTO", h);
        doc.print(LinhaImpressao, 20, "CLIENTE", h);
        doc.print(LinhaImpressao, 60, "CIDADE", h);
        doc.print(LinhaImpressao, 85, "UF", h);
        doc.printRight(LinhaImpressao, 96, "VALOR", h);
    };

    BodyLines body(doc, 6, 88);
    body.print(1, "COBRANÇAS", fontCode(33));
    body.advance();
    headings();
    body.advance();
    body.rule(0, 96);
    body.advance();
    // Repeats the column headings and their rule, the same steps as above, whenever the body runs
    // its continuation.
    body.setContinuation([&] {
        headings();
        body.advance();
        body.rule(0, 96);
        body.advance();
    });

    double total = 0;
    for (int i = 0; i < rows; ++i) {
        // Rows cycle through the five cities and the ten names, so row 13 takes the fourth of
        // each.
        const auto& city = kCities[i % 5];
        // For row 13: 13 * 73 = 949, 949 % 900 = 49 and 13 % 7 = 6, so 35.5 + 49 + 1.5 = 86.00.
        // Its two dates fall 13 and 30 + 2 = 32 days before the fixed day.
        const double value = 35.5 + (i * 73 % 900) + (i % 7) * 0.25;
        total += value;
        const TextStyle b = fontCode(64);
        body.print(1, formatDate(day.addDays(-(i % 20))), b);
        body.print(10, formatDate(day.addDays(-30 - i % 11)), b);
        body.print(20, QString::fromUtf8(kNames[i % 10]), b);
        body.print(60, QString::fromUtf8(city.city), b);
        body.print(85, QString::fromUtf8(city.uf), b);
        body.printRight(96, padLeft(formatFloat("##,##0.00", value)), b);
        body.advance();
    }
    body.rule(0, 96);
    body.advance();
    body.print(1, "TOTAL COBRANÇAS:", fontCode(33));
    body.printRight(96, padLeft(formatFloat("##,##0.00", total)), fontCode(32));
    body.advance();
    body.rule(0, 96);
    body.advance(2);

    // The summary in a box of five lines; a new page first when it would not fit.
    if (LinhaImpressao + 5 > body.lastLine())
        body.breakPage();
    const int top = LinhaImpressao;
    doc.box(top, 0, top + 4, 46);
    doc.print(top + 1, 2, "( + ) TOTAL COBRANÇAS.........:", fontCode(33));
    doc.printRight(top + 1, 45, padLeft(formatFloat("##,##0.00", total)), fontCode(32));
    doc.print(top + 2, 2, "( - ) TOTAL DESPESAS DE VIAGEM:", fontCode(33));
    // The travel expenses are a fixed 412.80, so the result is the collected total minus that
    // amount.
    doc.printRight(top + 2, 45, padLeft(formatFloat("##,##0.00", 412.8)), fontCode(32));
    doc.print(top + 3, 2, "( = ) RESULTADO FINAL.........:", fontCode(33));
    doc.printRight(top + 3, 45, padLeft(formatFloat("##,##0.00", total - 412.8)), fontCode(257));
    doc.finish();
    return doc;
}

BandedReport sampleBandedReport()
{
    BandedReport report("Kit", QPageLayout::Landscape, 8);
    BandedPage& page = report.addPage();
    const double w = page.area().width();
    // half is the width of each of the two page columns, with a 6-unit gap between them: a width
    // of 286 gives half = 140.
    const double half = (w - 6) / 2;

    const QRectF head = page.band(16);
    page.text(QRectF(0, head.y(), w, 6), "CONFECÇÕES BOA VIAGEM", {13, true}, Qt::AlignHCenter | Qt::AlignVCenter);
    page.text(QRectF(0, head.y() + 6, half, 5),
              "VENCIMENTO:_________ DE ________ DE ______________ Local_________________________________", {7});
    page.text(QRectF(0, head.y() + 11, half, 5),
              "\"QUEM É CORRETO NUNCA FRACASSARÁ E SERÁ LEMBRADO PRA SEMPRE\" SL112;06", {7, true});
    page.captionBox(QRectF(half + 6, head.y() + 6, half, 9), {},
                    "   ATENÇÃO BRINDES ENTREGUES SEM ASSINATURA DA CLIENTE SERÃO DESCONTADOS", {8, true});

    BandTable table;
    table.rowHeight = 3.9;
    const double unit = half / 100;
    // The seven widths add up to 100 units, so each table spans exactly half.
    table.columns = {{"CÓDIGO", 34 * unit, Qt::AlignHCenter}, {"QTDE.", 8 * unit, Qt::AlignHCenter},
                     {"R$ CUSTO", 11 * unit, Qt::AlignRight}, {"TOTAL", 11 * unit, Qt::AlignRight},
                     {"PR. VENDA", 12 * unit, Qt::AlignRight}, {"PG.", 11 * unit, Qt::AlignRight},
                     {"% VENDA", 13 * unit, Qt::AlignHCenter}};
    double qt = 0, cost = 0, sale = 0;
    for (int i = 0; i < 12; ++i) {
        // The sale price is always cost times 2.2, so every row's % VENDA is 100 / 2.2 = 45.45 %.
        // Over 12 rows the quantity 2 + i % 4 sums to 3 * (2 + 3 + 4 + 5) = 42.
        const double q = 2 + i % 4, c = 6.5 + i * 1.75, s = c * 2.2;
        qt += q;
        cost += q * c;
        sale += q * s;
        table.rows << QStringList{QString::fromUtf8(kProducts[i]), formatFloat("00", q), formatFloat("#,##0.00", c),
                                  formatFloat("#,##0.00", q * c), formatFloat("#,##0.00", s), QString(),
                                  formatFloat("#,##0.00", c * 100 / s) + " %"};
    }
    const QRectF titles = page.band(5);
    page.text(QRectF(0, titles.y(), half, 5), "LEIA AS INSTRUÇÕES COM ATENÇÃO  ", {9, true}, Qt::AlignCenter);
    const double top = page.band(0).y();
    table.minimumRows = 32;
    const QSizeF left = page.table(QPointF(0, top), table);
    // The same table with a minimum of 3 fewer rows, which leaves room under it for its two rows
    // of boxes.
    table.minimumRows = 29;
    const QSizeF right = page.table(QPointF(half + 6, top), table);
    // Only the left table's height, plus 2, is claimed as a band; the right column's boxes are
    // placed from the right table's own height instead.
    page.band(left.height() + 2);

    // Under the left table: the totals boxes; beside them the instructions.
    const QRectF foot = page.band(page.remaining());
    const double bw = 17, bh = 9;
    const QStringList captions{"DATA PC", "TOTAL", "META", "R$ DO KIT", "VENDA", "PÁG.", "COMISS.", "NÃO RASURE"};
    const QStringList values{" / /", formatFloat("00", qt), "", formatFloat("#,##0.00", cost), "", "", "",
                             formatFloat("#,##0.00", sale)};
    // Two rows of four 17 x 9 boxes: box 5 (PÁG.) sits at x = 17, one row down at foot.y() + 9.
    // Captions and values pair by index, so TOTAL shows 42 and NÃO RASURE the sale total.
    for (int i = 0; i < captions.size(); ++i)
        page.captionBox(QRectF((i % 4) * bw, foot.y() + (i / 4) * bh, bw, bh), captions[i], values[i], {8, true});
    // Placed beside the eight boxes, from x = 4 * 17 + 2 = 70 to the column's edge, and two box
    // rows high.
    page.captionBox(QRectF(4 * bw + 2, foot.y(), half - 4 * bw - 2, 2 * bh), "INSTRUÇÕES",
                    "1. Confira cada peça ao receber o kit.\n2. Controle cada peça vedida.\n"
                    "3. Acompanhe e verifique a soma para confirmar o valor a pagar à Empresa.",
                    {6.5}, Qt::AlignLeft | Qt::AlignVCenter);

    // Under the right table.
    const double rx = half + 6, ry = top + right.height() + 2;
    // Three boxes per row, 30 and 35 wide plus the rest of the column, over a second row of mostly
    // blank boxes to write in.
    page.captionBox(QRectF(rx, ry, 30, bh), "TOTAL", formatFloat("00", qt), {8, true});
    page.captionBox(QRectF(rx + 30, ry, 35, bh), "R$ DO KIT", formatFloat("#,##0.00", cost), {8, true});
    page.captionBox(QRectF(rx + 65, ry, half - 65, bh), "NÃO RASURE", formatFloat("#,##0.00", sale), {8, true});
    page.captionBox(QRectF(rx, ry + bh, 30, bh), "COMISSÃO");
    page.captionBox(QRectF(rx + 30, ry + bh, 35, bh), "DATA  __/__/____", "Ass.", {7}, Qt::AlignLeft | Qt::AlignBottom);
    page.captionBox(QRectF(rx + 65, ry + bh, half - 65, bh), "PAGAR A EMP.");

    const QRectF footer = page.footer(4);
    page.line(footer.topLeft(), footer.topRight());
    page.text(footer, "Kit 07 - Viagem 1234 - LITORAL NORTE", {6}, Qt::AlignRight | Qt::AlignBottom);
    return report;
}
