// Stand-in for the core's byte editing until it is merged: same names, no effect.
#pragma once

#include <cstdint>

#include "core/display.h"
#include "core/document.h"
#include "core/notice.h"

// An edit reports one of these as its follow-up for the display, and EditResult pairs it with a
// notice. A value-initialised result, as the inline functions return, is None with a
// default-constructed Notice.
enum class EditAction { None, RedrawCursor, MoveRight, MoveLeft, MoveToEnd, FullRepaint, ShowNotice };
struct EditResult {
    EditAction action = EditAction::None;
    Notice notice;
};
// A byte range summed at three widths, as the Checksum command reports them. In the commands test
// the 8-bit sum of bytes 1 to 5 is 15.
struct Checksums {
    uint32_t sum32;
    uint16_t sum16;
    uint8_t sum8;
};
inline EditResult typeCharacter(Document&, ViewState&, unsigned char) { return {}; }
inline EditResult eraseDigit(ViewState&) { return {}; }
inline EditResult insertByteAtCursor(Document&, ViewState&) { return {}; }
inline EditResult deleteByteAtCursor(Document&, ViewState&) { return {}; }
inline Checksums selectionChecksums(const Document&, uint32_t, uint32_t) { return {}; }
inline Notice checksumNotice(const Checksums&) { return {}; }
inline bool invertSelection(Document&, uint32_t, uint32_t) { return false; }
