// Helpers shared by the document tests.
#pragma once

#include <cstring>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "core/document.h"

// A document holding exactly the given bytes, with the capacity of a load.
inline void fill(Document& doc, const std::vector<uint8_t>& bytes)
{
    releaseDocument(doc);
    if (!bytes.empty()) {
        ASSERT_TRUE(insertBytes(doc, 0, bytes.size(), bytes.data()));
    }
    doc.capacity = capacityFor(bytes.size());
}

inline std::vector<uint8_t> contents(const Document& doc)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(doc.size));
    readBytes(doc, 0, bytes.data(), doc.size);
    return bytes;
}

inline size_t entriesIn(const std::filesystem::path& dir)
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}
