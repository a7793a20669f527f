#include "core/document.h"

#include <gtest/gtest.h>

TEST(Document, NewIsTwoKilobytesOfZeros)
{
    Document doc;
    Notice notice;
    ASSERT_TRUE(newDocument(doc, notice));
    EXPECT_EQ(doc.size, 1024u);
    EXPECT_EQ(doc.capacity, 2048u);
    EXPECT_TRUE(doc.modified);
    EXPECT_TRUE(doc.insertMode);
    EXPECT_EQ(doc.path, "untitled.hex");
    EXPECT_EQ(doc.title, "untitled.hex");
    for (uint32_t i = 0; i < doc.size; ++i) ASSERT_EQ(doc.data[i], 0);
}
