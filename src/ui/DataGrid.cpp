/*
 * Shows a Dataset in a QTableView through DatasetModel, which copies no cells: it keeps only the
 * row count and each grid column's dataset field index, resolved at every reset, and it reads cell
 * text, alignment and row colours from the dataset whenever the view asks. DataGrid owns the model
 * and keeps the view's current row and the dataset's record number in step both ways:
 * showDatasetRow moves the view to recNo, currentRowMoved moves the dataset to the row the user
 * picked, and the following_ flag stops each from setting off the other. Widths the user drags are
 * kept in widths_ and put back after every model reset.
 */
#include "ui/DataGrid.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "ui/GridExport.h"

#include <QAction>
#include <QActionEvent>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>

// ---------------------------------------------------------------- model

DatasetModel::DatasetModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

// A different dataset first cuts the old one's connections, so it no longer resets this model;
// reload then runs even for null, which leaves zero rows.
void DatasetModel::setDataset(Dataset* dataset)
{
    if (dataset == dataset_)
        return;
    for (const auto& link : links_)
        disconnect(link);
    links_.clear();
    dataset_ = dataset;
    // When the dataset is destroyed, dataset_ becomes null and the reload on destroyed resolves to
    // zero rows.
    if (dataset) {
        // Opening and closing tell dataChanged too: one reset each, not two.
        links_ << connect(dataset, &Dataset::dataChanged, this, &DatasetModel::reload)
               << connect(dataset, &Dataset::rowChanged, this, &DatasetModel::rowUpdated)
               << connect(dataset, &QObject::destroyed, this, &DatasetModel::reload);
    }
    reload();
}

void DatasetModel::setColumns(const QList<GridColumn>& columns)
{
    // A reset, because the column count changes and every field index must be resolved again.
    beginResetModel();
    columns_ = columns;
    resolve();
    endResetModel();
}

void DatasetModel::setRowTextColour(RowColour colour)
{
    // The reload drops the colour cache and repaints every visible row with the new hook.
    textColour_ = std::move(colour);
    reload();
}

void DatasetModel::setRowBackground(RowColour colour)
{
    background_ = std::move(colour);
    reload();
}

void DatasetModel::reload()
{
    beginResetModel();
    resolve();
    endResetModel();
}

void DatasetModel::resolve()
{
    // An inactive or missing dataset gives zero rows and -1 for every field; knownCount is used,
    // so rows counted later arrive through a further reset.
    const bool active = dataset_ && dataset_->isActive();
    rows_ = active ? dataset_->knownCount() : 0;
    fieldIndexes_.resize(columns_.size());
    for (int c = 0; c < columns_.size(); ++c)
        fieldIndexes_[c] = active ? dataset_->fieldIndex(columns_[c].field) : -1;
    // The cached row may hold a different record after the reset.
    cache_ = {};
}

void DatasetModel::rowUpdated(int row)
{
    // Rows the views were not told about are ignored; for example, rowChanged(5) with 4 columns
    // repaints cells (5,0) to (5,3) only.
    if (row < 0 || row >= rows_ || columns_.isEmpty())
        return;
    if (cache_.row == row)
        cache_ = {};
    Q_EMIT dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
}

int DatasetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int DatasetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QString DatasetModel::cellText(int row, int column) const
{
    // The dataset may have shrunk a moment before it tells the views.
    if (!dataset_ || column < 0 || column >= fieldIndexes_.size() || row < 0 || row >= dataset_->knownCount())
        return {};
    const int field = fieldIndexes_[column];
    if (field < 0)
        return {};
    // A mask is applied only to a numeric field, as a double; a null value shows empty rather than
    // a formatted zero, and a text field with a mask still uses displayText.
    const QString& mask = columns_[column].format;
    if (!mask.isEmpty() && dataset_->isNumericField(field)) {
        const QVariant v = dataset_->valueAt(row, field);
        return v.isNull() ? QString() : formatFloat(mask, v.toDouble());
    }
    return dataset_->displayText(row, field);
}

void DatasetModel::setTypedColumn(int column, CellTyped handler)
{
    typedColumn_ = column;
    typed_ = std::move(handler);
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The model writes nothing itself: the handler gets the row and the typed text and decides,
    // and the cell then shows whatever the dataset holds.
    if (role != Qt::EditRole || !index.isValid() || index.column() != typedColumn_ || !typed_
        || index.row() >= rows_)
        return false;
    typed_(index.row(), value.toString());
    return true;
}

std::optional<QColor> DatasetModel::rowColour(const RowColour& hook, int row, bool background) const
{
    if (!hook || !dataset_ || row >= dataset_->knownCount())
        return std::nullopt;
    // The cache is keyed on the row, so a new row drops both colours. Each result, nullopt
    // included, is kept with its flag, so painting the five cells of row 7 calls each hook once.
    if (cache_.row != row) {
        cache_ = ColourCache();
        cache_.row = row;
    }
    bool& known = background ? cache_.hasBackground : cache_.hasText;
    std::optional<QColor>& colour = background ? cache_.background : cache_.text;
    if (!known) {
        colour = hook(*dataset_, row);
        known = true;
    }
    return colour;
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_ || index.column() >= columns_.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        // The column's own alignment wins, and missing parts are filled in: for example, AlignTop
        // on a numeric column gives AlignRight | AlignTop.
        Qt::Alignment a = columns_[index.column()].alignment;
        if (!(a & Qt::AlignHorizontal_Mask)) {
            const int field = fieldIndexes_.value(index.column(), -1);
            a |= dataset_ && field >= 0 && dataset_->isNumericField(field) ? Qt::AlignRight : Qt::AlignLeft;
        }
        if (!(a & Qt::AlignVertical_Mask))
            a |= Qt::AlignVCenter;
        return int(a);
    }
    case Qt::ForegroundRole:
        if (auto c = rowColour(textColour_, index.row(), false))
            return *c;
        return {};
    case Qt::BackgroundRole:
        if (auto c = rowColour(background_, index.row(), true))
            return *c;
        return {};
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections out of range go to the base class; titles stay left-aligned
    // whatever the cells use.
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return columns_[section].title;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Only the typed column, and only while it has a handler, can open an editor.
    if (index.column() == typedColumn_ && typed_)
        f |= Qt::ItemIsEditable;
    return f;
}

// ---------------------------------------------------------------- view

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent)
    , model_(new DatasetModel(this))
    , exportAction_(new QAction(QStringLiteral("Exportar para planilha..."), this))
{
    setModel(model_);
    exportAction_->setObjectName(QStringLiteral("actExportarPlanilha"));
    // WidgetShortcut keeps Ctrl+E to this grid while it has focus; added as a widget action, it
    // also appears in the context menu.
    exportAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    exportAction_->setShortcutContext(Qt::WidgetShortcut);
    connect(exportAction_, &QAction::triggered, this, [this] { GridExport::exportGrid(*this); });
    addAction(exportAction_);
    // Single-shot, 300 ms; the timeout checks isCounting again, so a count that finished in the
    // meantime leaves the cursor alone.
    busyTimer_.setSingleShot(true);
    busyTimer_.setInterval(300);
    connect(&busyTimer_, &QTimer::timeout, this, [this] {
        if (dataset_ && dataset_->isCounting())
            viewport()->setCursor(Qt::BusyCursor);
    });
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Nothing is editable until setTypedColumn sets edit triggers.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Every row the same height, never measured from its contents: painting then costs the
    // visible rows only, whatever the dataset holds.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // value(section) gives an empty field for a section with no declared column.
        Q_EMIT titleClicked(section, model_->columns().value(section).field);
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { currentRowMoved(current); });
    // A reset makes the header forget its widths and hidden columns, and the view its row.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        showDatasetRow();
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // applying_ is needed because setColumnHidden sets a section to width 0, which would
        // otherwise be stored and later restored as the column's width.
        if (!applying_ && section < widths_.size())
            widths_[section] = size;
    });
}

void DataGrid::setDataset(Dataset* dataset)
{
    disconnect(scrollLink_);
    disconnect(countingLink_);
    dataset_ = dataset;
    model_->setDataset(dataset);
    // Clears a busy cursor left by the previous dataset's count.
    showBusy(false);
    if (dataset) {
        scrollLink_ = connect(dataset, &Dataset::afterScroll, this, &DataGrid::showDatasetRow);
        // A list shows its first rows at once and counts the rest while the user goes on typing.
        dataset->setBackgroundCount(true);
        countingLink_ = connect(dataset, &Dataset::countingChanged, this, &DataGrid::showBusy);
    }
    showDatasetRow();
}

void DataGrid::showBusy(bool counting)
{
    if (!counting) {
        busyTimer_.stop();
        viewport()->unsetCursor();
        return;
    }
    // A search that answers at once shows nothing; a longer one shows that it is working.
    if (!busyTimer_.isActive())
        busyTimer_.start();
}

void DataGrid::setColumns(const QList<GridColumn>& columns)
{
    // Declared widths replace dragged ones before the reset, whose handler applies widths_.
    widths_.clear();
    for (const GridColumn& c : columns)
        widths_ << c.width;
    model_->setColumns(columns);
}

void DataGrid::setTypedColumn(int column, CellTyped handler)
{
    model_->setTypedColumn(column, std::move(handler));
    // Any printable key, the edit key or a click on the selected cell opens the typed cell; a
    // column of -1 goes back to no editing.
    setEditTriggers(column >= 0 ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                                      | QAbstractItemView::SelectedClicked
                                : QAbstractItemView::NoEditTriggers);
    showDatasetRow();
}

void DataGrid::editTypedCell()
{
    const int row = currentIndex().row();
    const int column = model_->typedColumn();
    // Nothing opens when there is no current row or no typed column.
    if (row < 0 || column < 0)
        return;
    const QModelIndex index = model_->index(row, column);
    setCurrentIndex(index);
    edit(index);
}

void DataGrid::applyColumns()
{
    const auto& columns = model_->columns();
    applying_ = true;
    for (int c = 0; c < columns.size(); ++c) {
        // A column beyond widths_ falls back to its declared width.
        setColumnWidth(c, widths_.value(c, columns[c].width));
        setColumnHidden(c, !columns[c].visible);
    }
    applying_ = false;
}

void DataGrid::showDatasetRow()
{
    if (following_)
        return;
    // Without an active dataset the row is -1 and the selection is cleared.
    const int row = dataset_ && dataset_->isActive() ? dataset_->recNo() : -1;
    if (row >= model_->rowCount()) {
        // Keys that arrived while the dataset waited for them: the model learns the rows now
        // (its reset shows the row), not when the event loop delivers the news. Any other row
        // the model does not know yet arrives with the reset that follows.
        if (row < dataset_->knownCount())
            model_->reload();
        return;
    }
    // Already on the row and selected: nothing is reselected, so the scroll position and an open
    // cell stay as they are.
    if (row >= 0 && currentIndex().row() == row && selectionModel()->isRowSelected(row, {}))
        return;
    following_ = true;
    if (row < 0) {
        selectionModel()->clear();
    } else {
        // The current cell goes to the typed column, otherwise to the first visible one; for
        // example, with columns 0 and 1 hidden out of 4 it is column 2, and if every column is
        // hidden it is the last.
        int column = model_->typedColumn();
        if (column < 0 || column >= model_->columnCount()) {
            column = 0;
            while (column < model_->columnCount() - 1 && isColumnHidden(column))
                ++column;
        }
        const QModelIndex index = model_->index(row, column);
        if (index.isValid()) {
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            scrollTo(index);
        }
    }
    following_ = false;
}

void DataGrid::currentRowMoved(const QModelIndex& current)
{
    // following_ set means showDatasetRow moved the view, so the dataset is not moved back.
    if (following_ || !current.isValid() || !dataset_ || !dataset_->isActive())
        return;
    dataset_->moveTo(current.row());
    // The dataset may refuse to leave its row (a post that failed): show where it stayed, once
    // the view has finished its own handling of the click or key.
    if (dataset_->recNo() != current.row())
        QMetaObject::invokeMethod(this, &DataGrid::showDatasetRow, Qt::QueuedConnection);
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Taken here, so that Enter does not reach the window's default button. An Enter that the
        // cell being typed let through is that cell's: it hands its text over by itself.
        if (currentIndex().isValid() && !isTyping())
            Q_EMIT enterPressed(currentIndex().row());
        event->accept();
        return;
    }
    // Typing on a row types into its typed cell, whichever cell was clicked.
    const int typed = model_->typedColumn();
    if (typed >= 0 && currentIndex().isValid() && currentIndex().column() != typed && !event->text().isEmpty()
        && event->text().at(0).isPrint())
        selectionModel()->setCurrentIndex(model_->index(currentIndex().row(), typed), QItemSelectionModel::NoUpdate);
    QTableView::keyPressEvent(event);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The index is taken before the base handler runs, and the signal goes out after it; a
    // double-click below the last row emits nothing.
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    if (index.isValid())
        Q_EMIT rowDoubleClicked(index.row());
}

void DataGrid::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu lists the widget's actions, with the export kept last by actionEvent.
    QMenu::exec(actions(), event->globalPos(), nullptr, this);
}

void DataGrid::actionEvent(QActionEvent* event)
{
    QTableView::actionEvent(event);
    // The screen's own items come first; the export stays last.
    if (event->type() == QEvent::ActionAdded && event->action() != exportAction_) {
        // Adding the export back raises ActionAdded for the export itself, which the condition
        // skips, so this does not repeat.
        removeAction(exportAction_);
        addAction(exportAction_);
    }
}
