// The real program on the Qt backend, driven through the toolkit's own events
// (offscreen platform): keys, dialogs, the value boxes, the cells and closing.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "qt_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "commands.h"
#include "dialog_tab_stops.h"
#include "editor_state.h"
#include "paint.h"
#include "print_dialog.h"
#include "qt_backend.h"
#include "shell.h"
#include "surface.h"

namespace fs = std::filesystem;

namespace {

// A temporary directory that is also the current and home directory, so the
// settings file of the run lands there.
struct Workspace {
    fs::path dir;
    fs::path previous = fs::current_path();
    Workspace() {
        dir = fs::temp_directory_path() / ("vantrel_qt_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        setenv("HOME", dir.c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        setenv("VANTREL_INI", (dir / "VANtrel.ini").c_str(), 1);
    }
    ~Workspace() {
        fs::current_path(previous);
        fs::remove_all(dir);
    }
    fs::path write(const char* name, const std::vector<uint8_t>& bytes) {
        fs::path p = dir / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    static std::vector<uint8_t> read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
};

QPushButton* buttonWithText(QWidget* w, const QString& text) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// A key that types a character outside ASCII, as a keyboard layout sends it.
void typeCharacter(QWidget* w, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// The window as the user first sees it: fitted to its rows, laid out, painted.
void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

QRadioButton* radioWithText(QWidget* w, const QString& text) {
    for (QRadioButton* b : w->findChildren<QRadioButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// The id of a dialog control: runDialog names each widget "item" and its id.
int itemId(QWidget* w) {
    return w && w->objectName().startsWith(QStringLiteral("item")) ? w->objectName().mid(4).toInt() : 0;
}

QWidget* surface() { return qtMainWindow()->findChild<QWidget*>(QStringLiteral("surface")); }

// Plays the user once editorMain's event loop runs. The body's close of the
// main window may be carried out by a queued event; a window still open after
// the body failed (an assertion returns from it early), or after the deadline,
// is closed unsaved, so that editorMain returns and the failure shows at once.
void asTheUser(std::function<void()> body) {
    QTimer::singleShot(0, [body] {
        QPointer<QMainWindow> main(qtMainWindow());
        const int failures = failuresSoFar();
        body();
        const bool failed = failuresSoFar() > failures;
        if (!main) return;
        auto* watch = new QTimer(main);  // goes with the window when editorMain ends first
        QElapsedTimer waited;
        waited.start();
        QObject::connect(watch, &QTimer::timeout, [watch, main, failed, waited] {
            const bool open = main && main->isVisible();
            if (open && !failed && !waited.hasExpired(modalDeadlineMs)) return;
            watch->stop();
            watch->deleteLater();
            if (!open) return;
            if (!failed) ADD_FAILURE() << "the test left the main window open";
            editorDocument.modified = false;
            main->close();
            if (main && main->isVisible()) quitEventLoop(1);
        });
        watch->start(50);
    });
}

std::vector<uint8_t> counting(int n) {
    std::vector<uint8_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    return v;
}

} // namespace

TEST(QtEditor, KeysTypeBytesMoveTheCursorAndGotoJumps) {
    Workspace ws;
    const fs::path file = ws.write("sample.bin", counting(64));
    std::vector<std::string> failures;

    asTheUser([&] {
        settle();
        QWidget* s = surface();
        QTest::keyClick(s, Qt::Key_Right);
        QTest::keyClick(s, Qt::Key_Down);
        EXPECT_EQ(editorView.cursorOffset, 17u);

        // Two hex digits complete the byte under the cursor and move right.
        QTest::keyClicks(s, "ab");
        EXPECT_EQ(byteAt(editorDocument, 17), 0xAB);
        EXPECT_TRUE(editorDocument.modified);
        EXPECT_EQ(editorView.cursorOffset, 18u);

        // Alt+G opens Goto (remembered base: the display base, hex).
        whenModalOpens([](QWidget* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            edit->setText(QStringLiteral("2f"));
            QTest::mouseClick(buttonWithText(dialog, QStringLiteral("O&K")), Qt::LeftButton);
        });
        QTest::keyClick(s, Qt::Key_G, Qt::AltModifier);
        EXPECT_EQ(editorView.cursorOffset, 0x2Fu);

        QTest::keyClick(s, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(editorView.cursorOffset, 0u);
        QTest::keyClick(s, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(editorView.cursorOffset, 63u);

        // Closing a modified document asks; Yes saves it.
        whenModalOpens([](QWidget* box) {
            auto* question = qobject_cast<QMessageBox*>(box);
            ASSERT_NE(question, nullptr);
            EXPECT_EQ(question->windowTitle(), QStringLiteral("VANtrel Close"));
            question->button(QMessageBox::Yes)->click();
        });
        QTest::keyClick(s, Qt::Key_X, Qt::AltModifier);
    });
    EXPECT_EQ(editorMain(file.string()), 0);

    std::vector<uint8_t> expected = counting(64);
    expected[17] = 0xAB;
    EXPECT_EQ(Workspace::read(file), expected);
}

TEST(QtEditor, ValueBoxWritesAtTheCursorAndEscapeDiscards) {
    Workspace ws;
    const fs::path file = ws.write("values.bin", std::vector<uint8_t>(8, 0));

    asTheUser([&] {
        settle();
        QWidget* s = surface();
        // Tab to the S8 box, type a value, Enter writes it.
        QTest::keyClick(s, Qt::Key_Tab);
        auto* s8 = qobject_cast<QLineEdit*>(qtMainWindow()->focusWidget());
        ASSERT_NE(s8, nullptr);
        EXPECT_EQ(s8->objectName(), QStringLiteral("valueBox300"));
        s8->selectAll();
        QTest::keyClicks(s8, "-2");
        QTest::keyClick(s8, Qt::Key_Return);
        EXPECT_EQ(byteAt(editorDocument, 0), 0xFE);
        EXPECT_EQ(qtMainWindow()->focusWidget(), s);

        // Typing in a box and pressing Escape leaves the byte as it was.
        QTest::keyClick(s, Qt::Key_Tab);
        QTest::keyClick(qtMainWindow()->focusWidget(), Qt::Key_Tab); // to U8
        QWidget* u8 = qtMainWindow()->focusWidget();
        EXPECT_EQ(u8->objectName(), QStringLiteral("valueBox304"));
        QTest::keyClicks(u8, "7");
        QTest::keyClick(u8, Qt::Key_Escape);
        EXPECT_EQ(byteAt(editorDocument, 0), 0xFE);
        EXPECT_EQ(qobject_cast<QLineEdit*>(u8)->text(), QStringLiteral("254"));

        // Close without saving.
        whenModalOpens([](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::No)->click(); });
        qtMainWindow()->close();
    });
    EXPECT_EQ(editorMain(file.string()), 0);
    EXPECT_EQ(Workspace::read(file), std::vector<uint8_t>(8, 0));
}

TEST(QtEditor, AcceleratorsWinOverMenuMnemonics) {
    Workspace ws;
    const fs::path file = ws.write("keys.bin", counting(300));

    asTheUser([&] {
        settle();
        QWidget* s = surface();
        // Alt+O is Octal although the Options title carries the letter O.
        QTest::keyClick(s, Qt::Key_O, Qt::AltModifier);
        EXPECT_EQ(editorView.dataFormat, DataFormat::Octal);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        QTest::keyClick(s, Qt::Key_H, Qt::AltModifier);
        EXPECT_EQ(editorView.dataFormat, DataFormat::Hex);

        // Alt+F is no accelerator: the File menu opens.
        QTest::keyClick(s, Qt::Key_F, Qt::AltModifier);
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        auto* menu = qobject_cast<QMenu*>(popup);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->actions().value(0)->text(), QStringLiteral("&New\tF4"));
        menu->close();

        qtMainWindow()->close();
    });
    EXPECT_EQ(editorMain(file.string()), 0);
}

// The menu item of a command, found by its text.
QAction* menuAction(const QString& text) {
    for (QAction* title : qtMainWindow()->menuBar()->actions())
        if (title->menu())
            for (QAction* a : title->menu()->actions())
                if (a->text() == text) return a;
    return nullptr;
}

TEST(QtEditor, CtrlZUndoesAndCtrlYRedoes) {
    Workspace ws;
    const fs::path file = ws.write("undo.bin", counting(16));

    asTheUser([&] {
        settle();
        QWidget* s = surface();
        QAction* undo = menuAction(QStringLiteral("&Undo\tCtrl+Z"));
        QAction* redo = menuAction(QStringLiteral("&Redo\tCtrl+Y"));
        ASSERT_NE(undo, nullptr);
        ASSERT_NE(redo, nullptr);
        EXPECT_FALSE(undo->isEnabled());

        QTest::keyClicks(s, "abcd");
        EXPECT_EQ(byteAt(editorDocument, 1), 0xCD);
        EXPECT_TRUE(undo->isEnabled());
        QTest::keyClick(s, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(byteAt(editorDocument, 0), 0x00);
        EXPECT_EQ(byteAt(editorDocument, 1), 0x01);
        EXPECT_FALSE(editorDocument.modified);
        EXPECT_FALSE(undo->isEnabled());
        EXPECT_TRUE(redo->isEnabled());
        QTest::keyClick(s, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(byteAt(editorDocument, 0), 0xAB);
        EXPECT_EQ(byteAt(editorDocument, 1), 0xCD);
        QTest::keyClick(s, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(s, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(byteAt(editorDocument, 0), 0xAB);
        EXPECT_TRUE(editorDocument.modified);

        // Close without saving.
        whenModalOpens([](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::No)->click(); });
        qtMainWindow()->close();
    });
    EXPECT_EQ(editorMain(file.string()), 0);
    EXPECT_EQ(Workspace::read(file), counting(16));
}

TEST(QtEditor, MouseScrollBarAndTextColumnTyping) {
    Workspace ws;
    const fs::path file = ws.write("mouse.bin", counting(4096));

    asTheUser([&] {
        settle();
        QWidget* s = surface();
        const int cw = editorView.charWidth, lh = editorView.lineHeight;
        // Ctrl+left click on the data cell of byte 3 of row 1 (column 17).
        const QPoint cell((17 + 1) * cw + 1, lh / 3 + 1 * lh + 2);
        QTest::mouseClick(s, Qt::LeftButton, Qt::ControlModifier, cell);
        EXPECT_EQ(editorView.cursorOffset, 19u);
        EXPECT_EQ(editorView.selectionStart, 19u);
        // A plain right click on the text cell of byte 5 of row 0 (column 52) only moves.
        QTest::mouseClick(s, Qt::RightButton, Qt::NoModifier, QPoint((52 + 1) * cw + 1, lh / 3 + 2));
        EXPECT_EQ(editorView.cursorOffset, 5u);
        EXPECT_EQ(editorView.selectionEnd, 0u);

        // Dragging the thumb to the middle of a 256-row file shows row 128.
        auto* bar = qtMainWindow()->findChild<QScrollBar*>();
        ASSERT_NE(bar, nullptr);
        bar->setSliderDown(true);
        bar->setSliderPosition(5000);
        bar->setSliderDown(false);
        EXPECT_EQ(editorView.topRow, 128u);
        EXPECT_EQ(editorView.cursorOffset, 128u * 16 + 5);

        // Text-column typing stores the ANSI byte of the character.
        QTest::keyClick(s, Qt::Key_M, Qt::AltModifier);
        ASSERT_TRUE(editorView.asciiEditMode);
        typeCharacter(s, Qt::Key_Eacute, QStringLiteral("\u00e9"));
        typeCharacter(s, Qt::Key_unknown, QStringLiteral("\u20ac"));
        EXPECT_EQ(byteAt(editorDocument, 128 * 16 + 5), 0xE9);
        EXPECT_EQ(byteAt(editorDocument, 128 * 16 + 6), 0x80);

        whenModalOpens([](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::No)->click(); });
        qtMainWindow()->close();
    });
    EXPECT_EQ(editorMain(file.string()), 0);
}

TEST(QtEditor, HelpContentsShowsTheBundledPage) {
    Workspace ws;
    const fs::path file = ws.write("help.bin", counting(16));

    asTheUser([&] {
        onCommand(24343);
        QPointer<QTextBrowser> help;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QTextBrowser*>(w)) help = b;
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isVisible());
        EXPECT_TRUE(help->toPlainText().contains(QStringLiteral("Goto Offset")));
        qtMainWindow()->close();
        settle();
        // Closing the editor closes its help window.
        EXPECT_TRUE(!help || !help->isVisible());
    });
    EXPECT_EQ(editorMain(file.string()), 0);
}

TEST(QtEditor, GotoDialogRadioGroupsAndItsRememberedState) {
    Workspace ws;
    const fs::path file = ws.write("goto.bin", counting(200));

    asTheUser([&] {
        settle();
        QWidget* s = surface();
        // Clicking Decimal clears Hex in its group and leaves the Mode group alone;
        // a number out of range keeps the dialog open behind its message.
        whenModalOpens([](QWidget* dialog) {
            QRadioButton* decimal = radioWithText(dialog, QStringLiteral("Decimal"));
            QRadioButton* hex = radioWithText(dialog, QStringLiteral("Hex"));
            QRadioButton* absolute = radioWithText(dialog, QStringLiteral("&Absolute"));
            ASSERT_TRUE(decimal && hex && absolute);
            EXPECT_TRUE(hex->isChecked());
            QTest::mouseClick(decimal, Qt::LeftButton);
            EXPECT_TRUE(decimal->isChecked());
            EXPECT_FALSE(hex->isChecked());
            EXPECT_TRUE(absolute->isChecked());
            auto* edit = dialog->findChild<QLineEdit*>();
            edit->setText(QStringLiteral("200"));
            whenModalOpens([dialog, edit](QWidget* box) {
                EXPECT_EQ(box->windowTitle(), QStringLiteral("VANTrel Goto Offset"));
                qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
                // Still open: correct the number and confirm with Enter.
                QTimer::singleShot(0, [dialog, edit] {
                    EXPECT_TRUE(dialog->isVisible());
                    edit->setText(QStringLiteral("199"));
                    QTest::keyClick(edit, Qt::Key_Return);
                });
            });
            QTest::mouseClick(buttonWithText(dialog, QStringLiteral("O&K")), Qt::LeftButton);
        });
        QTest::keyClick(s, Qt::Key_G, Qt::AltModifier);
        EXPECT_EQ(editorView.cursorOffset, 199u);

        // Reopened, it shows the last text and base; Escape cancels.
        whenModalOpens([](QWidget* dialog) {
            EXPECT_EQ(dialog->findChild<QLineEdit*>()->text(), QStringLiteral("199"));
            EXPECT_TRUE(radioWithText(dialog, QStringLiteral("Decimal"))->isChecked());
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QTest::keyClick(s, Qt::Key_G, Qt::AltModifier);
        EXPECT_EQ(editorView.cursorOffset, 199u);
        qtMainWindow()->close();
    });
    EXPECT_EQ(editorMain(file.string()), 0);
}

TEST(QtEditor, OneRowScrollsLeaveTheSamePixelsAsAFullRepaint) {
    Workspace ws;
    const fs::path file = ws.write("scroll.bin", counting(4000));

    asTheUser([&] {
        settle();
        auto* s = static_cast<SurfaceWidget*>(surface());
        const uint32_t rows = static_cast<uint32_t>(editorView.visibleRows);
        ASSERT_GT(rows, 2u);
        // Down across the bottom edge twice (two copies up), then Up across
        // the top edge once (a copy down), then Right along the row.
        for (uint32_t i = 0; i < rows + 1; ++i) QTest::keyClick(s, Qt::Key_Down);
        for (uint32_t i = 0; i < rows; ++i) QTest::keyClick(s, Qt::Key_Up);
        QTest::keyClick(s, Qt::Key_Right);
        EXPECT_EQ(editorView.topRow, 1u);
        EXPECT_EQ(editorView.cursorOffset, 17u);
        s->repaint();
        const QImage partial = s->image().copy();

        invalidateWindow();
        s->repaint();
        EXPECT_TRUE(partial == s->image()) << "partial redraws differ from a full repaint";

        qtMainWindow()->close();
    });
    EXPECT_EQ(editorMain(file.string()), 0);
}

TEST(QtEditor, MinimisedCaptionShowsTheFileNameRestoredThePath) {
    Workspace ws;
    const fs::path file = ws.write("caption.bin", counting(16));
    const QString path = QString::fromStdString(fs::canonical(file).string());

    asTheUser([&] {
        settle();
        QMainWindow* w = qtMainWindow();
        EXPECT_EQ(w->windowTitle(), "VANtrel - " + path);
        w->showMinimized();
        settle();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("VANtrel - caption.bin"));
        w->showNormal();
        settle();
        EXPECT_EQ(w->windowTitle(), "VANtrel - " + path);
        w->close();
    });
    EXPECT_EQ(editorMain(file.string()), 0);
}

TEST(QtEditor, MainWindowHasTheKeyboardWhenShownAndAfterEachDialog) {
    Workspace ws;
    const fs::path file = ws.write("focus.bin", counting(64));

    asTheUser([&] {
        settle();
        QMainWindow* main = qtMainWindow();
        auto mainHasTheKeyboard = [main] {
            return QTest::qWaitFor([main] { return QGuiApplication::focusWindow() == main->windowHandle(); }, 2000);
        };
        EXPECT_TRUE(mainHasTheKeyboard());

        // A dialog, cancelled with Escape.
        whenModalOpens([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        QTest::keyClick(surface(), Qt::Key_G, Qt::AltModifier);
        EXPECT_TRUE(mainHasTheKeyboard()) << "after the Goto dialog";

        // A message box: Insert in a FIXED-length document.
        whenModalOpens([](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click(); });
        QTest::keyClick(surface(), Qt::Key_Insert);
        EXPECT_TRUE(mainHasTheKeyboard()) << "after the message box";
        main->close();
    });
    EXPECT_EQ(editorMain(file.string()), 0);
}

TEST(QtEditor, AboutBoxIgnoresEscapeAndEndsWithCloseOrItsCloseBox) {
    Workspace ws;
    const fs::path file = ws.write("about.bin", counting(16));

    asTheUser([&] {
        settle();
        int opened = 0;
        whenModalOpens([&opened](QWidget* dialog) {
            ++opened;
            QTest::keyClick(dialog, Qt::Key_Escape);
            EXPECT_TRUE(dialog->isVisible()) << "Escape ended the About box";
            if (dialog->isVisible()) QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Close")), Qt::LeftButton);
        });
        onCommand(CmdAbout);
        whenModalOpens([&opened](QWidget* dialog) {
            ++opened;
            dialog->close(); // the window's close box
        });
        onCommand(CmdAbout);
        EXPECT_EQ(opened, 2);
        qtMainWindow()->close();
    });
    EXPECT_EQ(editorMain(file.string()), 0);
}

namespace {

// Pixels of an image that are not white: the ink of what was drawn there.
int inkIn(const QImage& image, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++n;
    return n;
}

// The ink of a character drawn on its own, within the columns of its cell
// (width `cellWidth`) but with nothing clipped at the top or the bottom.
int inkOfGlyph(const QFont& font, char32_t c, int cellWidth) {
    const int size = font.pixelSize();
    QImage image(4 * size, 4 * size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(size, 2 * size, QString::fromUcs4(&c, 1));
    }
    return inkIn(image, QRect(size, 0, cellWidth, image.height()));
}

// Pixel rectangle of the text cell of byte j of a visible row (default Hex layout).
QRect textCellRect(int j, int row) {
    const int cw = editorView.charWidth, lh = editorView.lineHeight;
    const int column = 47 + j + (j >= 8 ? 1 : 0);
    return QRect((column + 1) * cw, lh / 3 + row * lh, cw, lh);
}

bool everyRowInked(const QImage& image, const QRect& cell) {
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        bool dark = false;
        for (int x = cell.left(); x <= cell.right(); ++x) dark = dark || qGray(image.pixel(x, y)) < 128;
        if (!dark) return false;
    }
    return true;
}

} // namespace

TEST(QtEditor, CellsHoldWholeGlyphsBoxLinesJoinAndTheSoftHyphenShows) {
    for (const int fontNumber : {1, 2}) {
        SCOPED_TRACE(fontNumber == 1 ? "OEM font" : "ANSI font");
        Workspace ws;
        std::ofstream(ws.dir / "VANtrel.ini") << "[Settings]\nFont Number=" << fontNumber << "\n";
        const fs::path file = ws.write("glyphs.bin", counting(256));
        const CodePage page = fontNumber == 1 ? CodePage::Oem437 : CodePage::Ansi1252;

        asTheUser([&] {
            settle();
            auto* s = static_cast<SurfaceWidget*>(surface());
            s->repaint();
            const QImage& image = s->image();
            // The value boxes were made with the current font: the one the cells use.
            const QFont font = qtMainWindow()->findChild<QLineEdit*>(QStringLiteral("valueBox300"))->font();
            for (int b = 1; b < 256; ++b) { // byte 0 carries the cursor
                const char32_t c = cellGlyph(page, textChar(editorView, static_cast<uint8_t>(b)));
                const QRect cell = textCellRect(b % 16, b / 16);
                if ((c >= 0x2500 && c <= 0x259F) || c == 0x2320 || c == 0x2321) continue; // stretched, below
                EXPECT_EQ(inkIn(image, cell), inkOfGlyph(font, c, cell.width())) << "byte " << b << " is clipped";
            }
            if (page == CodePage::Oem437) {
                // Lines and blocks run through the cell's whole height, so they meet the rows around them.
                for (int b : {0xB3, 0xBA, 0xC5, 0xD7, 0xDB, 0xDD, 0xDE, 0xF4, 0xF5})
                    EXPECT_TRUE(everyRowInked(image, textCellRect(b % 16, b / 16))) << "byte " << b;
            } else {
                // The soft hyphen shows as the hyphen does.
                const QRect soft = textCellRect(0xAD % 16, 0xAD / 16), hyphen = textCellRect(0x2D % 16, 0x2D / 16);
                EXPECT_GT(inkIn(image, soft), 0);
                EXPECT_TRUE(image.copy(soft) == image.copy(hyphen));
            }
            qtMainWindow()->close();
        });
        EXPECT_EQ(editorMain(file.string()), 0);
    }
}

TEST(QtEditor, FittedWindowEndsHalfACellAfterTheTextWithTheScrollBarBeside) {
    Workspace ws;
    const fs::path file = ws.write("fit.bin", counting(64));

    asTheUser([&] {
        settle();
        QWidget* s = surface();
        const int cw = editorView.charWidth;
        // The last text column (63) ends at 64 × cw + cw.
        EXPECT_EQ(s->width(), 65 * cw + cw / 2);
        auto* bar = qtMainWindow()->findChild<QScrollBar*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->mapTo(qtMainWindow(), QPoint(0, 0)).x(), s->mapTo(qtMainWindow(), QPoint(s->width(), 0)).x());
        qtMainWindow()->close();
    });
    EXPECT_EQ(editorMain(file.string()), 0);
}

// Dialog units become pixels as Windows converts them for a dialog with its
// own font: a quarter of the 52 letters' average width rounded to whole
// pixels, an eighth of the font's height, each product rounded.
TEST(QtEditor, DialogsTakeTheirPixelsFromDialogUnitsAsWindowsDoes) {
    Workspace ws;
    const fs::path file = ws.write("units.bin", counting(64));

    asTheUser([&] {
        settle();
        whenModalOpens([](QWidget* dialog) {
            QFontMetrics fm(dialog->font());
            const int baseX =
                (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
            const int baseY = fm.height();
            auto mulDiv = [](int v, int n, int d) { return (v * n + d / 2) / d; };
            // Goto is 131 x 106 units; its OK button sits at 71, 80, 30 x 14.
            EXPECT_EQ(dialog->size(), QSize(mulDiv(131, baseX, 4), mulDiv(106, baseY, 8)));
            QPushButton* ok = buttonWithText(dialog, QStringLiteral("O&K"));
            ASSERT_NE(ok, nullptr);
            EXPECT_EQ(ok->geometry(), QRect(mulDiv(71, baseX, 4), mulDiv(80, baseY, 8), mulDiv(30, baseX, 4),
                                            mulDiv(14, baseY, 8)));
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QTest::keyClick(surface(), Qt::Key_G, Qt::AltModifier);
        qtMainWindow()->close();
    });
    EXPECT_EQ(editorMain(file.string()), 0);
}

// Rows wider than the screen: the window stays within the screen's work area
// and a horizontal scroll bar below the rows reaches their end.
TEST(QtEditor, WideRowsStayOnTheScreenWithAHorizontalScrollBar) {
    Workspace ws;
    std::ofstream(ws.dir / "VANtrel.ini") << "[Settings]\nBase=2\nBinary Width=80\n";
    const fs::path file = ws.write("wide.bin", counting(400));

    asTheUser([&] {
        settle();
        const QRect area = qtMainWindow()->screen()->availableGeometry();
        EXPECT_LE(qtMainWindow()->frameGeometry().width(), area.width());
        QScrollBar* horizontal = nullptr;
        for (QScrollBar* bar : qtMainWindow()->findChildren<QScrollBar*>())
            if (bar->orientation() == Qt::Horizontal) horizontal = bar;
        ASSERT_NE(horizontal, nullptr);
        EXPECT_TRUE(horizontal->isVisible());
        EXPECT_EQ(horizontal->width(), surface()->width());
        horizontal->triggerAction(QAbstractSlider::SliderToMaximum);
        settle();
        int width = 0, height = 0;
        clientSize(width, height);
        EXPECT_EQ(editorWindow.scrollX, rowsWidth() - width);
        EXPECT_EQ(horizontal->value(), editorWindow.scrollX);
        // Hex at 16 bytes a row fits: the bar goes and the rows start at their offsets.
        QTest::keyClick(surface(), Qt::Key_H, Qt::AltModifier);
        settle();
        EXPECT_FALSE(horizontal->isVisible());
        EXPECT_EQ(editorWindow.scrollX, 0);
        qtMainWindow()->close();
    });
    EXPECT_EQ(editorMain(file.string()), 0);
}

TEST(QtEditor, TabInEveryDialogFollowsTheLayout) {
    Workspace ws;
    const fs::path file = ws.write("tabs.bin", counting(64));

    asTheUser([&] {
        settle();
        onCommand(127);  // variable length: Block Delete opens
        printRange.entireFile = false;
        for (const DialogTabStops& dialog : dialogTabStops()) {
            SCOPED_TRACE(dialog.name);
            std::vector<int> seen, expected;
            whenModalOpens([&](QWidget* window) {
                EXPECT_EQ(window->objectName(), QString::fromLatin1(dialog.name));
                // A radio group's stop is its checked button, or its first while none is.
                for (const TabStop& stop : dialog.stops) {
                    int id = stop.first;
                    for (int k = stop.first; k <= stop.last && stop.first != stop.last; ++k) {
                        auto* b = window->findChild<QAbstractButton*>(QStringLiteral("item%1").arg(k));
                        if (b && b->isChecked()) id = k;
                    }
                    expected.push_back(id);
                }
                expected.push_back(expected.front());
                seen.push_back(itemId(window->focusWidget()));
                for (size_t i = 0; i < dialog.stops.size(); ++i) {
                    QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
                    seen.push_back(itemId(window->focusWidget()));
                }
                QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
            });
            onCommand(dialog.command);
            EXPECT_EQ(seen, expected);
        }
        qtMainWindow()->close();
    });
    EXPECT_EQ(editorMain(file.string()), 0);
}

TEST(QtEditor, ReplaceTypedWithTabAndArrowsInItsGroups) {
    Workspace ws;
    const fs::path file = ws.write("replace.bin", {'a', 'b', 'a', 'b', '-', 'a', 'b', 'a', 'b'});

    asTheUser([&] {
        settle();
        onCommand(127);  // variable length
        // The pattern, Tab, the replacement; Tab to the Scope group, Down checks
        // Selected, Up goes back to Global; Shift+Tab twice returns to the
        // pattern. The prompt is cleared with a click, and OK pressed.
        whenModalOpens([](QWidget* window) {
            auto id = [window] { return itemId(window->focusWidget()); };
            EXPECT_EQ(id(), 101);
            QTest::keyClicks(window->focusWidget(), QStringLiteral("ab"));
            QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(id(), 123);
            QTest::keyClicks(window->focusWidget(), QStringLiteral("xyz"));
            QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(id(), 103);
            QTest::keyClick(window->focusWidget(), Qt::Key_Down);
            EXPECT_EQ(id(), 104);
            EXPECT_TRUE(window->findChild<QAbstractButton*>(QStringLiteral("item104"))->isChecked());
            QTest::keyClick(window->focusWidget(), Qt::Key_Up);
            EXPECT_EQ(id(), 103);
            EXPECT_FALSE(window->findChild<QAbstractButton*>(QStringLiteral("item104"))->isChecked());
            QTest::keyClick(window->focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            QTest::keyClick(window->focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            EXPECT_EQ(id(), 101);
            auto* prompt = window->findChild<QAbstractButton*>(QStringLiteral("item124"));
            if (prompt->isChecked()) QTest::mouseClick(prompt, Qt::LeftButton);
            QTest::mouseClick(buttonWithText(window, QStringLiteral("O&K")), Qt::LeftButton);
        });
        onCommand(204);
        std::string text(size_t(editorDocument.size), '\0');
        readBytes(editorDocument, 0, reinterpret_cast<uint8_t*>(text.data()), editorDocument.size);
        EXPECT_EQ(text,
                  "xyzxyz-xyzxyz");
        editorDocument.modified = false;
        qtMainWindow()->close();
    });
    EXPECT_EQ(editorMain(file.string()), 0);
}
