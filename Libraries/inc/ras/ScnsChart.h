// The legacy catalogue records of a chart: what stores kept about a chart
// before the present stub data (stub schemas 1 to 8). They are only ever
// read, to convert old stores; nothing writes a CScnsChart. Fields whose
// meaning the conversion does not need are read to keep the archive aligned.
//
// Loading checks every schema before reading the fields it governs, and
// element counts never size an allocation: a damaged count ends in the
// archive's endOfFile error. A loading operation handed a storing archive
// fails with writeOnly.
#pragma once

#include <ras/NoticeToMariners.h>

#include <plat/Archive.h>
#include <pvc/DateTime.h>
#include <pvc/GeoPoint.h>
#include <qvx/PlanePolygon.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ras {

// One outline vertex of a panel: a chart pixel and its position.
class CScnsVertex : public plat::mfc::CObject {
    PLAT_DECLARE_SERIAL(CScnsVertex)
public:
    int32_t x = 0;
    int32_t y = 0;
    pvc::CGeoPoint point;   // undefined when constructed

    // x, y (32-bit each), then latitude and longitude as doubles.
    void Serialize(plat::mfc::CArchive& ar) override;
};

class CBasicChartInfo : public plat::mfc::CObject {
    PLAT_DECLARE_SERIAL(CBasicChartInfo)
public:
    std::wstring chartNumber;
    std::wstring internationalChartNumber;
    std::wstring description;
    std::wstring countryOfOrigin;
    pvc::CDateTime editionDate;
    pvc::CDateTime rasterIssueDate;
    int32_t field7 = 0;
    int32_t field8 = 0;   // 3 after loading; not archived

    // Both dates, the four texts, then field 7.
    void Serialize(plat::mfc::CArchive& ar) override;
};

// One panel in the legacy forms (panel schemas 1 to 6). Loading only.
class CScnsPanel : public plat::mfc::CObject {
    PLAT_DECLARE_SERIAL(CScnsPanel)
public:
    std::wstring description;
    int32_t scale = 0;
    std::vector<pvc::CGeoPoint> outline;
    bool fixedShift = false;   // the panel's manual WGS84 shift cannot be changed
    bool secondFlag = false;
    qvx::CPlanePolygon pixelOutline;
    std::wstring heightDatum;
    std::wstring heightUnits;
    std::wstring depthDatum;
    std::wstring depthUnits;
    std::wstring projectionName;

    // An element count of 0xFFF0 marks a 32-bit panel schema (1 to 6);
    // any other count is the vertex count of schema 1.
    void Serialize(plat::mfc::CArchive& ar) override;
};

class CScnsChart : public plat::mfc::CObject {
    PLAT_DECLARE_SERIAL(CScnsChart)
public:
    class CSourceInfo : public plat::mfc::CObject {
        PLAT_DECLARE_SERIAL(CSourceInfo)
    public:
        std::wstring discDescription;   // installation disc
        std::wstring secondText;
        std::wstring thirdText;
        pvc::CDateTime discDate;

        // A 32-bit version 1, the second text, the disc description, the
        // third text and the disc date. A stored version other than 1 leaves
        // the record as it was and reads nothing more.
        void Serialize(plat::mfc::CArchive& ar) override;
    };

    int32_t sourceKind = 4;
    std::wstring field2;
    std::vector<std::wstring> stringList;
    CBasicChartInfo basicInfo;
    CSourceInfo sourceInfo;
    pvc::CDateTime lastChanged;
    pvc::CDateTime field7;
    std::vector<CScnsPanel> panels;
    std::vector<CNoticeToMariners> notices;
    pvc::CNoticesToMarinersNumber latestNotice;
    int32_t field11 = 0;
    bool complete = false;
    bool reservedFlag = false;
    bool withdrawn = false;
    bool fourthFlag = false;
    std::wstring producer1;
    std::wstring producer2;

    // Loads a record archived with the chart schema the enclosing stub
    // archive gives: 1, 3, 5, 6, 7 or 8; any other fails with badSchema
    // before anything is read.
    void Serialize(plat::mfc::CArchive& ar, int schema);
    // Without a schema: not a record that can be read alone (badSchema).
    void Serialize(plat::mfc::CArchive& ar) override;
};

// The element count, then each vertex or point in its archived form.
void SerializeScnsVertices(plat::mfc::CArchive& ar, std::vector<CScnsVertex>& vertices);
void SerializeGeoPointArray(plat::mfc::CArchive& ar, std::vector<pvc::CGeoPoint>& points);

} // namespace ras
