#include "core/history.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

void setBytes(Document& doc, const std::string& bytes)
{
    ASSERT_TRUE(ensureCapacity(doc, uint32_t(bytes.size())));
    std::memcpy(doc.data, bytes.data(), bytes.size());
    doc.size = uint32_t(bytes.size());
}

std::string bytesOf(const Document& doc) { return std::string(reinterpret_cast<char*>(doc.data), doc.size); }

struct Edit {
    uint32_t offset;
    std::string removed, inserted;
};

// A step of edits that each insert their own bytes.
HistoryStep stepOf(const std::vector<Edit>& edits)
{
    HistoryStep s;
    for (const Edit& e : edits) {
        s.edits.push_back({e.offset, uint32_t(e.removed.size()), uint32_t(e.inserted.size()),
                           uint32_t(s.inserted.size())});
        s.removed.insert(s.removed.end(), e.removed.begin(), e.removed.end());
        s.inserted.insert(s.inserted.end(), e.inserted.begin(), e.inserted.end());
    }
    return s;
}

// A step of `bytes` stored bytes and nothing else.
HistoryStep stepOfSize(uint64_t bytes)
{
    HistoryStep s;
    s.edits.push_back({0, 0, 0, 0});
    s.removed.resize(bytes - sizeof(HistoryEdit));
    return s;
}

}  // namespace

// Every way the pass can run: growing (back to front), shrinking (front to
// back), same length, and edits that both grow and shrink.
TEST(History, StepsApplyAndTakeBackExactly)
{
    struct Case {
        const char* name;
        std::string before;
        std::vector<Edit> edits;
        std::string after;
    };
    const Case cases[] = {
        {"one insert at the front", "abcdef", {{0, "", "X"}}, "Xabcdef"},
        {"one delete at the end", "abcdef", {{4, "ef", ""}}, "abcd"},
        {"overwrites", "abcdef", {{0, "a", "A"}, {3, "de", "DE"}}, "AbcDEf"},
        {"growing edits", "abcdef", {{1, "b", "BBB"}, {2, "", "+"}, {5, "f", "FF"}}, "aBBB+cdeFF"},
        {"shrinking edits", "abcdefgh", {{0, "ab", "x"}, {3, "de", ""}, {6, "gh", "y"}}, "xcfy"},
        {"grow then shrink", "abcdefgh", {{0, "a", "AAAA"}, {2, "cdefg", "C"}}, "AAAAbCh"},
        {"shrink then grow", "abcdefgh", {{0, "abcd", "A"}, {7, "h", "HHHHHH"}}, "AefgHHHHHH"},
        {"adjacent edits", "abcdef", {{1, "bc", "X"}, {3, "d", "YY"}, {4, "", "Z"}}, "aXYYZef"},
        {"whole document", "abc", {{0, "abc", "z"}}, "z"},
    };
    for (const Case& c : cases) {
        Document doc;
        setBytes(doc, c.before);
        const HistoryStep step = stepOf(c.edits);
        ASSERT_TRUE(applyStep(doc, step, true)) << c.name;
        EXPECT_EQ(bytesOf(doc), c.after) << c.name;
        ASSERT_TRUE(applyStep(doc, step, false)) << c.name;
        EXPECT_EQ(bytesOf(doc), c.before) << c.name;
    }
}

TEST(History, StepThatDoesNotFitTheDocumentChangesNothing)
{
    Document doc;
    setBytes(doc, "abc");
    EXPECT_FALSE(applyStep(doc, stepOf({{2, "cde", ""}}), true));
    EXPECT_FALSE(applyStep(doc, stepOf({{0, "abc", ""}}), true));  // would leave no byte
    EXPECT_EQ(bytesOf(doc), "abc");
}

TEST(History, UndoRedoAndTheSavedState)
{
    Document doc;
    setBytes(doc, "abc");
    History h;
    resetHistory(h, true);
    EXPECT_FALSE(canUndo(h));
    EXPECT_FALSE(historyModified(h));

    const HistoryStep insert = stepOf({{0, "", "X"}});
    ASSERT_TRUE(applyStep(doc, insert, true));
    ASSERT_TRUE(recordStep(h, HistoryStep(insert), doc.size));
    EXPECT_TRUE(historyModified(h));
    uint32_t start = 99;
    ASSERT_TRUE(undoStep(doc, h, start));
    EXPECT_EQ(bytesOf(doc), "abc");
    EXPECT_EQ(start, 0u);
    EXPECT_FALSE(historyModified(h));  // back at the loaded state
    EXPECT_TRUE(canRedo(h));
    ASSERT_TRUE(redoStep(doc, h, start));
    EXPECT_EQ(bytesOf(doc), "Xabc");
    markSaved(h);
    EXPECT_FALSE(historyModified(h));
    ASSERT_TRUE(undoStep(doc, h, start));
    EXPECT_TRUE(historyModified(h));  // away from the saved state

    // A new change drops the redo step, and the saved state with it.
    const HistoryStep del = stepOf({{2, "c", ""}});
    ASSERT_TRUE(applyStep(doc, del, true));
    ASSERT_TRUE(recordStep(h, HistoryStep(del), doc.size));
    EXPECT_FALSE(canRedo(h));
    ASSERT_TRUE(undoStep(doc, h, start));
    EXPECT_EQ(start, 2u);
    EXPECT_TRUE(historyModified(h));
    EXPECT_FALSE(canUndo(h));
    EXPECT_EQ(bytesOf(doc), "abc");

    // After New no state of the history is a saved one.
    resetHistory(h, false);
    EXPECT_TRUE(historyModified(h));
}

TEST(History, TypingRunIsOneStep)
{
    Document doc;
    setBytes(doc, "abcd");
    History h;
    resetHistory(h, true);
    HistoryStep first = stepOf({{1, "b", "B"}});
    first.typing = true;
    ASSERT_TRUE(recordStep(h, std::move(first), doc.size));
    doc.data[1] = 'B';
    // The next byte, then the same one again, join the run; a byte elsewhere does not.
    EXPECT_TRUE(extendTyping(h, 2, 'c', 'C'));
    doc.data[2] = 'C';
    EXPECT_TRUE(extendTyping(h, 2, 'C', 'Z'));
    doc.data[2] = 'Z';
    EXPECT_FALSE(extendTyping(h, 0, 'a', 'A'));
    EXPECT_EQ(h.steps.size(), 1u);
    uint32_t start = 0;
    ASSERT_TRUE(undoStep(doc, h, start));
    EXPECT_EQ(bytesOf(doc), "abcd");
    EXPECT_EQ(start, 1u);
    ASSERT_TRUE(redoStep(doc, h, start));
    EXPECT_EQ(bytesOf(doc), "aBZd");

    // Anything in between, or a save, closes the run.
    h.typingOpen = false;
    EXPECT_FALSE(extendTyping(h, 3, 'd', 'D'));
    h.typingOpen = true;
    markSaved(h);
    EXPECT_FALSE(extendTyping(h, 3, 'd', 'D'));
}

TEST(History, BudgetDropsTheOldestSteps)
{
    const uint64_t third = kHistoryMinimumBudget / 3 + 1;
    History h;
    resetHistory(h, true);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(recordStep(h, stepOfSize(third), 1));
    // Three thirds and a little are over the budget: the first step went, and the saved state with it.
    EXPECT_EQ(h.steps.size(), 2u);
    EXPECT_EQ(h.applied, 2u);
    EXPECT_EQ(h.saved, -1);
    EXPECT_LE(h.stored, kHistoryMinimumBudget);
    // A larger document has a larger budget.
    ASSERT_TRUE(recordStep(h, stepOfSize(third), kHistoryMinimumBudget * 2));
    EXPECT_EQ(h.steps.size(), 3u);

    // A step over the whole budget empties the history and is not kept.
    EXPECT_FALSE(recordStep(h, stepOfSize(kHistoryMinimumBudget + 1), 1));
    EXPECT_FALSE(canUndo(h));
    EXPECT_FALSE(canRedo(h));
    EXPECT_TRUE(historyModified(h));
}

// Edits done from the top down that reach into the bytes of earlier ones, as
// a backward Replace All with a shorter new text does: "ab" -> "" in "aabb"
// removes [1, 3), then finds "ab" again at 0 across the seam.
TEST(History, RecorderMergesEditsThatReachIntoEarlierOnes)
{
    StepRecorder r;
    startRecorder(r, UINT64_MAX, nullptr, 0);
    recordBelow(r, 1, reinterpret_cast<const uint8_t*>("ab"), 2);
    recordBelow(r, 0, reinterpret_cast<const uint8_t*>("ab"), 2);  // bytes 0 and 3 of "aabb"
    finishRecorder(r);
    ASSERT_EQ(r.step.edits.size(), 1u);
    Document doc;
    setBytes(doc, "xaabb");  // one byte before, so the document never empties
    for (HistoryEdit& e : r.step.edits) e.offset += 1;
    ASSERT_TRUE(applyStep(doc, r.step, true));
    EXPECT_EQ(bytesOf(doc), "x");
    ASSERT_TRUE(applyStep(doc, r.step, false));
    EXPECT_EQ(bytesOf(doc), "xaabb");

    // A recorder past its limit keeps nothing.
    startRecorder(r, 2 * sizeof(HistoryEdit), reinterpret_cast<const uint8_t*>("Q"), 1);
    for (uint32_t i = 0; i < 4; ++i) recordAscending(r, i, reinterpret_cast<const uint8_t*>("a"), 1);
    EXPECT_TRUE(r.overflow);
    EXPECT_TRUE(r.step.edits.empty());
}
