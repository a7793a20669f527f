// Decoding with the Windows Imaging Component, which reads BMP, PNG, JPEG,
// TIFF and GIF (WebP where the system has its codec). It does not turn a
// photo by its EXIF orientation: the tag is read through the metadata query
// reader and applied here.
#include "com_win32.h"
#include "photo.h"

#include <initializer_list>

#include <objbase.h>
#include <wincodec.h>
#include <windows.h>

namespace {

// The EXIF orientation of the frame (1 when it has none): in a JPEG's APP1
// segment, or in a TIFF's first directory.
int orientation_exif(IWICBitmapFrameDecode* image) {
    Com<IWICMetadataQueryReader> lecteur;
    if (FAILED(image->GetMetadataQueryReader(lecteur.adresse()))) return 1;
    for (const wchar_t* requete : {L"/app1/ifd/{ushort=274}", L"/ifd/{ushort=274}"}) {
        PROPVARIANT v;
        PropVariantInit(&v);
        if (FAILED(lecteur->GetMetadataByName(requete, &v))) continue;
        const int orientation = v.vt == VT_UI2 ? v.uiVal : 1;
        PropVariantClear(&v);
        return orientation;
    }
    return 1;
}

}  // namespace

bool decoder_photo(const std::vector<uint8_t>& octets, Photo& photo, std::string& erreur) {
    const char* format = format_image(octets.data(), octets.size());
    erreur = format ? "the image is damaged or of a kind this program cannot decode"
                    : "not an image this program reads (JPEG, PNG, BMP, TIFF or WebP)";
    Initialisation com;
    Com<IWICImagingFactory> fabrique;
    Com<IWICStream> flux;
    Com<IWICBitmapDecoder> decodeur;
    Com<IWICBitmapFrameDecode> image;
    Com<IWICFormatConverter> conversion;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(fabrique.adresse())))) {
        erreur = "the Windows Imaging Component is not available";
        return false;
    }
    if (FAILED(fabrique->CreateStream(flux.adresse())) ||
        FAILED(flux->InitializeFromMemory(const_cast<BYTE*>(octets.data()), static_cast<DWORD>(octets.size()))) ||
        FAILED(fabrique->CreateDecoderFromStream(flux.p, nullptr, WICDecodeMetadataCacheOnLoad, decodeur.adresse())) ||
        FAILED(decodeur->GetFrame(0, image.adresse())) || FAILED(fabrique->CreateFormatConverter(conversion.adresse())) ||
        FAILED(conversion->Initialize(image.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                      WICBitmapPaletteTypeCustom)))
        return false;
    UINT largeur = 0, hauteur = 0;
    if (FAILED(conversion->GetSize(&largeur, &hauteur)) || largeur == 0 || hauteur == 0) return false;
    // A stride and a buffer size that fit the 32-bit arguments of CopyPixels.
    if (largeur > 65535 * 4 || static_cast<unsigned long long>(largeur) * hauteur * 4 > 0x7FFFFFFFull) {
        erreur = "the image is too large";
        return false;
    }
    // Four bytes a pixel, the one format every source converts to; the alpha byte is dropped.
    std::vector<uint8_t> bgra(static_cast<size_t>(largeur) * hauteur * 4);
    if (FAILED(conversion->CopyPixels(nullptr, largeur * 4, static_cast<UINT>(bgra.size()), bgra.data()))) return false;
    photo.largeur = static_cast<int>(largeur);
    photo.hauteur = static_cast<int>(hauteur);
    photo.bgr.resize(static_cast<size_t>(largeur) * hauteur * 3);
    for (size_t k = 0, n = static_cast<size_t>(largeur) * hauteur; k < n; ++k)
        for (int c = 0; c < 3; ++c) photo.bgr[3 * k + c] = bgra[4 * k + c];
    orienter(photo, orientation_exif(image.p));
    erreur.clear();
    return true;
}
