// Test support: a document holding given bytes, and files read and written whole.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/document.h"
#include "operations/export_ascii.h"

// Replaces the document's bytes with `bytes`, unmodified, length unlocked
// unless `insertMode` is false.
inline void setBytes(Document& doc, const std::string& bytes, bool insertMode = true)
{
    releaseDocument(doc);
    if (!bytes.empty()) {
        ASSERT_TRUE(insertBytes(doc, 0, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data())));
    }
    doc.insertMode = insertMode;
    doc.modified = false;
}

// The document's bytes as a string.
inline std::string bytesOf(const Document& doc)
{
    std::string s(static_cast<size_t>(doc.size), '\0');
    readBytes(doc, 0, reinterpret_cast<uint8_t*>(s.data()), doc.size);
    return s;
}

// A file's bytes as they are on disk.
inline std::string readFileBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A file read as text: the line ends of this system (CR LF on Windows) come back as "\n".
inline std::string readFileText(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void writeFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

// Export settings for count bytes as unsigned decimal numbers, `columns` to a row.
inline ExportSettings u8Settings(int32_t count, int32_t columns)
{
    ExportSettings s;
    s.format = 113;
    s.unit = 1;
    s.count = count;
    s.columns = columns;
    return s;
}
