#include "operations/search.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "operations/system.h"
#include "operations/typed_value.h"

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
int64_t backwardUpper(int64_t size, const SearchSettings& settings, uint32_t selectionEnd)
{
    int64_t upper = size - 1;
    if (settings.scope == SearchScopeSelected && int64_t(selectionEnd) < upper) upper = selectionEnd;
    return upper;
}

// Shift table of a backward Horspool scan: keyed by the window's first byte,
// the index of the leftmost later pattern byte equal to it (the pattern length
// when there is none).
void buildBackwardShifts(const uint8_t* pattern, int length, bool folded, int64_t* shift)
{
    for (int c = 0; c < 256; ++c) shift[c] = length;
    for (int i = length - 1; i >= 1; --i) {
        if (folded) {
            uint8_t f = foldCase(pattern[i]);
            shift[f] = i;
            if (f >= 'A' && f <= 'Z') shift[f + 0x20] = i;
        } else {
            shift[pattern[i]] = i;
        }
    }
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
    auto scan = [=](int64_t from, int64_t to) {
        return folded ? scanForward<true>(data, from, to, pattern, length)
                      : scanForward<false>(data, from, to, pattern, length);
    };
    // A long scan is bound by memory, not by the processor: the second half
    // is scanned on a second thread, and the first half's match, if any, wins.
    if (last - first < forwardSplitBytes) return scan(first, last);
    const int64_t middle = first + (last - first) / 2;
    int64_t secondHalf = -1;
    std::thread helper([&] { secondHalf = scan(middle + 1, last); });
    const int64_t firstHalf = scan(first, middle);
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
    int64_t shift[256];
    buildBackwardShifts(pattern, length, folded, shift);
    for (int64_t p = high; p >= low;) {
        uint8_t c = data[p];
        if (sameByte(c, pattern[0], folded)) {
            int j = 1;
            while (j < length && sameByte(data[p + j], pattern[j], folded)) ++j;
            if (j == length) return p;
        }
        p -= shift[c];
    }
    return -1;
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

void startSearch(SearchState& state, const SearchSettings& settings, uint32_t cursorOffset,
                 uint32_t selectionStart, uint32_t selectionEnd, uint32_t size)
{
    const int64_t c = cursorOffset, n = size, s = selectionStart, e = selectionEnd;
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

// One scan from the candidate after state.position. On a match position is the
// match; otherwise it is the last candidate the scan went through.
bool scanNext(const Document& doc, SearchState& st, bool folded, int64_t upper)
{
    const int64_t length = st.patternLength;
    const int64_t p = st.position + st.step;
    if (st.step > 0) {
        const int64_t last = st.limit - length + 1;
        if (p > last) return false;
        int64_t m = forwardFind(doc.data, p, last, st.pattern, st.patternLength, folded);
        st.position = m < 0 ? last : m;
        return m >= 0;
    }
    if (p < st.limit) return false;
    // Candidates whose last byte lies beyond the scope are passed over unread.
    const int64_t high = std::min(p, upper - length + 1);
    int64_t m = backwardFind(doc.data, st.limit, high, st.pattern, st.patternLength, folded);
    st.position = m < 0 ? st.limit : m;
    return m >= 0;
}

// Replaces the match at state.position as one step. emptied: the replacement
// deleted the whole document (only its placeholder byte is left).
bool replaceMatch(Document& doc, SearchState& st, bool& emptied, const SearchHooks& hooks,
                  bool repaint)
{
    const uint32_t q = uint32_t(st.position);
    const int L = st.patternLength, R = st.replacementLength;
    emptied = false;
    if (R > L && (uint64_t(doc.size) + uint64_t(R - L) > kMaxDocumentSize ||
                  !ensureCapacity(doc, doc.size + uint32_t(R - L))))
        return false;  // refused before any byte changes
    std::memcpy(doc.data + q, st.replacement, size_t(std::min(L, R)));
    if (repaint && hooks.repaint) hooks.repaint(hooks.context);
    if (R > L) {
        if (!insertBytes(doc, q + uint32_t(L), uint32_t(R - L), st.replacement + L)) return false;
        if (st.step > 0) st.limit += R - L;
    } else if (R < L) {
        emptied = doc.size == uint32_t(L - R);
        deleteBytes(doc, q + uint32_t(R), uint32_t(L - R));
        if (st.step > 0) st.limit -= L - R;
    }
    doc.modified = true;
    st.position += int64_t(R - 1) * st.step;
    return true;
}

// Forward replace-all: the matches are found in the document as it was (a
// forward step never reads back into a replacement), then the document is
// rebuilt in place once, front to back when it shrinks, back to front when it grows.
bool replaceAllForward(Document& doc, SearchState& st, bool folded, int& count)
{
    const int64_t L = st.patternLength, R = st.replacementLength, size = doc.size;
    const int64_t last = st.limit - L + 1;
    std::vector<uint32_t> hits;
    for (int64_t p = st.position + 1; p <= last;) {
        int64_t m = forwardFind(doc.data, p, last, st.pattern, st.patternLength, folded);
        if (m < 0) break;
        hits.push_back(uint32_t(m));
        p = m + L;
    }
    count = int(hits.size());
    if (hits.empty()) {
        if (st.position + 1 <= last) st.position = last;
        return true;
    }
    const int64_t k = int64_t(hits.size());
    const int64_t delta = k * (R - L);
    const int64_t newSize = size + delta;
    if (newSize > int64_t(kMaxDocumentSize)) return false;
    if (newSize > size && !ensureCapacity(doc, uint32_t(newSize))) return false;

    uint8_t* d = doc.data;
    const uint8_t* rep = st.replacement;
    const uint8_t lastFirstByte = d[hits.back()];
    if (R <= L) {
        int64_t w = hits[0], r = hits[0];
        for (size_t i = 0; i < hits.size(); ++i) {
            if (hits[i] > r) {
                std::memmove(d + w, d + r, size_t(hits[i] - r));
                w += hits[i] - r;
            }
            std::memcpy(d + w, rep, size_t(R));
            w += R;
            r = hits[i] + L;
        }
        std::memmove(d + w, d + r, size_t(size - r));
    } else {
        int64_t w = newSize, r = size;
        for (size_t i = hits.size(); i-- > 0;) {
            const int64_t tail = hits[i] + L;
            w -= r - tail;
            std::memmove(d + w, d + tail, size_t(r - tail));
            w -= R;
            std::memcpy(d + w, rep, size_t(R));
            r = hits[i];
        }
    }
    const int64_t lastHit = hits.back();
    st.position = lastHit + (k - 1) * (R - L) + R - 1;
    if (lastHit + L <= last) st.position = last + delta;
    st.limit += delta;
    if (newSize == 0) {
        // Everything was deleted: the placeholder byte is what the last deletion left.
        doc.size = 1;
        d[0] = lastFirstByte;
    } else {
        doc.size = uint32_t(newSize);
    }
    doc.modified = true;
    return true;
}

// Backward replace-all. A backward candidate may cover bytes of the replacement
// made just before, so the document is kept as the untouched front of the old
// bytes plus a rebuilt tail (stored reversed, so that it grows at its front).
bool replaceAllBackward(Document& doc, SearchState& st, bool folded, const SearchSettings& settings,
                        uint32_t selectionEnd, int& count)
{
    const int64_t L = st.patternLength, R = st.replacementLength;
    const uint8_t* old = doc.data;
    int64_t q = doc.size;  // bytes before q are untouched
    std::vector<uint8_t> rev;
    auto byteAt = [&](int64_t i) { return i < q ? old[i] : rev[rev.size() - 1 - size_t(i - q)]; };
    auto currentSize = [&] { return q + int64_t(rev.size()); };
    SearchState saved = st;
    count = 0;
    bool emptied = false;
    uint8_t placeholder = 0;
    for (;;) {
        const int64_t p = st.position - 1;
        if (p < st.limit) break;
        const int64_t upper = backwardUpper(currentSize(), settings, selectionEnd);
        int64_t c = std::min(p, upper - L + 1);
        int64_t m = -1;
        for (; c >= st.limit && c + L > q; --c) {
            int64_t j = 0;
            while (j < L && sameByte(byteAt(c + j), st.pattern[j], folded)) ++j;
            if (j == L) {
                m = c;
                break;
            }
        }
        if (m < 0 && c >= st.limit) m = backwardFind(old, st.limit, c, st.pattern, st.patternLength, folded);
        if (m < 0) {
            st.position = st.limit;
            break;
        }
        if (currentSize() + R - L > int64_t(kMaxDocumentSize)) {
            st = saved;
            return false;
        }
        if (currentSize() == L && R == 0) {
            emptied = true;
            placeholder = byteAt(0);
        }
        const int64_t end = m + L;
        if (end > q) {
            rev.resize(rev.size() - size_t(end - q));
        } else {
            for (int64_t i = q - 1; i >= end; --i) rev.push_back(old[i]);
        }
        for (int64_t j = R - 1; j >= 0; --j) rev.push_back(st.replacement[j]);
        q = m;
        st.position = m - R + 1;
        ++count;
        if (emptied) break;
    }
    if (count == 0) return true;
    const int64_t newSize = currentSize();
    if (newSize > doc.size && !ensureCapacity(doc, uint32_t(newSize))) {
        st = saved;
        count = 0;
        return false;
    }
    uint8_t* d = doc.data;
    for (size_t i = 0; i < rev.size(); ++i) d[q + int64_t(i)] = rev[rev.size() - 1 - i];
    if (newSize == 0) {
        doc.size = 1;
        d[0] = placeholder;
    } else {
        doc.size = uint32_t(newSize);
    }
    doc.modified = true;
    return true;
}

}  // namespace

SearchRunResult runSearch(Document& doc, SearchState& st, const SearchSettings& settings,
                          uint32_t selectionEnd, const SearchHooks& hooks)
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
        bool ok = st.step > 0 ? replaceAllForward(doc, st, folded, count)
                              : replaceAllBackward(doc, st, folded, settings, selectionEnd, count);
        if (hooks.waitCursor) hooks.waitCursor(hooks.context, false);
        result.replacements = count;
        result.outOfMemory = !ok;
        if (ok && count == 0 && hooks.notFound) hooks.notFound(hooks.context);
        if (hooks.repaint) hooks.repaint(hooks.context);
        return result;
    }

    bool proceed = true;
    for (;;) {
        if (hooks.waitCursor) hooks.waitCursor(hooks.context, true);
        result.found = scanNext(doc, st, folded, backwardUpper(doc.size, settings, selectionEnd));
        if (hooks.waitCursor) hooks.waitCursor(hooks.context, false);
        if (!result.found) break;
        if (st.replaceMode == 0 || prompt) {
            if (hooks.placeCursor) hooks.placeCursor(hooks.context, uint32_t(st.position));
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
    if (!result.found && result.replacements == 0 && !result.outOfMemory && hooks.notFound)
        hooks.notFound(hooks.context);
    if (hooks.repaint) hooks.repaint(hooks.context);
    return result;
}
