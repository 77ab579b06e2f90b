// A grid's rows to a spreadsheet and back: what the grid shows (its shown columns, filter and
// order) with numbers as numbers, dates as dates and codes as texts; nothing left behind by a
// cancelled export; spreadsheets read in their three forms and CSV text in either encoding.

#include "db/AppConfig.h"
#include "ui/DataGrid.h"
#include "ui/GridExport.h"
#include "ui/Spreadsheet.h"
#include "support/ScriptedMessages.h"
#include "support/TempConfig.h"
#include "widgets_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <zip.h>

namespace {

// Cells with their kinds, readable in a failure: QVariant counts the text "4" equal to the number 4.
std::string typed(const QVector<QVariant>& cells)
{
    // Each cell becomes "type:text", or "null:" for a null one, so 4.0 reads "double:4" and the
    // text "04" reads "QString:04".
    QStringList out;
    for (const QVariant& v : cells)
        out << QString("%1:%2").arg(v.isNull() ? "null" : v.typeName(), v.toString());
    return out.join(" | ").toStdString();
}

// Each test gets row 3 changed to an accented name and a zero-led code, a titled window with a
// DataGrid in a vertical layout, and a dataset read newest first with BETO filtered out.
class GridExportTest : public ScratchSuite {
protected:
    void SetUp() override
    {
        ScratchSuite::SetUp();
        // A name with accents and a code with leading zeros.
        db().exec("update scratch set nome = 'JOÃO ÇÁ', obs = '00123' where id = 3");
        // Constructing the layout with the window as parent installs it, which window.layout()
        // then returns.
        new QVBoxLayout(&window);
        window.setWindowTitle("Cadastro de Teste");
        grid = new DataGrid(&window);
        window.layout()->addWidget(grid);
        ds = std::make_unique<Dataset>();
        // Newest first, and BETO filtered out: the file follows the grid, not the table.
        ds->setSql("select * from scratch order by id desc");
        ASSERT_TRUE(ds->open());
        // The filter receives base-row indexes and keeps each row whose nome is not BETO; the grid
        // shows only what passes.
        ds->setFilter([](const Dataset& d, int base) { return d.baseText(base, d.fieldIndex("nome")) != "BETO"; });
        // Entries give caption, field, display format, width and, in the E-mail entry, false,
        // which hides it; the hidden column is expected absent from the file. "00" pads the code
        // to two digits, as in "04".
        grid->setColumns({
            {"Código", "id", "00", 50},
            {"Nome", "nome"},
            {"Valor", "valor", "##,##0.00"},
            {"Nascimento", "nascimento"},
            {"E-mail", "email", "", 80, {}, false},
            {"Obs", "obs"},
        });
        grid->setDataset(ds.get());
    }

    // Wraps the grid in a GridSource so the writer reads rows as the grid shows them; progress
    // defaults to empty.
    GridExport::Outcome exportTo(const QString& path, const GridExport::Progress& progress = {})
    {
        GridExport::GridSource source(*grid);
        return GridExport::write(source, path, progress);
    }

    QTemporaryDir dir;
    QWidget window;
    DataGrid* grid;
    std::unique_ptr<Dataset> ds;
};

TEST_F(GridExportTest, WritesWhatTheGridShowsAndReadsBack)
{
    for (const char* name : {"lista.xlsx", "lista.csv"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(name);
        const auto outcome = exportTo(path);
        ASSERT_EQ(outcome.kind, GridExport::Outcome::Written) << qPrintable(outcome.error);
        // rows counts data rows only; the file read back holds one header row more, hence 4.
        EXPECT_EQ(outcome.rows, 3);
        const auto sheet = Spreadsheet::read(path);
        ASSERT_TRUE(sheet.error.isEmpty()) << qPrintable(sheet.error);
        ASSERT_EQ(sheet.rows.size(), 4);
        EXPECT_EQ(sheet.rows[0], (QVector<QVariant>{"Código", "Nome", "Valor", "Nascimento", "Obs"}))
            << "the hidden column is left out";
        const bool xlsx = QString(name).endsWith("xlsx");
        // A spreadsheet gives numbers and dates back as such; CSV gives the texts a Brazilian
        // spreadsheet reads as numbers and dates.
        auto number = [&](double v, const char* csv) { return xlsx ? QVariant(v) : QVariant(QString(csv)); };
        auto date = [&](QDate d) { return xlsx ? QVariant(d) : QVariant(d.toString("dd/MM/yyyy")); };
        // The row of id 4 ends at Valor: its empty trailing cells are not given back, in either
        // format.
        EXPECT_EQ(typed(sheet.rows[1]), typed({number(4, "04"), "DORA", number(0, "0,00")}));
        // A null value in the middle stays an empty cell, and the code "00123" stays text with its
        // zeros.
        EXPECT_EQ(typed(sheet.rows[2]), typed({number(3, "03"), "JOÃO ÇÁ", QVariant(), date(QDate(2001, 12, 31)), "00123"}));
        // The number 1234.5 goes to CSV as "1234,50", with a comma decimal and no thousands
        // separator despite the column format.
        EXPECT_EQ(typed(sheet.rows[3]),
                  typed({number(1, "01"), "ANA", number(1234.5, "1234,50"), date(QDate(1980, 2, 1)), "primeira"}));
    }
    QFile csv(dir.filePath("lista.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    // After the leading bytes, the header line is semicolon-separated and ends with CR LF.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF" "Código;Nome;Valor;Nascimento;Obs\r\n"));
    // The code goes out as ="00123", a formula yielding text, so a spreadsheet keeps its leading
    // zeros; the null value leaves two adjacent semicolons.
    EXPECT_TRUE(bytes.contains("03;JOÃO ÇÁ;;31/12/2001;=\"00123\"\r\n")) << bytes.constData();
}

TEST_F(GridExportTest, ACancelledExportLeavesNoFile)
{
    const QString path = dir.filePath("lista.xlsx");
    // Runs first with no file and then with an older file at the same path.
    for (bool older : {false, true}) {
        SCOPED_TRACE(older ? "over an older file" : "new file");
        if (older) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("older");
        }
        int calls = 0;
        // The callback returns true on its first call and false on its second (2 < 2 fails), which
        // cancels the export.
        const auto outcome = exportTo(path, [&](int, int) { return ++calls < 2; });
        EXPECT_EQ(outcome.kind, GridExport::Outcome::Cancelled);
        // Hidden files are listed too, so a leftover temporary file would also fail the check.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left, older ? QStringList{"lista.xlsx"} : QStringList{}) << "no partial file";
        if (older) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // A cancelled export over an existing file leaves its bytes as they were.
            EXPECT_EQ(f.readAll(), "older");
        }
    }
}

TEST_F(GridExportTest, CtrlEAsksForTheFileAndRemembersTheFolder)
{
    TempConfig config;
    ScriptedMessages::Guard messages;
    ScriptedPlatform::Guard platform;
    const QString path = dir.filePath("clientes.csv");
    // Scripts the save dialog's answer; the check below that the queue is empty shows Ctrl+E asked
    // for exactly one file.
    platform->fileAnswers.push_back(path);
    EXPECT_EQ(grid->exportAction()->text(), "Exportar para planilha...");
    showActive(window);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(platform->fileAnswers.empty());
    // The confirmation counts the 3 exported rows and shows the path with native separators.
    EXPECT_EQ(messages->lastText(), "3 linha(s) exportada(s) para " + QDir::toNativeSeparators(path) + ".");
    // The folder of the chosen file is stored for the next export.
    EXPECT_EQ(AppConfig::value("export/folder"), dir.path());
    // ':' and '/' each become '-', and the date follows after a space as day-month-year joined by
    // dashes.
    EXPECT_EQ(GridExport::proposedName("Contas: a/receber", QDate(2026, 12, 13)), "Contas- a-receber 13-12-2026");
}

// ---------------------------------------------------------------- reading

TEST(SpreadsheetRead, CsvTextInEitherEncoding)
{
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QByteArray bytes;
        // Whether the reader should report the bytes as Windows-1252 rather than UTF-8.
        bool windows1252;
    };
    // The second case uses commas and bare LF line ends, so the reader accepts either separator
    // and either line end.
    const Case cases[] = {
        {"UTF-8 with BOM", "\xEF\xBB\xBFNome;Cidade\r\nJOSÉ “ZÉ”;SÃO PAULO\r\n", false},
        {"UTF-8, commas", "Nome,Cidade\nJOSÉ “ZÉ”,SÃO PAULO\n", false},
        {"Windows-1252", "Nome;Cidade\r\nJOS\xC9 \x93Z\xC9\x94;S\xC3O PAULO\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Truncate makes each case replace the bytes of the one before.
        QFile f(dir.filePath("t.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        const auto sheet = Spreadsheet::read(f.fileName());
        EXPECT_EQ(sheet.windows1252, c.windows1252);
        ASSERT_EQ(sheet.rows.size(), 2);
        // Each encoding must give the same decoded second row.
        EXPECT_EQ(sheet.rows[1], (QVector<QVariant>{"JOSÉ “ZÉ”", "SÃO PAULO"}));
    }
}

TEST(SpreadsheetRead, OdsCellsRepeatsAndTypes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.ods");
    // A minimal ODS content.xml with two sheets, repeated cells and rows, a run of spaces, and
    // date, string and float cells.
    const QByteArray content =
        "<?xml version=\"1.0\"?><office:document-content"
        " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
        " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
        " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
        "<table:table table:name=\"A\">"
        "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Nome</text:p></table:table-cell>"
        "<table:table-cell table:number-columns-repeated=\"2\"/>"
        "<table:table-cell office:value-type=\"string\"><text:p>Preço</text:p></table:table-cell></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell office:value-type=\"string\">"
        "<text:p>ANA<text:s text:c=\"2\"/>MARIA</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"date\" office:date-value=\"2001-12-31\"/>"
        "<table:table-cell office:value-type=\"string\"><text:p>007</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"float\" office:value=\"12.5\"/>"
        "<table:table-cell table:number-columns-repeated=\"1000\"/></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell/></table:table-row>"
        "</table:table><table:table table:name=\"B\"><table:table-row><table:table-cell office:value-type=\"string\">"
        "<text:p>outra folha</text:p></table:table-cell></table:table-row></table:table>"
        "</office:spreadsheet></office:body></office:document-content>";
    int err = 0;
    // The archive holds content.xml alone, so the reader needs no other entry.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_TRUE(z);
    // With freep 0 libzip does not free the buffer, and the data is read at zip_close, so content
    // must live until then.
    zip_source_t* s = zip_source_buffer(z, content.constData(), zip_uint64_t(content.size()), 0);
    // On success the archive takes over the source.
    ASSERT_GE(zip_file_add(z, "content.xml", s, ZIP_FL_OVERWRITE), 0);
    ASSERT_EQ(zip_close(z), 0);

    const auto sheet = Spreadsheet::read(path);
    ASSERT_TRUE(sheet.error.isEmpty()) << qPrintable(sheet.error);
    // The 1048000 repeated empty rows and sheet B are dropped, leaving the header and the
    // twice-repeated row.
    ASSERT_EQ(sheet.rows.size(), 3) << "the first sheet only, without its empty rows to the edge";
    // The two repeated empty columns become two nulls between Nome and Preço.
    EXPECT_EQ(sheet.rows[0], (QVector<QVariant>{"Nome", QVariant(), QVariant(), "Preço"}));
    // The space element with count 2 gives two spaces, the date and float cells give a QDate and a
    // double, "007" stays text, and the 1000 empty trailing cells are dropped.
    const std::string row = typed({"ANA  MARIA", QDate(2001, 12, 31), "007", 12.5});
    EXPECT_EQ(typed(sheet.rows[1]), row);
    EXPECT_EQ(typed(sheet.rows[2]), row);
}

}  // namespace
