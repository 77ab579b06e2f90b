/*
 * Wires the search edit, the result dataset and the grid together: typing re-runs the query, and a
 * double-click or Enter on the grid picks the current row.
 */
#include "ui/SearchDialog.h"

#include "db/Dataset.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

SearchDialog::SearchDialog(QWidget* parent)
    : TfrmModelo1(parent)
    , results_(new Dataset(this))
    , grid_(new DataGrid(Panel2))
{
    results_->setObjectName(QStringLiteral("tblPesquisa"));
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setAccessibleName(QStringLiteral("Resultado da pesquisa"));
    grid_->setDataset(results_);
    auto* layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(grid_);
    // Enter stays with the grid so it picks the row instead of moving the focus on.
    keepEnter(grid_);
    // The edit is cleared before textChanged is connected, so clearing it runs no search.
    Edit1->clear();

    connect(Edit1, &QLineEdit::textChanged, this, &SearchDialog::search);
    connect(grid_, &DataGrid::rowDoubleClicked, this, &SearchDialog::pickCurrent);
    connect(grid_, &DataGrid::enterPressed, this, &SearchDialog::pickCurrent);
}

void SearchDialog::setColumns(const QList<GridColumn>& columns) { grid_->setColumns(columns); }

void SearchDialog::setInitialSearch(const QString& text, bool searchNow)
{
    // Signals are blocked so the new text does not start a search by itself; searchNow decides.
    const QSignalBlocker block(Edit1);
    Edit1->setText(text);
    if (searchNow)
        search();
}

void SearchDialog::search()
{
    // With no query set there is nothing to run.
    if (!query_)
        return;
    results_->setSql(query_(Edit1->text()));
    results_->search();
}

void SearchDialog::pickCurrent()
{
    // A pick needs an open, non-empty result. The pick runs before accept() closes the dialog.
    if (!results_->isActive() || results_->isEmpty())
        return;
    if (pick_)
        pick_(*results_);
    accept();
}

bool SearchDialog::screenKeyPress(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Down && Edit1->hasFocus()) {
        grid_->setFocus();
        return true;
    }
    return false;
}
