#include <qvx/ItemsFromString.h>

#include <env/Exception.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cwchar>

namespace {

constexpr const wchar_t* kItemsFromStringSource = L"ItemsFromString.cpp";
constexpr int kLineList = 31;
constexpr int kLinePoint = 47;
constexpr int kLinePositions = 66;

// One coordinate. Anything that is not wholly a finite number reads as 0:
// an empty item, trailing characters, an overflow to infinity, and also a
// spelled-out "inf" or "nan", which would otherwise make a point of NaNs.
double ReadCoordinate(const std::wstring& item)
{
    size_t i = 0;
    // Leading zeros go, except the zero of a "0x" prefix.
    while (i < item.size() && item[i] == L'0' &&
           !(i + 1 < item.size() && (item[i + 1] == L'x' || item[i + 1] == L'X')))
        ++i;
    if (i == item.size())
        return 0.0;
    const std::wstring rest = item.substr(i);
    wchar_t* end = nullptr;
    errno = 0;
    const double value = std::wcstod(rest.c_str(), &end);
    if (end == rest.c_str() || end != rest.c_str() + rest.size() || !std::isfinite(value))
        return 0.0;
    return value;
}

// Two comma-separated parts as latitude and longitude in degrees; false
// when the text does not hold exactly two parts.
bool ReadPair(const std::wstring& text, double& lat, double& lon)
{
    const std::vector<std::wstring> parts = qvx::SplitString(text, L",", 1);
    if (parts.size() != 2)
        return false;
    lat = ReadCoordinate(parts[0]);
    lon = ReadCoordinate(parts[1]);
    return true;
}

// The same as a geodetic point in degrees, not normalised.
bool MakePoint(const std::wstring& text, pvc::CGeoPoint& point)
{
    double lat = 0.0, lon = 0.0;
    if (!ReadPair(text, lat, lon))
        return false;
    point.Set(lat, lon, pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Degrees, false);
    return true;
}

int32_t ToPositionUnits(double degrees)
{
    return static_cast<int32_t>(std::llround(degrees * 10'000'000.0));
}

} // namespace

pvc::CGeoPoint GeoPointFromString(const std::wstring& text)
{
    pvc::CGeoPoint point;
    if (!MakePoint(text, point))
        return pvc::CGeoPoint();
    if (point.IsUndefined())
        throw env::CExceptionUser(L"Invalid position " + text, L"", kItemsFromStringSource, kLinePoint);
    return point;
}

std::vector<pvc::CGeoPoint> GeoPointsFromString(const std::wstring& text)
{
    std::vector<pvc::CGeoPoint> points;
    for (const std::wstring& item : qvx::SplitString(text, L" ", 1)) {
        pvc::CGeoPoint point;
        if (!MakePoint(item, point))
            continue;
        if (point.IsUndefined())
            throw env::CExceptionUser(L"Invalid position " + item, L"", kItemsFromStringSource, kLineList);
        points.push_back(point);
    }
    return points;
}

std::wstring ReplaceLineBreaksWithBlanks(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
            ++i;
        out.push_back(c == L'\r' || c == L'\n' ? L' ' : c);
    }
    return out;
}

std::vector<pvc::CGeoPos> ItemsFromString(const std::wstring& text)
{
    std::vector<pvc::CGeoPos> positions;
    for (const std::wstring& item : qvx::SplitString(text, L" ", 1)) {
        double lat = 0.0, lon = 0.0;
        if (!ReadPair(item, lat, lon))
            continue;
        pvc::CGeoPoint point;
        point.Set(lat, lon, pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Degrees, false);
        if (point.IsUndefined())
            throw env::CExceptionUser(L"Invalid position " + item, L"", kItemsFromStringSource, kLinePositions);
        // The position keeps the numbers as written, brought into range.
        lat = std::clamp(lat, -90.0, 90.0);
        if (lon < -180.0)
            lon += 360.0;
        else if (lon > 180.0)
            lon -= 360.0;
        positions.emplace_back(ToPositionUnits(lat), ToPositionUnits(lon));
    }
    return positions;
}
