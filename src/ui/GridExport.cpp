/*
 * Turns a list into a spreadsheet file through a Source that yields its columns and then one row
 * at a time. GridSource reads a grid's dataset and enlarges the process-wide dataset window for as
 * long as it lives; its destructor puts the old size back, so it must not outlive the export.
 * write() streams the rows into a temporary file beside the target, asks the progress callback
 * every 200 rows, and renames the file over the target only after the writer finishes.
 * exportWithDialog adds the save dialog, the remembered folder, a cancellable progress window and
 * the message that tells the outcome; exportGrid supplies the title and the GridSource.
 */
#include "ui/GridExport.h"

#include "db/AppConfig.h"
#include "db/Dataset.h"
#include "ui/DataGrid.h"
#include "ui/Messages.h"
#include "ui/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <filesystem>

namespace GridExport {

namespace {

// Settings key under which the folder of the last export is kept.
const char* const kFolderKey = "export/folder";

}  // namespace

// ---------------------------------------------------------------- grid

GridSource::GridSource(const DataGrid& grid)
    : grid_(grid)
    , windowRows_(Dataset::windowRows())
{
    // A long list is read by window, as on screen, but in larger windows: a read by key costs
    // about the same for 200 rows as for 1,000, and the export reads every window once.
    Dataset::setWindowRows(qMax(windowRows_, 1000));
    const Dataset* ds = grid.dataset();
    const auto& columns = grid.gridModel()->columns();
    for (int c = 0; c < columns.size(); ++c) {
        if (!columns[c].visible || grid.isColumnHidden(c))
            continue;
        // The field index stays -1 when the dataset is missing, closed or lacks the field, and
        // row() then leaves that column empty.
        const int field = ds && ds->isActive() ? ds->fieldIndex(columns[c].field) : -1;
        Spreadsheet::Column column;
        column.title = columns[c].title;
        // Date fields become Date columns. Numeric fields become Number columns, and every other
        // column stays Text.
        if (field >= 0 && ds->isDateField(field)) {
            column.kind = Spreadsheet::Kind::Date;
        } else if (field >= 0 && ds->isNumericField(field)) {
            column.kind = Spreadsheet::Kind::Number;
            // The column's own format comes first. A float field without one takes the dataset's
            // float format, and a whole-number field without one gets 0 decimals.
            if (!columns[c].format.isEmpty())
                Spreadsheet::applyMask(column, columns[c].format);
            else if (ds->isFloatField(field) && !ds->floatFormat().isEmpty())
                Spreadsheet::applyMask(column, ds->floatFormat());
            else if (!ds->isFloatField(field))
                column.decimals = 0;
        }
        // columns_ and fields_ grow together, so index c means the same column in both.
        columns_ << column;
        fields_ << field;
    }
}

// Restores the dataset window size that was in force before the export.
GridSource::~GridSource() { Dataset::setWindowRows(windowRows_); }

int GridSource::rowCount()
{
    Dataset* ds = grid_.dataset();
    // Returns 0 when there is no open dataset, and write() then writes no rows.
    return ds && ds->isActive() ? ds->recordCount() : 0;
}

QVector<QVariant> GridSource::row(int index)
{
    const Dataset* ds = grid_.dataset();
    // Each column starts as a null QVariant, and columns with no field or a null value stay that
    // way.
    QVector<QVariant> values(fields_.size());
    for (int c = 0; c < fields_.size(); ++c) {
        if (fields_[c] < 0)
            continue;
        const QVariant v = ds->valueAt(index, fields_[c]);
        if (v.isNull())
            continue;
        // Text columns take the dataset's display text. Number and Date columns keep the raw
        // value, so the sheet holds real numbers and dates.
        values[c] = columns_[c].kind == Spreadsheet::Kind::Text ? QVariant(ds->displayText(index, fields_[c])) : v;
    }
    return values;
}

// ---------------------------------------------------------------- writing

Outcome write(Source& source, const QString& path, const Progress& progress)
{
    // The kind starts as Failed, so the early returns report a failure.
    Outcome outcome;
    const QFileInfo target(path);
    // The rows go to a file of their own beside the target, which takes its place only when whole.
    QString temporary;
    {
        // QTemporaryFile replaces the XXXXXX with a unique suffix. The hidden name sits in the
        // target's folder, so the final rename stays on one file system.
        QTemporaryFile file(target.absolutePath() + "/." + target.fileName() + ".XXXXXX");
        // The file stays on disk when the object goes out of scope at the end of the block; only
        // its name is used after that, and discard() removes it.
        file.setAutoRemove(false);
        if (!file.open()) {
            outcome.error = file.errorString();
            return outcome;
        }
        temporary = file.fileName();
    }
    auto discard = [&](Outcome::Kind kind, const QString& error) {
        QFile::remove(temporary);
        outcome.kind = kind;
        outcome.error = error;
        return outcome;
    };
    QString error;
    const QList<Spreadsheet::Column> columns = source.columns();
    // The format comes from the final path's suffix, because the temporary name has none of its
    // own.
    auto writer = Spreadsheet::create(temporary, Spreadsheet::formatOf(path), columns, &error);
    if (!writer)
        return discard(Outcome::Failed, error);
    const int total = source.rowCount();
    for (int r = 0; r < total; ++r) {
        // Progress is asked at rows 0, 200, 400 and so on: with 450 rows it hears 0, 200 and 400,
        // and then 450 of 450 after the loop.
        if (progress && r % 200 == 0 && !progress(r, total)) {
            // The writer is destroyed before discard() removes the file it was writing.
            writer.reset();
            return discard(Outcome::Cancelled, {});
        }
        if (!writer->writeRow(source.row(r))) {
            error = writer->error();
            writer.reset();
            return discard(Outcome::Failed, error);
        }
        // rows counts the rows written so far, so a cancelled or failed export reports how far it
        // got.
        outcome.rows = r + 1;
    }
    // This last call lets a cancel pressed during the final stretch still discard the file.
    if (progress && !progress(total, total)) {
        writer.reset();
        return discard(Outcome::Cancelled, {});
    }
    if (!writer->finish())
        return discard(Outcome::Failed, writer->error());
    std::error_code e;
    // std::filesystem::rename replaces an existing target, and the names are encoded as the local
    // file system expects.
    std::filesystem::rename(QFile::encodeName(temporary).toStdString(), QFile::encodeName(path).toStdString(), e);
    if (e)
        return discard(Outcome::Failed, QString::fromStdString(e.message()));
    outcome.kind = Outcome::Written;
    return outcome;
}

QString proposedName(const QString& title, const QDate& day)
{
    // simplified() trims and collapses whitespace, and the characters that Windows forbids in file
    // names become '-', so "Contas a/Pagar" becomes "Contas a-Pagar".
    QString name = title.simplified();
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("-"));
    if (name.isEmpty())
        name = QStringLiteral("Planilha");
    return name + ' ' + day.toString(QStringLiteral("dd-MM-yyyy"));
}

void exportWithDialog(Source& source, const QString& title, QWidget* parent)
{
    QString folder = AppConfig::value(kFolderKey);
    // The Documents folder is used when no folder is remembered or the remembered one no longer
    // exists.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path = Platform::service().saveFileName(
        QStringLiteral("Exportar para planilha"), QDir(folder).filePath(proposedName(title) + ".xlsx"),
        QStringLiteral("Planilha Excel (*.xlsx);;CSV separado por ponto e vírgula (*.csv)"));
    if (path.isEmpty())
        return;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Any other suffix, or none, gets .xlsx appended: "lista" becomes "lista.xlsx" and "lista.txt"
    // becomes "lista.txt.xlsx".
    if (suffix != QLatin1String("xlsx") && suffix != QLatin1String("csv"))
        path += QLatin1String(".xlsx");
    // The folder is remembered before writing, so it is kept even when the export then fails or is
    // cancelled.
    AppConfig::setValue(kFolderKey, QFileInfo(path).absolutePath());

    QProgressDialog bar(QStringLiteral("Exportando %1...").arg(QFileInfo(path).fileName()), QStringLiteral("Cancelar"),
                        0, 100, parent);
    bar.setWindowTitle(QStringLiteral("Exportar para planilha"));
    bar.setWindowModality(Qt::WindowModal);
    // The window appears only when the work is expected to take longer than 500 ms.
    bar.setMinimumDuration(500);
    const Outcome outcome = write(source, path, [&bar](int done, int total) {
        // A total of 0 still gives a maximum of 1, so the range never becomes 0 to 0, which a
        // QProgressDialog shows as a busy indicator.
        bar.setMaximum(qMax(1, total));
        bar.setValue(done);
        return !bar.wasCanceled();
    });
    // The progress window is hidden before the outcome message opens.
    bar.reset();
    switch (outcome.kind) {
    case Outcome::Written:
        Messages::information(QStringLiteral("%1 linha(s) exportada(s) para %2.")
                                  .arg(outcome.rows)
                                  .arg(QDir::toNativeSeparators(path)));
        break;
    case Outcome::Cancelled:
        Messages::information(QStringLiteral("Exportação cancelada: nenhum arquivo foi gravado."));
        break;
    case Outcome::Failed:
        Messages::error(QStringLiteral("Não foi possível exportar a planilha %1.").arg(QDir::toNativeSeparators(path)),
                        outcome.error);
        break;
    }
}

void exportGrid(DataGrid& grid)
{
    // The window title is used first; when it is empty, the grid's accessible name is used.
    QString title = grid.window() ? grid.window()->windowTitle() : QString();
    if (title.isEmpty())
        title = grid.accessibleName();
    // The source lives until exportGrid returns, and only then is the dataset window size
    // restored.
    GridSource source(grid);
    exportWithDialog(source, title, &grid);
}

}  // namespace GridExport
