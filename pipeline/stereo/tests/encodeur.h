// Test support: image files of every kind the photo front end reads, written
// by the system's own encoders (OpenCV on Linux, the Windows Imaging
// Component on Windows), and EXIF orientation tags put into JPEG files.
#pragma once

#include "photo.h"

#include <cstdint>
#include <vector>

enum class Genre {
    png,              // 8-bit colour
    png16,            // 16 bits per sample
    png_gris,         // 8-bit grey: the picture's green channel
    png_alpha,        // colour with an alpha channel
    png_palette,      // indexed colours (the picture holds at most 256)
    jpeg,             // baseline
    jpeg_progressif,
    bmp,              // 24-bit
    bmp_gris,         // 8-bit with a grey palette: the green channel
    tiff,
    webp,             // lossless
};

// The file bytes of `photo` in that kind of file; empty when this system's
// encoders cannot write it.
std::vector<uint8_t> encoder(const Photo& photo, Genre genre);

// True under Wine, whose imaging component reads no metadata of a JPEG
// file (its EXIF orientation included).
bool sous_wine();

// The JPEG with an APP1 segment holding an EXIF orientation tag (1 to 8)
// put right after its start marker.
std::vector<uint8_t> avec_orientation(const std::vector<uint8_t>& jpeg, int orientation);
