#include "surface.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Box-drawing and block characters, and the two halves of the integral sign:
// drawn to fill their cell from top to bottom, so that they join the cells
// above and below.
bool isBoxGlyph(char32_t c) { return (c >= 0x2500 && c <= 0x259F) || c == 0x2320 || c == 0x2321; }

// Draws a character on its own and gives, relative to its baseline, the first
// and last pixel rows where some pixel is at least `level` dark (1 … 255: 1
// counts any ink, 128 only the solid strokes); false when nothing is drawn.
bool inkedRows(const QFont& font, char32_t c, int level, int& top, int& bottom) {
    const int size = std::max(1, font.pixelSize());
    const int baseline = 2 * size;
    QImage img(3 * size, 4 * size, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(size, baseline, QString::fromUcs4(&c, 1));
    }
    bool found = false;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        if (std::none_of(line, line + img.width(), [level](QRgb px) { return 255 - qGray(px) >= level; }))
            continue;
        if (!found) top = y - baseline;
        bottom = y - baseline;
        found = true;
    }
    return found;
}

} // namespace

CellFont makeCellFont(const QString& family, int pixelSize, CodePage page) {
    CellFont f;
    f.font = QFont(family);
    f.font.setPixelSize(pixelSize);
    f.font.setStyleHint(QFont::TypeWriter);
    f.font.setFixedPitch(true);
    f.font.setHintingPreference(QFont::PreferFullHinting);
    f.font.setKerning(false);
    QFontMetrics fm(f.font);
    f.charWidth = std::max(1, static_cast<int>(std::lround(fm.horizontalAdvance(QString(10, 'M')) / 10.0)));
    // The cell takes every row any glyph of the code page inks, so that none is
    // clipped (accented capitals reach above the font's ascent).
    int top = -fm.ascent(), bottom = fm.descent() - 1 + std::max(0, fm.leading());
    for (int b = 0; b < 256; ++b) {
        const char32_t c = cellGlyph(page, static_cast<uint8_t>(b));
        int t = 0, u = 0;
        if (isBoxGlyph(c) || !inkedRows(f.font, c, 1, t, u)) continue;
        top = std::min(top, t);
        bottom = std::max(bottom, u);
    }
    f.lineHeight = bottom - top + 1;
    f.ascent = -top;
    // The solid rows of the full block: box glyphs are stretched from them to the cell's edges.
    int t = top, u = bottom;
    if (inkedRows(f.font, U'\u2588', 128, t, u)) {
        f.boxTop = std::clamp(t - top, 0, f.lineHeight - 1);
        f.boxBottom = std::clamp(u - top, 0, f.lineHeight - 1);
    } else {
        f.boxTop = 0;
        f.boxBottom = f.lineHeight - 1;
    }
    f.page = page;
    return f;
}

const QImage& CellCache::cell(int fontIndex, const CellFont& font, uint8_t byte, QRgb fg, QRgb bg) {
    const uint64_t key = (static_cast<uint64_t>(fontIndex & 1)) | (static_cast<uint64_t>(byte) << 1) |
                         (static_cast<uint64_t>(fg & 0xFFFFFF) << 9) |
                         (static_cast<uint64_t>(bg & 0xFFFFFF) << 33);
    auto it = cells_.find(key);
    if (it != cells_.end()) return it->second;
    QImage img(font.charWidth, font.lineHeight, QImage::Format_RGB32);
    img.fill(bg);
    const char32_t c = cellGlyph(font.page, byte);
    if (c != U' ' && c != 0xA0) {
        QPainter p(&img);
        p.setFont(font.font);
        p.setPen(QColor::fromRgb(fg));
        p.drawText(0, font.ascent, QString::fromUcs4(&c, 1));
    }
    if (isBoxGlyph(c)) {
        // Continue the glyph's top and bottom solid rows to the cell's edges.
        const size_t bytes = static_cast<size_t>(img.width()) * 4;
        for (int y = 0; y < font.boxTop; ++y) std::memcpy(img.scanLine(y), img.constScanLine(font.boxTop), bytes);
        for (int y = font.boxBottom + 1; y < img.height(); ++y)
            std::memcpy(img.scanLine(y), img.constScanLine(font.boxBottom), bytes);
    }
    return cells_.emplace(key, std::move(img)).first->second;
}

void blitCell(QImage& target, const QImage& cell, int x, int y) {
    const int x0 = std::max(x, 0), x1 = std::min(x + cell.width(), target.width());
    const int y0 = std::max(y, 0), y1 = std::min(y + cell.height(), target.height());
    if (x0 >= x1 || y0 >= y1) return;
    const size_t bytes = static_cast<size_t>(x1 - x0) * 4;
    for (int row = y0; row < y1; ++row) {
        const uchar* src = cell.constScanLine(row - y) + static_cast<size_t>(x0 - x) * 4;
        uchar* dst = target.scanLine(row) + static_cast<size_t>(x0) * 4;
        std::memcpy(dst, src, bytes);
    }
}

SurfaceWidget::SurfaceWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    image_ = QImage(1, 1, QImage::Format_RGB32);
    image_.fill(Qt::white);
}

QSize SurfaceWidget::deviceSize() const {
    const qreal ratio = devicePixelRatioF();
    return QSize(static_cast<int>(std::lround(width() * ratio)), static_cast<int>(std::lround(height() * ratio)))
        .expandedTo(QSize(1, 1));
}

void SurfaceWidget::fontsChanged() {
    cache_.clear();
    resizeEvent(nullptr);
}

// r is in the image's pixels; the widget updates the logical pixels over them.
void SurfaceWidget::changed(const QRect& r) {
    if (painting_) return;
    const qreal ratio = devicePixelRatioF();
    update(QRectF(r.x() / ratio, r.y() / ratio, r.width() / ratio, r.height() / ratio).toAlignedRect());
}

void SurfaceWidget::drawCells(int x, int y, const uint8_t* text, size_t n, int fontIndex,
                              const CellFont& font, QRgb foreground, QRgb background) {
    if (n == 0) return;
    const int cw = font.charWidth;
    for (size_t i = 0; i < n; ++i) {
        const int cx = x + static_cast<int>(i) * cw;
        if (cx >= image_.width()) break;
        blitCell(image_, cache_.cell(fontIndex, font, text[i], foreground, background), cx, y);
    }
    changed(QRect(x, y, static_cast<int>(n) * cw, font.lineHeight));
}

void SurfaceWidget::drawLine(int x1, int y1, int x2, int y2, QRgb colour) {
    QPainter p(&image_);
    p.setPen(QColor::fromRgb(colour));
    p.drawLine(x1, y1, x2, y2);
    changed(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2))));
}

void SurfaceWidget::fillRect(int x, int y, int w, int h, QRgb colour) {
    QRect r = QRect(x, y, w, h).intersected(image_.rect());
    if (r.isEmpty()) return;
    for (int row = r.top(); row <= r.bottom(); ++row) {
        QRgb* line = reinterpret_cast<QRgb*>(image_.scanLine(row));
        std::fill(line + r.left(), line + r.left() + r.width(), colour | 0xFF000000u);
    }
    changed(r);
}

void SurfaceWidget::copyRect(int sx, int sy, int w, int h, int dx, int dy) {
    if (w <= 0 || h <= 0) return;
    // Clip so that both the source and the destination lie inside the image.
    const QRect bounds = image_.rect();
    const QRect src = QRect(sx, sy, w, h).intersected(bounds).intersected(bounds.translated(sx - dx, sy - dy));
    if (src.isEmpty()) return;
    const int tx = src.x() + dx - sx, ty = src.y() + dy - sy;
    const size_t bytes = static_cast<size_t>(src.width()) * 4;
    // Overlapping rows: copy in the direction that never reads a row already written.
    const bool down = ty > src.y();
    for (int i = 0; i < src.height(); ++i) {
        const int k = down ? src.height() - 1 - i : i;
        std::memmove(image_.scanLine(ty + k) + static_cast<size_t>(tx) * 4,
                     image_.constScanLine(src.y() + k) + static_cast<size_t>(src.x()) * 4, bytes);
    }
    changed(QRect(tx, ty, src.width(), src.height()));
}

void SurfaceWidget::invalidateAll() {
    needsFullPaint_ = true;
    update();
}

void SurfaceWidget::paintEvent(QPaintEvent* event) {
    if (beforePaint) beforePaint();
    QRect area = event->rect();
    if (needsFullPaint_) {
        needsFullPaint_ = false;
        image_.fill(Qt::white);
        painting_ = true;
        if (onPaint) onPaint();
        painting_ = false;
        area = rect();
    }
    // One pixel of the image to each pixel of the display.
    const qreal ratio = devicePixelRatioF();
    const QRectF source(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio);
    QPainter p(this);
    p.drawImage(QRectF(area), image_, source);
}

void SurfaceWidget::resizeEvent(QResizeEvent*) {
    const QSize s = deviceSize();
    if (s != image_.size()) {
        QImage bigger(s, QImage::Format_RGB32);
        bigger.fill(Qt::white);
        image_ = bigger;
    }
    // A size change redraws the whole window.
    invalidateAll();
    if (onResized) onResized();
}
