// Customers with open receivables, their city and name filters, the detail and the prints.

#include "db/Dataset.h"
#include "finance/TfrmInadiplencia.h"
#include "finance_fixture.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Starts from four customers and one seller: Ana with two overdue receivables, Bia with one not
// yet due, Carla with one overdue and Dora with one already settled.
class Defaulters : public FinanceFixture {
protected:
    void SetUp() override
    {
        FinanceFixture::SetUp();
        seller = addSeller("VENDEDOR");
        const QDate today = QDate::currentDate();
        ana = addCustomer("ANA SOUSA", 2304400, "FORTALEZA");
        bia = addCustomer("BIA ARAUJO", 2307304, "JUAZEIRO DO NORTE");
        carla = addCustomer("CARLA ANAPOLIS", 2307304, "JUAZEIRO DO NORTE");
        paid = addCustomer("DORA PAGA", 2303709, "CAUCAIA");
        // Ana's 100.10 and 0.20 make her total 100,30 and count 2; Dora's settlement date of today
        // keeps her out of the list.
        addReceivable(ana, seller, seller, today.addDays(-40), "100.1000");
        addReceivable(ana, seller, seller, today.addDays(-70), "0.2000");
        addReceivable(bia, seller, seller, today.addMonths(1), "50.00");  // not yet due: open all the same
        addReceivable(carla, seller, seller, today.addDays(-5), "7.00");
        addReceivable(paid, seller, seller, today.addDays(-5), "9.00", today);
    }

    QStringList names(ScreenDriver& d) { return column(d, "grdLista", 2); }
    void chooseCity(ScreenDriver& d, const QString& cidade)
    {
        // Chooses the city by its shown text; the assertion ends the helper when the city is not
        // offered.
        auto* combo = d.find<DbLookupCombo>("cbxCidade");
        const int row = combo->findText(cidade);
        ASSERT_GE(row, 0) << cidade.toStdString();
        combo->choose(row);
    }

    // Codes of the rows made in SetUp, for the tests to use.
    int seller = 0, ana = 0, bia = 0, carla = 0, paid = 0;
};

TEST_F(Defaulters, OneRowPerCustomerWithOpenReceivablesAndTheirCities)
{
    ScreenDriver& d = open("OpCliInadiplentes");
    EXPECT_EQ(names(d), (QStringList{"ANA SOUSA", "BIA ARAUJO", "CARLA ANAPOLIS"}));
    EXPECT_EQ(column(d, "grdLista", 3), (QStringList{"2", "1", "1"}));
    EXPECT_EQ(column(d, "grdLista", 4), (QStringList{"100,30", "50,00", "7,00"}));

    auto* combo = d.find<DbLookupCombo>("cbxCidade");
    EXPECT_EQ(combo->currentText(), "<< TODOS >>");
    QStringList cities;
    for (int i = 0; i < combo->count(); ++i)
        cities << combo->itemText(i);
    EXPECT_EQ(cities, (QStringList{"<< TODOS >>", "FORTALEZA", "JUAZEIRO DO NORTE"}));
}

TEST_F(Defaulters, CityAndNameFiltersReplaceEachOther)
{
    ScreenDriver& d = open("OpCliInadiplentes");
    chooseCity(d, "JUAZEIRO DO NORTE");
    EXPECT_EQ(names(d), (QStringList{"BIA ARAUJO", "CARLA ANAPOLIS"}));

    // The name takes over: customers of every city whose name matches; the city goes back to all.
    d.type("edtBusca", "ana");
    // "ana" matches in any case and anywhere in the name, so CARLA ANAPOLIS is found along with
    // ANA SOUSA.
    EXPECT_EQ(names(d), (QStringList{"ANA SOUSA", "CARLA ANAPOLIS"}));
    EXPECT_EQ(d.find<DbLookupCombo>("cbxCidade")->currentText(), "<< TODOS >>");

    // The city takes over again and the search edit is emptied.
    chooseCity(d, "FORTALEZA");
    EXPECT_EQ(names(d), QStringList{"ANA SOUSA"});
    EXPECT_EQ(d.find<QLineEdit>("edtBusca")->text(), "");

    chooseCity(d, "<< TODOS >>");
    EXPECT_EQ(d.rowCount("grdLista"), 3);
}

TEST_F(Defaulters, DoubleClickOpensTheCustomersOpenReceivablesFromTheEarliestDue)
{
    ScreenDriver& d = open("OpCliInadiplentes");
    // Row 0 is Ana; driveModal runs the second function on the detail that the double click opens.
    driveModal([&] { d.find<DataGrid>("grdLista")->rowDoubleClicked(0); },
               [&](ScreenDriver& detail) {
                   EXPECT_EQ(detail.screen()->windowTitle(), "Relação de Inadiplencia");
                   // Earliest due first: the 0,20 due 70 days ago comes before the 100,10 due 40
                   // days ago.
                   EXPECT_EQ(column(detail, "grdLista", 5), (QStringList{"0,20", "100,10"}));
                   EXPECT_EQ(column(detail, "grdLista", 2), (QStringList{"ANA SOUSA", "ANA SOUSA"}));

                   detail.click("btnImprimir");
                   const TextDocument* doc = preview->lastText();
                   ASSERT_NE(doc, nullptr);
                   EXPECT_EQ(doc->title(), "Relação de Inadiplencia");
                   const TextPage& page = doc->page(0);
                   EXPECT_TRUE(page.lineText(6).endsWith("0,20"));
                   EXPECT_TRUE(page.lineText(7).endsWith("100,10"));
                   EXPECT_TRUE(page.lineText(9).simplified().endsWith("Total: 100,30"));
               });

    // Nothing to open on an empty list.
    d.type("edtBusca", "NINGUEM");
    ASSERT_EQ(d.rowCount("grdLista"), 0);
    // A detail opened by mistake would run its own event loop: the check runs inside it and closes it.
    bool opened = false;
    // The timer fires from whichever event loop runs next, nested or not; settle runs pending
    // events so it has fired before the check.
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != d.screen()) {
            opened = true;
            modal->close();
        }
    });
    d.find<DataGrid>("grdLista")->rowDoubleClicked(0);
    settle();
    EXPECT_FALSE(opened);
}

TEST_F(Defaulters, ImprimirPrintsTheListAsFilteredWithItsExactTotal)
{
    ScreenDriver& d = open("OpCliInadiplentes");
    chooseCity(d, "JUAZEIRO DO NORTE");
    d.click("btnImprimir");
    const TextDocument* doc = preview->lastText();
    ASSERT_NE(doc, nullptr);
    const TextPage& page = doc->page(0);
    EXPECT_TRUE(page.lineText(1).contains("Relacao de Clientes Inadiplentes"));  // accents left out
    EXPECT_NE(lineOf(page, "BIA ARAUJO"), 0);
    EXPECT_NE(lineOf(page, "CARLA ANAPOLIS"), 0);
    EXPECT_EQ(lineOf(page, "ANA SOUSA"), 0);
    // Only Juazeiro's customers are printed: 50 + 7 = 57,00 on the line that counts two records.
    EXPECT_TRUE(page.lineText(lineOf(page, "Registros: 2")).simplified().endsWith("Total: 57,00"));
}

// The list and the cities as they were read when every open receivable was joined to its
// customer one by one; the screen now counts each customer's receivables first.
const QStringList kListaAntes{
    "select contasreceber.codcli,contasreceber.dtvencimento,cadcliente.codmunicipio,cadcliente.cliente, count(*) "
    "qtde, sum(contasreceber.vlliq) vlliq from contasreceber ",
    "inner join cadcliente on contasreceber.codcli = cadcliente.codcli",
    "where contasreceber.dtquitacao is null",
    "group by contasreceber.codcli",
    "order by cadcliente.cliente",
};
const QStringList kCidadesAntes{
    "select cadcliente.codmunicipio,cadcliente.cidade from contasreceber ",
    "inner join cadcliente on contasreceber.codcli = cadcliente.codcli",
    "where contasreceber.dtquitacao is null",
    "group by cadcliente.codmunicipio",
    "union",
    "select '0' codmunicipio,'<< TODOS >>' cidade from cadcliente",
    "order by codmunicipio",
};

// Every row as "field=value"; the due date is left out for a customer with several open
// receivables (the statement shows any one of them).
QStringList rowsOf(const Dataset& ds)
{
    QStringList rows;
    const int qtde = ds.fieldIndex("qtde");
    for (int r = 0; r < ds.recordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < ds.fieldCount(); ++c)
            if (ds.fieldName(c) != "dtvencimento" || ds.valueAt(r, qtde).toInt() == 1)
                cells << ds.fieldName(c) + "=" + ds.valueAt(r, c).toString();
        rows << cells.join(" ");
    }
    return rows;
}

TEST_F(Defaulters, TheListAndTheCitiesAreTheRowsOfJoiningEveryOpenReceivable)
{
    const QDate today = QDate::currentDate();
    // Edna has neither city code nor city, so both the list and the cities must carry a row
    // without a city.
    const int semCidade = addCustomer("EDNA SEM CIDADE", 0, "");
    database().exec(QString("update cadcliente set codmunicipio = null, cidade = null where codcli = %1").arg(semCidade));
    addReceivable(semCidade, seller, seller, today, "1.00");
    const int natal = addCustomer("FABIO NATAL", 2408102, "NATAL");
    // Fabio's first two open receivables lack a chief and a seller respectively and must still be
    // listed; his third is settled. Gil has none, and customer 99999 has no row to join.
    addReceivable(natal, seller, 0, today.addDays(-400), "3.33");
    addReceivable(natal, 0, seller, today.addDays(-1), "4.44");
    addReceivable(natal, seller, seller, today.addDays(-2), "5.55", today.addDays(-1));
    addCustomer("GIL SEM DIVIDA", 2611606, "RECIFE");
    addReceivable(99999, seller, seller, today, "8.00");  // customer gone

    ScreenDriver& d = open("OpCliInadiplentes");
    Dataset reference;
    // The old statements run directly on the same database to give the expected rows.
    reference.setSql(kListaAntes);
    ASSERT_TRUE(reference.open());
    // Ana, Bia, Carla, Edna and Fabio.
    ASSERT_EQ(reference.recordCount(), 5);
    EXPECT_EQ(rowsOf(*d.find<DataGrid>("grdLista")->dataset()), rowsOf(reference));

    reference.setSql(kCidadesAntes);
    ASSERT_TRUE(reference.open());
    auto* cidades = d.screen()->findChild<Dataset*>("qryCidade");
    ASSERT_NE(cidades, nullptr);
    EXPECT_EQ(rowsOf(*cidades), rowsOf(reference));
    EXPECT_EQ(cidades->recordCount(), 5);  // << TODOS >>, no city, Fortaleza, Juazeiro, Natal
}

TEST_F(Defaulters, ACancelledRowIsNeitherListedNorCounted)
{
    // Carla's only open row cancelled, and a cancelled row of Ana's.
    database().exec(QString("update contasreceber set ativo = 'N', dtcancelamento = current_date where codcli = %1").arg(carla));
    // This 1000.00 row is marked only ativo = 'N', with no cancellation date, and still must not
    // add to Ana's 100,30; Carla, whose one row is cancelled, drops out.
    addReceivable(ana, seller, seller, QDate::currentDate().addDays(-5), "1000.00");
    database().exec("update contasreceber set ativo = 'N' where vlliq = 1000");
    ScreenDriver& d = open("OpCliInadiplentes");
    EXPECT_EQ(names(d), (QStringList{"ANA SOUSA", "BIA ARAUJO"}));
    EXPECT_EQ(column(d, "grdLista", 4), (QStringList{"100,30", "50,00"}));
}

}  // namespace
