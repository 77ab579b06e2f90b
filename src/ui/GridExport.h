#pragma once

#include "ui/Spreadsheet.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVector>
#include <functional>

class DataGrid;
class QWidget;

// A list written to a spreadsheet: every grid's "Exportar para planilha..." (its context menu and
// Ctrl+E) and the reports of the imports.
namespace GridExport {

// The rows to write, read one at a time so that a long list is never held whole.
class Source {
public:
    virtual ~Source() = default;
    virtual QList<Spreadsheet::Column> columns() const = 0;
    // Every row, waiting for a long list's count when it is still being read.
    virtual int rowCount() = 0;
    virtual QVector<QVariant> row(int index) = 0;
};

// The rows of a grid as it shows them: its shown columns with their titles, in its order, after
// its filter; numbers with the grid's masks, dates as dates, texts as texts.
class GridSource : public Source {
public:
    explicit GridSource(const DataGrid& grid);
    ~GridSource() override;
    QList<Spreadsheet::Column> columns() const override { return columns_; }
    int rowCount() override;
    QVector<QVariant> row(int index) override;

private:
    const DataGrid& grid_;
    QList<Spreadsheet::Column> columns_;
    QVector<int> fields_;  // dataset column of each exported column
    int windowRows_;       // the lists' window, put back when the export ends
};

// Rows already in memory (a report of refused rows).
class TableSource : public Source {
public:
    TableSource(QList<Spreadsheet::Column> columns, QList<QVector<QVariant>> rows)
        : columns_(std::move(columns)), rows_(std::move(rows))
    {
    }
    QList<Spreadsheet::Column> columns() const override { return columns_; }
    int rowCount() override { return int(rows_.size()); }
    QVector<QVariant> row(int index) override { return rows_.value(index); }

private:
    QList<Spreadsheet::Column> columns_;
    QList<QVector<QVariant>> rows_;
};

struct Outcome {
    enum Kind { Written, Cancelled, Failed } kind = Failed;
    int rows = 0;
    QString error;
};

// Told the rows written and the total now and then; returning false cancels the export.
using Progress = std::function<bool(int done, int total)>;

// Writes the rows to the file (its format by its suffix). The file appears only when every row
// was written: the rows go to a temporary file beside it, renamed over it at the end, so a
// cancelled or failed export leaves no file behind (and an older file of that name as it was).
Outcome write(Source& source, const QString& path, const Progress& progress = {});

// "CLIENTES 13-12-2026": the screen's title and the day, without characters a file name cannot hold.
QString proposedName(const QString& title, const QDate& day = QDate::currentDate());

// The whole conversation: the file dialog in the folder used last (remembered in the user's
// settings), a progress window that can be cancelled, and the outcome told.
void exportWithDialog(Source& source, const QString& title, QWidget* parent);

// The grid's own export, for its context menu and Ctrl+E.
void exportGrid(DataGrid& grid);

}  // namespace GridExport
