// The company registry: the CNPJ check on leaving its field, the logo, the list and its buttons.

#include "settings_fixture.h"

#include "ui/DbWidgets.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

const QString kCnpjErrado = "Existe um erro do CNPJ informado";

// Each test starts from the same rows: company 1 with a valid CNPJ and no logo, company 2
// inserted, and no other companies, so the list opens with exactly two rows.
class Empresa : public SettingsScreen {
protected:
    void SetUp() override
    {
        SettingsScreen::SetUp();
        // Companies above 1 are deleted before company 2 is inserted, so a row left by an earlier
        // test cannot collide with the insert.
        database().exec("delete from cadempresa where codempresa > 1");
        database().exec("update cadempresa set cnpj = '11.222.333/0001-81', logotipo = null where codempresa = 1");
        database().exec("insert into cadempresa (codempresa, razaosocial, fantasia, cidade) values (2, 'FILIAL NORTE LTDA', 'NORTE', 'BELEM')");
        // Branch 1's picture folder is pointed at the temporary folder. The path is written with
        // its closing slash, because the logo test looks for fotos.path() + "/logo.bmp".
        database().exec("update cadparametos set fotos = " + sqlFolder() + " where codfilial = 1");
    }

    // Builds the SQL literal for the folder. For example, a folder at /tmp/abc gives '/tmp/abc/',
    // quotes included.
    QString sqlFolder() const { return "'" + fotos.path() + "/'"; }

    ScreenDriver& open() { return openCommand("OpEmpresa"); }
    // The tab that pgcEmpresa shows, compared with tsLista or tsDados to tell the list from the
    // form.
    QWidget* page() { return driver->find<QTabWidget>("pgcEmpresa")->currentWidget(); }

    // A small bitmap in a folder of its own, as the user would pick it.
    QString bitmap(const QString& name, Qt::GlobalColor colour)
    {
        // Writes an 8 by 8 picture of a single colour. The logo test later reads the colour of
        // pixel (0, 0) to tell which file ended up in the folder.
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        // The file goes into origem, not fotos, so finding it in fotos afterwards proves the
        // screen copied it there.
        const QString path = origem.path() + '/' + name;
        image.save(path, "BMP");
        return path;
    }

    // fotos is the folder the parameters name, and origem is where picked files come from. Both
    // folders are removed with the fixture.
    QTemporaryDir fotos, origem;
};

TEST_F(Empresa, CnpjIsCheckedOnLeavingItsField)
{
    open();
    driver->click("btnNovo");
    // Each case gives the text typed, the one message expected (an empty message means the CNPJ is
    // accepted) and the text the field holds after leaving it.
    const struct {
        const char* typed;
        const char* message;  // empty: accepted
        const char* kept;
    } cases[] = {
        {"11.222.333/0001-81", "", "11.222.333/0001-81"},
        {"11.222.333/0001-82", "Existe um erro do CNPJ informado", "11.222.333/0001-82"},
        {"11222333000181", "", "11.222.333/0001-81"},  // bare digits are put in the usual form
        {"11222333000182", "Existe um erro do CNPJ informado", "11.222.333/0001-82"},
        {"11.222.333/0001", "'' não é um valor numérico válido", "11.222.333/0001"},
        {"", "'' não é um valor numérico válido", ""},
        {"1A.222.333/0001-81", "'A' não é um valor numérico válido", "1A.222.333/0001-81"},
    };
    // The cases run one after another on the same new record. Each case is judged only by what it
    // shows after messages->clear().
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        messages->clear();
        // An empty type followed by Backspace empties the field, so the previous case's text
        // cannot end up in front of the new one.
        driver->type("edtcnpj", "");
        driver->key(Qt::Key_Backspace);
        driver->type("edtcnpj", c.typed);
        // expectErrors is called only for the numeric-conversion cases. The wrong check-digit case
        // shows its message without this call.
        if (QString(c.message).contains("não é um valor"))
            messages->expectErrors();  // the run-time's conversion box
        leaveTo("edtrazaosocial");
        // A CNPJ is formatted even when it is refused. For example, "11222333000182" stays as
        // "11.222.333/0001-82" while its message is shown.
        EXPECT_EQ(driver->find<QLineEdit>("edtcnpj")->text(), c.kept);
        if (QString(c.message).isEmpty()) {
            EXPECT_TRUE(messages->shown().isEmpty()) << messages->texts().join(" | ").toStdString();
            EXPECT_EQ(driver->focused()->objectName(), "edtrazaosocial");
        } else {
            // A refused case must show exactly one box, and the focus must go back to the CNPJ
            // field.
            ASSERT_EQ(messages->shown().size(), 1);
            EXPECT_EQ(messages->lastText(), c.message);
            EXPECT_EQ(driver->focused()->objectName(), "edtcnpj") << "the focus goes back to the CNPJ";
        }
    }
    // "Cancelar" is always within reach, whatever the field holds.
    messages->clear();
    // The last case leaves "1A.222.333/0001-81" in the field. "Cancelar" is pressed over that text
    // and must not set off the check again.
    driver->click("btnCancelar");
    settle();
    EXPECT_FALSE(enabled("btnSalvar"));
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->texts().join(" | ").toStdString();
}

TEST_F(Empresa, NewCompanyIsSavedListedAndDeletedAfterTheQuestion)
{
    open();
    // The screen opens on the list tab with SetUp's two companies, and "Excluir" stays off until a
    // row is opened.
    EXPECT_EQ(page(), driver->find<QWidget>("tsLista"));
    EXPECT_EQ(driver->rowCount("DBGrid1"), 2);
    EXPECT_FALSE(enabled("btnExcluir"));
    driver->click("btnNovo");
    EXPECT_EQ(page(), driver->find<QWidget>("tsDados"));
    EXPECT_FALSE(enabled("btnSair"));
    EXPECT_FALSE(enabled("btnExcluir"));
    // Esc during an insert must not close the screen. The same key closes it at the end of the
    // test, once the list is shown again.
    driver->key(Qt::Key_Escape);
    EXPECT_TRUE(driver->isOpen());
    driver->type("edtcnpj", "11.444.777/0001-61");
    driver->type("edtrazaosocial", "comercio sul ltda");
    driver->type("edtemail", "Contato@Sul.COM");
    driver->click("btnSalvar");
    // The CNPJ is kept as typed, the company name is upper-cased and the e-mail is lower-cased.
    // The new row is the only one with a code above 2.
    EXPECT_EQ(text("select concat_ws('|', cnpj, razaosocial, email) from cadempresa where codempresa > 2"),
              "11.444.777/0001-61|COMERCIO SUL LTDA|contato@sul.com");
    EXPECT_EQ(page(), driver->find<QWidget>("tsLista"));
    ASSERT_EQ(driver->rowCount("DBGrid1"), 3);

    // The search narrows the list by name.
    driver->type("edtBusca", "norte");
    // Searching for "norte" leaves only company 2. Column 2 of the grid holds the company name.
    ASSERT_EQ(driver->rowCount("DBGrid1"), 1);
    EXPECT_EQ(driver->cell("DBGrid1", 0, 2), "FILIAL NORTE LTDA");
    driver->find<QLineEdit>("edtBusca")->clear();

    // The current branch stays; another goes after "Sim".
    doubleClickRow("DBGrid1", 0);
    EXPECT_EQ(page(), driver->find<QWidget>("tsDados"));
    ASSERT_TRUE(enabled("btnExcluir"));
    driver->click("btnExcluir");
    EXPECT_EQ(database().scalar("select count(*) from cadempresa where codempresa = 1").toInt(), 1);
    doubleClickRow("DBGrid1", 1);
    EXPECT_EQ(driver->find<QLineEdit>("edtrazaosocial")->text(), "FILIAL NORTE LTDA");
    // Answering No keeps all three rows. Answering Yes then removes company 2 and takes the screen
    // back to the list.
    messages->answer(Messages::Button::No);
    driver->click("btnExcluir");
    EXPECT_EQ(database().scalar("select count(*) from cadempresa").toInt(), 3);
    messages->answer(Messages::Button::Yes);
    driver->click("btnExcluir");
    EXPECT_EQ(messages->last()->text, "Excluir Empresa?");
    EXPECT_EQ(messages->last()->caption, "Atenção");
    EXPECT_EQ(database().scalar("select count(*) from cadempresa where codempresa = 2").toInt(), 0);
    EXPECT_EQ(driver->rowCount("DBGrid1"), 2);
    EXPECT_FALSE(enabled("btnExcluir"));
    EXPECT_EQ(page(), driver->find<QWidget>("tsLista"));
    driver->key(Qt::Key_Escape);
    settle();
    // screen is a QPointer, so it becomes null once Esc has closed and destroyed the window.
    EXPECT_FALSE(screen) << "Esc closes the screen while \"Sair\" is enabled";
}

TEST_F(Empresa, LogoIsCopiedIntoThePictureFolderUnlessItIsThere)
{
    const QString escolhida = bitmap("logo.bmp", Qt::red);
    open();
    selectRow("DBGrid1", 0);
    driver->click("btnAlterar");
    // The scripted file dialog returns this path the next time it is opened.
    platform->fileAnswers.push_back(escolhida);
    driver->click("btnProcurarImagem");
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->texts().join(" | ").toStdString();
    // The picture is copied into fotos under its own name. Only that file name, "logo.bmp", is
    // stored in logotipo.
    EXPECT_TRUE(QFile::exists(fotos.path() + "/logo.bmp"));
    EXPECT_FALSE(driver->find<QLabel>("imgLogo")->pixmap().isNull());
    driver->click("btnSalvar");
    EXPECT_EQ(text("select logotipo from cadempresa where codempresa = 1"), "logo.bmp");

    // Another picture of the same name: the one in the folder stays, the name is still taken.
    QFile::remove(escolhida);
    // A blue picture is written under the same name in origem. Picking it must clash with the red
    // copy already in fotos.
    const QString outra = bitmap("logo.bmp", Qt::blue);
    // logotipo is cleared, so the value read at the end of this part proves that the refused pick
    // still wrote the name again.
    database().exec("update cadempresa set logotipo = null where codempresa = 1");
    driver->click("btnAlterar");
    platform->fileAnswers.push_back(outra);
    messages->expectErrors();
    driver->click("btnProcurarImagem");
    ASSERT_EQ(messages->shown().size(), 1);
    EXPECT_EQ(messages->lastText(), "Esta foto já existe.");
    EXPECT_EQ(messages->last()->caption, "Atenção!");
    EXPECT_EQ(messages->last()->icon, Messages::Icon::Error);
    // The pixel is still red, so the copy in the folder was not overwritten by the blue picture.
    EXPECT_EQ(QImage(fotos.path() + "/logo.bmp").pixel(0, 0), QColor(Qt::red).rgb());
    driver->click("btnSalvar");
    EXPECT_EQ(text("select logotipo from cadempresa where codempresa = 1"), "logo.bmp");

    // A cancelled dialog changes nothing.
    driver->click("btnAlterar");
    // An empty answer is the dialog being cancelled.
    platform->fileAnswers.push_back("");
    driver->click("btnProcurarImagem");
    driver->click("btnSalvar");
    EXPECT_EQ(text("select logotipo from cadempresa where codempresa = 1"), "logo.bmp");
    // The count is still the single box from the clash, because messages were not cleared since
    // then. The cancelled dialog and the save add nothing.
    EXPECT_EQ(messages->shown().size(), 1);
}

}  // namespace
