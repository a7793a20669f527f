// Export on Windows: a text file with CR LF line ends; side by side, the
// target keeps its attributes and an unrelated "vantrel.$$$" is left alone.
#include "operations/export_ascii.h"

#include <gtest/gtest.h>

#include <direct.h>
#include <fstream>
#include <sstream>

#include <windows.h>

#include "core/utf16_win32.h"
#include "document_fixture.h"

TEST(ExportWin32, LinesEndInCarriageReturnLineFeed)
{
    Document doc;
    setBytes(doc, "\x01\x02\x03\x04");
    const std::string path = ::testing::TempDir() + "export_crlf.txt";
    std::remove(path.c_str());
    Notice n;
    ASSERT_TRUE(exportToAscii(doc, u8Settings(4, 2), {}, path, ExportReplace, n));
    EXPECT_EQ(readFileBytes(path), "   1   2\r\n   3   4\r\n");
    ASSERT_TRUE(exportToAscii(doc, u8Settings(1, 1), {}, path, ExportAppendBelow, n));
    EXPECT_EQ(readFileBytes(path), "   1   2\r\n   3   4\r\n   1\r\n");
}

TEST(ExportWin32, SideBySideKeepsAttributesAndAnUnrelatedTemporaryName)
{
    Document doc;
    setBytes(doc, "\x07\x08");
    const std::string dir = ::testing::TempDir() + "export_side_dir";
    _mkdir(dir.c_str());
    const std::string target = dir + "\\t.txt", other = dir + "\\vantrel.$$$";
    // Lines of the target may end either way; the result is in CR LF.
    writeFileBytes(target, "x\r\nyy\n");
    writeFileBytes(other, "keep me");
    ASSERT_TRUE(SetFileAttributesW(widen(target).c_str(), FILE_ATTRIBUTE_HIDDEN));
    Notice n;
    ASSERT_TRUE(exportToAscii(doc, u8Settings(2, 1), {}, target, ExportSideBySide, n));
    EXPECT_EQ(readFileBytes(other), "keep me");
    EXPECT_EQ(readFileBytes(target), "x      7            \r\nyy     8            \r\n");
    EXPECT_TRUE(GetFileAttributesW(widen(target).c_str()) & FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesW(widen(target).c_str(), FILE_ATTRIBUTE_NORMAL);
}
