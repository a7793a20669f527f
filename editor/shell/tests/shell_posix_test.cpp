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
