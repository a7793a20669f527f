#include "core/document.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/files.h"
#include "core/paths.h"

namespace {

std::string formatWithPath(const char* format, const std::string& path)
{
    int n = std::snprintf(nullptr, 0, format, path.c_str());
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    std::snprintf(out.data(), out.size() + 1, format, path.c_str());
    return out;
}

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
    doc.capacity = cap;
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
    uint8_t* block = nullptr;
    uint32_t n = 0;
    uint32_t cap = 0;
    switch (readWholeFile(path, block, n, cap)) {
    case ReadFailure::None:
        break;
    case ReadFailure::Open:
    case ReadFailure::Read:
        notice = unableToOpenNotice(path, caption);
        return false;
    case ReadFailure::TooLarge:
        notice = makeNotice(formatWithPath("File %s is too large!\nFiles of 2 GB or more cannot be opened.",
                                           path),
                            caption, NoticeIcon::Warning, NoticeBeep::Exclamation, false);
        return false;
    case ReadFailure::Memory:
        notice = makeNotice(formatWithPath("Not enough memory to open %s!", path), "VANtrel Open File",
                            NoticeIcon::Warning, NoticeBeep::Exclamation, true);
        return false;
    }

    std::free(doc.data);
    doc.data = block;
    doc.size = n;
    doc.capacity = cap;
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
    return saveWhole(doc, path, notice, [](int err) { return showFileError(win32ErrorOf(err)); });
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
        notice = showFileError(win32ErrorOf(err));
        return false;
    }
    return false;
}

Notice saveQuestion(const std::string& path, const char* caption)
{
    return makeNotice(formatWithPath("File %s has been modified!\nDo you wish to save?", path), caption,
                      NoticeIcon::Question, NoticeBeep::None, true);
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

std::string fileNameOf(const std::string& path)
{
    size_t slash = path.find_last_of(kPathSeparators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
