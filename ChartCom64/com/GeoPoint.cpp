#include "com/GeoPoint.h"

#include "com/GeoPointFormatter.h"
#include "com/GridReference.h"
#include "com/LibraryImpl.h"
#include "com/ReportComError.h"

#include <env/Exception.h>
#include <pvcui/CharacterSubstitutionTable.h>
#include <qvx/ItemsFromString.h>

#include <charconv>
#include <cmath>
#include <cwctype>

namespace chartcom {

using namespace plat::com;

namespace {

constexpr const wchar_t* kGeoPointUnit = L"GeoPoint.cpp";
constexpr int kLineLatLonString = 120;
constexpr int kLatLonDecimals = 7;

std::wstring Trimmed(const std::wstring& text)
{
    size_t first = 0, last = text.size();
    while (first < last && std::iswspace(static_cast<std::wint_t>(text[first])))
        ++first;
    while (last > first && std::iswspace(static_cast<std::wint_t>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

// Grid references are read in upper case; only ASCII letters can match.
std::wstring UpperAscii(std::wstring text)
{
    for (wchar_t& c : text)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    return text;
}

// A degree value with seven decimals, the same in every locale.
void AppendDegrees(std::wstring& text, double value)
{
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed,
                                      kLatLonDecimals);
    text.append(digits, result.ptr);
}

const pvcui::CCharacterSubstitutionTable& InputTable()
{
    static const pvcui::CCharacterSubstitutionTable table = [] {
        pvcui::CCharacterSubstitutionTable made;
        pvcui::MakeInputTable(made);
        return made;
    }();
    return table;
}

double LongitudeFromMinus180(double lon)
{
    return lon >= 180.0 ? lon - 360.0 : lon;
}

} // namespace

pvc::CGeoPoint PositionOf(double lat, double lon)
{
    pvc::CGeoPoint position;
    if (std::isnan(lat) || std::isnan(lon))
        return position;
    position.Set(lat, lon);
    if (position.IsDefined() && !(std::fabs(position.Lat()) <= 90.0 && std::fabs(position.Lon()) <= 180.0))
        position.SetUndefined();
    return position;
}

std::wstring LineBreaksToBlanks(std::wstring text)
{
    for (const std::wstring_view lineBreak : {std::wstring_view(L"\r\n"), std::wstring_view(L"\n"),
                                              std::wstring_view(L"\r")}) {
        for (size_t at = text.find(lineBreak); at != std::wstring::npos; at = text.find(lineBreak, at + 1))
            text.replace(at, lineBreak.size(), L" ");
    }
    return text;
}

std::wstring LatLonText(const pvc::CGeoPoint& position)
{
    std::wstring value;
    AppendDegrees(value, position.Lat());
    value += L',';
    AppendDegrees(value, position.Lon());
    return value;
}

pvc::CGeoPoint CGeoPoint::GetPosition() const
{
    return PositionOf(m_lat, m_lon);
}

void CGeoPoint::SetPosition(const pvc::CGeoPoint& position)
{
    if (position.IsDefined()) {
        m_lat = position.Lat();
        m_lon = position.Lon();
    } else {
        m_lat = m_lon = std::numeric_limits<double>::quiet_NaN();
    }
}

HRESULT CGeoPoint::Create(double lat, double lon, IGeoPoint** point)
{
    IGeoPoint* made = nullptr;
    const HRESULT hr = CreateNotAggregated(nullptr, IID_IGeoPoint, reinterpret_cast<void**>(&made));
    if (FAILED(hr))
        return hr;
    CGeoPoint* object = static_cast<CGeoPoint*>(made);
    object->m_lat = lat;
    object->m_lon = lon;
    *point = made;
    return S_OK;
}

HRESULT CGeoPoint::get_Lat(double* value)
{
    if (!value)
        return E_POINTER;
    *value = m_lat;
    return S_OK;
}

HRESULT CGeoPoint::put_Lat(double value)
{
    m_lat = value;
    return S_OK;
}

HRESULT CGeoPoint::get_Lon(double* value)
{
    if (!value)
        return E_POINTER;
    *value = m_lon;
    return S_OK;
}

HRESULT CGeoPoint::put_Lon(double value)
{
    m_lon = value;
    return S_OK;
}

HRESULT CGeoPoint::get_LatLonString(BSTR* text)
{
    if (!text)
        return E_POINTER;
    *text = nullptr;
    const pvc::CGeoPoint position = GetPosition();
    if (!position.IsDefined())
        return S_OK;
    *text = ToBstr(LatLonText(position));
    return S_OK;
}

HRESULT CGeoPoint::put_LatLonString(BSTR text)
{
    const std::wstring input = LineBreaksToBlanks(FromBstr(text));
    return GuardedComMethod(CLSID_GeoPoint, IID_IGeoPoint, kGeoPointUnit, kLineLatLonString, ComErrorText::Problem,
                            E_INVALIDARG, [&]() -> HRESULT {
                                const pvc::CGeoPoint read = GeoPointFromString(input);
                                if (!read.IsDefined())
                                    return E_INVALIDARG; // not two numbers
                                const pvc::CGeoPoint position = PositionOf(read.Lat(), read.Lon());
                                if (!position.IsDefined())
                                    throw env::CExceptionUser(L"Invalid position " + input, L"", kGeoPointUnit,
                                                              kLineLatLonString);
                                SetPosition(position);
                                return S_OK;
                            });
}

HRESULT CGeoPoint::get_FormattedPosition(BSTR* text)
{
    if (!text)
        return E_POINTER;
    *text = nullptr;
    const pvc::CGeoPoint position = GetPosition();
    if (!position.IsDefined())
        return S_OK;
    const std::optional<std::wstring> formatted = FormatPosition(position);
    if (!formatted)
        return ReportComError(CLSID_GeoPoint, std::wstring(kLibraryNotInitialized), IID_IGeoPoint, E_FAIL);
    *text = ToBstr(*formatted);
    return S_OK;
}

HRESULT CGeoPoint::ParseLatLon(BSTR text)
{
    const pvc::CGeoPoint read = pvc::GeoPointFromText(Trimmed(FromBstr(text)), InputTable());
    if (!read.IsDefined() || !(std::fabs(read.Lat()) <= 90.0 && std::fabs(read.Lon()) <= 180.0))
        return E_INVALIDARG;
    SetPosition(read);
    return S_OK;
}

HRESULT CGeoPoint::Copy(IGeoPoint** copy)
{
    if (!copy)
        return E_INVALIDARG;
    *copy = nullptr;
    return Create(m_lat, m_lon, copy);
}

HRESULT CGeoPoint::ParseUTM(BSTR text)
{
    const auto read = ReadGridReference(UtmCentralMeridianGrid(), UpperAscii(Trimmed(FromBstr(text))));
    if (!read)
        return E_INVALIDARG;
    m_lat = read->Lat();
    m_lon = LongitudeFromMinus180(read->Lon());
    return S_OK;
}

HRESULT CGeoPoint::ParseMGRS(BSTR text)
{
    const auto read = ReadGridReference(MgrsGrid(), UpperAscii(Trimmed(FromBstr(text))));
    if (!read)
        return E_INVALIDARG;
    m_lat = read->Lat();
    m_lon = LongitudeFromMinus180(read->Lon());
    return S_OK;
}

HRESULT CGeoPoints::AddLatLon(double lat, double lon)
{
    IGeoPoint* point = nullptr;
    const HRESULT hr = CGeoPoint::Create(lat, lon, &point);
    if (FAILED(hr))
        return hr;
    static_cast<CGeoPoint*>(point)->SetPosition(PositionOf(lat, lon));
    m_items.push_back(point); // the creation's reference
    return S_OK;
}

HRESULT CGeoPoints::Copy(IGeoPoints** copy)
{
    if (!copy)
        return E_INVALIDARG;
    *copy = nullptr;
    IGeoPoints* made = nullptr;
    HRESULT hr = CreateNotAggregated(nullptr, IID_IGeoPoints, reinterpret_cast<void**>(&made));
    if (FAILED(hr))
        return hr;
    CGeoPoints* collection = static_cast<CGeoPoints*>(made);
    for (IGeoPoint* item : m_items) {
        IGeoPoint* point = nullptr;
        hr = item ? item->Copy(&point) : E_POINTER;
        if (FAILED(hr)) {
            made->Release();
            return hr;
        }
        collection->m_items.push_back(point);
    }
    *copy = made;
    return S_OK;
}

std::vector<pvc::CGeoPoint> CGeoPoints::GetPositions() const
{
    std::vector<pvc::CGeoPoint> positions;
    positions.reserve(m_items.size());
    for (IGeoPoint* item : m_items) {
        const CGeoPoint* point = atlx::Resolve<CGeoPoint>(item);
        positions.push_back(point ? point->GetPosition() : pvc::CGeoPoint());
    }
    return positions;
}

HRESULT CGeoPoints::SetPositions(const std::vector<pvc::CGeoPoint>& positions)
{
    return FillFrom<CGeoPoint, IID_IGeoPoint>(positions);
}

HRESULT CGeoPoints::CreateFromPositions(const std::vector<pvc::CGeoPoint>& positions, IGeoPoints** points)
{
    if (!points)
        return E_POINTER;
    *points = nullptr;
    IGeoPoints* made = nullptr;
    HRESULT hr = CreateNotAggregated(nullptr, IID_IGeoPoints, reinterpret_cast<void**>(&made));
    if (FAILED(hr))
        return hr;
    hr = static_cast<CGeoPoints*>(made)->SetPositions(positions);
    if (FAILED(hr)) {
        made->Release();
        return hr;
    }
    *points = made;
    return S_OK;
}

} // namespace chartcom
