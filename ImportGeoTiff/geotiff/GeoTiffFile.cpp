#include "geotiff/GeoTiffFile.h"

#include "geotiff/AffineTransform.h"
#include "geotiff/TiffHandle.h"

#include <env/Exception.h>

#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace geotiff {

namespace {

const wchar_t* const kGeoTiffFileSource = L"GeoTiffFile.cpp";
constexpr float kGeoTiffDefaultResolution = 96.0f;

std::wstring PixelFormatDetail(unsigned samples, unsigned bits)
{
    char text[80];
    std::snprintf(text, sizeof text, "wSamplesPerPixel(%u) wBitsPerSample(%u)", samples, bits);
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

} // namespace

void CGeoTiffFile::CheckTiffLayout(const CTiffHandle& handle)
{
    TIFF* tiff = handle.Get();
    // Every libtiff call is followed by the converter's check, so an error
    // it reported ends the reading with its own text.
    const int width = TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &m_nSizeX);
    CLibTiffErrorConverter::ThrowPendingError();
    if (width != 1)
        throw CExceptionTiff(L"Invalid TIFF file - no width tag", L"Number of TIFFTAG_IMAGEWIDTH != 1",
                             kGeoTiffFileSource, 1024);
    const int length = TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &m_nSizeY);
    CLibTiffErrorConverter::ThrowPendingError();
    if (length != 1)
        throw CExceptionTiff(L"Invalid TIFF file - no length tag", L"Number of TIFFTAG_IMAGELENGTH != 1",
                             kGeoTiffFileSource, 1029);
    uint16_t bits = 0, samples = 0;
    const int hasBits = TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    CLibTiffErrorConverter::ThrowPendingError();
    if (hasBits != 1)
        throw CExceptionTiff(L"Invalid TIFF file - no bits per sample", L"Number of TIFFTAG_BITSPERSAMPLE != 1",
                             kGeoTiffFileSource, 1037);
    const int hasSamples = TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    CLibTiffErrorConverter::ThrowPendingError();
    if (hasSamples != 1)
        throw CExceptionTiff(L"Invalid TIFF file - no samples per pixel tag",
                             L"Number of TIFFTAG_SAMPLESPERPIXEL != 1", kGeoTiffFileSource, 1042);
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16)
        throw env::CExceptionUser(L"Invalid TIFF file - pixel format not supported",
                                  PixelFormatDetail(samples, bits), kGeoTiffFileSource, 1046);
    if (samples != 1 && samples != 3 && samples != 4)
        throw env::CExceptionUser(L"Invalid TIFF file - pixel format not supported",
                                  PixelFormatDetail(samples, bits), kGeoTiffFileSource, 1048);
    m_nBitsPerPixel = int32_t(bits) * int32_t(samples);

    uint16_t unit = RESUNIT_INCH;
    if (TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit) != 1)
        unit = RESUNIT_INCH;
    float resolution = kGeoTiffDefaultResolution;
    if (TIFFGetFieldDefaulted(tiff, TIFFTAG_XRESOLUTION, &resolution) != 1)
        resolution = kGeoTiffDefaultResolution;
    CLibTiffErrorConverter::ThrowPendingError();
    // A resolution of 0, below 0 or not a number would make the map scale
    // divide by nothing: it counts as absent.
    if (!(resolution > 0.0f) || !std::isfinite(resolution))
        resolution = kGeoTiffDefaultResolution;
    if (unit == RESUNIT_INCH)
        m_nDPI = RoundToPixel(resolution);
    else if (unit == RESUNIT_CENTIMETER)
        m_nDPI = RoundToPixel(double(resolution) * 2.54);
}

} // namespace geotiff
