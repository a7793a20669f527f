// Block Fill and Block Delete on the document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/display.h"
#include "core/document.h"
#include "core/notice.h"

enum FillFormat { FillFormatBaseDigits = 120, FillFormatText = 121 };  // 112 ... 119: value types

// Bytes in one repetition of the fill pattern. Base digits normalise the text in
// place (spaces removed, one "0" appended when needed).
int fillUnitFor(int fillFormat, std::string& fillText, DataFormat format);

// The pattern for the fill text: a typed value in document byte order (no number
// gives 0), the base-digit bytes, or the characters of the text.
std::vector<uint8_t> fillPattern(int fillFormat, std::string& fillText, DataFormat format,
                                 bool byteSwapped);

// A pattern of zero bytes fills nothing; it is refused with this notice.
bool checkFillUnit(int fillUnit, Notice& notice);

// Writes the first fillUnit bytes of pattern count times from offset and sets
// modified. The range must have passed checkRange. The bytes are kept as the
// pattern, however many they are. False when memory ran out (nothing changed).
bool blockFill(Document& doc, const uint8_t* pattern, uint64_t offset, int64_t count, int fillUnit);

// Block Delete is refused in a FIXED-length document.
bool checkDeleteAllowed(const Document& doc, Notice& notice);

// Deletes the checked range, sets modified and, when the cursor now lies past
// the last byte, moves it there (true: the view goes to the end of the file).
bool blockDelete(Document& doc, ViewState& view, uint64_t offset, int64_t count);
