#include "core/display.h"

#include <gtest/gtest.h>

TEST(Display, DefaultLayouts)
{
    ViewState view;
    for (int f = 0; f < kFormatCount; ++f) {
        DataFormat format = static_cast<DataFormat>(f);
        FormatLayout expected = computeLayout(format, kFormatTable[f].defaultBytesPerRow);
        const FormatLayout& got = layoutFor(view, format);
        EXPECT_EQ(got.bytesPerRow, expected.bytesPerRow);
        EXPECT_EQ(got.dataColumns, expected.dataColumns);
        EXPECT_EQ(got.textColumns, expected.textColumns);
        EXPECT_EQ(got.lineColumns, expected.lineColumns);
    }
}
