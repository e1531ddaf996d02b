// Where a raster store's, chart's or disc's data came from: one signed 32-bit
// value with a long and a short name from a fixed table of 13 kinds. Values
// outside the table are "Unknown" by both names. Archived as one 32-bit
// integer.
#pragma once

#include <cstdint>
#include <string>

#include <plat/Archive.h>

namespace ras {

class CNativeFormat {
public:
    enum Kind : int32_t {
        Unknown = 0,
        ARCS = 1,
        BSB = 2,
        CRP = 3,
        GRP = 4,
        ASRP = 5,
        GeoTIFF = 6,
        TIFF_TFW = 7,
        TIFF_TAB = 8,
        Seafarer = 9,
        TIFF = 10,
        NZMariner = 11,
        Japanese = 12,
    };

    CNativeFormat() = default;
    CNativeFormat(int32_t value) : m_value(value) {}

    int32_t Value() const { return m_value; }
    operator int32_t() const { return m_value; }

    // The short name ("ARCS", "TIFF/TFW", ...).
    std::wstring GetName() const;
    std::wstring ToString() const { return GetName(); }
    // The long name ("ADMIRALTY Raster Chart Service", ...).
    std::wstring GetLongName() const;

    void Serialize(plat::mfc::CArchive& ar);

private:
    int32_t m_value = Unknown;
};

} // namespace ras
