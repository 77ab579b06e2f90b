#pragma once

#include "db/Dataset.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QVector>
#include <functional>
#include <optional>

// One column of a grid: the title, the field it shows, a number mask for formatFloat ("##,##0.00")
// or empty for the dataset's own display text, the width in pixels, the alignment (empty: numbers
// to the right, everything else to the left) and whether it is shown at all.
struct GridColumn {
    GridColumn(QString title = {}, QString field = {}, QString format = {}, int width = 80, Qt::Alignment alignment = {},
               bool visible = true)
        : title(std::move(title)), field(std::move(field)), format(std::move(format)), width(width), alignment(alignment),
          visible(visible)
    {
    }

    QString title;
    QString field;
    QString format;
    int width;
    Qt::Alignment alignment;
    bool visible;
};

// A colour for one visible row of the dataset, or nothing for the grid's own.
using RowColour = std::function<std::optional<QColor>(const Dataset&, int row)>;

// What the user typed into a cell of the typed column, with the cell's visible row. The handler
// decides what is written; the cell then shows what the dataset holds.
using CellTyped = std::function<void(int row, const QString& text)>;

// A dataset seen as a table with declared columns. Cells are read from the dataset when the view
// asks for them, so only the rows on screen are ever read: a dataset may hold 100,000 rows.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(QObject* parent = nullptr);

    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return dataset_; }

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return columns_; }

    void setRowTextColour(RowColour colour);
    void setRowBackground(RowColour colour);

    // The one column whose cells the user types into, or -1 for none.
    void setTypedColumn(int column, CellTyped handler);
    int typedColumn() const { return typedColumn_; }

    // The text a cell shows.
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Learns the dataset's rows again.
    void reload();

private:
    void resolve();
    void rowUpdated(int row);
    std::optional<QColor> rowColour(const RowColour& hook, int row, bool background) const;

    QPointer<Dataset> dataset_;
    QList<QMetaObject::Connection> links_;
    QList<GridColumn> columns_;
    QVector<int> fieldIndexes_;  // dataset column of each grid column, resolved at each reset
    int rows_ = 0;               // the row count the views were last told
    RowColour textColour_, background_;
    int typedColumn_ = -1;
    CellTyped typed_;

    // The view paints row by row: the last row's colours are kept so the hooks run once a row.
    struct ColourCache {
        int row = -1;
        std::optional<QColor> text, background;
        bool hasText = false, hasBackground = false;
    };
    mutable ColourCache cache_;
};

// The list grid of the screens: whole-row, single selection, the current row kept in step with the
// dataset both ways. Nothing is edited in place, except the cells of a typed column: typing on a
// row opens its cell there, and Enter hands the text to the column's handler. Every grid offers
// "Exportar para planilha..." (Ctrl+E, and last in its context menu beside the screen's own items).
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return model_->dataset(); }

    void setColumns(const QList<GridColumn>& columns);
    void setRowTextColour(RowColour colour) { model_->setRowTextColour(std::move(colour)); }
    void setRowBackground(RowColour colour) { model_->setRowBackground(std::move(colour)); }
    void setTypedColumn(int column, CellTyped handler);
    // Opens the typed cell of the current row for typing.
    void editTypedCell();
    // A cell is open for typing.
    bool isTyping() const { return state() == QAbstractItemView::EditingState; }

    DatasetModel* gridModel() const { return model_; }
    QAction* exportAction() const { return exportAction_; }

Q_SIGNALS:
    void titleClicked(int column, const QString& field);
    void rowDoubleClicked(int row);
    void enterPressed(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void actionEvent(QActionEvent* event) override;

private:
    void applyColumns();
    void showDatasetRow();
    void currentRowMoved(const QModelIndex& current);
    void showBusy(bool counting);

    DatasetModel* model_;
    QAction* exportAction_;
    QPointer<Dataset> dataset_;
    QMetaObject::Connection scrollLink_;
    QMetaObject::Connection countingLink_;
    QTimer busyTimer_;  // a count taking longer than a moment shows a busy cursor
    QVector<int> widths_;     // declared widths, then as the user drags them
    bool applying_ = false;
    bool following_ = false;  // the view is being moved to the dataset's row
};
