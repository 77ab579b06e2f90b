#pragma once

#include "report/Printable.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QAction;
class QTimer;

// The print preview: the pages of a report drawn as they print, one at a time, with page
// navigation, zoom, printing on any installed printer, the dot-matrix printer of the settings,
// and export to PDF and plain text. Closing it prints nothing.
//
// A document still being made opens on the pages it has: the rest are made in short slices
// between the window's events (on this thread, whose connection reads them), the page count
// growing as they come; going to a page not made yet makes the pages up to it, and printing or
// exporting makes them all first.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    enum class Zoom { FitWidth, FitPage, Actual };

    explicit PreviewWindow(const Printable& document, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    const Printable& document() const { return *doc_; }
    int currentPage() const { return page_; }  // from 0
    Zoom zoom() const { return zoom_; }
    double scale() const;  // screen pixels per point

public slots:
    void showPage(int index);
    void firstPage() { showPage(0); }
    void previousPage() { showPage(page_ - 1); }
    void nextPage() { showPage(page_ + 1); }
    void lastPage();
    void setZoom(Zoom zoom);

    // Each returns whether something was printed or written.
    bool printWithDialog();
    // Prints on the queue of the printer choice as the print dialog would, without asking.
    bool printOnQueue();
    bool printOnMatrix();
    bool exportPdf();
    bool exportText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class PageView;
    void refresh();
    void updateControls();
    // One slice of making the pages still to come.
    void growSlice();
    // Makes every page left; false (with a warning) when one could not be made.
    bool wholeDocument();
    bool growing() const;
    // The queue of the printer choice ("" = the system's default), remembered for the report's kind.
    QString chosenQueue() const;
    void rememberQueue(const QString& queue);

    std::unique_ptr<Printable> doc_;
    int page_ = 0;
    Zoom zoom_ = Zoom::FitWidth;
    QScrollArea* scroll_ = nullptr;
    PageView* view_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageCountLabel_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QComboBox* printerBox_ = nullptr;
    QAction* first_ = nullptr;
    QAction* previous_ = nullptr;
    QAction* next_ = nullptr;
    QAction* last_ = nullptr;
    QTimer* grow_ = nullptr;
};
