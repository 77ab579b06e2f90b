// The pad printouts started from block entry: the numbered registration sheets and their
// dot-matrix bytes, the kit pages with their two ruled tables, and the contract and accounting
// sheets grouped by product.

#include "kits_fixture.h"

#include "report/BandedReport.h"
#include "report/EscP.h"
#include "report/Preview.h"
#include "report/TextDocument.h"
#include "trips/PadPrints.h"
#include "trips/TfrmLancBloco.h"

#include <QAbstractItemView>
#include <algorithm>
#include <QSpinBox>
#include <functional>
#include <optional>

namespace {

// Adds to the kit fixture a company name, two sections, three products with costs, one trip and
// the kit "KIT CAMA": 2 LENCOL at 50.00, 3 TOALHA at 40.00 and 1 BRINDE at 0. The numbers checked
// below follow from these values.
class PadPrints : public KitsAndPads {
protected:
    void SetUp() override
    {
        KitsAndPads::SetUp();
        // The company table holds exactly one row, and the kit page is checked to open with its
        // name.
        database().exec("delete from cadempresa");
        database().exec("insert into cadempresa (fantasia) values ('TECIDOS DO NORTE')");
        // LENCOL is in the section with table order 1 and TOALHA in order 2, so the contract lists
        // LENCOL first.
        const int cama = addSection(1);
        const int banho = addSection(2);
        toalha = addProduct("TOALHA", "T1", "24.90", banho);
        lencol = addProduct("LENCOL", "L1", "39.90", cama);
        brinde = addProduct("BRINDE", "B1", "0", banho);
        // These costs feed the kit page: 2 × 12.50 + 3 × 20 + 1 × 3 = 88. The sale total is 2 × 50
        // + 3 × 40 + 0 = 220.
        database().exec(QString("update cadprod set pcusto = 20 where codprod = %1").arg(toalha));
        database().exec(QString("update cadprod set pcusto = 12.5 where codprod = %1").arg(lencol));
        database().exec(QString("update cadprod set pcusto = 3 where codprod = %1").arg(brinde));
        // Each brace fills codprod, qt, punit and sugestao in that order. BRINDE's punit "0" gives
        // the zero-price line.
        kit = addKit("KIT CAMA", {{lencol, "2", "50.00", "55.00"}, {toalha, "3", "40.00", "44.00"}, {brinde, "1", "0"}});
        trip = addTrip();
    }

    // Block entry makes `n` pads of the kit for the trip.
    void makePads(int n)
    {
        // Drives block entry as a user would: new, trip, kit, quantity, insert, process. The
        // screen stays open so later tests can click its print buttons.
        ScreenDriver& s = show(new TfrmLancBloco);
        s.click("btnNovo");
        s.type("edtCodViagem", QString::number(trip));
        s.type("edtCodKit", QString::number(kit));
        s.find<QSpinBox>("edtQtdeKits")->setValue(n);
        s.click("btnInserir");
        s.click("btnProcessar");
        auto* grid = s.find<QAbstractItemView>("grdBlocos");
        // The first row of the pad grid is made current so the print buttons act on it.
        grid->setCurrentIndex(grid->model()->index(0, 0));
    }

    // The fourth value, "LITORAL", is checked in the contract as "ROTA: LITORAL".
    PadListRow row() const { return {QString::number(trip), QString::number(kit), "KIT CAMA", "LITORAL"}; }

    // Counts Line items with no height. Those starting at x 0 belong to the left table, and all
    // others to the right.
    static int horizontalRules(const BandedPage& page, bool left)
    {
        int n = 0;
        for (const BandItem& item : page.items())
            if (item.kind == BandItem::Kind::Line && item.rect.top() == item.rect.bottom()
                && (item.rect.left() == 0) == left)
                ++n;
        return n;
    }

    int toalha = 0, lencol = 0, brinde = 0, kit = 0, trip = 0;
};

}  // namespace

TEST_F(PadPrints, Part2SheetsAreNumberedFromTheFirstToTheLastAsked)
{
    database().exec("insert into cadparametos (codfilial, modelimpressao) values (1, 1)");
    makePads(2);
    // While the guard lives, each preview is recorded and read back through capture.
    Preview::Capture::Guard capture;

    const struct {
        QString first, last;
        QStringList numbers;
    } cases[] = {{"5", "5", {"Nº KIT: 05"}}, {"9", "11", {"Nº KIT: 09", "Nº KIT: 10", "Nº KIT: 11"}}};
    for (const auto& c : cases) {
        messages->answerInput(c.first);
        messages->answerInput(c.last);
        driver->click("btnImprimirParte2");
        const TextDocument* doc = capture->lastText();
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(doc->buildAll());
        EXPECT_EQ(doc->title(), "Impressão Kit");
        EXPECT_EQ(doc->setup().lines, 66);
        EXPECT_EQ(doc->setup().columns, 139);
        ASSERT_EQ(doc->pageCount(), c.numbers.size());
        for (int p = 0; p < doc->pageCount(); ++p) {
            const QList<TextRun> runs = doc->page(p).runsOn(5);
            ASSERT_FALSE(runs.isEmpty());
            EXPECT_EQ(runs.first().text, c.numbers.at(p));
            EXPECT_EQ(runs.first().style.cpi, 15);
            EXPECT_TRUE(runs.first().style.bold);
        }
        EXPECT_TRUE(doc->page(0).lineText(36).contains("MAE.....:___"));
    }
    // Each click yields one preview, so two cases give 2.
    EXPECT_EQ(capture->count(), 2);
}

TEST_F(PadPrints, Part2MakesSheetsAsNeededAndAsksBeforeAReamOfThem)
{
    database().exec("insert into cadparametos (codfilial, modelimpressao) values (1, 1)");
    makePads(1);
    Preview::Capture::Guard capture;
    const struct {
        QString first, last;
        std::optional<Messages::Button> answer;  // to the question, when there is one
        bool shown;
    } cases[] = {{"1", "300", std::nullopt, true}, {"1", "301", Messages::Button::No, false},
                 {"1", "999999", Messages::Button::Yes, true}};
    for (const auto& c : cases) {
        // Cleared so the filter below counts only this case's messages.
        messages->clear();
        messages->answerInput(c.first);
        messages->answerInput(c.last);
        if (c.answer)
            messages->answer(*c.answer);
        const int before = capture->count();
        driver->click("btnImprimirParte2");
        // The question names the sheet count. With 1 as the first number, that count equals the
        // last number.
        const QStringList asked = messages->texts().filter(c.last + " fichas de cadastro");
        EXPECT_EQ(asked.size(), c.answer ? 1 : 0) << c.last.toStdString();
        EXPECT_EQ(capture->count(), before + (c.shown ? 1 : 0)) << c.last.toStdString();
    }
    // A million sheets open on the first ones; the rest are made when asked for.
    const TextDocument* doc = capture->lastText();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->isComplete());
    EXPECT_LT(doc->pageCount(), 100);
    ASSERT_TRUE(doc->buildTo(499));
    EXPECT_EQ(doc->page(499).runsOn(5).first().text, "Nº KIT: 500");
    EXPECT_TRUE(messages->allAnswersUsed());
}

TEST_F(PadPrints, Part2PageAsEscPBytes)
{
    // The sheets are built straight from route "SERTÃO" and numbers 5 to 6, without any screen:
    // two pages.
    const TextDocument doc = fichasCadastro("SERTÃO", 5, 6);
    const QByteArray bytes = EscP::encode(doc);
    // The literal is split so each hex escape ends before the next character, which would
    // otherwise be read as a further hex digit.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\x1b@\x1b" "0\x1b" "C\x42", 7))) << "reset, 1/8\" lines, 66 lines";
    EXPECT_TRUE(bytes.contains("\x1bg")) << "15 cpi";
    // One form feed ends each of the two pages.
    EXPECT_EQ(bytes.count('\f'), 2);
    EXPECT_TRUE(bytes.endsWith('\f'));
    // Accented letters go out plain (positions are binary, so only the texts are looked at).
    for (const char* plain : {"ROTA..: SERTAO", "No KIT: 05", "No KIT: 06", "CODIGO VENDEDOR:", "ENDERECO:___", "MAE.....:___"})
        EXPECT_TRUE(bytes.contains(plain)) << plain;
}

TEST_F(PadPrints, KitPagePerPadWithBothTablesCompletedAndAZeroPrice)
{
    makePads(3);
    const std::optional<BandedReport> report = TfrmRelKit(row()).build();
    ASSERT_TRUE(report);
    ASSERT_EQ(report->pageCount(), 3);
    const BandedPage& page = report->pages().first();
    const QStringList texts = page.texts();
    EXPECT_EQ(texts.first(), "TECIDOS DO NORTE");
    EXPECT_EQ(texts.count("LENCOL"), 2) << "the lines in both halves";
    // LENCOL: 2 x 12,50 = 25,00; cost 12,50 of 50,00 = 25 %
    EXPECT_TRUE(texts.contains("25,00 %"));
    EXPECT_TRUE(texts.contains("0,00 %")) << "a price of 0 has no percentage";
    EXPECT_TRUE(texts.contains("06")) << "total quantity";
    EXPECT_TRUE(texts.contains("88,00")) << "cost total: 25 + 60 + 3";
    EXPECT_TRUE(texts.contains("220,00")) << "sale total: 100 + 120 + 0";
    // With only three kit lines, each table still draws the full number of rules given by the
    // class constants.
    EXPECT_EQ(horizontalRules(page, true), TfrmRelKit::kLinhasEsquerda);
    EXPECT_EQ(horizontalRules(page, false), TfrmRelKit::kLinhasDireita);

    // Every instruction fits its box, the ninth included.
    const auto instrucoes = std::find_if(page.items().cbegin(), page.items().cend(),
                                         [](const BandItem& i) { return i.text.startsWith("INSTRUÇÕES"); });
    ASSERT_NE(instrucoes, page.items().cend());
    EXPECT_TRUE(instrucoes->text.contains("9. Qualquer dúvida ligue imediatamento para a fábrica."));
    // The instructions box must hold its text once it is wrapped to the box width in its own font.
    EXPECT_LE(BandedPage::wrappedHeight(instrucoes->text, instrucoes->font, instrucoes->rect.width()),
              instrucoes->rect.height());
}

TEST_F(PadPrints, KitPadWithMoreLinesThanRowsGetsThemAll)
{
    QList<Line> lines;
    for (int i = 0; i < 35; ++i)
        lines << Line{addProduct(QString("PRODUTO %1").arg(i, 2, 10, QChar('0')), "X", "10", 1), "1", "10.00"};
    kit = addKit("KIT GRANDE", lines);
    makePads(1);
    const std::optional<BandedReport> report = TfrmRelKit(row()).build();
    ASSERT_TRUE(report);
    ASSERT_EQ(report->pageCount(), 1);
    const BandedPage& page = report->pages().first();
    EXPECT_EQ(horizontalRules(page, true), 35);
    EXPECT_EQ(horizontalRules(page, false), 35);
    EXPECT_EQ(page.texts().count("PRODUTO 34"), 2);
}

// Each layout of a pad at 1, 38, 53 and 61 lines: up to 60 lines on one sheet, everything inside
// the printable area in type still legible; a longer kit on a second sheet with the same headings,
// the boxes and totals once, on the last sheet.
TEST_F(PadPrints, EveryLayoutFitsItsSheetsUpTo60LinesEach)
{
    // timesEachLine is how often each kit line's text appears across the sheets: twice on the kit
    // page and once on the others.
    struct Layout {
        const char* name;
        std::function<std::optional<BandedReport>(const PadListRow&)> build;
        QString heading;  // on every sheet
        QString foot;     // on the last sheet only
        int timesEachLine;
    };
    const Layout layouts[] = {
        {"kit", [](const PadListRow& r) { return TfrmRelKit(r).build(); }, "LEIA AS INSTRUÇÕES COM ATENÇÃO  ",
         "NÃO RASURE", 2},
        {"contract", [](const PadListRow& r) { return TfrmContratoBrutos(r).build(); }, "ROTA: LITORAL", "VENDIDO R$", 1},
        {"accounting", [](const PadListRow& r) { return TfrmPrestacaoContas(r).build(); }, "DATA DA ENTREGA",
         "PGTO/CONTA", 1},
    };
    const int secao = addSection(3);
    // The counter keeps product names unique across all four kits, from "ITEM 001" upward.
    int produto = 0;
    for (const int lines : {1, 38, 53, 61}) {
        QList<Line> itens;
        for (int i = 0; i < lines; ++i)
            itens << Line{addProduct(QString("ITEM %1 DE UM KIT BEM GRANDE").arg(++produto, 3, 10, QChar('0')), "X", "10",
                                     secao), "1", "10.00"};
        kit = addKit(QString("KIT DE %1").arg(lines), itens);
        // Each kit gets a new pad on the same trip. The block entry screen is reopened, and the
        // previous driver is replaced.
        makePads(1);
        for (const Layout& layout : layouts) {
            const std::string what = std::string(layout.name) + " of " + std::to_string(lines) + " lines";
            const std::optional<BandedReport> report = layout.build(row());
            ASSERT_TRUE(report) << what;
            // Up to 60 lines fit one sheet, so 61 spills onto a second.
            ASSERT_EQ(report->pageCount(), lines <= 60 ? 1 : 2) << what;
            QStringList all;
            for (int p = 0; p < report->pageCount(); ++p) {
                const BandedPage& page = report->pages().at(p);
                for (const BandItem& item : page.items()) {
                    const QRectF r = item.rect.normalized();  // a rule's rectangle has no height or no width
                    // The 0.01 margin absorbs floating-point rounding at the edges of the
                    // printable area.
                    EXPECT_TRUE(r.left() > -0.01 && r.top() > -0.01 && r.right() < page.area().width() + 0.01
                                && r.bottom() < page.area().height() + 0.01)
                        << what << ", sheet " << p + 1 << ": " << item.text.toStdString() << " at " << r.bottom();
                    if (item.kind == BandItem::Kind::Text) {
                        EXPECT_GE(item.font.points, 5) << what << ": " << item.text.toStdString();
                    }
                }
                const QStringList texts = page.texts();
                EXPECT_TRUE(texts.contains(layout.heading)) << what << ", sheet " << p + 1;
                // The contract's value boxes open its first sheet; the other layouts close the last.
                const int boxesOn = QString(layout.name) == "contract" ? 0 : report->pageCount() - 1;
                EXPECT_EQ(texts.contains(layout.foot), p == boxesOn) << what << ", sheet " << p + 1;
                all << texts;
            }
            // For example, the 61-line kit page must show 122 item texts across its two sheets.
            EXPECT_EQ(all.filter(" DE UM KIT BEM GRANDE").size(), lines * layout.timesEachLine) << what;
        }
    }
}

TEST_F(PadPrints, ContractAndAccountingGroupThePadsByProduct)
{
    makePads(3);
    const std::optional<BandedReport> contrato = TfrmContratoBrutos(row()).build();
    ASSERT_TRUE(contrato);
    const QStringList c = contrato->pages().first().texts();
    // Three pads of the kit give one row per product, not three.
    EXPECT_EQ(c.count("LENCOL"), 1);
    EXPECT_EQ(c.count("TOALHA"), 1);
    EXPECT_LT(c.indexOf("LENCOL"), c.indexOf("TOALHA")) << "in the order of the sections";
    EXPECT_TRUE(c.contains("110,00")) << "2 x the suggested 55,00";
    EXPECT_TRUE(c.contains("ROTA: LITORAL"));
    EXPECT_TRUE(c.contains("KIT: KIT CAMA"));

    const std::optional<BandedReport> prestacao = TfrmPrestacaoContas(row()).build();
    ASSERT_TRUE(prestacao);
    const QStringList p = prestacao->pages().first().texts();
    EXPECT_EQ(p.count("LENCOL"), 1);
    EXPECT_EQ(p.count("BRINDE"), 1);
    EXPECT_TRUE(p.contains("50,00"));
}

TEST_F(PadPrints, AccountingTitleNamesFiftyThreePiecesOnlyForExactly53Lines)
{
    makePads(1);
    for (const auto& [qtitens, title] : {std::pair{52, "PRESTAÇÃO DE CONTAS PANO DE 73 PEÇAS"},
             std::pair{53, "PRESTAÇÃO DE CONTAS PANO DE 53 PEÇAS"}, std::pair{54, "PRESTAÇÃO DE CONTAS PANO DE 73 PEÇAS"}}) {
        // Only qtitens changes, not the lines. The title names 53 pieces for exactly 53 items and
        // 73 pieces for both 52 and 54.
        database().exec(QString("update cadkit set qtitens = %1 where codkit = %2").arg(qtitens).arg(kit));
        const std::optional<BandedReport> report = TfrmPrestacaoContas(row()).build();
        ASSERT_TRUE(report);
        const QStringList texts = report->pages().first().texts();
        EXPECT_EQ(texts.first(), QString(title)) << qtitens;
        EXPECT_EQ(texts.filter("PRESTAÇÃO DE CONTAS PANO").size(), 1) << qtitens;
    }
}

TEST_F(PadPrints, Part1ShowsTheLayoutOfThePrintModel)
{
    database().exec("insert into cadparametos (codfilial, modelimpressao) values (1, 1)");
    makePads(2);
    Preview::Capture::Guard capture;
    for (const auto& [modelo, title] :
        {std::pair{1, "Kit"}, std::pair{2, "Impressão Contrato"}, std::pair{3, "Prestação de Contas"}}) {
        // Models 1, 2 and 3 select the kit, contract and accounting previews.
        database().exec(QString("update cadparametos set modelimpressao = %1").arg(modelo));
        driver->click("btnImprimirParte1");
        ASSERT_NE(capture->lastBanded(), nullptr);
        EXPECT_EQ(capture->last()->title(), QString(title));
    }
    // The accounting preview of two pads fits one page.
    EXPECT_EQ(capture->lastBanded()->pageCount(), 1);
    database().exec("update cadparametos set modelimpressao = 4");
    driver->click("btnImprimirParte1");
    EXPECT_EQ(capture->count(), 3) << "any other model prints nothing";
}

TEST_F(PadPrints, KitPreviewOpensOnTheFirstPadAndMakesTheOthersInOrder)
{
    database().exec("insert into cadparametos (codfilial, modelimpressao) values (1, 1)");
    makePads(3);
    // The last pad made holds ten more of each line: 36 pieces against 6.
    database().exec(QString("update cadblocoitens set qt = qt + 10 where codbloco = (select max(codbloco) from cadbloco"
                            " where codviagem = %1)").arg(trip));
    Preview::Capture::Guard capture;
    driver->click("btnImprimirParte1");
    const BandedReport* shown = capture->lastBanded();
    ASSERT_NE(shown, nullptr);
    // Only the first pad's page exists when the preview opens.
    EXPECT_EQ(shown->pageCount(), 1) << "shown before the other pads were read";
    EXPECT_FALSE(shown->isComplete());

    ASSERT_TRUE(shown->buildAll());
    ASSERT_EQ(shown->pageCount(), 3);
    EXPECT_TRUE(shown->isComplete());
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(shown->pages().at(p).texts().contains("36"), p == 2) << p;
    const std::optional<BandedReport> whole = TfrmRelKit(row()).build();
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->pageCount(), 3);
    EXPECT_TRUE(whole->isComplete());
    // A full build gives the same last page as the lazily completed one.
    EXPECT_EQ(whole->pages().at(2).texts(), shown->pages().at(2).texts());
}
