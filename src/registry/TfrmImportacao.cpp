/*
 * Builds the import screen for customers or products: one combo per registry field to choose the
 * spreadsheet column that fills it, a status line and a read-only preview grid. Opening a file
 * reads the sheet, takes its first row as the titles, proposes a matching through
 * RegistryImport::matchColumns and then calls confere. confere, run again on every later combo
 * change, gathers the chosen columns, has RegistryImport::check turn the sheet into rows with
 * their problems, and leaves mostra to repaint the grid, the counts and the buttons. rows_ is the
 * state the import and the export of refused rows both read, and filling_ stops checks while
 * abrePlanilha refills the combos.
 */
#include "registry/TfrmImportacao.h"

#include "db/AppConfig.h"
#include "ui/GridExport.h"
#include "ui/Messages.h"
#include "ui/Platform.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using RegistryImport::Target;

namespace {

// The settings key holding the folder of the last opened spreadsheet, so the next open dialog
// starts there.
const char* const kFolderKey = "import/folder";

// "C: Nome": the file's column letter and its title.
QString columnCaption(int column, const QVariant& title)
{
    QString letters;
    // Bijective base 26, as spreadsheets letter their columns: column 0 gives n=1 and "A"; column
    // 26 gives n=27, the letter for 26%26=0 ("A"), then n=1 and another "A", so "AA"; column 27
    // gives "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar('A' + (n - 1) % 26));
    // simplified() trims and collapses the spaces, so a blank or all-space title leaves the
    // caption as the letters alone.
    const QString text = title.toString().simplified();
    return text.isEmpty() ? letters : letters + ": " + text;
}

}  // namespace

TfrmImportacao::TfrmImportacao(Target target, QWidget* parent)
    : TfrmModelo(parent)
    , target_(target)
{
    const bool customers = target == Target::Customers;
    setObjectName(customers ? QStringLiteral("frmImportaClientes") : QStringLiteral("frmImportaProdutos"));
    setWindowTitle(customers ? QStringLiteral("Importar clientes") : QStringLiteral("Importar produtos"));

    btnAbrir = new QPushButton(QStringLiteral("Abrir planilha..."), Panel1);
    btnAbrir->setObjectName(QStringLiteral("btnAbrir"));
    btnImportar = new QPushButton(QStringLiteral("Importar"), Panel1);
    btnImportar->setObjectName(QStringLiteral("btnImportar"));
    btnExportarRecusadas = new QPushButton(QStringLiteral("Exportar recusadas..."), Panel1);
    btnExportarRecusadas->setObjectName(QStringLiteral("btnExportarRecusadas"));
    for (QPushButton* b : {btnAbrir, btnImportar, btnExportarRecusadas}) {
        b->setAutoDefault(false);
        barLayout()->addWidget(b);
    }
    barLayout()->addStretch(1);
    btnSair = addCloseButton(QStringLiteral("Sair [ESC]"), QStringLiteral("btnSair"), QStringLiteral("SAIR [ESC]"));

    // The matching: each field of the registry and the file's column that fills it.
    auto* matching = new QGroupBox(QStringLiteral("Colunas da planilha"));
    matching->setObjectName(QStringLiteral("gbColunas"));
    auto* grid = new QGridLayout(matching);
    grid->setVerticalSpacing(2);
    // cbColunas is filled in the order of RegistryImport::fields, so combo f always stands for
    // field f in the matching that confere passes to check.
    const auto& fields = RegistryImport::fields(target);
    for (int f = 0; f < fields.size(); ++f) {
        QString caption = QString::fromUtf8(fields[f].caption);
        if (fields[f].required)
            caption += " *";
        auto* label = new QLabel(caption + ':');
        auto* combo = new QComboBox;
        combo->setObjectName(QStringLiteral("cb_") + QString::fromLatin1(fields[f].name));
        combo->setMinimumWidth(150);
        label->setBuddy(combo);
        // A change made by hand re-checks the whole sheet at once; while abrePlanilha is refilling
        // the combos filling_ is set and it calls confere only once, at the end.
        connect(combo, &QComboBox::currentIndexChanged, this, [this] {
            if (!filling_)
                confere();
        });
        // Three fields to a grid row, each as a label and combo pair: field 4 goes to row 1, grid
        // columns 2 and 3.
        const int row = f / 3, column = (f % 3) * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(combo, row, column + 1);
        cbColunas << combo;
    }
    // Only the combo columns 1, 3 and 5 take the spare width; the label columns keep their size.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);

    lblSituacao = new QLabel(QStringLiteral("Abra uma planilha (.xlsx, .ods ou .csv) com os títulos das colunas na primeira linha."));
    lblSituacao->setObjectName(QStringLiteral("lblSituacao"));
    lblSituacao->setWordWrap(true);

    grdPrevia = new QTableWidget;
    grdPrevia->setObjectName(QStringLiteral("grdPrevia"));
    grdPrevia->setAccessibleName(QStringLiteral("Prévia da importação"));
    grdPrevia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPrevia->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPrevia->verticalHeader()->hide();
    grdPrevia->horizontalHeader()->setStretchLastSection(true);

    auto* content = new QVBoxLayout(Panel2);
    content->addWidget(matching);
    content->addWidget(lblSituacao);
    content->addWidget(grdPrevia, 1);

    connect(btnAbrir, &QPushButton::clicked, this, &TfrmImportacao::btnAbrirClick);
    connect(btnImportar, &QPushButton::clicked, this, &TfrmImportacao::btnImportarClick);
    connect(btnExportarRecusadas, &QPushButton::clicked, this, &TfrmImportacao::btnExportarRecusadasClick);
    // Both stay off until a file has been checked; mostra turns each on only when there are rows
    // for it.
    btnImportar->setEnabled(false);
    btnExportarRecusadas->setEnabled(false);
    resize(1000, 640);
}

void TfrmImportacao::btnAbrirClick()
{
    QString folder = AppConfig::value(kFolderKey);
    // A folder never stored, or one since removed, falls back to the user's home folder.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    const QString path = Platform::service().openFileName(windowTitle(), folder,
                                                          QStringLiteral("Planilhas (*.xlsx *.ods *.csv)"));
    // An empty path means the dialog was cancelled: the remembered folder and the current sheet
    // stay as they were.
    if (path.isEmpty())
        return;
    AppConfig::setValue(kFolderKey, QFileInfo(path).absolutePath());
    abrePlanilha(path);
}

bool TfrmImportacao::abrePlanilha(const QString& path)
{
    Spreadsheet::Sheet sheet = Spreadsheet::read(path);
    // On a read error or a sheet without data rows the method returns before sheet_ is touched, so
    // the previous file, matching and preview remain.
    if (!sheet.error.isEmpty()) {
        Messages::error(QStringLiteral("Não foi possível ler a planilha %1.").arg(QDir::toNativeSeparators(path)), sheet.error);
        return false;
    }
    if (sheet.rows.size() < 2) {
        Messages::warning(QStringLiteral("A planilha não tem linhas abaixo dos títulos."));
        return false;
    }
    sheet_ = std::move(sheet);
    fileName_ = QFileInfo(path).fileName();
    // The first row is the titles; check receives the whole sheet together with the matching.
    const QVector<QVariant> titles = sheet_.rows.first();
    const QVector<int> matching = RegistryImport::matchColumns(target_, titles);
    filling_ = true;
    for (int f = 0; f < cbColunas.size(); ++f) {
        QComboBox* combo = cbColunas[f];
        combo->clear();
        // The "(nenhuma)" item carries -1 and each title carries its column index, so findData(-1)
        // selects "(nenhuma)" for a field the matching left out or that lies past the end of the
        // matching.
        combo->addItem(QStringLiteral("(nenhuma)"), -1);
        for (int c = 0; c < titles.size(); ++c)
            combo->addItem(columnCaption(c, titles[c]), c);
        combo->setCurrentIndex(combo->findData(matching.value(f, -1)));
    }
    filling_ = false;
    confere();
    return true;
}

void TfrmImportacao::confere()
{
    QVector<int> matching;
    for (QComboBox* combo : cbColunas)
        matching << combo->currentData().toInt();
    // When check yields nothing, rows_ is emptied, so the preview shows no rows and mostra
    // disables both buttons.
    const auto rows = RegistryImport::check(target_, sheet_, matching);
    rows_ = rows ? *rows : QList<RegistryImport::Row>();
    mostra();
}

void TfrmImportacao::mostra()
{
    const auto& fields = RegistryImport::fields(target_);
    // A bool adds as 0 or 1, so good counts the rows with no problems and every other row is
    // refused.
    int good = 0;
    for (const auto& row : rows_)
        good += row.problems.isEmpty();
    const int refused = int(rows_.size()) - good;
    // The problems beside the line number, where they are seen without scrolling.
    QStringList headers{QStringLiteral("Linha"), QStringLiteral("Problemas")};
    for (const auto& f : fields)
        headers << QString::fromUtf8(f.caption);
    // clear() drops every item and header, so the grid is rebuilt whole on each check.
    grdPrevia->clear();
    grdPrevia->setColumnCount(int(headers.size()));
    grdPrevia->setHorizontalHeaderLabels(headers);
    grdPrevia->setRowCount(int(rows_.size()));
    const QColor refusedColour(0xf8, 0xd7, 0xd7);
    for (int r = 0; r < rows_.size(); ++r) {
        const auto& row = rows_[r];
        // Each grid row is the sheet's line number, its problems joined by "; ", then row.texts,
        // which follow the field captions in the headers.
        QStringList cells{QString::number(row.line), row.problems.join(QStringLiteral("; "))};
        cells << row.texts;
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (!row.problems.isEmpty())
                item->setBackground(refusedColour);
            grdPrevia->setItem(r, c, item);
        }
    }
    grdPrevia->resizeColumnsToContents();
    // With a file read as Windows-1252 text the status reads like "planilha.csv (texto em
    // Windows-1252): 12 linha(s) a importar, 3 recusada(s).".
    lblSituacao->setText(QStringLiteral("%1%2: %3 linha(s) a importar, %4 recusada(s).")
                             .arg(fileName_, sheet_.windows1252 ? QStringLiteral(" (texto em Windows-1252)") : QString())
                             .arg(good)
                             .arg(refused));
    btnImportar->setEnabled(good > 0);
    btnExportarRecusadas->setEnabled(refused > 0);
}

void TfrmImportacao::btnImportarClick()
{
    // Counts again from rows_ rather than relying on the state of the button.
    int good = 0;
    for (const auto& row : rows_)
        good += row.problems.isEmpty();
    if (good == 0)
        return;
    const int refused = int(rows_.size()) - good;
    QString question = QStringLiteral("Importar %1 linha(s)?").arg(good);
    if (refused > 0)
        question += QStringLiteral("\n%1 linha(s) com problemas ficam de fora.").arg(refused);
    if (!Messages::question(question))
        return;
    // The whole of rows_ goes to write, and the number reported to the user is the count write
    // returns.
    const auto written = RegistryImport::write(target_, rows_);
    if (!written)
        return;  // nothing was written; the user was told why
    Messages::information(QStringLiteral("%1 %2 importado(s).")
                              .arg(*written)
                              .arg(target_ == Target::Customers ? QStringLiteral("cliente(s)") : QStringLiteral("produto(s)")));
    // The same rows again would now be repeats: only another file can be imported from here.
    btnImportar->setEnabled(false);
}

void TfrmImportacao::btnExportarRecusadasClick()
{
    const auto& fields = RegistryImport::fields(target_);
    // The export mirrors the preview columns: the line as a whole number with no decimals, the
    // problems, then one text column per field.
    QList<Spreadsheet::Column> columns;
    Spreadsheet::Column line{QStringLiteral("Linha"), Spreadsheet::Kind::Number};
    line.decimals = 0;
    columns << line << Spreadsheet::Column{QStringLiteral("Problemas")};
    for (const auto& f : fields)
        columns << Spreadsheet::Column{QString::fromUtf8(f.caption)};
    QList<QVector<QVariant>> refused;
    for (const auto& row : rows_) {
        if (row.problems.isEmpty())
            continue;
        // The line stays numeric here, unlike in the preview, where it is text, so the exported
        // Linha column holds numbers.
        QVector<QVariant> values{row.line, row.problems.join(QStringLiteral("; "))};
        for (const QString& text : row.texts)
            values << text;
        refused << values;
    }
    // Only rows with problems reach the table, and the dialog offers it under the window title
    // plus " - recusadas".
    GridExport::TableSource source(columns, refused);
    GridExport::exportWithDialog(source, windowTitle() + " - recusadas", this);
}
