// Byte <-> Unicode mapping of the two display fonts: the OEM font shows
// bytes through code page 437, the ANSI font through Windows-1252.
#pragma once

#include <cstdint>

enum class CodePage { Oem437, Ansi1252 };

// The character a byte shows in the given code page. Every byte maps to a
// visible character; bytes without a glyph of their own (controls in 1252,
// its five unassigned codes) show a small hollow box.
char32_t byteToUnicode(CodePage page, uint8_t byte);

// The character drawn in a cell for a byte: byteToUnicode's, except the soft
// hyphen of Windows-1252 (0xAD), which fonts leave invisible and the fixed
// font of that code page shows as a hyphen.
char32_t cellGlyph(CodePage page, uint8_t byte);

// The Windows-1252 byte of a typed character, as a Windows ANSI window
// receives it; false when the character has no byte in that code page.
bool unicodeToAnsiByte(char32_t c, uint8_t& byte);
