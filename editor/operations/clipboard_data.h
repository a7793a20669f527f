// Clipboard: the data blocks of the private format and of plain text, and
// the document side of Cut, Copy, Paste and Paste Over. The shell moves the blocks to and from the system clipboard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/display.h"
#include "core/document.h"
#include "core/notice.h"

// Private format "VANtrel": 4-byte little-endian length, then the bytes.
std::vector<uint8_t> encodePrivateBlock(const uint8_t* bytes, uint32_t n);
// The bytes of a private block. A length field larger than the block is cut to
// what the block holds; a block shorter than its length field is false.
bool decodePrivateBlock(const std::vector<uint8_t>& block, std::vector<uint8_t>& bytes);

// Plain text: the bytes and a terminating zero; reading stops at the first zero.
std::vector<uint8_t> encodeTextBlock(const uint8_t* bytes, uint32_t n);
std::vector<uint8_t> decodeTextBlock(const std::vector<uint8_t>& block);

bool hasSelection(const ViewState& view);

// Cut and Copy: the block to put on the clipboard (private format in the data
// column, text in the text column). False with a notice when refused, also
// when the selection is too large for a block (its length field has 32 bits)
// or for the memory.
bool copySelection(const Document& doc, const ViewState& view, std::vector<uint8_t>& block,
                   Notice& notice);
bool prepareCut(const Document& doc, const ViewState& view, std::vector<uint8_t>& block,
                Notice& notice);
// After the block is on the clipboard: deletes the selection and clamps
// selection and cursor. True when the cursor moved to the new last byte (the
// view then goes to the end of the file).
bool finishCut(Document& doc, ViewState& view);

// The notice for a clipboard without the wanted format.
Notice noClipboardData();

// Paste: replaces the selection or inserts at the cursor. False with a notice
// when the document is FIXED length and the length would change.
bool pasteBytes(Document& doc, ViewState& view, const uint8_t* bytes, uint64_t m, Notice& notice);
// Paste Over: overwrites from the cursor, growing the document past its end.
bool pasteOverBytes(Document& doc, ViewState& view, const uint8_t* bytes, uint64_t m, Notice& notice);
