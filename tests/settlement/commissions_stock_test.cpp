// "Comissões" and "Estoque" of the trip settlement.

#include "settlement_fixture.h"

#include <QLabel>
#include <QLineEdit>

// TONHO's three pads add up to 100.10 + 200.20 + 0.70 = 301.00 sold and 30.03 + 60.06 + 0.21 =
// 90.30 commission. His average rate is (30 + 30 + 31) / 3 = 30.33.
TEST_F(Settlement, SellerWithThreePadsShowsHisPadsAndExactTotals)
{
    const int cliente = addCustomer("MARIA DAS DORES");
    // Three pads of TONHO (one of them headed by ZE), one of BRUNO.
    const struct {
        int seller;
        const char* vendido;
        const char* comissao;
        const char* perc;
    } pads[] = {{vendedor1, "100.10", "30.03", "30"}, {vendedor1, "200.20", "60.06", "30"},
        {vendedor1, "0.70", "0.21", "31"}, {vendedor2, "50.00", "10.00", "20"}};
    int ficha = 0;
    for (const auto& p : pads) {
        const int pad = addPad(1, ++ficha, n(cliente));
        // Every pad, BRUNO's included, gets the same chief, a chief commission of 1.01 at 5%, 3
        // sold, 7 returned and 1.10 of returns. So the per-seller sums below are multiples of
        // these.
        database().exec(QString("update cadbloco set codfunc = %1, codfuncchefe = %2, vlvendido = %3, vlcomissao = %4,"
                                " perccomissao = %5, perccomissaochefe = 5, vlcomissaochefe = 1.01, qtvendida = 3,"
                                " qtdevolvida = 7, vldevolucao = 1.10 where codbloco = %6")
                            .arg(p.seller)
                            .arg(chefe)
                            .arg(p.vendido, p.comissao, p.perc)
                            .arg(pad));
    }
    ScreenDriver& s = open();
    // Tab 5 is the commissions page; the next line checks that index against its caption.
    s.find<QTabWidget>("PageControl1")->setCurrentIndex(5);
    EXPECT_EQ(s.find<QTabWidget>("PageControl1")->tabText(5), "Comissões");
    QStringList linhas;
    for (int r = 0; r < s.rowCount("DBGrid3"); ++r)
        linhas << s.cell("DBGrid3", r, 0) + " " + s.cell("DBGrid3", r, 1) + " " + s.cell("DBGrid3", r, 2);
    // Sorted so the check does not depend on the grid's row order; each line reads name, rate and
    // commission.
    linhas.sort();
    // The chief's row is 5% and 4 × 1.01 = 4,04, as all four pads carry him.
    EXPECT_EQ(linhas, (QStringList {"BRUNO COSTA 20,00 10,00", "TONHO 30,33 90,30", "ZE - CHEFE 5,00 4,04"}));

    for (int r = 0; r < s.rowCount("DBGrid3"); ++r)
        if (s.cell("DBGrid3", r, 0) == "TONHO")
            selectRow("DBGrid3", r);
    EXPECT_EQ(s.label("lblInformacaoDetalhada").toStdString(), "INFORMAÇÃO DETALHADA DO VENDENDOR: TONHO");
    EXPECT_EQ(s.rowCount("DBGrid4"), 3);
    EXPECT_EQ(s.label("lblValorVendido"), "301,00");
    EXPECT_EQ(s.label("lblValorComissao"), "90,30");
    // Two-digit counts: 3 × 3 sold, 3 × 7 returned, and 3 × 1.10 = 3,30 returned in value.
    EXPECT_EQ(s.label("lblQtdeVendido"), "09");
    EXPECT_EQ(s.label("lblQtdeDevolvido"), "21");
    EXPECT_EQ(s.label("lblValorDevolvido"), "3,30");
    EXPECT_EQ(s.label("lblMediaComissao"), "30,33");
    EXPECT_EQ(s.label("lblTotal"), "300,00") << "each pad's kit value is 100";

    // The chief's row lists every pad he headed.
    for (int r = 0; r < s.rowCount("DBGrid3"); ++r)
        if (s.cell("DBGrid3", r, 0) == "ZE - CHEFE")
            selectRow("DBGrid3", r);
    // Four, not three: BRUNO's pad also has the chief set.
    EXPECT_EQ(s.rowCount("DBGrid4"), 4);
}

// Totals come from the collected pad only; LENÇOL comes first because its section CAMA has the
// lower OrdemTabela.
TEST_F(Settlement, StockTotalsCollectedPadsBySectionAndFiltersByDescription)
{
    database().exec("insert into cadsecao (codsecao, secao, OrdemTabela) values (1, 'ROUPAS', 2), (2, 'CAMA', 1)");
    database().exec("insert into cadprod (codprod, descricao, codsecao) values (1, 'CAMISA POLO', 1), (2, 'LENÇOL', 2)");
    const int cliente = addCustomer("MARIA DAS DORES");
    const int coletado = addPad(1, 1, n(cliente));
    addPad(1, 2, n(cliente));  // no card of the trip: not counted
    // Updates the items of both pads, so counting the pad without a card would change the totals
    // checked below.
    database().exec(QString("update cadblocoitens set qtvendido = 3, qtdevolvido = 2, qttroca = 1, qtavaria = 0"));
    database().exec(QString("insert into clientekit (codbloco, codcli, CodLote) values (%1, %2, %3)").arg(coletado).arg(cliente).arg(viagem));
    ScreenDriver& s = open();
    EXPECT_EQ(column("DBGrid6", 1), (QStringList {"LENÇOL", "CAMISA POLO"}));
    EXPECT_EQ(column("DBGrid6", 2), (QStringList {"05", "05"}));
    EXPECT_EQ(column("DBGrid6", 3), (QStringList {"03", "03"}));
    s.find<QTabWidget>("PageControl1")->setCurrentIndex(6);
    // The search matches part of the description in any case: "pol" keeps only CAMISA POLO.
    s.type("edtBusca", "pol");
    EXPECT_EQ(column("DBGrid6", 1), QStringList {"CAMISA POLO"});
    s.find<QLineEdit>("edtBusca")->clear();
    // Clearing the text brings both rows back.
    EXPECT_EQ(s.rowCount("DBGrid6"), 2);
}
