// The window on POSIX systems: a save refused by the file's and folder's permissions.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/file_reader.h"
#include "shell.h"
#include "shell_fixture.h"

// Root writes through a folder's permissions: the user is played by a child
// process with an ordinary user's rights, and reports what it saw by its exit
// status.
TEST_F(ShellTest, FailedSaveOnCloseKeepsTheWindow)
{
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        std::string sub = folder + "/sub";
        if (mkdir(sub.c_str(), 0755) != 0) _exit(3);
        // A file its user may write is saved in place whatever its folder allows.
        std::string file = writeFile("sub/f.bin", {1});
        if (chmod(file.c_str(), 0444) != 0) _exit(3);
        bool closed = true, open = false;
        size_t messages = 0;
        run(file, [&] {
            typeText("22");
            chmod(sub.c_str(), 0500);
            queueMessageAnswer(AnswerYes);
            closed = closeWindow();
            chmod(sub.c_str(), 0755);
            open = headlessWindowExists();
            messages = recordedMessages().size();
        });
        if (closed || !open || messages < 2) {
            std::fprintf(stderr, "closed %d, window open %d, %zu messages\n", closed, open, messages);
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // 1: the window closed or said too little; 2: no ordinary user's rights; 3: no fixture.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Another program put a named pipe in the file's place after it was loaded:
// F2 is refused at once. Should the save wait for a reader, a watchdog opens
// the pipe's reading end after a minute, so that the test fails, not hangs.
TEST_F(ShellTest, SaveOntoAFileReplacedByAPipeIsRefusedAtOnce)
{
    std::string path = writeFile("s.bin", {1, 2});
    std::mutex lock;
    std::condition_variable saved;
    bool done = false;
    bool rescued = false;
    run(path, [&] {
        EXPECT_EQ(::unlink(path.c_str()), 0);
        EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> held(lock);
            if (saved.wait_for(held, std::chrono::seconds(60), [&] { return done; })) return;
            rescued = true;
            int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
            saved.wait(held, [&] { return done; });
            if (reader >= 0) ::close(reader);
        });
        typeText("aa");
        pressKey(KeyF2);
        {
            std::lock_guard<std::mutex> held(lock);
            done = true;
        }
        saved.notify_all();
        watchdog.join();
        EXPECT_FALSE(rescued) << "the save waited for a reader of the pipe";
        ASSERT_EQ(recordedMessages().size(), 1u);
        EXPECT_EQ(recordedMessages()[0].caption, "VANtrel Save File");
        EXPECT_EQ(recordedMessages()[0].text, "Unable to open " + path + "!");
        EXPECT_TRUE(editorDocument.modified);
    });
    struct stat st;
    EXPECT_TRUE(::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
}

// Another program cuts a file read as needed: the user is told once, the
// edits stay, and a save asks first (No leaves the file as the other program left it).
TEST_F(ShellTest, FileChangedByAnotherProgramIsToldAndSavingAsks)
{
    writeSettings("[Settings]\nWhole Load Limit=100\nInsert Mode=0\n");
    const std::string path = writeFile("cut.bin", std::vector<uint8_t>(4096, 0x33));
    setFileCacheShape(16, 2);  // the file is not all in the cache when it is cut
    run(path, [&] {
        ASSERT_NE(editorDocument.file, nullptr);
        typeText("44");
        ASSERT_EQ(::truncate(path.c_str(), 100), 0);
        pressKey(KeyEnd, ModCtrl);
        ASSERT_GE(recordedMessages().size(), 1u);
        EXPECT_EQ(recordedMessages().back().text,
                  "File " + path + " was changed by another program since it was opened.\n"
                  "Bytes it no longer holds are shown as zeros; your changes are kept.");
        pressKey(KeyHome, ModCtrl);
        const size_t told = recordedMessages().size();
        EXPECT_EQ(byteAt(editorDocument, 0), 0x44);

        queueMessageAnswer(AnswerNo);
        pressKey(KeyF2);
        ASSERT_EQ(recordedMessages().size(), told + 1) << "told once, then the question";
        EXPECT_EQ(recordedMessages().back().caption, "VANtrel Save File");
        EXPECT_EQ(recordedMessages().back().buttons, ButtonsYesNo);
        EXPECT_EQ(readFile(path).size(), 100u);
        EXPECT_TRUE(editorDocument.modified);

        queueMessageAnswer(AnswerYes);
        pressKey(KeyF2);
        std::vector<uint8_t> expected(4096, 0);
        std::fill(expected.begin(), expected.begin() + 100, 0x33);
        expected[0] = 0x44;
        EXPECT_TRUE(readFile(path) == expected);
        EXPECT_FALSE(editorDocument.modified);
    });
    setFileCacheShape(64 * 1024, 64);
}

// Another program cuts a file read as needed before a search scans it: the
// bytes it no longer holds are searched as the zeros they read as, and the
// user is told, whether the cut lies inside the first page or pages before
// the end (the pages past it cannot be read at all where the file is mapped).
TEST_F(ShellTest, SearchOfAFileCutByAnotherProgramSeesZerosThere)
{
    writeSettings("[Settings]\nWhole Load Limit=100\n");
    auto find = [](const std::string& text, int format) {
        queueDialogActions("Find", {{ActionSetText, 101, text}, {ActionCheck, 103, ""}, {ActionCheck, 106, ""},
                                    {ActionCheck, 110, ""}, {ActionCheck, format, ""}, {ActionCheck, 515, ""},
                                    {ActionUncheck, 122, ""}, {ActionClick, 1, ""}});
        pressKey('S', ModAlt);
    };
    struct Case { const char* name; size_t cutTo; };
    const Case cases[] = {{"inside the first page", 100}, {"pages before the end", 20000}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(64 * 1024, 0x33);
        bytes[60000] = 'Q';
        bytes[60001] = 'Q';
        const std::string path = writeFile("cut.bin", bytes);
        clearRecords();
        run(path, [&] {
            ASSERT_NE(editorDocument.file, nullptr) << c.name;
            ASSERT_EQ(::truncate(path.c_str(), off_t(c.cutTo)), 0) << c.name;
            find("QQ", 121);
            ASSERT_EQ(recordedMessages().size(), 2u) << c.name;
            EXPECT_EQ(recordedMessages()[0].text, "Not Found!") << c.name;
            EXPECT_EQ(recordedMessages()[1].text,
                      "File " + path + " was changed by another program since it was opened.\n"
                      "Bytes it no longer holds are shown as zeros; your changes are kept.")
                << c.name;
            find("3300", 120);
            EXPECT_EQ(editorView.cursorOffset, c.cutTo - 1) << c.name;
            EXPECT_EQ(recordedMessages().size(), 2u) << c.name;
        });
    }
}
