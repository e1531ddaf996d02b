// One chart's entry in an ARCS CD's catalogue, found by the chart's name:
// its pointer record in "CHART.PTR", its CatGenInfo record in "CHART.CAT"
// with the chart outline, the panel pointers and the notices in force, and,
// on request, one of its panel records in "PLAN.CAT" with that panel's
// outline. Failures are told by return values and the message text, never
// by exceptions (apart from the two argument limits below).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <pvc/DateTime.h>
#include <pvc/GeoPoint.h>
#include <pvc/NoticesToMarinersNumber.h>
#include <ras/MsgObject.h>

namespace ras {

// A panel's country, chart number, title, depth units and scale.
class CArcPanelInfo : public CMsgObject {
public:
    static constexpr size_t kPlanRecordSize = 132;
    static constexpr size_t kCatalogueRecordSize = 196;

    // From a 132-byte "PLAN.CAT" panel record.
    virtual bool ReadPlanRecord(const char* record);
    // From a 196-byte CatGenInfo record.
    virtual bool ReadCatalogueRecord(const char* record);

    std::wstring m_country;
    std::wstring m_chartNumber;
    std::wstring m_title;
    std::wstring m_depthUnits;
    int32_t m_scale = 0;
};

// Adds the panel date (null when not given).
class CArcCatPanelInfo : public CArcPanelInfo {
public:
    bool ReadPlanRecord(const char* record) override;
    bool ReadCatalogueRecord(const char* record) override;

    pvc::CDateTime m_panelDate;
};

// The catalogue record's own fields besides its main panel's.
class CArcCatMainPanelInfo : public CArcCatPanelInfo {
public:
    bool ReadCatalogueRecord(const char* record) override;

    pvc::CDateTime m_issueDate;
    pvc::CDateTime m_latestCorrectionDate;
    pvc::CDateTime m_editionDate;
    std::wstring m_numberText;
    pvc::CNoticesToMarinersNumber m_latestNotice;
    int32_t m_panelCount = 0;
    std::wstring m_cdName;
    uint32_t m_crcRaster = 0;
    uint32_t m_crcIndex = 0;
};

class CArcCat : public CMsgObject {
public:
    CArcCat() = default;
    ~CArcCat() override = default;

    // folder: the CD's catalogue folder (root + "CHARTCAT/"); version (the
    // CD's HCRF version times 100) is not used. 0 when read, 1 when
    // "CHART.PTR" has no record of the chart (names compared exactly), 2
    // when a file could not be opened or read.
    int Read(const std::wstring& folder, const std::wstring& chartName, int version);

    // Panel 0 is the catalogue record itself and always succeeds; panel n
    // >= 1 is read from "PLAN.CAT". n beyond the panel offsets throws the
    // platform's invalid-argument exception.
    bool SelectPanel(int n);

    std::wstring GetCountry(int panel);
    std::wstring GetTitle(int panel);
    std::wstring GetDepthUnits(int panel);
    // 1 when the panel cannot be selected.
    int32_t GetScale(int panel);
    int GetVertexCount(int panel);
    // i outside [0, GetVertexCount) throws the invalid-argument exception.
    bool GetVertex(int panel, int i, pvc::CGeoPoint& point);

    uint32_t GetCRCRaster() const { return m_mainPanel.m_crcRaster; }
    uint32_t GetCRCIndex() const { return m_mainPanel.m_crcIndex; }

    std::vector<int32_t> m_panelOffsets;       // panel n at n - 1
    std::vector<pvc::CGeoPoint> m_chartOutline;
    std::vector<pvc::CGeoPoint> m_panelOutline; // the selected panel's
    std::set<pvc::CNoticesToMarinersNumber> m_notices;
    int32_t m_selectedPanel = -1;
    std::wstring m_folder;
    CArcCatMainPanelInfo m_mainPanel;
    CArcCatPanelInfo m_selectedPanelInfo;

private:
    const CArcPanelInfo* Panel(int panel);
    const std::vector<pvc::CGeoPoint>* Outline(int panel);
    int ReadEntry(const std::wstring& chartName);
    bool ReadPanel(int n);
};

} // namespace ras
