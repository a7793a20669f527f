// Decoding with OpenCV's image codecs (libjpeg-turbo, libpng, libtiff,
// libwebp and its own BMP reader), which apply the EXIF orientation.
#include "photo.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

bool decoder_photo(const std::vector<uint8_t>& octets, Photo& photo, std::string& erreur) {
    cv::Mat image;
    try {
        // IMREAD_COLOR: 8-bit blue, green, red whatever the file holds.
        image = cv::imdecode(cv::Mat(1, static_cast<int>(octets.size()), CV_8U, const_cast<uint8_t*>(octets.data())),
                             cv::IMREAD_COLOR);
    } catch (const cv::Exception&) {
        image.release();
    }
    if (image.empty() || image.type() != CV_8UC3) {
        erreur = format_image(octets.data(), octets.size())
                     ? "the image is damaged or of a kind this program cannot decode"
                     : "not an image this program reads (JPEG, PNG, BMP, TIFF or WebP)";
        return false;
    }
    photo.largeur = image.cols;
    photo.hauteur = image.rows;
    photo.bgr.resize(static_cast<size_t>(image.cols) * image.rows * 3);
    for (int y = 0; y < image.rows; ++y)
        std::copy_n(image.ptr<uint8_t>(y), static_cast<size_t>(image.cols) * 3, &photo.bgr[static_cast<size_t>(y) * image.cols * 3]);
    return true;
}
