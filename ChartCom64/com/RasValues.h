// The raster store's records as the SDK hands them to clients: chart and
// panel information, chart numbers, panel identifiers, discs, notices to
// mariners, panel notes, the view mappings of a chart's panels and the
// identity of a panel's horizontal datum. Each object
// holds a copy of its value taken when it was made and never refers back to
// the store, so it stays unchanged when the store is reopened or its manager
// released. Only RasChartPanelIdentifier is creatable (clients name panels
// with it); getters that hand out an object make a new one on every call.
#pragma once

#include "com/Atlx.h"
#include "com/Collections.h"

#include <ChartCom64.h>

#include <dag/HorizontalDatum.h>
#include <dag/HorizontalDatumIdentity.h>
#include <pvc/ChartPanelIdentifier.h>
#include <pvc/DateTime.h>
#include <pvc/NoticesToMarinersNumber.h>
#include <plat/com/ComPtr.h>
#include <ras/DiscIdentity.h>
#include <ras/PanelNote.h>
#include <ras/StubFileChartData.h>
#include <ras/StubFilePanelData.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace chartcom {

// The OLE date (UTC) of a date that is set; -657434.0 (1 January 100) for a
// null date or one that cannot be converted.
double OleDateOrMinimum(const pvc::CDateTime& date);

// A new object of class T (made by the SDK) holding value, one reference for
// the caller.
template <class T, class Itf, class Value>
plat::com::HRESULT CreateHolding(const plat::com::GUID& iid, const Value& value, Itf** made)
{
    if (!made)
        return plat::com::E_POINTER;
    *made = nullptr;
    Itf* created = nullptr;
    const plat::com::HRESULT hr = T::CreateNotAggregated(nullptr, iid, reinterpret_cast<void**>(&created));
    if (plat::com::FAILED(hr))
        return hr;
    static_cast<T*>(created)->SetValue(value);
    *made = created;
    return plat::com::S_OK;
}

class CGeoHorizontalDatumInfo
    : public atlx::CCoClassNoIDL<CGeoHorizontalDatumInfo, IGeoHorizontalDatumInfo, IID_IGeoHorizontalDatumInfo,
                                 CLSID_GeoHorizontalDatumInfo> {
public:
    plat::com::HRESULT get_Code(plat::com::BSTR* value) override;
    plat::com::HRESULT get_ShortDescription(plat::com::BSTR* value) override;
    plat::com::HRESULT get_LongDescription(plat::com::BSTR* value) override;

    void SetValue(const dag::CHorDatumID& datum) { m_datum = datum; }

private:
    dag::CHorDatumID m_datum;
};

// A datum's transformation between the local datum and WGS84, shared with
// the chart that supplied it. Without a datum the conversions copy the
// input position and answer true, so a caller that did not test
// HasLocalDatum gets the position it gave rather than whatever its out
// arguments held.
class CHorizontalDatum
    : public atlx::CCoClassNoIDL<CHorizontalDatum, IHorizontalDatum, IID_IHorizontalDatum, CLSID_HorizontalDatum> {
public:
    plat::com::HRESULT get_ErrorDistanceMetres(double* metres) override;
    plat::com::HRESULT get_HasLocalDatum(plat::com::VARIANT_BOOL* has) override;
    plat::com::HRESULT get_LocalDatumShortName(plat::com::BSTR* name) override;
    plat::com::HRESULT get_LocalDatumLongName(plat::com::BSTR* name) override;
    plat::com::HRESULT LocalToWGS84(double* latWgs84, double* lonWgs84, double latLocal, double lonLocal,
                                    plat::com::VARIANT_BOOL* valid) override;
    plat::com::HRESULT WGS84ToLocal(double* latLocal, double* lonLocal, double latWgs84, double lonWgs84,
                                    plat::com::VARIANT_BOOL* valid) override;

    void SetValue(std::shared_ptr<const dag::CHorDatum> datum) { m_datum = std::move(datum); }

private:
    std::shared_ptr<const dag::CHorDatum> m_datum;
};

class CRasPanelIdentifier : public atlx::CCoClassNoIDL<CRasPanelIdentifier, IRasPanelIdentifier,
                                                       IID_IRasPanelIdentifier, CLSID_RasPanelIdentifier> {
public:
    int32_t Value() const { return m_panel; }
    void SetValue(int32_t panel) { m_panel = panel; }

private:
    int32_t m_panel = -1;
};

class CRasPanelIdentifiers
    : public atlx::CCoCollectionClassNoIDL<
          CRasPanelIdentifiers, IRasPanelIdentifiers, IID_IRasPanelIdentifiers, CLSID_RasPanelIdentifiers,
          std::vector<int32_t>, IRasPanelIdentifier,
          atlx::CCollectionCopy<int32_t, CRasPanelIdentifier, IRasPanelIdentifier, IID_IRasPanelIdentifier>> {
public:
    void SetValue(const std::vector<int32_t>& panels) { m_items = panels; }
};

class CRasChartPanelIdentifier
    : public atlx::CCoClassIDL<CRasChartPanelIdentifier, IRasChartPanelIdentifier, IID_IRasChartPanelIdentifier,
                               CLSID_RasChartPanelIdentifier> {
public:
    plat::com::HRESULT get_ChartIdentifier(plat::com::BSTR* value) override;
    plat::com::HRESULT get_Panel(IRasPanelIdentifier** value) override;
    // The chart number upper-cased, the panel number of panelid.
    plat::com::HRESULT Construct(plat::com::BSTR chartNumber, IRasPanelIdentifier* panelid) override;

    const pvc::CChartPanelIdentifier& Value() const { return m_value; }
    void SetValue(const pvc::CChartPanelIdentifier& value) { m_value = value; }

private:
    pvc::CChartPanelIdentifier m_value;
};

class CRasChartPanelIdentifiers
    : public atlx::CCoCollectionClassNoIDL<
          CRasChartPanelIdentifiers, IRasChartPanelIdentifiers, IID_IRasChartPanelIdentifiers,
          CLSID_RasChartPanelIdentifiers, std::vector<pvc::CChartPanelIdentifier>, IRasChartPanelIdentifier,
          atlx::CCollectionCopy<pvc::CChartPanelIdentifier, CRasChartPanelIdentifier, IRasChartPanelIdentifier,
                                IID_IRasChartPanelIdentifier>> {
public:
    void Append(const pvc::CChartPanelIdentifier& value) { m_items.push_back(value); }
};

class CRasDiscIdentity
    : public atlx::CCoClassNoIDL<CRasDiscIdentity, IRasDiscIdentity, IID_IRasDiscIdentity, CLSID_RasDiscIdentity> {
public:
    plat::com::HRESULT get_Description(plat::com::BSTR* value) override;
    plat::com::HRESULT get_IssueDate(double* value) override;

    void SetValue(const ras::CDiscIdentity& disc) { m_disc = disc; }

private:
    ras::CDiscIdentity m_disc;
};

class CRasNoticeToMarinersNumber
    : public atlx::CCoClassNoIDL<CRasNoticeToMarinersNumber, IRasNoticeToMarinersNumber,
                                 IID_IRasNoticeToMarinersNumber, CLSID_RasNoticeToMarinersNumber> {
public:
    plat::com::HRESULT get_Year(int32_t* value) override;
    plat::com::HRESULT get_Number(int32_t* value) override;
    // "%05i of %04i": the number, then the year.
    plat::com::HRESULT ToString(plat::com::BSTR* value) override;

    void SetValue(const pvc::CNoticesToMarinersNumber& number) { m_number = number; }

private:
    pvc::CNoticesToMarinersNumber m_number;
};

using RasNotice = std::pair<pvc::CNoticesToMarinersNumber, std::wstring>;

class CRasNoticeToMariners : public atlx::CCoClassNoIDL<CRasNoticeToMariners, IRasNoticeToMariners,
                                                        IID_IRasNoticeToMariners, CLSID_RasNoticeToMariners> {
public:
    plat::com::HRESULT get_Number(IRasNoticeToMarinersNumber** value) override;
    plat::com::HRESULT get_Text(plat::com::BSTR* value) override;

    void SetValue(const RasNotice& notice) { m_notice = notice; }

private:
    RasNotice m_notice;
};

// Ordered by notice number: year first, then number.
class CRasNoticesToMariners
    : public atlx::CCoCollectionClassNoIDL<
          CRasNoticesToMariners, IRasNoticesToMariners, IID_IRasNoticesToMariners, CLSID_RasNoticesToMariners,
          std::vector<RasNotice>, IRasNoticeToMariners,
          atlx::CCollectionCopy<RasNotice, CRasNoticeToMariners, IRasNoticeToMariners, IID_IRasNoticeToMariners>> {
public:
    // Every notice of the map, inserted by number (a later text of an equal
    // number replaces the earlier).
    void Assign(const std::map<pvc::CNoticesToMarinersNumber, std::wstring>& notices);
    void SetValue(const std::map<pvc::CNoticesToMarinersNumber, std::wstring>& notices) { Assign(notices); }
};

// Chart numbers; every bad Item index gives E_INVALIDARG and the enumerator
// hands out copies of the texts.
class CRasCharts : public atlx::CDualImpl<CRasCharts, IRasCharts, IID_IRasCharts, CLSID_RasCharts> {
public:
    plat::com::HRESULT get_Item(plat::com::VARIANT index, plat::com::BSTR* value) override;
    plat::com::HRESULT get_Count(int32_t* count) override;
    plat::com::HRESULT get__NewEnum(plat::com::IUnknown** enumerator) override;

    void Append(const std::wstring& chart) { m_charts.push_back(chart); }

private:
    std::vector<std::wstring> m_charts;
};

class CRasPanelInfo
    : public atlx::CCoClassNoIDL<CRasPanelInfo, IRasPanelInfo, IID_IRasPanelInfo, CLSID_RasPanelInfo> {
public:
    plat::com::HRESULT get_Description(plat::com::BSTR* value) override;
    plat::com::HRESULT get_HeightDatum(plat::com::BSTR* value) override;
    plat::com::HRESULT get_HeightUnits(plat::com::BSTR* value) override;
    plat::com::HRESULT get_DepthDatum(plat::com::BSTR* value) override;
    plat::com::HRESULT get_DepthUnits(plat::com::BSTR* value) override;
    plat::com::HRESULT get_ProjectionName(plat::com::BSTR* value) override;
    plat::com::HRESULT get_Scale(int32_t* value) override;
    plat::com::HRESULT get_HorizontalDatumInfo(IGeoHorizontalDatumInfo** value) override;
    plat::com::HRESULT get_GeoArea(IGeoArea** value) override;
    plat::com::HRESULT get_PanelNumber(int32_t* value) override;
    plat::com::HRESULT get_SubPanelNumber(int32_t* value) override;
    plat::com::HRESULT get_PixelPoints(IPixelPoints** value) override;
    plat::com::HRESULT get_ManualWGS84ShiftCanBeModified(plat::com::VARIANT_BOOL* value) override;
    plat::com::HRESULT get_ManualWGS84Shift(IGeoPoint** value) override;
    plat::com::HRESULT get_ManualWGS84ShiftIsSet(plat::com::VARIANT_BOOL* value) override;
    plat::com::HRESULT PointInPanel(double lat, double lon, plat::com::VARIANT_BOOL* inside) override;

    const ras::CStubFilePanelData& Value() const { return m_panel; }
    void SetValue(const ras::CStubFilePanelData& panel) { m_panel = panel; }

private:
    ras::CStubFilePanelData m_panel;
};

class CRasChartInfo
    : public atlx::CCoClassNoIDL<CRasChartInfo, IRasChartInfo, IID_IRasChartInfo, CLSID_RasChartInfo> {
public:
    plat::com::HRESULT get_IsComplete(plat::com::VARIANT_BOOL* value) override;
    plat::com::HRESULT get_IsWithdrawn(plat::com::VARIANT_BOOL* value) override;
    plat::com::HRESULT get_NativeFormatLongDescription(plat::com::BSTR* value) override;
    plat::com::HRESULT get_NativeFormatShortDescription(plat::com::BSTR* value) override;
    plat::com::HRESULT get_Number(plat::com::BSTR* value) override;
    plat::com::HRESULT get_InternationalNumber(plat::com::BSTR* value) override;
    plat::com::HRESULT get_Description(plat::com::BSTR* value) override;
    plat::com::HRESULT get_CountryOfOrigin(plat::com::BSTR* value) override;
    plat::com::HRESULT get_Producer1(plat::com::BSTR* value) override;
    plat::com::HRESULT get_Producer2(plat::com::BSTR* value) override;
    plat::com::HRESULT get_RasterChartIssueDate(double* value) override;
    plat::com::HRESULT get_EditionDate(double* value) override;
    plat::com::HRESULT get_LastChanged(double* value) override;
    plat::com::HRESULT get_LatestCorrectionDate(double* value) override;
    plat::com::HRESULT get_InstallationCD(IRasDiscIdentity** value) override;
    plat::com::HRESULT get_MissingReInstallationCD(IRasDiscIdentity** value) override;
    plat::com::HRESULT get_MissingUpdateCD(IRasDiscIdentity** value) override;
    plat::com::HRESULT get_LatestNoticeToMarinersNumber(IRasNoticeToMarinersNumber** value) override;
    plat::com::HRESULT get_NoticesToMariners(IRasNoticesToMariners** value) override;
    plat::com::HRESULT get_PanelIdentifiers(IRasPanelIdentifiers** value) override;
    plat::com::HRESULT get_PanelInfo(IRasPanelIdentifier* panelid, IRasPanelInfo** value) override;

    void SetValue(const ras::CStubFileChartData& chart) { m_chart = chart; }

private:
    ras::CStubFileChartData m_chart;
};

// A note on a raster chart panel: its pixel rectangle on the chart ((0, 0)
// the chart's top left), code, type and the two flags.
class CRasPanelNote
    : public atlx::CCoClassNoIDL<CRasPanelNote, IRasPanelNote, IID_IRasPanelNote, CLSID_RasPanelNote> {
public:
    struct SRasPanelNote {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
        std::wstring code;
        std::wstring type;
        bool obscures = false;
        bool display = false;
    };
    static SRasPanelNote FromNote(const ras::CPanelNote& note);

    // Left, Top, Width = right - left, Height = bottom - top.
    plat::com::HRESULT get_rect(IPixelRect** rect) override;
    plat::com::HRESULT get_Code(plat::com::BSTR* value) override;
    plat::com::HRESULT get_Type(plat::com::BSTR* value) override;
    plat::com::HRESULT get_Obscures(plat::com::VARIANT_BOOL* value) override;
    plat::com::HRESULT get_Display(plat::com::VARIANT_BOOL* value) override;

    void SetValue(const SRasPanelNote& note) { m_note = note; }

private:
    SRasPanelNote m_note;
};

class CRasPanelNotes
    : public atlx::CCoCollectionClassNoIDL<
          CRasPanelNotes, IRasPanelNotes, IID_IRasPanelNotes, CLSID_RasPanelNotes,
          std::vector<CRasPanelNote::SRasPanelNote>, IRasPanelNote,
          atlx::CCollectionCopy<CRasPanelNote::SRasPanelNote, CRasPanelNote, IRasPanelNote, IID_IRasPanelNote>> {
public:
    void Append(const CRasPanelNote::SRasPanelNote& note) { m_items.push_back(note); }
};

// The stored GeoPix objects themselves, each held with a reference; Item
// and the enumerator hand out the same objects.
struct CGeoPixCopy {
    static plat::com::HRESULT Copy(const plat::com::CComPtr<IGeoPix>& stored, IGeoPix** out);
    static plat::com::HRESULT CopyToVariant(const plat::com::CComPtr<IGeoPix>& stored, plat::com::VARIANT* out);
};

class CGeoPixCollection
    : public atlx::CCoCollectionClassNoIDL<CGeoPixCollection, IGeoPixCollection, IID_IGeoPixCollection,
                                           CLSID_GeoPixCollection, std::vector<plat::com::CComPtr<IGeoPix>>,
                                           IGeoPix, CGeoPixCopy> {
public:
    void Append(IGeoPix* mapping) { m_items.emplace_back(mapping); }
};

} // namespace chartcom
