// Side-by-side export on POSIX systems: the target keeps its permission bits.
#include "operations/export_ascii.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/tests/scratch.h"
#include "document_fixture.h"

// The target's single line "x" is padded out and the one value is set beside it, the line still
// ending in a line end.
TEST(Export, SideBySideLeavesAnUnrelatedTemporaryNameAlone)
{
    Document doc;
    setBytes(doc, "\x07");
    ScratchDir scratch;
    std::string dir = scratch.root.string();
    std::string target = dir + "/t.txt", other = dir + "/vantrel.$$$";
    // The target is given mode 0640 right after these writes, so the final check on st_mode shows
    // the side-by-side rewrite leaves it with the bits it had.
    writeFileBytes(target, "x\n");
    writeFileBytes(other, "keep me");
    ::chmod(target.c_str(), 0640);
    Notice n;
    ASSERT_TRUE(exportToAscii(doc, u8Settings(1, 1), {}, target, ExportSideBySide, n));
    // This file lies in the same folder as the target and must come through the export unchanged.
    EXPECT_EQ(readFileBytes(other), "keep me");
    EXPECT_EQ(readFileBytes(target), "x     7            \n");
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}
