// Clipboard, help window and starting a second editor.
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QMainWindow>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QTextBrowser>

#include <cstring>

#include "platform.h"
#include "qt_backend.h"

// ---------------------------------------------------------------------------
// Clipboard

namespace {

// Our private format, and the exact bytes of text we put there ourselves so
// that a copy and paste inside the editor keeps every byte.
const QString kPrivateMime = QStringLiteral("application/x-vantrel");
const QString kAnsiTextMime = QStringLiteral("application/x-vantrel-ansi-text");

QByteArray toByteArray(const std::vector<uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

} // namespace

void registerClipboardFormat() {}

bool clipboardPut(ClipboardFormat format, const std::vector<uint8_t>& bytes) {
    auto* data = new QMimeData;
    if (format == ClipboardPrivate) {
        data->setData(kPrivateMime, toByteArray(bytes));
    } else {
        // Text ends at the first zero byte for every reader.
        size_t n = 0;
        while (n < bytes.size() && bytes[n] != 0) ++n;
        std::string text(reinterpret_cast<const char*>(bytes.data()), n);
        QByteArray raw(text.data(), static_cast<qsizetype>(text.size()));
        data->setData(kAnsiTextMime, raw);
        data->setText(ansiToQString(text));
    }
    QApplication::clipboard()->setMimeData(data);
    return true;
}

bool clipboardHas(ClipboardFormat format) {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data) return false;
    if (format == ClipboardPrivate) return data->hasFormat(kPrivateMime);
    return data->hasFormat(kAnsiTextMime) || data->hasText();
}

bool clipboardGet(ClipboardFormat format, std::vector<uint8_t>& bytes) {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data) return false;
    QByteArray raw;
    if (format == ClipboardPrivate) {
        if (!data->hasFormat(kPrivateMime)) return false;
        raw = data->data(kPrivateMime);
    } else if (data->hasFormat(kAnsiTextMime)) {
        raw = data->data(kAnsiTextMime);
    } else if (data->hasText()) {
        const std::string ansi = qStringToAnsi(data->text());
        raw = QByteArray(ansi.data(), static_cast<qsizetype>(ansi.size()));
    } else {
        return false;
    }
    bytes.assign(reinterpret_cast<const uint8_t*>(raw.constData()),
                 reinterpret_cast<const uint8_t*>(raw.constData()) + raw.size());
    return true;
}

// ---------------------------------------------------------------------------
// Help: our own page in a text browser, no external help engine.

namespace {
QPointer<QTextBrowser> helpWindow;
}

void showHelpContents() {
    if (!helpWindow) {
        helpWindow = new QTextBrowser;
        helpWindow->setAttribute(Qt::WA_DeleteOnClose);
        helpWindow->setWindowTitle(QStringLiteral("VANtrel Help"));
        helpWindow->setOpenExternalLinks(false);
        QFile page(QStringLiteral(":/vantrel/help.html"));
        if (page.open(QIODevice::ReadOnly)) helpWindow->setHtml(QString::fromUtf8(page.readAll()));
        else helpWindow->setPlainText(QStringLiteral("The help page is not available."));
        helpWindow->resize(620, 560);
    }
    helpWindow->show();
    helpWindow->raise();
    helpWindow->activateWindow();
}

void closeHelp() {
    if (helpWindow) helpWindow->close();
}

// ---------------------------------------------------------------------------
// A second editor: our own executable, no arguments, independent of this one.

bool startSecondInstance() {
    const QString self = QCoreApplication::applicationFilePath();
    if (self.isEmpty()) return false;
    return QProcess::startDetached(self, QStringList());
}
