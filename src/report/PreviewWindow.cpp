/*
 * Shows a printable document one page at a time in a modal dialog, with a toolbar to move between
 * pages, choose zoom and queue, print and export. The window works on its own clone. When that
 * clone is not complete, a zero-interval timer grows it in short slices between events; jumping
 * ahead, the last page, printing and exporting build what they need first. refresh keeps the
 * controls and the sheet's size in step with the page, zoom and count, and PageView paints the
 * current page at scale().
 */
#include "report/PreviewWindow.h"

#include "report/PrintSettings.h"
#include "report/Printers.h"
#include "report/TextDocument.h"
#include "ui/Messages.h"
#include "ui/Platform.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int kPad = 16;  // grey border around the sheet, in pixels
// growSlice keeps asking for pages until this many milliseconds have passed, then lets the events
// run.
constexpr int kSliceMs = 30;  // pages made between two rounds of the window's events

// The whole sheet in points, margins included; multiplied by scale() it gives pixels.
QSizeF paperPoints(const Printable& doc) { return doc.pageLayout().fullRect(QPageLayout::Point).size(); }

// A file name from the report's title, for the save dialogs.
QString suggestedPath(const QString& title, const QString& suffix)
{
    QString name = title.trimmed();
    // Characters not allowed in file names become "_": "Vendas 01/02" gives "Vendas 01_02.pdf" in
    // the home folder.
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    if (name.isEmpty())
        name = QStringLiteral("relatorio");
    return QDir::home().filePath(name + suffix);
}

QString withSuffix(QString path, const QString& suffix)
{
    // The check ignores case, so a name the user ended in ".PDF" is kept as it is.
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    return path;
}

}  // namespace

// The current sheet on its grey table.
class PreviewWindow::PageView : public QWidget {
public:
    explicit PageView(PreviewWindow* owner) : QWidget(owner), owner_(owner) { setObjectName("previewSheet"); }

    void updateSize()
    {
        const QSizeF paper = paperPoints(owner_->document()) * owner_->scale();
        // A fixed size, the sheet plus the grey border, lets the scroll area show scroll bars when
        // the sheet is larger than its view.
        setFixedSize(int(paper.width()) + 2 * kPad, int(paper.height()) + 2 * kPad);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const double s = owner_->scale();
        const QSizeF paper = paperPoints(owner_->document()) * s;
        const QRectF sheet(kPad, kPad, paper.width(), paper.height());
        // A shadow 3 pixels down and to the right, under the white sheet.
        p.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 90));
        p.fillRect(sheet, Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Clipped to the sheet, then moved and scaled so the document draws in points from the
        // sheet's corner; translating before scaling keeps the border unscaled.
        p.setClipRect(sheet);
        p.translate(sheet.topLeft());
        p.scale(s, s);
        owner_->document().paintPage(p, owner_->currentPage());
    }

private:
    PreviewWindow* owner_;
};

PreviewWindow::PreviewWindow(const Printable& document, QWidget* parent)
    : QDialog(parent), doc_(document.clone())
{
    setObjectName("PreviewWindow");
    setWindowTitle(doc_->title());
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);

    auto* bar = new QToolBar(this);
    bar->setObjectName("previewToolBar");
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Icons from the desktop's theme where it has them, else Qt's own.
    // A button that opens a dialog of its own runs after its press returns: a press made through
    // the accessibility interface gets its answer at once, not when the dialog closes.
    auto action = [&](const char* name, const QString& text, QStyle::StandardPixmap icon, const QKeySequence& key,
                      auto slot, const char* themeIcon = nullptr, bool opensDialog = false) {
        const QIcon fallback = style()->standardIcon(icon);
        QAction* a = bar->addAction(themeIcon ? QIcon::fromTheme(themeIcon, fallback) : fallback, text);
        a->setObjectName(name);
        a->setShortcut(key);
        a->setToolTip(key.isEmpty() ? text : text + " (" + key.toString(QKeySequence::NativeText) + ")");
        connect(a, &QAction::triggered, this, slot, opensDialog ? Qt::QueuedConnection : Qt::AutoConnection);
        return a;
    };

    first_ = action("previewFirst", tr("Primeira"), QStyle::SP_MediaSkipBackward, QKeySequence(Qt::CTRL | Qt::Key_Home),
                    &PreviewWindow::firstPage);
    previous_ = action("previewPrevious", tr("Anterior"), QStyle::SP_MediaSeekBackward, QKeySequence(Qt::Key_PageUp),
                       &PreviewWindow::previousPage);

    pageBox_ = new QSpinBox(bar);
    pageBox_->setObjectName("previewPage");
    pageBox_->setAccessibleName(tr("Página"));
    // A document with no pages still gets the range 1..1.
    pageBox_->setRange(1, std::max(1, doc_->pageCount()));
    pageCountLabel_ = new QLabel(bar);
    pageCountLabel_->setObjectName("previewPageCount");
    bar->addWidget(new QLabel(tr(" Página "), bar));
    bar->addWidget(pageBox_);
    bar->addWidget(pageCountLabel_);
    // The box counts from 1 and pages from 0.
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int v) { showPage(v - 1); });

    next_ = action("previewNext", tr("Próxima"), QStyle::SP_MediaSeekForward, QKeySequence(Qt::Key_PageDown),
                   &PreviewWindow::nextPage);
    last_ = action("previewLast", tr("Última"), QStyle::SP_MediaSkipForward, QKeySequence(Qt::CTRL | Qt::Key_End),
                   &PreviewWindow::lastPage);
    bar->addSeparator();

    zoomBox_ = new QComboBox(bar);
    zoomBox_->setObjectName("previewZoom");
    zoomBox_->setAccessibleName(tr("Zoom"));
    zoomBox_->addItems({tr("Largura da página"), tr("Página inteira"), tr("100 %")});
    bar->addWidget(zoomBox_);
    // Item i is taken as Zoom(i) here, and updateControls sets the index from int(zoom_), so the
    // items and the Zoom values must stay in the same order.
    connect(zoomBox_, &QComboBox::currentIndexChanged, this, [this](int i) { setZoom(Zoom(i)); });
    bar->addSeparator();

    // The system's queues; the one last chosen for this kind of report comes chosen, else the
    // system's default ("Matricial" then uses the settings' dot-matrix queue).
    printerBox_ = new QComboBox(bar);
    printerBox_->setObjectName("previewPrinter");
    printerBox_->setAccessibleName(tr("Impressora"));
    printerBox_->setToolTip(tr("Impressora"));
    // Its empty data stands for the system's default, which chosenQueue then returns.
    printerBox_->addItem(tr("(padrão do sistema)"), QString());
    for (const QString& queue : Printing::queues())
        printerBox_->addItem(queue, queue);
    const QString last = PrintSettings::lastPrinter(doc_->title());
    if (!last.isEmpty()) {
        if (printerBox_->findData(last) < 0)
            printerBox_->addItem(last, last);  // not known now: kept, so printing says so
        printerBox_->setCurrentIndex(printerBox_->findData(last));
    }
    bar->addWidget(new QLabel(tr(" Impressora "), bar));
    bar->addWidget(printerBox_);
    // activated comes from the user's choices only, so setting the index in code stores nothing.
    connect(printerBox_, &QComboBox::activated, this, [this] { rememberQueue(chosenQueue()); });
    action("previewPrint", tr("Imprimir..."), QStyle::SP_DialogOkButton, QKeySequence::Print,
           &PreviewWindow::printWithDialog, "document-print", true);
    action("previewPrintNow", tr("Imprimir"), QStyle::SP_DialogApplyButton, QKeySequence(),
           &PreviewWindow::printOnQueue, nullptr, true);
    QAction* matrix = action("previewMatrix", tr("Matricial"), QStyle::SP_DriveNetIcon, QKeySequence(),
                             &PreviewWindow::printOnMatrix, "printer", true);
    // Only text documents can be sent as dot-matrix bytes; the button stays but is greyed, with
    // the reason in its tooltip.
    if (!dynamic_cast<const TextDocument*>(doc_.get())) {
        matrix->setEnabled(false);
        matrix->setToolTip(tr("Este relatório só se imprime em impressoras gráficas."));
    }
    action("previewPdf", tr("PDF..."), QStyle::SP_DialogSaveButton, QKeySequence(), &PreviewWindow::exportPdf,
           "document-save-as", true);
    action("previewText", tr("Texto..."), QStyle::SP_FileIcon, QKeySequence(), &PreviewWindow::exportText, nullptr, true);
    bar->addSeparator();
    action("previewClose", tr("Fechar"), QStyle::SP_DialogCloseButton, QKeySequence(), &PreviewWindow::reject);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("previewPages");
    scroll_->setAccessibleName(tr("Páginas"));
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    view_ = new PageView(this);
    scroll_->setWidget(view_);
    // Resizes of the viewport reach eventFilter, which resizes the sheet for the fitting zooms.
    scroll_->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll_, 1);

    if (QScreen* screen = QApplication::primaryScreen()) {
        const QSize avail = screen->availableSize();
        // Nine tenths of the free screen, and never wider than 1100 pixels.
        resize(std::min(1100, avail.width() * 9 / 10), avail.height() * 9 / 10);
    }
    // A document still being made grows on a zero-interval timer, that is whenever the window has
    // no events waiting, until growSlice stops it.
    if (growing()) {
        grow_ = new QTimer(this);
        grow_->setInterval(0);
        connect(grow_, &QTimer::timeout, this, &PreviewWindow::growSlice);
        grow_->start();
    }
    refresh();
}

PreviewWindow::~PreviewWindow() = default;

double PreviewWindow::scale() const
{
    const QSizeF paper = paperPoints(*doc_);
    // Width fit: a viewport 900 pixels wide leaves 868, and a sheet 595 points wide gives 868 /
    // 595 = 1.46.
    const QSize room = scroll_->viewport()->size() - QSize(2 * kPad, 2 * kPad);
    // The room is held to at least one pixel, so a tiny viewport never gives a zero scale.
    const double width = std::max(1, room.width()) / paper.width();
    switch (zoom_) {
    case Zoom::FitWidth: return width;
    // Whole page takes the smaller of the width and height fits, so the sheet fits both ways.
    case Zoom::FitPage: return std::min(width, std::max(1, room.height()) / paper.height());
    // A point is 1/72 inch, so at 96 dpi the scale is 96 / 72 = 1.33.
    case Zoom::Actual: return logicalDpiX() / 72.0;
    }
    return width;
}

// False both when the document is complete and when its making failed.
bool PreviewWindow::growing() const { return !doc_->isComplete() && !doc_->buildFailed(); }

void PreviewWindow::growSlice()
{
    QElapsedTimer slice;
    slice.start();
    // Each call makes at least one step and goes on until nothing more can be made or 30 ms are
    // spent.
    while (doc_->buildMore() && slice.elapsed() < kSliceMs) {
    }
    if (!growing())
        grow_->stop();
    // The page shown is already drawn: only the count and the navigation change.
    updateControls();
}

void PreviewWindow::lastPage()
{
    // A failed build still shows the last page made, after the warning from wholeDocument.
    wholeDocument();
    showPage(doc_->pageCount() - 1);
}

bool PreviewWindow::wholeDocument()
{
    // Builds the rest under a wait cursor, then refreshes so the count and the page box take the
    // new total.
    if (!doc_->isComplete() && !doc_->buildFailed()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        doc_->buildAll();
        QApplication::restoreOverrideCursor();
        refresh();
    }
    // Checked after any build, so a document that failed earlier or now warns each time, and the
    // printing and exporting callers stop.
    if (doc_->buildFailed()) {
        Messages::warning(tr("Não foi possível montar todas as páginas de %1.").arg(doc_->title()));
        return false;
    }
    return true;
}

void PreviewWindow::showPage(int index)
{
    // A page past those made, such as one typed in the box, is asked for first: page 50 with 12
    // made asks the document to build up to it.
    if (index >= doc_->pageCount() && growing()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        doc_->buildTo(index);
        QApplication::restoreOverrideCursor();
    }
    const int count = doc_->pageCount();
    // Then held to the pages there are: a document with fewer pages lands on its last, and one
    // with none on index 0.
    page_ = std::clamp(index, 0, std::max(0, count - 1));
    refresh();
    scroll_->verticalScrollBar()->setValue(0);
}

void PreviewWindow::setZoom(Zoom zoom)
{
    zoom_ = zoom;
    refresh();
}

void PreviewWindow::refresh()
{
    updateControls();
    view_->updateSize();
}

void PreviewWindow::updateControls()
{
    const int count = doc_->pageCount();
    const bool more = growing();
    {
        // Signals are blocked so setting the box's maximum and value does not call showPage again.
        const QSignalBlocker block(pageBox_);
        pageBox_->setMaximum(std::max(1, count));
        pageBox_->setValue(page_ + 1);
    }
    // While pages are still being made the count says so, and so does a document cut short.
    pageCountLabel_->setText(more                   ? tr(" de %1+ ").arg(count)
                             : doc_->buildFailed() ? tr(" de %1 (incompleto) ").arg(count)
                                                   : tr(" de %1 ").arg(count));
    {
        // Blocked likewise, so showing the zoom does not call setZoom again.
        const QSignalBlocker block(zoomBox_);
        zoomBox_->setCurrentIndex(int(zoom_));
    }
    first_->setEnabled(page_ > 0);
    previous_->setEnabled(page_ > 0);
    // Next and last stay on at the last page made while more pages may come.
    next_->setEnabled(page_ < count - 1 || more);
    last_->setEnabled(page_ < count - 1 || more);
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The actual-size zoom does not depend on the view, so only the fitting zooms follow its size.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && zoom_ != Zoom::Actual)
        view_->updateSize();
    return QDialog::eventFilter(watched, event);
}

QString PreviewWindow::chosenQueue() const { return printerBox_->currentData().toString(); }

void PreviewWindow::rememberQueue(const QString& queue)
{
    // Kept per report title; the queue is added to the list when missing so it can be shown as
    // chosen.
    PrintSettings::setLastPrinter(doc_->title(), queue);
    int i = printerBox_->findData(queue);
    if (i < 0) {
        printerBox_->addItem(queue, queue);
        i = printerBox_->count() - 1;
    }
    printerBox_->setCurrentIndex(i);
}

bool PreviewWindow::printOnQueue()
{
    // The whole document is built before anything is printed; a failed build prints nothing.
    if (!wholeDocument())
        return false;
    QString error, detail;
    if (!Printing::printOn(*doc_, chosenQueue(), &error, &detail)) {
        Messages::error(error, detail);
        return false;
    }
    return true;
}

bool PreviewWindow::printWithDialog()
{
    if (!wholeDocument())
        return false;
    // The dialog opens on the chosen queue, the document's page layout and all its pages; an empty
    // choice leaves Qt's default printer.
    QPrinter printer(QPrinter::HighResolution);
    if (!chosenQueue().isEmpty())
        printer.setPrinterName(chosenQueue());
    printer.setPageLayout(doc_->pageLayout());
    printer.setDocName(doc_->title());
    printer.setFromTo(1, doc_->pageCount());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(tr("Imprimir - %1").arg(doc_->title()));
    dialog.setMinMax(1, doc_->pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // A printer picked in the dialog is for this print only: the list's choice is what "Imprimir"
    // and "Matricial" use, and a graphic printer must not become the dot-matrix bytes' queue.
    if (!Printing::print(*doc_, printer)) {
        // The message names the file when the dialog was set to write a PDF, else the queue.
        Messages::error(printer.outputFormat() == QPrinter::PdfFormat
                            ? tr("Não foi possível gravar o arquivo %1.").arg(printer.outputFileName())
                            : Printing::refusedQueue(printer.printerName()));
        return false;
    }
    return true;
}

bool PreviewWindow::printOnMatrix()
{
    // Only text documents reach here with the button enabled; anything else returns false without
    // a message.
    const auto* text = dynamic_cast<const TextDocument*>(doc_.get());
    if (!text)
        return false;
    QString error, detail;
    if (!Printing::sendToMatrix(*text, &error, chosenQueue(), &detail)) {
        Messages::error(error, detail);
        return false;
    }
    return true;
}

bool PreviewWindow::exportPdf()
{
    // The file is asked for before the document is completed, so cancelling builds nothing.
    QString path = Platform::service().saveFileName(tr("Exportar para PDF"), suggestedPath(doc_->title(), ".pdf"),
                                                   tr("Arquivos PDF (*.pdf)"));
    if (path.isEmpty() || !wholeDocument())
        return false;
    // The suffix is added after the dialog, in case the typed name lacks it.
    path = withSuffix(path, ".pdf");
    QString error;
    if (!Printing::exportPdf(*doc_, path, &error)) {
        Messages::warning(error);
        return false;
    }
    return true;
}

bool PreviewWindow::exportText()
{
    QString path = Platform::service().saveFileName(tr("Exportar para texto"), suggestedPath(doc_->title(), ".txt"),
                                                   tr("Arquivos de texto (*.txt)"));
    if (path.isEmpty() || !wholeDocument())
        return false;
    path = withSuffix(path, ".txt");
    QString error;
    if (!Printing::exportText(*doc_, path, &error)) {
        Messages::warning(error);
        return false;
    }
    return true;
}
