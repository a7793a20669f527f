// Test images written with the Windows Imaging Component's encoders.
#include "com_win32.h"
#include "encodeur.h"

#include <objbase.h>
#include <wincodec.h>
#include <windows.h>

namespace {

// `conteneur` picks the file kind, `format` the WIC pixel layout, `pas` the bytes in one row of
// `octets`.
struct Pixels {
    GUID conteneur;
    WICPixelFormatGUID format;
    UINT pas;
    std::vector<uint8_t> octets;
};

// The picture in the pixel layout the kind of file takes; false for kinds not written here.
bool preparer(const Photo& photo, Genre genre, Pixels& p) {
    const size_t n = static_cast<size_t>(photo.largeur) * photo.hauteur;
    // Defaults describe 24-bit BGR PNG; the cases below change only what differs.
    p.conteneur = GUID_ContainerFormatPng;
    p.format = GUID_WICPixelFormat24bppBGR;
    p.pas = static_cast<UINT>(photo.largeur) * 3;
    p.octets = photo.bgr;
    switch (genre) {
    case Genre::png: return true;
    case Genre::jpeg: p.conteneur = GUID_ContainerFormatJpeg; return true;
    case Genre::bmp: p.conteneur = GUID_ContainerFormatBmp; return true;
    case Genre::tiff: p.conteneur = GUID_ContainerFormatTiff; return true;
    case Genre::png_gris:
        p.format = GUID_WICPixelFormat8bppGray;
        p.pas = static_cast<UINT>(photo.largeur);
        p.octets.resize(n);
        // Offset 1 of each BGR triple is green, matching the grey kinds written with OpenCV.
        for (size_t k = 0; k < n; ++k) p.octets[k] = photo.bgr[3 * k + 1];
        return true;
    case Genre::png_alpha:
        p.format = GUID_WICPixelFormat32bppBGRA;
        p.pas = static_cast<UINT>(photo.largeur) * 4;
        p.octets.resize(4 * n);
        for (size_t k = 0; k < n; ++k) {
            for (int c = 0; c < 3; ++c) p.octets[4 * k + c] = photo.bgr[3 * k + c];
            // Alpha wraps modulo 256 through the cast, giving a varying channel.
            p.octets[4 * k + 3] = static_cast<uint8_t>(k * 7);
        }
        return true;
    case Genre::png16:
        // This layout stores red first, so `2 - c` reads red, then green, then blue from the BGR
        // triple.
        p.format = GUID_WICPixelFormat48bppRGB;
        p.pas = static_cast<UINT>(photo.largeur) * 6;
        p.octets.resize(6 * n);
        for (size_t k = 0; k < n; ++k)
            for (int c = 0; c < 3; ++c) {  // red, green, blue, each 16-bit little-endian
                const uint8_t v = photo.bgr[3 * k + 2 - c];
                p.octets[6 * k + 2 * c] = v;
                // Writing the byte twice gives `v * 257`, the same values the OpenCV path
                // produces.
                p.octets[6 * k + 2 * c + 1] = v;
            }
        return true;
    // Palette PNG, progressive JPEG, grey BMP and WebP fall here, so `encoder` returns empty for
    // them.
    default: return false;
    }
}

}  // namespace

std::vector<uint8_t> encoder(const Photo& photo, Genre genre) {
    Pixels p;
    // Unsupported kinds return before any COM work starts.
    if (!preparer(photo, genre, p)) return {};
    Initialisation com;
    std::vector<uint8_t> resultat;
    {
        Com<IWICImagingFactory> fabrique;
        Com<IStream> flux;
        Com<IWICBitmapEncoder> codeur;
        Com<IWICBitmapFrameEncode> image;
        Com<IPropertyBag2> reglages;
        WICPixelFormatGUID format = p.format;
        STATSTG etat{};
        ULONG lus = 0;
        // Each step runs only if every earlier one succeeded; the first failure skips the rest and
        // leaves `resultat` empty.
        if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                       reinterpret_cast<void**>(fabrique.adresse()))) &&
            SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, flux.adresse())) &&
            SUCCEEDED(fabrique->CreateEncoder(p.conteneur, nullptr, codeur.adresse())) &&
            SUCCEEDED(codeur->Initialize(flux.p, WICBitmapEncoderNoCache)) &&
            SUCCEEDED(codeur->CreateNewFrame(image.adresse(), reglages.adresse())) &&
            SUCCEEDED(image->Initialize(reglages.p)) &&
            SUCCEEDED(image->SetSize(static_cast<UINT>(photo.largeur), static_cast<UINT>(photo.hauteur))) &&
            SUCCEEDED(image->SetPixelFormat(&format)) && IsEqualGUID(format, p.format) &&
            SUCCEEDED(image->WritePixels(static_cast<UINT>(photo.hauteur), p.pas, static_cast<UINT>(p.octets.size()),
                                         p.octets.data())) &&
            SUCCEEDED(image->Commit()) && SUCCEEDED(codeur->Commit()) &&
            SUCCEEDED(flux->Stat(&etat, STATFLAG_NONAME))) {
            // Stat gives the stream's full size once both commits have flushed the file.
            resultat.resize(static_cast<size_t>(etat.cbSize.QuadPart));
            LARGE_INTEGER zero{};
            // Writing left the stream at its end, so it is rewound before reading; a short read
            // discards the whole result.
            if (FAILED(flux->Seek(zero, STREAM_SEEK_SET, nullptr)) ||
                FAILED(flux->Read(resultat.data(), static_cast<ULONG>(resultat.size()), &lus)) || lus != resultat.size())
                resultat.clear();
        }
    }
    return resultat;
}

// Only Wine's ntdll exports `wine_get_version`.
bool sous_wine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }
