// The colour tables of a presentation library as read from its DAI text:
// every CCIE colour of every COLS module, converted from CIE chromaticity
// x, y and luminance L to an RGB colour for the display, in text order. The
// palette database binds them to colour numbers.
//
// The conversion models the monitor by the chromaticities of its red, green
// and blue primaries (standard values, replaceable in the machine settings
// "Software\Quarvane\Common\S57 Colours": "X Red", "Y Red", "X Green",
// "Y Green", "X Blue", "Y Blue"), a fixed white point (x 0.28, y 0.31 at
// L 80) and the exponent 0.4: each channel is 255 * (drive / white drive)^0.4,
// the drive clamped to 0 .. white drive. Colours with y <= 0 have no
// luminance direction and convert to black; primaries that cannot be
// inverted (a y of 0, a singular matrix) keep the standard ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvx {
class CLogger;
class CProgressMonitor;
} // namespace qvx

namespace s57 {

// One colour of a colour table: table index as the COLS name gives it (7
// for an unknown name and for a colour before any COLS), token, and colour
// as 0x00BBGGRR.
struct SPresLibPaletteEntry {
    int32_t table = 7;
    std::wstring token;
    uint32_t colour = 0;
};

// The chromaticities of the display's primaries.
struct SCiePrimaries {
    double xRed = 0.64, yRed = 0.33;
    double xGreen = 0.30, yGreen = 0.60;
    double xBlue = 0.15, yBlue = 0.06;
};

class CCieConverter {
public:
    // The standard primaries.
    CCieConverter();
    // These primaries; those that cannot be inverted give the standard ones
    // and IsFromGivenPrimaries false.
    explicit CCieConverter(const SCiePrimaries& primaries);

    // The primaries of the machine settings, each value read with its
    // default and written back. Values are taken when the three X or the
    // three Y values are all non-zero; primaries that cannot be inverted
    // keep the standard ones, with one message to destination 2 of the
    // logger.
    static CCieConverter FromSettings(qvx::CLogger& logger);

    // Rows X, Y, Z of the primaries (each column the XYZ of one primary at
    // unit luminance) and their inverse.
    double m_primaries[3][3];
    double m_inverse[3][3];
    // The drive of red, green and blue for the white point.
    double m_whiteDrive[3];
    double m_exponent[3];
    bool m_fromGivenPrimaries = true;

private:
    bool Build(const SCiePrimaries& primaries);
};

// The process's converter, built from the machine settings on first use
// (safely under concurrent first use) and kept until the process ends.
const CCieConverter& CieConverter();

// A CIE colour as 0x00BBGGRR.
uint32_t CieToRgb(const CCieConverter& converter, double x, double y, double luminance);

// The colours of every COLS module of a text, in text order. Reports the
// walk to the monitor (the text length as total, without cancel checks).
std::vector<SPresLibPaletteEntry> ImportPalettes(const char* text, size_t length, qvx::CProgressMonitor& monitor);

} // namespace s57
