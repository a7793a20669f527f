#include "printing/print_range.h"

#include "operations/range.h"

void openPrintRange(PrintRange& range, uint32_t cursorOffset, uint32_t selectionStart, uint32_t selectionEnd) {
    if (selectionEnd > selectionStart) range.count = static_cast<int32_t>(selectionEnd - selectionStart + 1);
    range.start = cursorOffset;
}

std::string printFieldText(uint32_t value, FieldBase base, DataFormat format) {
    return rangeFieldText(value, base == DecimalBase, format);
}

PrintRangeCheck acceptPrintRange(PrintRange& range, const std::string& offsetText, const std::string& countText,
                                 bool entireFile, uint32_t size, DataFormat format) {
    RangeReading reading = readRangeFields(offsetText, countText, range.offsetBase == DecimalBase,
                                           range.countBase == DecimalBase, format, 1, range.start, range.count);
    range.start = reading.offset;
    range.count = reading.count;

    range.entireFile = entireFile;
    if (entireFile) {
        // The whole document is always a valid range, also past 2 GiB where
        // the count no longer fits a signed 32-bit number.
        range.start = 0;
        range.count = static_cast<int32_t>(size);
        return size >= 1 ? RangeOk : RangeExceeds;
    }

    // Exact arithmetic: a sum past 2^32 must not wrap into an accepted range.
    int64_t last = int64_t(range.start) + int64_t(range.count) - 1;
    if (range.start >= size || last >= int64_t(size)) return RangeExceeds;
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
