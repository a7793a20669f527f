#include "core/document.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Obtains a block for a large file with its pages mapped in one call rather
// than one fault at a time while the file is read into it; a kernel without
// the call maps them on first touch as usual.
uint8_t* allocateForLoad(uint64_t capacity)
{
    uint8_t* block = static_cast<uint8_t*>(std::malloc(capacity));
#ifdef MADV_POPULATE_WRITE
    const uint64_t page = 4096;
    if (block && capacity >= (uint64_t(64) << 20)) {
        uintptr_t first = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~uintptr_t(page - 1);
        uintptr_t last = (reinterpret_cast<uintptr_t>(block) + capacity) & ~uintptr_t(page - 1);
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
    }
#endif
    return block;
}

std::string formatWithPath(const char* format, const std::string& path)
{
    int n = std::snprintf(nullptr, 0, format, path.c_str());
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    std::snprintf(out.data(), out.size() + 1, format, path.c_str());
    return out;
}

enum class SpliceResult { Done, Failed, Unsupported };

// Hands the bytes to the kernel through a pipe (vmsplice, then splice into the
// file), which copies them into the file's pages without the cost that write(2)
// showed here on large buffers (about twice as slow). Every byte spliced has
// been copied when splice returns, so the buffer is never referenced later.
// p and n advance over what was written; Unsupported leaves the rest to write(2).
SpliceResult spliceAll(int fd, const uint8_t*& p, size_t& n, int& err)
{
    int pipefd[2];
    if (::pipe2(pipefd, O_CLOEXEC) != 0) return SpliceResult::Unsupported;
    int capacity = ::fcntl(pipefd[1], F_SETPIPE_SZ, 1 << 20);
    if (capacity <= 0) capacity = ::fcntl(pipefd[1], F_GETPIPE_SZ);
    SpliceResult result = capacity > 8192 ? SpliceResult::Done : SpliceResult::Unsupported;
    // Half the pipe: an unaligned buffer spans one page more than its length.
    size_t most = static_cast<size_t>(capacity) / 2;
    while (result == SpliceResult::Done && n > 0) {
        struct iovec iov;
        iov.iov_base = const_cast<uint8_t*>(p);
        iov.iov_len = n < most ? n : most;
        ssize_t given = ::vmsplice(pipefd[1], &iov, 1, SPLICE_F_NONBLOCK);
        if (given < 0 && errno == EINTR) continue;
        if (given <= 0) {
            result = SpliceResult::Unsupported;
            break;
        }
        size_t left = static_cast<size_t>(given);
        while (left > 0) {
            ssize_t r = ::splice(pipefd[0], nullptr, fd, nullptr, left, SPLICE_F_MOVE);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0 && (errno == EINVAL || errno == ENOSYS)) {
                result = SpliceResult::Unsupported;
                break;
            }
            if (r <= 0) {
                err = r < 0 ? errno : ENOSPC;
                result = SpliceResult::Failed;
                break;
            }
            left -= static_cast<size_t>(r);
            p += r;
            n -= static_cast<size_t>(r);
        }
    }
    ::close(pipefd[0]);
    ::close(pipefd[1]);
    return result;
}

// Writes all n bytes, going on after partial writes and interruptions.
bool writeAll(int fd, const uint8_t* p, size_t n, int& err)
{
    if (n >= (size_t(1) << 20)) {
        SpliceResult spliced = spliceAll(fd, p, n, err);
        if (spliced == SpliceResult::Failed) return false;
    }
    const size_t piece = size_t(64) << 20;
    while (n > 0) {
        size_t chunk = n < piece ? n : piece;
        ssize_t w = ::write(fd, p, chunk);
        if (w < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        if (w == 0) {
            err = ENOSPC;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Writes n bytes over a file that cannot be replaced by a rename: a device, a
// file with several names, or a file in a folder that refuses new files.
// A regular file first gets room for all n bytes (without changing it), so a
// full disk stops the save before a byte is overwritten; it is then written
// from the start, cut to n bytes and flushed.
WriteFailure writeInPlace(const std::string& target, const uint8_t* p, size_t n, int& err)
{
    int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return WriteFailure::Open;
    }
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    bool ok = true;
    if (regular && n > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(n)) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        err = errno;
        ok = false;
    }
    ok = ok && writeAll(fd, p, n, err);
    if (ok && regular && ::ftruncate(fd, static_cast<off_t>(n)) != 0) {
        err = errno;
        ok = false;
    }
    if (ok && regular && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    return ok ? WriteFailure::None : WriteFailure::Write;
}

}  // namespace

// A symbolic link is followed so that the file it names is replaced, not the link.
WriteFailure replaceFile(const std::string& path, const uint8_t* p, size_t n, int& err)
{
    err = 0;
    std::string target = path;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }

    bool exists = ::stat(target.c_str(), &st) == 0;
    // A file with several names (hard links) is written in place, so that
    // every name sees the saved bytes, as they would after a plain rewrite.
    if (exists && S_ISREG(st.st_mode) && st.st_nlink > 1) {
        if (::access(target.c_str(), W_OK) != 0) {
            err = errno;
            return WriteFailure::Open;
        }
        return writeInPlace(target, p, n, err);
    }
    if (exists && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            err = EISDIR;
            return WriteFailure::Open;
        }
        return writeInPlace(target, p, n, err);
    }

    // A file the user may not write stays as it is, although its directory
    // would let a rename replace it.
    if (exists && ::access(target.c_str(), W_OK) != 0) {
        err = errno;
        return WriteFailure::Open;
    }

    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    // The directory keeps its trailing slash ("/" for a file at the root).
    size_t slash = target.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string("./") : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // Short enough for any file name limit, with a leading dot to keep it out of listings.
    std::string temp = dir + "." + base.substr(0, 200) + ".XXXXXX";

    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        // A folder the user may not add files to can still hold a file the
        // user may write: that file is then written in place.
        if (exists && (err == EACCES || err == EPERM)) return writeInPlace(target, p, n, err);
        return WriteFailure::Open;
    }
    ::fchmod(fd, mode);
    if (exists && ::geteuid() == 0 && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
        // Root saving someone else's file: it keeps root as owner when this fails.
    }

    bool ok = writeAll(fd, p, n, err);
    if (ok && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return WriteFailure::Write;
    }

    // Make the rename itself durable.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return WriteFailure::None;
}

namespace {

struct FileErrorRow {
    int code;
    const char* text;
};

const FileErrorRow kFileErrors[] = {
    {5, "ACCESS DENIED!"},
    {8, "NOT ENOUGH MEMORY!"},
    {15, "INVALID DRIVE!"},
    {19, "WRITE PROTECT!"},
    {21, "DRIVE NOT READY!"},
    {25, "DRIVE SEEK ERROR!"},
    {26, "NOT A DOS DISK!"},
    {27, "SECTOR NOT FOUND!"},
    {29, "WRITE FAULT!"},
    {31, "GENERAL DRIVE FAILURE!"},
    {32, "SHARING VIOLATION!"},
    {33, "DRIVE LOCKED!"},
    {108, "DRIVE LOCKED!"},
    {34, "WRONG DISK IN DRIVE!"},
    {107, "WRONG DISK IN DRIVE!"},
    {39, "DISK FULL!"},
    {112, "DISK FULL!"},
    {51, "REMOTE DEVICE NOT READY!"},
    {55, "DRIVE DOES NOT EXIST!"},
};

struct ErrnoRow {
    int err;
    int win32;
};

const ErrnoRow kErrnoToWin32[] = {
    {EACCES, 5},  {EPERM, 5},    {ENOMEM, 8},   {ENODEV, 15},  {EROFS, 19},
    {EIO, 29},    {EBUSY, 32},   {ETXTBSY, 32}, {ENOLCK, 33},  {EDEADLK, 33},
    {ENOSPC, 112}, {EDQUOT, 112}, {ENXIO, 55},   {ENOENT, 2},   {EMFILE, 4},
    {ENFILE, 4},
};

}  // namespace

Document::~Document()
{
    std::free(data);
}

uint64_t capacityFor(uint64_t n)
{
    return (n / 1024 + 1) * 1024;
}

void releaseDocument(Document& doc)
{
    std::free(doc.data);
    doc.data = nullptr;
    doc.size = 0;
    doc.capacity = 0;
}

bool ensureCapacity(Document& doc, uint32_t n)
{
    if (doc.data && doc.capacity >= n) return true;
    uint64_t cap = capacityFor(n);
    void* grown = std::realloc(doc.data, cap);
    if (!grown) return false;
    doc.data = static_cast<uint8_t*>(grown);
    doc.capacity = static_cast<uint32_t>(cap);
    return true;
}

bool insertBytes(Document& doc, uint32_t offset, uint32_t count, const uint8_t* source)
{
    if (count == 0) return true;
    if (offset > doc.size) return false;
    uint64_t newSize = uint64_t(doc.size) + count;
    if (newSize > kMaxDocumentSize) return false;
    // Bytes taken from the document itself would move, or be freed by a growth,
    // before they are copied: take a copy of them first.
    uint8_t* copy = nullptr;
    if (doc.data && source + count > doc.data && source < doc.data + doc.capacity) {
        copy = static_cast<uint8_t*>(std::malloc(count));
        if (!copy) return false;
        std::memcpy(copy, source, count);
        source = copy;
    }
    if (!ensureCapacity(doc, static_cast<uint32_t>(newSize))) {
        std::free(copy);
        return false;
    }
    std::memmove(doc.data + offset + count, doc.data + offset, doc.size - offset);
    std::memcpy(doc.data + offset, source, count);
    doc.size = static_cast<uint32_t>(newSize);
    std::free(copy);
    return true;
}

void deleteBytes(Document& doc, uint32_t offset, uint32_t count)
{
    if (offset >= doc.size || count == 0) return;
    if (count > doc.size - offset) count = doc.size - offset;
    std::memmove(doc.data + offset, doc.data + offset + count, doc.size - offset - count);
    doc.size -= count;
    if (doc.size == 0) doc.size = 1;
}

bool newDocument(Document& doc, Notice& notice)
{
    notice = Notice{};
    void* block = std::calloc(2048, 1);
    if (!block) {
        notice = notEnoughMemoryNotice("VANtrel New File");
        return false;
    }
    std::free(doc.data);
    doc.data = static_cast<uint8_t*>(block);
    doc.size = 1024;
    doc.capacity = 2048;
    doc.modified = true;
    doc.insertMode = true;
    doc.path = kUntitledName;
    doc.title = kUntitledName;
    return true;
}

bool loadDocument(Document& doc, const std::string& path, Notice& notice)
{
    notice = Notice{};
    const char* caption = "VANtrel Load File";
    // O_NONBLOCK keeps a named pipe from hanging the editor; it is refused below.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        notice = unableToOpenNotice(path, caption);
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        notice = unableToOpenNotice(path, caption);
        return false;
    }
    uint64_t length = static_cast<uint64_t>(st.st_size);
    if (length > kMaxDocumentSize) {
        ::close(fd);
        notice = makeNotice(formatWithPath("File %s is too large!\nFiles of 2 GB or more cannot be opened.",
                                           path),
                            caption, NoticeIcon::Warning, NoticeBeep::Exclamation, false);
        return false;
    }
    uint32_t n = length == 0 ? 1 : static_cast<uint32_t>(length);
    uint64_t cap = capacityFor(n);
    uint8_t* block = allocateForLoad(cap);
    if (!block) {
        ::close(fd);
        notice = makeNotice(formatWithPath("Not enough memory to open %s!", path), "VANtrel Open File",
                            NoticeIcon::Warning, NoticeBeep::Exclamation, true);
        return false;
    }
    size_t got = 0;
    bool readError = false;
    while (got < length) {
        size_t want = length - got;
        if (want > (size_t(1) << 30)) want = size_t(1) << 30;
        ssize_t r = ::read(fd, block + got, want);
        if (r < 0) {
            if (errno == EINTR) continue;
            readError = true;
            break;
        }
        if (r == 0) break;  // the file shrank while being read
        got += static_cast<size_t>(r);
    }
    ::close(fd);
    if (readError) {
        std::free(block);
        notice = unableToOpenNotice(path, caption);
        return false;
    }
    // Bytes the file did not supply (an empty file, a file that shrank) read as 0.
    std::memset(block + got, 0, n - got);

    std::free(doc.data);
    doc.data = block;
    doc.size = n;
    doc.capacity = static_cast<uint32_t>(cap);
    doc.path = path;
    doc.modified = false;
    return true;
}

namespace {

// Writes the whole document; a write failure is told by `onWriteError`, which
// is how Save and the close-time save differ.
bool saveWhole(const Document& doc, const std::string& path, Notice& notice, Notice (*onWriteError)(int err))
{
    notice = Notice{};
    int err = 0;
    switch (replaceFile(path, doc.data, doc.size, err)) {
    case WriteFailure::None:
        return true;
    case WriteFailure::Open:
        notice = unableToOpenNotice(path, "VANtrel Save File");
        return false;
    case WriteFailure::Write:
        notice = onWriteError(err);
        return false;
    }
    return false;
}

}  // namespace

bool saveDocument(const Document& doc, const std::string& path, Notice& notice)
{
    return saveWhole(doc, path, notice, [](int err) { return showFileError(win32ErrorFromErrno(err)); });
}

bool saveOnClose(const Document& doc, const std::string& path, Notice& notice)
{
    return saveWhole(doc, path, notice, [](int) {
        return makeNotice("Error Writing File!", "VANtrel File Error", NoticeIcon::Warning, NoticeBeep::None, true);
    });
}

bool checkSaveSelection(const Document& doc, uint32_t selectionStart, uint32_t selectionEnd,
                        Notice& notice)
{
    notice = Notice{};
    if (selectionStart >= selectionEnd || selectionStart >= doc.size) {
        notice = makeNotice("No Data Selected", "VANtrel Save Selection", NoticeIcon::Warning,
                            NoticeBeep::None, true);
        return false;
    }
    return true;
}

bool saveSelection(const Document& doc, uint32_t selectionStart, uint32_t selectionEnd,
                   const std::string& path, Notice& notice)
{
    notice = Notice{};
    // Marks are not moved by deletions, so the end may lie past the last byte.
    size_t count = 0;
    if (selectionStart < doc.size && selectionStart <= selectionEnd) {
        uint32_t end = selectionEnd < doc.size ? selectionEnd : doc.size - 1;
        count = size_t(end) - selectionStart + 1;
    }
    const uint8_t* from = count ? doc.data + selectionStart : doc.data;
    int err = 0;
    switch (replaceFile(path, from, count, err)) {
    case WriteFailure::None:
        return true;
    case WriteFailure::Open:
        notice = unableToOpenNotice(path, "VANtrel Save Selection");
        return false;
    case WriteFailure::Write:
        notice = showFileError(win32ErrorFromErrno(err));
        return false;
    }
    return false;
}

Notice saveQuestion(const std::string& path, const char* caption)
{
    return makeNotice(formatWithPath("File %s has been modified!\nDo you wish to save?", path), caption,
                      NoticeIcon::Question, NoticeBeep::None, true);
}

int win32ErrorFromErrno(int err)
{
    for (const ErrnoRow& row : kErrnoToWin32)
        if (row.err == err) return row.win32;
    return 0;
}

const char* fileErrorText(int win32Code)
{
    for (const FileErrorRow& row : kFileErrors)
        if (row.code == win32Code) return row.text;
    return "FILE ERROR!  ACTION FAILED!";
}

Notice showFileError(int win32Code)
{
    return makeNotice(fileErrorText(win32Code), "VANtrel File Error", NoticeIcon::Warning,
                      NoticeBeep::None, true);
}

Notice unableToOpenNotice(const std::string& path, const char* caption)
{
    return makeNotice(formatWithPath("Unable to open %s!", path), caption, NoticeIcon::Error,
                      NoticeBeep::Default, false);
}

Notice notEnoughMemoryNotice(const char* caption)
{
    return makeNotice("Not enough memory available!", caption, NoticeIcon::Warning,
                      NoticeBeep::Exclamation, true);
}

Notice sizeLimitNotice(const char* caption)
{
    return makeNotice("The file cannot grow past 2 GiB.", caption, NoticeIcon::Warning,
                      NoticeBeep::Exclamation, true);
}

std::string fileNameOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
