/*
 * Keeps the print range in step with its dialog. openPrintRange seeds the range from the cursor
 * and any selection, and printFieldText renders a field through rangeFieldText. acceptPrintRange
 * reads both field texts back through readRangeFields, lets the entire-file box override them and
 * checks the result against the document size. printRangeMessage turns a failed check into the
 * text and caption to show.
 */
#include "printing/print_range.h"

#include "operations/range.h"

void openPrintRange(PrintRange& range, uint64_t cursorOffset, uint64_t selectionStart, uint64_t selectionEnd) {
    // The selection is inclusive, so 0x10 … 0x1F gives a count of 16. Equal ends, or a start past
    // the end, leave the count from the previous opening.
    if (selectionEnd > selectionStart) range.count = static_cast<int64_t>(selectionEnd - selectionStart + 1);
    range.start = cursorOffset;
}

std::string printFieldText(uint64_t value, FieldBase base, DataFormat format) {
    return rangeFieldText(value, base == DecimalBase, format);
}

PrintRangeCheck acceptPrintRange(PrintRange& range, const std::string& offsetText, const std::string& countText,
                                 bool entireFile, uint64_t size, DataFormat format) {
    RangeReading reading = readRangeFields(offsetText, countText, range.offsetBase == DecimalBase,
                                           range.countBase == DecimalBase, format, 1, range.start, range.count);
    range.start = reading.offset;
    range.count = reading.count;

    range.entireFile = entireFile;
    // The box wins over whatever the fields held. In an empty document, start 0 already equals the
    // size, so the check below refuses it as exceeding.
    if (entireFile) {
        range.start = 0;
        range.count = static_cast<int64_t>(size);
    }

    // The end in 64 bits, so a zero or negative count wraps to a large end
    // and is refused as out of range; a positive count must not wrap into range.
    const uint64_t last = range.start + static_cast<uint64_t>(range.count) - 1;
    const bool wraps = range.count > 0 && last < range.start;
    // Example: start 0xF0 with count 0x11 in a 0x100-byte document gives last 0x100. That equals
    // the size, so the range is refused.
    if (range.start >= size || last >= size || wraps) return RangeExceeds;
    if (range.count <= 0) return RangeCountNotPositive;
    return RangeOk;
}

PrintMessage printRangeMessage(PrintRangeCheck check) {
    switch (check) {
    case RangeExceeds: return {"Print range exceeds\nthe size of the file.", "VANTrel Print"};
    case RangeCountNotPositive:
        return {"Print Count is negative or was\nspecified as an offset less than the\nstarting offset.",
                "VANtrel Print"};
    case RangeOk: break;
    }
    return {"", "VANtrel Print"};
}
