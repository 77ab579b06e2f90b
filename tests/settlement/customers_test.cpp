// "Procura Cliente" and "Cadastro de Cliente": the customer search the pad list opens, and the
// registration of a customer met in the field.

#include "settlement_fixture.h"

#include "support/SameMoment.h"
#include "ui/DbWidgets.h"

#include <QComboBox>
#include <QLineEdit>

using Messages::Button;

namespace {

// Collects one column's texts, top row first, from a grid of the given driver, such as a modal
// screen's.
QStringList shown(ScreenDriver& d, const QString& grid, int col)
{
    QStringList out;
    for (int r = 0; r < d.rowCount(grid); ++r)
        out << d.cell(grid, r, col);
    return out;
}

}  // namespace

// Of four customers, "mari" matches three by name, JOSE MARIO included. The PE filter then drops
// MARIANA LIMA, "PE1" matches the codes PE10, PE11 and PE12, and "PE11" leaves only JOSE MARIO to
// link.
TEST_F(Settlement, SearchFindsByNameOrInternalCodeInTheStateChosenAndLinksWithoutChief)
{
    addCustomer("MARIA DAS DORES", "PE10", "PE");
    addCustomer("MARIANA LIMA", "CE3", "CE");
    const int jose = addCustomer("JOSE MARIO", "PE11", "PE");
    addCustomer("ANTONIO", "PE12", "PE");
    const int pad = addPad(1, 1);
    // A chief already on the pad, which the link must keep.
    database().exec(QString("update cadbloco set codfuncchefe = 4242 where codbloco = %1").arg(pad));
    ScreenDriver& s = open();
    auto* sellers = s.find<DbLookupCombo>("DBLookupComboBox3");
    // Picks BRUNO COSTA as the seller, which the link later writes to the pad and its items.
    for (int i = 0; i < sellers->count(); ++i)
        if (sellers->itemText(i) == "BRUNO COSTA")
            sellers->choose(i);

    // Queues an empty answer for the next input request, before the search is opened.
    messages->answerInput(std::nullopt);
    driveModal([&] { settlePad(0); },
        [&](ScreenDriver& p) {
            EXPECT_EQ(p.screen()->windowTitle(), "Procura Cliente");
            EXPECT_EQ(p.rowCount("DBGrid1"), 4) << "an empty text lists every customer";
            p.type("Edit1", "mari");
            EXPECT_EQ(shown(p, "DBGrid1", 3), (QStringList {"JOSE MARIO", "MARIA DAS DORES", "MARIANA LIMA"}));
            auto* uf = p.find<QComboBox>("cbUF");
            EXPECT_EQ(uf->itemText(0), "TODOS");
            uf->setCurrentIndex(uf->findText("PE"));
            // Setting the index from code does not emit activated, so the signal the filter waits
            // on is sent by hand.
            Q_EMIT uf->activated(uf->currentIndex());
            EXPECT_EQ(shown(p, "DBGrid1", 3), (QStringList {"JOSE MARIO", "MARIA DAS DORES"}));
            p.type("Edit1", "PE1");
            EXPECT_EQ(p.rowCount("DBGrid1"), 3) << "internal codes holding the text";
            p.type("Edit1", "PE11");
            ASSERT_EQ(p.rowCount("DBGrid1"), 1);
            p.focus("DBGrid1");
            messages->answer(Button::No);  // linked: not on to the next pad
            // Return on the grid links the one row shown and closes the search.
            p.key(Qt::Key_Return);
            EXPECT_FALSE(p.isOpen());
        });
    EXPECT_EQ(padField(pad, "codcli"), n(jose));
    EXPECT_EQ(padField(pad, "codfunc"), n(vendedor2));
    EXPECT_EQ(padField(pad, "codfuncchefe"), "4242") << "the chief stays";
    // The pad's two item rows take the same customer and seller as the pad.
    EXPECT_EQ(count(QString("select count(*) from cadblocoitens where codbloco = %1 and codcli = %2 and codfunc = %3")
                        .arg(pad)
                        .arg(jose)
                        .arg(vendedor2)),
        2);
    // The main grid's name column shows the linked customer.
    EXPECT_EQ(column("DBGrid1", 3), QStringList {"JOSE MARIO"});
}

// Novo inserts the customer row at once, stamped with today, user 1 and ADMIN. Cancelar deletes
// that row only, leaving CLIENTE ANTIGO.
TEST_F(Settlement, FieldRegistrationCancelRemovesOnlyTheRowItsNovoMade)
{
    const int antes = addCustomer("CLIENTE ANTIGO", "PE1");
    addPad(1, 1);
    open();
    messages->answerInput(std::nullopt);
    driveModal([&] { settlePad(0); },
        [&](ScreenDriver& p) {
            driveModal([&] { p.click("btnNovo"); },
                [&](ScreenDriver& c) {
                    EXPECT_EQ(c.screen()->windowTitle(), "Cadastro de Cliente");
                    // Nothing to save before Novo.
                    EXPECT_FALSE(c.find<QWidget>("btnSalvar")->isEnabled());
                    c.click("btnNovo");
                    // The row exists already, so its code is read from the table right after the
                    // click.
                    const int novo = lastId("cadcliente", "codcli");
                    ASSERT_NE(novo, antes);
                    EXPECT_EQ(count(QString("select count(*) from cadcliente where codcli = %1 and dtcadastro = current_date"
                                            " and codusuario = 1 and usuario = 'ADMIN'")
                                        .arg(novo)),
                        1);
                    // While registering, Sair is off and Escape does not close the window.
                    EXPECT_FALSE(c.find<QWidget>("btnSair")->isEnabled());
                    c.key(Qt::Key_Escape);
                    EXPECT_TRUE(c.isOpen()) << "no leaving while registering";
                    c.click("btnCancelar");
                    // One row left: the old customer, checked by its code on the next line.
                    EXPECT_EQ(count("select count(*) from cadcliente"), 1);
                    EXPECT_EQ(count(QString("select count(*) from cadcliente where codcli = %1").arg(antes)), 1);
                    EXPECT_TRUE(c.find<QWidget>("btnSair")->isEnabled());
                    c.click("btnSair");
                });
            EXPECT_FALSE(p.isOpen()) << "leaving the registration closes the search";
        });
}

// Another desk saving the code this one is about to make: this customer takes the next one, and
// the user is told nothing.
TEST_F(Settlement, FieldRegistrationMovesPastACodeAnotherDeskSavedMeanwhile)
{
    // PE1 exists, so this registration would take PE2. The second connection saves PE2 first, and
    // the save moves on to PE3 without any error box.
    addCustomer("CLIENTE ANTIGO", "PE1", "PE");
    addPad(1, 1);
    open();
    inFieldRegistration([&](ScreenDriver& p, ScreenDriver& c) {
        c.click("btnNovo");
        const int novo = lastId("cadcliente", "codcli");
        c.type("edtcliente", "joana darc");
        c.type("edtuf", "pe");
        // A separate connection opened with the same parameters writes while this screen's
        // registration is still unsaved.
        OtherCopy copy(database().params(),
            "insert into cadcliente (codintcli, cliente, uf, codfilial) values ('PE2', 'DA OUTRA COPIA', 'PE', 1)");
        ASSERT_TRUE(copy.error().isEmpty()) << qPrintable(copy.error());
        messages->answer(Button::No);  // no municipality 0: not searched now
        c.click("btnSalvar");
        // The other connection's run must end successfully.
        EXPECT_TRUE(copy.finish());
        settle();
        EXPECT_EQ(database().scalar(QString("select codintcli from cadcliente where codcli = %1").arg(novo))
                      .toString().toStdString(), "PE3");
        EXPECT_EQ(messages->errorCount(), 0);
        EXPECT_FALSE(p.isOpen()) << "saved: the search closed";
        c.click("btnSair");
    });
}

// Saving with PE1, already taken, is refused and registration goes on. With the code emptied, the
// save makes one from the state "pe": PE1 exists, so PE2, and the name is stored as JOANA DARC.
TEST_F(Settlement, FieldRegistrationRefusesATakenCodeAndMakesOneFromTheState)
{
    addCustomer("CLIENTE ANTIGO", "PE1");
    addPad(1, 1);
    open();
    inFieldRegistration([&](ScreenDriver& p, ScreenDriver& c) {
        c.click("btnNovo");
        const int novo = lastId("cadcliente", "codcli");
        c.type("edtcliente", "joana darc");
        c.type("edtuf", "pe");
        c.type("edtcodintcli", "PE1");
        c.click("btnSalvar");
        EXPECT_EQ(messages->lastText().toStdString(), "Este código interno já foi cadastrado!");
        EXPECT_TRUE(c.find<QWidget>("btnCancelar")->isEnabled()) << "still registering";

        // The code is emptied and the field left: an empty code is made on save.
        auto* codigo = c.find<QLineEdit>("edtcodintcli");
        codigo->setFocus();
        codigo->selectAll();
        // Backspace over the whole selection empties the field as typing would.
        QTest::keyClick(codigo, Qt::Key_Backspace);
        // Tab leaves the field so its exit handling runs before the save.
        c.key(Qt::Key_Tab);
        settle();
        messages->answer(Button::No);  // no municipality 0: not searched now
        c.click("btnSalvar");
        EXPECT_EQ(database().scalar(QString("select concat(cliente, ' ', codintcli) from cadcliente where codcli = %1")
                                        .arg(novo))
                      .toString()
                      .toStdString(),
            "JOANA DARC PE2");
        EXPECT_TRUE(c.isOpen());
        EXPECT_FALSE(p.isOpen()) << "saving closes the search";
        c.click("btnSair");
    });
    // Every queued answer, the municipality No included, was asked for.
    EXPECT_TRUE(messages->allAnswersUsed());
}
