// Full repaint of the Qt editor window with 60 data rows: the window procedure
// draws every row into the off-screen image and the widget shows it.
// Usage: editor_qt_paint_bench [ROUNDS]   (offscreen platform unless set)
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "editor_state.h"
#include "qt_backend.h"
#include "shell.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 300;

    char dir[] = "/tmp/vantrel-paint-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string file = std::string(dir) + "/data.bin";
    std::vector<char> bytes(64 * 1024);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 256);
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (chdir(dir) != 0) return 1;
    setenv("HOME", dir, 1);
    setenv("XDG_CONFIG_HOME", dir, 1);
    setenv("VANTREL_INI", (std::string(dir) + "/VANtrel.ini").c_str(), 1);

    QTimer::singleShot(50, [&] {
        QMainWindow* window = qtMainWindow();
        QWidget* surface = window->findChild<QWidget*>(QStringLiteral("surface"));
        // Grow the window until the shell sees 60 data rows.
        const int lh = editorView.lineHeight;
        const int statusArea = lh / 2 + 6 * lh;
        setClientSize(surface->width(), lh / 3 + 60 * lh + statusArea);
        QApplication::processEvents();
        QApplication::processEvents();
        std::printf("window %dx%d, %d visible rows, cell %dx%d\n", surface->width(), surface->height(),
                    editorView.visibleRows, editorView.charWidth, editorView.lineHeight);

        // Drawing into the image only (the window procedure's paint).
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < rounds; ++i) onPaint();
        const double drawMs = t.nsecsElapsed() / 1e6 / rounds;

        // Invalidate, erase, draw and show on the widget.
        t.restart();
        for (int i = 0; i < rounds; ++i) {
            invalidateWindow();
            surface->repaint();
        }
        const double fullMs = t.nsecsElapsed() / 1e6 / rounds;
        std::printf("paint into the image:        %.3f ms per full window\n", drawMs);
        std::printf("invalidate + paint + show:   %.3f ms per full window\n", fullMs);
        editorDocument.modified = false;
        window->close();
    });
    const int code = editorMain(file);
    std::remove(file.c_str());
    std::remove((std::string(dir) + "/VANtrel.ini").c_str());
    rmdir(dir);
    return code;
}
