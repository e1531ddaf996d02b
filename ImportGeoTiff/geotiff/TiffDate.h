// The image's own date, from its DateTime tag.
#pragma once

#include <pvc/DateTime.h>

namespace geotiff {

class CTiffHandle;

// "YYYY:MM:DD HH:MM:SS" as a UTC date; null when the tag is missing, not 19
// characters long or a field is out of range.
pvc::CDateTime ReadTiffDate(const CTiffHandle& tiff);

} // namespace geotiff
