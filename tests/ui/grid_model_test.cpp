// The grid over a dataset: declared columns and formats, the current row in step both ways, row
// colours, the signals screens pick with, and reading only the rows on screen.

#include "ui/DataGrid.h"
#include "widgets_fixture.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

class GridModel : public ScratchSuite {
protected:
    void SetUp() override
    {
        ScratchSuite::SetUp();
        new QVBoxLayout(&window);
        grid = new DataGrid(&window);
        window.layout()->addWidget(grid);
        window.resize(600, 300);
    }

    void showColumns(Dataset* ds)
    {
        grid->setColumns({
            {"Código", "id", "00", 50},
            {"Nome", "nome", "", 120},
            {"Valor", "valor", "##,##0.00", 90},
            {"Nascimento", "nascimento"},
            {"E-mail", "email", "", 80, {}, false},
            {"Qtd", "qtd", "", 40, Qt::AlignCenter},
            {"Sumida", "nao_existe"},
        });
        grid->setDataset(ds);
    }

    QString cell(int row, int column) const { return grid->model()->index(row, column).data().toString(); }
    Qt::Alignment alignment(int row, int column) const
    {
        return Qt::Alignment(grid->model()->index(row, column).data(Qt::TextAlignmentRole).toInt());
    }

    QWidget window;
    DataGrid* grid;
};

// The grid copies the dataset's own display text, so the format set here and each column's
// declared format decide what the cells show.
TEST_F(GridModel, ShowsTheDeclaredColumnsWithTheirFormats)
{
    auto ds = openScratch();
    ds->setFloatFormat(",0.00;-,0.00");
    showColumns(ds.get());
    showActive(window);
    QAbstractItemModel* m = grid->model();

    // There are seven columns, including "Sumida", whose field the dataset lacks, and four rows of
    // scratch data.
    ASSERT_EQ(m->columnCount(), 7);
    ASSERT_EQ(m->rowCount(), 4);
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c)
        titles << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Código", "Nome", "Valor", "Nascimento", "E-mail", "Qtd", "Sumida"}));

    // These are the expected display texts. The "00" format gives codes two digits, and valor
    // groups thousands with a dot and uses a comma for decimals (1234.5 becomes "1.234,50"). Dates
    // read day/month/year. NULL values and the column whose field does not exist show as empty
    // text.
    const QStringList rows[] = {
        {"01", "ANA", "1.234,50", "01/02/1980", "ana@x.com", "3", ""},
        {"02", "BETO", "-7,25", "", "", "0", ""},
        {"03", "CAIO", "", "31/12/2001", "caio@x.com", "", ""},
        {"04", "DORA", "0,00", "", "", "12", ""},
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(cell(r, c), rows[r][c]) << "row " << r << " column " << c;

    // With no declared alignment the field decides: the numeric code goes right and the text name
    // goes left. The AlignCenter declared for Qtd overrides the default.
    EXPECT_EQ(alignment(0, 0) & Qt::AlignHorizontal_Mask, Qt::AlignRight) << "numbers to the right";
    EXPECT_EQ(alignment(0, 1) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(alignment(0, 5) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter) << "as declared";
    EXPECT_EQ(grid->columnWidth(1), 120);
    EXPECT_TRUE(grid->isColumnHidden(4));
    // Cells are not editable in the grid, so any change has to go through the dataset.
    EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);

    // Re-reading the dataset keeps the declared layout.
    grid->setColumnWidth(1, 200);  // as the user drags it
    // Closing empties the model to zero rows. Reopening fills it again without reapplying the
    // declared widths, so the dragged 200 stays and the untouched column keeps its declared 90.
    ASSERT_TRUE(ds->refresh());
    ds->close();
    EXPECT_EQ(m->rowCount(), 0);
    ASSERT_TRUE(ds->open());
    EXPECT_EQ(m->rowCount(), 4);
    EXPECT_TRUE(grid->isColumnHidden(4));
    EXPECT_EQ(grid->columnWidth(1), 200);
    EXPECT_EQ(grid->columnWidth(2), 90);
}

TEST_F(GridModel, KeepsTheCurrentRowInStepWithTheDatasetBothWays)
{
    auto ds = openScratch();
    showColumns(ds.get());
    showActive(window);
    EXPECT_EQ(grid->currentIndex().row(), 0);

    // The dataset moves: the grid follows and selects the whole row.
    ds->moveTo(2);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    // The row is checked with an empty parent index. A count of exactly one selected row shows
    // that the move replaced the earlier selection instead of adding to it.
    EXPECT_TRUE(grid->selectionModel()->isRowSelected(2, {}));
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);
    ds->first();
    EXPECT_EQ(grid->currentIndex().row(), 0);

    // The user moves: the dataset follows.
    const QRect third = grid->visualRect(grid->model()->index(3, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(ds->recNo(), 3);
    EXPECT_EQ(ds->value("nome").toString(), "DORA");
    grid->setFocus();
    // Up from row 3 reaches row 2, and Ctrl+Home returns to the first row.
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(ds->recNo(), 2);
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(ds->recNo(), 0);

    // A filter, an append and a re-read: the grid shows the dataset's row after each.
    ds->setFilter(Dataset::likeFilter(*ds, "nome", "o"));  // BETO, CAIO, DORA
    EXPECT_EQ(grid->model()->rowCount(), 3);
    // Whichever row the filter left current, the grid's current row matches recNo.
    EXPECT_EQ(grid->currentIndex().row(), ds->recNo());
    ds->clearFilter();
    ds->moveTo(1);
    // The append adds a fifth row at the end and makes it current. Cancel removes that row, and
    // the grid returns to whatever row the dataset settles on.
    ASSERT_TRUE(ds->append());
    EXPECT_EQ(grid->model()->rowCount(), 5);
    EXPECT_EQ(grid->currentIndex().row(), 4);
    ds->cancel();
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(grid->currentIndex().row(), ds->recNo());
    ds->moveTo(2);
    // The re-read keeps the dataset on row 2, and the grid follows it there.
    ASSERT_TRUE(ds->refresh());
    EXPECT_EQ(grid->currentIndex().row(), 2);
}

TEST_F(GridModel, FollowsARowFoundBeyondALongListsFirstRowsAtOnce)
{
    // Windows of two rows: the list shows its first two rows and reads its keys in the background.
    const int savedRows = Dataset::windowRows();
    // setWindowRows is static, so it applies to every Dataset opened afterwards. The saved value
    // is put back at the end of the test.
    Dataset::setWindowRows(2);
    Dataset ds;
    ds.setSql("select * from scratch order by id");
    ds.setUpdateTarget("scratch", "id");
    showColumns(&ds);
    ASSERT_TRUE(ds.open()) << qPrintable(ds.lastError());
    // With windows of two rows, the dataset is still counting right after open, because only the
    // first window has been read.
    ASSERT_TRUE(ds.isCounting());
    showActive(window);
    // No event is handled between the search and the look at the grid: the keys the search
    // waited for reach the grid with the row, not when the event loop delivers them.
    ds.close();
    // Reopening starts the background read again. DORA is the fourth row, beyond the first window,
    // so locate has to wait for the later keys.
    ASSERT_TRUE(ds.open());
    ASSERT_TRUE(ds.locate("nome", "DORA"));
    // The grid already has four rows and row 3 current, even though no events were processed after
    // locate.
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(grid->currentIndex().row(), 3);
    EXPECT_EQ(cell(grid->currentIndex().row(), 1), "DORA");
    Dataset::setWindowRows(savedRows);
}

TEST_F(GridModel, AnEditedRowShowsItsNewValues)
{
    auto ds = openScratch();
    showColumns(ds.get());
    // setValue in Edit state must emit dataChanged for row 1 before any post.
    QSignalSpy changed(grid->model(), &QAbstractItemModel::dataChanged);
    ds->moveTo(1);
    ds->edit();
    ds->setValue("nome", "ROBERTO");
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).toModelIndex().row(), 1);
    EXPECT_EQ(cell(1, 1), "ROBERTO");
    // Cancel restores the stored row, and the grid shows the old name again.
    ds->cancel();
    EXPECT_EQ(cell(1, 1), "BETO");
}

TEST_F(GridModel, RowColourHooksPaintWholeRows)
{
    auto ds = openScratch();
    showColumns(ds.get());
    // The hook receives the dataset and a row number and returns nullopt for no colour. The loop
    // checks columns 0, 1 and 3 to show that the colour covers the whole row.
    grid->setRowBackground([](const Dataset& d, int row) -> std::optional<QColor> {
        // valueAt reads any row without moving the current row; fieldIndex finds the column by its
        // name.
        if (d.valueAt(row, d.fieldIndex("ativo")).toString() == "N")
            return QColor(Qt::red);
        return std::nullopt;
    });
    grid->setRowTextColour([](const Dataset& d, int row) -> std::optional<QColor> {
        if (d.valueAt(row, d.fieldIndex("valor")).toDouble() < 0)
            return QColor(Qt::blue);
        return std::nullopt;
    });
    QAbstractItemModel* m = grid->model();
    for (int c : {0, 1, 3}) {
        EXPECT_FALSE(m->index(0, c).data(Qt::BackgroundRole).isValid());
        EXPECT_EQ(m->index(1, c).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
        EXPECT_FALSE(m->index(2, c).data(Qt::BackgroundRole).isValid()) << "NULL is not N";
        EXPECT_EQ(m->index(3, c).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
        // Only BETO's valor is negative, so row 1 is the only one with blue text.
        EXPECT_EQ(m->index(1, c).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
        EXPECT_FALSE(m->index(0, c).data(Qt::ForegroundRole).isValid());
    }

    // A row edited into another colour is painted so.
    ds->moveTo(0);
    ds->edit();
    ds->setValue("ativo", "N");
    // The row turns red from the edit buffer alone, before any post.
    EXPECT_EQ(m->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
}

TEST_F(GridModel, ReportsTitleClicksDoubleClicksAndEnter)
{
    auto ds = openScratch();
    QDialog dialog;
    new QVBoxLayout(&dialog);
    // The grid moves into a dialog that has a default OK button, so the test can tell Enter in the
    // grid apart from the dialog's default-button handling.
    grid->setParent(&dialog);
    dialog.layout()->addWidget(grid);
    auto* ok = new QPushButton("OK", &dialog);
    ok->setDefault(true);
    dialog.layout()->addWidget(ok);
    showColumns(ds.get());
    dialog.resize(600, 300);
    showActive(dialog);

    QSignalSpy titles(grid, &DataGrid::titleClicked);
    QSignalSpy doubles(grid, &DataGrid::rowDoubleClicked);
    QSignalSpy enters(grid, &DataGrid::enterPressed);
    QSignalSpy okClicks(ok, &QPushButton::clicked);

    QHeaderView* header = grid->horizontalHeader();
    // The click lands 5 pixels into section 2, at mid-height. titleClicked carries the column
    // number and the field name of that column.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    ASSERT_EQ(titles.count(), 1);
    EXPECT_EQ(titles.at(0).at(0).toInt(), 2);
    EXPECT_EQ(titles.at(0).at(1).toString(), "valor");

    const QPoint second = grid->visualRect(grid->model()->index(1, 1)).center();
    // The double click also moves the dataset to row 1, which is checked right after the signal.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, second);
    ASSERT_EQ(doubles.count(), 1);
    EXPECT_EQ(doubles.at(0).at(0).toInt(), 1);
    EXPECT_EQ(ds->recNo(), 1);

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    // Down moves to row 2, and Return reports that row through enterPressed without reaching the
    // dialog.
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_EQ(enters.count(), 1);
    EXPECT_EQ(enters.at(0).at(0).toInt(), 2);
    EXPECT_EQ(okClicks.count(), 0) << "Enter in the grid does not press the window's default button";
    EXPECT_TRUE(dialog.isVisible());
}

// 100,000 rows: opening and painting read only the rows on screen.
TEST_F(GridModel, PaintsALargeDatasetReadingOnlyTheVisibleRows)
{
    db().exec("drop table if exists grande");
    db().exec("create table grande (id int primary key, nome varchar(40), valor decimal(12,2), ativo char(1))");
    // Every seventh row gets 'N' in ativo, so the background hook has rows to paint red.
    db().exec("insert into grande select seq, concat('NOME ', seq), seq / 100, if(seq % 7 = 0, 'N', 'S')"
              " from seq_1_to_100000");
    Dataset ds;
    ds.setSql("select * from grande order by id");
    QElapsedTimer clock;
    clock.start();
    // Opening and painting are timed separately. The times are only printed, and no expectation
    // rests on them.
    ASSERT_TRUE(ds.open());
    const qint64 openMs = clock.elapsed();

    QSet<int> rowsRead;
    // The grid asks this hook about each row it paints, so rowsRead ends up holding the rows the
    // grid read.
    grid->setRowBackground([&](const Dataset& d, int row) -> std::optional<QColor> {
        rowsRead.insert(row);
        return d.valueAt(row, d.fieldIndex("ativo")).toString() == "N" ? std::optional<QColor>(Qt::red) : std::nullopt;
    });
    grid->setColumns({{"Código", "id", "", 60}, {"Nome", "nome", "", 150}, {"Valor", "valor", "##,##0.00", 90}});
    clock.restart();
    grid->setDataset(&ds);
    showActive(window);
    // grab() forces a full paint of the grid, so the hook runs before the checks below.
    grid->grab();
    const qint64 firstPaintMs = clock.elapsed();
    EXPECT_EQ(grid->model()->rowCount(), 100000);
    ASSERT_FALSE(rowsRead.isEmpty());
    // Only rows near the top were read: every row number is under 100 out of 100,000.
    EXPECT_LT(*std::max_element(rowsRead.begin(), rowsRead.end()), 100);

    rowsRead.clear();
    clock.restart();
    // last() scrolls the grid to the end. Each row painted afterwards lies above 99900.
    ds.last();
    grid->grab();
    const qint64 lastPaintMs = clock.elapsed();
    EXPECT_EQ(grid->currentIndex().row(), 99999);
    ASSERT_FALSE(rowsRead.isEmpty());
    EXPECT_GT(*std::min_element(rowsRead.begin(), rowsRead.end()), 99900);
    // cellText returns formatted text without painting. Row 99999 holds seq 100000, and 100000 /
    // 100 = 1000, shown as "1.000,00".
    EXPECT_EQ(grid->gridModel()->cellText(99999, 2), "1.000,00");

    std::printf("open %lld ms, first paint %lld ms, paint at the end %lld ms\n", openMs, firstPaintMs, lastPaintMs);
    db().exec("drop table grande");
}

}  // namespace
