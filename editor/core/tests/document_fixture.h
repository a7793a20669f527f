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
    ASSERT_TRUE(ensureCapacity(doc, static_cast<uint32_t>(bytes.size())));
    std::memcpy(doc.data, bytes.data(), bytes.size());
    doc.size = static_cast<uint32_t>(bytes.size());
}

inline std::vector<uint8_t> contents(const Document& doc)
{
    return std::vector<uint8_t>(doc.data, doc.data + doc.size);
}

inline size_t entriesIn(const std::filesystem::path& dir)
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}
