/*
 * Builds the printouts for a trip's pads from database queries: numbered registration sheets as a
 * fixed-grid text document, and three banded reports (kit, contract, accounting sheet). The kit
 * report reads its list of pads first and adds each pad's pages through a callback as the report
 * asks for more. The contract and accounting sheets make all their pages at once. Shared helpers
 * open the kit-line query, split rows into sheets of kLinhasPorFolha and draw captioned boxes.
 * Each table's row sizing is set on the first sheet and kept for the later sheets, so every
 * sheet's rows match.
 */
#include "trips/PadPrints.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "report/Preview.h"

#include <QStringList>
#include <memory>

// ---------------------------------------------------------------- registration sheets

TextDocument fichasCadastro(const QString& rota, int first, int last)
{
    // At 8 lines per inch the 66 lines fill 8.25 inches, and 139 columns at 12 characters per inch
    // fill about 11.6 inches, which is why the page is landscape.
    TextPageSetup setup;
    setup.title = QStringLiteral("Impressão Kit");
    setup.lines = 66;
    setup.columns = 139;
    setup.linesPerInch = 8;
    setup.cpi = 12;
    setup.orientation = QPageLayout::Landscape;
    setup.marginMm = 5;
    setup.removeAccents = true;
    TextDocument doc(setup);

    const QStringList campos = {
        "CLIENTE.:________________________________________________________________________",
        "ENDEREÇO:________________________________________________________________________",
        "BAIRRO..:________________________________CIDADE..:_______________________UF:_____",
        "CEP.....:________________________________TEL.FIXO:_______________________________",
        "CPF.....:________________________________RG......:_______________________________",
        "DT.NASC.:________/_________/_____________LOCAL...:________________________________",
        "PAI.....:________________________________________________________________________",
        "MÃE.....:________________________________________________________________________",
        "PTO.REF.:________________________________________________________________________",
        "E-MAIL..:________________________________________________________________________",
    };

    // The sheets are made as the preview or the printer needs them: any range opens at once.
    auto numero = std::make_shared<qint64>(first);  // wide enough to pass the last number
    // Each call makes up to 20 sheets and moves the shared counter on, so the count survives
    // between calls. For example, first = 1 and last = 45 gives sheets 1–20 (More), then 21–40
    // (More), then 41–45, after which the counter is 46 and the call returns Done.
    doc.makePagesWith([rota, last, numero, campos](TextDocument& folhas) {
        const TextStyle titulo{15, true};
        const TextStyle linha{15, false};
        for (int feitas = 0; feitas < 20 && *numero <= last; ++feitas, ++*numero) {
            folhas.newPage();
            folhas.box(1, 1, 6, 66);
            folhas.print(2, 2, "ROTA..: " + rota, titulo);
            // The shared counter's current value is this sheet's kit number.
            folhas.print(5, 2, "Nº KIT: " + formatFloat(QStringLiteral("00"), *numero), titulo);
            folhas.print(2, 38, QStringLiteral("CÓDIGO VENDEDOR:___________________"), linha);
            folhas.print(5, 38, QStringLiteral("DATA ENTREGA...: ____/_____/_______"), linha);
            folhas.printCentred(10, 35, QStringLiteral("CADASTRO DA REVENDA"), {10, true});
            for (int i = 0; i < campos.size(); ++i)
                folhas.print(15 + 3 * i, 1, campos.at(i), linha);
        }
        // When first is already above last, the loop makes no sheet and the first call returns
        // Done, so the document has no pages.
        return *numero <= last ? TextDocument::Step::More : TextDocument::Step::Done;
    });
    // Only the first batch of up to 20 sheets is made here; the later batches come from later
    // buildMore calls.
    doc.buildMore();
    doc.finish();
    return doc;
}

// ---------------------------------------------------------------- shared pieces

namespace {

// One pattern, with thousands grouping and two decimals, shared by moeda and percentual.
const QString kMoeda = QStringLiteral("#,##0.00");

QString moeda(const QVariant& value) { return formatFloat(kMoeda, value.toDouble()); }

// The cost as a percentage of the price; a price of 0 gives no value, shown as 0,00 %.
QString percentual(const QVariant& value) { return formatFloat(kMoeda, value.isNull() ? 0.0 : value.toDouble()) + " %"; }

// The lines of the pads of a trip and kit, one row per product (block entry's line query).
QStringList linhasDoKit(bool comTotal)
{
    // With comTotal the extra total column is qt times prsugerido. The :codkit and :codlote
    // parameters are bound by abreLinhasDoKit, and the rows are grouped per product and ordered by
    // the section's table order.
    return {comTotal ? QStringLiteral("select cadprod.descricao, cadblocoitens.qt, cadblocoitens.punit, "
                                      "cadblocoitens.qt * cadblocoitens.prsugerido as total from cadblocoitens")
                     : QStringLiteral("select cadprod.descricao, cadblocoitens.qt, cadblocoitens.punit from cadblocoitens"),
        "inner join cadprod on cadblocoitens.codprod = cadprod.codprod",
        "inner join cadsecao on cadprod.codsecao = cadsecao.codsecao",
        "inner join cadbloco on cadblocoitens.codbloco = cadbloco.codbloco", "where cadbloco.codkit = :codkit",
        "and cadbloco.codlote = :codlote", "group by cadblocoitens.codprod", "order by cadsecao.OrdemTabela"};
}

// Returns what open returns; on false the caller gives up on its report.
bool abreLinhasDoKit(Dataset& ds, const PadListRow& row, bool comTotal)
{
    ds.setSql(linhasDoKit(comTotal));
    // Both keys are reduced to their digits before binding. The trip code of the row filters
    // cadbloco.codlote.
    ds.setParam(QStringLiteral("codkit"), SomenteNumeros(row.codkit));
    ds.setParam(QStringLiteral("codlote"), SomenteNumeros(row.codviagem));
    return ds.open();
}

// A text box with a caption, each placed as a separate text so the order of the texts is the
// order the form reads.
void caixa(BandedPage& page, double x, double y, double w, double h, const QString& caption, const QString& value = {})
{
    // The caption is always bold 8-point; the value defaults to empty, which leaves the box for
    // handwriting.
    page.captionBox(QRectF(x, y, w, h), caption, value, BandFont{8, true});
}

// The rows of a kit in sheets of up to kLinhasPorFolha (one sheet, maybe empty, at least).
QList<QList<QStringList>> emFolhas(const QList<QStringList>& rows)
{
    // For example, 130 rows give sheets of 60, 60 and 10. No rows give one empty sheet, so callers
    // can always read folhas.first() and draw at least one page.
    QList<QList<QStringList>> folhas;
    for (qsizetype i = 0; i < rows.size(); i += kLinhasPorFolha)
        folhas << rows.mid(i, kLinhasPorFolha);
    if (folhas.isEmpty())
        folhas << QList<QStringList>();
    return folhas;
}

// One sheet of a pad's kit report; its boxes when `totais` holds the pad's totals (the last sheet).
void folhaDoKit(BandedPage& page, BandTable tabela, int linhasPorFolha, const QString& fantasia, const Dataset* totais);

}  // namespace

// ---------------------------------------------------------------- kit

TfrmRelKit::TfrmRelKit(const PadListRow& row)
    : row_(row)
{
}

// The company's fantasia name is read once, or left empty when cadempresa has no rows, and is
// handed to every pad's page.
std::optional<BandedReport> TfrmRelKit::start()
{
    Dataset empresa;
    empresa.setSql(QStringLiteral("select * from cadempresa"));
    if (!empresa.open())
        return std::nullopt;
    const QString fantasia = empresa.isEmpty() ? QString() : empresa.text(QStringLiteral("fantasia"));

    // One page per pad of the trip and kit, in the order they were made; the list is read now,
    // each pad's lines when its page is made.
    auto blocos = std::make_shared<Dataset>();
    // The dataset is shared by pointer so the callback keeps its cursor between calls.
    blocos->setSql(QStringList{"select codbloco from cadbloco where codviagem = " + SomenteNumeros(row_.codviagem),
        "and codkit = " + SomenteNumeros(row_.codkit), "order by codbloco"});
    if (!blocos->open())
        return std::nullopt;
    blocos->first();

    BandedReport report(QStringLiteral("Kit"), QPageLayout::Landscape, 8);
    // Each call adds one pad's pages. It returns Done when no pad is left (at once when the trip
    // and kit have no pads), Failed when that pad's queries fail, and More otherwise. Capturing a
    // copy of *this lets the report outlive this object.
    report.makePagesWith([self = *this, blocos, fantasia](BandedReport& sheet) {
        if (blocos->eof())
            return BandedReport::Step::Done;
        if (!self.addPad(sheet, blocos->text(QStringLiteral("codbloco")), fantasia))
            return BandedReport::Step::Failed;
        blocos->next();
        return blocos->eof() ? BandedReport::Step::Done : BandedReport::Step::More;
    });
    // The first pad is made now, and a failure there returns nothing instead of an empty report.
    report.buildMore();
    if (report.buildFailed())
        return std::nullopt;
    return report;
}

// Starts the report, then makes every remaining pad; a false from buildAll discards the report.
std::optional<BandedReport> TfrmRelKit::build()
{
    std::optional<BandedReport> report = start();
    if (!report || !report->buildAll())
        return std::nullopt;
    return report;
}

bool TfrmRelKit::addPad(BandedReport& report, const QString& codbloco, const QString& fantasia) const
{
    const QString code = SomenteNumeros(codbloco);
    Dataset bloco;
    bloco.setSql("select * from cadbloco where codbloco = " + code);
    if (!bloco.open())
        return false;

    Dataset linhas;
    // The comissao column is the cost as a percentage of the price. For example, cost 12 and price
    // 30 give 12 × 100 / 30 = 40, shown as "40,00 %".
    linhas.setSql(QStringList{
        "select cadblocoitens.codblocoitens, cadprod.descricao , cadblocoitens.qt, cadprod.pcusto as vlcusto,",
        "(cadblocoitens.qt * cadprod.pcusto) TotMS, cadblocoitens.qtvendido , (cadblocoitens.qtvendido * "
        "cadprod.pcusto) pagarMS,",
        "cadblocoitens.punit as vlvenda,cadblocoitens.codbloco,(cadprod.pcusto * 100)/cadblocoitens.punit as comissao "
        "FROM cadblocoitens",
        "inner join cadprod on cadblocoitens.codprod = cadprod.codprod", "where codbloco  = " + code,
        "group by cadblocoitens.codprod", "order by cadprod.descricao,cadblocoitens.punit"});
    if (!linhas.open())
        return false;

    Dataset totais;
    totais.setSql(QStringList{"select count(*),  sum(cadblocoitens.qt) qt ,sum(cadprod.pcusto) vlcusto,",
        "sum((cadblocoitens.qt * cadprod.pcusto)) TotMS, sum(cadblocoitens.qtvendido) qtVendida,",
        "sum((cadblocoitens.qtvendido * cadprod.pcusto)) pagarMS,  sum( cadblocoitens.qt*cadblocoitens.punit)",
        "vlVenda FROM cadblocoitens", "inner join cadprod on cadblocoitens.codprod = cadprod.codprod",
        "where codbloco = " + code});
    if (!totais.open())
        return false;

    BandTable tabela;
    tabela.rowHeight = 3.9;
    // The first column, headed CÓDIGO, holds the product description. The widths add up to 133.
    tabela.columns = {{QStringLiteral("CÓDIGO"), 43, Qt::AlignHCenter}, {QStringLiteral("QTDE."), 10, Qt::AlignHCenter},
        {QStringLiteral("R$ CUSTO"), 15, Qt::AlignRight}, {QStringLiteral("TOTAL"), 16, Qt::AlignRight},
        {QStringLiteral("PR. VENDA"), 16, Qt::AlignRight}, {QStringLiteral("PG."), 15, Qt::AlignRight},
        {QStringLiteral("% VENDA"), 18, Qt::AlignHCenter}};
    // The PG. column is the quantity sold times the cost, taken from pagarMS.
    for (linhas.first(); !linhas.eof(); linhas.next())
        tabela.rows << QStringList{linhas.text(QStringLiteral("descricao")),
            formatFloat(QStringLiteral("00"), linhas.value(QStringLiteral("qt")).toDouble()),
            moeda(linhas.value(QStringLiteral("vlcusto"))), moeda(linhas.value(QStringLiteral("TotMS"))),
            moeda(linhas.value(QStringLiteral("vlvenda"))), moeda(linhas.value(QStringLiteral("pagarMS"))),
            percentual(linhas.value(QStringLiteral("comissao")))};

    // A pad is one sheet up to kLinhasPorFolha lines (lower rows and smaller type when it has many);
    // a longer pad goes on over more sheets with the same headings, its boxes on the last.
    const QList<QList<QStringList>> folhas = emFolhas(tabela.rows);
    // The first sheet's row count, which is min(lines, 60). For example, 75 lines give 60 on both
    // sheets and 20 lines give 20, so every sheet of the pad gets the same box height and row
    // sizing.
    const int linhasPorFolha = int(folhas.first().size());
    for (int f = 0; f < folhas.size(); ++f) {
        BandedPage& page = report.addPage();
        tabela.rows = folhas.at(f);
        // Only the last sheet receives the totals; the others get nullptr and stop after their
        // tables.
        folhaDoKit(page, tabela, linhasPorFolha, fantasia, f + 1 == folhas.size() ? &totais : nullptr);
    }
    return true;
}

namespace {

// The table is taken by value, so the shrinking and minimum rows set here apply to this sheet's
// copy only.
void folhaDoKit(BandedPage& page, BandTable tabela, int linhasPorFolha, const QString& fantasia, const Dataset* totais)
{
    constexpr int kLinhasEsquerda = TfrmRelKit::kLinhasEsquerda;
    constexpr int kLinhasDireita = TfrmRelKit::kLinhasDireita;
    // Half the area width splits the sheet into the left and right copies of the table.
    const double largura = page.area().width();
    const double metade = largura / 2;

    // A 15-high top band: the company name and the warning share its first 5, the due-date line
    // starts at 5, and the motto at 9.5.
    const QRectF topo = page.band(15);
    page.text(QRectF(0, topo.y(), metade, 5), fantasia, BandFont{12, true});
    page.text(QRectF(0, topo.y() + 5, largura, 4),
              QStringLiteral("VENCIMENTO:_________ DE ________ DE ______________ Local_________________________________"),
              BandFont{8, false});
    page.text(QRectF(0, topo.y() + 9.5, metade, 4),
              QStringLiteral("\"QUEM É CORRETO NUNCA FRACASSARÁ E SERÁ LEMBRADO PRA SEMPRE\" SL112;06"),
              BandFont{8, true});
    page.text(QRectF(metade, topo.y(), metade, 5),
              QStringLiteral("   ATENÇÃO BRINDES ENTREGUES SEM ASSINATURA DA CLIENTE SERÃO DESCONTADOS"),
              BandFont{8, true});

    const QRectF titulos = page.band(4);
    page.text(QRectF(0, titulos.y(), metade, 4), QStringLiteral("LEIA AS INSTRUÇÕES COM ATENÇÃO  "), BandFont{9, true},
              Qt::AlignHCenter | Qt::AlignVCenter);

    // The boxes under the right table take five rows: lower ones when the tables are long. Every
    // sheet of the pad keeps the room, so its rows are alike on all of them.
    const double h = linhasPorFolha > kLinhasEsquerda ? 6 : 7;
    const double topoTabelas = titulos.bottom() + 0.5;
    // The table's rows are fitted into the height left after the table top, a 1-unit gap and five
    // rows of boxes (35 when h is 7). The row count is at least 32, so the left table's ruled
    // minimum fits too.
    tabela.shrinkTo(page.area().height() - topoTabelas - 1 - 5 * h, std::max(linhasPorFolha, kLinhasEsquerda));
    BandTable esquerda = tabela;
    // Short pads still get 32 ruled rows on the left and 29 on the right.
    esquerda.minimumRows = kLinhasEsquerda;
    const QSizeF tamEsquerda = page.table(QPointF(0, topoTabelas), esquerda);
    BandTable direita = tabela;
    direita.minimumRows = kLinhasDireita;
    const double xDireita = metade + 2;
    // The right table starts 2 units past the middle. The sizes returned for both tables place the
    // boxes under each one.
    const QSizeF tamDireita = page.table(QPointF(xDireita, topoTabelas), direita);
    if (!totais)
        return;

    const QString qtTotal = formatFloat(QStringLiteral("00"), totais->value(QStringLiteral("qt")).toDouble());
    const QString custoTotal = moeda(totais->value(QStringLiteral("TotMS")));
    const QString vendaTotal = moeda(totais->value(QStringLiteral("vlVenda")));

    // Under the left table: the totals boxes, and the instructions beside them.
    const double y = topoTabelas + tamEsquerda.height() + 1;
    // The left boxes form a grid of three rows of h, ending at x = 50.
    caixa(page, 0, y, 16, h, QStringLiteral("DATA PC"), QStringLiteral(" / /"));
    caixa(page, 16, y, 14, h, QStringLiteral("TOTAL"));
    caixa(page, 0, y + h, 16, h, QStringLiteral("META"));
    caixa(page, 16, y + h, 14, h, {}, qtTotal);
    caixa(page, 30, y, 20, h, QStringLiteral("R$ DO KIT"));
    caixa(page, 0, y + 2 * h, 10, h, QStringLiteral("VENDA"));
    caixa(page, 10, y + 2 * h, 10, h, QStringLiteral("PÁG."));
    caixa(page, 20, y + 2 * h, 10, h, QStringLiteral("COMISS."));
    caixa(page, 30, y + h, 20, h, {}, custoTotal);
    caixa(page, 30, y + 2 * h, 20, h, QStringLiteral("NÃO RASURE"), vendaTotal);

    const QStringList instrucoes = {
        "INSTRUÇÕES",
        "1. Confira cada peça ao receber o kit.",
        "2. Controle cada peça vedida.",
        "3. Acompanhe e corrija a Conferência a prestação de contas com o representante, peça por peça.",
        "4. Acompanhe e verifique a soma para confirmar o valor a pagar à Empresa.",
        "5. Assine ao lado o valor pago e anote para não esquecer quanto você pagou.",
        "6. Verifique a promoção do ciclo e cobre ao representante, de acordo com o regulamento.",
        "7. Ao ganhar brinde, assine o recibo da Empresa.",
        "8. Não aceitamos venda ao representante para descontar na prestação de contas.",
        "9. Qualquer dúvida ligue imediatamento para a fábrica.",
    };
    // One unit to the right of the left boxes, which end at 30 + 20 = 50.
    const double xInstr = 51;
    // Beside the boxes and under them as far as the sheet goes (the left table is the longer).
    const double hInstr = std::min(5 * h, page.area().height() - y);
    page.frame(QRectF(xInstr, y, metade - xInstr, hInstr));
    // All nine instructions must show: the type shrinks until they fit the box.
    const QRectF caixaInstr(xInstr + 1, y, metade - xInstr - 2, hInstr);
    const QString textoInstr = instrucoes.join('\n');
    page.text(caixaInstr, textoInstr, BandedPage::fitting(textoInstr, BandFont{5.5, false}, caixaInstr.size()),
              Qt::AlignLeft | Qt::AlignTop, true);

    // Under the right table: its totals, then the boxes the company and the customer fill in.
    const double yd = topoTabelas + tamDireita.height() + 1;
    // The right side's width is split into three equal columns. The five box rows, yd to y5, use
    // exactly the 5 × h kept free by shrinkTo.
    const double wd = largura - xDireita;
    const double col = wd / 3;
    caixa(page, xDireita, yd, col, h, QStringLiteral("TOTAL"), qtTotal);
    caixa(page, xDireita + col, yd, col, h, QStringLiteral("R$ DO KIT"), custoTotal);
    caixa(page, xDireita + 2 * col, yd, col, h, QStringLiteral("NÃO RASURE"), vendaTotal);
    const double y2 = yd + h;
    caixa(page, xDireita, y2, col, h, QStringLiteral("COMISSÃO"));
    caixa(page, xDireita + col, y2, col, h, QStringLiteral("DATA  __/__/____"));
    caixa(page, xDireita + 2 * col, y2, col, h, QStringLiteral("Ass."));
    const double y3 = y2 + h;
    caixa(page, xDireita, y3, col, h, QStringLiteral("PAGAR A EMP."));
    caixa(page, xDireita + col, y3, col, h, QStringLiteral("DATA  __/__/____"));
    caixa(page, xDireita + 2 * col, y3, col, h, QStringLiteral("Ass."));
    const double y4 = y3 + h;
    caixa(page, xDireita, y4, col, h, QStringLiteral("PAGO"));
    caixa(page, xDireita + col, y4, col, h, QStringLiteral("Ass."));
    caixa(page, xDireita + 2 * col, y4, col, h, QStringLiteral("Ass."));
    const double y5 = y4 + h;
    caixa(page, xDireita, y5, col, h, QStringLiteral("TROCA"));
    caixa(page, xDireita + col, y5, col, h, QStringLiteral("Estou enviando as peças acima para troca"));
    caixa(page, xDireita + 2 * col, y5, col, h, QStringLiteral("Ass."));
}
}  // namespace

// Only the first pad exists when close is called; the others are made as the report asks for them.
bool TfrmRelKit::preview()
{
    auto report = start();
    if (!report)
        return false;
    report->close();
    return true;
}

// ---------------------------------------------------------------- contract

TfrmContratoBrutos::TfrmContratoBrutos(const PadListRow& row)
    : row_(row)
{
}

// The customer copy of the kit's lines. It fails only when the line query cannot be opened.
std::optional<BandedReport> TfrmContratoBrutos::build()
{
    Dataset linhas;
    if (!abreLinhasDoKit(linhas, row_, true))
        return std::nullopt;

    BandTable tabela;
    tabela.rowHeight = 4.5;
    for (linhas.first(); !linhas.eof(); linhas.next())
        tabela.rows << QStringList{linhas.text(QStringLiteral("descricao")),
            formatFloat(QStringLiteral("0"), linhas.value(QStringLiteral("qt")).toDouble()),
            formatMoney(linhas.value(QStringLiteral("punit")).toDouble()),
            formatMoney(linhas.value(QStringLiteral("total")).toDouble())};
    const QList<QList<QStringList>> folhas = emFolhas(tabela.rows);

    BandedReport report(QStringLiteral("Impressão Contrato"), QPageLayout::Portrait, 10);
    const double w = report.area().width();
    // The description takes w − 75, and the other columns are 20 + 27 + 28 = 75, so the four
    // columns fill the width.
    tabela.columns = {{QStringLiteral("DESCRIÇÃO"), w - 75, Qt::AlignLeft}, {QStringLiteral("QTDE"), 20, Qt::AlignHCenter},
        {QStringLiteral("VL. UNIT."), 27, Qt::AlignRight}, {QStringLiteral("TOTAL"), 28, Qt::AlignRight}};
    for (int f = 0; f < folhas.size(); ++f) {
        BandedPage& page = report.addPage();
        // The value boxes and the customer form are filled once: a second sheet carries the route,
        // the kit and the table's headings.
        if (f == 0) {
            // Five value boxes, each w/5 wide and 10 high.
            QRectF b = page.band(10);
            const QStringList caixas = {"VENDIDO R$", "COMISSÃO %", "A PAGAR R$", "POR CONTA", "REPASSE"};
            for (int i = 0; i < caixas.size(); ++i)
                caixa(page, i * w / caixas.size(), b.y(), w / caixas.size(), 10, caixas.at(i));

            // An empty 2-high band that spaces the value boxes from the form.
            page.band(2);
            b = page.band(6);
            page.text(b, QStringLiteral("FICHA"), BandFont{10, true}, Qt::AlignHCenter | Qt::AlignVCenter);
            const QStringList ficha = {
                "NOME:____________________________________________________________________________________",
                "RUA:_____________________________________________________________________ Nº:___________",
                "BAIRRO:______________________________ CIDADE:______________________________ UF:_____",
                "CPF:____________________________ RG:________________________ NASC.:_____/_____/_________",
                "FONE:(TVCO)______________________ (TVCO)______________________ V. ANTERIOR:______________",
                "OBSERVAÇÃO:______________________________________ VENDEDOR:______________________________",
            };
            // Each form line gets its own 6-high band.
            for (const QString& linha : ficha)
                page.text(page.band(6), linha, BandFont{9, false});
            page.band(2);
        }
        // Printed on every sheet, so later sheets still show which route and kit they belong to.
        page.text(page.band(5), "ROTA: " + row_.rota, BandFont{9, true});
        page.text(page.band(5), "KIT: " + row_.descricao, BandFont{9, true});
        page.text(page.band(5), QStringLiteral("FICHA VENDEDOR Nº:_________________________"), BandFont{9, true});
        page.band(2);
        // Rows of the first sheet's height on every sheet.
        if (f == 0)
            tabela.shrinkTo(page.remaining(), int(folhas.first().size()));
        tabela.rows = folhas.at(f);
        // band(0) takes no height and only gives the current position, where the table is drawn.
        page.table(page.band(0).topLeft(), tabela);
    }
    return report;
}

bool TfrmContratoBrutos::preview()
{
    auto report = build();
    if (!report)
        return false;
    report->close();
    return true;
}

// ---------------------------------------------------------------- accounting sheet

TfrmPrestacaoContas::TfrmPrestacaoContas(const PadListRow& row)
    : row_(row)
{
}

// Exactly 53 gives the 53-piece title. Any other count, including the 0 used when the kit is not
// found, gives the 73-piece title.
QString TfrmPrestacaoContas::titulo(int qtitens)
{
    return qtitens == 53 ? QStringLiteral("PRESTAÇÃO DE CONTAS PANO DE 53 PEÇAS")
                         : QStringLiteral("PRESTAÇÃO DE CONTAS PANO DE 73 PEÇAS");
}

std::optional<BandedReport> TfrmPrestacaoContas::build()
{
    Dataset kit;
    kit.setSql("select * from cadkit where codkit = " + SomenteNumeros(row_.codkit));
    if (!kit.open())
        return std::nullopt;
    // Stays 0 when the kit row is missing.
    const int qtitens = kit.isEmpty() ? 0 : kit.value(QStringLiteral("qtitens")).toInt();

    Dataset linhas;
    if (!abreLinhasDoKit(linhas, row_, false))
        return std::nullopt;

    BandedReport report(QStringLiteral("Prestação de Contas"), QPageLayout::Portrait, 10);
    const double w = report.area().width();
    BandTable tabela;
    tabela.rowHeight = 4.2;
    tabela.font = BandFont{7, false};
    tabela.titleFont = BandFont{7, true};
    // The description takes w − 115, and the seven other columns are 12 + 14 + 19 + 19 + 17 + 17 +
    // 17 = 115.
    tabela.columns = {{QStringLiteral("DESCRIÇÃO"), w - 115, Qt::AlignLeft}, {QStringLiteral("QTDE"), 12, Qt::AlignHCenter},
        {QStringLiteral("Q. VEND"), 14, Qt::AlignHCenter}, {QStringLiteral("VL. UNIT"), 19, Qt::AlignRight},
        {QStringLiteral("TOTAL"), 19, Qt::AlignRight}, {QStringLiteral("Q. DEVOL"), 17, Qt::AlignHCenter},
        {QStringLiteral("Q. TROCA"), 17, Qt::AlignHCenter}, {QStringLiteral("OUTROS"), 17, Qt::AlignHCenter}};
    // Only the description, quantity and unit price are printed. Sold, total, returned, exchanged
    // and other are left blank for handwriting.
    for (linhas.first(); !linhas.eof(); linhas.next())
        tabela.rows << QStringList{linhas.text(QStringLiteral("descricao")),
            formatFloat(QStringLiteral("0"), linhas.value(QStringLiteral("qt")).toDouble()), QString(),
            formatMoney(linhas.value(QStringLiteral("punit")).toDouble()), QString(), QString(), QString(), QString()};
    const QList<QList<QStringList>> folhas = emFolhas(tabela.rows);

    // Every sheet has the title, the header boxes and the table's headings; the foot boxes come
    // once, on the last, and every sheet keeps their room so the rows are alike on all of them.
    const double h = 8;
    // Three foot rows of 8 plus 1 give 25 units kept free under the table.
    const double pe = 3 * h + 1;
    for (int f = 0; f < folhas.size(); ++f) {
        BandedPage& page = report.addPage();
        page.text(page.band(8), titulo(qtitens), BandFont{12, true}, Qt::AlignHCenter | Qt::AlignVCenter);
        const QStringList cabecalho = {"Nº DA FICHA", "FATURA", "SUPERVISOR", "DATA DA ENTREGA", "VENDEDOR",
            "USO EXCLUSIVO DA EMPRESA"};
        // Six captions, two per 7-high band, so three bands. Each half has a 35-wide caption frame
        // and a value frame of w/2 − 37, leaving 2 units at the end of each half.
        for (int i = 0; i < cabecalho.size(); i += 2) {
            const QRectF b = page.band(7);
            for (int j = 0; j < 2; ++j) {
                const double x = j * w / 2;
                page.frame(QRectF(x, b.y(), 35, 7));
                page.text(QRectF(x + 1, b.y(), 33, 7), cabecalho.at(i + j), BandFont{7, true});
                page.frame(QRectF(x + 35, b.y(), w / 2 - 37, 7));
            }
        }
        page.band(2);
        // Sized once, on the first sheet, with its row count and the foot's room taken off. The
        // later sheets reuse that sizing.
        if (f == 0)
            tabela.shrinkTo(page.remaining() - pe, int(folhas.first().size()));
        tabela.rows = folhas.at(f);
        page.table(page.band(0).topLeft(), tabela);
        // Sheets before the last end after their table.
        if (f + 1 < folhas.size())
            continue;

        // The foot: the totals boxes, the customer and three payment trios.
        QRectF r = page.footer(h);
        // Three groups, each w/3 wide, each split into three boxes of w/9.
        for (int i = 0; i < 3; ++i) {
            caixa(page, i * w / 3, r.y(), w / 9, h, QStringLiteral("PAGO P/ CONTA"));
            caixa(page, i * w / 3 + w / 9, r.y(), w / 9, h, QStringLiteral("REPASSE"));
            caixa(page, i * w / 3 + 2 * w / 9, r.y(), w / 9, h, QStringLiteral("DATA"));
        }
        r = page.footer(h);
        // The customer row is split into thirds.
        caixa(page, 0, r.y(), w / 3, h, QStringLiteral("NÚMERAÇÃO CLIENTE:"));
        caixa(page, w / 3, r.y(), w / 3, h, QStringLiteral("CLIENTE:"));
        caixa(page, 2 * w / 3, r.y(), w / 3, h, QStringLiteral("CIDADE:"));
        r = page.footer(h);
        // Five totals boxes, each w/5 wide.
        const QStringList totais = {"TOTAL", "COMISSÃO", "A PAGAR", "PGTO/CONTA", "REPASSE"};
        for (int i = 0; i < totais.size(); ++i)
            caixa(page, i * w / totais.size(), r.y(), w / totais.size(), h, totais.at(i));
    }
    return report;
}

// Builds every page first; returns false only when a query failed.
bool TfrmPrestacaoContas::preview()
{
    auto report = build();
    if (!report)
        return false;
    report->close();
    return true;
}
