// The customer list report: who is listed, the search by name, CPF or RG, and the four-line blocks.

#include "finance_fixture.h"
#include "db/Dataset.h"
#include "ui/DbWidgets.h"

#include <QLineEdit>
#include <QSqlQuery>

#include <algorithm>

namespace {

// Adds a helper that writes one kit row for a customer.
class CustomerReport : public FinanceFixture {
protected:
    void addKit(int codcli, const QString& vlkit, const QString& vlrepasse, const QString& vlvendido, const QString& vlfalta)
    {
        // The values go into the statement as written, so the text null stores NULL, as the
        // windowed test does for Dora.
        database().exec(QString("insert into clientekit (codcli, vlkit, vlrepasse, vlvendido, vlfalta) values (%1, %2, %3, %4, %5)")
                            .arg(codcli)
                            .arg(vlkit, vlrepasse, vlvendido, vlfalta));
    }
};

TEST_F(CustomerReport, ListsCustomersWithKitsSearchedByTheChosenColumn)
{
    // Carla has no kit and must not be listed; Ana has two kits that are summed column by column.
    const int ana = addCustomer("ANA SOUSA", 1, "X", "123.456.789-09", "2001");
    const int bia = addCustomer("BIA LIMA", 1, "X", "98765432100", "1234");
    addCustomer("CARLA SEM KIT", 1, "X", "111.222.333-44", "5555");
    addKit(ana, "100.00", "40.0000", "60.00", "0.00");
    addKit(ana, "50.00", "10.0000", "30.00", "10.00");
    addKit(bia, "80.00", "80.0000", "0.00", "0.00");

    ScreenDriver& d = open("OpRelacao");
    EXPECT_EQ(column(d, "grdLista", 1), (QStringList{"ANA SOUSA", "BIA LIMA"}));
    // Ana's two kits: 100 + 50 = 150 kit, 40 + 10 = 50 passed on, 60 + 30 = 90 sold, 0 + 10 = 10
    // missing, shown with a decimal comma.
    EXPECT_EQ(column(d, "grdLista", 4), (QStringList{"150,00", "80,00"}));
    EXPECT_EQ(column(d, "grdLista", 5), (QStringList{"50,00", "80,00"}));
    EXPECT_EQ(column(d, "grdLista", 6), (QStringList{"90,00", "0,00"}));
    EXPECT_EQ(column(d, "grdLista", 7), (QStringList{"10,00", "0,00"}));

    // Choosing CPF changes nothing until the text changes; then the CPF is matched as stored.
    d.type("edtPesquisa", "456.789");
    // The default filter searches by name, and no name holds this text.
    EXPECT_EQ(d.rowCount("grdLista"), 0);
    d.find<DbRadioGroup>("rgFiltro")->choose(1);
    EXPECT_EQ(d.rowCount("grdLista"), 0);
    // Backspace and retyping change the text, which is what runs the search under the new filter;
    // the dotted text is found inside Ana's stored 123.456.789-09.
    d.key(Qt::Key_Backspace);
    d.type("edtPesquisa", "456.789");
    EXPECT_EQ(column(d, "grdLista", 1), QStringList{"ANA SOUSA"});
    // Without dots nothing matches: the CPF is not compared digit by digit.
    d.type("edtPesquisa", "456789");
    EXPECT_EQ(d.rowCount("grdLista"), 0);
    d.find<DbRadioGroup>("rgFiltro")->choose(2);
    d.type("edtPesquisa", "1234");
    EXPECT_EQ(column(d, "grdLista", 1), QStringList{"BIA LIMA"});
    // A quote in the search shows no message and matches nothing.
    d.type("edtPesquisa", "O'");
    EXPECT_TRUE(messages->shown().isEmpty());
    EXPECT_EQ(d.rowCount("grdLista"), 0);
}

TEST_F(CustomerReport, BlocksOfFourLinesTwentyOneAPage)
{
    // Zero-padded names keep name order equal to number order; customer i gets a kit of 1000 × i,
    // so CLIENTE 01 shows 1.000,00 and CLIENTE 21 shows 21.000,00.
    for (int i = 1; i <= 22; ++i)
        addKit(addCustomer(QString("CLIENTE %1").arg(i, 2, 10, QChar('0')), 1, "X", QString("000.000.000-%1").arg(i, 2, 10, QChar('0'))),
               QString("%1.00").arg(1000 * i), "1.5000", "2.00", "3.00");
    ScreenDriver& d = open("OpRelacao");
    d.click("btnImprimir");
    const TextDocument* doc = preview->lastText();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->pageCount(), 2);
    const TextPage& first = doc->page(0);
    const TextPage& second = doc->page(1);

    EXPECT_TRUE(first.lineText(1).contains("Relacao de Clientes"));
    EXPECT_TRUE(first.lineText(1).contains("PAGINA: 1 de 2"));
    EXPECT_EQ(first.lineText(4).simplified(), "CODIGO CLIENTE CPF");
    EXPECT_EQ(second.lineText(4).simplified(), "CODIGO CLIENTE CPF");

    EXPECT_TRUE(first.lineText(6).contains("CLIENTE 01"));
    EXPECT_TRUE(first.lineText(6).endsWith("000.000.000-01"));
    EXPECT_EQ(first.lineText(7).simplified(), "VL.KIT....: 1.000,00 VL.VENDIDO: 2,00");
    EXPECT_EQ(first.lineText(7).left(25), " VL.KIT....:     1.000,00");  // the value ends at column 25
    EXPECT_EQ(first.lineText(8).simplified(), "VL.REPASSE: 1,50 VL.FALTA..: 3,00");
    // Zero-based offset 75 with width 10: the missing value is right-aligned in columns 76 to 85.
    EXPECT_EQ(first.lineText(8).mid(75, 10), "      3,00");
    EXPECT_EQ(first.lineText(9).trimmed(), QString(96, '-'));
    EXPECT_TRUE(first.lineText(10).contains("CLIENTE 02"));

    EXPECT_TRUE(first.lineText(86).contains("CLIENTE 21"));
    EXPECT_TRUE(first.lineText(87).contains("21.000,00"));
    EXPECT_TRUE(first.lineText(88).startsWith(" VL.REPASSE:"));
    EXPECT_EQ(first.lineText(89).trimmed(), QString(96, '-'));
    EXPECT_TRUE(second.lineText(6).contains("CLIENTE 22"));
    EXPECT_EQ(second.lineText(9).trimmed(), QString(96, '-'));
}

}  // namespace

namespace {

// The list read by window gives what grouping the kits by customer gave: the same customers, the
// same sums (none when every kit's value is missing), in name order.
TEST_F(CustomerReport, ListReadByWindowMatchesTheKitsGroupedByCustomer)
{
    // Two customers share the name BIA LIMA, Dora's kit holds only NULLs, and one kit points at no
    // customer, which the join drops.
    const int ana = addCustomer("ANA SOUSA", 1, "X", "123.456.789-09", "2001");
    const int bia = addCustomer("BIA LIMA", 1, "X", "98765432100", "1234");
    const int bia2 = addCustomer("BIA LIMA", 1, "X", "222", "1235");
    addCustomer("CARLA SEM KIT", 1, "X", "111.222.333-44", "5555");
    const int dora = addCustomer("DORA", 1, "X", "333", "77");
    addKit(ana, "100.00", "40.0000", "60.00", "0.00");
    addKit(bia2, "5.00", "1.0000", "2.00", "3.00");
    addKit(ana, "50.00", "10.0000", "30.00", "10.00");
    addKit(bia, "80.00", "80.0000", "0.00", "0.00");
    addKit(dora, "null", "null", "null", "null");
    addKit(987654, "1.00", "1.0000", "1.00", "1.00");  // of a customer that is gone
    for (int i = 0; i < 4; ++i)
        addKit(addCustomer(QString("ZE %1").arg(i), 1, "X", QString("4%1").arg(i), "9"), "1.00", "2.0000", "3.00", "4.00");

    // Three rows a window, so the eight customers with kits need several reads; the old size is
    // set back at the end.
    const int savedRows = Dataset::windowRows();
    Dataset::setWindowRows(3);
    ScreenDriver& d = open("OpRelacao");
    auto* list = d.screen()->findChild<Dataset*>("qryLista");
    ASSERT_NE(list, nullptr);
    const QStringList fields{"codcli", "cliente", "cpf", "rg", "vlkit", "vlrepasse", "vlvendido", "vlfalta"};
    const char* columns[] = {"cadcliente.cliente", "cadcliente.cpf", "cadcliente.rg"};
    for (int filtro = 0; filtro < 3; ++filtro) {
        // Each filter, in the order of columns (name, CPF, RG), is tried with each search; the
        // empty search matches every customer with a kit.
        d.find<DbRadioGroup>("rgFiltro")->choose(filtro);
        for (const QString& search : {"X", "", "A", "1", "BIA LIMA"}) {
            // No key is typed: setting the text is enough for the list to be read again before it
            // is checked.
            d.find<QLineEdit>("edtPesquisa")->setText(search);
            QStringList shown;
            QStringList names;
            for (int row = 0; row < list->recordCount(); ++row) {
                QStringList values;
                for (const QString& f : fields)
                    values << list->valueAt(row, list->fieldIndex(f)).toString();
                shown << values.join('|');
                names << values[1];
            }
            QStringList grouped;
            QSqlQuery q(database().db());
            // Reference rows: the same customers joined to their kits and summed per customer,
            // with the chosen column matched against the search.
            ASSERT_TRUE(q.exec(QString("select cadcliente.codcli, cadcliente.cliente, cadcliente.cpf, cadcliente.rg,"
                                       " sum(clientekit.vlkit), sum(clientekit.vlrepasse), sum(clientekit.vlvendido),"
                                       " sum(clientekit.vlfalta) from cadcliente, clientekit"
                                       " where clientekit.codcli = cadcliente.codcli and %1 like %2"
                                       " group by clientekit.codcli order by cadcliente.cliente")
                                   .arg(QLatin1String(columns[filtro]), sqlLike(search))));
            while (q.next()) {
                QStringList values;
                for (int i = 0; i < fields.size(); ++i)
                    values << q.value(i).toString();
                grouped << values.join('|');
            }
            // Order is checked on names alone, then rows are compared sorted, since the two BIA
            // LIMA rows may come in either order.
            QStringList sortedNames = names;
            std::sort(sortedNames.begin(), sortedNames.end());
            EXPECT_EQ(names, sortedNames) << filtro << qPrintable(search);
            std::sort(shown.begin(), shown.end());
            std::sort(grouped.begin(), grouped.end());
            EXPECT_EQ(shown, grouped) << filtro << qPrintable(search);
            // Name filter with an empty search: eight rows against a window of three.
            if (filtro == 0 && search.isEmpty())
                EXPECT_TRUE(list->isWindowed());
        }
    }
    Dataset::setWindowRows(savedRows);
}

}  // namespace
