#include <qvx/ItemsFromString.h>

#include <env/Exception.h>

#include <cerrno>
#include <cmath>
#include <cwchar>

namespace {

constexpr const wchar_t* kItemsFromStringSource = L"ItemsFromString.cpp";
constexpr int kLineList = 31;
constexpr int kLinePoint = 47;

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

// Two comma-separated parts as a geodetic point in degrees; false when the
// text does not hold exactly two parts.
bool MakePoint(const std::wstring& text, pvc::CGeoPoint& point)
{
    const std::vector<std::wstring> parts = qvx::SplitString(text, L",", 1);
    if (parts.size() != 2)
        return false;
    point.Set(ReadCoordinate(parts[0]), ReadCoordinate(parts[1]), pvc::LatitudeKinds::Geodetic,
              pvc::AngleUnits::Degrees, false);
    return true;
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
