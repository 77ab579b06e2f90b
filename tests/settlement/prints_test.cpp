// The printouts of the trip settlement, read on their report models.

#include "settlement_fixture.h"

#include "db/Dataset.h"
#include "report/EscP.h"
#include "report/Preview.h"
#include "settlement/print/SettlementPrints.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

// Readable failures for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// googletest finds these PrintTo overloads when it prints failing values; a string list is printed
// joined with " | ".
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(" | ").toStdString(); }

namespace {

// A fixed user and timestamp, so the printed headers are the same on every run.
const SettlementPrints::Impresso kImpresso {"ADMIN", QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30))};

// The first run of the page whose text starts with `text`, or null.
const TextRun* achar(const TextPage& page, const QString& text)
{
    // Runs are searched in page order, so the first run with the prefix wins. The pointer points
    // into the page.
    for (const TextRun& r : page.runs)
        if (r.text.startsWith(text))
            return &r;
    return nullptr;
}

// The texts of one line, left to right.
QStringList textos(const TextPage& page, int line)
{
    // The runs are copied, so sorting leaves the page untouched. stable_sort keeps runs at the
    // same column in their original order.
    QList<TextRun> runs = page.runsOn(line);
    std::stable_sort(runs.begin(), runs.end(), [](const TextRun& a, const TextRun& b) { return a.left < b.left; });
    QStringList out;
    for (const TextRun& r : runs)
        out << r.text;
    return out;
}

}  // namespace

// Receivables, trip expenses, management accounts and kit items are emptied, so each print reads
// only the rows its test writes.
class Prints : public Settlement {
protected:
    void SetUp() override
    {
        Settlement::SetUp();
        for (const char* table : {"contasreceber", "despesaviagem", "cadcontagerencial", "itensclientekit"})
            database().exec(QString("delete from %1").arg(table));
    }

    // A collection on the fixture's trip, due and settled on the same day, dias days after a fixed
    // base day.
    void addCollection(int codcli, const QString& vlliq, int dias = 0)
    {
        // vlliq is pasted into the SQL as given, so callers pass a dot decimal such as "10.00".
        database().exec(QString("insert into contasreceber (codcli, codlote, vlliq, dtvencimento, dtquitacao)"
                                " values (%1, %2, %3, %4, %4)")
                            .arg(codcli)
                            .arg(viagem)
                            .arg(vlliq, sqlDate(QDate(2026, 1, 1).addDays(dias))));
    }

    // A customer with a city; the city goes through sqlText so it is quoted.
    int addCity(const QString& nome, const QString& cidade)
    {
        const int c = addCustomer(nome);
        database().exec(QString("update cadcliente set cidade = %1 where codcli = %2").arg(sqlText(cidade)).arg(c));
        return c;
    }

    void addProducts()
    {
        // ROUPAS has OrdemTabela 2 and CAMA has 1, with one product in each.
        database().exec("insert into cadsecao (codsecao, secao, OrdemTabela) values (1, 'ROUPAS', 2), (2, 'CAMA', 1)");
        database().exec("insert into cadprod (codprod, descricao, codsecao) values (1, 'CAMISA POLO', 1), (2, 'LENÇOL', 2)");
    }
};

// Collections are 84 × 10.00 + 1234.50 = 2074.50. The chief's row of 100.25 is counted as a
// deposit, so the result is 2074.50 − 100.25 = 1974.25.
TEST_F(Prints, StatementPlacesPadsTotalsAndBreaksPastLine88)
{
    const int longo = addCity("MARIA APARECIDA DOS SANTOS FERREIRA DE ALBUQUERQUE NETO", "JUAZEIRO DO NORTE");
    // 84 daily rows plus the large one make 85, more than the first page holds. The 79th row (day
    // 78) ends page 1, and day 79 opens page 2.
    for (int i = 0; i < 84; ++i)
        addCollection(longo, "10.00", i);
    addCollection(longo, "1234.5", 200);
    // Customer 0 with the chief as employee: this row prints as a deposit, not as a collection.
    database().exec(QString("insert into contasreceber (codcli, codfunc, codlote, vlliq, dtquitacao) values (0, %1, %2, 100.25, '2026-02-01')")
                        .arg(chefe)
                        .arg(viagem));

    const auto doc = SettlementPrints::prestacaoContas(n(viagem), "JOSE CARLOS LIMA", "CARIRI", kImpresso);
    ASSERT_TRUE(doc);
    ASSERT_GE(doc->pageCount(), 2);
    const TextPage& p1 = doc->page(0);
    EXPECT_EQ(textos(p1, 7), QStringList {"COBRANCAS"});
    EXPECT_EQ(textos(p1, 8), (QStringList {"QUITACAO", "VENCIMENTO", "CLIENTE", "CIDADE", "UF", "VALOR"}));
    // Rows from line 10 to 88: 79 on the first page.
    const QList<TextRun> primeira = p1.runsOn(10);
    ASSERT_EQ(primeira.size(), 6);
    EXPECT_EQ(textos(p1, 10).first(), "01/01/2026");
    const TextRun* nome = nullptr;
    // The run anchored at column 20 is the customer name. It must end by column 60 and still be a
    // prefix of the full name.
    for (const TextRun& r : primeira)
        if (r.anchor == 20)
            nome = &r;
    ASSERT_TRUE(nome);
    EXPECT_LE(nome->right(), 60) << "the name stops before the city";
    EXPECT_TRUE(QString("MARIA APARECIDA DOS SANTOS FERREIRA DE ALBUQUERQUE NETO").startsWith(nome->text));
    EXPECT_EQ(textos(p1, 88).first(), "20/03/2026");
    EXPECT_TRUE(p1.runsOn(89).isEmpty());

    // The second page repeats the heading and goes on at line 6.
    const TextPage& p2 = doc->page(1);
    EXPECT_TRUE(achar(p2, "PRESTACAO DE CONTAS DA ROTA"));
    EXPECT_EQ(achar(p2, "REPRESENTANTE: ")->text, "REPRESENTANTE: JOSE CARLOS LIMA");
    EXPECT_EQ(textos(p2, 6).first(), "21/03/2026");
    const QString paginas = QString("PAGINA: 2 de %1").arg(doc->pageCount());
    ASSERT_TRUE(achar(p2, "PAGINA: "));
    // The page counter ends at column 100.
    EXPECT_EQ(achar(p2, "PAGINA: ")->text, paginas);
    EXPECT_EQ(achar(p2, "PAGINA: ")->right(), 100);

    // The last collection padded to 10 and right-aligned at 96.
    const TextPage& ultima = doc->page(doc->pageCount() - 1);
    // Looked up on page index 1, the second page, where the last collection lands, padded to ten
    // characters.
    const TextRun* valor = achar(doc->page(1), "  1.234,50");
    ASSERT_TRUE(valor);
    EXPECT_EQ(valor->text, "  1.234,50");
    EXPECT_EQ(valor->right(), 96);

    // Totals: collections, no expenses ("0,00"), the deposit and what remains in hand.
    const auto total = [&](const QString& caption) {
        for (const TextPage& p : doc->pages())
            if (const TextRun* c = achar(p, caption)) {
                const QStringList t = textos(p, c->line);
                return t.value(1);
            }
        return QString("(none)");
    };
    EXPECT_EQ(total("TOTAL COBRANCAS:"), "  2.074,50");
    EXPECT_EQ(total("TOTAL DESPESAS DE VIAGEM:"), "      0,00");
    EXPECT_EQ(total("TOTAL DEPOSITOS:"), "    100,25");
    EXPECT_EQ(total("( = ) RESULTADO FINAL"), "  1.974,25");
    // On the last page the result value ends at column 45.
    EXPECT_EQ(achar(ultima, "  1.974,25")->right(), 45);
}

// The cases fit one separator plus one more per full four accounts: 0 and 3 accounts give 1, 4
// gives 2, 9 gives 3.
TEST_F(Prints, ExpenseReportPrintsOneSeparatorPerFourAccountsAndTheTotal)
{
    const struct {
        int contas;
        int separadores;
    } casos[] = {{0, 1}, {3, 1}, {4, 2}, {9, 3}};
    // Two expenses, 10.50 + 20.25, which must print as 30,75 for every account count.
    database().exec(QString("insert into despesaviagem (codlote, descricao, vlrdespesa) values (%1, 'ALMOCO', 10.50), (%1, 'POSTO', 20.25)")
                        .arg(viagem));
    for (const auto& caso : casos) {
        database().exec("delete from cadcontagerencial");
        for (int i = 0; i < caso.contas; ++i)
            database().exec("insert into cadcontagerencial (descricao, codgrupoconta) values ('CONTA', 7)");
        const auto doc = SettlementPrints::despesas(n(viagem), "ZE", "CARIRI", "7", kImpresso);
        ASSERT_TRUE(doc);
        const TextPage& p = doc->page(0);
        int linha = 5;
        while (textos(p, linha) == QStringList {QString(96, '-')})
            ++linha;
        EXPECT_EQ(linha - 5, caso.separadores) << caso.contas << " accounts";
        EXPECT_EQ(textos(p, linha + 1), QStringList {"Total das Despesas 30,75"}) << caso.contas << " accounts";
    }
    // A trip with no expenses prints a total of 0,00, and its heading is printed at 12 cpi.
    const auto semDespesas = SettlementPrints::despesas(n(addTrip("OUTRA", -2)), "ZE", "CARIRI", "7", kImpresso);
    ASSERT_TRUE(semDespesas);
    EXPECT_TRUE(achar(semDespesas->page(0), "Total das Despesas 0,00"));
    EXPECT_EQ(achar(semDespesas->page(0), "REPRESENTANTE: ZE")->style.cpi, 12);
}

// Three pads: two for the first seller, one for the second, and the chief on all three. One seller
// is selected in DBGrid3, and DBGrid4 then shows only that seller's pad, yet the print must hold
// every seller's own pads.
TEST_F(Prints, CommissionListPrintsEverySellersOwnPadsWhateverIsSelected)
{
    const int cliente = addCustomer("MARIA DAS DORES");
    for (int i = 1; i <= 3; ++i) {
        const int pad = addPad(1, i, n(cliente));
        database().exec(QString("update cadbloco set codfunc = %1, codfuncchefe = %2, vlvendido = 100, vlcomissao = 30,"
                                " perccomissao = 30, qtvendida = 3, descricao = 'KIT COMPLETO CAMA' where codbloco = %3")
                            .arg(i == 3 ? vendedor2 : vendedor1)
                            .arg(chefe)
                            .arg(pad));
    }
    // The guard captures each preview for the rest of the test, so the printed document can be
    // read instead of shown.
    Preview::Capture::Guard capture;
    ScreenDriver& s = open();
    s.find<QTabWidget>("PageControl1")->setCurrentIndex(5);
    for (int r = 0; r < s.rowCount("DBGrid3"); ++r)
        if (s.cell("DBGrid3", r, 0) == "BRUNO COSTA")
            selectRow("DBGrid3", r);
    ASSERT_EQ(s.rowCount("DBGrid4"), 1);
    // Other tabs have a button of the same name: the one of the commissions tab.
    auto* imprimir = s.find<QTabWidget>("PageControl1")->currentWidget()->findChild<QAbstractButton*>("btnImprimir");
    ASSERT_TRUE(imprimir);
    QTest::mouseClick(imprimir, Qt::LeftButton);
    ASSERT_EQ(capture->count(), 1);
    const TextDocument* doc = capture->lastText();
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pageCount(), 1);
    const TextPage& p = doc->page(0);
    EXPECT_EQ(achar(p, "COD. VIAGEM: ")->text, "COD. VIAGEM: " + n(viagem));

    // Each seller's block: his pads between the headings and the totals.
    QMap<QString, int> blocos;
    QString vendedor;
    // Walks the page tracking the current seller heading, and counts a customer row under it when
    // the customer is the first text or the third of ten.
    for (int line = 5; line <= p.lastLine(); ++line) {
        const QStringList t = textos(p, line);
        if (t.value(0) == "VENDEDOR/CHEFE...: ")
            vendedor = t.value(1);
        else if (t.value(0) == "MARIA DAS DORES" || (t.size() == 10 && t.value(2) == "MARIA DAS DORES"))
            ++blocos[vendedor];
    }
    EXPECT_EQ(blocos.value("TONHO"), 2);
    EXPECT_EQ(blocos.value("BRUNO COSTA"), 1);
    EXPECT_EQ(blocos.value("ZE - CHEFE"), 3);
    for (const TextRun& r : p.runs)
        if (r.text.startsWith("KIT"))
            EXPECT_LE(r.right(), 17) << "the description stops before the customer";
    const TextRun* valor = achar(p, "VALOR VENDIDO: ");
    ASSERT_TRUE(valor);
    // The first total line belongs to the first seller: 2 pads × 100 = 200,00.
    EXPECT_EQ(textos(p, valor->line).mid(0, 2), (QStringList {"VALOR VENDIDO: ", "200,00"}))
        << "the first seller's own totals";
}

TEST_F(Prints, CommissionListRepeatsItsHeadingsAfterAPageBreak)
{
    const int cliente = addCustomer("MARIA DAS DORES");
    for (int i = 1; i <= 80; ++i)
        addPad(1, i, n(cliente));
    database().exec(QString("update cadbloco set codfunc = %1, codfuncchefe = %2").arg(vendedor1).arg(chefe));
    const auto doc = SettlementPrints::comissao(n(viagem), "CARIRI", kImpresso);
    ASSERT_TRUE(doc);
    ASSERT_GE(doc->pageCount(), 2);
    // Seller at 5-7, separator, headings, separator, pads from line 11 to 88: 78 on the first page.
    EXPECT_EQ(textos(doc->page(0), 9).first(), "FICHA");
    EXPECT_EQ(textos(doc->page(0), 88).first(), "78");
    const TextPage& p2 = doc->page(1);
    EXPECT_TRUE(achar(p2, "COMISSAO"));
    EXPECT_EQ(textos(p2, 4), QStringList {QString(96, '-')});
    EXPECT_EQ(textos(p2, 5).first(), "FICHA");
    EXPECT_EQ(textos(p2, 6), QStringList {QString(96, '-')});
    EXPECT_EQ(textos(p2, 7).first(), "79");
}

TEST_F(Prints, CustomerCardOfThePadAndPadDetailsFromThePadList)
{
    addProducts();
    const int cliente = addCustomer("MARIA DAS DORES");
    // Address, number, city and phone for the customer part of the card.
    database().exec(QString("update cadcliente set endereco = 'RUA A', numero = '12', cidade = 'CRATO', tel1 = '8899' where codcli = %1").arg(cliente));
    // The first pad has no customer, so printing its card only warns and captures nothing.
    addPad(1, 1);
    const int pad = addPad(1, 2, n(cliente));
    database().exec(QString("update cadbloco set codfunc = %1 where codbloco = %2").arg(vendedor1).arg(pad));
    // On each of the pad's two lines: 3 sold at 12.5 = 37.5, 2 returned = 25, so the card totals
    // 75,00 sold.
    database().exec(QString("update cadblocoitens set punit = 12.5, qtvendido = 3, VlVendido = 37.5, qtdevolvido = 2,"
                            " VlDevolvido = 25 where codbloco = %1").arg(pad));
    Preview::Capture::Guard capture;
    open();
    selectRow("DBGrid1", 0);
    action("ImprimirFicha")->trigger();
    EXPECT_EQ(boxes(), QStringList {"Ficha sem cliente"});
    EXPECT_EQ(messages->last()->caption, "Atenção");
    EXPECT_EQ(capture->count(), 0);

    selectRow("DBGrid1", 1);
    action("ImprimirFicha")->trigger();
    ASSERT_EQ(capture->count(), 1);
    const TextPage& p = capture->lastText()->page(0);
    EXPECT_EQ(achar(p, "VENDEDOR: ")->text, "VENDEDOR: TONHO");
    EXPECT_EQ(textos(p, 5), QStringList {"DADOS DO CLIENTE"});
    EXPECT_EQ(textos(p, 6), QStringList {"COD. CLIENTE: " + n(cliente)});
    EXPECT_EQ(textos(p, 8), QStringList {"ENDERECO....: RUA A, Nº: 12"});
    EXPECT_EQ(textos(p, 13), QStringList {"DADOS DO BLOCO"});
    EXPECT_EQ(achar(p, "VL. DEVOLVIDO")->right(), 96);
    // Products by section order, highest first; values padded and right-aligned.
    EXPECT_EQ(textos(p, 17), (QStringList {"CAMISA POLO", "        05", "     12,50", "        03", "     37,50", "        02", "     25,00"}));
    EXPECT_EQ(textos(p, 18).first(), "LENCOL");
    EXPECT_EQ(achar(p, "     37,50")->right(), 72);
    const TextRun* total = achar(p, "VL. VENDIDO..: ");
    ASSERT_TRUE(total);
    EXPECT_EQ(textos(p, total->line), (QStringList {"VL. VENDIDO..: ", "     75,00"}));
    EXPECT_EQ(p.runsOn(total->line).last().right(), 30);

    action("ImprimirDetalhesBloco")->trigger();
    ASSERT_EQ(capture->count(), 2);
    const TextDocument* detalhes = capture->lastText();
    // The pad details print is set up for 66 lines to a page.
    EXPECT_EQ(detalhes->setup().lines, 66);
    EXPECT_EQ(textos(detalhes->page(0), 6).first(), "Prestacao de Contas da Viagem");
    EXPECT_EQ(textos(detalhes->page(0), 8), QStringList {QString(96, '-')});
}

TEST_F(Prints, CollectionCardsDeriveSoldValuesAndContinueOnANewPage)
{
    const int cliente = addCustomer("JOANA PRADO", "X77");
    const int pad = addPad(1, 5, n(cliente));
    database().exec(QString("insert into clientekit (codbloco, codcli, CodLote, numficha) values (%1, %2, %3, 5)").arg(pad).arg(cliente).arg(viagem));
    const int card = lastId("clientekit", "codclientekit");
    // The card prints the pad's own lines: price per piece, the product's cost, carried and returned.
    database().exec("insert into cadprod (codprod, descricao, pcusto) values (7, 'TOALHA', 12.35), (8, 'MEIA', 0.5)");
    database().exec(QString("delete from cadblocoitens where codbloco = %1").arg(pad));
    database().exec(QString("insert into cadblocoitens (codbloco, codprod, qt, punit, qtdevolvido)"
                            " values (%1, 7, 5, 19.90, 2)").arg(pad));
    for (int i = 0; i < 59; ++i)
        database().exec(QString("insert into cadblocoitens (codbloco, codprod, qt, punit, qtdevolvido)"
                                " values (%1, 8, 1, 1, 0)").arg(pad));
    // card is not needed further; the print reads every card of the trip from the dataset.
    Q_UNUSED(card);
    Dataset cards;
    // Every card of the trip goes to imprimirFichas through this dataset.
    cards.setSql(QString("select codclientekit from clientekit where CodLote = %1").arg(viagem));
    ASSERT_TRUE(cards.open());
    SettlementContext ctx(trip());
    Preview::Capture::Guard capture;
    // A No is queued for the question asked while printing.
    messages->answer(Messages::Button::No);
    SettlementPrints::imprimirFichas(nullptr, ctx, cards);
    ASSERT_EQ(capture->count(), 1);
    const TextDocument* doc = capture->lastText();
    ASSERT_EQ(doc->pageCount(), 2);
    const TextPage& p1 = doc->page(0);
    EXPECT_EQ(textos(p1, 1), (QStringList {"Cliente..: JOANA PRADO", "Ficha....: 5 Cod...: X77 / " + n(cliente)}));
    // 5 pieces, 2 back: 3 sold for 59,70, 36,05 to pay, 23,65 commission.
    EXPECT_EQ(textos(p1, 5).filter(QRegularExpression("[0-9]")),
              (QStringList {"7", "19,90", "05", "12,35", "61,75", "03", "02", "59,70", "37,05", "22,65"}));
    // First row: 5 carried at cost 12,35 = 61,75. 3 sold at 19,90 = 59,70. Their cost is 3 × 12,35
    // = 37,05, and 59,70 − 37,05 = 22,65.
    EXPECT_EQ(achar(p1, "22,65")->right(), 96);
    EXPECT_EQ(textos(p1, 63), QStringList {"Continua.."});
    const TextPage& p2 = doc->page(1);
    EXPECT_EQ(textos(p2, 1).first(), "Cliente..: JOANA PRADO");
    EXPECT_EQ(textos(p2, 3).filter("Vl. Venda").size(), 1);
    // Rows 59 and 60 on the second page, then the separator and the totals.
    EXPECT_EQ(textos(p2, 7), QStringList {QString(96, '-')});
    // Totals over 60 lines (pieces 5 + 59 = 64). Cost 12,35 + 59 × 0,50 = 41,85. Carried cost
    // 61,75 + 29,50 = 91,25. Sold 3 + 59 = 62. Sold value 59,70 + 59,00 = 118,70.
    EXPECT_EQ(textos(p2, 8).filter(QRegularExpression("[0-9]")),
              (QStringList {"60", "78,90", "64", "41,85", "91,25", "62", "02", "118,70", "66,55", "52,15"}));

    // The ESC/P of the cards: 1/6" lines, 66 to a page, condensed pitch, one form feed a page.
    const QByteArray bytes = EscP::encode(*doc);
    EXPECT_TRUE(bytes.startsWith(QByteArray("\x1b@\x1b" "2\x1b" "C\x42", 7)));
    EXPECT_TRUE(bytes.contains('\x0f'));
    // One form feed per page: two pages, and the last ends the output.
    EXPECT_EQ(bytes.count("\r\n\f"), 2);
    EXPECT_TRUE(bytes.endsWith("\r\n\f"));
}
