// The document against a plain string of bytes: random mixes of every kind of
// change, undo, redo and save, on a document loaded whole and on one read as
// needed through a tiny cache, compared after each step and after each save.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/file_reader.h"
#include "core/history.h"
#include "document_fixture.h"
#include "operations/clipboard_data.h"
#include "operations/fill.h"
#include "operations/search.h"

namespace {

std::string randomBytes(std::mt19937& rng, size_t n, const char* alphabet)
{
    std::string s;
    const size_t letters = std::char_traits<char>::length(alphabet);
    for (size_t i = 0; i < n; ++i) s += alphabet[rng() % letters];
    return s;
}

// Replace All without the prompt on a document holding `text` in one piece:
// what the engine gives there (checked against the step-by-step form in
// search_test) is what any storage must give.
std::string replacedInOnePiece(const std::string& text, const SearchSettings& settings)
{
    Document doc;
    setBytes(doc, text);
    SearchSettings s = settings;
    SearchState st;
    Notice notice;
    SearchContext context;
    buildPatterns(s, context, 1, st, notice);
    startSearch(st, s, 0, 0, 0, doc.size);
    runSearch(doc, st, s, 0, SearchHooks());
    return bytesOf(doc);
}

// The document and the history, the way the editor drives them.
struct Edited {
    Document doc;
    History history;
    std::vector<std::string> states;  // the model after each step kept
    size_t at = 0;                    // states[at] is the document now

    // Records the change of [offset, offset + count) made by `change`.
    template <typename Change>
    void change(uint64_t offset, uint64_t count, Change&& apply, const std::string& after)
    {
        std::vector<Piece> old = takePieces(doc, offset, count);
        const uint64_t before = doc.size;
        apply();
        const uint64_t inserted = count + doc.size - before;
        HistoryStep step;
        ASSERT_TRUE(makeStep(doc, offset, std::move(old), count, inserted, step));
        ASSERT_TRUE(recordStep(history, std::move(step), doc));
        states.resize(at + 1);
        states.push_back(after);
        ++at;
    }
};

enum class Storage { Whole, Lazy };

void runModel(Storage storage, unsigned seed)
{
    std::mt19937 rng(seed);
    const std::string path = ::testing::TempDir() + "model_" + std::to_string(seed) + ".bin";
    std::string model = randomBytes(rng, 1 + rng() % 200, "abcAB\x00\xff");
    writeFileBytes(path, model);

    const uint64_t limit = wholeLoadLimit;
    if (storage == Storage::Lazy) {
        wholeLoadLimit = 0;
        setFileCacheShape(4, 3);
    }
    Edited e;
    Notice notice;
    ASSERT_TRUE(loadDocument(e.doc, path, notice));
    ASSERT_EQ(e.doc.file != nullptr, storage == Storage::Lazy);
    e.doc.insertMode = true;
    resetHistory(e.history, true);
    e.states = {model};
    const int64_t blocks = searchBlockBytes;
    searchBlockBytes = 1 + rng() % 7;

    for (int step = 0; step < 300; ++step) {
        const uint64_t size = e.doc.size;
        const uint64_t offset = rng() % size;
        const uint64_t count = 1 + rng() % std::min<uint64_t>(size - offset, 24);
        std::string after = model;
        std::string what;
        switch (rng() % 10) {
        case 0: {
            const std::string bytes = randomBytes(rng, 1 + rng() % 20, "xyZ\x01");
            const uint64_t at = rng() % (size + 1);
            after.insert(size_t(at), bytes);
            what = "insert";
            e.change(at, 0, [&] { insertBytes(e.doc, at, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data())); }, after);
            break;
        }
        case 1:
            after.erase(size_t(offset), size_t(count));
            if (after.empty()) after = model.substr(0, 1);
            what = "delete";
            e.change(offset, count, [&] { deleteBytes(e.doc, offset, count); }, after);
            break;
        case 2: {
            const std::string bytes = randomBytes(rng, size_t(count), "QRS");
            after.replace(size_t(offset), size_t(count), bytes);
            what = "overwrite";
            e.change(offset, count, [&] { overwriteBytes(e.doc, offset, reinterpret_cast<const uint8_t*>(bytes.data()), count); }, after);
            break;
        }
        case 3: {
            const std::string unit = randomBytes(rng, 1 + rng() % 3, "fgh");
            const int64_t units = int64_t(count / unit.size());
            if (units == 0) continue;
            for (int64_t i = 0; i < units; ++i) after.replace(size_t(offset + uint64_t(i) * unit.size()), unit.size(), unit);
            what = "fill";
            e.change(offset, uint64_t(units) * unit.size(), [&] {
                blockFill(e.doc, reinterpret_cast<const uint8_t*>(unit.data()), offset, units, int(unit.size()));
            }, after);
            break;
        }
        case 4:
            for (uint64_t i = 0; i < count; ++i) after[size_t(offset + i)] = char(~after[size_t(offset + i)]);
            what = "not";
            e.change(offset, count, [&] { invertRange(e.doc, offset, count); }, after);
            break;
        case 5: {
            // Paste over a selection of count bytes.
            const std::string bytes = randomBytes(rng, 1 + rng() % 30, "pP");
            ViewState view;
            view.selectionStart = offset;
            view.selectionEnd = offset + count - 1;
            if (count == 1) continue;  // start == end selects nothing
            after.replace(size_t(offset), size_t(count), bytes);
            what = "paste";
            e.change(offset, count, [&] {
                Notice n;
                pasteBytes(e.doc, view, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), n);
            }, after);
            break;
        }
        case 6: {
            SearchSettings s;
            s.findText = randomBytes(rng, 1 + rng() % 2, "abx");
            s.newText = randomBytes(rng, rng() % 4, "RS");
            s.promptToReplace = false;
            s.caseSensitive = true;
            s.direction = rng() % 2 ? SearchForward : SearchBackward;
            after = replacedInOnePiece(model, s);
            if (after == model) continue;
            what = "replace all";
            SearchState st;
            Notice n;
            SearchContext context;
            buildPatterns(s, context, 1, st, n);
            startSearch(st, s, 0, 0, 0, e.doc.size);
            SearchHooks hooks;
            hooks.keepRemoved = true;
            SearchRunResult result = runSearch(e.doc, st, s, 0, hooks);
            ASSERT_TRUE(result.edited);
            HistoryStep recorded;
            ASSERT_TRUE(makeStep(e.doc, result.editOffset, std::move(result.removedPieces), result.editRemoved,
                                 result.editInserted, recorded));
            ASSERT_TRUE(recordStep(e.history, std::move(recorded), e.doc));
            e.states.resize(e.at + 1);
            e.states.push_back(after);
            ++e.at;
            break;
        }
        case 7: {
            uint64_t start = 0;
            if (!undoStep(e.doc, e.history, start)) continue;
            after = e.states[--e.at];
            what = "undo";
            break;
        }
        case 8: {
            uint64_t start = 0;
            if (!redoStep(e.doc, e.history, start)) continue;
            after = e.states[++e.at];
            what = "redo";
            break;
        }
        case 9: {
            if (rng() % 3) continue;  // saves are slow (each is made durable): fewer of them
            // Save over the file: a document read as needed writes the changed
            // ranges in place when its length is the file's, else a new file.
            Notice n;
            ASSERT_TRUE(saveDocument(e.doc, path, n)) << n.text;
            if (e.doc.historyLost) resetHistory(e.history, true), e.states = {model}, e.at = 0;
            markSaved(e.history);
            ASSERT_EQ(readFileBytes(path), model) << "seed " << seed << " step " << step << ": saved file";
            what = "save";
            break;
        }
        }
        model = after;
        ASSERT_EQ(bytesOf(e.doc), model) << "seed " << seed << " step " << step << " " << what;
        ASSERT_EQ(e.doc.size, model.size());
    }
    // The file as last saved opens with the bytes saved.
    Notice n;
    ASSERT_TRUE(saveDocument(e.doc, path, n));
    Document reopened;
    ASSERT_TRUE(loadDocument(reopened, path, n));
    EXPECT_EQ(bytesOf(reopened), model);
    searchBlockBytes = blocks;
    wholeLoadLimit = limit;
    setFileCacheShape(64 * 1024, 64);
}

TEST(DocumentModel, WholeDocumentFollowsTheModel)
{
    for (unsigned seed = 1; seed <= 20; ++seed) runModel(Storage::Whole, seed);
}

TEST(DocumentModel, DocumentReadAsNeededFollowsTheModel)
{
    for (unsigned seed = 101; seed <= 120; ++seed) runModel(Storage::Lazy, seed);
}

}  // namespace
