#pragma once

#include "ui/DataGrid.h"
#include "ui/RecordForm.h"

#include <QPointer>
#include <QStringList>
#include <functional>

class Dataset;

// The small search dialogs: each change of the upper-case search edit re-runs the dialog's query,
// the grid lists what it found, and Enter or a double-click on a row hands that row to whoever
// opened the dialog (the pick) and closes it. Down arrow in the edit moves to the grid.
//
// A dialog declares its grid columns, the SQL for a typed text (built through sqlText) and
// whether the list is filled at opening; the opener declares the pick.
class SearchDialog : public TfrmModelo1 {
    Q_OBJECT
public:
    using QueryFor = std::function<QStringList(const QString& typed)>;
    using Pick = std::function<void(const Dataset& row)>;

    explicit SearchDialog(QWidget* parent = nullptr);

    // What happens with the chosen row: the hand-over to the screen that opened the dialog.
    void setPick(Pick pick) { pick_ = std::move(pick); }

    Dataset* results() const { return results_; }
    DataGrid* grid() const { return grid_; }

    // Runs the query for the edit's text (a long list goes on showing its rows until the new ones
    // are read).
    void search();
    // Hands the current row over and closes; nothing when the list is empty.
    void pickCurrent();

    // Opens a dialog of this kind modally over the opener and hands the picked row's keyField
    // (a code) to handOver; returns whether a row was picked.
    template <class Dialog>
    static bool pickCode(QWidget* opener, const QString& keyField, const std::function<void(int code)>& handOver)
    {
        bool picked = false;
        QPointer<Dialog> dialog = new Dialog(opener);
        dialog->setPick([&](const Dataset& row) {
            picked = true;
            if (handOver)
                handOver(row.value(keyField).toInt());
        });
        dialog->exec();
        delete dialog.data();  // null when it already freed itself
        return picked;
    }

protected:
    void setColumns(const QList<GridColumn>& columns);
    void setQuery(QueryFor query) { query_ = std::move(query); }
    // The edit's first text and whether the list is filled with it when the dialog opens.
    void setInitialSearch(const QString& text, bool searchNow);

    bool screenKeyPress(QKeyEvent* event) override;

    Dataset* results_;
    DataGrid* grid_;

private:
    QueryFor query_;
    Pick pick_;
};
