// Message boxes, beeps, the file choosers and modal dialogs rendered from
// their templates with Qt widgets.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

#include "codepages.h"
#include "platform.h"
#include "qt_backend.h"

QString ansiToQString(const std::string& bytes) {
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (unsigned char b : bytes) {
        // Controls and unassigned codes travel unchanged so that text typed in
        // a dialog round-trips byte for byte.
        char32_t c = (b < 0x20 || b == 0x7F) ? b : byteToUnicode(CodePage::Ansi1252, b);
        if (c == 0x25AF) c = b;
        out.append(QString::fromUcs4(&c, 1));
    }
    return out;
}

std::string qStringToAnsi(const QString& text) {
    std::string out;
    for (char32_t c : text.toUcs4()) {
        uint8_t b = 0;
        if (unicodeToAnsiByte(c, b)) out.push_back(static_cast<char>(b));
        else if (c >= 0x80 && c < 0xA0) out.push_back(static_cast<char>(c)); // unassigned 1252 codes
        else out.push_back('?');
    }
    return out;
}

// ---------------------------------------------------------------------------
// Message boxes and beeps

int messageBox(const std::string& text, const std::string& caption, MessageIcon icon,
               MessageButtons buttons, bool ownedByMain) {
    QMessageBox box(qtModalParent(ownedByMain));
    box.setWindowTitle(utf8ToQString(caption));
    box.setText(utf8ToQString(text));
    box.setTextFormat(Qt::PlainText);
    static const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Information,
                                              QMessageBox::Warning, QMessageBox::Critical,
                                              QMessageBox::Question};
    box.setIcon(icon >= 0 && icon < static_cast<int>(std::size(icons)) ? icons[icon] : QMessageBox::NoIcon);
    switch (buttons) {
    case ButtonsOk: box.setStandardButtons(QMessageBox::Ok); box.setEscapeButton(QMessageBox::Ok); break;
    case ButtonsOkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case ButtonsYesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case ButtonsYesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    const int pressed = box.exec();
    switch (pressed) {
    case QMessageBox::Yes: return AnswerYes;
    case QMessageBox::No: return AnswerNo;
    case QMessageBox::Cancel: return AnswerCancel;
    case QMessageBox::Ok: return AnswerOk;
    default:
        // Closed by the window's close button: the box's cancelling answer.
        if (buttons == ButtonsYesNo) return AnswerNo;
        return buttons == ButtonsOk ? AnswerOk : AnswerCancel;
    }
}

void beep(BeepKind) { QApplication::beep(); }

// ---------------------------------------------------------------------------
// File choosers

static bool runChooser(const FileChooser& chooser, bool save, std::string& path, std::string& title) {
    QFileDialog dialog(qtModalParent(true), utf8ToQString(chooser.caption));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Qt's own dialog, so it behaves the same on every desktop and under tests.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !chooser.confirmOverwrite);
    // "*.*" means every file on Windows, with or without a dot.
    QString pattern = utf8ToQString(chooser.filterPattern);
    if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
    QString name = utf8ToQString(chooser.filterName);
    dialog.setNameFilter(name.contains('(') ? name.left(name.indexOf('(')).trimmed() + " (" + pattern + ")"
                                            : name + " (" + pattern + ")");
    static QString lastFolder;
    if (!chooser.initialFolder.empty()) dialog.setDirectory(utf8ToQString(chooser.initialFolder));
    else if (!lastFolder.isEmpty()) dialog.setDirectory(lastFolder);
    if (save && !path.empty()) {
        QFileInfo current(utf8ToQString(path));
        if (current.isAbsolute()) dialog.setDirectory(current.absolutePath());
        dialog.selectFile(current.fileName());
    }
    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return false;
    const QFileInfo chosen(files.first());
    lastFolder = chosen.absolutePath();
    path = qStringToUtf8(QDir::toNativeSeparators(chosen.absoluteFilePath()));
    title = qStringToUtf8(chosen.fileName());
    return true;
}

bool chooseFileToOpen(const FileChooser& chooser, std::string& path, std::string& title) {
    return runChooser(chooser, false, path, title);
}

bool chooseFileToSave(const FileChooser& chooser, std::string& path, std::string& title) {
    return runChooser(chooser, true, path, title);
}

// ---------------------------------------------------------------------------
// Template dialogs

namespace {

class TemplateDialog;

} // namespace

struct Dialog {
    TemplateDialog* window = nullptr;
    DialogProc proc = nullptr;
    void* context = nullptr;
    std::map<int, QWidget*> items;
    std::map<int, ControlKind> kinds;
    std::map<int, unsigned> styles;
    // Radio groups: each radio's id maps to the ids of its group, in template order.
    std::map<int, std::vector<int>> radioGroups;
    bool ended = false;
    bool focusSet = false; // the procedure chose the first focus itself
    int result = 0;
};

namespace {

class TemplateDialog : public QDialog {
public:
    TemplateDialog(QWidget* parent, Dialog* d) : QDialog(parent), d_(d) {}

    void done(int r) override { QDialog::done(r); }

protected:
    // Escape is the key of the Cancel button (item 2): a dialog without one,
    // like About, stays open.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && !d_->items.count(2)) {
            e->accept();
            return;
        }
        QDialog::keyPressEvent(e);
    }
    // Escape and the close button arrive as the Cancel command, which the
    // dialog procedure handles like any other.
    void reject() override {
        if (d_->ended) { QDialog::reject(); return; }
        if (d_->proc) d_->proc(d_, DialogCommand, 2, d_->context);
    }

private:
    Dialog* d_;
};

// Dialog units, as Windows converts them for a dialog template with its own
// font: a quarter of the average width of the 52 letters, rounded to whole
// pixels, horizontally, and an eighth of the font's height vertically, each
// product rounded to the nearest pixel.
struct DialogUnits {
    int x, y; // the base units: average character width and height in pixels
};

DialogUnits dialogUnits(const QFont& font) {
    QFontMetrics fm(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return {(fm.horizontalAdvance(letters) / 26 + 1) / 2, fm.height()};
}

int mulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    return static_cast<int>((product + (product >= 0 ? denominator / 2 : -denominator / 2)) / denominator);
}

QRect toPixels(const DialogUnits& u, int x, int y, int w, int h) {
    return QRect(mulDiv(x, u.x, 4), mulDiv(y, u.y, 8), mulDiv(w, u.x, 4), mulDiv(h, u.y, 8));
}

QWidget* itemWidget(Dialog* d, int item) {
    auto it = d->items.find(item);
    return it == d->items.end() ? nullptr : it->second;
}

void sendCommand(Dialog* d, int item) {
    if (!d->ended && d->proc) d->proc(d, DialogCommand, item, d->context);
}

// Tab follows the template: widgets are made in its order, so Qt's focus chain
// is that order, and only tab stops take Tab focus. A radio group has one
// stop: its checked button, or the template's stop while none is checked.
void setTabStops(Dialog* d, const std::vector<int>& group) {
    bool anyChecked = false;
    for (int id : group)
        if (auto* b = qobject_cast<QAbstractButton*>(itemWidget(d, id))) anyChecked |= b->isChecked();
    for (int id : group) {
        auto* b = qobject_cast<QAbstractButton*>(itemWidget(d, id));
        if (!b) continue;
        const bool stop = anyChecked ? b->isChecked() : (d->styles[id] & StyleTabStop) != 0;
        b->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

// The arrow keys move within a radio group and check the button they reach,
// wrapping at its ends; disabled buttons are passed over.
class RadioArrows : public QObject {
public:
    RadioArrows(Dialog* d, QObject* parent) : QObject(parent), d_(d) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool forward = key == Qt::Key_Down || key == Qt::Key_Right;
        if (!forward && key != Qt::Key_Up && key != Qt::Key_Left) return false;
        int id = 0;
        for (const auto& [itemId, w] : d_->items)
            if (w == watched) id = itemId;
        const std::vector<int>& group = d_->radioGroups[id];
        const auto at = std::find(group.begin(), group.end(), id);
        if (at == group.end()) return false;
        const int n = static_cast<int>(group.size());
        const int from = static_cast<int>(at - group.begin());
        for (int step = 1; step < n; ++step) {
            const int next = group[static_cast<size_t>((from + (forward ? step : n - step)) % n)];
            auto* b = qobject_cast<QAbstractButton*>(itemWidget(d_, next));
            if (!b || !b->isEnabled()) continue;
            b->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            b->click();
            break;
        }
        return true;
    }

private:
    Dialog* d_;
};

} // namespace

int runDialog(const DialogTemplate& t, DialogProc proc, void* context) {
    Dialog d;
    d.proc = proc;
    d.context = context;
    TemplateDialog window(qtModalParent(true), &d);
    d.window = &window;
    window.setWindowTitle(QString::fromLatin1(t.caption));
    window.setObjectName(QString::fromLatin1(t.name));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    window.setFont(font);
    const DialogUnits u = dialogUnits(font);
    window.setFixedSize(mulDiv(t.width, u.x, 4), mulDiv(t.height, u.y, 8));

    std::vector<int> currentGroup;
    bool lastWasRadio = false;
    auto closeGroup = [&]() {
        for (int id : currentGroup) d.radioGroups[id] = currentGroup;
        currentGroup.clear();
    };
    int anonymous = -1000;
    for (const DialogControl& c : t.controls) {
        const QRect r = toPixels(u, c.x, c.y, c.width, c.height);
        const QString text = ansiToQString(c.text ? c.text : "");
        QWidget* w = nullptr;
        const int id = c.id >= 0 ? c.id : anonymous--;
        if (c.kind != ControlRadio || (c.style & StyleGroup) || !lastWasRadio) closeGroup();
        switch (c.kind) {
        case ControlEdit: {
            auto* e = new QLineEdit(&window);
            e->setText(text);
            w = e;
            break;
        }
        case ControlLabel:
        case ControlLabelRight:
        case ControlLabelCentre: {
            auto* l = new QLabel(text, &window);
            const Qt::Alignment a = c.kind == ControlLabel ? Qt::AlignLeft
                                    : c.kind == ControlLabelRight ? Qt::AlignRight : Qt::AlignHCenter;
            l->setAlignment(a | Qt::AlignTop);
            l->setWordWrap(true);
            w = l;
            break;
        }
        case ControlButton:
        case ControlDefaultButton: {
            auto* b = new QPushButton(text, &window);
            // Enter presses the focused button, else the default one.
            b->setAutoDefault(true);
            b->setDefault(c.kind == ControlDefaultButton);
            QObject::connect(b, &QPushButton::clicked, &window, [&d, id] { sendCommand(&d, id); });
            w = b;
            break;
        }
        case ControlGroupBox: {
            auto* g = new QGroupBox(text, &window);
            w = g;
            break;
        }
        case ControlRadio: {
            auto* b = new QRadioButton(text, &window);
            b->setAutoExclusive(false);
            currentGroup.push_back(id);
            QObject::connect(b, &QRadioButton::clicked, &window, [&d, id] {
                // An automatic radio button checks itself and clears its group.
                for (int other : d.radioGroups[id])
                    if (auto* rb = qobject_cast<QRadioButton*>(itemWidget(&d, other))) rb->setChecked(other == id);
                sendCommand(&d, id);
            });
            w = b;
            break;
        }
        case ControlCheckBox: {
            auto* b = new QCheckBox(text, &window);
            QObject::connect(b, &QCheckBox::clicked, &window, [&d, id] { sendCommand(&d, id); });
            w = b;
            break;
        }
        case ControlDropList: {
            auto* b = new QComboBox(&window);
            QObject::connect(b, QOverload<int>::of(&QComboBox::activated), &window,
                             [&d, id](int) { sendCommand(&d, id); });
            w = b;
            // A drop list's template height includes its open list; the box itself is one line.
            w->setGeometry(r.x(), r.y(), r.width(), std::min(r.height(), mulDiv(14, u.y, 8)));
            break;
        }
        case ControlIcon: {
            // The icon at the control's own size (the largest square it holds), in its middle.
            auto* l = new QLabel(&window);
            const int side = std::min(r.width(), r.height());
            l->setPixmap(QApplication::windowIcon().pixmap(side, side));
            l->setAlignment(Qt::AlignCenter);
            w = l;
            break;
        }
        }
        lastWasRadio = c.kind == ControlRadio;
        if (!w) continue; // a kind this backend does not draw
        if (c.kind != ControlDropList) w->setGeometry(r);
        if (c.style & StyleDisabled) w->setEnabled(false);
        if (c.kind == ControlGroupBox) w->lower();
        if (w->focusPolicy() != Qt::NoFocus)
            w->setFocusPolicy((c.style & StyleTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
        if (c.id >= 0) w->setObjectName(QStringLiteral("item%1").arg(c.id));
        d.items[id] = w;
        d.kinds[id] = c.kind;
        d.styles[id] = c.style;
    }
    closeGroup();

    auto* arrows = new RadioArrows(&d, &window);
    for (const auto& [id, group] : d.radioGroups) {
        QWidget* w = itemWidget(&d, id);
        w->installEventFilter(arrows);
        QObject::connect(static_cast<QRadioButton*>(w), &QRadioButton::toggled, &window,
                         [&d, id] { setTabStops(&d, d.radioGroups[id]); });
        setTabStops(&d, group);
    }

    if (proc) proc(&d, DialogInit, 0, context);
    if (d.ended) return d.result;
    // The first tab stop that can take the focus gets it, an edit box with its
    // text selected, as in a Windows dialog.
    if (!d.focusSet) {
        for (const DialogControl& c : t.controls) {
            QWidget* w = itemWidget(&d, c.id);
            if (!w || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) continue;
            focusDialogItem(&d, c.id);
            break;
        }
    }
    window.exec();
    return d.result;
}

void endDialog(Dialog* dialog, int result) {
    if (!dialog || dialog->ended) return;
    dialog->ended = true;
    dialog->result = result;
    dialog->window->done(result);
}

std::string dialogItemText(Dialog* dialog, int item) {
    QWidget* w = itemWidget(dialog, item);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return qStringToAnsi(e->text());
    if (auto* l = qobject_cast<QLabel*>(w)) return qStringToAnsi(l->text());
    if (auto* c = qobject_cast<QComboBox*>(w)) return qStringToAnsi(c->currentText());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return qStringToAnsi(b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) return qStringToAnsi(g->title());
    return std::string();
}

void setDialogItemText(Dialog* dialog, int item, const std::string& text) {
    QWidget* w = itemWidget(dialog, item);
    const QString t = ansiToQString(text);
    if (auto* e = qobject_cast<QLineEdit*>(w)) { e->setText(t); e->selectAll(); }
    else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(t);
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(t);
    else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(t);
    else if (auto* c = qobject_cast<QComboBox*>(w)) c->setCurrentText(t);
}

bool isDialogItemChecked(Dialog* dialog, int item) {
    auto* b = qobject_cast<QAbstractButton*>(itemWidget(dialog, item));
    return b && b->isChecked();
}

void checkDialogItem(Dialog* dialog, int item, bool checked) {
    if (auto* b = qobject_cast<QAbstractButton*>(itemWidget(dialog, item))) b->setChecked(checked);
}

void checkRadioButton(Dialog* dialog, int first, int last, int item) {
    for (int id = first; id <= last; ++id)
        if (auto* b = qobject_cast<QAbstractButton*>(itemWidget(dialog, id))) b->setChecked(id == item);
}

void enableDialogItem(Dialog* dialog, int item, bool enabled) {
    if (QWidget* w = itemWidget(dialog, item)) w->setEnabled(enabled);
}

void addDialogListItem(Dialog* dialog, int item, const std::string& text) {
    if (auto* c = qobject_cast<QComboBox*>(itemWidget(dialog, item))) {
        const bool blocked = c->blockSignals(true);
        c->addItem(ansiToQString(text));
        c->setCurrentIndex(-1);
        c->blockSignals(blocked);
    }
}

void selectDialogListItem(Dialog* dialog, int item, int index) {
    if (auto* c = qobject_cast<QComboBox*>(itemWidget(dialog, item))) c->setCurrentIndex(index);
}

int dialogListSelection(Dialog* dialog, int item) {
    auto* c = qobject_cast<QComboBox*>(itemWidget(dialog, item));
    return c ? c->currentIndex() : -1;
}

void setDialogItemLargeFont(Dialog* dialog, int item, const char* face, int height) {
    QWidget* w = itemWidget(dialog, item);
    if (!w) return;
    // The Windows face named by the caller is not installed here; a proportional
    // font of the same pixel height takes its place.
    (void)face;
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(std::max(1, std::abs(height)));
    f.setBold(true);
    w->setFont(f);
}

void focusDialogItem(Dialog* dialog, int item) {
    dialog->focusSet = true;
    if (QWidget* w = itemWidget(dialog, item)) {
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    }
}
