// Files between memory and disk on POSIX systems: reading a file whole or by
// offset, replacing a file so that a failure leaves the old one whole, and
// writing one in place.
#include "core/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <csetjmp>
#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/uio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "core/document.h"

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

// Writes left before the injected failure; negative: none is injected.
int64_t writesBeforeFailure = -1;

// True when the injected failure is due (err then says the disk is full).
bool injectedFailure(int& err)
{
    if (writesBeforeFailure < 0) return false;
    if (writesBeforeFailure == 0) {
        err = ENOSPC;
        return true;
    }
    --writesBeforeFailure;
    return false;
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
            if (injectedFailure(err)) {
                result = SpliceResult::Failed;
                break;
            }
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
        if (injectedFailure(err)) return false;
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

// Writes n bytes at offset `at` with pwrite, going on after partial writes.
bool writeAllAt(int fd, const uint8_t* p, size_t n, off_t at, int& err)
{
    while (n > 0) {
        if (injectedFailure(err)) return false;
        ssize_t w = ::pwrite(fd, p, n, at);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            err = w < 0 ? errno : ENOSPC;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
        at += w;
    }
    return true;
}

// Reads n bytes from offset 0; false on an error or a file shorter than n.
bool readAllAt(int fd, uint8_t* p, size_t n, int& err)
{
    off_t at = 0;
    while (n > 0) {
        ssize_t r = ::pread(fd, p, n, at);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            err = r < 0 ? errno : EIO;
            return false;
        }
        p += r;
        n -= static_cast<size_t>(r);
        at += r;
    }
    return true;
}

// Copies n bytes of the file `from` at offset `at` to offset `to` of fd,
// where fd's position is: by the system when both offsets lie alike in their
// pages (it may share the file's blocks, and copies whole pages), through a
// buffer otherwise (the system's copy of pages that do not line up is slower
// than a buffer's two).
bool copyFileRange(int fd, int from, uint64_t at, uint64_t to, uint64_t n, int& err)
{
    loff_t in = loff_t(at);
    bool systemCopy = at % 4096 == to % 4096;
    while (n > 0 && systemCopy) {
        if (injectedFailure(err)) return false;
        const size_t want = n < (uint64_t(1) << 30) ? size_t(n) : size_t(1) << 30;
        ssize_t c = ::copy_file_range(from, &in, fd, nullptr, want, 0);
        if (c < 0 && errno == EINTR) continue;
        if (c < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                      errno == EBADF)) {
            systemCopy = false;
            break;
        }
        if (c < 0) {
            err = errno;
            return false;
        }
        if (c == 0) {
            err = EIO;  // the file is shorter than when it was opened
            return false;
        }
        n -= uint64_t(c);
    }
    std::vector<uint8_t> buffer;
    while (n > 0) {
        const size_t want = n < (uint64_t(4) << 20) ? size_t(n) : size_t(4) << 20;
        if (buffer.size() < want) buffer.resize(want);
        ssize_t r = ::pread(from, buffer.data(), want, in);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            err = r < 0 ? errno : EIO;
            return false;
        }
        if (!writeAll(fd, buffer.data(), size_t(r), err)) return false;
        in += r;
        n -= uint64_t(r);
    }
    return true;
}

// Writes the content at the end of what fd holds, segment by segment,
// telling its progress every few megabytes. Cancelled: the user stopped it.
bool writeContent(int fd, SaveContent& content, int& err, bool& cancelled)
{
    cancelled = false;
    SaveSegment segment;
    uint64_t written = 0, told = 0;
    const uint64_t step = uint64_t(16) << 20;
    // The disk is set to write what is written every step, while the rest is
    // copied, so that the closing fsync has little left to wait for.
    const off_t base = ::lseek(fd, 0, SEEK_CUR);
    bool startWriteback = base >= 0;
    uint64_t handedOver = 0;
    while (content.next(content.context, segment)) {
        for (uint64_t done = 0; done < segment.length;) {
            // Large segments go out in parts, so that progress is told and a cancel heard.
            const uint64_t part = std::min<uint64_t>(segment.length - done, step * 2);
            const bool ok = segment.bytes ? writeAll(fd, segment.bytes + done, size_t(part), err)
                                          : copyFileRange(fd, int(segment.file), segment.fileOffset + done,
                                                          written, part, err);
            if (!ok) return false;
            done += part;
            written += part;
            if (startWriteback && written - handedOver >= step) {
                startWriteback = ::sync_file_range(fd, base + off_t(handedOver), off_t(written - handedOver),
                                                   SYNC_FILE_RANGE_WRITE) == 0;
                handedOver = written;
            }
            if (content.progress && written - told >= step) {
                told = written;
                if (!content.progress(content.context, written)) {
                    cancelled = true;
                    return false;
                }
            }
        }
    }
    if (written != content.length) {
        if (!err) err = EIO;
        return false;
    }
    return true;
}

// Makes sure a regular file of st can hold n bytes before any is written:
// room is reserved where the file system can; where it cannot, the blocks the
// file still needs, with a margin for the file system's own indirect blocks,
// are compared with the free space it reports.
bool reserveRoom(int fd, const struct stat& st, uint64_t n, int& err)
{
    if (n == 0) return true;
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(n)) == 0) return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS) {
        err = errno;
        // A reservation that failed may hold part of the room past the end: give it back.
        int released = ::ftruncate(fd, st.st_size);
        (void)released;
        return false;
    }
    struct statvfs fs;
    if (::fstatvfs(fd, &fs) != 0 || fs.f_frsize == 0) return true;  // nothing to compare with
    const uint64_t block = fs.f_frsize;
    const uint64_t wanted = (uint64_t(n) + block - 1) / block * block;
    const uint64_t held = uint64_t(st.st_blocks) * 512;
    if (wanted <= held) return true;
    const uint64_t growth = wanted - held;
    const uint64_t needed = growth + growth / 128 + 4 * block;
    if (needed <= uint64_t(fs.f_bavail) * block) return true;
    err = ENOSPC;
    return false;
}

// Writes the content over a file that cannot be replaced by a rename: a
// device, a file with several names, a file in a folder that refuses new
// files, or a file whose temporary copy did not fit on the disk. A regular
// file first gets room for the new bytes, and the old bytes that will be
// overwritten are kept, so that a write failing anyway puts back the old
// content and length before the error is reported. Anything but a regular
// file or a device is refused (Open), and nothing here waits for another program.
WriteFailure writeInPlace(const std::string& target, SaveContent& content, int& err)
{
    const uint64_t n = content.length;
    // Read and write: the old bytes are read back before they are overwritten.
    int fd = ::open(target.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EPERM)) {
        // A device may be open to writing only; a regular file the user may
        // not read cannot be put back after a failure and is refused.
        fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat st;
        if (fd >= 0 && (::fstat(fd, &st) != 0 || S_ISREG(st.st_mode))) {
            ::close(fd);
            fd = -1;
            errno = EACCES;
        }
    }
    if (fd < 0) {
        err = errno;
        return WriteFailure::Open;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))) {
        ::close(fd);
        err = ENXIO;
        return WriteFailure::Open;
    }
    bool cancelled = false;
    if (!S_ISREG(st.st_mode)) {
        // A device is written as any program would, waiting while it is busy.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        bool ok = writeContent(fd, content, err, cancelled);
        if (::close(fd) != 0 && ok) {
            err = errno;
            ok = false;
        }
        return ok ? WriteFailure::None : cancelled ? WriteFailure::Cancelled : WriteFailure::Write;
    }

    const off_t oldLength = st.st_size;
    const uint64_t kept = uint64_t(oldLength) < n ? uint64_t(oldLength) : n;
    uint8_t* old = kept ? static_cast<uint8_t*>(std::malloc(size_t(kept))) : nullptr;
    bool ok = true;
    if (kept && !old) {
        err = ENOMEM;
        ok = false;
    }
    ok = ok && (kept == 0 || readAllAt(fd, old, size_t(kept), err));
    ok = ok && reserveRoom(fd, st, n, err);
    if (!ok) {
        std::free(old);
        ::close(fd);
        return WriteFailure::Write;
    }

    ok = writeContent(fd, content, err, cancelled);
    if (ok && ::ftruncate(fd, static_cast<off_t>(n)) != 0) {
        err = errno;
        ok = false;
    }
    if (ok && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        // Put the old content and length back; the first error is the one reported.
        int ignored = 0;
        const int64_t pending = writesBeforeFailure;
        writesBeforeFailure = -1;
        writeAllAt(fd, old, size_t(kept), 0, ignored);
        if (::ftruncate(fd, oldLength) == 0) ::fsync(fd);
        writesBeforeFailure = pending;
    }
    std::free(old);
    if (::close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    return ok ? WriteFailure::None : cancelled ? WriteFailure::Cancelled : WriteFailure::Write;
}

// The file a path names once symbolic links are followed, also when the last
// link names a file that does not exist yet (that file is then created).
// False for a loop of links or a link that cannot be read.
bool followLinks(const std::string& path, std::string& target)
{
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t len = ::readlink(target.c_str(), link.data(), link.size());
        if (len < 0 || size_t(len) >= link.size()) return false;
        link.resize(static_cast<size_t>(len));
        size_t slash = target.find_last_of('/');
        if (link.empty() || link[0] == '/' || slash == std::string::npos) target = link;
        else target = target.substr(0, slash + 1) + link;
    }
    return false;
}

// No room for a temporary copy: the save may still fit in place.
bool outOfRoom(int err) { return err == ENOSPC || err == EDQUOT; }

FileIdentity identityOf(const struct stat& st)
{
    FileIdentity id;
    id.length = uint64_t(st.st_size);
    id.modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.inode = uint64_t(st.st_ino);
    id.device = uint64_t(st.st_dev);
    return id;
}

}  // namespace

// A symbolic link is followed so that the file it names is written, not the link.
WriteFailure replaceFileWith(const std::string& path, SaveContent& content, bool inPlaceAllowed, int& err,
                             uint64_t& needed)
{
    err = 0;
    needed = 0;
    const uint64_t n = content.length;
    std::string target;
    if (!followLinks(path, target)) {
        err = ELOOP;
        return WriteFailure::Open;
    }

    struct stat st;
    bool exists = ::stat(target.c_str(), &st) == 0;
    // A file with several names (hard links) is written in place, so that
    // every name sees the saved bytes, as they would after a plain rewrite.
    if (exists && S_ISREG(st.st_mode) && st.st_nlink > 1) {
        if (::access(target.c_str(), W_OK) != 0) {
            err = errno;
            return WriteFailure::Open;
        }
        if (!inPlaceAllowed) {
            err = EMLINK;
            return WriteFailure::Write;
        }
        return writeInPlace(target, content, err);
    }
    if (exists && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            err = EISDIR;
            return WriteFailure::Open;
        }
        return writeInPlace(target, content, err);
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

    // Where the copy cannot be written in place instead, a disk without room
    // for it is found before a byte is written.
    struct statvfs fs;
    if (!inPlaceAllowed && ::statvfs(dir.c_str(), &fs) == 0 && fs.f_frsize != 0 &&
        uint64_t(fs.f_bavail) * fs.f_frsize < n + (uint64_t(64) << 10)) {
        needed = n;
        return WriteFailure::NoRoom;
    }

    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        // A folder the user may not add files to can still hold a file the
        // user may write, and a full disk may still hold the file rewritten
        // in place: that file is then written in place.
        if (inPlaceAllowed && exists && (err == EACCES || err == EPERM || outOfRoom(err)))
            return writeInPlace(target, content, err);
        if (outOfRoom(err)) {
            needed = n;
            return WriteFailure::NoRoom;
        }
        return WriteFailure::Open;
    }
    ::fchmod(fd, mode);
    if (exists && ::geteuid() == 0 && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
        // Root saving someone else's file: it keeps root as owner when this fails.
    }

    bool cancelled = false;
    bool ok = writeContent(fd, content, err, cancelled);
    if (ok && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    bool written = ok;
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        if (cancelled) return WriteFailure::Cancelled;
        if (!written && outOfRoom(err)) {
            // The copy did not fit beside the old file; the space it took is
            // free again, and the content is written in place from its start.
            if (inPlaceAllowed && exists && content.restart) {
                content.restart(content.context);
                return writeInPlace(target, content, err);
            }
            needed = n;
            return WriteFailure::NoRoom;
        }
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

ReadFailure readWholeFile(const std::string& path, uint64_t limit, uint8_t*& block, uint64_t& size,
                          uint64_t& capacity)
{
    // O_NONBLOCK keeps a named pipe from hanging the editor; it is refused below.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return ReadFailure::Open;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadFailure::Open;
    }
    uint64_t length = static_cast<uint64_t>(st.st_size);
    if (length > limit) {
        ::close(fd);
        return ReadFailure::TooLarge;
    }
    uint64_t n = length == 0 ? 1 : length;
    uint64_t cap = capacityFor(n);
    uint8_t* loaded = allocateForLoad(cap);
    if (!loaded) {
        ::close(fd);
        return ReadFailure::Memory;
    }
    uint64_t got = 0;
    bool readError = false;
    while (got < length) {
        uint64_t want = length - got;
        if (want > (uint64_t(1) << 30)) want = uint64_t(1) << 30;
        ssize_t r = ::read(fd, loaded + got, size_t(want));
        if (r < 0) {
            if (errno == EINTR) continue;
            readError = true;
            break;
        }
        if (r == 0) break;  // the file shrank while being read
        got += static_cast<uint64_t>(r);
    }
    ::close(fd);
    if (readError) {
        std::free(loaded);
        return ReadFailure::Read;
    }
    // Bytes the file did not supply (an empty file, a file that shrank) read as 0.
    std::memset(loaded + got, 0, size_t(n - got));
    block = loaded;
    size = n;
    capacity = cap;
    return ReadFailure::None;
}

bool regularFileLength(const std::string& path, uint64_t& length)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    length = uint64_t(st.st_size);
    return true;
}

bool openFileForReading(const std::string& path, intptr_t& handle, FileIdentity& identity)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    handle = fd;
    identity = identityOf(st);
    return true;
}

int64_t readFileAt(intptr_t handle, uint64_t offset, uint8_t* out, size_t n)
{
    for (;;) {
        ssize_t r = ::pread(int(handle), out, n, off_t(offset));
        if (r < 0 && errno == EINTR) continue;
        return r;
    }
}

uint64_t holeAt(intptr_t handle, uint64_t offset, uint64_t& dataEnd)
{
    dataEnd = offset;
    const int fd = int(handle);
    const off_t data = ::lseek(fd, off_t(offset), SEEK_DATA);
    if (data < 0) {
        // No data from offset on: a hole up to the end of the file.
        struct stat st;
        if (errno != ENXIO || ::fstat(fd, &st) != 0 || uint64_t(st.st_size) <= offset) return 0;
        return uint64_t(st.st_size) - offset;
    }
    if (uint64_t(data) > offset) return uint64_t(data) - offset;
    const off_t hole = ::lseek(fd, off_t(offset), SEEK_HOLE);
    if (hole > off_t(offset)) dataEnd = uint64_t(hole);
    return 0;
}

void closeFileHandle(intptr_t handle)
{
    if (handle >= 0) ::close(int(handle));
}

bool mapFileView(intptr_t handle, uint64_t offset, uint64_t n, FileView& view)
{
    view = FileView{};
    const uint64_t page = uint64_t(::sysconf(_SC_PAGESIZE));
    const uint64_t start = offset - offset % page;
    if (n == 0 || n > (uint64_t(1) << 40)) return false;
    void* base = ::mmap(nullptr, size_t(offset - start + n), PROT_READ, MAP_SHARED, int(handle), off_t(start));
    if (base == MAP_FAILED) return false;
    view.base = base;
    view.length = size_t(offset - start + n);
    view.bytes = static_cast<const uint8_t*>(base) + (offset - start);
    return true;
}

void unmapFileView(FileView& view)
{
    if (view.base) ::munmap(view.base, view.length);
    view = FileView{};
}

namespace {

// Where a scan of mapped bytes on this thread goes back to when one of them
// cannot be read: the system signals SIGBUS for a page past a cut file's end.
thread_local sigjmp_buf* mappedScanExit = nullptr;
struct sigaction busActionBefore;

void onBusError(int signal, siginfo_t* info, void*)
{
    if (sigjmp_buf* exit = mappedScanExit) {
        mappedScanExit = nullptr;
        siglongjmp(*exit, 1);
    }
    // Not a scan's: the handler from before takes it (the faulting access
    // runs again and signals again; a signal sent by a program is raised again).
    ::sigaction(SIGBUS, &busActionBefore, nullptr);
    if (info->si_code <= 0) ::raise(signal);
}

}  // namespace

bool scanMappedBytes(void (*scan)(void*), void* context)
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &busActionBefore);
    });
    sigjmp_buf exit;
    if (sigsetjmp(exit, 1) != 0) return false;
    mappedScanExit = &exit;
    scan(context);
    mappedScanExit = nullptr;
    return true;
}

bool identityOfPath(const std::string& path, FileIdentity& identity)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    identity = identityOf(st);
    return true;
}

bool identityOfHandle(intptr_t handle, FileIdentity& identity)
{
    struct stat st;
    if (::fstat(int(handle), &st) != 0) return false;
    identity = identityOf(st);
    return true;
}

bool openFileForUpdate(const std::string& path, intptr_t& handle, int& err)
{
    int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
        errno = ENXIO;
    }
    if (fd < 0) {
        err = errno;
        return false;
    }
    handle = fd;
    return true;
}

bool writeFileAt(intptr_t handle, uint64_t offset, const uint8_t* p, size_t n, int& err)
{
    return writeAllAt(int(handle), p, n, off_t(offset), err);
}

bool syncFile(intptr_t handle, int& err)
{
    if (::fsync(int(handle)) == 0) return true;
    err = errno;
    return false;
}

bool createNewFile(const std::string& path, intptr_t& handle, int& err)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        err = errno;
        return false;
    }
    handle = fd;
    return true;
}

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

void syncFolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

bool freeSpaceFor(const std::string& path, uint64_t& bytes)
{
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    struct statvfs fs;
    if (::statvfs(dir.c_str(), &fs) != 0 || fs.f_frsize == 0) return false;
    bytes = uint64_t(fs.f_bavail) * fs.f_frsize;
    return true;
}

std::string resolvedPath(const std::string& path)
{
    std::string target;
    return followLinks(path, target) ? target : path;
}

void injectWriteFailure(int64_t writes) { writesBeforeFailure = writes; }

int diskFullError() { return ENOSPC; }

namespace {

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

int win32ErrorOf(int err)
{
    for (const ErrnoRow& row : kErrnoToWin32)
        if (row.err == err) return row.win32;
    return 0;
}

