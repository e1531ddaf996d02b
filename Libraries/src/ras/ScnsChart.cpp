/*
 * Reads archived chart records, with their panels, notices and source details, in several schemas
 * into one set of members. CScnsChart::Serialize drives the read and the nested records follow in
 * a fixed order, so each field must be consumed even if its value is dropped. Charts and panels
 * can only be loaded, while vertices, point arrays, basic info and source info can also be stored.
 * Lists are read into a local vector and swapped in at the end, so a failed read leaves the old
 * list in place.
 */
#include <ras/ScnsChart.h>

#include <plat/MfcException.h>

#include <algorithm>
#include <memory>

namespace ras {

PLAT_IMPLEMENT_SERIAL(CScnsVertex, plat::mfc::CObject, 1)
PLAT_IMPLEMENT_SERIAL(CBasicChartInfo, plat::mfc::CObject, 1)
PLAT_IMPLEMENT_SERIAL(CScnsPanel, plat::mfc::CObject, 1)
PLAT_IMPLEMENT_SERIAL(CScnsChart, plat::mfc::CObject, 1)

// The nested class by hand: the registration macro builds a name from the
// class token, which a qualified name cannot give.
const plat::mfc::CRuntimeClass* CScnsChart::CSourceInfo::RuntimeClass()
{
    // A static inside the function is built on first call, so the registration below can use it
    // during program start whatever the order of initialisation.
    static const plat::mfc::CRuntimeClass rc{
        "CSourceInfo", 1, []() -> plat::mfc::CObject* { return new CScnsChart::CSourceInfo; },
        plat::mfc::CObject::RuntimeClass()};
    return &rc;
}
const plat::mfc::CRuntimeClass* CScnsChart::CSourceInfo::GetRuntimeClass() const { return RuntimeClass(); }
[[maybe_unused]] static const bool s_scnsSourceInfoRegistered =
    plat::mfc::RegisterClass(CScnsChart::CSourceInfo::RuntimeClass());

namespace {

// Stands where a schema 1 panel has its vertex count. A panel that starts with this value carries
// its schema number next; any other value is itself the count.
constexpr uint64_t kScnsPanelSchemaMarker = 0xFFF0;
// Elements reserved ahead of reading at most; the rest grow as they arrive.
constexpr uint64_t kScnsReserveLimit = 256;

[[noreturn]] void ThrowScnsArchive(plat::mfc::CArchive& ar, int cause)
{
    throw plat::mfc::CArchiveException(cause, ar.GetFile().GetFilePath());
}

void RequireScnsLoading(plat::mfc::CArchive& ar)
{
    if (!ar.IsLoading())
        ThrowScnsArchive(ar, plat::mfc::CArchiveException::writeOnly);
}

// Each archived vertex also holds x and y, which are read to keep the position in the archive but
// not kept; SerializeScnsVertices keeps them.
void ReadScnsVertices(plat::mfc::CArchive& ar, uint64_t count, std::vector<pvc::CGeoPoint>& outline)
{
    std::vector<pvc::CGeoPoint> points;
    points.reserve(static_cast<size_t>(std::min(count, kScnsReserveLimit)));
    for (uint64_t i = 0; i < count; ++i) {
        CScnsVertex vertex;
        vertex.Serialize(ar);
        points.push_back(vertex.point);
    }
    outline.swap(points);
}

void ReadScnsStringList(plat::mfc::CArchive& ar, std::vector<std::wstring>& list)
{
    const uint64_t count = ar.ReadCount();
    std::vector<std::wstring> read;
    read.reserve(static_cast<size_t>(std::min(count, kScnsReserveLimit)));
    for (uint64_t i = 0; i < count; ++i)
        read.push_back(ar.ReadStringW());
    list.swap(read);
}

void ReadScnsPanels(plat::mfc::CArchive& ar, std::vector<CScnsPanel>& panels)
{
    const uint64_t count = ar.ReadCount();
    std::vector<CScnsPanel> read;
    read.reserve(static_cast<size_t>(std::min(count, uint64_t(16))));
    for (uint64_t i = 0; i < count; ++i) {
        CScnsPanel panel;
        panel.Serialize(ar);
        read.push_back(std::move(panel));
    }
    panels.swap(read);
}

// The object archived with chart schemas 3 and 5: read through its class
// and discarded. A class this program does not know makes the record
// unreadable (the archive's badClass).
void SkipScnsArchivedObject(plat::mfc::CArchive& ar)
{
    // Remembers how many objects the archive already held, so that the cleanup deletes only those
    // this call created.
    const size_t before = ar.LoadedObjects().size();
    try {
        std::unique_ptr<plat::mfc::CObject> object(ar.ReadObject(nullptr));
    } catch (...) {
        // A failed load leaves the objects it created to the caller.
        const auto& created = ar.LoadedObjects();
        for (size_t i = before; i < created.size(); ++i)
            delete created[i];
        throw;
    }
}

} // namespace

void CScnsVertex::Serialize(plat::mfc::CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << x << y;
        pvc::WriteGeoPoint(ar, point);
    } else {
        ar >> x >> y;
        pvc::ReadGeoPoint(ar, point);
    }
}

void CBasicChartInfo::Serialize(plat::mfc::CArchive& ar)
{
    if (ar.IsStoring()) {
        pvc::SerializeDateTime(ar, editionDate);
        pvc::SerializeDateTime(ar, rasterIssueDate);
        ar << chartNumber << internationalChartNumber << description << countryOfOrigin << field7;
    } else {
        pvc::SerializeDateTime(ar, editionDate);
        pvc::SerializeDateTime(ar, rasterIssueDate);
        ar >> chartNumber >> internationalChartNumber >> description >> countryOfOrigin >> field7;
        // This member is not in the archive and gets a fixed value on loading.
        field8 = 3;
    }
}

void CScnsChart::CSourceInfo::Serialize(plat::mfc::CArchive& ar)
{
    if (ar.IsStoring()) {
        // The leading 1 is this record's own version, separate from the chart schema; loading
        // checks it before reading the texts.
        ar << int32_t(1) << secondText << discDescription << thirdText;
        pvc::SerializeDateTime(ar, discDate);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != 1)
        return;
    ar >> secondText >> discDescription >> thirdText;
    pvc::SerializeDateTime(ar, discDate);
}

void SerializeScnsVertices(plat::mfc::CArchive& ar, std::vector<CScnsVertex>& vertices)
{
    if (ar.IsStoring()) {
        ar.WriteCount(vertices.size());
        for (auto& v : vertices)
            v.Serialize(ar);
        return;
    }
    const uint64_t count = ar.ReadCount();
    std::vector<CScnsVertex> read;
    // The count comes from the file, so the reserve is capped: a damaged count cannot demand a
    // huge block before any element has been read.
    read.reserve(static_cast<size_t>(std::min(count, kScnsReserveLimit)));
    for (uint64_t i = 0; i < count; ++i) {
        CScnsVertex vertex;
        vertex.Serialize(ar);
        read.push_back(vertex);
    }
    vertices.swap(read);
}

void SerializeGeoPointArray(plat::mfc::CArchive& ar, std::vector<pvc::CGeoPoint>& points)
{
    if (ar.IsStoring()) {
        ar.WriteCount(points.size());
        for (const auto& p : points)
            pvc::WriteGeoPoint(ar, p);
        return;
    }
    const uint64_t count = ar.ReadCount();
    std::vector<pvc::CGeoPoint> read;
    read.reserve(static_cast<size_t>(std::min(count, kScnsReserveLimit)));
    for (uint64_t i = 0; i < count; ++i) {
        pvc::CGeoPoint p;
        pvc::ReadGeoPoint(ar, p);
        read.push_back(p);
    }
    points.swap(read);
}

// Reads one panel of schema 1 to 6. The outline comes as full vertices in 1 and 2, after a
// separate list of pixel pairs in 3, and as plain geographic points from 4 on.
void CScnsPanel::Serialize(plat::mfc::CArchive& ar)
{
    RequireScnsLoading(ar);
    const uint64_t count = ar.ReadCount();
    int32_t schema = 1;
    if (count == kScnsPanelSchemaMarker)
        ar >> schema;
    if (schema < 1 || schema > 6)
        ThrowScnsArchive(ar, plat::mfc::CArchiveException::badSchema);

    if (schema == 1) {
        ReadScnsVertices(ar, count, outline);
        description.clear();
        // Schema 1 holds nothing but vertices, so the other values are made up here: scale is 1
        // for a panel with vertices and 0 for an empty one.
        scale = count != 0 ? 1 : 0;
        fixedShift = true;
        secondFlag = false;
        return;
    }
    if (schema == 2) {
        // The count read at the top was the marker, so the real one is read here.
        ReadScnsVertices(ar, ar.ReadCount(), outline);
    } else if (schema == 3) {
        const uint64_t pixels = ar.ReadCount();
        for (uint64_t i = 0; i < pixels; ++i) {
            int32_t px = 0, py = 0;
            ar >> px >> py;
        }
        SerializeGeoPointArray(ar, outline);
    } else {
        SerializeGeoPointArray(ar, outline);
    }
    ar >> description >> scale;
    uint16_t flags = 0;
    ar >> flags;
    fixedShift = (flags & 1) != 0;
    // Bit 1 has a meaning only in schema 6: flags of 3 set both members there, but only fixedShift
    // in schema 5.
    secondFlag = schema == 6 && (flags & 2) != 0;
    // Below schema 5 these members are not touched, so a panel made by ReadScnsPanels keeps the
    // values of a new CScnsPanel.
    if (schema >= 5) {
        pixelOutline.Serialize(ar);
        ar >> heightDatum >> heightUnits >> depthDatum >> depthUnits >> projectionName;
    }
}

// A chart cannot be read without its schema, which the record itself does not contain; callers
// have to use the overload that takes it.
void CScnsChart::Serialize(plat::mfc::CArchive& ar)
{
    ThrowScnsArchive(ar, plat::mfc::CArchiveException::badSchema);
}

void CScnsChart::Serialize(plat::mfc::CArchive& ar, int schema)
{
    RequireScnsLoading(ar);
    // Accepts 1, 3 and 5 to 8; 2 and 4 are refused before anything is read. A failure later on
    // leaves the members read so far changed.
    if (schema != 1 && schema != 3 && (schema < 5 || schema > 8))
        ThrowScnsArchive(ar, plat::mfc::CArchiveException::badSchema);

    uint16_t kind = 0;
    ar >> kind;
    sourceKind = kind;
    ar >> field2;
    if (schema == 1 || schema == 3) {
        const std::wstring source = ar.ReadStringW();
        sourceInfo = CSourceInfo();
        // The older schemas keep two texts in one string, split at the first colon: "A:B:C" gives
        // thirdText "A" and discDescription "B:C". Without a colon, sourceInfo stays as newly
        // constructed.
        const size_t colon = source.find(L':');
        if (!source.empty() && colon != std::wstring::npos) {
            sourceInfo.thirdText = source.substr(0, colon);
            sourceInfo.discDescription = source.substr(colon + 1);
        }
        ar >> field11;
        if (schema == 1) {
            int32_t dropped = 0;
            // Two numbers that only schema 1 has; reading them brings the archive to the dates.
            ar >> dropped >> dropped;
        }
        pvc::SerializeDateTime(ar, lastChanged);
        pvc::SerializeDateTime(ar, field7);
    } else {
        ar >> field11;
        sourceInfo.Serialize(ar);
        pvc::SerializeDateTime(ar, lastChanged);
        // Schema 7 has no such date, and reading one would shift every field after it.
        if (schema != 7)
            pvc::SerializeDateTime(ar, field7);
    }
    ReadScnsStringList(ar, stringList);
    basicInfo.Serialize(ar);
    ReadScnsPanels(ar, panels);
    SerializeNotices(ar, notices);
    latestNotice.Serialize(ar);
    // The object lies between the latest notice and the flags, so in schema 5 it must be consumed
    // before the flags can be read.
    if (schema == 3 || schema == 5)
        SkipScnsArchivedObject(ar);
    if (schema == 1 || schema == 3) {
        // Schemas 1 and 3 end without flags, so a chart from them counts as complete and not
        // withdrawn.
        complete = true;
        withdrawn = false;
        fourthFlag = false;
        return;
    }
    uint16_t flags = 0;
    ar >> flags;
    // One bit per member: flags of 5, for example, mean complete and withdrawn.
    complete = (flags & 1) != 0;
    reservedFlag = (flags & 2) != 0;
    withdrawn = (flags & 4) != 0;
    fourthFlag = (flags & 8) != 0;
    if (schema == 8)
        ar >> producer1 >> producer2;
}

} // namespace ras
