// Test images written with OpenCV; the indexed PNG, which OpenCV does not
// write, is put together here with zlib.
#include "encodeur.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <zlib.h>

#include <map>
#include <string>

namespace {

// The matrix shares the photo's pixel buffer without copying, so it is valid only while that photo
// lives; the rows need no padding because `bgr` is packed at three bytes per pixel.
cv::Mat vue(const Photo& p) { return cv::Mat(p.hauteur, p.largeur, CV_8UC3, const_cast<uint8_t*>(p.bgr.data())); }

// Appends one PNG chunk: a big-endian length of the data alone, then the type, the data, and a CRC
// taken over type and data only, which is why `debut` is recorded after the length.
void ajouter_bloc(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& donnees) {
    const uint32_t n = static_cast<uint32_t>(donnees.size());
    for (int i = 3; i >= 0; --i) png.push_back(static_cast<uint8_t>(n >> (8 * i)));
    const size_t debut = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), donnees.begin(), donnees.end());
    const uLong crc = crc32(0, &png[debut], static_cast<uInt>(png.size() - debut));
    for (int i = 3; i >= 0; --i) png.push_back(static_cast<uint8_t>(crc >> (8 * i)));
}

// Colours are numbered in the order they first appear, scanning rows top to bottom; each row is a
// filter byte 0 followed by one index byte per pixel.
std::vector<uint8_t> png_palette(const Photo& p) {
    std::map<uint32_t, uint8_t> index;
    std::vector<uint8_t> palette, lignes;
    for (int y = 0; y < p.hauteur; ++y) {
        lignes.push_back(0);  // no filter
        for (int x = 0; x < p.largeur; ++x) {
            const uint8_t* q = &p.bgr[3 * (static_cast<size_t>(y) * p.largeur + x)];
            // BGR is packed as red, green, blue, and the palette is stored the same way because
            // PLTE entries are RGB.
            const uint32_t cle = q[2] << 16 | q[1] << 8 | q[0];
            // The index is the count before this insertion, so the first colour gets 0 and the
            // second 1; from the 257th colour on it wraps, but the size check below drops such
            // pictures.
            auto [it, nouvelle] = index.emplace(cle, static_cast<uint8_t>(index.size()));
            if (nouvelle) palette.insert(palette.end(), {q[2], q[1], q[0]});
            lignes.push_back(it->second);
        }
    }
    if (index.size() > 256) return {};
    // compressBound gives the worst-case size, and compress shrinks `taille` to the bytes it
    // actually wrote.
    uLongf taille = compressBound(static_cast<uLong>(lignes.size()));
    std::vector<uint8_t> compresse(taille);
    if (compress(compresse.data(), &taille, lignes.data(), static_cast<uLong>(lignes.size())) != Z_OK) return {};
    compresse.resize(taille);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> entete(13, 0);
    // IHDR stores width and height as 4-byte big-endian numbers.
    for (int i = 0; i < 4; ++i) {
        entete[i] = static_cast<uint8_t>(p.largeur >> (24 - 8 * i));
        entete[4 + i] = static_cast<uint8_t>(p.hauteur >> (24 - 8 * i));
    }
    entete[8] = 8;  // bits per index
    entete[9] = 3;  // indexed colour
    ajouter_bloc(png, "IHDR", entete);
    ajouter_bloc(png, "PLTE", palette);
    ajouter_bloc(png, "IDAT", compresse);
    ajouter_bloc(png, "IEND", {});
    return png;
}

}  // namespace

std::vector<uint8_t> encoder(const Photo& photo, Genre genre) {
    cv::Mat image = vue(photo), vert;
    // Channel 1 of BGR is green, the channel both grey kinds keep.
    cv::extractChannel(image, vert, 1);
    std::vector<int> reglages;
    std::string extension = ".png";
    switch (genre) {
    case Genre::png: break;
    // Scaling by 257 maps 255 to 65535 exactly, so each 16-bit sample holds its 8-bit value in
    // both bytes and converts back without loss.
    case Genre::png16: image.convertTo(image, CV_16U, 257); break;
    case Genre::png_gris: image = vert; break;
    case Genre::png_alpha: {
        cv::Mat alpha(image.size(), CV_8U);
        for (int y = 0; y < alpha.rows; ++y)
            for (int x = 0; x < alpha.cols; ++x) alpha.at<uint8_t>(y, x) = static_cast<uint8_t>(x * 7 + y);
        cv::Mat canaux[] = {image, alpha};
        cv::merge(std::vector<cv::Mat>{canaux[0], canaux[1]}, image);
        break;
    }
    case Genre::png_palette: return png_palette(photo);
    case Genre::jpeg: extension = ".jpg"; reglages = {cv::IMWRITE_JPEG_QUALITY, 95}; break;
    case Genre::jpeg_progressif:
        extension = ".jpg";
        reglages = {cv::IMWRITE_JPEG_QUALITY, 95, cv::IMWRITE_JPEG_PROGRESSIVE, 1};
        break;
    case Genre::bmp: extension = ".bmp"; break;
    case Genre::bmp_gris: extension = ".bmp"; image = vert; break;
    case Genre::tiff: extension = ".tiff"; break;
    // In OpenCV a WebP quality above 100 selects lossless compression.
    case Genre::webp: extension = ".webp"; reglages = {cv::IMWRITE_WEBP_QUALITY, 101}; break;
    }
    std::vector<uint8_t> octets;
    // The extension alone chooses the codec.
    cv::imencode(extension, image, octets, reglages);
    return octets;
}

// An OpenCV build never runs under Wine.
bool sous_wine() { return false; }
