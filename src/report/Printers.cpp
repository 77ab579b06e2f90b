#include "report/Printers.h"

#include "report/EscP.h"
#include "report/PrintSettings.h"
#include "report/Printable.h"
#include "report/TextDocument.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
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
    const double scale = std::min({printer.resolution() / 72.0, paper.width() / docPaper.width(),
                                   paper.height() / docPaper.height()});
    for (int i = from; i <= to; ++i) {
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
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size()) {
        if (error)
            *error = QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

bool sendToMatrix(const TextDocument& doc, QString* error)
{
    const QByteArray bytes = EscP::encode(doc);
    switch (PrintSettings::matrixOutput()) {
    case PrintSettings::MatrixOutput::Device: return writeRaw(bytes, PrintSettings::matrixDevice(), error);
    case PrintSettings::MatrixOutput::File: return writeRaw(bytes, PrintSettings::matrixFile(), error);
    case PrintSettings::MatrixOutput::Queue: break;
    }
    return sendToQueue(bytes, PrintSettings::matrixQueue(), doc.title(), error);
}

bool sendToQueue(const QByteArray& bytes, const QString& queue, const QString& jobTitle, QString* error)
{
    QStringList args;
    if (!queue.isEmpty())
        args << "-d" << queue;
    args << "-o" << "raw";
    if (!jobTitle.isEmpty())
        args << "-t" << jobTitle;
    QProcess lp;
    lp.start(PrintSettings::lpProgram(), args);
    if (!lp.waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("Não foi possível executar %1: %2").arg(PrintSettings::lpProgram(), lp.errorString());
        return false;
    }
    lp.write(bytes);
    lp.closeWriteChannel();
    const bool finished = lp.waitForFinished(60000);
    if (!finished || lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        if (!finished)
            lp.kill();
        if (error) {
            const QString said = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
            *error = QStringLiteral("A impressora %1 recusou o trabalho.%2")
                         .arg(queue.isEmpty() ? QStringLiteral("padrão") : queue,
                              said.isEmpty() ? QString() : "\n" + said);
        }
        return false;
    }
    return true;
}

bool writeRaw(const QByteArray& bytes, const QString& path, QString* error)
{
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("Nenhum destino configurado para a impressora matricial.");
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || f.write(bytes) != bytes.size()) {
        if (error)
            *error = QStringLiteral("Não foi possível gravar em %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

}  // namespace Printing
