// The user's photos: read from the file, decoded to 8-bit colour upright,
// scaled down, and written as the 24-bit BMP the steps read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// An 8-bit colour picture: largeur * hauteur triples blue, green, red, the
// top row first, no padding.
struct Photo {
    int largeur = 0;
    int hauteur = 0;
    std::vector<uint8_t> bgr;
};

// The whole content of the image file `chemin`. Only a regular file is read
// (a directory, a pipe or a device is refused before it is opened); false
// with a message that names the file otherwise.
bool lire_fichier_photo(const std::string& chemin, std::vector<uint8_t>& octets, std::string& erreur);

// A JPEG file must run, segment after segment, to its end marker; the JPEG
// decoders fill a truncated file's missing rows with grey and say nothing.
// True for a file that is not a JPEG.
bool jpeg_entier(const uint8_t* octets, size_t n);

// The name of the image format the first bytes announce ("JPEG", "PNG",
// "BMP", "TIFF", "WebP", "GIF"), or null.
const char* format_image(const uint8_t* octets, size_t n);

// Decodes an image file held in memory into `photo`, upright (its EXIF
// orientation applied), alpha dropped, grey or palette expanded to colour,
// 16-bit samples reduced to 8. False with a message for a file that is not
// an image this build reads. One implementation per build: photo_opencv.cpp
// or photo_win32.cpp.
bool decoder_photo(const std::vector<uint8_t>& octets, Photo& photo, std::string& erreur);

// lire_fichier_photo, jpeg_entier, then decoder_photo; every message names
// the file.
bool charger_photo(const std::string& chemin, Photo& photo, std::string& format, std::string& erreur);

// Turns a photo as stored into the picture its EXIF orientation (1 to 8)
// describes: mirror, rotation by 180, 90 or 270 degrees, or both. Other
// values leave it as it is.
void orienter(Photo& photo, int orientation);

// The photo scaled to largeur x hauteur, each pixel the mean of the source
// area it covers (a plain copy at the same size).
Photo reduire(const Photo& photo, int largeur, int hauteur);

// The size a photo of largeur x hauteur is scaled to: at most `largeur_max`
// wide, the proportions kept, never enlarged, and small enough for the BMP
// fields the steps read (two-byte dimensions, three-byte sizes).
struct Taille {
    int largeur;
    int hauteur;
};
Taille taille_de_travail(int largeur, int hauteur, int largeur_max);

// The photo as a 24-bit bottom-up BMP with a 54-byte header, the file size
// and the pixel-array size filled in.
std::vector<uint8_t> encoder_bmp(const Photo& photo);
