/*
 * Checks sendToPort using an ordinary empty file as the port. A pump callback runs between blocks
 * and records the file's size each time, so the recorded sizes show the block boundaries. When the
 * callback also deletes bytes, the send is shown to stop at the shrunk end. The last test maps
 * names to devices and checks that an empty name or a missing path sends nothing and creates
 * nothing.
 */
#include "operations/port.h"

#include <gtest/gtest.h>

#include "document_fixture.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/tests/scratch.h"

namespace {

struct Blocks {
    std::string path;
    std::vector<long> sizes;  // the file's size at each pump
    // When set, each pump cuts the document down to 3000 bytes, as a command handled between
    // blocks would.
    Document* shrink = nullptr;
};

bool recordPump(void* context, uint64_t, uint64_t)
{
    // The file's size is recorded at each pump, so each block must already be in the file when the
    // pump runs.
    Blocks* b = static_cast<Blocks*>(context);
    struct stat st;
    ::stat(b->path.c_str(), &st);
    b->sizes.push_back(long(st.st_size));
    if (b->shrink) deleteBytes(*b->shrink, 3000, 3000);  // a command handled between blocks
    return true;
}

std::string emptySink(const char* name)
{
    static const ScratchDir dir;  // this process's own: other test cases run at once
    std::string path = dir.file(name);
    // "wb" truncates, so every case starts from an empty file.
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fclose(f);
    return path;
}

void fill(Document& doc, uint32_t n)
{
    std::string bytes(n, '\0');
    // i*7 wraps modulo 256, so neighbouring bytes differ and a shifted block would fail the
    // memcmp.
    for (uint32_t i = 0; i < n; ++i) bytes[i] = char(i * 7);
    setBytes(doc, bytes);
}

TEST(SendToPort, WritesInBlocksOf2048)
{
    Document doc;
    fill(doc, 6000);
    // sizes is the file's size at each pump: 5000 bytes give 2048, 4096, then 5000 for the short
    // last block.
    struct Case { const char* name; uint32_t offset; int32_t count; std::vector<long> sizes; };
    const Case cases[] = {
        {"5000 bytes", 0, 5000, {2048, 4096, 5000}},
        {"100 from 300", 300, 100, {100}},
        {"exactly 2048", 10, 2048, {2048}},
    };
    for (const Case& c : cases) {
        Blocks b{emptySink("port.bin"), {}};
        EXPECT_EQ(sendToPort(doc, b.path, c.offset, c.count, recordPump, &b), uint64_t(c.count)) << c.name;
        EXPECT_EQ(b.sizes, c.sizes) << c.name;
        FILE* f = std::fopen(b.path.c_str(), "rb");
        // One byte more than expected is asked for, so a send that wrote too much is caught by
        // fread's count.
        std::vector<uint8_t> got(size_t(c.count) + 1);
        EXPECT_EQ(std::fread(got.data(), 1, got.size(), f), size_t(c.count)) << c.name;
        std::fclose(f);
        EXPECT_EQ(std::memcmp(got.data(), bytesOf(doc).data() + c.offset, size_t(c.count)), 0) << c.name;
    }
}

TEST(SendToPort, StopsAtTheEndOfAShrunkDocument)
{
    Document doc;
    fill(doc, 6000);
    Blocks b{emptySink("port_shrink.bin"), {}, &doc};
    // After the first 2048-byte block the pump cuts the document to 3000 bytes, so only 952 more
    // are sent and the total is 3000, not 6000.
    EXPECT_EQ(sendToPort(doc, b.path, 0, 6000, recordPump, &b), 3000u);
    EXPECT_EQ(b.sizes, (std::vector<long>{2048, 3000}));
}

TEST(SendToPort, NamesMapToDevicesAndUnknownNamesSendNothing)
{
    for (const char* name : portNames) EXPECT_NE(portDevicePath(name), "") << name;
    EXPECT_EQ(portDevicePath(""), "");
    // Any path that is not a port name maps to nothing, so it cannot be used as a target.
    EXPECT_EQ(portDevicePath("/etc/passwd"), "");
    Document doc;
    fill(doc, 10);
    EXPECT_EQ(sendToPort(doc, "", 0, 10, nullptr, nullptr), 0u);
    ScratchDir dir;
    std::string missing = dir.file("no_such_port");
    EXPECT_EQ(sendToPort(doc, missing, 0, 10, nullptr, nullptr), 0u);
    struct stat st;
    EXPECT_NE(::stat(missing.c_str(), &st), 0);  // never created
}

}  // namespace
