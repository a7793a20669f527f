/*
 * Checks Search and Replace from building the patterns to the edits made. buildPatterns turns the
 * settings into find and replacement bytes, startSearch sets the position, step and limit from the
 * cursor and selection, and runSearch finds or replaces, reporting through the hooks in a
 * SearchHooks. sameAt and referenceReplaceAll do the same work candidate by candidate. Random
 * documents stored whole, in pieces, or read as needed through a tiny cache are held to them,
 * together with the history step that a run returns. Further cases check the block scanners, a
 * document past 2 GiB, a sparse file, and old bytes brought back by undo after a save in place.
 */
#include "operations/search.h"

#include <gtest/gtest.h>

#include "core/file_reader.h"
#include "core/history.h"
#include "document_fixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// What the hooks saw.
struct Recorder {
    // Each offset the cursor was placed at, in order.
    std::vector<uint64_t> cursor;
    int notFound = 0;
    // The answers to give the replace prompts, in order; asked counts how many have been used.
    std::vector<ReplaceAnswer> answers;
    size_t asked = 0;
};

SearchHooks hooksFor(Recorder& r)
{
    SearchHooks h;
    h.context = &r;
    h.placeCursor = [](void* c, uint64_t o) { static_cast<Recorder*>(c)->cursor.push_back(o); };
    h.notFound = [](void* c) { static_cast<Recorder*>(c)->notFound++; };
    h.askReplace = [](void* c) {
        Recorder* r = static_cast<Recorder*>(c);
        // Once the answers run out, every further prompt is cancelled.
        return r->asked < r->answers.size() ? r->answers[r->asked++] : ReplaceCancel;
    };
    return h;
}

SearchContext context()
{
    SearchContext c;
    // The EBCDIC table is chosen by font and is needed to build EBCDIC text patterns.
    c.ebcdicEntry = ebcdicEntryTable(FontChoice::Oem);
    return c;
}

// Builds the patterns and starts the search the way the dialogs' OK does.
void begin(Document& doc, SearchState& st, SearchSettings& s, int replaceMode, uint32_t cursor = 0,
           uint32_t selStart = 0, uint32_t selEnd = 0)
{
    Notice n;
    // An ASSERT here returns only from this helper, so the calling test goes on with what was
    // built.
    ASSERT_TRUE(buildPatterns(s, context(), replaceMode, st, n));
    // The cursor and selection decide where the scan starts and where it stops, as the origin and
    // scope settings ask.
    startSearch(st, s, cursor, selStart, selEnd, doc.size);
}

// How a test document holds its bytes.
enum class Storage { Whole, Pieces, Lazy };
// Indexed by Storage, for the failure messages.
const char* const storageNames[] = {"whole", "pieces", "lazy"};

// The text as one piece, as many pieces (each cut by inverting ranges twice),
// or read as needed from a file through a cache of three 4-byte blocks.
void makeDocument(Document& doc, const std::string& text, Storage storage, std::mt19937& rng)
{
    if (storage == Storage::Lazy) {
        static int serial = 0;
        // The four names rotate, so two documents made one after the other get different files,
        // and a document still reading its file as needed is not overwritten by the next one.
        const std::string path = ::testing::TempDir() + "search_lazy_" + std::to_string(serial++ % 4) + ".bin";
        writeFileBytes(path, text);
        const uint64_t limit = wholeLoadLimit;
        // A load limit of 0 makes the file be read as needed. The limit and the cache shape are
        // put back before the ASSERT, so a failed load cannot leave them changed for later tests.
        wholeLoadLimit = 0;
        setFileCacheShape(4, 3);
        Notice notice;
        const bool loaded = loadDocument(doc, path, notice);
        wholeLoadLimit = limit;
        setFileCacheShape(64 * 1024, 64);
        ASSERT_TRUE(loaded);
        // Variable length, so replacements of another length may grow or shrink the document.
        doc.insertMode = true;
        return;
    }
    setBytes(doc, text);
    if (storage == Storage::Pieces)
        for (int i = 0; i < 6; ++i) {
            const uint64_t at = rng() % text.size(), n = 1 + rng() % 3;
            // Inverting a range twice leaves the bytes as they were but splits the document's
            // pieces at both ends of the range.
            invertRange(doc, at, n);
            invertRange(doc, at, n);
        }
    // Clearing the flag lets each test compare the modified state after a run with a document
    // built plainly.
    doc.modified = false;
}

// Opens the file as one read as needed, whatever its size.
bool loadReadAsNeeded(Document& doc, const std::string& path)
{
    // The saved limit is restored whether or not the load succeeds.
    const uint64_t limit = wholeLoadLimit;
    wholeLoadLimit = 0;
    Notice notice;
    const bool loaded = loadDocument(doc, path, notice);
    wholeLoadLimit = limit;
    return loaded;
}

// Where one search from the start (forward) or the end (backward) finds the text.
int64_t firstFound(Document& doc, const char* findText, int direction, int format = SearchFormatText)
{
    SearchSettings s;
    s.format = format;
    s.findText = findText;
    s.direction = direction;
    SearchState st;
    Recorder r;
    begin(doc, st, s, 0);
    runSearch(doc, st, s, 0, hooksFor(r));
    // -1 when the search placed no cursor.
    return r.cursor.empty() ? int64_t(-1) : int64_t(r.cursor[0]);
}

// Scans in blocks of a given size while it lives.
struct ScanBlocks {
    // Remembers the current block size and restores it on destruction, so one test's setting never
    // reaches the next.
    int64_t before = searchBlockBytes;
    explicit ScanBlocks(int64_t bytes) { searchBlockBytes = bytes; }
    ~ScanBlocks() { searchBlockBytes = before; }
};

// Scans an opened file's bytes mapped in place, or read, while it lives.
struct MapFiles {
    // Remembers the current mapping choice and restores it on destruction.
    bool before = searchMapsFiles;
    explicit MapFiles(bool mapped) { searchMapsFiles = mapped; }
    ~MapFiles() { searchMapsFiles = before; }
};

TEST(Search, FindsAndContinuesWithSearchNext)
{
    Document doc;
    // Matches lie at 1 and 4. The third search from the last match finds nothing more, so notFound
    // is reported once.
    setBytes(doc, "xABxAB");
    SearchSettings s;
    s.findText = "AB";
    SearchState st;
    Recorder r;
    begin(doc, st, s, 0);
    runSearch(doc, st, s, 0, hooksFor(r));
    runSearch(doc, st, s, 0, hooksFor(r));
    runSearch(doc, st, s, 0, hooksFor(r));
    EXPECT_EQ(r.cursor, (std::vector<uint64_t>{1, 4}));
    EXPECT_EQ(r.notFound, 1);

    Recorder fromCursor;
    s.origin = SearchFromCursor;
    // The search starts at cursor 1 and finds the match at 1 itself, so the cursor position is a
    // candidate.
    begin(doc, st, s, 0, 1);
    runSearch(doc, st, s, 0, hooksFor(fromCursor));
    EXPECT_EQ(fromCursor.cursor, (std::vector<uint64_t>{1}));
}

TEST(Search, BackwardFindsAtTheEndsOfTheDocument)
{
    struct Case { const char* name; const char* find; uint32_t expected; };
    // Backward searches must find matches that end on the last byte and one that starts at offset
    // 0.
    const Case cases[] = {{"last byte", "f", 5}, {"last two", "ef", 4}, {"first", "ab", 0}};
    for (const Case& c : cases) {
        Document doc;
        setBytes(doc, "abcdef");
        SearchSettings s;
        s.findText = c.find;
        s.direction = SearchBackward;
        s.caseSensitive = true;
        SearchState st;
        Recorder r;
        begin(doc, st, s, 0);
        runSearch(doc, st, s, 0, hooksFor(r));
        EXPECT_EQ(r.cursor, (std::vector<uint64_t>{c.expected})) << c.name;
    }
}

TEST(Search, CaseFoldingOnlyWhenInsensitive)
{
    Document doc;
    setBytes(doc, "..ABC.aBc");
    SearchSettings s;
    s.findText = "abc";
    SearchState st;
    Recorder r;
    // Without case sensitivity "abc" matches "ABC" at 2 and "aBc" at 6; with it, there is no
    // match.
    begin(doc, st, s, 0);
    runSearch(doc, st, s, 0, hooksFor(r));
    runSearch(doc, st, s, 0, hooksFor(r));
    EXPECT_EQ(r.cursor, (std::vector<uint64_t>{2, 6}));
    s.caseSensitive = true;
    Recorder exact;
    begin(doc, st, s, 0);
    runSearch(doc, st, s, 0, hooksFor(exact));
    EXPECT_TRUE(exact.cursor.empty());
    EXPECT_EQ(exact.notFound, 1);
}

struct PatternCase {
    const char* name;
    int format;
    int textOption;
    FontChoice font;
    bool byteSwapped;
    const char* find;
    std::string pattern;
    const char* findAfter;
};

TEST(Search, BuildsPatternsForEveryFormat)
{
    // findAfter is the find text after buildPatterns: spaces between hex digits are dropped. In
    // the unicode case each character is followed by a 0 byte, and an EBCDIC pattern ends at the
    // first character without a code, here the bracket.
    const PatternCase cases[] = {
        {"ansi", SearchFormatText, SearchTextAnsi, FontChoice::Oem, true, "Ab", "Ab", "Ab"},
        {"unicode", SearchFormatText, SearchTextUnicode, FontChoice::Oem, true, "AB", std::string("A\0B\0", 4), "AB"},
        {"ebcdic oem", SearchFormatText, SearchTextEbcdic, FontChoice::Oem, true, "AB", "\xC1\xC2", "AB"},
        {"ebcdic ansi", SearchFormatText, SearchTextEbcdic, FontChoice::Ansi, true, "AB", "\xC1\xC2", "AB"},
        {"ebcdic stops at bracket", SearchFormatText, SearchTextEbcdic, FontChoice::Oem, true, "A[B", "\xC1", "A[B"},
        {"s16 big endian", 114, 0, FontChoice::Oem, false, "258", "\x01\x02", "258"},
        {"s16 little endian", 114, 0, FontChoice::Oem, true, "258", "\x02\x01", "258"},
        {"not a number is 0", 113, 0, FontChoice::Oem, true, "zz", std::string("\0", 1), "zz"},
        {"hex digits", SearchFormatBaseDigits, 0, FontChoice::Oem, true, "0a 0B", "\x0A\x0B", "0a0B"},
    };
    for (const PatternCase& c : cases) {
        SearchSettings s;
        s.format = c.format;
        // textOption 0 in the table stands for ANSI.
        s.textOption = c.textOption == 0 ? SearchTextAnsi : c.textOption;
        s.findText = c.find;
        s.newText = "1";
        SearchContext ctx;
        ctx.byteSwapped = c.byteSwapped;
        ctx.ebcdicEntry = ebcdicEntryTable(c.font);
        SearchState st;
        Notice n;
        ASSERT_TRUE(buildPatterns(s, ctx, 0, st, n)) << c.name;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(st.pattern), size_t(st.patternLength)), c.pattern)
            << c.name;
        EXPECT_EQ(s.findText, c.findAfter) << c.name;
    }
}

TEST(Search, RefusesEmptyAndOverlongPatterns)
{
    struct Case { const char* name; int format; int option; std::string find; std::string text; };
    const Case cases[] = {
        {"empty text", SearchFormatText, SearchTextAnsi, "", "Nothing to search for!"},
        {"digits of spaces only", SearchFormatBaseDigits, SearchTextAnsi, "   ", "Nothing to search for!"},
        {"ebcdic without a code", SearchFormatText, SearchTextEbcdic, "[", "Nothing to search for!"},
        {"unicode 129 characters", SearchFormatText, SearchTextUnicode, std::string(129, 'x'),
         "Unicode text is limited to 128 characters!"},
    };
    for (const Case& c : cases) {
        SearchSettings s;
        s.format = c.format;
        s.textOption = c.option;
        s.findText = c.find;
        SearchState st;
        st.patternLength = 3;  // a previous search is kept on refusal
        Notice n;
        // Replace mode 1, so the replacement text is checked as well, yet the find text already
        // fails first.
        EXPECT_FALSE(buildPatterns(s, context(), 1, st, n)) << c.name;
        EXPECT_EQ(n.text, c.text) << c.name;
        EXPECT_EQ(n.caption, "Search & Replace") << c.name;
        EXPECT_EQ(st.patternLength, 3) << c.name;
    }
    SearchSettings s;
    s.findText = std::string(128, 'x');
    s.newText = std::string(200, 'y');  // left by an earlier Replace; a Search does not use it
    s.textOption = SearchTextUnicode;
    SearchState st;
    Notice n;
    EXPECT_TRUE(buildPatterns(s, context(), 0, st, n));
    // 128 characters take two bytes each in Unicode.
    EXPECT_EQ(st.patternLength, 256);
    // In replace mode the 200-character replacement text is over the limit.
    EXPECT_FALSE(buildPatterns(s, context(), 1, st, n));
    EXPECT_EQ(n.text, "Unicode text is limited to 128 characters!");
}

TEST(Replace, FixedLengthNeedsEqualTextLengths)
{
    struct Case { const char* name; int format; bool insertMode; const char* find; const char* repl; bool ok; };
    const Case cases[] = {
        {"text unequal fixed", SearchFormatText, false, "ab", "abc", false},
        {"digits unequal fixed", SearchFormatBaseDigits, false, "0a", "0a0b", false},
        {"s16 unequal fixed", 114, false, "ab", "abc", true},
        {"text unequal variable", SearchFormatText, true, "ab", "abc", true},
        {"text equal fixed", SearchFormatText, false, "ab", "cd", true},
    };
    for (const Case& c : cases) {
        Notice n;
        EXPECT_EQ(checkReplaceLengths(c.find, c.repl, c.format, c.insertMode, n), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_EQ(n.text, "Length of search text must equal length\nof replace text in FIXED length files!");
            EXPECT_EQ(n.caption, "VANtrel");
            EXPECT_EQ(n.beep, NoticeBeep::Exclamation);
        }
    }
}

TEST(Search, SearchNextBeforeAnySearchSaysNotFound)
{
    Document doc;
    setBytes(doc, "abc");
    SearchSettings s;
    SearchState st;
    Recorder r;
    // With no pattern built yet, a Search Next reports not found and places no cursor.
    runSearch(doc, st, s, 0, hooksFor(r));
    EXPECT_EQ(r.notFound, 1);
    EXPECT_TRUE(r.cursor.empty());
}

struct ReplaceCase {
    const char* name;
    const char* doc;
    const char* find;
    const char* replace;
    bool prompt;
    std::vector<ReplaceAnswer> answers;
    const char* expected;
    int notFound;
};

TEST(Replace, ReplacesWithAndWithoutPrompting)
{
    const ReplaceCase cases[] = {
        {"grows", "aaa", "a", "bc", false, {}, "bcbcbc", 0},
        {"shrinks", "abab", "ab", "x", false, {}, "xx", 0},
        {"no match", "abab", "q", "x", false, {}, "abab", 1},
        {"all declined", "abab", "ab", "x", true, {ReplaceNo, ReplaceNo}, "abab", 0},
        {"cancel first", "abab", "ab", "x", true, {ReplaceCancel}, "abab", 0},
        {"yes then no", "abab", "ab", "xyz", true, {ReplaceYes, ReplaceNo}, "xyzab", 0},
    };
    for (const ReplaceCase& c : cases) {
        Document doc;
        setBytes(doc, c.doc);
        SearchSettings s;
        s.findText = c.find;
        s.newText = c.replace;
        s.promptToReplace = c.prompt;
        SearchState st;
        Recorder r;
        r.answers = c.answers;
        // Replace mode, starting from cursor 0.
        begin(doc, st, s, 1);
        runSearch(doc, st, s, 0, hooksFor(r));
        EXPECT_EQ(bytesOf(doc), c.expected) << c.name;
        EXPECT_EQ(r.notFound, c.notFound) << c.name;
        // modified is set only when some bytes really changed.
        EXPECT_EQ(doc.modified, std::string(c.doc) != c.expected) << c.name;
        if (!c.prompt) {
            EXPECT_TRUE(r.cursor.empty()) << c.name;
            EXPECT_EQ(st.limit, int64_t(doc.size) - 1) << c.name;  // the limit follows the size
        }
    }
}

// ---------------------------------------------------------------------------
// The step-by-step form: every candidate compared byte by byte, each
// replacement moving the tail with insertBytes/deleteBytes.

bool sameAt(const Document& doc, int64_t p, const SearchState& st, bool folded)
{
    // p is a signed start offset; every byte of the pattern is compared, case folded on both sides
    // when folded is set.
    for (int i = 0; i < st.patternLength; ++i) {
        uint8_t a = byteAt(doc, uint64_t(p + i)), b = st.pattern[i];
        if (folded) {
            a = foldCase(a);
            b = foldCase(b);
        }
        if (a != b) return false;
    }
    return true;
}

int referenceReplaceAll(Document& doc, SearchState& st, const SearchSettings& s, uint32_t selectionEnd)
{
    // Case folding applies only to text patterns, and only when the search is not case sensitive.
    const bool folded = s.format == SearchFormatText && !s.caseSensitive;
    const int L = st.patternLength, R = st.replacementLength;
    // A forward limit past the last byte is pulled back to it.
    if (st.step > 0 && st.limit > int64_t(doc.size) - 1) st.limit = int64_t(doc.size) - 1;
    int matches = 0;
    for (;;) {
        bool found = false;
        for (;;) {
            // Each turn moves one step. Forward stops when the whole pattern would pass the limit;
            // backward stops once the start falls below the limit.
            int64_t p = st.position + st.step;
            if (st.step > 0 ? p + L - 1 > st.limit : p < st.limit) break;
            st.position = p;
            // Backward, a candidate whose end lies past the last byte, or past the selection end
            // in a selected scope, is passed over while the position still moves.
            if (st.step < 0) {
                int64_t upper = int64_t(doc.size) - 1;
                if (s.scope == SearchScopeSelected && int64_t(selectionEnd) < upper) upper = selectionEnd;
                if (p + L - 1 > upper) continue;
            }
            if (sameAt(doc, p, st, folded)) {
                found = true;
                break;
            }
        }
        if (!found) return matches;
        ++matches;
        const uint32_t q = uint32_t(st.position);
        bool emptied = false;
        // The bytes both texts share are overwritten first; then only the difference is inserted
        // or deleted.
        for (int i = 0; i < std::min(L, R); ++i) setByte(doc, q + uint32_t(i), st.replacement[i]);
        if (R > L) {
            EXPECT_TRUE(insertBytes(doc, q + L, uint32_t(R - L), st.replacement + L));
            // A forward limit moves with the length change, so it still marks the same end of the
            // original text.
            if (st.step > 0) st.limit += R - L;
        } else if (R < L) {
            // True when the deletion leaves the document empty, which ends the run.
            emptied = doc.size == uint32_t(L - R);
            deleteBytes(doc, q + R, uint32_t(L - R));
            if (st.step > 0) st.limit -= L - R;
        }
        doc.modified = true;
        // Forward, the next candidate is the byte just after the replacement. For "aaa" with "a"
        // to "bc", the match at 0 leaves position 1, so the next candidate is 2, the old second
        // "a".
        st.position += int64_t(R - 1) * st.step;
        if (emptied) return matches;
    }
}

// Shapes of the random cases: short documents dense with matches, and longer
// ones with longer patterns, where runs of matches and gaps alternate.
struct RandomShape {
    const char* name;
    int rounds;
    // Upper bounds on the document, find and replacement lengths; the replacement may be empty.
    int maxText;
    int maxFind;
    int maxNew;
    // The letters to draw from; mixed case tests folding, and repeated letters make matches
    // frequent.
    const char* alphabet;
};

TEST(Replace, OnePassEqualsStepByStepOnRandomDocuments)
{
    std::mt19937 rng(2024);
    // A value in [0, n).
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    const RandomShape shapes[] = {
        {"short", 4000, 40, 3, 5, "aAbB"},
        {"long", 400, 700, 6, 10, "aAbBaaab"},
    };
    for (const RandomShape& shape : shapes) {
        const int letters = int(std::strlen(shape.alphabet));
        auto randomText = [&](int n) {
            std::string t;
            for (int i = 0; i < n; ++i) t += shape.alphabet[pick(letters)];
            return t;
        };
        int forwardRuns = 0, backwardRuns = 0;
        for (int round = 0; round < shape.rounds; ++round) {
            std::string text = randomText(1 + pick(shape.maxText));
            SearchSettings s;
            s.findText = randomText(1 + pick(shape.maxFind));
            s.newText = randomText(pick(shape.maxNew));
            s.promptToReplace = false;
            s.caseSensitive = pick(2) == 0;
            s.direction = pick(2) ? SearchForward : SearchBackward;
            s.origin = pick(2) ? SearchFromCursor : SearchEntireScope;
            s.scope = pick(2) ? SearchScopeGlobal : SearchScopeSelected;
            const uint32_t n = uint32_t(text.size());
            const uint32_t cursor = uint32_t(pick(int(n)));
            const uint32_t a = uint32_t(pick(int(n) + 3)), b = uint32_t(pick(int(n) + 3));  // may lie past the end

            // The document in one piece, in many pieces, or read from its file
            // through a tiny cache; scans in tiny blocks reach across both.
            Document fast, slow;
            const Storage storage = Storage(round % 3);
            // Stored documents scan in blocks of 1 to 9 bytes, so matches cross block and piece
            // ends; a whole document keeps the current size.
            ScanBlocks blocks(storage == Storage::Whole ? searchBlockBytes : 1 + pick(9));
            MapFiles mapped(pick(2) == 0);
            makeDocument(fast, text, storage, rng);
            // The reference document is always whole, built with setBytes.
            setBytes(slow, text);
            SearchState fs, ss;
            begin(fast, fs, s, 1, cursor, a, b);
            // Both runs start from one built state.
            ss = fs;
            Recorder r;
            SearchHooks hooks = hooksFor(r);
            // Keeps the removed pieces in the result, so a history step can be made from them.
            hooks.keepRemoved = true;
            // The selection end is passed as the run's selection end, as it is to the reference.
            SearchRunResult result = runSearch(fast, fs, s, b, hooks);
            int expected = referenceReplaceAll(slow, ss, s, b);
            std::string what = std::string(shape.name) + " " + storageNames[int(storage)] + ": " + text + " find " + s.findText + " new " +
                               s.newText + " dir " + std::to_string(s.direction) + " scope " + std::to_string(s.scope) + " origin " +
                               std::to_string(s.origin) + " cursor " + std::to_string(cursor) + " sel " +
                               std::to_string(a) + "-" + std::to_string(b) + " case " +
                               std::to_string(s.caseSensitive);
            ASSERT_EQ(bytesOf(fast), bytesOf(slow)) << what;
            ASSERT_EQ(result.replacements, expected) << what;
            ASSERT_EQ(fs.position, ss.position) << what;
            ASSERT_EQ(fs.limit, ss.limit) << what;
            ASSERT_EQ(fast.modified, slow.modified) << what;
            // Not found is reported once, and only when nothing was replaced.
            ASSERT_EQ(r.notFound, expected == 0 ? 1 : 0) << what;
            // Runs with at least two replacements are counted per direction, to show below that
            // both directions really replace.
            if (expected > 1) ++(s.direction == SearchForward ? forwardRuns : backwardRuns);

            // The step the run recorded takes the document back in one pass, and again forward.
            ASSERT_EQ(result.edited, expected > 0) << what;
            if (expected > 0) {
                HistoryStep step;
                ASSERT_TRUE(makeStep(fast, result.editOffset, std::move(result.removedPieces), result.editRemoved,
                                     result.editInserted, step))
                    << what;
                // Undoing the step with false must give back the original text; redoing with true
                // must give the replaced text again.
                ASSERT_TRUE(applyStep(fast, step, false)) << what;
                ASSERT_EQ(bytesOf(fast), text) << what;
                ASSERT_TRUE(applyStep(fast, step, true)) << what;
                ASSERT_EQ(bytesOf(fast), bytesOf(slow)) << what;
            }

            // Prompting and answering Yes every time walks the same matches one scan at a time.
            Document asked;
            makeDocument(asked, text, storage, rng);
            SearchState as;
            SearchSettings prompting = s;
            prompting.promptToReplace = true;
            begin(asked, as, prompting, 1, cursor, a, b);
            Recorder yes;
            // One Yes per byte plus one is more than the number of matches, so the answers never
            // run out.
            yes.answers.assign(text.size() + 1, ReplaceYes);
            runSearch(asked, as, prompting, b, hooksFor(yes));
            ASSERT_EQ(bytesOf(asked), bytesOf(slow)) << what;
            // Each replacement is asked for once, so the prompts equal the replacements.
            ASSERT_EQ(int(yes.asked), expected) << what;
            ASSERT_EQ(as.position, ss.position) << what;
            ASSERT_EQ(as.limit, ss.limit) << what;
        }
        // The random cases do replace, in both directions.
        EXPECT_GT(forwardRuns, shape.rounds / 8) << shape.name;
        EXPECT_GT(backwardRuns, shape.rounds / 8) << shape.name;
    }
}

TEST(Search, ScansEqualTheCandidateByCandidateSearch)
{
    std::mt19937 rng(77);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> data(1 + rng() % 200);  // past the 64-candidate blocks
        for (uint8_t& b : data) b = uint8_t("aAbBzZ"[rng() % 6]);
        int length = 1 + int(rng() % 4);
        uint8_t pattern[4];
        for (int i = 0; i < length; ++i) pattern[i] = uint8_t("aAbBzZ"[rng() % 6]);
        bool folded = rng() % 2;
        int64_t n = int64_t(data.size());
        // Both bounds are random. high is pulled back so the pattern fits; when low ends up above
        // high, both scans must return -1.
        int64_t low = int64_t(rng() % uint32_t(n)), high = int64_t(rng() % uint32_t(n));
        if (high + length > n) high = n - length;
        SearchState st;
        std::memcpy(st.pattern, pattern, size_t(length));
        st.patternLength = length;
        Document doc;
        setBytes(doc, std::string(data.begin(), data.end()));
        int64_t first = -1, lastFound = -1;
        // Every start from low to high inclusive is tried, giving the first and last match.
        for (int64_t p = low; p <= high; ++p)
            if (sameAt(doc, p, st, folded)) {
                if (first < 0) first = p;
                lastFound = p;
            }
        EXPECT_EQ(forwardFind(data.data(), low, high, pattern, length, folded), first);
        EXPECT_EQ(backwardFind(data.data(), low, high, pattern, length, folded), lastFound);
    }
}

// Long scans are split in two halves: the lowest match must win wherever
// the matches lie relative to the split, including one straddling it.
TEST(ForwardFind, SplitScanFindsTheLowestMatch)
{
    // Larger than forwardSplitBytes, so the split scan is used.
    const int64_t n = forwardSplitBytes + 4096;
    std::vector<uint8_t> data(size_t(n), 0x11);
    const uint8_t pattern[4] = {0xA1, 0xB2, 0xC3, 0xD4};
    // The last start is n - 4, and the cases place matches around half of that.
    const int64_t middle = (n - 4) / 2;
    struct Case { const char* name; std::vector<int64_t> at; int64_t expected; };
    const Case cases[] = {
        {"none", {}, -1},
        {"first half only", {100}, 100},
        {"second half only", {n - 10}, n - 10},
        {"both halves", {middle - 50, middle + 50}, middle - 50},
        {"straddling the split", {middle - 2}, middle - 2},
        {"just after the split", {middle + 1, n - 4}, middle + 1},
    };
    for (const Case& c : cases) {
        // Each case starts again from filler bytes that never match.
        std::fill(data.begin(), data.end(), uint8_t(0x11));
        for (int64_t p : c.at) std::memcpy(data.data() + p, pattern, 4);
        // Every start from 0 to n - 4 is a candidate.
        EXPECT_EQ(forwardFindSplit(data.data(), 0, n - 4, pattern, 4, false), c.expected) << c.name;
    }
}

}  // namespace

// A Replace All that takes a document past 2 GiB: the long runs between the
// matches stay pieces of what they were, and the step undoes and redoes.
TEST(Replace, AllPastTwoGigabytesUndoesAndRedoes)
{
    Document doc;
    setBytes(doc, "ZZ");
    const uint8_t zero = 0;
    // The document is "ZZ", a gap of zeros, "ZZ", a gap, then "ZZ": 6 + 2 * gap bytes, with the
    // gaps held as pattern pieces.
    const uint64_t gap = (uint64_t(1) << 30) + 5;
    for (int i = 0; i < 2; ++i) {
        replaceRange(doc, doc.size, 0, {Piece{newPatternSource(doc.store, &zero, 1), 0, gap, false}});
        insertBytes(doc, doc.size, 2, reinterpret_cast<const uint8_t*>("ZZ"));
    }
    const uint64_t before = doc.size;
    SearchSettings s;
    s.findText = "ZZ";
    s.newText = std::string(200, 'Y');
    s.promptToReplace = false;
    s.caseSensitive = true;
    SearchState st;
    begin(doc, st, s, 1);
    Recorder r;
    SearchHooks hooks = hooksFor(r);
    hooks.keepRemoved = true;
    SearchRunResult result = runSearch(doc, st, s, 0, hooks);
    ASSERT_EQ(result.replacements, 3);
    // Each of the 3 matches grows by 198, from 2 bytes to 200.
    EXPECT_EQ(doc.size, before + 3 * 198);
    EXPECT_GT(doc.size, uint64_t(1) << 31);
    EXPECT_EQ(byteAt(doc, 0), 'Y');
    // The second match was at 2 + gap and moved 198 further after the first replacement, so it now
    // starts at 200 + gap.
    EXPECT_EQ(byteAt(doc, 200 + gap), 'Y');
    EXPECT_EQ(byteAt(doc, doc.size - 1), 'Y');
    EXPECT_LT(pieceCount(doc.store), 20u) << "no copy of the runs between the matches";
    HistoryStep step;
    ASSERT_TRUE(makeStep(doc, result.editOffset, std::move(result.removedPieces), result.editRemoved,
                         result.editInserted, step));
    ASSERT_TRUE(applyStep(doc, step, false));
    EXPECT_EQ(doc.size, before);
    // After undo the second match is back at 2 + gap.
    EXPECT_EQ(byteAt(doc, 1 + gap + 1), 'Z');
    ASSERT_TRUE(applyStep(doc, step, true));
    EXPECT_EQ(byteAt(doc, doc.size - 2), 'Y');
}

// A sparse file read as needed: its holes read as zeros and are passed over
// without reading them unless the pattern is all zeros; matches that start in
// a hole and end in data, or start in data and end in zeros, are found both
// ways, also where typing has cut the hole.
TEST(Search, FindsAroundTheHolesOfASparseFile)
{
    const uint64_t mib = uint64_t(1) << 20;
    const std::string path = ::testing::TempDir() + "search_sparse.bin";
    {
        std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
        // Only "ab" at 1 MiB and "cd" in the last two bytes are written, so everything else is a
        // hole that reads as zeros.
        out.seekp(std::streamoff(mib));
        out << "ab";
        out.seekp(std::streamoff(3 * mib - 2));
        out << "cd";
    }
    Document doc;
    ASSERT_TRUE(loadReadAsNeeded(doc, path));
    // The size covers the holes too.
    ASSERT_EQ(doc.size, 3 * mib);

    struct Case { const char* name; const char* digits; int64_t forward, backward; };
    const Case cases[] = {
        {"from a hole into data", "00006162", int64_t(mib - 2), int64_t(mib - 2)},
        {"its last byte alone in data", "00000061", int64_t(mib - 3), int64_t(mib - 3)},
        {"data after a hole", "6162", int64_t(mib), int64_t(mib)},
        {"data into zeros", "6200", int64_t(mib + 1), int64_t(mib + 1)},
        {"at the end", "6364", int64_t(3 * mib - 2), int64_t(3 * mib - 2)},
        {"zeros alone", "000000", 0, int64_t(3 * mib - 5)},
        {"absent", "ff", -1, -1},
    };
    auto find = [&](const char* digits, int direction) {
        return firstFound(doc, digits, direction, SearchFormatBaseDigits);
    };
    // In blocks larger than the file, and in blocks of 4 KiB (most of them all hole).
    // The file's bytes mapped in place or read.
    for (int64_t blockBytes : {searchBlockBytes, int64_t(4096)})
        for (bool mapped : {true, false}) {
            // Each combination of block size and mapping must give the same offsets.
            ScanBlocks blocks(blockBytes);
            MapFiles maps(mapped);
            const std::string how = ", blocks of " + std::to_string(blockBytes) + (mapped ? ", mapped" : ", read");
            for (const Case& c : cases) {
                EXPECT_EQ(find(c.digits, SearchForward), c.forward) << c.name << how;
                EXPECT_EQ(find(c.digits, SearchBackward), c.backward) << c.name << how;
            }
        }

    // Bytes typed into the first hole cut it in two pieces of the file.
    ASSERT_TRUE(setByte(doc, mib / 2, 'a'));
    // With "ab" typed at 512 KiB, forward finds the typed copy first and backward finds the one
    // from the file.
    ASSERT_TRUE(setByte(doc, mib / 2 + 1, 'b'));
    EXPECT_EQ(find("6162", SearchForward), int64_t(mib / 2));
    EXPECT_EQ(find("6162", SearchBackward), int64_t(mib));
    // The zeros after the typed "b" lie in the rest of the cut hole.
    EXPECT_EQ(find("620000", SearchForward), int64_t(mib / 2 + 1));
    EXPECT_EQ(find("620000", SearchBackward), int64_t(mib + 1));
}

// After a save in place the file holds the new bytes, while undo brings the
// old ones back as a piece of the file: a search sees the old ones, with the
// file's bytes mapped or read, in blocks that lie inside that piece or not.
TEST(Search, FindsTheOldBytesOfRangesSavedOverInPlace)
{
    const std::string path = ::testing::TempDir() + "search_saved_in_place.bin";
    // 4096 dots with "ab" at 2050, inside the 100 bytes that are about to be overwritten.
    std::string text(4096, '.');
    text.replace(2050, 2, "ab");
    writeFileBytes(path, text);
    Document doc;
    ASSERT_TRUE(loadReadAsNeeded(doc, path));
    History history;
    resetHistory(history, true);
    // The old pieces of 2000 to 2099 are taken before the overwrite, so the step can put them
    // back.
    std::vector<Piece> old = takePieces(doc, 2000, 100);
    const std::string xs(100, 'x');
    ASSERT_TRUE(overwriteBytes(doc, 2000, reinterpret_cast<const uint8_t*>(xs.data()), 100));
    HistoryStep step;
    ASSERT_TRUE(makeStep(doc, 2000, std::move(old), 100, 100, step));
    ASSERT_TRUE(recordStep(history, std::move(step), doc));
    Notice notice;
    // The save writes the x's into the file in place, so the file no longer holds the old bytes.
    ASSERT_TRUE(saveDocument(doc, path, notice)) << notice.text;
    markSaved(history);
    ASSERT_EQ(readFileBytes(path).substr(2000, 100), xs);
    uint64_t changed = 0;
    // Undo puts back the old pieces, which refer to the file that now holds x's, yet a search must
    // see "ab" and no "xx".
    ASSERT_TRUE(undoStep(doc, history, changed));

    auto find = [&](const char* text, int direction) { return firstFound(doc, text, direction); };
    // Blocks of 16 lie inside the restored piece, while the default size spans the whole file.
    for (int64_t blockBytes : {searchBlockBytes, int64_t(16)})
        for (bool mapped : {true, false}) {
            ScanBlocks blocks(blockBytes);
            MapFiles maps(mapped);
            const std::string how = std::to_string(blockBytes) + (mapped ? ", mapped" : ", read");
            for (int direction : {SearchForward, SearchBackward}) {
                EXPECT_EQ(find("ab", direction), 2050) << how;
                EXPECT_EQ(find("xx", direction), -1) << how;
            }
        }
}
