// The promotions registry ("PROMOÇÕES"): the period search and the two pictures kept as bitmap
// files in the picture folder.

#include "db/SqlHelpers.h"
#include "registry/TfrmPromocoes.h"
#include "support/ScreenDriver.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"
#include "ui/DbWidgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

// A fixed date, so the period limits and the clock-based file names are known in advance.
const QDate kHoje(2024, 3, 5);

class Promocoes : public DatabaseSuite {
protected:
    // The picture folder sits inside a temporary directory and is not created here. It ends in
    // "/", so file names are appended straight to it.
    void SetUp() override
    {
        database().exec("delete from cadpromocoes");
        pasta = tmp.path() + "/fotos/promocoes/";
        database().exec("update cadparametos set fotos = " + sqlText(pasta));
        // The clock reads 14:07:09, which gives names such as 05032024_140709.bmp.
        agora = QDateTime(kHoje, QTime(14, 7, 9));
    }

    void TearDown() override
    {
        if (screen)
            screen->close();
        settle();
    }

    ScreenDriver& open()
    {
        // The lambda reads agora each time it is called, so a change to agora later in a test
        // moves the screen's clock.
        screen = new TfrmPromocoes(nullptr, [this] { return agora; });
        driver.emplace(screen);
        driver->show();
        return *driver;
    }

    void addPromotion(const QString& descricao, const QDate& inicio, const QDate& fim)
    {
        database().exec(QString("insert into cadpromocoes (descricao, dtinicio, dtfim) values (%1, %2, %3)")
                            .arg(sqlText(descricao), sqlDate(inicio), sqlDate(fim)));
    }

    // Collects the values in column 1 sorted, so the grid's order does not affect the comparison.
    QStringList listed(ScreenDriver& d)
    {
        QStringList values;
        for (int r = 0; r < d.rowCount("grdPromocoes"); ++r)
            values << d.cell("grdPromocoes", r, 1);
        values.sort();
        return values;
    }

    // A picture of the given format in the temporary folder.
    QString picture(const QString& name, const char* format)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = tmp.path() + "/" + name;
        EXPECT_TRUE(image.save(path, format)) << qPrintable(path);
        return path;
    }

    // Returns only files, sorted by name. It is empty while the folder does not exist.
    QStringList files() const { return QDir(pasta).entryList(QDir::Files, QDir::Name); }
    // Reads the expression from the first row. The tests keep a single promotion in the table.
    QString column(const char* name)
    {
        return database().scalar(QString("select %1 from cadpromocoes").arg(name)).toString();
    }

    ScriptedMessages::Guard messages;
    ScriptedPlatform::Guard platform;
    // Removed with the fixture, taking the picture folder and the pictures with it.
    QTemporaryDir tmp;
    QString pasta;
    QDateTime agora;
    QPointer<QWidget> screen;
    std::optional<ScreenDriver> driver;
};

// 120 days before 05/03/2024 is 06/11/2023. A promotion starting on that day is listed, and one
// starting a day earlier or a day later than today is not.
TEST_F(Promocoes, ListsThePeriodOfTheLast120DaysBothEndsIncluded)
{
    addPromotion("PRIMEIRO DIA", kHoje.addDays(-120), kHoje.addDays(30));
    addPromotion("ANTES DO PERIODO", kHoje.addDays(-121), kHoje.addDays(-1));
    addPromotion("HOJE", kHoje, kHoje.addDays(10));
    addPromotion("AMANHA", kHoje.addDays(1), kHoje.addDays(10));
    addPromotion("D'AVILA", kHoje.addDays(-10), kHoje);
    ScreenDriver& d = open();
    EXPECT_EQ(d.find<QLineEdit>("edtDataInicial")->text(), "06/11/2023");
    EXPECT_EQ(d.find<QLineEdit>("edtDataFinal")->text(), "05/03/2024");
    EXPECT_EQ(listed(d), QStringList({"D'AVILA", "HOJE", "PRIMEIRO DIA"}));

    // "Fim" counts from the next search; an apostrophe is part of the text.
    d.find<DbRadioGroup>("rgFiltrarData")->choose(1);
    // Choosing "Fim" does not reread the list, so three rows remain.
    EXPECT_EQ(d.rowCount("grdPromocoes"), 3);
    d.type("edtPesquisa", "A");
    // Among the promotions ending within the period, ANTES DO PERIODO and D'AVILA contain "A".
    // D'AVILA shows that the text may appear anywhere in the description.
    EXPECT_EQ(listed(d), QStringList({"ANTES DO PERIODO", "D'AVILA"}));
    d.type("edtPesquisa", "D'");
    EXPECT_EQ(listed(d), QStringList({"D'AVILA"}));
    EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join('\n'));

    // A date that cannot be read leaves the list as it was.
    d.find<QLineEdit>("edtDataInicial")->setText("31/02/2024");
    // The error box that follows is expected, so it does not count as a fault in the test.
    messages->expectErrors();
    d.type("edtPesquisa", "D");
    EXPECT_EQ(messages->lastText(), "'31/02/2024' não é uma data válida");
    EXPECT_EQ(listed(d), QStringList({"D'AVILA"}));
}

TEST_F(Promocoes, JpegBecomesABitmapNamedByTheClockInTheCreatedFolder)
{
    ScreenDriver& d = open();
    // The details page is disabled until "Novo" is clicked.
    EXPECT_FALSE(d.find<QWidget>("tsDetalhes")->isEnabled());
    d.click("btnNovo");
    EXPECT_TRUE(d.find<QWidget>("tsDetalhes")->isEnabled());
    d.type("edtdescricao", "natal premiado");
    // The dates are typed as digits only.
    d.type("edtdtinicio", "01032024");
    d.type("edtdtfim", "31032024");

    platform->fileAnswers.push_back(picture("frente.jpg", "JPEG"));
    d.click("btnImagemFrente");
    EXPECT_EQ(messages->lastText(), pasta) << "the missing folder is named, then created";
    // The name is the screen clock written as ddMMyyyy_hhmmss.
    const QString file = pasta + "05032024_140709.bmp";
    ASSERT_EQ(files(), QStringList({"05032024_140709.bmp"}));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The saved file starts with the bitmap signature "BM", so the JPEG was converted.
    EXPECT_EQ(saved.read(2), "BM");
    EXPECT_EQ(QImage(file).size(), QSize(40, 30));
    EXPECT_FALSE(d.find<QLabel>("imgFrente")->pixmap().isNull());

    d.click("btnSalvar");
    EXPECT_EQ(column("concat_ws('|', descricao, dtinicio, dtfim, nome_imagem_frente)"),
              "NATAL PREMIADO|2024-03-01|2024-03-31|" + file);
    EXPECT_EQ(d.rowCount("grdPromocoes"), 1) << "the list is read again";
    EXPECT_FALSE(d.find<QWidget>("tsDetalhes")->isEnabled());

    // Deleting asks nothing and leaves the picture.
    messages->clear();
    d.click("btnAlterar");
    d.click("btnExcluir");
    EXPECT_EQ(database().scalar("select count(*) from cadpromocoes").toInt(), 0);
    EXPECT_EQ(d.rowCount("grdPromocoes"), 0);
    EXPECT_TRUE(messages->shown().isEmpty());
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(Promocoes, ChoosingTheBackgroundTwiceLeavesTwoFiles)
{
    addPromotion("PASCOA", kHoje, kHoje.addDays(20));
    // The folder exists already, so no message about it is expected.
    QDir().mkpath(pasta);
    ScreenDriver& d = open();
    auto* grid = d.find<QAbstractItemView>("grdPromocoes");
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->currentIndex()).center());
    d.click("btnAlterar");

    const QString bitmap = picture("fundo.bmp", "BMP");
    platform->fileAnswers.push_back(picture("fundo.jpeg", "JPEG"));
    d.click("btnImagemFundo");
    // The clock moves 75 seconds, from 14:07:09 to 14:08:24, so the second file gets a name of its
    // own.
    agora = agora.addSecs(75);
    platform->fileAnswers.push_back(bitmap);
    d.click("btnImagemFundo");
    EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join('\n'));
    EXPECT_EQ(files(), QStringList({"05032024_140709.bmp", "05032024_140824.bmp"}));
    QFile original(bitmap), copy(pasta + "05032024_140824.bmp");
    ASSERT_TRUE(original.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
    // A chosen bitmap is copied byte for byte.
    EXPECT_EQ(copy.readAll(), original.readAll()) << "a bitmap is kept as it is";

    d.click("btnSalvar");
    // Only the last file chosen is saved, and the front picture stays null.
    EXPECT_EQ(column("nome_imagem_fundo"), pasta + "05032024_140824.bmp");
    EXPECT_EQ(column("ifnull(nome_imagem_frente, '')"), "");
}

TEST_F(Promocoes, RefusedChoicesChangeNothing)
{
    addPromotion("PASCOA", kHoje, kHoje.addDays(20));
    QDir().mkpath(pasta);
    // A text file with a picture extension, so the content is refused and not the name.
    QFile text(tmp.path() + "/nota.jpg");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();

    const struct {
        const char* what;
        QString file;
        bool error;
    } cases[] = {
        {"a cancelled dialog", QString(), false},
        {"a PNG picture", picture("fundo.png", "PNG"), true},
        {"a text named .jpg", text.fileName(), true},
    };
    ScreenDriver& d = open();
    // The change is made on the grid's current promotion, without double-clicking a row.
    d.click("btnAlterar");
    for (const auto& c : cases) {
        messages->clear();
        // An empty answer stands for a file dialog that was cancelled.
        platform->fileAnswers.push_back(c.file);
        if (c.error)
            messages->expectErrors();
        d.click("btnImagemFrente");
        EXPECT_EQ(messages->shown().size(), c.error ? 1 : 0) << c.what;
        if (c.error) {
            EXPECT_EQ(messages->last()->icon, Messages::Icon::Error) << c.what;
            // Said in Portuguese; the picture reader's own text only as the detail.
            EXPECT_TRUE(messages->lastText().startsWith("Não foi possível ler a imagem")) << c.what;
            EXPECT_FALSE(messages->last()->detail.isEmpty()) << c.what;
        }
        // No refused choice may leave a file in the picture folder.
        EXPECT_TRUE(files().isEmpty()) << c.what;
    }
    d.click("btnSalvar");
    // After all three refusals, the front picture column is still null.
    EXPECT_EQ(column("ifnull(nome_imagem_frente, '')"), "");
}

}  // namespace
