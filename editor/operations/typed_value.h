// Typed values: the eight number types the editor reads from and writes to
// the document (value boxes, search and replace, block fill, ASCII export).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/display.h"
#include "core/document.h"

enum class ValueType : int {
    S8 = 300, U8 = 301, S16 = 302, U16 = 303, S32 = 304, U32 = 305, FP32 = 306, FP64 = 307
};

enum class ValueKind { SignedInteger, UnsignedInteger, Float32, Float64 };

struct ValueTypeInfo {
    ValueType type;
    const char* name;          // radio button text
    int dialogId;              // radio button id in the Search, Replace, Fill and Export dialogs
    int valueSize;             // bytes
    ValueKind kind;
    const char* plainFormat;   // value boxes
    const char* paddedFormat;  // export
    const char* parseConversion;
};

constexpr int valueTypeCount = 8;
extern const ValueTypeInfo valueTypeTable[valueTypeCount];

const ValueTypeInfo& valueTypeInfo(ValueType type);
int valueSize(ValueType type);
// The type whose radio button has this id (112 ... 119); false for any other id.
bool valueTypeForDialogId(int dialogId, ValueType& type);

// Every conversion works on 8 bytes; a value uses the first valueSize of them,
// least significant byte first.
struct TypedValue {
    uint8_t bytes[8] = {};
};

// The 8 document bytes from offset (0 past the end), put in little-endian order:
// as they lie when byteSwapped is set, reversed for the type when it is clear.
TypedValue readTypedValue(const uint8_t* data, uint64_t size, uint64_t offset, ValueType type,
                          bool byteSwapped);
// The same read from the document.
TypedValue readDocumentValue(const Document& doc, uint64_t offset, ValueType type, bool byteSwapped);

// Reads text with the type's conversion. Integers: white space, optional sign,
// decimal digits up to the first non-digit, 32-bit wrap, low bits kept. Floats:
// white space, optional sign, digits with an optional point, an optional
// exponent; nothing else (no hexadecimal, infinity or not-a-number). False (and
// a zero value) when no number is read.
bool parseTypedValue(const char* text, ValueType type, TypedValue& value);

// The value (little-endian in the first valueSize bytes) with the type's plain
// or padded printf format.
std::string formatTypedValue(const TypedValue& value, ValueType type, bool padded);

// Puts a parsed value into the document's byte order: reversed when byteSwapped is clear.
void applyByteOrder(TypedValue& value, ValueType type, bool byteSwapped);

// Writes the first valueSize bytes of a value (already in document order) at
// offset, skipping positions at or beyond size. True when a byte changed.
bool writeTypedValue(uint8_t* data, uint64_t size, uint64_t offset, const TypedValue& value,
                     ValueType type);
// The same write into the document; false also when memory ran out (nothing changed).
bool writeDocumentValue(Document& doc, uint64_t offset, const TypedValue& value, ValueType type);

// Bytes typed as digits of a data format. The text loses its spaces and may
// gain one trailing "0", in place.
std::vector<uint8_t> parseBaseDigits(std::string& text, DataFormat format);
// The first three steps of parseBaseDigits: the number of complete groups.
int normaliseBaseDigits(std::string& text, DataFormat format);
