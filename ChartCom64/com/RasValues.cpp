#include "com/RasValues.h"

#include "com/GeoArea.h"
#include "com/GeoPoint.h"
#include "com/PixelValues.h"

#include <plat/com/Variant.h>
#include <pvc/TimeZone.h>

#include <algorithm>
#include <cwctype>

namespace chartcom {

using namespace plat::com;

namespace {

constexpr double kOleDateMinimum = -657434.0;

HRESULT TextOut(const std::wstring& text, BSTR* value)
{
    if (!value)
        return E_POINTER;
    *value = ToBstr(text);
    return S_OK;
}

HRESULT FlagOut(bool flag, VARIANT_BOOL* value)
{
    if (!value)
        return E_POINTER;
    *value = flag ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

template <class T>
HRESULT ValueOut(T field, T* value)
{
    if (!value)
        return E_POINTER;
    *value = field;
    return S_OK;
}

HRESULT DateOut(const pvc::CDateTime& date, double* value)
{
    if (!value)
        return E_POINTER;
    *value = OleDateOrMinimum(date);
    return S_OK;
}

// Chart numbers handed out by the enumerator: a copy of the text each step.
struct CChartNumberCopy {
    static HRESULT CopyToVariant(const std::wstring& stored, VARIANT* out)
    {
        out->vt = VT_BSTR;
        out->bstrVal = ToBstr(stored);
        return S_OK;
    }
};

} // namespace

double OleDateOrMinimum(const pvc::CDateTime& date)
{
    if (date.IsNull())
        return kOleDateMinimum;
    try {
        return date.ToOleDate(pvc::CTimeZone::Utc(), pvc::DaylightModes::Standard);
    } catch (...) {
        return kOleDateMinimum;
    }
}

// --- GeoHorizontalDatumInfo

HRESULT CGeoHorizontalDatumInfo::get_Code(BSTR* value) { return TextOut(m_datum.Code(), value); }
HRESULT CGeoHorizontalDatumInfo::get_ShortDescription(BSTR* value) { return TextOut(m_datum.ShortDescription(), value); }
HRESULT CGeoHorizontalDatumInfo::get_LongDescription(BSTR* value) { return TextOut(m_datum.LongDescription(), value); }

// --- HorizontalDatum

namespace {

constexpr double kNoDatumErrorMetres = 1000000.0;

// One direction of the conversion; without a datum the input is the answer.
HRESULT ConvertPosition(const dag::CHorDatum* datum, bool toWgs84, double* latOut, double* lonOut, double lat,
                        double lon, VARIANT_BOOL* valid)
{
    if (!latOut || !lonOut || !valid)
        return E_POINTER;
    if (!datum) {
        *latOut = lat;
        *lonOut = lon;
        *valid = VARIANT_TRUE;
        return S_OK;
    }
    const pvc::CGeoPoint given(lat, lon);
    const pvc::CGeoPoint converted = toWgs84 ? datum->ToWGS84(given) : datum->FromWGS84(given);
    *latOut = converted.Lat();
    *lonOut = converted.Lon();
    *valid = datum->IsInExtent(toWgs84 ? converted : given, true) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

} // namespace

HRESULT CHorizontalDatum::get_ErrorDistanceMetres(double* metres)
{
    return ValueOut(m_datum ? m_datum->ErrorDistanceMetres().GetMetres() : kNoDatumErrorMetres, metres);
}

HRESULT CHorizontalDatum::get_HasLocalDatum(VARIANT_BOOL* has) { return FlagOut(m_datum != nullptr, has); }

HRESULT CHorizontalDatum::get_LocalDatumShortName(BSTR* name)
{
    return TextOut(m_datum ? m_datum->ShortName() : std::wstring(), name);
}

HRESULT CHorizontalDatum::get_LocalDatumLongName(BSTR* name)
{
    return TextOut(m_datum ? m_datum->GetName(1, false) : std::wstring(), name);
}

HRESULT CHorizontalDatum::LocalToWGS84(double* latWgs84, double* lonWgs84, double latLocal, double lonLocal,
                                       VARIANT_BOOL* valid)
{
    return ConvertPosition(m_datum.get(), true, latWgs84, lonWgs84, latLocal, lonLocal, valid);
}

HRESULT CHorizontalDatum::WGS84ToLocal(double* latLocal, double* lonLocal, double latWgs84, double lonWgs84,
                                       VARIANT_BOOL* valid)
{
    return ConvertPosition(m_datum.get(), false, latLocal, lonLocal, latWgs84, lonWgs84, valid);
}

// --- RasChartPanelIdentifier

HRESULT CRasChartPanelIdentifier::get_ChartIdentifier(BSTR* value) { return TextOut(m_value.Chart(), value); }

HRESULT CRasChartPanelIdentifier::get_Panel(IRasPanelIdentifier** value)
{
    return CreateHolding<CRasPanelIdentifier>(IID_IRasPanelIdentifier, m_value.Panel(), value);
}

HRESULT CRasChartPanelIdentifier::Construct(BSTR chartNumber, IRasPanelIdentifier* panelid)
{
    const CRasPanelIdentifier* panel = atlx::Resolve<CRasPanelIdentifier>(panelid);
    if (!panel)
        return E_INVALIDARG;
    std::wstring chart = FromBstr(chartNumber);
    std::transform(chart.begin(), chart.end(), chart.begin(), [](wchar_t c) { return wchar_t(std::towupper(c)); });
    m_value.Set(chart, panel->Value());
    return S_OK;
}

// --- RasDiscIdentity

HRESULT CRasDiscIdentity::get_Description(BSTR* value) { return TextOut(m_disc.description, value); }
HRESULT CRasDiscIdentity::get_IssueDate(double* value) { return DateOut(m_disc.issueDate, value); }

// --- RasNoticeToMarinersNumber

HRESULT CRasNoticeToMarinersNumber::get_Year(int32_t* value) { return ValueOut(m_number.year, value); }
HRESULT CRasNoticeToMarinersNumber::get_Number(int32_t* value) { return ValueOut(m_number.number, value); }
HRESULT CRasNoticeToMarinersNumber::ToString(BSTR* value) { return TextOut(m_number.ToText(), value); }

// --- RasNoticeToMariners

HRESULT CRasNoticeToMariners::get_Number(IRasNoticeToMarinersNumber** value)
{
    return CreateHolding<CRasNoticeToMarinersNumber>(IID_IRasNoticeToMarinersNumber, m_notice.first, value);
}

HRESULT CRasNoticeToMariners::get_Text(BSTR* value) { return TextOut(m_notice.second, value); }

// --- RasNoticesToMariners

void CRasNoticesToMariners::Assign(const std::map<pvc::CNoticesToMarinersNumber, std::wstring>& notices)
{
    for (const auto& [number, text] : notices) {
        auto place = std::lower_bound(m_items.begin(), m_items.end(), number,
                                      [](const RasNotice& item, const pvc::CNoticesToMarinersNumber& key) {
                                          return item.first < key;
                                      });
        if (place == m_items.end() || number < place->first)
            place = m_items.insert(place, RasNotice(number, std::wstring()));
        place->second = text;
    }
}

// --- RasCharts

HRESULT CRasCharts::get_Item(VARIANT index, BSTR* value)
{
    if (!value)
        return E_POINTER;
    *value = nullptr;
    VARIANT number;
    if (FAILED(VariantChangeType(&number, &index, 0, VT_I4)))
        return E_INVALIDARG;
    if (number.lVal < 1 || size_t(number.lVal) > m_charts.size())
        return E_INVALIDARG;
    *value = ToBstr(m_charts[size_t(number.lVal) - 1]);
    return S_OK;
}

HRESULT CRasCharts::get_Count(int32_t* count) { return ValueOut(static_cast<int32_t>(m_charts.size()), count); }

HRESULT CRasCharts::get__NewEnum(IUnknown** enumerator)
{
    if (!enumerator)
        return E_POINTER;
    auto* created = new (std::nothrow)
        atlx::CEnumOnContainer<std::vector<std::wstring>, CChartNumberCopy>(static_cast<IRasCharts*>(this), &m_charts);
    if (!created) {
        *enumerator = nullptr;
        return E_OUTOFMEMORY;
    }
    created->AddRef();
    *enumerator = created;
    return S_OK;
}

// --- RasPanelInfo

HRESULT CRasPanelInfo::get_Description(BSTR* value) { return TextOut(m_panel.m_description, value); }
HRESULT CRasPanelInfo::get_HeightDatum(BSTR* value) { return TextOut(m_panel.m_heightDatum.GetText(), value); }
HRESULT CRasPanelInfo::get_HeightUnits(BSTR* value) { return TextOut(m_panel.m_heightUnits.GetText(), value); }
HRESULT CRasPanelInfo::get_DepthDatum(BSTR* value) { return TextOut(m_panel.m_depthDatum.GetText(), value); }
HRESULT CRasPanelInfo::get_DepthUnits(BSTR* value) { return TextOut(m_panel.m_depthUnits.GetText(), value); }
HRESULT CRasPanelInfo::get_ProjectionName(BSTR* value) { return TextOut(m_panel.m_projectionName.GetText(), value); }
HRESULT CRasPanelInfo::get_Scale(int32_t* value) { return ValueOut(m_panel.m_scale, value); }
HRESULT CRasPanelInfo::get_PanelNumber(int32_t* value) { return ValueOut(m_panel.m_panelNumber, value); }
HRESULT CRasPanelInfo::get_SubPanelNumber(int32_t* value) { return ValueOut(m_panel.m_subPanelNumber, value); }

HRESULT CRasPanelInfo::get_HorizontalDatumInfo(IGeoHorizontalDatumInfo** value)
{
    return CreateHolding<CGeoHorizontalDatumInfo>(IID_IGeoHorizontalDatumInfo, m_panel.m_horizontalDatum, value);
}

HRESULT CRasPanelInfo::get_GeoArea(IGeoArea** value)
{
    if (!value)
        return E_POINTER;
    *value = nullptr;
    std::vector<pvc::CGeoPoint> positions;
    positions.reserve(m_panel.m_outlineArea.arcs.size());
    for (const auto& arc : m_panel.m_outlineArea.arcs)
        positions.push_back(arc.vertex);
    IGeoPoints* points = nullptr;
    HRESULT hr = CGeoPoints::CreateFromPositions(positions, &points);
    if (FAILED(hr))
        return hr;
    IGeoArea* area = nullptr;
    hr = CGeoArea::CreateNotAggregated(nullptr, IID_IGeoArea, reinterpret_cast<void**>(&area));
    if (SUCCEEDED(hr))
        hr = area->put_Points(points);
    if (SUCCEEDED(hr))
        hr = area->put_LineType(GL_Rhumb);
    points->Release();
    if (FAILED(hr)) {
        if (area)
            area->Release();
        return hr;
    }
    *value = area;
    return S_OK;
}

HRESULT CRasPanelInfo::get_PixelPoints(IPixelPoints** value)
{
    PixelPointList points;
    for (const auto& vertex : m_panel.m_pixelOutline.GetVertices())
        points.push_back(plat::gdi::PointF{float(vertex.X), float(vertex.Y)});
    return CPixelPoints::CreateFromPoints(points, value);
}

HRESULT CRasPanelInfo::get_ManualWGS84ShiftCanBeModified(VARIANT_BOOL* value)
{
    return FlagOut(m_panel.m_shiftCanBeModified, value);
}

HRESULT CRasPanelInfo::get_ManualWGS84Shift(IGeoPoint** value)
{
    if (!value)
        return E_POINTER;
    *value = nullptr;
    IGeoPoint* point = nullptr;
    const HRESULT hr = CGeoPoint::CreateNotAggregated(nullptr, IID_IGeoPoint, reinterpret_cast<void**>(&point));
    if (FAILED(hr))
        return hr;
    static_cast<CGeoPoint*>(point)->SetPosition(m_panel.m_manualShift);
    *value = point;
    return S_OK;
}

HRESULT CRasPanelInfo::get_ManualWGS84ShiftIsSet(VARIANT_BOOL* value) { return FlagOut(m_panel.m_shiftIsSet, value); }

HRESULT CRasPanelInfo::PointInPanel(double lat, double lon, VARIANT_BOOL* inside)
{
    return FlagOut(m_panel.ContainsPoint(pvc::CGeoPoint(lat, lon)), inside);
}

// --- RasChartInfo

HRESULT CRasChartInfo::get_IsComplete(VARIANT_BOOL* value) { return FlagOut(m_chart.m_complete, value); }
HRESULT CRasChartInfo::get_IsWithdrawn(VARIANT_BOOL* value) { return FlagOut(m_chart.m_withdrawn, value); }
HRESULT CRasChartInfo::get_NativeFormatLongDescription(BSTR* value) { return TextOut(m_chart.m_nativeFormat.GetLongName(), value); }
HRESULT CRasChartInfo::get_NativeFormatShortDescription(BSTR* value) { return TextOut(m_chart.m_nativeFormat.GetName(), value); }
HRESULT CRasChartInfo::get_Number(BSTR* value) { return TextOut(m_chart.m_chartNumber, value); }
HRESULT CRasChartInfo::get_InternationalNumber(BSTR* value) { return TextOut(m_chart.m_internationalChartNumber, value); }
HRESULT CRasChartInfo::get_Description(BSTR* value) { return TextOut(m_chart.m_description, value); }
HRESULT CRasChartInfo::get_CountryOfOrigin(BSTR* value) { return TextOut(m_chart.m_countryOfOrigin.GetText(), value); }
HRESULT CRasChartInfo::get_Producer1(BSTR* value) { return TextOut(m_chart.m_firstProducer.GetText(), value); }
HRESULT CRasChartInfo::get_Producer2(BSTR* value) { return TextOut(m_chart.m_secondProducer.GetText(), value); }
HRESULT CRasChartInfo::get_RasterChartIssueDate(double* value) { return DateOut(m_chart.m_rasterIssueDate, value); }
HRESULT CRasChartInfo::get_EditionDate(double* value) { return DateOut(m_chart.m_editionDate, value); }
HRESULT CRasChartInfo::get_LastChanged(double* value) { return DateOut(m_chart.m_lastChanged, value); }
HRESULT CRasChartInfo::get_LatestCorrectionDate(double* value) { return DateOut(m_chart.m_latestCorrectionDate, value); }

HRESULT CRasChartInfo::get_InstallationCD(IRasDiscIdentity** value)
{
    return CreateHolding<CRasDiscIdentity>(IID_IRasDiscIdentity, m_chart.m_installationDisc, value);
}

HRESULT CRasChartInfo::get_MissingReInstallationCD(IRasDiscIdentity** value)
{
    return CreateHolding<CRasDiscIdentity>(IID_IRasDiscIdentity, m_chart.m_missingReinstallationDisc, value);
}

HRESULT CRasChartInfo::get_MissingUpdateCD(IRasDiscIdentity** value)
{
    return CreateHolding<CRasDiscIdentity>(IID_IRasDiscIdentity, m_chart.m_missingUpdateDisc, value);
}

HRESULT CRasChartInfo::get_LatestNoticeToMarinersNumber(IRasNoticeToMarinersNumber** value)
{
    return CreateHolding<CRasNoticeToMarinersNumber>(IID_IRasNoticeToMarinersNumber, m_chart.m_latestNotice, value);
}

HRESULT CRasChartInfo::get_NoticesToMariners(IRasNoticesToMariners** value)
{
    return CreateHolding<CRasNoticesToMariners>(IID_IRasNoticesToMariners, m_chart.m_notices, value);
}

HRESULT CRasChartInfo::get_PanelIdentifiers(IRasPanelIdentifiers** value)
{
    return CreateHolding<CRasPanelIdentifiers>(IID_IRasPanelIdentifiers, m_chart.GetPanelNumbers(), value);
}

HRESULT CRasChartInfo::get_PanelInfo(IRasPanelIdentifier* panelid, IRasPanelInfo** value)
{
    if (!value)
        return E_POINTER;
    *value = nullptr;
    const CRasPanelIdentifier* panel = atlx::Resolve<CRasPanelIdentifier>(panelid);
    if (!panel)
        return E_INVALIDARG;
    const auto record = m_chart.FindPanel(panel->Value());
    if (!record)
        return E_INVALIDARG;
    return CreateHolding<CRasPanelInfo>(IID_IRasPanelInfo, *record, value);
}

// --- RasPanelNote

CRasPanelNote::SRasPanelNote CRasPanelNote::FromNote(const ras::CPanelNote& note)
{
    return SRasPanelNote{note.left, note.top, note.right, note.bottom, note.code, note.type, note.obscures,
                         note.display};
}

HRESULT CRasPanelNote::get_rect(IPixelRect** rect)
{
    if (!rect)
        return E_POINTER;
    *rect = nullptr;
    const plat::gdi::Rect value{m_note.left, m_note.top, m_note.right - m_note.left, m_note.bottom - m_note.top};
    return CreateHolding<CPixelRect>(IID_IPixelRect, value, rect);
}

HRESULT CRasPanelNote::get_Code(BSTR* value) { return TextOut(m_note.code, value); }
HRESULT CRasPanelNote::get_Type(BSTR* value) { return TextOut(m_note.type, value); }
HRESULT CRasPanelNote::get_Obscures(VARIANT_BOOL* value) { return FlagOut(m_note.obscures, value); }
HRESULT CRasPanelNote::get_Display(VARIANT_BOOL* value) { return FlagOut(m_note.display, value); }

// --- GeoPixCollection

HRESULT CGeoPixCopy::Copy(const CComPtr<IGeoPix>& stored, IGeoPix** out)
{
    *out = stored.Get();
    if (*out)
        (*out)->AddRef();
    return S_OK;
}

HRESULT CGeoPixCopy::CopyToVariant(const CComPtr<IGeoPix>& stored, VARIANT* out)
{
    out->vt = VT_DISPATCH;
    out->pdispVal = stored.Get();
    if (out->pdispVal)
        out->pdispVal->AddRef();
    return S_OK;
}

} // namespace chartcom
