// Search and replace: the patterns built from the dialogs' texts and the engine
// that finds them in the document and replaces them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/display.h"
#include "core/document.h"
#include "core/history.h"
#include "core/notice.h"

// Dialog control ids, which are also the stored values of the settings.
enum SearchControl {
    SearchScopeGlobal = 103,
    SearchScopeSelected = 104,
    SearchForward = 106,
    SearchBackward = 107,
    SearchFromCursor = 109,
    SearchEntireScope = 110,
    SearchFormatBaseDigits = 120,
    SearchFormatText = 121,
    SearchTextAnsi = 515,
    SearchTextEbcdic = 516,
    SearchTextUnicode = 517,
};

struct SearchSettings {
    std::string findText;
    std::string newText;
    int scope = SearchScopeGlobal;
    int direction = SearchForward;
    int origin = SearchEntireScope;
    int format = SearchFormatText;  // 112 ... 119 for the value types
    int textOption = SearchTextAnsi;
    bool caseSensitive = false;
    bool promptToReplace = true;
};

constexpr int searchPatternCapacity = 256;

struct SearchState {
    uint8_t pattern[searchPatternCapacity] = {};
    int patternLength = 0;
    uint8_t replacement[searchPatternCapacity] = {};
    int replacementLength = 0;
    int64_t position = 0;  // last candidate tested
    int step = 1;          // +1 forward, -1 backward
    int64_t limit = 0;     // forward: last byte a match may cover; backward: lowest candidate
    int replaceMode = 0;   // 0 after Search, 1 after Replace
};

// What the engine needs from the editor around it.
struct SearchContext {
    bool byteSwapped = true;
    DataFormat dataFormat = DataFormat::Hex;
    const uint8_t* ebcdicEntry = nullptr; // 256 entries for the current font
};

// Builds pattern and replacement from the settings for a Search (replaceMode
// 0) or a Replace (1) and sets state.replaceMode. Base-digit texts are
// normalised in place. False with a notice, and the state unchanged, for a
// pattern the engine cannot take (empty, or Unicode text wider than the
// pattern buffer; the new text counts only for Replace).
bool buildPatterns(SearchSettings& settings, const SearchContext& context, int replaceMode,
                   SearchState& state, Notice& notice);

// The Replace dialog's OK check: in a FIXED-length document a base-digit or text
// find text and new text must have the same length as typed.
bool checkReplaceLengths(const std::string& findText, const std::string& newText, int format,
                         bool insertMode, Notice& notice);

// Sets step, limit and position for a new search (run it with runSearch).
void startSearch(SearchState& state, const SearchSettings& settings, uint64_t cursorOffset,
                 uint64_t selectionStart, uint64_t selectionEnd, uint64_t size);

enum ReplaceAnswer { ReplaceYes, ReplaceNo, ReplaceCancel };

// Callbacks through which runSearch reaches the window.
struct SearchHooks {
    void* context = nullptr;
    void (*waitCursor)(void* context, bool on) = nullptr;
    void (*placeCursor)(void* context, uint64_t offset) = nullptr; // cursor to a match
    ReplaceAnswer (*askReplace)(void* context) = nullptr;           // "Replace?"
    void (*repaint)(void* context) = nullptr;
    void (*notFound)(void* context) = nullptr;                      // "Not Found!"
    // Undo: a replacement with the prompt is about to turn the count bytes at
    // offset into newCount bytes, and then is done (or was refused).
    void (*changing)(void* context, uint64_t offset, uint64_t count, uint64_t newCount) = nullptr;
    void (*changed)(void* context) = nullptr;
    // Undo: Replace All without the prompt keeps the pieces of the range it replaced.
    bool keepRemoved = false;
    // Scans and Replace All tell their progress here, and may be cancelled.
    const Progress* progress = nullptr;
};

struct SearchRunResult {
    bool found = false;    // the last scan found a match
    int replacements = 0;  // matches offered for replacement in this run
    bool outOfMemory = false;
    bool cancelled = false;  // the user stopped it: nothing changed
    // Replace All without the prompt: [editOffset, editOffset + editRemoved)
    // became editInserted bytes; removedPieces (with keepRemoved) held them.
    bool edited = false;
    uint64_t editOffset = 0;
    uint64_t editRemoved = 0;
    uint64_t editInserted = 0;
    std::vector<Piece> removedPieces;
};

// Searches from state.position in state.step direction; places the cursor on a
// match, and after Replace replaces and continues. Replacing without prompting
// is done in one linear pass over the document with the same result as match
// by match, on one thread.
SearchRunResult runSearch(Document& doc, SearchState& st, const SearchSettings& settings,
                          uint64_t selectionEnd, const SearchHooks& hooks);

// A single forward scan of at least this many candidates (one Search, Search
// Next or prompted step) runs on two threads.
constexpr int64_t forwardSplitBytes = int64_t(16) << 20;

// Scans read the document this many candidates at a time, telling their
// progress in between (tests make it tiny, so that matches cross blocks).
extern int64_t searchBlockBytes;
// Whether the bytes of an opened file are scanned where the system maps them
// (tests turn it off to scan them read).
extern bool searchMapsFiles;

// Scan primitives, exposed for the tests and benchmarks. fold: ASCII upper-casing
// of both sides. forwardFind returns the lowest candidate in [first, last]
// matching, backwardFind the highest in [low, high]; -1 when none.
// forwardFindSplit is forwardFind with the second half of a long range scanned
// on a thread of its own.
int64_t forwardFind(const uint8_t* data, int64_t first, int64_t last, const uint8_t* pattern,
                    int length, bool fold);
int64_t forwardFindSplit(const uint8_t* data, int64_t first, int64_t last, const uint8_t* pattern,
                         int length, bool fold);
int64_t backwardFind(const uint8_t* data, int64_t low, int64_t high, const uint8_t* pattern,
                     int length, bool fold);

// The ASCII upper-casing used by case-insensitive text search.
inline uint8_t foldCase(uint8_t b) { return b >= 0x61 && b <= 0x7A ? uint8_t(b - 0x20) : b; }
