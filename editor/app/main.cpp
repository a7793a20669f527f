// vantrel: the hex editor with the Qt window. `vantrel --batch SCRIPT FILE`
// hands over to vantrel-batch, the same editor on the headless backend.
#include <QApplication>
#include <QIcon>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell.h"

namespace {

// The directory of our own executable, so vantrel-batch is found next to it
// whatever the current directory or PATH.
std::string ownDirectory() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::string();
    std::string path(buffer, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

int runBatch(int argc, char** argv) {
    const std::string dir = ownDirectory();
    if (dir.empty()) {
        std::fprintf(stderr, "vantrel: cannot find the directory of the program\n");
        return 1;
    }
    const std::string batch = dir + "/vantrel-batch";
    std::vector<char*> args;
    args.push_back(const_cast<char*>("vantrel-batch"));
    for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    // The arguments go to the program as they are, never through a shell.
    execv(batch.c_str(), args.data());
    std::fprintf(stderr, "vantrel: cannot start %s: %s\n", batch.c_str(), std::strerror(errno));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--batch") == 0) return runBatch(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VANtrel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vantrel/vantrel.png")));

    // The command line is one text, as Windows hands it over: the
    // words are joined again, so an unquoted path with spaces still opens.
    std::string argument;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) argument += ' ';
        argument += argv[i];
    }
    return editorMain(argument);
}
