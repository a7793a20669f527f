// The off-screen image the main window draws into. Text, lines, fills and
// copies go to the image at any time, as on a window's device context; the
// widget only shows the image, so partial redraws and one-row scrolls change
// just the pixels they name. The image has the display's own pixels (twice
// the widget's logical size on a display scaled to 200 %), and so do the
// coordinates of the drawing calls.
#pragma once

#include <QFont>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "codepages.h"

// One fixed-pitch font with its cell metrics and the code page it shows.
struct CellFont {
    QFont font;
    CodePage page = CodePage::Oem437;
    int charWidth = 8;
    int lineHeight = 16;
    int ascent = 12;
    // Rows of the cell between which box-drawing glyphs are solid; they are
    // stretched from there to the cell's top and bottom.
    int boxTop = 0, boxBottom = 15;
};

// Builds a cell font from a fixed-pitch family at a pixel size; the cell width
// is the font's character advance rounded to whole pixels, the cell height
// covers every row the glyphs of the code page draw on (`ascent` rows of it
// above the baseline), box-drawing glyphs aside, which fill the cell.
CellFont makeCellFont(const QString& family, int pixelSize, CodePage page);

// Pre-rendered character cells, one per font, byte and colour pair, so that
// drawing a row is a few small pixel copies.
class CellCache {
public:
    const QImage& cell(int fontIndex, const CellFont& font, uint8_t byte, QRgb fg, QRgb bg);
    void clear() { cells_.clear(); }

private:
    std::unordered_map<uint64_t, QImage> cells_;
};

// Copies `cell` into `target` at (x, y), clipped to the target.
void blitCell(QImage& target, const QImage& cell, int x, int y);

class SurfaceWidget : public QWidget {
public:
    explicit SurfaceWidget(QWidget* parent = nullptr);

    QImage& image() { return image_; }
    // The widget's size in the display's pixels: the image's size.
    QSize deviceSize() const;
    // The cell fonts were made anew (another display scale): cached cells go.
    void fontsChanged();

    // Draws the bytes one per character cell from the top-left pixel (x, y) on a
    // solid background.
    void drawCells(int x, int y, const uint8_t* text, size_t n, int fontIndex, const CellFont& font,
                   QRgb foreground, QRgb background);
    void drawLine(int x1, int y1, int x2, int y2, QRgb colour);
    void fillRect(int x, int y, int w, int h, QRgb colour);
    // Copies a w x h block from (sx, sy) to (dx, dy) within the image.
    void copyRect(int sx, int sy, int w, int h, int dx, int dy);
    // Asks for a full repaint: the image is cleared to white and `onPaint` runs
    // from the next paint event.
    void invalidateAll();

    std::function<void()> onPaint;
    std::function<void()> onResized;
    // Runs first in every paint event (pending layout work before drawing).
    std::function<void()> beforePaint;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void changed(const QRect& r);

    QImage image_;
    CellCache cache_;
    bool needsFullPaint_ = true;
    bool painting_ = false;
};
