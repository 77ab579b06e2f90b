// Sales by route and by seller: what is counted, the filters, the printed report and the chart.

#include "db/Dataset.h"
#include "finance/TfrmRelRotas.h"
#include "finance/TfrmVendaRepresentante.h"
#include "finance/VendasChart.h"
#include "finance_fixture.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/PrintValues.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QSet>

namespace {

// Fixture for the sales-by-route and sales-by-seller screens; it writes routes and pads straight
// to the tables and reads the results back through the screen driver.
class Sales : public FinanceFixture {
protected:
    // Inserts an active route on branch 1 and returns its code as the highest code in the table,
    // which holds while each test adds routes one at a time.
    int addRoute(const QString& descricao, int codvendedor)
    {
        database().exec(QString("insert into cadrotavenda (Descricao, CodVendedor, Ativo, codfilial) values (%1, %2, 'S', 1)")
                            .arg(sqlText(descricao))
                            .arg(codvendedor));
        return database().scalar("select max(CodRotaVenda) from cadrotavenda").toInt();
    }

    // A pad with no return date comes back 20 days after leaving, so a pad that left today returns
    // after a period that ends today; vltotal goes into the statement as written, as a decimal
    // literal.
    void addPad(int codrota, int codfunc, const QDate& saida, const QString& vltotal, const QDate& volta = {})
    {
        database().exec(QString("insert into cadbloco (codrota, codfunc, dtsaida, dtvolta, vltotal) values (%1, %2, %3, %4, %5)")
                            .arg(codrota)
                            .arg(codfunc)
                            .arg(sqlDate(saida), sqlDate(volta.isValid() ? volta : saida.addDays(20)), vltotal));
    }

    // Route description and value of every row of the route screen.
    QStringList routeRows(ScreenDriver& d)
    {
        QStringList rows;
        for (int r = 0; r < d.rowCount("grdLista"); ++r)
            rows << d.cell("grdLista", r, 1) + "=" + d.cell("grdLista", r, 4);
        return rows;
    }

    // Picks a radio option by index; in these tests rgData 0 filters by leaving date and 1 by
    // return date, rgFiltro 0 by route and 1 by seller.
    void chooseFilter(ScreenDriver& d, const char* group, int index) { d.find<DbRadioGroup>(group)->choose(index); }

    // Read once, when the fixture is built; the period checks below are all derived from this same
    // day.
    const QDate today = QDate::currentDate();
};

TEST_F(Sales, CountsThePeriodsPadsWhoseRouteAndSellerExist)
{
    const int joao = addSeller("JOAO PEREIRA", "JOAO"), maria = addSeller("MARIA LIMA", "");
    const int sertao = addRoute("SERTAO", joao), cariri = addRoute("CARIRI", maria);
    // Worked sum: 100.00 on dt2 plus 10.50 on dt1 give SERTAO's 110,50; the pad a day before dt1
    // and the two with a missing seller or route add nothing.
    addPad(sertao, joao, today, "100.00");                   // on dt2 itself
    addPad(sertao, joao, today.addDays(-120), "10.50");      // on dt1 itself
    addPad(sertao, joao, today.addDays(-121), "1000.00");    // before the period
    addPad(sertao, 9999, today, "2000.00");                  // seller gone
    addPad(9999, joao, today, "3000.00");                    // route gone
    addPad(cariri, maria, today.addDays(-30), "1234.56", today.addDays(-10));

    ScreenDriver& d = open("OpVendas");
    // The default period runs from 120 days before today through today.
    EXPECT_EQ(d.find<DbDateEdit>("dt1")->text(), today.addDays(-120).toString("dd/MM/yyyy"));
    EXPECT_EQ(d.find<DbDateEdit>("dt2")->text(), today.toString("dd/MM/yyyy"));
    EXPECT_EQ(routeRows(d), (QStringList{"SERTAO=110,50", "CARIRI=1.234,56"}));
    // An empty nickname shows the name.
    EXPECT_EQ(d.cell("grdLista", 1, 3), "MARIA LIMA");

    // By return date: pads back within the period, whenever they left; today's is still out.
    chooseFilter(d, "rgData", 1);
    // Return dates are leaving date plus 20: today's pad returns after dt2, the pads that left 120
    // and 121 days ago returned 100 and 101 days ago, so SERTAO becomes 10.50 + 1000.00 =
    // 1.010,50.
    EXPECT_EQ(routeRows(d), (QStringList{"SERTAO=1.010,50", "CARIRI=1.234,56"}));
}

TEST_F(Sales, SearchByRouteOrSellerAndTheSellerScreen)
{
    const int joao = addSeller("JOAO PEREIRA", "JOTA"), maria = addSeller("MARIA LIMA", "MARIA");
    const int sertao = addRoute("SERTAO", joao), cariri = addRoute("CARIRI D'ORO", maria);
    addPad(sertao, joao, today, "100.00");
    addPad(cariri, maria, today, "200.00");
    // A pad of Maria's route sold by Joao, so the seller filter splits that route's total.
    addPad(cariri, joao, today, "5.00");

    ScreenDriver& d = open("OpVendas");
    const QStringList all = routeRows(d);
    EXPECT_EQ(all, (QStringList{"SERTAO=100,00", "CARIRI D'ORO=205,00"}));
    chooseFilter(d, "rgFiltro", 1);  // "Vendedor" with nothing typed: the same rows
    EXPECT_EQ(routeRows(d), all);
    d.type("edtPesquisa", "jota");   // the nickname
    // With the seller filter only the matching seller's pads are summed: CARIRI D'ORO's 205,00
    // drops to Joao's 5,00.
    EXPECT_EQ(routeRows(d), (QStringList{"SERTAO=100,00", "CARIRI D'ORO=5,00"}));
    chooseFilter(d, "rgFiltro", 0);
    d.type("edtPesquisa", "d'oro");  // a quote is text, not SQL
    // A failing statement would show a message; none is shown and the route is found by its quoted
    // name.
    EXPECT_TRUE(messages->shown().isEmpty());
    EXPECT_EQ(routeRows(d), QStringList{"CARIRI D'ORO=205,00"});

    screen->close();
    ScreenDriver& s = open("OpVendaRepresentante");
    // The seller screen matches the full name too; it shows the nickname in column 1 and Maria's
    // 200,00 in column 2.
    s.type("edtPesquisa", "LIMA");
    EXPECT_EQ(column(s, "grdLista", 2), QStringList{"200,00"});
    EXPECT_EQ(column(s, "grdLista", 1), QStringList{"MARIA"});
}

TEST_F(Sales, AnIncompleteDateIsRefusedAndTheListStays)
{
    const int joao = addSeller("JOAO PEREIRA", "JOTA");
    addPad(addRoute("SERTAO", joao), joao, today, "100.00");
    ScreenDriver& d = open("OpVendas");
    auto* form = qobject_cast<VendasPorRotaForm*>(d.screen());
    d.find<DbDateEdit>("dt1")->setText("12/3");
    // "12/3" has no year, and exactly one error message is expected for it.
    messages->expectErrors(1);
    // carregaLista reports the refusal with false and leaves the rows already loaded in place.
    EXPECT_FALSE(form->carregaLista());
    EXPECT_EQ(messages->last()->icon, Messages::Icon::Error);
    EXPECT_EQ(messages->lastText(), "'12/3/' não é uma data válida");
    EXPECT_EQ(routeRows(d), QStringList{"SERTAO=100,00"});
}

TEST_F(Sales, ReportTakesThreeLinesARowAndBreaksAfterLine63)
{
    const int joao = addSeller("JOAO PEREIRA", "JOTA");
    // 21 routes named ROTA 01 to ROTA 21, worth 1.000,00 up to 21.000,00.
    for (int i = 1; i <= 21; ++i)
        addPad(addRoute(QString("ROTA %1").arg(i, 2, 10, QChar('0')), joao), joao, today, QString("%1.00").arg(1000 * i));
    ScreenDriver& d = open("OpVendas");
    d.click("btnImprimir");
    const TextDocument* doc = preview->lastText();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->pageCount(), 2);
    const TextPage& first = doc->page(0);
    const TextPage& second = doc->page(1);

    EXPECT_TRUE(first.lineText(1).contains("Relacao de Vendas por Rota"));
    EXPECT_TRUE(first.lineText(1).contains("Pagina: 1 de 2"));
    EXPECT_TRUE(first.lineText(2).contains("Periodo: " + today.addDays(-120).toString("dd/MM/yyyy") + " a "
                                           + today.toString("dd/MM/yyyy")));
    EXPECT_TRUE(first.lineText(4).contains("Rota"));
    EXPECT_TRUE(first.lineText(4).contains("Cod. Vendedor"));
    EXPECT_EQ(second.lineText(4), "");  // titles on the first page only
    EXPECT_TRUE(second.lineText(1).contains("Pagina: 2 de 2"));

    EXPECT_TRUE(first.lineText(6).contains("ROTA 01"));
    EXPECT_EQ(first.lineText(7).trimmed(), QString(96, '-'));
    EXPECT_TRUE(first.lineText(63).contains("ROTA 20"));
    EXPECT_TRUE(first.lineText(63).endsWith("20.000,00"));
    EXPECT_EQ(second.lineText(6).mid(1), QString(96, '-'));
    EXPECT_TRUE(second.lineText(8).contains("ROTA 21"));
    // The value right-aligned in the mask's nine characters from column 80.
    EXPECT_EQ(second.lineText(8).mid(80), "21.000,00");
}

TEST_F(Sales, TheChartFollowsTheRowsAndPrintsOnAPageOfItsOwn)
{
    const int joao = addSeller("JOAO PEREIRA", "JOTA"), maria = addSeller("MARIA LIMA", "MARIA");
    const int sertao = addRoute("SERTAO", joao), cariri = addRoute("CARIRI", maria), litoral = addRoute("LITORAL", maria);
    addPad(sertao, joao, today, "100.10");
    addPad(cariri, maria, today, "0.20");
    addPad(cariri, maria, today, "0.10");
    addPad(litoral, maria, today, "50.00");

    ScreenDriver& d = open("OpVendas");
    auto* form = qobject_cast<VendasPorRotaForm*>(d.screen());
    // Each bar as "label=value"; the label is the route code and description joined by " - ".
    auto bars = [&] {
        QStringList out;
        for (const BarraVendas& b : form->grafico()->barras())
            out << b.rotulo + "=" + QString::number(b.valor);
        return out;
    };
    // Bar values are totals in ten-thousandths as whole numbers: 100.10 gives 1001000, and
    // CARIRI's 0.20 + 0.10 give exactly 3000.
    EXPECT_EQ(bars(), (QStringList{QString("%1 - SERTAO=1001000").arg(sertao), QString("%1 - CARIRI=3000").arg(cariri),
                                   QString("%1 - LITORAL=500000").arg(litoral)}));
    // The bars follow the search: "CAR" leaves CARIRI alone.
    d.type("edtPesquisa", "CAR");
    EXPECT_EQ(bars(), QStringList{QString("%1 - CARIRI=3000").arg(cariri)});

    d.find<QCheckBox>("chkGrafico")->setChecked(true);
    d.click("btnImprimir");
    auto* printed = dynamic_cast<const RelatorioComGrafico*>(preview->last());
    ASSERT_NE(printed, nullptr);
    EXPECT_EQ(printed->pageCount(), 2);
    EXPECT_EQ(printed->paginaDoGrafico(), 1);
    EXPECT_FALSE(printed->grafico().boundingRect().isEmpty());
    EXPECT_TRUE(printed->texto().page(1).lineText(1).contains("Pagina: 2 de 2"));
    EXPECT_EQ(printed->texto().page(1).lineText(6), "");
    // The chart is drawn in the body of its page: the bars' colour shows there, and only there.
    const QRectF paper = printed->pageLayout().fullRect(QPageLayout::Point);
    // Paints a page at twice its point size on white and counts, on every second pixel each way,
    // those with much blue and little red; with I22_SAVE set each image is also written to a file.
    auto bluePixels = [&](int index) {
        QImage image(paper.size().toSize() * 2, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(2, 2);
        printed->paintPage(painter, index);
        painter.end();
        if (qEnvironmentVariableIsSet("I22_SAVE")) image.save(QString("/tmp/i22-chart-%1.png").arg(index));
        int blue = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) {
                const QColor c = image.pixelColor(x, y);
                blue += c.blue() > 150 && c.red() < 100;
            }
        return blue;
    };
    // The first page holds only text, so none of the bars' colour; the chart page has over a
    // thousand such sampled pixels.
    EXPECT_EQ(bluePixels(0), 0);
    EXPECT_GT(bluePixels(1), 1000);

    // The seller screen's bars are per seller, a seller's routes added up exactly; another seller
    // with the same nickname has a bar of their own.
    const int outraMaria = addSeller("MARIA SOUSA", "MARIA");
    // A second seller with the nickname MARIA but a code of her own.
    addPad(addRoute("SERRA", outraMaria), outraMaria, today, "2.00");
    screen->close();
    ScreenDriver& s = open("OpVendaRepresentante");
    auto* seller = qobject_cast<VendasPorRotaForm*>(s.screen());
    QStringList perSeller;
    for (const BarraVendas& b : seller->grafico()->barras())
        perSeller << b.rotulo + "=" + QString::number(b.valor);
    // Maria's bar adds CARIRI's 0.30 and LITORAL's 50.00 to 50.30, shown as 503000; the other
    // MARIA's 2.00 stays apart as 20000.
    EXPECT_EQ(perSeller, (QStringList{QString("%1 - JOTA=1001000").arg(joao), QString("%1 - MARIA=503000").arg(maria),
                                      QString("%1 - MARIA=20000").arg(outraMaria)}));
}

TEST_F(Sales, TheSellerChartCreditsWhoSoldEachSellerOnce)
{
    const int ana = addSeller("ANA REGISTRADA", "ANA"), beto = addSeller("BETO VENDEU", "BETO");
    const int norte = addRoute("NORTE", ana), sul = addRoute("SUL", ana), semVendedor1 = addRoute("LESTE", 0),
              semVendedor2 = addRoute("OESTE", 0);
    addPad(norte, beto, today, "10.00");  // a route registered to Ana, sold by Beto
    addPad(sul, beto, today, "5.00");
    addPad(sul, ana, today, "1.00");
    addPad(semVendedor1, ana, today, "2.00");  // routes without a registered seller
    addPad(semVendedor2, beto, today, "3.00");
    ScreenDriver& s = open("OpVendaRepresentante");
    auto* form = qobject_cast<VendasPorRotaForm*>(s.screen());
    QStringList bars;
    for (const BarraVendas& b : form->grafico()->barras())
        bars << b.rotulo + "=" + QString::number(b.valor);
    bars.sort();
    // Bars go to each pad's seller, not the route's: Ana has 1.00 + 2.00 = 3.00 and Beto 10.00 +
    // 5.00 + 3.00 = 18.00, routes with seller 0 included; bar order is not asserted, hence the
    // sort.
    EXPECT_EQ(bars, (QStringList{QString("%1 - ANA=30000").arg(ana), QString("%1 - BETO=180000").arg(beto)}));
}

// The list as it was read when every pad of the period was joined to its route and seller one
// by one; the screens now add the period's pads up per route and seller first.
QString listaPadAPad(const QString& coluna, const QDate& de, const QDate& ate, const QString& pesquisa,
                     const QString& agrupamento)
{
    // Dates go in as yyyyMMdd numbers and between keeps both bounds; pesquisa and agrupamento are
    // appended as given, so each check passes the filter and grouping text it compares against.
    return "select cadrotavenda.*,coalesce(nullif(cadfunc.apelido, ''), cadfunc.nome) as representante, "
           "sum(cadbloco.vlkits) as vlkits, sum(cadbloco.vlkitsms) as vlkitsms,   sum(cadbloco.qtkits) as qtkits,         "
           "sum(cadbloco.vlvendido) as vlvendido,     sum(cadbloco.vlrecebido) as vlrecebido,     "
           "sum(cadbloco.vldepositado) as vldepositado,   sum(cadbloco.vlemmaos) as vlemmaos,             "
           "sum(cadbloco.totaldespesas) as totaldespesas,     sum(cadbloco.diastrabalhados) as diastrabalhados,   "
           "sum(cadbloco.diastrabalhados*cadbloco.vldiaria) as diarias, sum(cadbloco.vldevolucao) as vldevolucao,"
           "                     sum(cadbloco.vlrecebido) as clrecebido,        sum(cadbloco.vlrepassado) as vlrepassado,"
           "        sum(cadbloco.qtpecastrocadas) as qtpecastrocadas,  sum(cadbloco.qtpecasdefeitos) as qtpecasdefeitos,"
           "    sum(cadbloco.vlpecastrocadas) as vlpecastrocadas,      sum(cadbloco.vlpecasdefeitos) as vlpecasdefeitos,"
           "        sum(cadbloco.vltotal) as vltotal                           from cadrotavenda, cadbloco, cadfunc"
           "                         where cadbloco.codrota=cadrotavenda.CodRotaVenda               and "
           "cadfunc.codfunc=cadbloco.codfunc                             and  cadbloco."
           + coluna + "  between " + de.toString("yyyyMMdd") + " and " + ate.toString("yyyyMMdd") + pesquisa + agrupamento;
}

// Every row as "field=value", the seller's name left out where the route had several sellers
// (the statement takes it from any one of the route's pads).
QStringList rowsOf(const Dataset& ds, const QSet<QString>& severalSellers)
{
    // Rows are compared as text field by field, so field names, field order, row order and each
    // value's text must all match between screen and reference.
    QStringList rows;
    for (int r = 0; r < ds.recordCount(); ++r) {
        QStringList cells;
        const QString rota = ds.valueAt(r, ds.fieldIndex("Descricao")).toString();
        for (int c = 0; c < ds.fieldCount(); ++c) {
            if (ds.fieldName(c) == "representante" && severalSellers.contains(rota))
                continue;
            cells << ds.fieldName(c) + "=" + ds.valueAt(r, c).toString();
        }
        rows << cells.join(" ");
    }
    return rows;
}

TEST_F(Sales, TheListHoldsTheSameRowsAsAddingUpEveryPadOfThePeriod)
{
    // Joao has a nickname, Maria an empty one and Ze a null one, so both ways of falling back to
    // the name are covered.
    const int joao = addSeller("JOAO PEREIRA", "JOTA"), maria = addSeller("MARIA LIMA", ""),
              ze = addSeller("ZE SILVA", QString());
    const int sertao = addRoute("SERTAO", joao), cariri = addRoute("CARIRI", maria), litoral = addRoute("LITORAL", ze);
    // A route with no pads: the reference join drops it, so the screen must drop it too.
    addRoute("SEM VENDAS", ze);
    // Pads with every summed column, some of them empty; dates on and around both ends.
    const QString colunas = "codrota, codfunc, dtsaida, dtvolta, vlkits, vlkitsms, qtkits, vlvendido, vlrecebido,"
                            " vldepositado, vlemmaos, totaldespesas, diastrabalhados, vldiaria, vldevolucao, vlrepassado,"
                            " qtpecastrocadas, qtpecasdefeitos, vlpecastrocadas, vlpecasdefeitos, vltotal";
    // Fills 17 summed columns: a value is null where n + i is a multiple of 5 and otherwise reads
    // (7n + i).(n mod 100); for n = 1, i = 0 gives 7.01 and i = 4 gives null.
    auto pad = [&](int rota, QString func, const QDate& saida, const QDate& volta, int n) {
        QStringList v{QString::number(rota), func, sqlDate(saida), sqlDate(volta)};
        for (int i = 0; i < 17; ++i)
            v << ((n + i) % 5 == 0 ? QString("null") : QString("%1.%2").arg(n * 7 + i).arg(n % 100, 2, 10, QChar('0')));
        // v[6] is qtkits and v[12] diastrabalhados, set apart so they hold whole numbers, with
        // diastrabalhados null for every third n.
        v[6] = QString::number(n % 4);                    // qtkits
        v[12] = n % 3 ? QString::number(n % 6) : "null";  // diastrabalhados
        database().exec("insert into cadbloco (" + colunas + ") values (" + v.join(", ") + ")");
    };
    int n = 1;
    // Dates on today, the day before, mid-period, dt1 itself, a day before dt1 and a day after
    // today; with seven pads a group, the group's first n alternates odd and even, so return dates
    // alternate between 20 days after and 3 days before leaving.
    for (const QDate& saida : {today, today.addDays(-1), today.addDays(-60), today.addDays(-120), today.addDays(-121),
                               today.addDays(1)}) {
        const QDate volta = saida.addDays(n % 2 ? 20 : -3);
        pad(sertao, QString::number(joao), saida, volta, n++);
        pad(sertao, QString::number(maria), saida, volta, n++);
        pad(cariri, QString::number(maria), saida, volta, n++);
        pad(litoral, QString::number(ze), saida, volta, n++);
        pad(litoral, "9999", saida, volta, n++);          // seller gone
        pad(9999, QString::number(joao), saida, volta, n++);  // route gone
        pad(cariri, "null", saida, volta, n++);            // no seller
    }
    // SERTAO has pads by Joao and Maria, so its seller column depends on which pad the reference
    // took.
    const QSet<QString> severalSellers{"SERTAO"};

    ScreenDriver& d = open("OpVendas");
    auto* form = qobject_cast<VendasPorRotaForm*>(d.screen());
    const QDate de = today.addDays(-120);
    Dataset reference;
    // Runs the reference for the same period and filter as the screen and requires it non-empty,
    // so an empty screen list cannot pass by matching an empty reference.
    auto check = [&](const QString& coluna, const QString& pesquisa, const QString& agrupamento) {
        reference.setSql(listaPadAPad(coluna, de, today, pesquisa, agrupamento));
        ASSERT_TRUE(reference.open());
        ASSERT_GT(reference.recordCount(), 0) << pesquisa.toStdString();
        EXPECT_EQ(rowsOf(*form->lista(), severalSellers), rowsOf(reference, severalSellers))
            << coluna.toStdString() << pesquisa.toStdString();
    };
    check("dtsaida", " and  cadrotavenda.descricao like '%%'", " group by cadrotavenda.CodRotaVenda;");
    chooseFilter(d, "rgData", 1);
    check("dtvolta", " and  cadrotavenda.descricao like '%%'", " group by cadrotavenda.CodRotaVenda;");
    // "ARI" matches CARIRI alone among the route descriptions.
    d.type("edtPesquisa", "ARI");
    check("dtvolta", " and  cadrotavenda.descricao like '%ARI%'", " group by cadrotavenda.CodRotaVenda;");
    chooseFilter(d, "rgFiltro", 1);
    d.type("edtPesquisa", "MARIA");
    check("dtvolta", " and  (cadfunc.nome  like '%MARIA%' or cadfunc.apelido  like '%MARIA%')",
          " group by cadrotavenda.CodRotaVenda;");

    screen->close();
    ScreenDriver& s = open("OpVendaRepresentante");
    form = qobject_cast<VendasPorRotaForm*>(s.screen());
    // The seller screen filters by name or nickname even with nothing typed.
    check("dtsaida", " and (cadfunc.nome like '%%' or cadfunc.apelido like '%%')", " group by cadrotavenda.CodRotaVenda");
    s.type("edtPesquisa", "JOTA");
    check("dtsaida", " and (cadfunc.nome like '%JOTA%' or cadfunc.apelido like '%JOTA%')",
          " group by cadrotavenda.CodRotaVenda");
}

TEST_F(Sales, DetailedPrintOfTheSelectedRoute)
{
    const int joao = addSeller("JOAO PEREIRA", "JOTA");
    addPad(addRoute("SERTAO", joao), joao, today, "100.00");
    const int cariri = addRoute("CARIRI", joao);
    addPad(cariri, joao, today, "7.00");
    ScreenDriver& d = open("OpVendas");
    // ImpressaoDetalhada prints the current row, so CARIRI is made current first.
    d.find<DataGrid>("grdLista")->dataset()->locate("Descricao", "CARIRI");
    d.find<QAction>("ImpressaoDetalhada")->trigger();
    const TextDocument* doc = preview->lastText();
    ASSERT_NE(doc, nullptr);
    const TextPage& page = doc->page(0);
    EXPECT_EQ(page.lineText(6).simplified(), QString("Codigo da Rota: %1 Rota: CARIRI").arg(cariri));
    EXPECT_EQ(page.lineText(7).simplified(), QString("Cod. Representante: %1 Representante: JOTA").arg(joao));
    EXPECT_EQ(page.lineText(8).trimmed(), QString(96, '-'));
    EXPECT_EQ(page.lastLine(), 8);
}

}  // namespace
