// The main window of the Qt backend: menus, key routing through the shell's
// accelerator tables, the drawing surface, the scroll bar and the value
// boxes. Every event becomes one call of the shell's window procedure.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSessionManager>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <map>

#include "platform.h"
#include "qt_backend.h"
#include "shell.h"
#include "surface.h"

namespace {

class MainWindow;
class Surface;

struct QtState {
    QPointer<MainWindow> window;
    Surface* surface = nullptr;
    QScrollBar* scrollBar = nullptr;
    QScrollBar* hScrollBar = nullptr;
    CellFont fonts[2];
    bool fontsMade = false;
    qreal fontScale = 1; // the device pixel ratio the fonts were made for
    int selected = 0; // index into fonts: 0 OEM, 1 ANSI
    std::map<int, QLineEdit*> boxes;
    std::map<int, QAction*> actions;
    std::map<int, bool> checked;
    bool destroyed = false;
    bool insideSize = false;
    int pendingSize = -1;
    int queuedSize = -1; // a size change seen by Qt, not yet given to the shell
    bool waitCursor = false;
};

QtState& qt() {
    static QtState state;
    return state;
}

QStyle* scrollBarStyle() {
    static QStyle* style = QStyleFactory::create(QStringLiteral("Windows"));
    return style;
}

// The layer's pixels are the display's own (device pixels): on a display
// scaled to 200 % the window has twice as many of them, and the fonts' cells
// are drawn at twice the size, sharp. Qt's widgets count in logical pixels.
qreal pixelRatio();

int toDevice(qreal logical) { return static_cast<int>(std::lround(logical * pixelRatio())); }
int toLogical(int device) { return static_cast<int>(std::ceil(device / pixelRatio() - 1e-9)); }

// The OEM font stands for the small terminal font of Windows, the ANSI font
// for its slightly larger fixed font; their sizes in logical pixels.
constexpr int fontPixelSizes[2] = {13, 14};

void makeFonts() {
    QtState& s = qt();
    const qreal scale = pixelRatio();
    if (s.fontsMade && scale == s.fontScale) return;
    s.fonts[0] = makeCellFont(QStringLiteral("DejaVu Sans Mono"),
                              static_cast<int>(std::lround(fontPixelSizes[0] * scale)), CodePage::Oem437);
    s.fonts[1] = makeCellFont(QStringLiteral("DejaVu Sans Mono"),
                              static_cast<int>(std::lround(fontPixelSizes[1] * scale)), CodePage::Ansi1252);
    s.fontScale = scale;
    s.fontsMade = true;
}

// Size notifications may nest (a resize inside onSize); the inner one runs
// once the outer returns, as the last size seen.
void deliverSize(int kind) {
    QtState& s = qt();
    if (s.destroyed) return;
    if (s.insideSize) {
        s.pendingSize = kind;
        return;
    }
    s.insideSize = true;
    onSize(kind);
    while (s.pendingSize >= 0 && !s.destroyed) {
        int k = s.pendingSize;
        s.pendingSize = -1;
        onSize(k);
    }
    s.insideSize = false;
}

int currentSizeKind();

void forgetWindow();

// Qt's resize events come while widgets are being shown or laid out; the
// shell hears of them from the event loop (or just before the next paint),
// where it may resize the window again safely.
void flushQueuedSize() {
    QtState& s = qt();
    if (s.queuedSize < 0) return;
    const int kind = s.queuedSize;
    s.queuedSize = -1;
    deliverSize(kind);
}

void queueSize(int kind) {
    QtState& s = qt();
    const bool posted = s.queuedSize >= 0;
    s.queuedSize = kind;
    if (!posted) QMetaObject::invokeMethod(qApp, [] { flushQueuedSize(); }, Qt::QueuedConnection);
}

// Turns a Qt key into the layer's key code; false for keys the layer has no name for.
bool layerKey(const QKeyEvent* e, int& key, unsigned& mods) {
    mods = 0;
    const Qt::KeyboardModifiers m = e->modifiers();
    if (m & Qt::ShiftModifier) mods |= ModShift;
    if (m & Qt::ControlModifier) mods |= ModCtrl;
    if (m & Qt::AltModifier) mods |= ModAlt;
    const int k = e->key();
    if (k >= Qt::Key_A && k <= Qt::Key_Z) { key = 'A' + (k - Qt::Key_A); return true; }
    if (k >= Qt::Key_0 && k <= Qt::Key_9) { key = '0' + (k - Qt::Key_0); return true; }
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) { key = KeyF1 + (k - Qt::Key_F1); return true; }
    static const std::pair<int, int> table[] = {
        {Qt::Key_Backspace, KeyBackspace}, {Qt::Key_Tab, KeyTab}, {Qt::Key_Return, KeyEnter},
        {Qt::Key_Enter, KeyEnter}, {Qt::Key_Escape, KeyEscape}, {Qt::Key_PageUp, KeyPageUp},
        {Qt::Key_PageDown, KeyPageDown}, {Qt::Key_End, KeyEnd}, {Qt::Key_Home, KeyHome},
        {Qt::Key_Left, KeyLeft}, {Qt::Key_Up, KeyUp}, {Qt::Key_Right, KeyRight},
        {Qt::Key_Down, KeyDown}, {Qt::Key_Insert, KeyInsert}, {Qt::Key_Delete, KeyDelete},
        {Qt::Key_Minus, '-'},
    };
    for (const auto& [qk, lk] : table) {
        if (k == qk) { key = lk; return true; }
    }
    if (k == Qt::Key_Backtab) { key = KeyTab; mods |= ModShift; return true; }
    // Shifted digits on a US layout (Alt+# is the hint of Alt+3).
    static const char shifted[] = ")!@#$%^&*(";
    for (int d = 0; d < 10; ++d) {
        if (k == static_cast<unsigned char>(shifted[d]) && (m & Qt::ShiftModifier)) { key = '0' + d; return true; }
    }
    return false;
}

// The character a key types in the main window, as a Windows window receives
// it: control codes for Ctrl+letter, ANSI bytes otherwise; false when none.
bool typedByte(const QKeyEvent* e, uint8_t& byte) {
    const Qt::KeyboardModifiers m = e->modifiers();
    if (m & Qt::AltModifier) return false;
    const int k = e->key();
    if ((m & Qt::ControlModifier) && k >= Qt::Key_A && k <= Qt::Key_Z) {
        byte = static_cast<uint8_t>(1 + (k - Qt::Key_A));
        return true;
    }
    switch (k) {
    case Qt::Key_Escape: byte = 27; return true;
    case Qt::Key_Return: case Qt::Key_Enter: byte = 13; return true;
    case Qt::Key_Backspace: byte = 8; return true;
    case Qt::Key_Tab: byte = 9; return true;
    default: break;
    }
    if (m & Qt::ControlModifier) return false;
    const QString text = e->text();
    if (text.isEmpty()) return false;
    const char32_t c = text.toUcs4().value(0);
    return unicodeToAnsiByte(c, byte);
}

class Surface : public SurfaceWidget {
public:
    using SurfaceWidget::SurfaceWidget;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        uint8_t b = 0;
        if (typedByte(e, b)) onChar(b);
    }
    void mousePressEvent(QMouseEvent* e) override {
        MouseButton button;
        if (e->button() == Qt::LeftButton) button = MouseLeft;
        else if (e->button() == Qt::RightButton) button = MouseRight;
        else return;
        unsigned mods = 0;
        if (e->modifiers() & Qt::ShiftModifier) mods |= ModShift;
        if (e->modifiers() & Qt::ControlModifier) mods |= ModCtrl;
        if (e->modifiers() & Qt::AltModifier) mods |= ModAlt;
        const QPointF p = e->position() * pixelRatio();
        onMouse(button, static_cast<int>(p.x()), static_cast<int>(p.y()), mods);
    }
    void wheelEvent(QWheelEvent* e) override {
        // One row per notch, as the scroll bar's arrows do.
        const int notches = e->angleDelta().y() / 120;
        for (int i = 0; i < std::abs(notches); ++i) onScroll(notches > 0 ? ScrollLineUp : ScrollLineDown, 0);
        e->accept();
    }
    bool focusNextPrevChild(bool) override { return false; } // Tab belongs to the accelerators
};

class MainWindow : public QMainWindow {
public:
    MainWindow() { setAttribute(Qt::WA_DeleteOnClose, false); }

protected:
    void closeEvent(QCloseEvent* e) override {
        QtState& s = qt();
        if (s.destroyed) { e->accept(); return; }
        if (!onClose(false)) { e->ignore(); return; }
        e->accept();
        s.destroyed = true;
        onDestroy();
        forgetWindow();
    }
    void changeEvent(QEvent* e) override {
        QMainWindow::changeEvent(e);
        if (e->type() == QEvent::WindowStateChange) queueSize(currentSizeKind());
    }
    bool focusNextPrevChild(bool) override { return false; }
};

qreal pixelRatio() {
    QtState& s = qt();
    if (s.window) return s.window->devicePixelRatioF();
    return qApp->devicePixelRatio();
}

// After the shell has let the window go: no drawing reaches it any more and it
// is deleted once the current event is done.
void forgetWindow() {
    QtState& s = qt();
    s.destroyed = true;
    s.surface = nullptr;
    s.scrollBar = nullptr;
    s.hScrollBar = nullptr;
    s.boxes.clear();
    s.actions.clear();
    s.checked.clear();
    s.queuedSize = s.pendingSize = -1;
    if (s.window) s.window->deleteLater();
}

int currentSizeKind() {
    QtState& s = qt();
    if (!s.window) return SizeRestored;
    if (s.window->isMinimized()) return SizeMinimised;
    if (s.window->isMaximized()) return SizeMaximised;
    return SizeRestored;
}

// Gives the keyboard back to the topmost modal dialog still open, else to the
// main window. Without a window manager nobody else does: the keys typed after
// a dialog closes would go nowhere until the user clicks the window.
void activateAfterModal() {
    QtState& s = qt();
    if (!s.window || s.destroyed || !s.window->isVisible()) return;
    QWidget* target = QApplication::activeModalWidget();
    (target ? target : s.window.data())->activateWindow();
}

// Routes every key meant for the main window or a value box through the
// shell's accelerator tables first, so an accelerator always wins over a menu
// mnemonic (Alt+S searches although a menu title carries that letter).
class KeyRouter : public QObject {
protected:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (ev->type() == QEvent::Hide) {
            // A dialog or message box closing: once it is gone, the window under it takes the keys.
            auto* w = qobject_cast<QWidget*>(obj);
            if (w && w->isWindow() && w->isModal())
                QMetaObject::invokeMethod(qApp, [] { activateAfterModal(); }, Qt::QueuedConnection);
            return false;
        }
        if (ev->type() != QEvent::ShortcutOverride && ev->type() != QEvent::KeyPress) return false;
        QtState& s = qt();
        if (!s.window || s.destroyed) return false;
        QWidget* w = qobject_cast<QWidget*>(obj);
        if (!w || !(w == s.surface || isValueBox(w))) return false;
        auto* ke = static_cast<QKeyEvent*>(ev);
        int key = 0;
        unsigned mods = 0;
        if (!layerKey(ke, key, mods)) return false;
        if (ev->type() == QEvent::ShortcutOverride) {
            // Keep the key from Qt's shortcuts (the menu-bar mnemonics); it
            // comes back as a key press below.
            ke->accept();
            return true;
        }
        if (onKeyDown(key, mods)) return true;
        if (mods == ModAlt && openMenuByMnemonic(key)) return true;
        return false;
    }

private:
    static bool isValueBox(QWidget* w) {
        for (const auto& [id, box] : qt().boxes) if (box == w) return true;
        return false;
    }
    static bool openMenuByMnemonic(int key) {
        QtState& s = qt();
        if (key > 0xFF) return false;
        const QChar wanted = QChar(key).toLower();
        for (QAction* a : s.window->menuBar()->actions()) {
            const QString t = a->text();
            for (qsizetype i = 0; i + 1 < t.size(); ++i) {
                if (t[i] != '&') continue;
                if (t[i + 1] == '&') { ++i; continue; }
                if (t[i + 1].toLower() == wanted) {
                    s.window->menuBar()->setActiveAction(a);
                    return true;
                }
                break;
            }
        }
        return false;
    }
};

// Scroll-bar actions become the scroll codes of the window procedure.
void onScrollAction(QScrollBar* bar, int action, void (*handler)(int, int)) {
    int code = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = ScrollLineUp; break;
    case QAbstractSlider::SliderSingleStepAdd: code = ScrollLineDown; break;
    case QAbstractSlider::SliderPageStepSub: code = ScrollPageUp; break;
    case QAbstractSlider::SliderPageStepAdd: code = ScrollPageDown; break;
    case QAbstractSlider::SliderToMinimum: code = ScrollTop; break;
    case QAbstractSlider::SliderToMaximum: code = ScrollBottom; break;
    case QAbstractSlider::SliderMove: code = ScrollThumbTrack; break;
    default: return;
    }
    const int thumb = bar->sliderPosition();
    // The window procedure sets the position itself; undo Qt's own step.
    bar->setSliderPosition(bar->value());
    handler(code, thumb);
}

QScrollBar* makeScrollBar(Qt::Orientation orientation, QWidget* parent, void (*handler)(int, int)) {
    auto* bar = new QScrollBar(orientation, parent);
    bar->setFocusPolicy(Qt::NoFocus);
    // The classic style gives the bar its arrows and a raised thumb, which
    // the flat default style draws almost white on white.
    if (QStyle* classic = scrollBarStyle()) bar->setStyle(classic);
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar,
                     [bar, handler](int action) { onScrollAction(bar, action, handler); });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [bar, handler] {
        handler(ScrollThumbPosition, bar->sliderPosition());
        handler(ScrollEnd, 0);
    });
    return bar;
}

// A window moved to a screen of another scale: fonts, surface and layout anew.
void screenChanged() {
    QtState& s = qt();
    if (!s.window || s.destroyed || pixelRatio() == s.fontScale) return;
    makeFonts();
    if (s.surface) s.surface->fontsChanged();
    queueSize(currentSizeKind());
}

void buildMenus(QMainWindow* window, const MenuEntry* menu, int count) {
    QtState& s = qt();
    QMenu* top = nullptr;
    QMenu* sub = nullptr;
    for (int i = 0; i < count; ++i) {
        const MenuEntry& e = menu[i];
        if (e.level == 0) {
            top = window->menuBar()->addMenu(QString::fromLatin1(e.text ? e.text : ""));
            sub = nullptr;
            continue;
        }
        QMenu* parent = (e.level == 2 && sub) ? sub : top;
        if (!parent) continue;
        if (!e.text) {
            parent->addSeparator();
            continue;
        }
        if (e.level == 1 && e.command == 0) {
            sub = parent->addMenu(QString::fromLatin1(e.text));
            continue;
        }
        QAction* a = parent->addAction(QString::fromLatin1(e.text));
        const int command = e.command;
        s.actions[command] = a;
        QObject::connect(a, &QAction::triggered, a, [command, a]() {
            // Only the window procedure decides the check marks.
            if (a->isCheckable()) a->setChecked(qt().checked[command]);
            onCommand(command);
        });
    }
}

} // namespace

QMainWindow* qtMainWindow() { return qt().window; }

QWidget* qtModalParent(bool owned) {
    if (!owned) return nullptr;
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return qt().window;
}

bool createMainWindow(const WindowSetup& setup) {
    QtState& s = qt();
    makeFonts();
    auto* window = new MainWindow;
    s.window = window;
    s.destroyed = false;
    window->setWindowTitle(utf8ToQString(setup.caption));
    window->setWindowIcon(QApplication::windowIcon());
    buildMenus(window, setup.menu, setup.menuCount);

    // The client area is the drawing surface; the scroll bars sit beside and
    // below it, outside the client area as a window's own scroll bars do.
    auto* central = new QWidget(window);
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    s.surface = new Surface(central);
    s.surface->setAutoFillBackground(false);
    s.surface->setMinimumSize(1, 1);
    s.surface->setObjectName(QStringLiteral("surface"));
    s.surface->onPaint = [] { onPaint(); };
    s.surface->onResized = [] { queueSize(currentSizeKind()); };
    s.surface->beforePaint = [] { flushQueuedSize(); };
    s.scrollBar = makeScrollBar(Qt::Vertical, central, onScroll);
    s.scrollBar->setRange(0, 10000);
    // A page step only gives the thumb a visible length: the window procedure
    // moves by pages itself and sets the position.
    s.scrollBar->setPageStep(400);
    s.hScrollBar = makeScrollBar(Qt::Horizontal, central, onHorizontalScroll);
    s.hScrollBar->hide();
    grid->addWidget(s.surface, 0, 0);
    grid->addWidget(s.scrollBar, 0, 1);
    grid->addWidget(s.hScrollBar, 1, 0);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
    window->setCentralWidget(central);

    static KeyRouter* router = nullptr;
    if (!router) {
        router = new KeyRouter;
        qApp->installEventFilter(router);
    }
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, window, [](QSessionManager&) {
        QtState& st = qt();
        if (!st.window || st.destroyed) return;
        onClose(true);
        st.destroyed = true;
        st.window->hide();
        onDestroy();
        forgetWindow();
    });

    window->move(toLogical(setup.x), toLogical(setup.y));
    window->resize(toLogical(setup.width), toLogical(setup.height));
    onCreate();
    window->show();
    if (QWindow* handle = window->windowHandle())
        QObject::connect(handle, &QWindow::screenChanged, window, [](QScreen*) { screenChanged(); });
    window->activateWindow();
    s.surface->setFocus();
    // The first size reaches the shell before createMainWindow returns.
    queueSize(currentSizeKind());
    flushQueuedSize();
    return true;
}

int runEventLoop() { return QApplication::exec(); }

void quitEventLoop(int exitCode) {
    QtState& s = qt();
    s.destroyed = true;
    QCoreApplication::exit(exitCode);
}

void pumpEvents() { QCoreApplication::processEvents(); }

void setWindowCaption(const std::string& caption) {
    if (qt().window) qt().window->setWindowTitle(utf8ToQString(caption));
}

void clientSize(int& width, int& height) {
    QtState& s = qt();
    const QSize size = s.surface ? s.surface->deviceSize() : QSize(0, 0);
    width = size.width();
    height = size.height();
}

void windowRect(int& x, int& y, int& width, int& height) {
    QtState& s = qt();
    if (!s.window) { x = y = width = height = 0; return; }
    const QRect r = s.window->frameGeometry();
    x = toDevice(r.x()); y = toDevice(r.y()); width = toDevice(r.width()); height = toDevice(r.height());
}

void moveWindow(int x, int y, int width, int height) {
    QtState& s = qt();
    if (!s.window) return;
    const QRect frame = s.window->frameGeometry(), inner = s.window->geometry();
    s.window->move(toLogical(x), toLogical(y));
    s.window->resize(std::max(1, toLogical(width) - (frame.width() - inner.width())),
                     std::max(1, toLogical(height) - (frame.height() - inner.height())));
}

void setClientSize(int width, int height) {
    QtState& s = qt();
    if (!s.window || !s.surface) return;
    const QSize extra = s.window->size() - s.surface->size();
    s.window->resize(std::max(1, toLogical(width) + extra.width()), std::max(1, toLogical(height) + extra.height()));
}

int scrollBarWidth() {
    QStyle* style = scrollBarStyle();
    return toDevice((style ? style : QApplication::style())->pixelMetric(QStyle::PM_ScrollBarExtent));
}

int screenPixelsPerInch() { return static_cast<int>(std::lround(96 * pixelRatio())); }

void screenWorkArea(int& x, int& y, int& width, int& height) {
    QtState& s = qt();
    QScreen* screen = s.window ? s.window->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 16384, 16384);
    x = toDevice(area.x()); y = toDevice(area.y()); width = toDevice(area.width()); height = toDevice(area.height());
}

void setHorizontalScroll(int range, int page, int position) {
    QtState& s = qt();
    QScrollBar* bar = s.hScrollBar;
    if (!bar) return;
    const bool shown = range > page;
    bar->setRange(0, std::max(0, range - page));
    bar->setPageStep(std::max(1, page));
    bar->setSingleStep(std::max(1, s.fonts[s.selected].charWidth));
    bar->setValue(position);
    bar->setSliderPosition(position);
    if (shown == bar->isVisible()) return;
    bar->setVisible(shown);
    // The surface takes its new height at once, as a window's client area
    // does when its scroll bar comes or goes; the size change follows.
    if (QWidget* central = s.window ? s.window->centralWidget() : nullptr)
        if (central->layout()) central->layout()->activate();
}

void postSizeEvent() { queueSize(SizeRestored); }

void postCloseEvent() {
    QMetaObject::invokeMethod(qApp, [] { if (qt().window) qt().window->close(); }, Qt::QueuedConnection);
}

void invalidateWindow() {
    if (qt().surface) qt().surface->invalidateAll();
}

void selectFont(FontId font) {
    makeFonts();
    qt().selected = font == FontOem ? 0 : 1;
}

int charWidth() { makeFonts(); return qt().fonts[qt().selected].charWidth; }
int lineHeight() { makeFonts(); return qt().fonts[qt().selected].lineHeight; }

static QRgb rgb(Colour c) { return qRgb(c.r, c.g, c.b); }

void drawText(int x, int y, const std::string& bytes, Colour foreground, Colour background) {
    QtState& s = qt();
    if (!s.surface) return;
    s.surface->drawCells(x, y, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), s.selected,
                         s.fonts[s.selected], rgb(foreground), rgb(background));
}

void drawLine(int x0, int y0, int x1, int y1) {
    if (qt().surface) qt().surface->drawLine(x0, y0, x1, y1, qRgb(0, 0, 0));
}

void fillRect(int x, int y, int width, int height, Colour colour) {
    if (qt().surface) qt().surface->fillRect(x, y, width, height, rgb(colour));
}

void copyRect(int sourceX, int sourceY, int width, int height, int destX, int destY) {
    if (qt().surface) qt().surface->copyRect(sourceX, sourceY, width, height, destX, destY);
}

void setScrollRange(int minimum, int maximum) {
    if (qt().scrollBar) qt().scrollBar->setRange(minimum, maximum);
}

void setScrollPos(int position) {
    QScrollBar* bar = qt().scrollBar;
    if (!bar) return;
    bar->setValue(position);
    bar->setSliderPosition(position);
}

void createValueBox(int id, FontId font) {
    QtState& s = qt();
    if (!s.surface) return;
    makeFonts();
    auto* box = new QLineEdit(s.surface);
    box->setObjectName(QStringLiteral("valueBox%1").arg(id));
    // The box is a widget: its font in logical pixels, which Qt scales itself.
    const int index = font == FontOem ? 0 : 1;
    QFont boxFont = s.fonts[index].font;
    boxFont.setPixelSize(fontPixelSizes[index]);
    box->setFont(boxFont);
    box->setFrame(true);
    box->setTextMargins(1, 0, 1, 0);
    box->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid black; padding: 0px; background: white; color: black; }"));
    box->setGeometry(10, 10, 80, 25);
    box->show();
    s.boxes[id] = box;
}

void placeValueBox(int id, int x, int y, int width, int height) {
    auto it = qt().boxes.find(id);
    const qreal ratio = pixelRatio();
    if (it != qt().boxes.end())
        it->second->setGeometry(QRectF(x / ratio, y / ratio, width / ratio, height / ratio).toAlignedRect());
}

void setValueBoxText(int id, const std::string& text) {
    auto it = qt().boxes.find(id);
    if (it != qt().boxes.end()) {
        it->second->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
        it->second->setCursorPosition(0);
    }
}

std::string valueBoxText(int id) {
    auto it = qt().boxes.find(id);
    if (it == qt().boxes.end()) return std::string();
    return qStringToAnsi(it->second->text());
}

int focusedControl() {
    QtState& s = qt();
    if (!s.window) return 0;
    QWidget* f = s.window->focusWidget();
    for (const auto& [id, box] : s.boxes) if (box == f) return id;
    return 0;
}

void setFocusTo(int control) {
    QtState& s = qt();
    if (control == 0) {
        if (s.surface) s.surface->setFocus(Qt::OtherFocusReason);
        return;
    }
    auto it = s.boxes.find(control);
    if (it != s.boxes.end()) {
        it->second->setFocus(Qt::TabFocusReason);
        it->second->selectAll();
    }
}

void checkMenuItem(int command, bool checked) {
    QtState& s = qt();
    s.checked[command] = checked;
    auto it = s.actions.find(command);
    if (it == s.actions.end()) return;
    it->second->setCheckable(true);
    it->second->setChecked(checked);
}

void enableMenuItem(int command, bool enabled) {
    auto it = qt().actions.find(command);
    if (it != qt().actions.end()) it->second->setEnabled(enabled);
}

void setWaitCursor(bool on) {
    QtState& s = qt();
    if (on == s.waitCursor) return;
    s.waitCursor = on;
    if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}
