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
        range.start = 0;
        range.count = static_cast<int32_t>(size);
    }

    // The end in 32 bits, so a zero or negative count may wrap to a large end
    // and be refused as out of range; a positive count must not wrap into range.
    const uint32_t last = range.start + static_cast<uint32_t>(range.count) - 1;
    const bool wraps = range.count > 0 && uint64_t(range.start) + uint64_t(range.count) - 1 > UINT32_MAX;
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
