/*
 * Writes values read from a document to a text file. It can replace the target, append below it,
 * or set the values beside the target's existing lines through a temporary file that then takes
 * its place. exportToAscii walks from settings.offset in steps of unit plus skip, formats each
 * value with one ValueWriter, and gathers the text in a buffer written out in large pieces. A
 * cancel through the progress callback undoes what the mode did to the target.
 */
#include "operations/export_ascii.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/files.h"
#include "core/paths.h"
#include "operations/system.h"

char delimiterChar(int delimiter)
{
    return delimiter == DelimiterComma ? ',' : delimiter == DelimiterTab ? '\t' : ' ';
}

ValueType exportValueType(const ExportSettings& settings)
{
    ValueType type = ValueType::S8;
    valueTypeForDialogId(settings.format, type);
    return type;
}

std::string exportValueText(const uint8_t* data, uint64_t size, uint64_t offset,
                            const ExportSettings& settings, const ExportView& view)
{
    const ValueType type = exportValueType(settings);
    if (!settings.exportAsBase)
        return formatTypedValue(readTypedValue(data, size, offset, type, view.byteSwapped), type, true);
    std::string text = view.dataFormat == DataFormat::Hex && settings.hexPrefix ? "0x" : "";
    const int unit = valueSize(type);
    for (int k = 0; k < unit; ++k) {
        // swapBytes reverses the cells within a value: 4 bytes at offset 10 print bytes 13, 12,
        // 11, 10.
        int i = settings.swapBytes ? unit - 1 - k : k;
        uint64_t p = uint64_t(offset) + uint32_t(i);
        text += cellTextFor(view.dataFormat, p < size ? data[p] : 0);
    }
    return text;
}

std::string temporaryExportPath(const std::string& targetPath)
{
    // The temporary file sits in the target's own directory; a path without a separator gives a
    // bare name in the current directory.
    size_t slash = targetPath.find_last_of(kPathSeparators);
    std::string dir = slash == std::string::npos ? std::string() : targetPath.substr(0, slash + 1);
    return dir + "vantrel.$$$";
}

namespace {

// Output collected in a large buffer and written in big pieces.
struct Output {
    FILE* file;
    std::string buffer;
    void flushIfFull()
    {
        if (buffer.size() >= (1u << 20)) flush();
    }
    void flush()
    {
        if (!buffer.empty()) std::fwrite(buffer.data(), 1, buffer.size(), file);
        buffer.clear();
    }
};

// Right-aligns a decimal integer in width characters, as "%<width>ld" does.
void appendInteger(std::string& out, int64_t v, int width)
{
    char digits[24];
    int n = 0;
    // The magnitude is negated as unsigned so that INT64_MIN cannot overflow.
    uint64_t u = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    do {
        digits[n++] = char('0' + u % 10);
        u /= 10;
    } while (u);
    // Digits are gathered lowest first: -42 at width 5 collects 2, 4 and '-', then writes two
    // spaces followed by -42.
    if (v < 0) digits[n++] = '-';
    for (int i = n; i < width; ++i) out += ' ';
    while (n) out += digits[--n];
}

// The 8 bytes from o, seen through a window of a few megabytes that moves
// with the export; bytes past the document's end read as 0.
const uint8_t* valueBytes(DocumentWindow& w, uint64_t o, uint8_t* spare)
{
    // When fewer than 8 bytes remain from o, readBytes fills spare instead, so the window is never
    // asked to reach past the end.
    if (o >= w.doc.size || w.doc.size - o < 8) {
        readBytes(w.doc, o, spare, 8);
        return spare;
    }
    windowFrom(w, o, o + 8, uint64_t(4) << 20);
    return w.p + (o - w.start);
}

// The value text, built without printf for the integer types and the base dump.
struct ValueWriter {
    const ExportSettings& settings;
    const ExportView& view;
    ValueType type;
    int unit;
    int width;
    bool hexPrefix;
    std::string cells[256];

    ValueWriter(const ExportSettings& s, const ExportView& v)
        : settings(s), view(v), type(exportValueType(s)), unit(valueSize(type))
    {
        // Indexed by the type's distance from S8; the first six are the lengths of -128, 255,
        // -32768, 65535, -2147483648 and 4294967295.
        static const int widths[8] = {4, 3, 6, 5, 11, 10, 15, 15};
        width = widths[int(type) - int(ValueType::S8)];
        hexPrefix = view.dataFormat == DataFormat::Hex && settings.hexPrefix;
        if (settings.exportAsBase)
            for (int b = 0; b < 256; ++b) cells[b] = cellTextFor(view.dataFormat, uint8_t(b));
    }

    // The value whose 8 bytes (0 past the document's end) are at `bytes`.
    void append(std::string& out, const uint8_t* bytes) const
    {
        uint8_t b[8];
        std::memcpy(b, bytes, 8);
        if (settings.exportAsBase) {
            if (hexPrefix) out += "0x";
            for (int k = 0; k < unit; ++k) out += cells[b[settings.swapBytes ? unit - 1 - k : k]];
            return;
        }
        TypedValue value;
        std::memcpy(value.bytes, b, 8);
        // The integers below are assembled lowest byte first, after applyByteOrder has dealt with
        // view.byteSwapped.
        applyByteOrder(value, type, view.byteSwapped);
        const uint8_t* v = value.bytes;
        switch (type) {
        case ValueType::S8: appendInteger(out, int8_t(v[0]), width); break;
        case ValueType::U8: appendInteger(out, v[0], width); break;
        case ValueType::S16: appendInteger(out, int16_t(uint16_t(v[0] | v[1] << 8)), width); break;
        case ValueType::U16: appendInteger(out, uint16_t(v[0] | v[1] << 8), width); break;
        case ValueType::S32:
        case ValueType::U32: {
            uint32_t u = uint32_t(v[0]) | uint32_t(v[1]) << 8 | uint32_t(v[2]) << 16 | uint32_t(v[3]) << 24;
            appendInteger(out, type == ValueType::S32 ? int64_t(int32_t(u)) : int64_t(u), width);
            break;
        }
        default: out += formatTypedValue(value, type, true); break;
        }
    }
};

// One line of the target without its line end (at most 1023 characters, as a
// line buffer of 1024 reads it). False at the end of the file.
bool readPiece(FILE* f, std::string& line)
{
    char buffer[1024];
    // A line longer than 1023 characters comes back in pieces, and each piece is taken as a line
    // of its own.
    if (!std::fgets(buffer, sizeof buffer, f)) return false;
    line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

Notice openFailure(const std::string& text)
{
    return makeNotice(text, "VANtrel Export Open File", NoticeIcon::Warning, NoticeBeep::None, true);
}

}  // namespace

bool exportToAscii(const Document& doc, const ExportSettings& settings, const ExportView& view,
                   const std::string& path, int mode, Notice& notice, const Progress* progress)
{
    notice = Notice{};
    const bool sideBySide = mode == ExportSideBySide;
    FILE* target = openTextTarget(path, sideBySide                     ? TextTarget::Read
                                        : mode == ExportAppendBelow ? TextTarget::Append
                                                                    : TextTarget::Replace);
    if (!target) {
        notice = openFailure("Unable to open " + path + "!");
        return false;
    }
    std::string tempPath;
    FILE* temp = nullptr;
    size_t widest = 0;
    if (sideBySide) {
        tempPath = temporaryExportPath(path);
        temp = createExportTemporary(path, tempPath);
        if (!temp) {
            std::fclose(target);
            notice = openFailure("Unable to open temporary file!");
            return false;
        }
        std::string line;
        while (readPiece(target, line)) widest = std::max(widest, line.size());
        std::rewind(target);
    }

    // Appending keeps the target's old length, to go back to if cancelled.
    const long appendedAt = mode == ExportAppendBelow && std::fseek(target, 0, SEEK_END) == 0 ? std::ftell(target) : 0;
    Output out{sideBySide ? temp : target, {}};
    out.buffer.reserve(1u << 21);
    const ValueWriter writer(settings, view);
    DocumentWindow window(doc);
    uint8_t spare[8];
    const char d = delimiterChar(settings.delimiter);
    // Values start step bytes apart: unit 2 and skip 1 read at offset, offset + 3, offset + 6.
    const uint64_t step = uint64_t(settings.unit) + uint64_t(settings.skip);
    std::string index, line;
    int64_t col = 0;
    uint64_t o = settings.offset;
    bool cancelled = false;
    // The index column is 7 wide ("%7ld"); in a file of 2 GiB or more it widens
    // to the digits of the largest index, so that every line keeps it in line.
    int indexWidth = 7;
    if (doc.size >= (uint64_t(1) << 31)) {
        // With the offset added and a 3 GiB document, the largest index 3221225471 has 10 digits,
        // so the column is 10 wide.
        const uint64_t largest = settings.addOffsetToIndex ? doc.size - 1 : uint64_t(settings.count);
        indexWidth = std::max(7, int(digitCount(largest, 10)));
    }
    // The loop stops after count values or at the first offset past the document's end.
    for (int64_t i = 0; i < settings.count && o < doc.size; ++i, o += step) {
        // Progress is reported every 65536 values, at i = 65535, 131071 and so on; a false reply
        // cancels.
        if ((i & 0xFFFF) == 0xFFFF && !reportProgress(progress, uint64_t(i), uint64_t(settings.count))) {
            cancelled = true;
            break;
        }
        index.clear();
        if (settings.exportIndex) {
            appendInteger(index, settings.addOffsetToIndex ? int64_t(o) : int64_t(i), indexWidth);
            index += d;
        }
        std::string& b = out.buffer;
        if (sideBySide) {
            // Once the target runs out of lines, the remaining values get an empty left part
            // padded to the widest width.
            if (!readPiece(target, line)) line.clear();
            b += line;
            b.append(widest > line.size() ? widest - line.size() : 0, ' ');
            b += d;
            b += ' ';
            b += index;
            b += ' ';
            size_t at = b.size();
            writer.append(b, valueBytes(window, o, spare));
            size_t written = b.size() - at;
            // Shorter values are padded with spaces to 15 characters.
            if (written < 15) b.append(15 - written, ' ');
            b += '\n';
        } else {
            // The first value of each line gets the index; later values are preceded by the
            // delimiter.
            if (col == 0) {
                b += index;
                b += ' ';
            } else {
                b += d;
            }
            b += settings.prefix;
            writer.append(b, valueBytes(window, o, spare));
            b += settings.suffix;
            // A last line with fewer values than columns is left without a line end.
            if (++col == settings.columns) {
                col = 0;
                b += '\n';
            }
        }
        out.flushIfFull();
    }
    // Side by side drops the temporary and leaves the target alone, append cuts the target back to
    // its old length, and replace deletes the partly written target; any buffered text is dropped.
    if (cancelled) {
        std::fclose(target);
        if (sideBySide) {
            std::fclose(temp);
            removeFile(tempPath);
        } else if (mode == ExportAppendBelow) {
            cutTextTarget(path, uint64_t(appendedAt));
        } else {
            removeFile(path);
        }
        return false;
    }
    if (sideBySide) {
        // The target's lines after the last value are carried over unchanged.
        char chunk[65536];
        size_t n;
        // The buffer must reach the temporary before the copied tail, or the tail would come
        // before the last values.
        out.flush();
        while ((n = std::fread(chunk, 1, sizeof chunk, target)) > 0) std::fwrite(chunk, 1, n, temp);
    }
    out.flush();
    std::fclose(target);
    if (sideBySide) {
        // On failure the target stays as it was; an incomplete result is not kept.
        replaceWithExportTemporary(temp, tempPath, path);
    }
    return true;
}
