/*
 * Walks a library's DAI text and turns each CCIE field into a palette entry, tagged with the table
 * of the COLS field last met. The colour arithmetic rests on a matrix inverted once per converter:
 * Build derives it from the primaries, and CieToRgb multiplies CIE values by it and scales the
 * result against the white drive stored beside it. ImportPalettes reaches the conversion through
 * CPresLibRecord_CCIE::GetColour, which uses the process-wide converter.
 */
#include "preslib/PresLibFile_Palettes.h"

#include "preslib/PresLibRecord.h"

#include <env/ContextScope.h>
#include <plat/Registry.h>
#include <qvx/Logger.h>
#include <qvx/ProfileRegistryKey.h>
#include <qvx/ProgressMonitor.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

namespace s57 {

namespace {

constexpr const wchar_t* kPalettesUnit = L"PresLibFile_Palettes";
constexpr const wchar_t* kColourSettingsKey = L"Software\\Quarvane\\Common\\S57 Colours";
// The white point: x 0.28, y 0.31 at luminance 80.
constexpr double kWhiteX = 0.28 / 0.31 * 80.0;
constexpr double kWhiteY = 80.0;
constexpr double kWhiteZ = (1.0 - 0.28 - 0.31) / 0.31 * 80.0;
constexpr double kCieExponent = 0.4;

} // namespace

CCieConverter::CCieConverter() : CCieConverter(SCiePrimaries{}) {}

CCieConverter::CCieConverter(const SCiePrimaries& primaries)
{
    // A failed Build may leave the matrices half written; the second call with the standard
    // primaries overwrites every element.
    if (!Build(primaries)) {
        m_fromGivenPrimaries = false;
        Build(SCiePrimaries{});
    }
}

bool CCieConverter::Build(const SCiePrimaries& p)
{
    const double x[3] = {p.xRed, p.xGreen, p.xBlue};
    const double y[3] = {p.yRed, p.yGreen, p.yBlue};
    for (int c = 0; c < 3; ++c) {
        if (!std::isfinite(x[c]) || !std::isfinite(y[c]) || y[c] == 0.0)
            return false;
        // Scaling a primary to Y = 1 gives X = x / y and Z = (1 - x - y) / y, so the standard red
        // (0.64, 0.33) becomes 1.939, 1, 0.091. A y of 0 has to be turned away before these
        // divisions.
        m_primaries[0][c] = x[c] / y[c];
        m_primaries[1][c] = 1.0;
        m_primaries[2][c] = (1.0 - x[c] - y[c]) / y[c];
    }
    const auto& m = m_primaries;
    // The inverse as the adjugate divided by the determinant.
    const double cofactor[3][3] = {
        {m[1][1] * m[2][2] - m[1][2] * m[2][1], m[1][2] * m[2][0] - m[1][0] * m[2][2],
         m[1][0] * m[2][1] - m[1][1] * m[2][0]},
        {m[0][2] * m[2][1] - m[0][1] * m[2][2], m[0][0] * m[2][2] - m[0][2] * m[2][0],
         m[0][1] * m[2][0] - m[0][0] * m[2][1]},
        {m[0][1] * m[1][2] - m[0][2] * m[1][1], m[0][2] * m[1][0] - m[0][0] * m[1][2],
         m[0][0] * m[1][1] - m[0][1] * m[1][0]},
    };
    const double det = m[0][0] * cofactor[0][0] + m[0][1] * cofactor[0][1] + m[0][2] * cofactor[0][2];
    // Primaries on one line of the chromaticity diagram give a determinant of 0; the small bound
    // also catches those that nearly do, before the division below.
    if (!std::isfinite(det) || std::fabs(det) < 1e-12)
        return false;
    // The indices are swapped because the adjugate is the transpose of the cofactor matrix.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_inverse[i][j] = cofactor[j][i] / det;
    for (int i = 0; i < 3; ++i) {
        m_whiteDrive[i] = m_inverse[i][0] * kWhiteX + m_inverse[i][1] * kWhiteY + m_inverse[i][2] * kWhiteZ;
        m_exponent[i] = kCieExponent;
    }
    return true;
}

CCieConverter CCieConverter::FromSettings(qvx::CLogger& logger)
{
    SCiePrimaries read;
    {
        qvx::CProfileRegistryKey settings(plat::reg::Hive::LocalMachine, kColourSettingsKey);
        read.xRed = settings.GetDouble(L"X Red", read.xRed, true);
        read.yRed = settings.GetDouble(L"Y Red", read.yRed, true);
        read.xGreen = settings.GetDouble(L"X Green", read.xGreen, true);
        read.yGreen = settings.GetDouble(L"Y Green", read.yGreen, true);
        read.xBlue = settings.GetDouble(L"X Blue", read.xBlue, true);
        read.yBlue = settings.GetDouble(L"Y Blue", read.yBlue, true);
    }
    // A zero is tolerated on one axis only. An x of 0 beside three non-zero y is used as given; a
    // y of 0 beside three non-zero x goes on to Build, fails there and is logged. Zeros on both
    // axes take the standard primaries without a message.
    const bool xsSet = read.xRed != 0 && read.xGreen != 0 && read.xBlue != 0;
    const bool ysSet = read.yRed != 0 && read.yGreen != 0 && read.yBlue != 0;
    if (!xsSet && !ysSet)
        return CCieConverter();
    CCieConverter converter(read);
    if (!converter.m_fromGivenPrimaries)
        logger.Log(2, L"The display primaries of the S57 Colours settings cannot be used (a chromaticity y of 0 "
                      L"or primaries that cannot be inverted); the standard primaries are used");
    return converter;
}

const CCieConverter& CieConverter()
{
    // The logger lives only as long as the initialiser. Settings changed after the first call are
    // not seen by the running process.
    static const CCieConverter converter = [] {
        qvx::CLogger logger;
        return CCieConverter::FromSettings(logger);
    }();
    return converter;
}

uint32_t CieToRgb(const CCieConverter& converter, double x, double y, double luminance)
{
    // A chromaticity without y, or a value that is no number, has no colour.
    if (!(y > 0.0) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(luminance))
        return 0;
    const double xyz[3] = {x / y * luminance, luminance, (1.0 - x - y) / y * luminance};
    uint32_t rgb = 0;
    for (int i = 0; i < 3; ++i) {
        const double white = converter.m_whiteDrive[i];
        double v = converter.m_inverse[i][0] * xyz[0] + converter.m_inverse[i][1] * xyz[1] +
                   converter.m_inverse[i][2] * xyz[2];
        uint32_t channel = 0;
        // A drive of 0 or less leaves the channel at 0 and keeps a negative base out of pow, which
        // would give NaN. Half the white drive gives 255 * 0.5^0.4 = 193.2, cut to 193.
        if (white > 0.0 && v > 0.0) {
            v = std::min(v, white);
            channel = static_cast<uint32_t>(255.0 * std::pow(v / white, converter.m_exponent[i])) & 0xFF;
        }
        rgb |= channel << (8 * i);
    }
    return rgb;
}

uint32_t CPresLibRecord_CCIE::GetColour() const
{
    return CieToRgb(CieConverter(), GetSubfieldReal(1), GetSubfieldReal(2), GetSubfieldReal(3));
}

std::vector<SPresLibPaletteEntry> ImportPalettes(const char* text, size_t length, qvx::CProgressMonitor& monitor)
{
    env::CContextScope scope(L"Building palettes", L"", kPalettesUnit, 134);
    // The monitor counts in int, so the total and the offsets reported below are both capped at
    // INT32_MAX.
    const int total = static_cast<int>(std::min<size_t>(length, INT32_MAX));
    monitor.Start(total, env::TranslateText(L"Importing Palettes", kPalettesUnit, 136));
    std::vector<SPresLibPaletteEntry> entries;
    int32_t table = CT_Unknown;
    CPresLibWalk walk(text, length);
    for (size_t fields = 1; walk.Next(); ++fields) {
        const SPresLibField& f = walk.Field();
        if (walk.Is("COLS")) {
            table = CPresLibRecord_COLS(f.data, f.length).GetTableIndex();
        } else if (walk.Is("CCIE")) {
            const CPresLibRecord_CCIE ccie(f.data, f.length);
            entries.push_back({table, ccie.GetToken(), ccie.GetColour()});
        }
        if (fields % 1000 == 0)
            monitor.SetProgress(false, static_cast<int>(std::min<size_t>(walk.NextOffset(), INT32_MAX)));
    }
    monitor.SetProgress(false, total);
    return entries;
}

} // namespace s57
