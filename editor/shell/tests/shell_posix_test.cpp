// The window on POSIX systems: a save refused by the folder's permissions.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell.h"
#include "shell_fixture.h"

TEST_F(ShellTest, FailedSaveOnCloseKeepsTheWindow)
{
    ASSERT_EQ(mkdir((folder + "/sub").c_str(), 0755), 0);
    std::string sub = folder + "/sub";
    std::string file = writeFile("sub/f.bin", {1});
    run(file, [&] {
        typeText("22");
        chmod(sub.c_str(), 0500);
        queueMessageAnswer(AnswerYes);
        bool closed = closeWindow();
        chmod(sub.c_str(), 0755);
        if (geteuid() == 0) return; // root writes anyway
        EXPECT_FALSE(closed);
        EXPECT_TRUE(headlessWindowExists());
        EXPECT_GE(recordedMessages().size(), 2u);
    });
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
