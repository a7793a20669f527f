// Clipboard, help window, starting a second editor, and the progress window.
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QMainWindow>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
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

// ---------------------------------------------------------------------------
// Progress of a long command: a small modal window with a bar and Cancel
// (Escape and closing it cancel too), pumped while the command runs.

namespace {

QPointer<QProgressDialog> progressWindow;
bool progressCancelled = false;

}  // namespace

bool progressUpdate(const std::string& caption, int percent, bool show)
{
    if (show && !progressWindow) {
        progressCancelled = false;
        QProgressDialog* d = new QProgressDialog(utf8ToQString(caption), QStringLiteral("Cancel"), 0, 100,
                                                 qtModalParent(true));
        d->setWindowTitle(utf8ToQString(caption));
        d->setWindowModality(Qt::ApplicationModal);
        d->setMinimumDuration(0);
        d->setAutoClose(false);
        d->setAutoReset(false);
        QObject::connect(d, &QProgressDialog::canceled, [] { progressCancelled = true; });
        progressWindow = d;
        d->show();
    }
    if (progressWindow) {
        progressWindow->setValue(percent);
        QCoreApplication::processEvents();
    }
    return !progressCancelled;
}

void progressDone()
{
    if (progressWindow) {
        progressWindow->hide();
        progressWindow->deleteLater();
        progressWindow = nullptr;
    }
    progressCancelled = false;
}
