/*
 * Fetches the DateTime tag from an open image, lets a recorded libtiff error throw, and cuts the
 * text at fixed positions into the fields of a UTC date.
 */
#include "geotiff/TiffDate.h"

#include "geotiff/TiffHandle.h"

#include <env/ContextScope.h>
#include <plat/Text.h>
#include <pvc/TimeZone.h>
#include <xml/Dom.h>

#include <tiffio.h>

#include <string>

namespace geotiff {

pvc::CDateTime ReadTiffDate(const CTiffHandle& handle)
{
    env::CContextScope scope(L"Reading date from TIFF file", L"", L"TIFFDate.cpp", 15);
    // Points into memory that libtiff owns; it is copied into a string below and must not be
    // freed.
    const char* text = nullptr;
    const int found = TIFFGetField(handle.Get(), TIFFTAG_DATETIME, &text);
    // Comes before the result is judged, so a libtiff error is thrown rather than passed off as a
    // missing date.
    CLibTiffErrorConverter::ThrowPendingError();
    if (found != 1 || !text)
        return {};
    const std::wstring date = plat::text::FromUtf8(text);
    if (date.size() != 19)
        return {};
    // Fields are taken by position alone and the characters between them are not looked at: in
    // "2021:03:04 05:06:07" field(11, 2) is 5, and "2021-03-04 05:06:07" reads the same.
    auto field = [&](size_t at, size_t count) { return xml::ParseIntegerText(date.substr(at, count)); };
    return pvc::CDateTime::FromLocalFields(field(0, 4), field(5, 2), field(8, 2), field(11, 2), field(14, 2),
                                           field(17, 2), 0.0, pvc::CTimeZone::Utc(),
                                           pvc::DaylightModes::Automatic);
}

} // namespace geotiff
