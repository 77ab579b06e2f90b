/*
 * Turns the record-button tables into the six RecordButtons and stripes a DataGrid's rows by their
 * index.
 */
#include "ui/RegistryLook.h"

#include "ui/DataGrid.h"

#include <QPushButton>

RecordButtons recordButtons(const QList<QPushButton*>& made)
{
    // QList::value gives null past the end, so a shorter table leaves the last members null. The
    // order follows the table, not the object names.
    return RecordButtons{made.value(0), made.value(1), made.value(2), made.value(3), made.value(4), made.value(5)};
}

RecordButtons addRecordButtons(QWidget* bar, QHBoxLayout* layout, const QList<BarButton>& table)
{
    return recordButtons(addBarButtons(bar, layout, table));
}

void stripeRows(DataGrid* grid)
{
    grid->setRowTextColour([](const Dataset&, int row) -> std::optional<QColor> {
        // Colours depend only on the row index, never on the dataset.
        return row % 2 == 0 ? QColor(Qt::white) : QColor(Qt::black);
    });
    grid->setRowBackground([](const Dataset&, int row) -> std::optional<QColor> {
        return row % 2 == 0 ? QColor(Qt::gray) : QColor(Qt::white);
    });
}
