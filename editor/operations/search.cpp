#include "operations/search.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "core/file_reader.h"
#include "core/pieces.h"
#include "operations/system.h"
#include "operations/typed_value.h"

int64_t searchBlockBytes = int64_t(32) << 20;
bool searchMapsFiles = true;

namespace {

const char* const emptyPatternText = "Nothing to search for!";
const char* const unicodeTooLongText = "Unicode text is limited to 128 characters!";

// Text bytes as typed, translated to EBCDIC or widened to UTF-16LE.
int textPattern(const std::string& text, int option, const uint8_t* ebcdicEntry, bool stopAtUnknown,
                uint8_t* out)
{
    int n = 0;
    for (unsigned char c : text) {
        if (n >= searchPatternCapacity) break;
        if (option == SearchTextEbcdic) {
            uint8_t e = ebcdicEntry ? ebcdicEntry[c] : 0;
            if (e == 0 && stopAtUnknown) break;
            out[n++] = e;
        } else if (option == SearchTextUnicode) {
            if (n + 2 > searchPatternCapacity) break;
            out[n++] = c;
            out[n++] = 0;
        } else {
            out[n++] = c;
        }
    }
    return n;
}

int typedPattern(const std::string& text, ValueType type, bool byteSwapped, uint8_t* out)
{
    TypedValue value;
    parseTypedValue(text.c_str(), type, value);  // no number: the value 0
    applyByteOrder(value, type, byteSwapped);
    int n = valueSize(type);
    std::memcpy(out, value.bytes, size_t(n));
    return n;
}

int digitsPattern(std::string& text, DataFormat dataFormat, uint8_t* out)
{
    std::vector<uint8_t> bytes = parseBaseDigits(text, dataFormat);
    int n = std::min<int>(int(bytes.size()), searchPatternCapacity);
    if (n > 0) std::memcpy(out, bytes.data(), size_t(n));
    return n;
}

bool fold(const SearchSettings& settings)
{
    return settings.format == SearchFormatText && !settings.caseSensitive;
}

bool sameByte(uint8_t a, uint8_t b, bool folded)
{
    return folded ? foldCase(a) == foldCase(b) : a == b;
}

// The highest byte a backward candidate may cover.
int64_t backwardUpper(int64_t size, const SearchSettings& settings, uint64_t selectionEnd)
{
    int64_t upper = size - 1;
    if (settings.scope == SearchScopeSelected && int64_t(selectionEnd) < upper) upper = selectionEnd;
    return upper;
}

}  // namespace

namespace {

typedef uint8_t Bytes16 __attribute__((vector_size(16)));

Bytes16 load16(const uint8_t* p)
{
    Bytes16 v;
    std::memcpy(&v, p, 16);
    return v;
}

// One bit per lane that is not zero.
unsigned laneBits(Bytes16 v)
{
#if defined(__SSE2__)
    return unsigned(__builtin_ia32_pmovmskb128(reinterpret_cast<__attribute__((vector_size(16))) char&>(v)));
#else
    unsigned bits = 0;
    for (int k = 0; k < 16; ++k)
        if (v[k]) bits |= 1u << k;
    return bits;
#endif
}

bool matchesAt(const uint8_t* at, const uint8_t* pattern, int length, bool folded)
{
    if (!folded) return std::memcmp(at, pattern, size_t(length)) == 0;
    for (int j = 0; j < length; ++j)
        if (foldCase(at[j]) != foldCase(pattern[j])) return false;
    return true;
}

// A quick test of one pattern byte on sixteen bytes at once: equal bytes, or,
// ignoring case, equal after setting bit 5 of both when the pattern byte is a
// letter. It may let through bytes that differ (such as "@" for "`"); every
// candidate it passes is compared in full.
template <bool Folded>
struct ByteFilter {
    Bytes16 set;
    Bytes16 want;
    explicit ByteFilter(uint8_t b)
    {
        const uint8_t f = Folded ? foldCase(b) : b;
        const bool letter = Folded && f >= 'A' && f <= 'Z';
        std::memset(&set, letter ? 0x20 : 0, 16);
        std::memset(&want, letter ? f | 0x20 : f, 16);
    }
    Bytes16 test(Bytes16 v) const
    {
        if (Folded) return (v | set) == want;
        return v == want;
    }
};

// Sixteen candidates at a time: a candidate is compared in full only when its
// first and last bytes pass the filters of the pattern's first and last bytes.
template <bool Folded>
int64_t scanForward(const uint8_t* data, int64_t first, int64_t last, const uint8_t* pattern, int length)
{
    const ByteFilter<Folded> head(pattern[0]), tail(pattern[length - 1]);
    const int64_t lastOffset = length - 1;
    auto hitsAt = [&](int64_t p) {
        return head.test(load16(data + p)) & tail.test(load16(data + p + lastOffset));
    };
    auto firstMatch = [&](int64_t p, unsigned bits) -> int64_t {
        for (; bits; bits &= bits - 1) {
            int k = __builtin_ctz(bits);
            if (matchesAt(data + p + k, pattern, length, Folded)) return p + k;
        }
        return -1;
    };
    int64_t p = first;
    for (; p + 63 <= last; p += 64) {
        Bytes16 h0 = hitsAt(p), h1 = hitsAt(p + 16), h2 = hitsAt(p + 32), h3 = hitsAt(p + 48);
        if (laneBits(h0 | h1 | h2 | h3) == 0) continue;
        const Bytes16 blocks[4] = {h0, h1, h2, h3};
        for (int i = 0; i < 4; ++i) {
            int64_t m = firstMatch(p + 16 * i, laneBits(blocks[i]));
            if (m >= 0) return m;
        }
    }
    for (; p + 15 <= last; p += 16) {
        int64_t m = firstMatch(p, laneBits(hitsAt(p)));
        if (m >= 0) return m;
    }
    for (; p <= last; ++p)
        if (matchesAt(data + p, pattern, length, Folded)) return p;
    return -1;
}

// The same filters from the top down: the highest matching candidate in [low, high].
template <bool Folded>
int64_t scanBackward(const uint8_t* data, int64_t low, int64_t high, const uint8_t* pattern, int length)
{
    const ByteFilter<Folded> head(pattern[0]), tail(pattern[length - 1]);
    const int64_t lastOffset = length - 1;
    auto hitsAt = [&](int64_t p) {
        return head.test(load16(data + p)) & tail.test(load16(data + p + lastOffset));
    };
    auto lastMatch = [&](int64_t p, unsigned bits) -> int64_t {
        while (bits) {
            int k = 31 - __builtin_clz(bits);
            if (matchesAt(data + p + k, pattern, length, Folded)) return p + k;
            bits &= ~(1u << k);
        }
        return -1;
    };
    int64_t p = high;  // the candidates above p are done
    for (; p - 63 >= low; p -= 64) {
        const int64_t b = p - 63;
        Bytes16 h0 = hitsAt(b), h1 = hitsAt(b + 16), h2 = hitsAt(b + 32), h3 = hitsAt(b + 48);
        if (laneBits(h0 | h1 | h2 | h3) == 0) continue;
        const Bytes16 blocks[4] = {h0, h1, h2, h3};
        for (int i = 3; i >= 0; --i) {
            int64_t m = lastMatch(b + 16 * i, laneBits(blocks[i]));
            if (m >= 0) return m;
        }
    }
    for (; p - 15 >= low; p -= 16) {
        int64_t m = lastMatch(p - 15, laneBits(hitsAt(p - 15)));
        if (m >= 0) return m;
    }
    for (; p >= low; --p)
        if (matchesAt(data + p, pattern, length, Folded)) return p;
    return -1;
}

}  // namespace

int64_t forwardFind(const uint8_t* data, int64_t first, int64_t last, const uint8_t* pattern,
                    int length, bool folded)
{
    if (first > last) return -1;
    if (length <= 0) return first;
    if (length == 1 && !folded) {
        const void* hit = std::memchr(data + first, pattern[0], size_t(last - first + 1));
        return hit ? static_cast<const uint8_t*>(hit) - data : -1;
    }
    if (!folded) {
        // While the pattern's first byte is rare, the system's byte search
        // skips to each place it occurs; once it turns up often (more than
        // once in 64 bytes on average), the filter of sixteen candidates
        // at a time takes the rest.
        int64_t p = first, hits = 0;
        while (p <= last) {
            const void* hit = std::memchr(data + p, pattern[0], size_t(last - p + 1));
            if (!hit) return -1;
            const int64_t q = static_cast<const uint8_t*>(hit) - data;
            if (std::memcmp(data + q, pattern, size_t(length)) == 0) return q;
            p = q + 1;
            if (++hits >= 64 && (p - first) < hits * 64) return scanForward<false>(data, p, last, pattern, length);
        }
        return -1;
    }
    return scanForward<true>(data, first, last, pattern, length);
}

int64_t forwardFindSplit(const uint8_t* data, int64_t first, int64_t last, const uint8_t* pattern,
                         int length, bool folded)
{
    // A long scan is bound by memory, not by the processor: the second half
    // is scanned on a second thread, and the first half's match, if any, wins.
    if (last - first < forwardSplitBytes || length <= 0)
        return forwardFind(data, first, last, pattern, length, folded);
    const int64_t middle = first + (last - first) / 2;
    int64_t secondHalf = -1;
    std::thread helper([&] { secondHalf = forwardFind(data, middle + 1, last, pattern, length, folded); });
    const int64_t firstHalf = forwardFind(data, first, middle, pattern, length, folded);
    helper.join();
    return firstHalf >= 0 ? firstHalf : secondHalf;
}

int64_t backwardFind(const uint8_t* data, int64_t low, int64_t high, const uint8_t* pattern,
                     int length, bool folded)
{
    if (low > high) return -1;
    if (length <= 0) return high;
    if (length == 1 && !folded) {
        const uint8_t* hit = findLastByte(data + low, pattern[0], size_t(high - low + 1));
        return hit ? hit - data : -1;
    }
    if (!folded) {
        // The same from the top down, with the last occurrence of the last
        // byte: the highest candidate ending in it comes first, and a run of
        // one byte repeated is met at the candidate that matches.
        const int64_t tail = length - 1;
        int64_t p = high, hits = 0;  // candidates above p are done
        while (p >= low) {
            const uint8_t* hit = findLastByte(data + low + tail, pattern[tail], size_t(p - low + 1));
            if (!hit) return -1;
            const int64_t q = hit - data - tail;
            if (std::memcmp(data + q, pattern, size_t(length)) == 0) return q;
            p = q - 1;
            if (++hits >= 64 && (high - p) < hits * 64) return scanBackward<false>(data, low, p, pattern, length);
        }
        return -1;
    }
    return scanBackward<true>(data, low, high, pattern, length);
}

bool buildPatterns(SearchSettings& settings, const SearchContext& context, int replaceMode,
                   SearchState& state, Notice& notice)
{
    notice = Notice{};
    const char* caption = replaceMode ? "Search & Replace" : "Search";
    SearchState built = state;
    built.replaceMode = replaceMode;
    ValueType type;
    if (valueTypeForDialogId(settings.format, type)) {
        built.patternLength = typedPattern(settings.findText, type, context.byteSwapped, built.pattern);
        built.replacementLength =
            typedPattern(settings.newText, type, context.byteSwapped, built.replacement);
    } else if (settings.format == SearchFormatBaseDigits) {
        built.patternLength = digitsPattern(settings.findText, context.dataFormat, built.pattern);
        built.replacementLength = digitsPattern(settings.newText, context.dataFormat, built.replacement);
    } else {
        if (settings.textOption == SearchTextUnicode &&
            (2 * settings.findText.size() > searchPatternCapacity ||
             (replaceMode && 2 * settings.newText.size() > searchPatternCapacity))) {
            notice = makeNotice(unicodeTooLongText, caption, NoticeIcon::Warning, NoticeBeep::None, true);
            return false;
        }
        built.patternLength =
            textPattern(settings.findText, settings.textOption, context.ebcdicEntry, true, built.pattern);
        built.replacementLength = textPattern(settings.newText, settings.textOption, context.ebcdicEntry,
                                              false, built.replacement);
    }
    if (built.patternLength == 0) {
        notice = makeNotice(emptyPatternText, caption, NoticeIcon::Warning, NoticeBeep::None, true);
        return false;
    }
    state = built;
    return true;
}

bool checkReplaceLengths(const std::string& findText, const std::string& newText, int format,
                         bool insertMode, Notice& notice)
{
    notice = Notice{};
    if (findText.size() == newText.size() || insertMode) return true;
    if (format != SearchFormatBaseDigits && format != SearchFormatText) return true;
    notice = makeNotice("Length of search text must equal length\nof replace text in FIXED length files!",
                        "VANtrel", NoticeIcon::Warning, NoticeBeep::Exclamation, true);
    return false;
}

void startSearch(SearchState& state, const SearchSettings& settings, uint64_t cursorOffset,
                 uint64_t selectionStart, uint64_t selectionEnd, uint64_t size)
{
    const int64_t c = int64_t(cursorOffset), n = int64_t(size), s = int64_t(selectionStart), e = int64_t(selectionEnd);
    const bool forward = settings.direction != SearchBackward;
    const bool fromCursor = settings.origin == SearchFromCursor;
    const bool selected = settings.scope == SearchScopeSelected;
    int64_t start, limit;
    if (forward) {
        start = fromCursor ? (selected ? std::max(c, s) : c) : (selected ? s : 0);
        limit = selected ? e : n - 1;
    } else {
        start = fromCursor ? (selected ? std::min(c, e) : c) : (selected ? e : n - 1);
        limit = selected ? s : 0;
    }
    state.step = forward ? 1 : -1;
    state.limit = limit;
    state.position = start - state.step;
}

namespace {


// The bytes of candidates [first, last] of the document: a pointer whose
// element i is byte first + i.
const uint8_t* candidateBytes(const Document& doc, int64_t first, int64_t last, int L, std::vector<uint8_t>& buffer)
{
    return viewBytes(doc, uint64_t(first), uint64_t(last - first + L), buffer);
}

// A pattern of zeros alone matches in a run of zeros (a hole of a sparse
// file, a fill of zeros); any other is not looked for there, nor read.
bool allZeros(const uint8_t* pattern, int L)
{
    return std::all_of(pattern, pattern + L, [](uint8_t c) { return c == 0; });
}

// Bytes of a file read as needed are read and scanned this many at a time,
// so that the scan finds them in the processor's cache.
constexpr int64_t kReadSlice = int64_t(256) << 10;

// The lowest match among candidates [first, last] of bytes that are not in
// memory, a slice at a time, runs of zeros passed over unread; each slice's
// bytes from slice(b, e), whose element i is byte b + i.
template <typename Slice>
int64_t scanSlices(const Document& doc, int64_t first, int64_t last, const uint8_t* pattern, int L, bool folded,
                   Slice slice)
{
    const bool zerosSkipped = !allZeros(pattern, L);
    for (int64_t b = first; b <= last;) {
        if (zerosSkipped) {
            const uint64_t zeros = zeroRunAt(doc.store, uint64_t(b));
            if (zeros >= uint64_t(L)) {
                b += int64_t(zeros) - L + 1;
                continue;
            }
        }
        const int64_t e = std::min(last, b + kReadSlice - 1);
        const int64_t m = forwardFind(slice(b, e), 0, e - b, pattern, L, folded);
        if (m >= 0) return b + m;
        b = e + 1;
    }
    return -1;
}

// The same over candidates whose bytes one piece of the opened file holds,
// seen where the system maps them: nothing is copied. False when they cannot
// be mapped, or when the file was cut under the scan (they are read then, and
// the cut is noticed).
bool scanMappedFile(const Document& doc, int64_t first, int64_t last, const uint8_t* pattern, int L, bool folded,
                    int64_t& match)
{
    FileReader* file = nullptr;
    uint64_t at = 0;
    const uint64_t n = uint64_t(last - first + L);
    if (!searchMapsFiles || fileRunAt(doc.store, uint64_t(first), file, at) < n) return false;
    FileView view;
    if (!mapFileBytes(*file, at, n, view)) return false;
    struct Scan {
        const Document& doc;
        int64_t first, last;
        const uint8_t* pattern;
        int L;
        bool folded;
        const uint8_t* bytes;
        int64_t match;
    } scan{doc, first, last, pattern, L, folded, view.bytes, -1};
    const bool whole = scanMappedBytes(
        [](void* context) {
            Scan& s = *static_cast<Scan*>(context);
            s.match = scanSlices(s.doc, s.first, s.last, s.pattern, s.L, s.folded,
                                 [&s](int64_t b, int64_t) { return s.bytes + (b - s.first); });
        },
        &scan);
    unmapFileView(view);
    if (!whole || !fileStillReaches(*file, at + n)) return false;
    match = scan.match;
    return true;
}

// The lowest match among candidates [first, last], the bytes in memory or
// mapped scanned where they lie, others read a slice at a time into buffer.
int64_t scanCandidates(const Document& doc, int64_t first, int64_t last, const uint8_t* pattern, int L, bool folded,
                       std::vector<uint8_t>& buffer)
{
    if (memoryRunAt(doc.store, uint64_t(first)) >= uint64_t(last - first + L)) {
        const uint8_t* p = candidateBytes(doc, first, last, L, buffer);
        return forwardFind(p - first, first, last, pattern, L, folded);
    }
    int64_t m = -1;
    if (scanMappedFile(doc, first, last, pattern, L, folded, m)) return m;
    return scanSlices(doc, first, last, pattern, L, folded,
                      [&](int64_t b, int64_t e) { return candidateBytes(doc, b, e, L, buffer); });
}

// The lowest match among candidates [first, last] of the document, scanned a
// block at a time (each long block's halves on two threads), with the
// progress told between blocks; -1 when none or cancelled.
int64_t findForwardIn(const Document& doc, int64_t first, int64_t last, const uint8_t* pattern, int L, bool folded,
                      const Progress* progress, bool& cancelled)
{
    cancelled = false;
    std::vector<uint8_t> low, high;
    const int64_t total = last - first + 1;
    const bool zerosSkipped = !allZeros(pattern, L);
    for (int64_t b = first; b <= last; b += searchBlockBytes) {
        const int64_t e = std::min(last, b + searchBlockBytes - 1);
        int64_t m = -1;
        if (zerosSkipped && zeroRunAt(doc.store, uint64_t(b)) >= uint64_t(e - b + L)) {
            // A block of zeros alone: nothing to read, no thread to start.
        } else if (e - b < forwardSplitBytes) {
            m = scanCandidates(doc, b, e, pattern, L, folded, low);
        } else {
            // Two halves, each read and scanned on a thread of its own; the lower match wins.
            const int64_t middle = b + (e - b) / 2;
            int64_t upper = -1;
            std::thread helper([&] { upper = scanCandidates(doc, middle + 1, e, pattern, L, folded, high); });
            m = scanCandidates(doc, b, middle, pattern, L, folded, low);
            helper.join();
            if (m < 0) m = upper;
        }
        if (m >= 0) return m;
        if (e < last && !reportProgress(progress, uint64_t(e - first + 1), uint64_t(total))) {
            cancelled = true;
            return -1;
        }
    }
    return -1;
}

// The highest match among candidates [low, high], from the top down, the
// bytes of a file read as needed a slice at a time.
int64_t findBackwardIn(const Document& doc, int64_t low, int64_t high, const uint8_t* pattern, int L, bool folded,
                       const Progress* progress, bool& cancelled)
{
    cancelled = false;
    std::vector<uint8_t> buffer;
    const int64_t total = high - low + 1;
    const bool zerosSkipped = !allZeros(pattern, L);
    int64_t told = high;
    for (int64_t e = high; e >= low;) {
        const bool direct = memoryRunAt(doc.store, uint64_t(std::max(low, e - searchBlockBytes + 1))) >=
                            uint64_t(std::min(searchBlockBytes, e - low + 1) + L - 1);
        const int64_t b = std::max(low, e - (direct ? searchBlockBytes : std::min(searchBlockBytes, kReadSlice)) + 1);
        if (direct || !zerosSkipped || zeroRunAt(doc.store, uint64_t(b)) < uint64_t(e - b + L)) {
            const uint8_t* p = candidateBytes(doc, b, e, L, buffer);
            const int64_t m = backwardFind(p, 0, e - b, pattern, L, folded);
            if (m >= 0) return b + m;
        }
        if (b > low && told - b >= searchBlockBytes) {
            told = b;
            if (!reportProgress(progress, uint64_t(high - b + 1), uint64_t(total))) {
                cancelled = true;
                return -1;
            }
        }
        e = b - 1;
    }
    return -1;
}

// One scan from the candidate after state.position. On a match position is the
// match; otherwise it is the last candidate the scan went through.
bool scanNext(const Document& doc, SearchState& st, bool folded, int64_t upper, const Progress* progress,
              bool& cancelled)
{
    cancelled = false;
    const int64_t length = st.patternLength;
    const int64_t p = st.position + st.step;
    if (st.step > 0) {
        const int64_t last = st.limit - length + 1;
        if (p > last) return false;
        int64_t m = findForwardIn(doc, p, last, st.pattern, st.patternLength, folded, progress, cancelled);
        if (cancelled) return false;
        st.position = m < 0 ? last : m;
        return m >= 0;
    }
    if (p < st.limit) return false;
    // Candidates whose last byte lies beyond the scope are passed over unread.
    const int64_t high = std::min(p, upper - length + 1);
    int64_t m = high >= st.limit
                    ? findBackwardIn(doc, st.limit, high, st.pattern, st.patternLength, folded, progress, cancelled)
                    : -1;
    if (cancelled) return false;
    st.position = m < 0 ? st.limit : m;
    return m >= 0;
}

// Replaces the match at state.position as one step. emptied: the replacement
// deleted the whole document (only its placeholder byte is left).
bool replaceMatch(Document& doc, SearchState& st, bool& emptied, const SearchHooks& hooks,
                  bool repaint)
{
    const uint64_t q = uint64_t(st.position);
    const int L = st.patternLength, R = st.replacementLength;
    emptied = false;
    if (R > L && doc.size + uint64_t(R - L) > kMaxDocumentSize) return false;  // refused before any byte changes
    if (hooks.changing) hooks.changing(hooks.context, q, uint64_t(L), uint64_t(R));
    if (R > L) {
        // The growth first: when memory runs out, nothing has changed.
        if (!insertBytes(doc, q + uint64_t(L), uint64_t(R - L), st.replacement + L)) {
            if (hooks.changed) hooks.changed(hooks.context);
            return false;
        }
        if (st.step > 0) st.limit += R - L;
    }
    if (!overwriteBytes(doc, q, st.replacement, uint64_t(std::min(L, R)))) {
        if (R > L) deleteBytes(doc, q + uint64_t(L), uint64_t(R - L));
        if (hooks.changed) hooks.changed(hooks.context);
        return false;
    }
    if (repaint && hooks.repaint) hooks.repaint(hooks.context);
    if (R < L) {
        emptied = doc.size == uint64_t(L - R);
        deleteBytes(doc, q + uint64_t(R), uint64_t(L - R));
        if (st.step > 0) st.limit -= L - R;
    }
    doc.modified = true;
    if (hooks.changed) hooks.changed(hooks.context);
    st.position += int64_t(R - 1) * st.step;
    return true;
}

// Runs shorter than this are copied into the new bytes of a replace-all;
// longer ones stay pieces of what they were (no copy of a large file).
constexpr uint64_t kReferenceBytes = 16 * 1024;

// The new content of a replaced range, built as pieces: copies of short runs
// and the replacements in blocks of memory, long runs of the document as they
// are. Built forward, or backward (each new part before the ones so far). The
// blocks it made and did not place are freed with it.
struct RangeBuilder {
    Document& doc;
    bool backward = false;
    uint64_t expected = 0;       // about how many bytes it will hold (sizes the blocks)
    std::vector<Piece> pieces;   // backward: last piece first
    uint64_t length = 0;
    Source* block = nullptr;
    uint64_t used = 0;           // bytes of the block taken (backward: from its end)
    std::vector<Source*> blocks;
    bool outOfMemory = false;

    RangeBuilder(Document& d, bool b, uint64_t e) : doc(d), backward(b), expected(e) {}
    RangeBuilder(const RangeBuilder&) = delete;
    RangeBuilder& operator=(const RangeBuilder&) = delete;
    ~RangeBuilder()
    {
        for (Source* s : blocks) dropIfUnused(s);
    }

    void addPiece(const Piece& p)
    {
        if (p.length == 0) return;
        length += p.length;
        if (!backward) {
            appendPiece(pieces, p);
            return;
        }
        // Backward, a piece that ends where the last one added starts joins it.
        if (!pieces.empty()) {
            Piece& next = pieces.back();
            if (next.source == p.source && next.inverted == p.inverted && p.start + p.length == next.start &&
                p.source->kind != SourceKind::Pattern) {
                next.start = p.start;
                next.length += p.length;
                return;
            }
        }
        pieces.push_back(p);
    }

    // Room for n new bytes in a block; null when memory runs out.
    uint8_t* room(uint64_t n, Piece& piece)
    {
        if (!block || block->room - used < n) {
            // A block for the bytes still expected (up to 256 MiB), or 4 MiB when more come.
            const uint64_t left = expected > length ? expected - length : 0;
            const uint64_t size =
                std::max(n, std::clamp<uint64_t>(left + left / 16, uint64_t(4) << 20, uint64_t(256) << 20));
            uint8_t* bytes = static_cast<uint8_t*>(std::malloc(size_t(size)));
            block = bytes ? newMemorySource(doc.store, bytes, size) : nullptr;
            if (!block) {
                std::free(bytes);
                outOfMemory = true;
                return nullptr;
            }
            try {
                blocks.push_back(block);
            } catch (const std::bad_alloc&) {
                dropIfUnused(block);
                block = nullptr;
                outOfMemory = true;
                return nullptr;
            }
            used = 0;
        }
        const uint64_t at = backward ? block->room - used - n : used;
        used += n;
        piece = Piece{block, at, n, false};
        return block->bytes + at;
    }

    void addBytes(const uint8_t* p, uint64_t n)
    {
        if (n == 0 || outOfMemory) return;
        Piece piece;
        uint8_t* to = room(n, piece);
        if (!to) return;
        std::memcpy(to, p, size_t(n));
        addPiece(piece);
    }

    // Bytes [offset, offset + n) of the document (as it is before the change);
    // `window` holds bytes [windowStart, windowEnd) of it, to copy from.
    void addRange(uint64_t offset, uint64_t n, const uint8_t* window, uint64_t windowStart, uint64_t windowEnd)
    {
        if (n == 0 || outOfMemory) return;
        if (n >= kReferenceBytes) {
            std::vector<Piece> run;
            collectPieces(doc.store, offset, n, run);
            if (backward)
                for (size_t i = run.size(); i-- > 0;) addPiece(run[i]);
            else
                for (const Piece& p : run) addPiece(p);
            return;
        }
        Piece piece;
        uint8_t* to = room(n, piece);
        if (!to) return;
        if (window && offset >= windowStart && offset + n <= windowEnd)
            std::memcpy(to, window + (offset - windowStart), size_t(n));
        else
            readBytes(doc, offset, to, n);
        addPiece(piece);
    }

    // Takes the first n bytes off the front (backward: of what was built so far).
    void dropFront(uint64_t n)
    {
        length -= n;
        while (n > 0) {
            Piece& p = pieces.back();
            const uint64_t take = std::min(n, p.length);
            p.start += take;
            p.length -= take;
            n -= take;
            if (p.length == 0) pieces.pop_back();
        }
    }

    // The first n bytes of what was built (backward), 0 past its end.
    void front(uint8_t* out, uint64_t n) const
    {
        uint64_t got = 0;
        for (size_t i = pieces.size(); i-- > 0 && got < n;) {
            const uint64_t take = std::min(n - got, pieces[i].length);
            readPiece(pieces[i], 0, out + got, take);
            got += take;
        }
        if (got < n) std::memset(out + got, 0, size_t(n - got));
    }

    std::vector<Piece> inOrder()
    {
        std::vector<Piece> out;
        if (!backward) {
            out.swap(pieces);
            return out;
        }
        out.reserve(pieces.size());
        for (size_t i = pieces.size(); i-- > 0;) out.push_back(pieces[i]);
        pieces.clear();
        return out;
    }
};

// What a replace-all did, for the undo history: [offset, offset + removed)
// became inserted bytes.
void noteRun(SearchRunResult& result, const Document& doc, uint64_t offset, uint64_t removed, bool keep)
{
    result.edited = true;
    result.editOffset = offset;
    result.editRemoved = removed;
    if (keep) result.removedPieces = takePieces(doc, offset, removed);
}

// Forward replace-all in one pass. A forward step never reads back into a
// replacement, so the matches are those of the document as it was; each is
// found by a scan from the end of the one before, and the new content of the
// range from the first match to the end of the last is built beside the
// document, then put in its place in one change (a cancel changes nothing).
bool replaceAllForward(Document& doc, SearchState& st, bool folded, int& count, const SearchHooks& hooks,
                       SearchRunResult& result)
{
    const int64_t L = st.patternLength, R = st.replacementLength, size = int64_t(doc.size);
    const int64_t last = st.limit - L + 1;  // the last candidate
    const int64_t from = st.position + 1;
    const uint8_t* pattern = st.pattern;
    count = 0;
    if (from > last) return true;
    RangeBuilder built(doc, false, uint64_t(last + L - from));
    DocumentWindow w(doc);
    int64_t r = from, k = 0, firstHit = -1, lastHit = -1;
    uint8_t lastFirstByte = 0;
    int64_t c = from;  // the next candidate
    int64_t nextReport = from + searchBlockBytes;
    while (c <= last) {
        if (c >= nextReport) {
            nextReport = c + searchBlockBytes;
            if (!reportProgress(hooks.progress, uint64_t(c - from), uint64_t(last - from + 1))) {
                result.cancelled = true;
                return true;
            }
        }
        windowFrom(w, uint64_t(c), uint64_t(std::min(last, c + searchBlockBytes - 1) + L), uint64_t(searchBlockBytes));
        const int64_t top = std::min<int64_t>(last, int64_t(w.end) - L);  // candidates the window holds
        const uint8_t* base = w.p - w.start;  // base[i]: byte i of the document
        // One thread: matches follow each other closely, and each scan is short.
        const int64_t m = forwardFind(base, c, top, pattern, int(L), folded);
        if (m < 0) {
            c = top + 1;
            continue;
        }
        if (firstHit < 0) {
            firstHit = m;
            r = m;
        }
        built.addRange(uint64_t(r), uint64_t(m - r), w.p, w.start, w.end);
        lastFirstByte = base[m];
        built.addBytes(st.replacement, uint64_t(R));
        if (built.outOfMemory) return false;
        r = m + L;
        c = r;
        lastHit = m;
        ++k;
    }
    if (firstHit < 0) {
        st.position = last;
        return true;
    }
    const int64_t removed = lastHit + L - firstHit;
    if (built.length > kMaxDocumentSize - (doc.size - uint64_t(removed))) return false;
    const int64_t delta = int64_t(built.length) - removed;
    const int64_t newSize = size + delta;
    noteRun(result, doc, uint64_t(firstHit), uint64_t(removed), hooks.keepRemoved);
    if (newSize == 0) {
        // Everything was deleted: the placeholder byte is what the last deletion left.
        built.addBytes(&lastFirstByte, 1);
        if (built.outOfMemory) {
            dropPieces(result.removedPieces);
            result.edited = false;
            return false;
        }
    }
    replaceRange(doc, uint64_t(firstHit), uint64_t(removed), built.inOrder());
    result.editInserted = doc.size - (uint64_t(size) - uint64_t(removed));
    count = int(k);
    st.position = lastHit + (k - 1) * (R - L) + R - 1;
    if (lastHit + L <= last) st.position = last + delta;
    st.limit += delta;
    doc.modified = true;
    return true;
}

// Backward replace-all in one pass. The document is kept as the untouched
// front [0, q) of the old bytes followed by the rebuilt tail, which grows
// downwards: each replacement, and the old bytes after it, are put before the
// tail. A candidate after a shorter replacement may cover its bytes and those
// after it, so it is compared across the seam with the tail's first bytes.
// The tail then takes the place of the old bytes from q on in one change.
bool replaceAllBackward(Document& doc, SearchState& st, bool folded, const SearchSettings& settings,
                        uint64_t selectionEnd, int& count, const SearchHooks& hooks, SearchRunResult& result)
{
    const int64_t L = st.patternLength, R = st.replacementLength, size = int64_t(doc.size);
    // The scope's upper end; Global follows the document's size.
    const int64_t scopeUpper = settings.scope == SearchScopeSelected ? int64_t(selectionEnd) : INT64_MAX;
    count = 0;
    RangeBuilder tail(doc, true, uint64_t(size - st.limit));
    DocumentWindow w(doc);
    std::vector<uint8_t> head(size_t(L) + 1);  // the tail's first L bytes
    int64_t q = size;
    bool emptied = false;
    uint8_t placeholder = 0;
    const int64_t startPosition = st.position;
    int64_t nextReport = startPosition - searchBlockBytes;
    for (;;) {
        if (st.position <= nextReport) {
            nextReport = st.position - searchBlockBytes;
            if (!reportProgress(hooks.progress, uint64_t(startPosition - st.position),
                                uint64_t(startPosition - st.limit + 1))) {
                result.cancelled = true;
                return true;
            }
        }
        // The next candidate, as the step-by-step search takes it.
        const int64_t p = st.position - 1;
        if (p < st.limit) break;
        const int64_t upper = std::min(q + int64_t(tail.length) - 1, scopeUpper);
        int64_t c = std::min(p, upper - L + 1);
        int64_t m = -1;
        // Candidates reaching into the tail are compared byte by byte across the seam.
        for (; c >= st.limit && c + L > q; --c) {
            if (c < q) windowBack(w, uint64_t(c), uint64_t(q), uint64_t(searchBlockBytes), 0);
            int64_t j = 0;
            while (j < L && sameByte(c + j < q ? w.p[c + j - int64_t(w.start)] : head[size_t(c + j - q)],
                                     st.pattern[j], folded))
                ++j;
            if (j == L) {
                m = c;
                break;
            }
        }
        // Then the untouched front, a block at a time from the top down.
        while (m < 0 && c >= st.limit) {
            const int64_t b = std::max<int64_t>(st.limit, c - searchBlockBytes + 1);
            windowBack(w, uint64_t(b), uint64_t(c + L), uint64_t(searchBlockBytes), uint64_t(st.limit));
            m = backwardFind(w.p - w.start, b, c, st.pattern, int(L), folded);
            if (m < 0) {
                c = b - 1;
                if (c >= st.limit &&
                    !reportProgress(hooks.progress, uint64_t(startPosition - c), uint64_t(startPosition - st.limit))) {
                    result.cancelled = true;
                    return true;
                }
            }
        }
        if (m < 0) {
            st.position = st.limit;
            break;
        }
        st.position = m;
        if (R == 0 && q + int64_t(tail.length) == L) {
            // The match is the whole document: deleting it leaves its first byte as the placeholder.
            emptied = true;
            placeholder = q > 0 ? byteAt(doc, 0) : head[0];
        }
        if (m + L <= q) {
            if (q - m - L > 0 && uint64_t(q - m - L) < kReferenceBytes)
                windowBack(w, uint64_t(m + L), uint64_t(q), uint64_t(searchBlockBytes), uint64_t(m + L));
            tail.addRange(uint64_t(m + L), uint64_t(q - m - L), w.p, w.start, w.end);
        } else {
            tail.dropFront(uint64_t(m + L - q));  // the match ends inside the tail
        }
        tail.addBytes(st.replacement, uint64_t(R));
        if (tail.outOfMemory) return false;
        tail.front(head.data(), uint64_t(L));
        q = m;
        st.position = m - R + 1;
        ++count;
        if (emptied) break;
    }
    if (count == 0) return true;
    const uint64_t removed = uint64_t(size - q);
    if (tail.length > kMaxDocumentSize - uint64_t(q)) return false;
    noteRun(result, doc, uint64_t(q), removed, hooks.keepRemoved);
    if (emptied) tail.addBytes(&placeholder, 1);
    if (tail.outOfMemory) {
        dropPieces(result.removedPieces);
        result.edited = false;
        return false;
    }
    replaceRange(doc, uint64_t(q), removed, tail.inOrder());
    result.editInserted = doc.size - uint64_t(q);
    doc.modified = true;
    return true;
}

}  // namespace

SearchRunResult runSearch(Document& doc, SearchState& st, const SearchSettings& settings,
                          uint64_t selectionEnd, const SearchHooks& hooks)
{
    SearchRunResult result;
    if (st.patternLength <= 0) {  // Search Next before any search
        if (hooks.notFound) hooks.notFound(hooks.context);
        return result;
    }
    // The document may have shrunk since the search began: never read past its end.
    if (st.step > 0 && st.limit > int64_t(doc.size) - 1) st.limit = int64_t(doc.size) - 1;
    const bool folded = fold(settings);
    const bool prompt = settings.promptToReplace;

    if (st.replaceMode == 1 && !prompt) {
        if (hooks.waitCursor) hooks.waitCursor(hooks.context, true);
        int count = 0;
        // A cancelled run leaves the search where it was.
        const SearchState before = st;
        bool ok = st.step > 0 ? replaceAllForward(doc, st, folded, count, hooks, result)
                              : replaceAllBackward(doc, st, folded, settings, selectionEnd, count, hooks, result);
        if (result.cancelled || !ok) {
            st = before;
            count = 0;
        }
        if (hooks.waitCursor) hooks.waitCursor(hooks.context, false);
        result.replacements = count;
        result.outOfMemory = !ok;
        if (ok && count == 0 && !result.cancelled && hooks.notFound) hooks.notFound(hooks.context);
        if (hooks.repaint) hooks.repaint(hooks.context);
        return result;
    }

    bool proceed = true;
    for (;;) {
        if (hooks.waitCursor) hooks.waitCursor(hooks.context, true);
        result.found = scanNext(doc, st, folded, backwardUpper(int64_t(doc.size), settings, selectionEnd),
                                hooks.progress, result.cancelled);
        if (hooks.waitCursor) hooks.waitCursor(hooks.context, false);
        if (!result.found) break;
        if (st.replaceMode == 0 || prompt) {
            if (hooks.placeCursor) hooks.placeCursor(hooks.context, uint64_t(st.position));
        }
        if (st.replaceMode == 0) break;
        result.replacements += 1;
        bool cancel = false;
        if (prompt) {
            ReplaceAnswer answer = hooks.askReplace ? hooks.askReplace(hooks.context) : ReplaceCancel;
            proceed = answer == ReplaceYes;
            cancel = answer == ReplaceCancel;
        }
        if (proceed) {
            bool emptied = false;
            if (!replaceMatch(doc, st, emptied, hooks, prompt)) {
                result.outOfMemory = true;
                break;
            }
            if (emptied) break;
        }
        if (cancel) break;
    }
    if (!result.found && result.replacements == 0 && !result.outOfMemory && !result.cancelled && hooks.notFound)
        hooks.notFound(hooks.context);
    if (hooks.repaint) hooks.repaint(hooks.context);
    return result;
}
