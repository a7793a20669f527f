// The vantrel executable's own duties: --batch hands over to vantrel-batch,
// found next to vantrel, with the arguments untouched.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the program with its arguments (no shell), returns the exit status and
// what it printed on standard output.
int run(const std::vector<std::string>& args, std::string& output) {
    // The child's standard output becomes the pipe's write end.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        // The child closes both original ends after dup2 so that only its standard output keeps
        // the pipe open.
        close(pipeFds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // No PATH search, so args[0] must be a path; 127 reports that the program could not be
        // started.
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent drops its write end first, or read would never see end of file.
    close(pipeFds[1]);
    output.clear();
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // -1 when the pipe fails or the child did not exit normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One directory per process, removed with its contents on destruction; VANTREL_INI points inside
// it so a run never reads or writes the user's settings file.
struct Folder {
    fs::path dir = fs::temp_directory_path() / ("vantrel_app_" + std::to_string(::getpid()));
    Folder() {
        fs::create_directories(dir);
        setenv("VANTREL_INI", (dir / "VANtrel.ini").c_str(), 1);
    }
    ~Folder() { fs::remove_all(dir); }
    // Returns the full path of the file written, for passing on the command line.
    fs::path write(const char* name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    std::string read(const char* name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

} // namespace

// The script must leave the 64-byte file with 0x18 at offset 0x1c and every other byte zero.
TEST(VantrelMain, BatchPatchesAHeaderByteThroughVantrelBatch) {
    Folder f;
    // The script's file name contains a space and a quote.
    f.write("image.bmp", std::string(64, '\0'));
    // A file name with a space and a quote reaches the batch editor as one argument.
    const fs::path script = f.write("patch it's.txt",
                                    "dialog Goto text 102 1c\n"
                                    "dialog Goto check 105\n"
                                    "dialog Goto ok\n"
                                    "key Alt+G\n"
                                    "type 18\n"
                                    "key F2\n"
                                    "close\n");
    std::string out;
    EXPECT_EQ(run({VANTREL_EXE, "--batch", script.string(), (f.dir / "image.bmp").string()}, out), 0) << out;
    std::string expected(64, '\0');
    expected[0x1c] = 0x18;
    EXPECT_EQ(f.read("image.bmp"), expected);
}

// A message box in batch mode is printed on standard output, its line break as a literal backslash
// and n; a failed Goto still exits 0.
TEST(VantrelMain, BatchPrintsMessageBoxesAndRefusesABadScript) {
    Folder f;
    const fs::path file = f.write("small.bin", std::string(16, 'x'));
    const fs::path far = f.write("far.txt",
                                 "dialog Goto text 102 100\n"
                                 "dialog Goto ok\n"
                                 "key Alt+G\n"
                                 "close\n");
    std::string out;
    EXPECT_EQ(run({VANTREL_EXE, "--batch", far.string(), file.string()}, out), 0);
    EXPECT_EQ(out, "VANTrel Goto Offset: Goto Index is not within\\nthe size of the file.\n");

    // An unknown script line makes the run exit 1 and leaves the file unchanged.
    const fs::path bad = f.write("bad.txt", "key Alt+G\nbogus line\n");
    EXPECT_EQ(run({VANTREL_EXE, "--batch", bad.string(), file.string()}, out), 1);
    EXPECT_EQ(f.read("small.bin"), std::string(16, 'x'));
}

// --batch without a script and a file exits 2.
TEST(VantrelMain, BatchWithoutItsArgumentsIsAUsageError) {
    std::string out;
    EXPECT_EQ(run({VANTREL_EXE, "--batch"}, out), 2);
}
