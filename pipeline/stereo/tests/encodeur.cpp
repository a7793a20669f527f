/*
 * Test helper that splices an EXIF APP1 segment into a JPEG's bytes, so the orientation tests can
 * give each tag to one encoded picture.
 */
#include "encodeur.h"

#include <algorithm>

std::vector<uint8_t> avec_orientation(const std::vector<uint8_t>& jpeg, int orientation) {
    // Little-endian TIFF header, one directory of one entry: tag 0x0112, SHORT, count 1.
    const uint8_t exif[] = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0,
                            0, static_cast<uint8_t>(orientation), 0, 0, 0, 0, 0, 0, 0};
    // A JPEG segment length counts its own two bytes and the payload, but not the FF E1 marker.
    const size_t longueur = sizeof exif + 2;
    const uint8_t segment[] = {0xFF, 0xE1, static_cast<uint8_t>(longueur >> 8), static_cast<uint8_t>(longueur)};
    std::vector<uint8_t> r(jpeg.size() + sizeof segment + sizeof exif);
    // The first two bytes, the start marker, are kept in front, so the input must hold at least
    // two bytes.
    uint8_t* o = std::copy(jpeg.begin(), jpeg.begin() + 2, r.data());
    o = std::copy(segment, segment + sizeof segment, o);
    o = std::copy(exif, exif + sizeof exif, o);
    std::copy(jpeg.begin() + 2, jpeg.end(), o);
    return r;
}
