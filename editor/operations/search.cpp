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
    return folded ? scanForward<true>(data, first, last, pattern, length)
                  : scanForward<false>(data, first, last, pattern, length);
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
    return folded ? scanBackward<true>(data, low, high, pattern, length)
                  : scanBackward<false>(data, low, high, pattern, length);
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
        int64_t m = forwardFindSplit(doc.data, p, last, st.pattern, st.patternLength, folded);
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
    if (hooks.changing) hooks.changing(hooks.context, q, uint32_t(L), uint32_t(R));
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
    if (hooks.changed) hooks.changed(hooks.context);
    st.position += int64_t(R - 1) * st.step;
    return true;
}

// Forward replace-all in one pass. A forward step never reads back into a
// replacement, so the matches are those of the document as it was; each is
// found by a scan from the end of the one before, and the document is
// rewritten front to back behind the scan. When it grows, the matches are
// counted first and the bytes from the first match on are moved up by the
// growth, so that the rewrite never overtakes the bytes still to be read.
bool replaceAllForward(Document& doc, SearchState& st, bool folded, int& count, StepRecorder* recorder)
{
    const int64_t L = st.patternLength, R = st.replacementLength, size = doc.size;
    const int64_t last = st.limit - L + 1;  // the last candidate
    const int64_t from = st.position + 1;
    const uint8_t* pattern = st.pattern;
    count = 0;
    const int64_t firstHit = forwardFind(doc.data, from, last, pattern, int(L), folded);
    if (firstHit < 0) {
        if (from <= last) st.position = last;
        return true;
    }
    int64_t shift = 0;
    if (R > L) {
        int64_t k = 0;
        for (int64_t m = firstHit; m >= 0; m = forwardFind(doc.data, m + L, last, pattern, int(L), folded)) ++k;
        const int64_t grown = size + k * (R - L);
        if (grown > int64_t(kMaxDocumentSize) || !ensureCapacity(doc, uint32_t(grown))) return false;
        shift = grown - size;
        std::memmove(doc.data + firstHit + shift, doc.data + firstHit, size_t(size - firstHit));
    }
    uint8_t* d = doc.data;
    const uint8_t* old = d + shift;  // old[i]: byte i of the document as it was, for i >= firstHit
    int64_t r = firstHit, w = firstHit, k = 0, lastHit = firstHit;
    uint8_t lastFirstByte = 0;
    for (int64_t m = firstHit; m >= 0; m = forwardFind(old, r, last, pattern, int(L), folded)) {
        if (m > r && d + w != old + r) std::memmove(d + w, old + r, size_t(m - r));
        w += m - r;
        lastFirstByte = old[m];
        if (recorder) recordAscending(*recorder, uint32_t(m), old + m, uint32_t(L));
        std::memcpy(d + w, st.replacement, size_t(R));
        w += R;
        r = m + L;
        lastHit = m;
        ++k;
    }
    if (d + w != old + r) std::memmove(d + w, old + r, size_t(size - r));
    const int64_t newSize = w + size - r;
    const int64_t delta = newSize - size;
    count = int(k);
    st.position = lastHit + (k - 1) * (R - L) + R - 1;
    if (lastHit + L <= last) st.position = last + delta;
    st.limit += delta;
    if (newSize == 0) {
        // Everything was deleted: the placeholder byte is what the last deletion left.
        doc.size = 1;
        d[0] = lastFirstByte;
        if (recorder) recordEmptied(*recorder, lastFirstByte);
    } else {
        doc.size = uint32_t(newSize);
    }
    doc.modified = true;
    return true;
}

// The next backward match from state.position in a document made of the
// bytes d[0, q) followed by tailLength bytes at tail; -1 when none. Position
// is left as the step-by-step search leaves it: on the match, or on the last
// candidate tested.
int64_t nextBackward(const uint8_t* d, int64_t q, const uint8_t* tail, int64_t tailLength, SearchState& st,
                     bool folded, int64_t scopeUpper)
{
    const int64_t L = st.patternLength;
    const int64_t p = st.position - 1;
    if (p < st.limit) return -1;
    // Candidates whose last byte lies beyond the scope are passed over unread.
    const int64_t upper = std::min(q + tailLength - 1, scopeUpper);
    int64_t c = std::min(p, upper - L + 1);
    // Candidates reaching into the tail are compared byte by byte across the seam.
    for (; c >= st.limit && c + L > q; --c) {
        int64_t j = 0;
        while (j < L && sameByte(c + j < q ? d[c + j] : tail[c + j - q], st.pattern[j], folded)) ++j;
        if (j == L) {
            st.position = c;
            return c;
        }
    }
    const int64_t m = backwardFind(d, st.limit, c, st.pattern, int(L), folded);
    st.position = m < 0 ? st.limit : m;
    return m;
}

// Backward replace-all in one pass. The document is kept as the untouched
// front d[0, q) of the old bytes followed by the rebuilt tail d[t, end), which
// grows downwards: each replacement, and the old bytes after it, are placed
// just below the tail, and the tail is moved down to the front once at the
// end. A candidate after a shorter replacement may cover its bytes and those
// after it, so it is compared across the seam. After a longer (or equal)
// replacement no candidate reaches into the tail: the matches are counted
// first, the tail ends at the grown size, and it meets the front when done.
bool replaceAllBackward(Document& doc, SearchState& st, bool folded, const SearchSettings& settings,
                        uint32_t selectionEnd, int& count, StepRecorder* recorder)
{
    const int64_t L = st.patternLength, R = st.replacementLength, size = doc.size;
    // The scope's upper end; Global follows the document's size, which nextBackward applies.
    const int64_t scopeUpper = settings.scope == SearchScopeSelected ? int64_t(selectionEnd) : INT64_MAX;
    count = 0;
    int64_t end = size;
    if (R > L) {
        SearchState probe = st;
        int64_t k = 0;
        for (int64_t q = size;; ++k) {
            const int64_t m =
                nextBackward(doc.data, q, nullptr, size + k * (R - L) - q, probe, folded, scopeUpper);
            if (m < 0) break;
            q = m;
            probe.position = m - R + 1;
        }
        if (k == 0) {
            st = probe;
            return true;
        }
        end = size + k * (R - L);
        if (end > int64_t(kMaxDocumentSize) || !ensureCapacity(doc, uint32_t(end))) return false;
    }
    uint8_t* d = doc.data;
    int64_t q = size, t = end;
    bool emptied = false;
    uint8_t placeholder = 0;
    for (;;) {
        const int64_t m = nextBackward(d, q, d + t, end - t, st, folded, scopeUpper);
        if (m < 0) break;
        if (recorder) {
            // The matched bytes as the document now has them, across the seam.
            uint8_t matched[searchPatternCapacity];
            for (int64_t j = 0; j < L; ++j) matched[j] = m + j < q ? d[m + j] : d[t + m + j - q];
            recordBelow(*recorder, uint32_t(m), matched, uint32_t(L));
        }
        if (R == 0 && q + end - t == L) {
            // The match is the whole document: deleting it leaves its first byte as the placeholder.
            emptied = true;
            placeholder = q > 0 ? d[0] : d[t];
        }
        if (m + L <= q) {
            const int64_t gap = q - m - L;
            if (d + m + L != d + t - gap) std::memmove(d + t - gap, d + m + L, size_t(gap));
            t -= gap;
        } else {
            t += m + L - q;  // the match ends inside the tail
        }
        t -= R;
        std::memcpy(d + t, st.replacement, size_t(R));
        q = m;
        st.position = m - R + 1;
        ++count;
        if (emptied) break;
    }
    if (count == 0) return true;
    if (t > q) std::memmove(d + q, d + t, size_t(end - t));
    const int64_t newSize = q + end - t;
    if (recorder) finishRecorder(*recorder);
    if (newSize == 0) {
        doc.size = 1;
        d[0] = placeholder;
        if (recorder) recordEmptied(*recorder, placeholder);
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
        bool ok = st.step > 0 ? replaceAllForward(doc, st, folded, count, hooks.recorder)
                              : replaceAllBackward(doc, st, folded, settings, selectionEnd, count, hooks.recorder);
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
