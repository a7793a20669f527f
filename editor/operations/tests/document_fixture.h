// Test support: a document holding given bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/document.h"

// Replaces the document's bytes with `bytes`, unmodified, length unlocked
// unless `insertMode` is false.
inline void setBytes(Document& doc, const std::string& bytes, bool insertMode = true)
{
    ASSERT_TRUE(ensureCapacity(doc, uint32_t(bytes.size())));
    std::memcpy(doc.data, bytes.data(), bytes.size());
    doc.size = uint32_t(bytes.size());
    doc.insertMode = insertMode;
    doc.modified = false;
}
