// Printer of the Qt backend: the system print dialog and a QPrinter, drawn
// with the printer's default fixed-pitch font.
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QString>

#include <memory>

#include "platform.h"
#include "printer_qt.h"
#include "qt_backend.h"

namespace {

struct QtPrinter {
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPainter> painter;
    QFont font;
    int ascent = 0;
    bool pageDrawn = false;  // a page before this one was started
    std::string pdfPath;     // set by tests: print to this PDF without asking
};

QtPrinter qtPrinter;

}  // namespace

void qtPrinterOutputToPdf(const std::string& path) { qtPrinter.pdfPath = path; }

bool choosePrinter(PrinterMetrics& metrics) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!qtPrinter.pdfPath.empty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(qtPrinter.pdfPath));
    } else {
        QPrintDialog dialog(printer.get(), qtModalParent(true));
        // No page range and no selection: the range comes from the editor's own
        // dialog. Printing to a PDF file stays offered, as a machine may have
        // no other printer.
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
        if (dialog.exec() != QDialog::Accepted) return false;
    }
    // Coordinates from the sheet's corner: the editor keeps its own margins
    // of three quarters of an inch, well inside any printer's printable area.
    printer->setFullPage(true);
    const int dpi = printer->resolution();
    const QRect page = printer->pageLayout().fullRectPixels(dpi);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QFontMetrics fm(font, printer.get());
    metrics.lineHeight = fm.lineSpacing();
    metrics.maxCharWidth = fm.maxWidth();
    metrics.pageWidth = page.width();
    metrics.pageHeight = page.height();
    metrics.pixelsPerInchX = printer->logicalDpiX();
    metrics.pixelsPerInchY = printer->logicalDpiY();
    qtPrinter.font = font;
    qtPrinter.ascent = fm.ascent();
    qtPrinter.printer = std::move(printer);
    return true;
}

bool printerStartDoc(const std::string& documentName) {
    if (!qtPrinter.printer) return false;
    qtPrinter.printer->setDocName(QString::fromStdString(documentName));
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(qtPrinter.printer.get())) return false;
    painter->setFont(qtPrinter.font);
    painter->setPen(Qt::black);
    qtPrinter.painter = std::move(painter);
    qtPrinter.pageDrawn = false;
    return true;
}

void printerStartPage() {
    if (!qtPrinter.painter) return;
    // The painter opens on the first page; later pages are asked for.
    if (qtPrinter.pageDrawn) qtPrinter.printer->newPage();
    qtPrinter.pageDrawn = true;
}

void printerTextAt(int x, int y, const std::string& bytes) {
    // y is the top of the text, as on the other backends; Qt draws on the baseline.
    if (qtPrinter.painter) qtPrinter.painter->drawText(x, y + qtPrinter.ascent, ansiToQString(bytes));
}

void printerEndPage() {}

void printerEndDoc() {
    if (qtPrinter.painter) qtPrinter.painter->end();
    qtPrinter.painter.reset();
    qtPrinter.printer.reset();
}
