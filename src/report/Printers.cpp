/*
 * Sends documents out of the program in one of three ways: drawn through a QPainter onto a
 * QPrinter or PDF, written as UTF-8 text, or encoded as ESC/P bytes for a dot-matrix printer.
 * Every path first has the document made to its last page, so a failure there stops output before
 * anything is drawn or sent. Queue printing pipes a temporary PDF into lp through the same submit
 * step the raw matrix jobs use with -o raw. Both therefore report a missing or refusing queue with
 * one message plus lp's error text.
 */
#include "report/Printers.h"

#include "report/EscP.h"
#include "report/PrintSettings.h"
#include "report/Printable.h"
#include "report/TextDocument.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

namespace Printing {

bool print(const Printable& doc, QPrinter& printer)
{
    // A document still being made is made to its end: a printout has every page or none.
    if (!doc.buildAll())
        return false;
    printer.setFullPage(true);
    if (printer.docName().isEmpty())
        printer.setDocName(doc.title());
    // The print dialog counts pages from 1: choosing 3 to 5 on a 4-page document gives from = 2
    // and to = min(3, 4) = 3. A fromPage() of 0 means no range was set, and every page prints.
    int from = 0, to = doc.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage() - 1;
        to = std::min(to, printer.toPage() - 1);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Points to device pixels, shrunk to the printer's paper when it is smaller than the document's.
    const QSizeF docPaper = doc.pageLayout().fullRect(QPageLayout::Point).size();
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    // Device pixels per point, capped by the paper's two ratios. An A4 document (595 x 842 pt) on
    // Letter paper at 1200 dpi (10200 x 13200 px) gives min(16.67, 17.14, 15.68) = 15.68, so the
    // page shrinks by about 6% and keeps its proportions.
    const double scale = std::min({printer.resolution() / 72.0, paper.width() / docPaper.width(),
                                   paper.height() / docPaper.height()});
    for (int i = from; i <= to; ++i) {
        // begin() already opened the first page, so only the pages after it need newPage().
        if (i > from && !printer.newPage())
            return false;
        painter.save();
        painter.scale(scale, scale);
        doc.paintPage(painter, i);
        painter.restore();
    }
    return painter.end();
}

namespace {

// Bytes to a CUPS queue through lp with the options given (the default destination when queue is
// empty); false, with lp's own text as the detail, when lp refused them.
bool submit(const QByteArray& bytes, const QString& queue, const QString& jobTitle, const QStringList& options,
            QString* error, QString* detail);

// Makes the pages of a document still being made; false, with the reason, when one failed.
bool wholeDocument(const Printable& doc, QString* error)
{
    if (doc.buildAll())
        return true;
    if (error)
        *error = QStringLiteral("Não foi possível montar todas as páginas de %1.").arg(doc.title());
    return false;
}

}  // namespace

bool exportPdf(const Printable& doc, const QString& path, QString* error)
{
    if (!wholeDocument(doc, error))
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // The printer takes the document's own layout, so print() finds paper of the same size and
    // draws at full resolution with no shrinking.
    printer.setPageLayout(doc.pageLayout());
    printer.setDocName(doc.title());
    printer.setCreator(QStringLiteral("VENTORA"));
    if (!print(doc, printer)) {
        if (error)
            *error = QStringLiteral("Não foi possível gravar o arquivo %1.").arg(path);
        return false;
    }
    return true;
}

bool exportText(const Printable& doc, const QString& path, QString* error)
{
    if (!wholeDocument(doc, error))
        return false;
    QFile f(path);
    const QByteArray text = doc.plainText().toUtf8();
    // A short write counts as a failure, just like a failed open; Truncate drops any longer
    // earlier contents.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size()) {
        if (error)
            *error = QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

QStringList queues()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    const QString standard = QPrinterInfo::defaultPrinterName();
    // The default moves to the front only when it is in the list; a default that is not listed is
    // not added.
    if (names.removeAll(standard) > 0)
        names.prepend(standard);
    return names;
}

QString refusedQueue(const QString& queue)
{
    return QStringLiteral("Não foi possível imprimir: a impressora %1 não existe ou recusou o trabalho.")
        .arg(queue.isEmpty() ? QStringLiteral("padrão") : queue);
}

bool printOn(const Printable& doc, const QString& queue, QString* error, QString* detail)
{
    // The pages as a PDF on the document's paper, handed to the queue as any program's print job:
    // lp says when the queue does not exist or refuses it.
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("documento.pdf"));
    // The folder and the PDF in it are removed when folder goes out of scope, after lp has read
    // the bytes.
    if (!folder.isValid() || !exportPdf(doc, pdf, error))
        return false;
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(pdf, f.errorString());
        return false;
    }
    // No options are passed, unlike sendToQueue's -o raw, so the queue's own filters convert the
    // PDF for its printer.
    return submit(f.readAll(), queue, doc.title(), {}, error, detail);
}

bool sendToMatrix(const TextDocument& doc, QString* error, const QString& queue, QString* detail)
{
    if (!wholeDocument(doc, error))
        return false;
    const QByteArray bytes = EscP::encode(doc);
    // The queue argument matters only in Queue mode; Device and File writes ignore it.
    switch (PrintSettings::matrixOutput()) {
    case PrintSettings::MatrixOutput::Device: return writeRaw(bytes, PrintSettings::matrixDevice(), error);
    case PrintSettings::MatrixOutput::File: return writeRaw(bytes, PrintSettings::matrixFile(), error);
    case PrintSettings::MatrixOutput::Queue: break;
    }
    // An empty queue falls back to printing/matrix_queue, and when that is empty too, lp picks its
    // default destination.
    return sendToQueue(bytes, queue.isEmpty() ? PrintSettings::matrixQueue() : queue, doc.title(), error, detail);
}

bool sendToQueue(const QByteArray& bytes, const QString& queue, const QString& jobTitle, QString* error,
                 QString* detail)
{
    return submit(bytes, queue, jobTitle, {QStringLiteral("-o"), QStringLiteral("raw")}, error, detail);
}

namespace {

bool submit(const QByteArray& bytes, const QString& queue, const QString& jobTitle, const QStringList& options,
            QString* error, QString* detail)
{
    QStringList args;
    // With no file arguments, lp reads the job from standard input, which is written below.
    if (!queue.isEmpty())
        args << "-d" << queue;
    args << options;
    if (!jobTitle.isEmpty())
        args << "-t" << jobTitle;
    QProcess lp;
    lp.start(PrintSettings::lpProgram(), args);
    // A program that cannot start, for example a wrong printing/lp_program, is reported apart from
    // a refusal, with Qt's reason.
    if (!lp.waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("Não foi possível executar %1: %2").arg(PrintSettings::lpProgram(), lp.errorString());
        return false;
    }
    lp.write(bytes);
    lp.closeWriteChannel();
    const bool finished = lp.waitForFinished(60000);
    // A timeout, a crash and a nonzero exit all count as a refusal; on a timeout lp is killed
    // first.
    if (!finished || lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        if (!finished)
            lp.kill();
        if (error)
            *error = refusedQueue(queue);
        if (detail)
            *detail = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        return false;
    }
    return true;
}

}  // namespace

bool writeRaw(const QByteArray& bytes, const QString& path, QString* error)
{
    // An empty path is what File mode gets when printing/matrix_file is unset.
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("Nenhum destino configurado para a impressora matricial.");
        return false;
    }
    QFile f(path);
    // Unbuffered skips QFile's own buffer, so write() hands the bytes straight to the device or
    // file and its count can be checked.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || f.write(bytes) != bytes.size()) {
        if (error)
            *error = QStringLiteral("Não foi possível gravar em %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

}  // namespace Printing
