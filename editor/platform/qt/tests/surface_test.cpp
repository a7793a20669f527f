/*
 * Tests of SurfaceWidget's pixel operations. copyRect must move overlapping rows both down and up
 * without reading rows it has already overwritten. copyRect and fillRect must accept rectangles
 * that lie partly outside the image, and empty ones. drawCells must paint each cell's charWidth by
 * lineHeight box in the background colour, starting at the given pixel position.
 */
#include "surface.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// A surface whose image holds row r painted in grey level r, one pixel per row.
struct Striped {
    // Row y holds grey level y, so a pixel's level tells which source row it came from; heights
    // stay below 256 so that each level is distinct.
    SurfaceWidget widget;
    Striped(int w, int h) {
        widget.resize(w, h);
        widget.image() = QImage(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) widget.fillRect(0, y, w, 1, qRgb(y, y, y));
    }
    int grey(int x, int y) { return qRed(widget.image().pixel(x, y)); }
};

} // namespace

TEST(Surface, CopyMovesRowsDownWithoutSmearingTheOverlap) {
    Striped s(10, 20);
    s.widget.copyRect(0, 2, 10, 12, 0, 5); // rows 2..13 to 5..16
    // Target row y must hold source row y - 3, for example grey 2 at row 5; rows 17 and 4 lie
    // outside the target and keep their own level.
    for (int y = 5; y < 17; ++y) EXPECT_EQ(s.grey(3, y), y - 3) << y;
    EXPECT_EQ(s.grey(3, 17), 17);
    EXPECT_EQ(s.grey(3, 4), 4);
}

TEST(Surface, CopyMovesRowsUpWithoutSmearingTheOverlap) {
    Striped s(10, 20);
    s.widget.copyRect(0, 5, 10, 12, 0, 2); // rows 5..16 to 2..13
    for (int y = 2; y < 14; ++y) EXPECT_EQ(s.grey(3, y), y + 3) << y;
    EXPECT_EQ(s.grey(3, 14), 14);
}

TEST(Surface, CopyAndFillAreClippedToTheImage) {
    Striped s(10, 20);
    s.widget.copyRect(-5, 15, 30, 30, 2, -3); // partly outside on every side
    s.widget.fillRect(-4, -4, 100, 2, qRgb(9, 9, 9));
    s.widget.copyRect(0, 0, 0, 5, 1, 1);      // empty
    EXPECT_EQ(s.grey(0, 19), 19);
}

TEST(Surface, CellsAreDrawnOnTheirGridWithTheirBackground) {
    SurfaceWidget widget;
    widget.resize(200, 40);
    widget.image() = QImage(200, 40, QImage::Format_RGB32);
    widget.image().fill(Qt::white);
    CellFont font = makeCellFont(QStringLiteral("DejaVu Sans Mono"), 13, CodePage::Oem437);
    const uint8_t text[] = {' ', ' ', ' '};
    widget.drawCells(font.charWidth, 3, text, 3, 0, font, qRgb(255, 255, 255), qRgb(255, 0, 0));
    const QImage& img = widget.image();
    EXPECT_EQ(img.pixel(font.charWidth, 3), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(4 * font.charWidth - 1, 3 + font.lineHeight - 1), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(4 * font.charWidth, 3), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(font.charWidth - 1, 3), qRgb(255, 255, 255));
}
