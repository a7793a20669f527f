#include "core/history.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

void setBytes(Document& doc, const std::string& bytes)
{
    releaseDocument(doc);
    ASSERT_TRUE(insertBytes(doc, 0, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data())));
}

std::string bytesOf(const Document& doc)
{
    std::string s(size_t(doc.size), '\0');
    readBytes(doc, 0, reinterpret_cast<uint8_t*>(s.data()), doc.size);
    return s;
}

// Replaces `count` bytes at offset by `bytes` in the document and returns the step of that change.
HistoryStep change(Document& doc, uint64_t offset, uint64_t count, const std::string& bytes)
{
    std::vector<Piece> old = takePieces(doc, offset, count);
    if (!bytes.empty()) insertBytes(doc, offset, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    deleteBytes(doc, offset + bytes.size(), count);
    HistoryStep step;
    makeStep(doc, offset, std::move(old), count, bytes.size(), step);
    return step;
}

}  // namespace

// Every kind of change comes back exactly: growing, shrinking, in place, the
// whole document, a fill kept as a pattern and a NOT kept as a mark.
TEST(History, StepsApplyAndTakeBackExactly)
{
    struct Case {
        const char* name;
        std::string before;
        uint64_t offset, count;
        std::string bytes;
        std::string after;
    };
    const Case cases[] = {
        {"insert at the front", "abcdef", 0, 0, "X", "Xabcdef"},
        {"delete at the end", "abcdef", 4, 2, "", "abcd"},
        {"overwrite", "abcdef", 3, 2, "DE", "abcDEf"},
        {"grow in the middle", "abcdef", 1, 1, "BBB", "aBBBcdef"},
        {"whole document", "abc", 0, 3, "z", "z"},
    };
    for (const Case& c : cases) {
        Document doc;
        setBytes(doc, c.before);
        HistoryStep step = change(doc, c.offset, c.count, c.bytes);
        EXPECT_EQ(bytesOf(doc), c.after) << c.name;
        ASSERT_TRUE(applyStep(doc, step, false)) << c.name;
        EXPECT_EQ(bytesOf(doc), c.before) << c.name;
        ASSERT_TRUE(applyStep(doc, step, true)) << c.name;
        EXPECT_EQ(bytesOf(doc), c.after) << c.name;
    }

    Document doc;
    setBytes(doc, "abcdefgh");
    std::vector<Piece> old = takePieces(doc, 1, 6);
    const uint8_t pattern[] = {'x', 'y', 'z'};
    ASSERT_TRUE(fillRange(doc, 1, 6, pattern, 3));
    invertRange(doc, 2, 2);
    HistoryStep step;
    ASSERT_TRUE(makeStep(doc, 1, std::move(old), 6, 6, step));
    const std::string after = bytesOf(doc);
    EXPECT_EQ(after, std::string("ax") + char(~'y') + char(~'z') + "xyzh");
    ASSERT_TRUE(applyStep(doc, step, false));
    EXPECT_EQ(bytesOf(doc), "abcdefgh");
    ASSERT_TRUE(applyStep(doc, step, true));
    EXPECT_EQ(bytesOf(doc), after);
}

TEST(History, StepThatDoesNotFitTheDocumentChangesNothing)
{
    Document doc;
    setBytes(doc, "abcde");
    HistoryStep step = change(doc, 2, 3, "");  // "ab"
    deleteBytes(doc, 0, 1);                      // "b": too short to take the step back
    EXPECT_FALSE(applyStep(doc, step, true));
    EXPECT_EQ(bytesOf(doc), "b");
}

TEST(History, UndoRedoAndTheSavedState)
{
    Document doc;
    setBytes(doc, "abc");
    History h;
    resetHistory(h, true);
    EXPECT_FALSE(canUndo(h));
    EXPECT_FALSE(historyModified(h));

    ASSERT_TRUE(recordStep(h, change(doc, 0, 0, "X"), doc));
    EXPECT_TRUE(historyModified(h));
    uint64_t start = 99;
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
    ASSERT_TRUE(recordStep(h, change(doc, 2, 1, ""), doc));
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
    HistoryStep first = change(doc, 1, 1, "B");
    first.typing = true;
    ASSERT_TRUE(recordStep(h, std::move(first), doc));
    // The next byte, then the same one again, join the run; a byte elsewhere does not.
    auto type = [&doc, &h](uint64_t at, char c) {
        std::vector<Piece> old = takePieces(doc, at, 1);
        setByte(doc, at, uint8_t(c));
        bool joined = extendTyping(h, doc, at, old);
        dropPieces(old);
        return joined;
    };
    EXPECT_TRUE(type(2, 'C'));
    EXPECT_TRUE(type(2, 'Z'));
    EXPECT_FALSE(type(0, 'A'));
    setByte(doc, 0, 'a');
    EXPECT_EQ(h.steps.size(), 1u);
    uint64_t start = 0;
    ASSERT_TRUE(undoStep(doc, h, start));
    EXPECT_EQ(bytesOf(doc), "abcd");
    EXPECT_EQ(start, 1u);
    ASSERT_TRUE(redoStep(doc, h, start));
    EXPECT_EQ(bytesOf(doc), "aBZd");

    // Anything in between, or a save, closes the run.
    h.typingOpen = false;
    EXPECT_FALSE(type(3, 'D'));
    h.typingOpen = true;
    markSaved(h);
    EXPECT_FALSE(type(3, 'D'));
}

// The budget counts the memory only the history keeps: bytes the document
// no longer points into. Pieces of a fill or of the opened file cost nothing.
TEST(History, BudgetDropsTheOldestSteps)
{
    const uint64_t third = kHistoryMinimumBudget / 3 + 1;
    Document doc;
    setBytes(doc, "x");
    History h;
    resetHistory(h, true);
    const std::string block(size_t(third), 'b');
    // Each step inserts a third of the budget and then deletes it: the deleted
    // bytes are memory the history alone keeps.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(recordStep(h, change(doc, 1, 0, block), doc));
        ASSERT_TRUE(recordStep(h, change(doc, 1, third, ""), doc));
    }
    EXPECT_LE(historyMemory(h, doc), kHistoryMinimumBudget);
    EXPECT_LT(h.steps.size(), 6u) << "the oldest steps went";
    EXPECT_EQ(h.saved, -1);
    EXPECT_EQ(bytesOf(doc), "x");

    // A fill of far more bytes than the budget is a pattern: it stays undoable.
    Document big;
    setBytes(big, std::string(1000, 'a'));
    const uint64_t huge = 3 * kHistoryMinimumBudget;
    ASSERT_TRUE(fillRange(big, 0, 1000, reinterpret_cast<const uint8_t*>("q"), 1));
    std::vector<Piece> old = takePieces(big, 0, 1000);
    // The document grows to three budgets of a pattern, then is filled again.
    const uint8_t z = 'z';
    ASSERT_TRUE(insertBytes(big, 1000, 1, &z));
    replaceRange(big, 1000, 1, {Piece{newPatternSource(big.store, &z, 1), 0, huge, false}});
    HistoryStep grow;
    ASSERT_TRUE(makeStep(big, 0, std::move(old), 1000, 1000 + huge, grow));
    History hb;
    resetHistory(hb, true);
    EXPECT_TRUE(recordStep(hb, std::move(grow), big));
    EXPECT_TRUE(canUndo(hb));

    // A step whose memory alone is over the budget empties the history and is not kept.
    const std::string over(size_t(kHistoryMinimumBudget + 1), 'o');
    ASSERT_TRUE(recordStep(h, change(doc, 1, 0, over), doc));
    EXPECT_FALSE(recordStep(h, change(doc, 1, over.size(), ""), doc));
    EXPECT_FALSE(canUndo(h));
    EXPECT_FALSE(canRedo(h));
    EXPECT_TRUE(historyModified(h));
}
