// Saving and the settings file at the user's seat, through vantrel-batch: a
// full disk, a file written in place, and names that are not ordinary files
// (a named pipe, a socket, a dangling link). Every run is cut by a time limit,
// so that an editor waiting for another program fails the test instead of
// hanging it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "shell_fixture.h"

namespace {

const char* const kSaveAs = "command 24334\n";

class FilesBatchTest : public ShellTest {
protected:
    std::string output;

    // Runs the batch program on `file` under `prefix` (shell commands put
    // before it); returns its exit status, what it printed in `output`.
    int runScript(const std::string& script, const std::string& file, const std::string& prefix = "")
    {
        std::string scriptPath = writeFile("script.txt", std::vector<uint8_t>(script.begin(), script.end()));
        std::string command =
            prefix + "exec timeout -s KILL 60 " + VANTREL_BATCH + " '" + scriptPath + "' '" + file + "'";
        std::string quoted = "bash -c \"" + command + "\"";
        FILE* p = popen(quoted.c_str(), "r");
        output.clear();
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) output.append(buffer, n);
        int status = pclose(p);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// Pseudo-random bytes, so that a stale or misplaced block shows.
std::vector<uint8_t> patternBytes(size_t n, uint32_t seed)
{
    std::vector<uint8_t> bytes(n);
    uint32_t x = seed;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = uint8_t(x >> 16);
    }
    return bytes;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

bool isFifo(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

bool isLink(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A small file system of its own for one test: a 2 MiB ext2 image on a loop
// device (no room reserved for root, and no way to reserve room ahead) or a
// 2 MiB tmpfs. Unmounted and removed when the test ends, also after a failure.
struct SmallDisk {
    std::string home;   // holds the mount point and the image
    std::string dir;    // the mount point
    bool mounted = false;
    std::string why;    // why it could not be mounted

    explicit SmallDisk(const std::string& type)
    {
        char pattern[] = "/tmp/vantrel-disk-XXXXXX";
        home = ::mkdtemp(pattern);
        dir = home + "/mnt";
        ::mkdir(dir.c_str(), 0755);
        if (::geteuid() != 0) {
            why = "mounting a file system needs root";
            return;
        }
        std::string command =
            type == "ext2" ? "truncate -s 2M '" + home + "/disk.img' && mkfs.ext2 -q -F -m 0 '" + home +
                                 "/disk.img' && mount -o loop '" + home + "/disk.img' '" + dir + "'"
                           : "mount -t tmpfs -o size=2m tmpfs '" + dir + "'";
        mounted = std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
        if (!mounted) why = "this machine does not let the test mount " + type;
    }
    ~SmallDisk()
    {
        if (mounted && std::system(("umount '" + dir + "' 2>/dev/null").c_str()) != 0)
            std::system(("umount -l '" + dir + "'").c_str());
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }

    uint64_t freeBytes() const
    {
        struct statvfs fs;
        return ::statvfs(dir.c_str(), &fs) == 0 ? uint64_t(fs.f_bavail) * fs.f_frsize : 0;
    }
};

// The saves on a small disk, once on each kind of file system.
class SmallDiskTest : public FilesBatchTest, public ::testing::WithParamInterface<const char*> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(FileSystems, SmallDiskTest, ::testing::Values("ext2", "tmpfs"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// A file with two names is written in place. When the new content does not
// fit, the old file stays byte for byte and the disk is said to be full.
TEST_P(SmallDiskTest, InPlaceSaveThatDoesNotFitKeepsTheOldFile)
{
    SmallDisk disk(GetParam());
    if (!disk.mounted) GTEST_SKIP() << disk.why;
    std::string linked = disk.dir + "/linked.bin";
    std::vector<uint8_t> old = patternBytes(1200000, 1);
    writeBytes(linked, old);
    ASSERT_EQ(::link(linked.c_str(), (disk.dir + "/other-name.bin").c_str()), 0);
    std::string big = writeFile("big.bin", patternBytes(2400000, 2));

    EXPECT_EQ(runScript("chooser " + linked + "\n" + kSaveAs, big), 0) << output;
    EXPECT_EQ(output, "VANtrel File Error: DISK FULL!\n");
    EXPECT_TRUE(readFile(linked) == old) << "size now " << readFile(linked).size();
}

// Changing one byte of a file needs no room for a second copy of it: when the
// temporary copy does not fit, the file is written in place.
TEST_P(SmallDiskTest, OneByteChangeOnAFullDiskIsSaved)
{
    SmallDisk disk(GetParam());
    if (!disk.mounted) GTEST_SKIP() << disk.why;
    std::string file = disk.dir + "/file.bin";
    std::vector<uint8_t> bytes = patternBytes(600000, 3);
    writeBytes(file, bytes);
    const uint64_t leftFree = 436 * 1024;
    ASSERT_GT(disk.freeBytes(), leftFree);
    writeBytes(disk.dir + "/filler.bin", std::vector<uint8_t>(disk.freeBytes() - leftFree, 0x55));
    ASSERT_LT(disk.freeBytes(), bytes.size());

    EXPECT_EQ(runScript("type ff\nkey F2\n", file), 0) << output;
    EXPECT_EQ(output, "");
    bytes[0] = 0xff;
    EXPECT_TRUE(readFile(file) == bytes);
    for (const auto& entry : std::filesystem::directory_iterator(disk.dir))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "temporary left: " << entry.path();
}

// A write that fails half way through an in-place save (here at a file size
// limit) puts the old content and length back before the error is shown.
TEST_F(FilesBatchTest, FailedInPlaceWriteRestoresTheOldFile)
{
    std::string linked = folder + "/linked.bin";
    std::vector<uint8_t> old = patternBytes(100000, 4);
    writeBytes(linked, old);
    ASSERT_EQ(::link(linked.c_str(), (folder + "/other-name.bin").c_str()), 0);
    std::string big = writeFile("big.bin", patternBytes(300000, 5));

    // 200 blocks of 1024 bytes: the write stops at 204800 bytes.
    EXPECT_EQ(runScript("chooser " + linked + "\n" + kSaveAs, big, "trap '' XFSZ; ulimit -f 200; "), 0)
        << output;
    EXPECT_EQ(output, "VANtrel File Error: FILE ERROR!  ACTION FAILED!\n");
    EXPECT_TRUE(readFile(linked) == old) << "size now " << readFile(linked).size();
}

// Save As onto a named pipe or a socket is refused at once: nothing waits
// for a reader.
TEST_F(FilesBatchTest, SaveOntoAPipeOrSocketIsRefusedAtOnce)
{
    std::string file = writeFile("doc.bin", {1, 2, 3});
    std::string pipe = folder + "/pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    std::string socketPath = folder + "/socket";
    int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    for (const std::string& target : {pipe, socketPath}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(runScript("chooser " + target + "\n" + kSaveAs, file), 0) << output;
        EXPECT_EQ(output, "VANtrel Save File: Unable to open " + target + "!\n");
    }
    EXPECT_TRUE(isFifo(pipe));
    ::close(s);
}

// A settings file that is a named pipe gives the defaults, and nothing is
// written to it at exit.
TEST_F(FilesBatchTest, SettingsFileThatIsAPipeIsIgnored)
{
    std::string file = writeFile("doc.bin", {1, 2, 3});
    std::string pipe = folder + "/settings-pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    ::setenv("VANTREL_INI", pipe.c_str(), 1);
    EXPECT_EQ(runScript("command 403\nclose\n", file), 0) << output;
    EXPECT_EQ(output, "");
    EXPECT_TRUE(isFifo(pipe));
}

// Save As onto a symbolic link writes the file it names, creating it when it
// is missing; the link stays. A link into a missing folder or a loop of links
// cannot be written.
TEST_F(FilesBatchTest, SaveAsThroughADanglingLink)
{
    std::string file = writeFile("doc.bin", {1, 2, 3});
    struct Case {
        const char* name;
        std::string linkText;
        std::string created;   // the file the link names; empty when it cannot be made
    } cases[] = {
        {"relative link", "made.bin", folder + "/made.bin"},
        {"absolute link", folder + "/absolute.bin", folder + "/absolute.bin"},
        {"link into a missing folder", folder + "/missing/x.bin", ""},
        {"link to itself", "link.bin", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string link = folder + "/link.bin";
        ::unlink(link.c_str());
        ASSERT_EQ(::symlink(c.linkText.c_str(), link.c_str()), 0);
        EXPECT_EQ(runScript("chooser " + link + "\n" + kSaveAs, file), 0) << output;
        EXPECT_TRUE(isLink(link));
        if (c.created.empty()) {
            EXPECT_EQ(output, "VANtrel Save File: Unable to open " + link + "!\n");
        } else {
            EXPECT_EQ(output, "");
            EXPECT_EQ(readFile(c.created), (std::vector<uint8_t>{1, 2, 3}));
        }
    }
}

// A target that is not a regular file is refused with the open message and
// at once: a directory for appending side by side (no temporary file is left
// beside it or in it), a named pipe for any mode (nothing waits for a reader).
TEST_F(FilesBatchTest, ExportIntoADirectoryOrPipeIsRefused)
{
    std::string file = writeFile("e.bin", {1, 2, 3, 4});
    std::string directory = folder + "/out";
    ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
    std::string pipe = folder + "/pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    struct Case {
        const char* name;
        std::string target;
        int mode;   // the button of the "File Exists!" question
    } cases[] = {
        {"directory, side by side", directory, 103},
        {"pipe, side by side", pipe, 103},
        {"pipe, replace", pipe, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string script = "dialog ASCII_Export text 101 0\ndialog ASCII_Export check 105\n"
                             "dialog ASCII_Export text 102 4\ndialog ASCII_Export check 107\n"
                             "dialog ASCII_Export check 113\ndialog ASCII_Export ok\n"
                             "dialog Export_Exists click " + std::to_string(c.mode) + "\n"
                             "chooser " + c.target + "\ncommand 301\n";
        EXPECT_EQ(runScript(script, file), 0) << output;
        EXPECT_EQ(output, "VANtrel Export Open File: Unable to open " + c.target + "!\n");
        EXPECT_FALSE(exists(folder + "/vantrel.$$$"));
        EXPECT_FALSE(exists(directory + "/vantrel.$$$"));
    }
}

// Print to File onto a named pipe without a reader, or onto a directory: the
// open message at once, nothing waits.
TEST_F(FilesBatchTest, PrintToFileOntoAPipeOrDirectoryIsRefused)
{
    std::string file = writeFile("p.bin", {1, 2, 3, 4});
    std::string directory = folder + "/out";
    ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
    std::string pipe = folder + "/pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    for (const std::string& target : {pipe, directory}) {
        SCOPED_TRACE(target);
        std::string script = "dialog HexPrint ok\nchooser " + target + "\ncommand 506\n";
        EXPECT_EQ(runScript(script, file), 0) << output;
        EXPECT_EQ(output, "VANtrel Print to File: Unable to open file " + target + "!\n");
    }
    EXPECT_TRUE(isFifo(pipe));
}

// Through the command path, a file of more than 4 GiB: Goto near its end, a
// byte typed, F2; dd finds the byte in the file, which stays sparse (the save
// wrote the byte in place, not the file).
TEST_F(FilesBatchTest, ByteTypedNearTheEndOfAFileLargerThanFourGigabytes)
{
    const std::string file = folder + "/huge.bin";
    const uint64_t length = (uint64_t(5) << 30) + 100;
    {
        std::ofstream(file).close();
        std::filesystem::resize_file(file, length);
    }
    const uint64_t target = length - 7;
    char offset[32];
    std::snprintf(offset, sizeof offset, "%llx", static_cast<unsigned long long>(target));
    const std::string script = std::string("dialog Goto text 102 ") + offset +
                               "\ndialog Goto check 105\ndialog Goto check 107\ndialog Goto ok\n"
                               "key Alt+G\ntype 5a\nkey F2\n";
    EXPECT_EQ(runScript(script, file), 0) << output;
    EXPECT_EQ(output, "");
    FILE* dd = popen(("dd if='" + file + "' bs=1 skip=" + std::to_string(target - 1) +
                      " count=3 status=none | od -An -tx1").c_str(), "r");
    char read[64] = {};
    ASSERT_NE(std::fgets(read, sizeof read, dd), nullptr);
    pclose(dd);
    EXPECT_STREQ(read, " 00 5a 00\n");
    EXPECT_EQ(std::filesystem::file_size(file), length);
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_LT(uint64_t(st.st_blocks) * 512, uint64_t(1) << 20);
}

// A file read as needed whose length changes is saved through a second copy:
// on a small disk without room for it, nothing is written and the message
// says how much room the save needs.
TEST_P(SmallDiskTest, LengthChangeOfAFileReadAsNeededWithoutRoomSaysSo)
{
    SmallDisk disk(GetParam());
    if (!disk.mounted) GTEST_SKIP() << disk.why;
    writeSettings("[Settings]\nWhole Load Limit=1000\nInsert Mode=1\n");
    const std::string file = disk.dir + "/file.bin";
    std::vector<uint8_t> bytes = patternBytes(1200000, 6);
    writeBytes(file, bytes);
    EXPECT_EQ(runScript("key Ins\nkey F2\n", file), 0) << output;
    EXPECT_EQ(output, "VANtrel Save File: Not enough room on the disk to save " + file +
                          ".\\n1200001 more bytes are needed.\n");
    EXPECT_TRUE(readFile(file) == bytes);
    for (const auto& entry : std::filesystem::directory_iterator(disk.dir))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "left behind: " << entry.path();
}

// A file read as needed, saved in place on a disk without a free block: the
// journal cannot be written, so nothing of the file is, and the message says
// how much room the save needs; once there is room the same save goes through.
TEST_P(SmallDiskTest, InPlaceSaveOfAFileReadAsNeededOnAFullDisk)
{
    SmallDisk disk(GetParam());
    if (!disk.mounted) GTEST_SKIP() << disk.why;
    writeSettings("[Settings]\nWhole Load Limit=1000\nInsert Mode=0\n");
    const std::string file = disk.dir + "/file.bin";
    std::vector<uint8_t> bytes = patternBytes(600000, 7);
    writeBytes(file, bytes);
    // Each filler's own blocks of addresses take some of the room: fill again.
    for (int i = 0; i < 4 && disk.freeBytes() > 0; ++i)
        writeBytes(disk.dir + "/filler" + std::to_string(i) + ".bin", std::vector<uint8_t>(disk.freeBytes(), 0x55));
    ASSERT_EQ(disk.freeBytes(), 0u);

    EXPECT_EQ(runScript("type ff\nkey F2\n", file), 0) << output;
    EXPECT_EQ(output.rfind("VANtrel Save File: Not enough room on the disk to save " + file + ".\\n", 0), 0u)
        << output;
    EXPECT_NE(output.find(" more bytes are needed."), std::string::npos) << output;
    EXPECT_TRUE(readFile(file) == bytes);
    for (const auto& entry : std::filesystem::directory_iterator(disk.dir))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "left behind: " << entry.path();

    for (int i = 0; i < 4; ++i) std::filesystem::remove(disk.dir + "/filler" + std::to_string(i) + ".bin");
    EXPECT_EQ(runScript("type ff\nkey F2\n", file), 0) << output;
    EXPECT_EQ(output, "");
    bytes[0] = 0xff;
    EXPECT_TRUE(readFile(file) == bytes);
}
