// Export to ASCII: a range of the document written to a text file as columns
// of formatted values.
#pragma once

#include <cstdint>
#include <string>

#include "core/display.h"
#include "core/document.h"
#include "core/notice.h"
#include "operations/typed_value.h"

enum ExportDelimiter { DelimiterSpace = 121, DelimiterComma = 122, DelimiterTab = 123 };
enum ExportMode { ExportReplace = 101, ExportAppendBelow = 102, ExportSideBySide = 103 };

struct ExportSettings {
    uint64_t offset = 0;
    int64_t count = 1;
    int64_t skip = 0;
    int offsetBase = 104;
    int countBase = 107;
    int skipBase = 109;
    int format = 112;  // value type dialog id
    int unit = 1;
    bool exportIndex = false;
    bool addOffsetToIndex = false;
    bool exportAsBase = false;
    bool swapBytes = false;
    bool hexPrefix = false;
    int64_t columns = 1;
    std::string prefix;
    std::string suffix;
    int delimiter = DelimiterSpace;
};

// What the export reads from the view.
struct ExportView {
    bool byteSwapped = true;
    DataFormat dataFormat = DataFormat::Hex;
};

char delimiterChar(int delimiter);
ValueType exportValueType(const ExportSettings& settings);

// The text of the value at offset: the padded typed value, or the base dump of
// its bytes in the current data format. Bytes past the end count as 0.
std::string exportValueText(const uint8_t* data, uint64_t size, uint64_t offset,
                            const ExportSettings& settings, const ExportView& view);

// The temporary file of side-by-side export: "vantrel.$$$" in the target's directory.
std::string temporaryExportPath(const std::string& targetPath);

// Writes the export. False with a notice when a file cannot be opened. Side by
// side, lines of the target after the last value are kept, and the target is
// replaced by renaming a temporary file over it (a failure leaves it as it was).
// Cancelled by the progress: false without a notice, and the target as it was
// (a replaced target is removed, since its old bytes are gone already).
bool exportToAscii(const Document& doc, const ExportSettings& settings, const ExportView& view,
                   const std::string& path, int mode, Notice& notice, const Progress* progress = nullptr);
