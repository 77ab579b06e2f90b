// The open receivables of a period, their name filter, and the two acts of the list's menu.

#include "finance/TfrmBaixaContasReceber.h"
#include "finance_fixture.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QDateEdit>

namespace {

// Fixture for the open-receivables screen; every test gets one seller and one chief registered
// before it starts, and their codes stay in seller and chief for addReceivable.
class Receivables : public FinanceFixture {
protected:
    void SetUp() override
    {
        FinanceFixture::SetUp();
        seller = addSeller("VENDEDOR UM");
        chief = addSeller("CHEFE UM");
    }

    // The receivable codes as the list shows them, read from the first column of grdLista in row
    // order.
    QStringList codes(ScreenDriver& d) { return column(d, "grdLista", 0); }
    // Turns a receivable code into the text the list's code column is compared with in codes().
    QString code(qint64 codrec) { return QString::number(codrec); }

    // Fires a menu action of the open screen by its object name, as a click on the list's menu
    // would.
    void trigger(ScreenDriver& d, const char* action) { d.find<QAction>(action)->trigger(); }

    // Zero until SetUp runs; a receivable given 0 for either of them is one of the cases kept out
    // of the list.
    int seller = 0, chief = 0;
};

TEST_F(Receivables, ListsOpenReceivablesOfTheYearWhoseSellerAndChiefExist)
{
    const int year = QDate::currentDate().year();
    const int ana = addCustomer("ANA SOUSA");
    // The two kept receivables sit on the period's ends, 1 January and 31 December of the current
    // year, so both bounds must be inclusive.
    const qint64 first = addReceivable(ana, seller, chief, QDate(year, 1, 1), "10.5000");
    const qint64 last = addReceivable(ana, seller, chief, QDate(year, 12, 31), "1234.5600");
    // Each of the following must stay out of the list: one has a settlement date, two fall just
    // outside the year, and four point at a seller, chief or customer code that is 0 or not
    // registered.
    addReceivable(ana, seller, chief, QDate(year, 6, 1), "5.0000", QDate(year, 6, 2));   // settled
    addReceivable(ana, seller, chief, QDate(year + 1, 1, 1), "5.0000");                  // next year
    addReceivable(ana, seller, chief, QDate(year - 1, 12, 31), "5.0000");                // last year
    addReceivable(ana, 0, chief, QDate(year, 3, 1), "5.0000");                           // no seller
    addReceivable(ana, seller, 0, QDate(year, 3, 1), "5.0000");                          // no chief
    addReceivable(ana, seller, 9999, QDate(year, 3, 1), "5.0000");                       // chief gone
    addReceivable(9999, seller, chief, QDate(year, 3, 1), "5.0000");                     // customer gone

    ScreenDriver& d = open("OpContasReceber");
    // The screen opens on the whole current year.
    EXPECT_EQ(d.find<QDateEdit>("dt1")->date(), QDate(year, 1, 1));
    EXPECT_EQ(d.find<QDateEdit>("dt2")->date(), QDate(year, 12, 31));
    QStringList listed = codes(d);
    listed.sort();
    EXPECT_EQ(listed, (QStringList{code(first), code(last)}));
    // The grid's row order is not asserted, so the row is found by its code before its cells are
    // read.
    const int row = codes(d).indexOf(code(last));
    EXPECT_EQ(d.cell("grdLista", row, 6), "ANA SOUSA");
    // "1234.5600" is shown with a dot for thousands and a comma and two places for the cents.
    EXPECT_EQ(d.cell("grdLista", row, 7), "1.234,56");
    EXPECT_EQ(d.cell("grdLista", row, 9), "VENDEDOR UM");
    EXPECT_EQ(d.cell("grdLista", row, 11), "CHEFE UM");

    // A "from" date after the "to" date lists nothing.
    d.find<QDateEdit>("dt1")->setDate(QDate(year + 1, 1, 1));
    EXPECT_EQ(d.rowCount("grdLista"), 0);
}

TEST_F(Receivables, NameFilterIsLocalAndSurvivesAReloadOfThePeriod)
{
    const int year = QDate::currentDate().year();
    const int ana = addCustomer("ANA SOUSA"), mariana = addCustomer("MARIANA LIMA"), jose = addCustomer("JOSE ALVES");
    const qint64 a = addReceivable(ana, seller, chief, QDate(year, 2, 1), "10.00");
    const qint64 m = addReceivable(mariana, seller, chief, QDate(year, 8, 1), "20.00");
    addReceivable(jose, seller, chief, QDate(year, 8, 1), "30.00");

    ScreenDriver& d = open("OpContasReceber");
    EXPECT_EQ(d.rowCount("grdLista"), 3);
    // "ana" is matched inside names and regardless of case: it keeps ANA SOUSA and MARIANA LIMA
    // and drops JOSE ALVES.
    d.type("edtBusca", "ana");
    QStringList listed = codes(d);
    listed.sort();
    EXPECT_EQ(listed, (QStringList{code(a), code(m)}));

    // The reload reads what other machines wrote meanwhile; the name still narrows it.
    addReceivable(jose, seller, chief, QDate(year, 9, 1), "40.00");
    d.find<QDateEdit>("dt1")->setDate(QDate(year, 3, 1));
    // Moving "from" to 1 March reloads: ANA's February row leaves, JOSE's new September row is
    // read but dropped by the name, so MARIANA's August row is left alone.
    EXPECT_EQ(codes(d), QStringList{code(m)});

    // Emptying the box and pressing Backspace in it lifts the filter; the period set above stays.
    d.type("edtBusca", "");
    d.key(Qt::Key_Backspace);
    EXPECT_EQ(d.rowCount("grdLista"), 3);  // MARIANA and JOSE's two from March on
}

TEST_F(Receivables, MudarVencimentoAsksConfirmsAndRefusesADateItCannotRead)
{
    const int year = QDate::currentDate().year();
    const qint64 rec = addReceivable(addCustomer("ANA SOUSA"), seller, chief, QDate(year, 5, 10), "10.00");
    ScreenDriver& d = open("OpContasReceber");
    // Reads the stored due date straight from the table, so the check does not rest on what the
    // grid shows.
    auto due = [&] { return database().scalar("select dtvencimento from contasreceber where codrec = " + code(rec)).toDate(); };

    // One run of the action: the answer to the confirm question, the text typed at the date prompt
    // (nullopt cancels the prompt), the due date expected afterwards and the warning expected, if
    // any.
    struct Case {
        const char* what;
        Messages::Button confirm;
        std::optional<QString> typed;
        QDate expected;
        QString message;
    };
    // Only the last case changes the date, so every earlier case can expect the untouched 10 May.
    const Case cases[] = {
        {"No at the question", Messages::Button::No, std::nullopt, QDate(year, 5, 10), {}},
        {"input cancelled", Messages::Button::Yes, std::nullopt, QDate(year, 5, 10), {}},
        {"unreadable date", Messages::Button::Yes, QString("31/02/%1").arg(year), QDate(year, 5, 10),
         QString("'31/02/%1' não é uma data válida").arg(year)},
        {"letters", Messages::Button::Yes, QString("AMANHA"), QDate(year, 5, 10), "'AMANHA' não é uma data válida"},
        {"a good date", Messages::Button::Yes, QString("20/07/%1").arg(year), QDate(year, 7, 20), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty message log, so first() is that case's question and
        // lastText() its warning.
        messages->clear();
        messages->answer(c.confirm);
        // The date prompt comes only after Yes; an input answer scripted after No would stay
        // unused and fail allAnswersUsed.
        if (c.confirm == Messages::Button::Yes)
            messages->answerInput(c.typed);
        trigger(d, "MudarVencimento");
        EXPECT_TRUE(messages->allAnswersUsed());
        ASSERT_FALSE(messages->shown().isEmpty());
        EXPECT_EQ(messages->shown().first().box.text, "Trocar Vencimento?");
        EXPECT_EQ(due(), c.expected);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(messages->lastText(), c.message);
            EXPECT_EQ(messages->last()->icon, Messages::Icon::Warning);
        }
    }
    // After the good date the list's column 2 shows the new due date as dd/MM/yyyy, so the row was
    // read again.
    EXPECT_EQ(d.cell("grdLista", 0, 2), QDate(year, 7, 20).toString("dd/MM/yyyy"));
}

TEST_F(Receivables, BaixarComFuncionarioSettlesTodayWithTheUserOnce)
{
    const int year = QDate::currentDate().year();
    const int ana = addCustomer("ANA SOUSA");
    const qint64 rec = addReceivable(ana, seller, chief, QDate(year, 5, 10), "10.00");
    const qint64 other = addReceivable(ana, seller, chief, QDate(year, 6, 10), "20.00");
    ScreenDriver& d = open("OpContasReceber");
    // Joins settlement date and settling user as "date/user", each blank when null, so an
    // unsettled row reads "/".
    auto settled = [&](qint64 r) {
        return database().scalar(QString("select concat(ifnull(dtquitacao, ''), '/', ifnull(codusurbaixa, ''))"
                                         " from contasreceber where codrec = %1").arg(r)).toString();
    };
    // Makes rec the grid's current row, the row the action works on.
    d.find<DataGrid>("grdLista")->dataset()->locate("codrec", rec);

    messages->answer(Messages::Button::No);
    trigger(d, "BaixarComFuncionario");
    EXPECT_EQ(settled(rec), "/");

    messages->answer(Messages::Button::Yes);
    trigger(d, "BaixarComFuncionario");
    EXPECT_EQ(messages->lastText(), "Baixar titulo informando um vendedor?");
    // Yes stamps today's date and a user code on rec alone, and the list drops it, leaving other
    // as the only and current row.
    EXPECT_EQ(settled(rec), QDate::currentDate().toString("yyyy-MM-dd") + "/7");
    EXPECT_EQ(settled(other), "/");
    EXPECT_EQ(codes(d), QStringList{code(other)});

    // Settled on another machine after this list was read: nothing is written again, and the user is told.
    database().exec(QString("update contasreceber set dtquitacao = '20200101', codusurbaixa = 3 where codrec = %1").arg(other));
    messages->answer(Messages::Button::Yes);
    trigger(d, "BaixarComFuncionario");
    // other is current and was settled by the update above; the action refuses, keeps that date
    // and user, and reloads to an empty list.
    EXPECT_EQ(messages->lastText(), "Este título já foi baixado ou foi cancelado.");
    EXPECT_EQ(settled(other), "2020-01-01/3");
    EXPECT_EQ(d.rowCount("grdLista"), 0);
}

TEST_F(Receivables, ACancelledRowIsNoReceivableAndCannotBeSettled)
{
    const int year = QDate::currentDate().year();
    const int ana = addCustomer("ANA SOUSA");
    const qint64 aberto = addReceivable(ana, seller, chief, QDate(year, 5, 10), "10.00");
    const qint64 cancelado = addReceivable(ana, seller, chief, QDate(year, 5, 11), "20.00");
    // A row with ativo 'N' and a cancellation date is kept out of the list from the start.
    database().exec(QString("update contasreceber set ativo = 'N', dtcancelamento = current_date where codrec = %1").arg(cancelado));
    ScreenDriver& d = open("OpContasReceber");
    EXPECT_EQ(codes(d), QStringList{code(aberto)});

    // Cancelled on another machine after this list was read: settling it is refused.
    database().exec(QString("update contasreceber set ativo = 'N', dtcancelamento = current_date where codrec = %1").arg(aberto));
    messages->answer(Messages::Button::Yes);
    trigger(d, "BaixarComFuncionario");
    EXPECT_EQ(messages->lastText(), "Este título já foi baixado ou foi cancelado.");
    // No row of the table got a settlement date, not even the one cancelled after the list was
    // read.
    EXPECT_EQ(database().scalar("select count(*) from contasreceber where dtquitacao is not null").toInt(), 0);
    // The refusal reloads the list, and the cancelled row leaves it.
    EXPECT_EQ(d.rowCount("grdLista"), 0);
}

}  // namespace
