// Saving a file of unchanged length in place, guarded by a rollback journal
// beside it: the old bytes of every range about to change are written to the
// journal and made durable first, then the new bytes, and the journal is
// removed once they are durable too. A journal found when the file is opened
// means a save stopped half way: its old bytes are put back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/progress.h"

struct ChangedRange {
    uint64_t offset;
    uint64_t length;
};

// The journal of the file at path: ".NAME.vantrel-journal" in the same folder.
std::string journalPathFor(const std::string& path);

struct JournalWrite {
    // Reads n bytes at offset of the new content into out (false: cannot).
    bool (*readNew)(void* context, uint64_t offset, uint8_t* out, uint64_t n) = nullptr;
    void* context = nullptr;
    const Progress* progress = nullptr;
};

// Writes the ranges of the new content over the file at path (its length
// stays `length`). oldBytes, when not null, receives the old bytes of the
// ranges one after another (for the undo history). err: the system's error
// code; needed: the bytes the journal takes, when there was no room for it.
// WriteFailure::None when the new bytes are in place.
// On any failure the file holds its old bytes (or, when even putting them
// back failed, the journal stays for the next open).
WriteFailure saveInPlace(const std::string& path, uint64_t length, const std::vector<ChangedRange>& ranges,
                          const JournalWrite& write, std::vector<uint8_t>* oldBytes, int& err, uint64_t& needed);

enum class Recovery { None, Restored, Failed };

// Puts back the old bytes a complete journal beside path holds and removes
// it; a journal written only in part (the save stopped before any byte of the
// file changed) is removed. Failed: the journal is complete but the file could
// not be written (it stays).
Recovery recoverJournal(const std::string& path);
