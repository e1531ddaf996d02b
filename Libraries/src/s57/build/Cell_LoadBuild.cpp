// The record pass of building a cell: data set records, AML line shapes,
// catalyst selection, vectors, the end of the vector phase and features.
#include "Cell_LoadBuild.h"

#include "../records/VectorCoordinate.h"

#include <s57/model/Cell.h>
#include <s57/build/CellBuildPhases.h>
#include <s57/build/CellUpdateHistory.h>
#include <s57/model/CellVectorHelpers.h>
#include <s57/records/DataSetGeographicReferenceRecord.h>
#include <s57/model/FeatureGeometry.h>
#include <s57/catalogue/ProductAndUsage.h>
#include <s57/records/VectorRecord.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <iso8211/Iso8211.h>
#include <qvx/ProgressMonitor.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <iterator>

namespace s57 {

namespace {

const wchar_t* const kCellLoadUnit = L"Cell_Load";
constexpr size_t kAreaAheadMinPositions = 5000;
constexpr size_t kAreaAheadMinRecords = 64; // read on the workers from this many on
constexpr size_t kTakeFeaturesPart = 256;    // features taken per task once they are sorted

uint32_t CellLoadRcid(const uint8_t* name)
{
    return uint32_t{name[1]} | uint32_t{name[2]} << 8 | uint32_t{name[3]} << 16 | uint32_t{name[4]} << 24;
}

std::wstring CellLoadRecordName(const CDataRecord& record)
{
    const uint8_t* name = nullptr;
    if (record.GetRecordNamePointer(name) == iso8211::kStatusValid && name)
        return RecordNameToString(name);
    return std::wstring();
}

// The length a record's leader gives; a record that does not give one (or
// gives 0) cannot be stepped over.
uint32_t CellLoadRecordLength(const iso8211::CRecord& record, size_t available)
{
    uint32_t length = 0;
    if (!record.GetRecordLength(length) || length == 0 || length > available)
        throw env::CExceptionUser(L"Unable to read data record", L"Record length", kCellLoadUnit, 760);
    return length;
}

// Records come in RCID order as a rule: one past the last goes in at the
// end without a search.
template <class T>
void SetVectorByRcid(VectorMap<T>& map, uint32_t rcid, T* vector)
{
    if (map.empty() || map.rbegin()->first < rcid)
        map.emplace_hint(map.end(), rcid, vector);
    else
        map[rcid] = vector;
}

// Whether an isolated node record is a sounding (a 3-D coordinate).
bool CellLoadHasDepth(const CDataRecord& record)
{
    int32_t depth = 0;
    return detail::ReadVectorCoordinate(record, "SG3D", 0, "VE3D", 0, depth);
}

int CellLoadProgress(size_t position)
{
    return position > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(position);
}

} // namespace

CLongNameSet::CLongNameSet(size_t names)
{
    unsigned bits = 4;
    while ((size_t{1} << bits) < 2 * names)
        ++bits;
    m_slots.assign(size_t{1} << bits, kFree);
    m_shift = 64 - bits;
}

size_t CLongNameSet::Slot(LongName name) const
{
    size_t slot = static_cast<size_t>((name * 0x9E3779B97F4A7C15ull) >> m_shift);
    while (m_slots[slot] != kFree && m_slots[slot] != name)
        slot = (slot + 1) & (m_slots.size() - 1);
    return slot;
}

void CLongNameSet::Insert(LongName name)
{
    if (name == kFree)
        return; // always found
    if (2 * (m_count + 1) > m_slots.size()) {
        CLongNameSet larger(m_count + 1);
        for (const LongName used : m_slots)
            if (used != kFree)
                larger.Insert(used);
        *this = std::move(larger);
    }
    const size_t slot = Slot(name);
    if (m_slots[slot] == kFree) {
        m_slots[slot] = name;
        ++m_count;
    }
}

bool CLongNameSet::Contains(LongName name) const
{
    return name == kFree || m_slots[Slot(name)] == name;
}

void CLongNameSet::Clear()
{
    if (m_count != 0)
        std::fill(m_slots.begin(), m_slots.end(), kFree);
    m_count = 0;
}

CCellLoadBuild::CCellLoadBuild(CCell& cell, const SCellLoadRequest& request)
    : m_cell(cell), m_request(request), m_monitor(*request.monitor), m_settings(*request.settings),
      m_ddr(request.image, request.length), m_tolerance(request.tolerance)
{
}

// The holding list goes before the maps: features release their vectors,
// then the maps release what is left.
CCellLoadBuild::~CCellLoadBuild()
{
    if (m_pruning && m_pruning->group)
        m_pruning->group->Join(); // a prune not begun is left to the maps
    m_pruning.reset();
    if (m_leftoverFreeing)
        m_leftoverFreeing->Join(); // a task taken back leaves the leftovers to be freed here
    m_leftovers.reset();
    m_areaAhead.reset();
    m_features.clear();
    m_featureHolding.clear();
}

bool CCellLoadBuild::Cancelled() const
{
    return m_request.cancel && m_request.cancel->load(std::memory_order_relaxed) != 0;
}

bool CCellLoadBuild::ReadRecords()
{
    ReadDataSetRecords();
    if (IsAmlProduct(m_product))
        ReadLineShapes();
    if (m_request.catalyst)
        SelectCatalyst();
    if (m_request.buildCatalyst && !m_cellCatalyst) {
        m_newCatalyst = std::make_shared<CCellCatalyst>(static_cast<uint32_t>(m_header.edition.value_or(1)),
                                                        static_cast<uint32_t>(m_header.update.value_or(0)),
                                                        m_tolerance);
        m_cellCatalyst = m_newCatalyst;
    }
    m_toleranceDistance = pvc::CDistance::Metres(m_workingScale * m_tolerance);
    m_thinEdgesLater = plat::thread::WorkerThreadCount() > 1;

    const size_t length = m_request.length;
    env::CContextTrail& trail = env::ThreadContextTrail();
    while (m_position < length) {
        const size_t trailLength = trail.size();
        try {
            const uint8_t* data = m_request.image + m_position;
            const size_t available = length - m_position;
            const CDataRecord record(data, available, m_ddr);
            record.CheckValidity(m_product, 1, PassLog(), m_settings);
            const uint32_t recordLength = CellLoadRecordLength(record, available);
            if (m_vectorPhase) {
                std::string tag;
                if (record.GetLevelOneTag(tag) != iso8211::kStatusValid || tag != "VRID") {
                    m_vectorPhase = false;
                    const CCellBuildPhaseScope edgeTime(ECellBuildPhase::Edges);
                    EndVectorPhase();
                }
            }
            if (m_vectorPhase)
                ReadVectorRecord(data, available);
            else
                ReadFeatureRecord(data, available);
            m_position += recordLength;
            m_monitor.SetProgress(true, CellLoadProgress(m_position));
        } catch (const env::CExceptionCancel&) {
            // A cancel asked of the monitor: as for the flag, nothing waiting
            // is made.
            DropRingsLater();
            throw;
        } catch (...) {
            if (m_ringsLater.empty())
                throw;
            FailAfterRingsLater(std::current_exception(), trailLength);
        }
        if (Cancelled()) {
            DropRingsLater();
            return false;
        }
    }
    TakeRingsLater();
    FinishEdgeThinning(0, false, nullptr); // a cell of vectors only
    // What was read and built ahead goes in TakeFeatures, beside other work.
    if (m_areaAhead)
        m_areaJobs = m_areaAhead->StopAndTakeJobs();
    m_areaAhead.reset();
    m_areaWorkers.reset();
    return true;
}

void CCellLoadBuild::ReadDataSetRecords()
{
    const uint8_t* image = m_request.image;
    const size_t length = m_request.length;
    if (!iso8211::CRecord::IsDDR(image, length))
        throw env::CExceptionUser(L"Unable to read the Data Descriptive Record.", L"iso8211::CRecord::IsDDR failed",
                                  kCellLoadUnit, 480);
    uint32_t ddrLength = 0;
    if (!m_ddr.CreateDataDescriptions() || !m_ddr.GetRecordLength(ddrLength) || ddrLength > length)
        throw env::CExceptionUser(L"Unable to read the Data Descriptive Record.", L"CreateDataDescriptions() failed",
                                  kCellLoadUnit, 484);
    m_position = ddrLength;

    const CDataSetGeneralInformationRecord dsid(image + m_position, length - m_position, m_ddr);
    if (dsid.GetProduct(m_product) != iso8211::kStatusValid)
        throw env::CExceptionUser(L"Invalid ProductSpecification", L"", kCellLoadUnit, 497);
    dsid.CheckValidity(m_product, 1, m_monitor, m_settings);
    uint8_t intu = 0;
    const uint8_t usage = dsid.GetIntendedUsage(intu) == iso8211::kStatusValid ? DecodeIntendedUsage(m_product, intu)
                                                                               : 0;
    m_header.productAndUsage = SProductAndUsage(m_product, usage).Value();
    pvc::CDateTime date;
    if (dsid.GetIssueDate(date) == iso8211::kStatusValid)
        m_header.issueDate = date;
    if (dsid.GetUpdateApplicationDate(date) == iso8211::kStatusValid)
        m_header.updateApplicationDate = date;
    uint32_t number = 0;
    if (dsid.GetEditionNumber(number) == iso8211::kStatusValid)
        m_header.edition = static_cast<int32_t>(number);
    if (dsid.GetUpdateNumber(number) == iso8211::kStatusValid)
        m_header.update = static_cast<int32_t>(number);
    uint16_t agency = 0;
    if (dsid.GetAgency(agency) == iso8211::kStatusValid)
        m_header.agency = agency;
    std::wstring text;
    if (dsid.GetComment(text) == iso8211::kStatusValid)
        m_header.comment = text;
    text.clear();
    m_header.dataSetNameRead = dsid.GetDataSetName(text) == iso8211::kStatusValid;
    if (m_header.dataSetNameRead)
        m_header.dataSetName = text;
    m_position += CellLoadRecordLength(dsid, length - m_position);

    const CDataSetGeographicReferenceRecord dspm(image + m_position, length - m_position, m_ddr);
    dspm.CheckValidity(m_product, 1, m_monitor, m_settings);
    m_position += CellLoadRecordLength(dspm, length - m_position);
    uint32_t value = 0;
    if (dspm.GetCoordinateMultiplicationFactor(value) == iso8211::kStatusValid)
        m_comf = value;
    // Sounding depths are scaled by the SOMF, not the COMF.
    if (dspm.GetSoundingMultiplicationFactor(value) == iso8211::kStatusValid)
        m_somf = value;
    if (dspm.GetCompilationScale(value) == iso8211::kStatusValid)
        m_header.compilationScale = static_cast<int32_t>(value);
    uint8_t byte = 0;
    if (dspm.GetVerticalDatum(byte) == iso8211::kStatusValid)
        m_header.verticalDatum = byte;
    if (dspm.GetSoundingDatum(byte) == iso8211::kStatusValid)
        m_header.soundingDatum = byte;
    if (dspm.GetPositionalAccuracyUnits(byte) == iso8211::kStatusValid)
        m_header.positionalAccuracyUnits = byte;
    if (dspm.GetDepthUnits(byte) == iso8211::kStatusValid)
        m_header.depthUnits = byte;
    if (dspm.GetHeightUnits(byte) == iso8211::kStatusValid)
        m_header.heightUnits = byte;
    const uint32_t scale = static_cast<uint32_t>(m_header.compilationScale.value_or(1));
    m_workingScale = CellWorkingScale(m_header.productAndUsage, scale);
    if (IsUnscaledProductAndUsage(SProductAndUsage::FromValue(m_header.productAndUsage)))
        m_header.compilationScale = 1;
}

void CCellLoadBuild::ReadLineShapes()
{
    const size_t length = m_request.length;
    for (size_t position = m_position; position < length;) {
        const CFeatureRecord record(m_request.image + position, length - position, m_ddr);
        uint32_t recordLength = 0;
        if (!record.GetRecordLength(recordLength) || recordLength == 0 || recordLength > length - position)
            break; // the record pass reports it
        position += recordLength;
        std::string tag;
        std::wstring value;
        if (record.GetLevelOneTag(tag) != iso8211::kStatusValid || tag != "FRID" ||
            record.FindAttributeValue(value, 20677) != iso8211::kStatusValid)
            continue;
        const int32_t shape = ParseLineShapeValue(value);
        for (CFieldIterator it(record, "FSPT"); it.Next();) {
            const uint8_t* name = nullptr;
            uint32_t n = 0;
            int kind = 0;
            if (it.GetSubfieldData(name, n, kind, "NAME") != iso8211::kStatusValid || n != 5 || name[0] != 130)
                continue;
            const uint32_t rcid = CellLoadRcid(name);
            const auto known = m_lineShapes.find(rcid);
            if (known != m_lineShapes.end() && known->second != shape)
                m_monitor.Log(2, Prefix() + L"Vector " + RecordNameToString(name) +
                                     L", with more than one line shape (linech) value");
            m_lineShapes[rcid] = shape;
        }
    }
}

void CCellLoadBuild::SelectCatalyst()
{
    auto catalyst = std::make_shared<CCellCatalyst>(m_request.catalyst, m_request.catalystLength);
    const int32_t edition = m_header.edition.value_or(1);
    const int32_t update = m_header.update.value_or(0);
    if (catalyst->Matches(static_cast<uint32_t>(edition), static_cast<uint32_t>(update))) {
        m_catalystInUse = catalyst;
        m_cellCatalyst = catalyst;
    } else if (m_request.history && !m_request.history->empty() && m_request.history->back().edition == edition) {
        for (const SUpdateHistoryEntry& entry : *m_request.history) {
            if (!m_edgeBlacklist) {
                if (entry.edition != edition ||
                    !catalyst->Matches(static_cast<uint32_t>(entry.edition), static_cast<uint32_t>(entry.update - 1)))
                    continue;
                m_edgeBlacklist.emplace();
            }
            m_edgeBlacklist->insert(entry.edges.begin(), entry.edges.end());
            m_touchedNodes.insert(entry.connectedNodes.begin(), entry.connectedNodes.end());
        }
        if (m_edgeBlacklist)
            m_catalystInUse = catalyst;
    }
    if (m_catalystInUse) {
        m_tolerance = m_catalystInUse->GetTolerance();
        return;
    }
    wchar_t message[96];
    std::swprintf(message, 96, L"Ignored catalyst file because its version (%u.%03u) does not match",
                  static_cast<unsigned>(edition), static_cast<unsigned>(update));
    m_monitor.Log(2, message);
}

void CCellLoadBuild::ReadVectorRecord(const uint8_t* data, size_t available)
{
    const CVectorRecord record(data, available, m_ddr);
    record.CheckValidity(m_product, 1, m_monitor, m_settings);
    const uint8_t* name = nullptr;
    if (record.GetRecordNamePointer(name) != iso8211::kStatusValid || !name)
        throw env::CExceptionUser(L"Unable to read data record", L"", kCellLoadUnit, 800);
    const uint32_t rcid = CellLoadRcid(name);
    switch (name[0]) {
    case 110: {
        if (CellLoadHasDepth(record))
            SetVectorByRcid(m_soundings, rcid, new CVector_Sounding(record, m_comf, m_somf));
        else
            SetVectorByRcid(m_isolatedNodes, rcid, new CVector_Point(record, m_comf));
        break;
    }
    case 120: {
        auto* node = new CVector_Point(record, m_comf);
        SetVectorByRcid(m_connectedNodes, rcid, node);
        m_connectedNodePointers.Set(rcid, node);
        break;
    }
    case 130: {
        const CCellBuildPhaseScope edgeTime(ECellBuildPhase::Edges);
        const auto shape = m_lineShapes.find(rcid);
        const EdgeLineKind lineKind = shape == m_lineShapes.end() ? 0 : shape->second;
        bool thinLater = false;
        const vc::CRefPtr<CVector_Edge> edge =
            new CVector_Edge(record, lineKind, m_comf, m_toleranceDistance,
                             [this](uint32_t node) { return m_connectedNodePointers.Find(node); }, m_monitor,
                             m_edgeStatistics, m_settings, m_request.cellName, m_thinEdgesLater ? &thinLater : nullptr);
        if (thinLater)
            m_thinLater.emplace_back().edge = edge;
        if (edge->StartPoint() && edge->EndPoint()) {
            SetVectorByRcid(m_edges, rcid, edge.get());
            m_edgePointers.Set(rcid, edge.get());
        } else {
            CheckCellUpdateResult(m_settings.Action(CCellUpdateLogAndCheckSettings::kEdgeGeometry),
                                  Prefix() + L"Vector " + RecordNameToString(name) +
                                      L" could not be loaded because one of its end nodes is missing.",
                                  L"", m_monitor);
        }
        break;
    }
    default:
        throw env::CExceptionUser(L"Unable to read data record", RecordNameToString(name), kCellLoadUnit, 800);
    }
}

void CCellLoadBuild::ThinLater(SThinLater& entry) const
{
    try {
        entry.edge->ThinLeftPositions(m_toleranceDistance);
        SEdgeStatistics counted;
        entry.edge->CountFinalVertices(counted);
        entry.finalVertices = counted.finalVertices;
    } catch (...) {
        entry.failure = std::current_exception();
    }
}

void CCellLoadBuild::FinishEdgeThinning(size_t otherCount, bool otherOnWorkers,
                                        const std::function<void(size_t)>& other)
{
    // The longest edges first, so that none is left to the end.
    std::vector<SThinLater*> order;
    size_t positions = 0;
    for (SThinLater& entry : m_thinLater) {
        order.push_back(&entry);
        positions += static_cast<size_t>(entry.edge->PositionCount());
    }
    std::stable_sort(order.begin(), order.end(), [](const SThinLater* a, const SThinLater* b) {
        return a->edge->PositionCount() > b->edge->PositionCount();
    });
    // Threads cost more than they save on a few short edges. Each edge takes
    // its own positions there; a failure leaves the build to be thrown away.
    const size_t thin = order.size();
    m_thinUnfinished.store(thin);
    if (thin + otherCount != 0)
        plat::thread::RunOnWorkers(thin + otherCount, positions >= kAreaAheadMinPositions || otherOnWorkers, [&](size_t k) {
            if (k >= thin) {
                other(k - thin);
            } else {
                ThinLater(*order[k]);
                if (m_thinUnfinished.fetch_sub(1) == 1)
                    m_thinUnfinished.notify_all();
            }
        });
    // In record order, as thinning each edge with its record would have.
    for (const SThinLater& entry : m_thinLater) {
        if (entry.failure)
            std::rethrow_exception(entry.failure);
        m_edgeStatistics.finalVertices += entry.finalVertices;
    }
    m_thinLater = {};
}

void CCellLoadBuild::EndVectorPhase()
{
    // The line and area records' inputs read the edges' identities, not
    // their positions: they are read ahead while the edges are thinned,
    // beside the two maps of the identities. The first task after the
    // thinning makes the map an area's inputs read: the area records wait
    // for it (it is handed out before them, so it is always under way).
    ListEdgeRecords();
    std::vector<uint8_t> failed(m_edgeRecords.size(), 0);
    // The extent of the vectors is taken once every edge is thinned, beside
    // the rest (the edges' thinning tasks are handed out before it, so they
    // are all under way when it waits).
    enum : size_t { kEdgeIdsTask, kEdgesByIdTask, kExtentTask, kFirstRecordTask };
    std::atomic<bool> edgeIdsMade{false};
    std::exception_ptr mapFailures[kFirstRecordTask];
    FinishEdgeThinning(
        kFirstRecordTask + m_edgeRecords.size(), m_edgeRecords.size() >= kAreaAheadMinRecords, [&](size_t task) {
            if (task < kFirstRecordTask) {
                try {
                    if (task == kExtentTask) {
                        for (size_t left = m_thinUnfinished.load(); left != 0; left = m_thinUnfinished.load())
                            m_thinUnfinished.wait(left);
                        TakeVectorExtent();
                    } else if (task == kEdgeIdsTask) {
                        m_edgeIds.reserve(m_edges.size());
                        for (const auto& [rcid, edge] : m_edges)
                            m_edgeIds[edge.get()] = rcid;
                    } else {
                        m_edgesById.reserve(m_edges.size());
                        for (const auto& [rcid, edge] : m_edges)
                            m_edgesById[rcid] = edge.get();
                    }
                } catch (...) {
                    mapFailures[task] = std::current_exception();
                }
                if (task == kEdgeIdsTask) {
                    edgeIdsMade.store(true);
                    edgeIdsMade.notify_all();
                }
                return;
            }
            SEdgeRecordAhead& record = m_edgeRecords[task - kFirstRecordTask];
            if (record.area)
                edgeIdsMade.wait(false);
            failed[task - kFirstRecordTask] = ReadEdgeRecordAhead(record) ? 0 : 1;
        });
    for (const std::exception_ptr& failure : mapFailures)
        if (failure)
            std::rethrow_exception(failure);
    // The first record that does not read ends the forecast there.
    m_edgeRecords.resize(static_cast<size_t>(std::find(failed.begin(), failed.end(), uint8_t{1}) - failed.begin()));

    if (m_edgeBlacklist) {
        std::map<const CVector_Point*, uint32_t> nodeIds;
        for (const auto& [rcid, node] : m_connectedNodes)
            nodeIds[node.get()] = rcid;
        for (const auto& [rcid, edge] : m_edges) {
            const auto start = nodeIds.find(edge->StartPoint());
            const auto end = nodeIds.find(edge->EndPoint());
            if (start == nodeIds.end() || end == nodeIds.end()) {
                m_monitor.Log(2, L"Failed to find an expected VC when building catalyst blacklist");
                continue;
            }
            if (m_touchedNodes.count(start->second) || m_touchedNodes.count(end->second))
                m_edgeBlacklist->insert(rcid);
        }
    }

    m_spans = ComputeSubCellSpans(m_workingScale, m_vectorExtent);
    if (m_spans.widened && m_settings.m_logTechnical)
        m_monitor.Log(2, Prefix() + L"Cell (" +
                             DescribeProductAndUsage(SProductAndUsage::FromValue(m_header.productAndUsage)) +
                             L") limited to fewer sub-cells");
    StartAreaBuildAhead();
}

void CCellLoadBuild::TakeVectorExtent()
{
    for (const auto& [rcid, node] : m_isolatedNodes)
        if (node->Position().lat != pvc::GeoUndefined && node->Position().lon != pvc::GeoUndefined)
            m_vectorExtent = m_vectorExtent.IsEmpty() ? pvc::CGeoRect::FromPos(node->Position())
                                                      : m_vectorExtent.UnionPos(node->Position());
    auto addRect = [this](const pvc::CGeoRect& rect) {
        if (!rect.IsEmpty())
            m_vectorExtent = m_vectorExtent.IsEmpty() ? rect : m_vectorExtent.Union(rect);
    };
    for (const auto& [rcid, edge] : m_edges)
        addRect(edge->BoundingRect());
    for (const auto& [rcid, sounding] : m_soundings)
        addRect(sounding->BoundingRect());
}

SAreaBuildSettings CCellLoadBuild::AreaSettings() const
{
    SAreaBuildSettings settings;
    settings.retry = m_tolerance > 0;
    settings.lonSpacing = m_spans.lonSpan;
    settings.latSpacing = m_spans.latSpan;
    settings.logger = &m_monitor;
    settings.cancel = m_request.cancel;
    return settings;
}

void CCellLoadBuild::ListEdgeRecords()
{
    if (plat::thread::WorkerThreadCount() < 2)
        return;
    // Only a forecast: the record pass checks each job against what the
    // feature really builds. A record that does not read ends it, leaving no
    // steps on this thread's trail; the record pass reports it where it
    // meets it. Every record walked is taken for a feature record: room for
    // them all.
    std::vector<std::pair<size_t, bool>> found; // position, area
    size_t records = 0;
    const size_t length = m_request.length;
    env::CContextTrail& trail = env::ThreadContextTrail();
    const size_t trailLength = trail.size();
    try {
        for (size_t position = m_position; position < length;) {
            const CFeatureRecord record(m_request.image + position, length - position, m_ddr);
            uint32_t recordLength = 0;
            if (!record.GetRecordLength(recordLength) || recordLength == 0 || recordLength > length - position)
                break;
            const int kind = record.GetGeometryKind();
            if (kind == 2 || kind == 3)
                found.emplace_back(position, kind == 3);
            ++records;
            position += recordLength;
        }
    } catch (...) {
        trail.resize(std::min(trail.size(), trailLength));
    }
    m_features.reserve(records);
    m_featureHolding.reserve(records);
    m_edgeRecords.resize(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        m_edgeRecords[i].position = found[i].first;
        m_edgeRecords[i].area = found[i].second;
    }
    m_nextEdgeRecord = 0;
}

bool CCellLoadBuild::ReadEdgeRecordAhead(SEdgeRecordAhead& ahead) const
{
    // A failure leaves no steps on this thread's trail: the record pass
    // records its own.
    env::CContextTrail& trail = env::ThreadContextTrail();
    const size_t trailLength = trail.size();
    try {
        const CFeatureRecord record(m_request.image + ahead.position, m_request.length - ahead.position, m_ddr);
        ahead.inputs = std::make_unique<SEdgeRecordInputs>();
        if (ahead.area)
            ReadAreaRecordInputs(record, m_findEdge, m_edgeIds, *ahead.inputs);
        else
            ReadFeatureEdgePointers(record, m_findEdge, ahead.inputs->edges, ahead.inputs->flags);
        return true;
    } catch (...) {
        trail.resize(std::min(trail.size(), trailLength));
        return false;
    }
}

void CCellLoadBuild::StartAreaBuildAhead()
{
    const unsigned threads = plat::thread::WorkerThreadCount();
    if (threads < 2)
        return;
    std::vector<SEdgeRecordAhead>& records = m_edgeRecords;
    const auto hasKey = [&](size_t i) { return records[i].area && !records[i].inputs->edges.empty(); };
    // The areas sorted by their keys, those of one key in record order:
    // each after the first of its key takes that one's index. The keys stay
    // in the records while they are compared.
    std::vector<size_t> byKey;
    for (size_t i = 0; i < records.size(); ++i)
        if (hasKey(i))
            byKey.push_back(i);
    const auto keyLess = [&](size_t a, size_t b) {
        return AreaEdgeKeyLess()(records[a].inputs->key, records[b].inputs->key);
    };
    std::stable_sort(byKey.begin(), byKey.end(), keyLess);
    for (size_t k = 1, first = 0; k < byKey.size(); ++k) {
        if (keyLess(byKey[first], byKey[k]))
            first = k;
        else
            records[byKey[k]].keyFirst = byKey[first];
    }
    std::vector<size_t> jobRecords;
    size_t positions = 0; // counted up to the least worth the threads
    for (size_t i = 0; i < records.size(); ++i) {
        if (!hasKey(i) || records[i].keyFirst != SIZE_MAX)
            continue;
        const SEdgeRecordInputs& inputs = *records[i].inputs;
        if (AreaUsesCatalyst(m_catalystInUse.get(), m_edgeBlacklist ? &*m_edgeBlacklist : nullptr, inputs.key))
            continue;
        for (size_t e = 0; e < inputs.edges.size() && positions < kAreaAheadMinPositions; ++e)
            positions += static_cast<size_t>(inputs.edges[e]->PositionCount());
        jobRecords.push_back(i);
    }
    // Threads cost more than they save on a few small areas.
    if (jobRecords.size() < 2 || positions < kAreaAheadMinPositions)
        return;
    // The jobs are made on the workers too (thousands of them, each several
    // allocations), before the area workers are reserved; a failure is
    // thrown here, the first in record order.
    std::vector<std::unique_ptr<CAreaBuildJob>> jobs(jobRecords.size());
    const std::exception_ptr failure =
        plat::thread::RunOnWorkersCatching(jobRecords.size(), jobRecords.size() >= kAreaAheadMinRecords, [&](size_t j) {
            const SEdgeRecordAhead& record = records[jobRecords[j]];
            SAreaBuildSettings settings = AreaSettings();
            const SEdgeRecordInputs& inputs = *record.inputs;
            settings.description = inputs.description;
            jobs[j] = std::make_unique<CAreaBuildJob>(std::vector<vc::CEdge*>(inputs.edges.begin(), inputs.edges.end()),
                                                      inputs.flags, settings);
            jobs[j]->SetReadBefore(record.position - m_position);
            if (m_newCatalyst)
                jobs[j]->SetCatalystIds(&m_edgeIds);
        });
    if (failure)
        std::rethrow_exception(failure);
    auto workers = std::make_unique<plat::thread::CWorkerReservation>(threads - 1);
    if (workers->Count() == 0)
        return; // other cells hold every worker: build in place
    for (size_t j = 0; j < jobs.size(); ++j)
        m_edgeRecords[jobRecords[j]].job = jobs[j].get();
    m_areaWorkers = std::move(workers);
    m_areaAhead = std::make_unique<CAreaBuildAhead>(std::move(jobs), m_areaWorkers->Count() + 1, m_request.cancel,
                                                     m_areaWorkers.get());
}

CCellLoadBuild::SEdgeRecordAhead* CCellLoadBuild::EdgeRecordAhead()
{
    while (m_nextEdgeRecord < m_edgeRecords.size() && m_edgeRecords[m_nextEdgeRecord].position < m_position)
        ++m_nextEdgeRecord;
    if (m_nextEdgeRecord < m_edgeRecords.size() && m_edgeRecords[m_nextEdgeRecord].position == m_position)
        return &m_edgeRecords[m_nextEdgeRecord];
    return nullptr;
}

qvx::CLogger& CCellLoadBuild::PassLog()
{
    if (m_ringsLater.empty())
        return m_monitor;
    return m_ringsLaterLog;
}

bool CCellLoadBuild::NeedsRingsTaken(const SFeatureRecordFields* fields, int kind)
{
    if (!fields)
        return true;
    if (m_ringsLaterNames.Contains(MakeLongName(fields->foid)))
        return true;
    if (fields->slaveField)
        for (const LongName name : fields->slaveNames)
            if (m_ringsLaterNames.Contains(name))
                return true;
    if (kind != 3)
        return false;
    // An area of the edge key of one of them comes later too (see
    // ReadFeatureRecord); one whose key is not known reads its own.
    const SEdgeRecordAhead* edges = EdgeRecordAhead();
    return !edges || !edges->area || !edges->inputs;
}

void CCellLoadBuild::TakeRingsLater()
{
    const CCellBuildPhaseScope areaTime(ECellBuildPhase::Areas);
    // Taken out first: after a failure none is taken again.
    std::vector<SRingsLater> areas;
    areas.swap(m_ringsLater);
    m_ringsLaterNames.Clear();
    for (SRingsLater& later : areas)
        later.edges->ringsLater = false;
    for (size_t i = 0; i < areas.size(); ++i) {
        const SRingsLater& later = areas[i];
        SFeatureBuildContext context;
        SetAreaContext(context, later.edges, m_monitor);
        later.area->TakeRings(context);
        const CFeatureRecord record(m_request.image + later.position, m_request.length - later.position, m_ddr);
        int code = 0;
        const bool keep = KeepArea(*later.area, code);
        EndFeatureRecord(record, later.area, keep, code, m_monitor);
        m_ringsLaterLog.PassOn(m_monitor, later.messagesAfter,
                               i + 1 < areas.size() ? areas[i + 1].messagesAfter : SIZE_MAX);
    }
    m_ringsLaterLog.Clear();
    // The room is kept for those to come.
    areas.clear();
    m_ringsLater.swap(areas);
}

void CCellLoadBuild::DropRingsLater()
{
    for (SRingsLater& later : m_ringsLater)
        later.edges->ringsLater = false;
    m_ringsLater.clear();
    m_ringsLaterNames.Clear();
    m_ringsLaterLog.PassOn(m_monitor);
    m_ringsLaterLog.Clear();
}

void CCellLoadBuild::FailAfterRingsLater(std::exception_ptr failure, size_t trailLength)
{
    env::CContextTrail& trail = env::ThreadContextTrail();
    env::CContextTrail steps;
    if (trail.size() > trailLength) {
        steps.assign(std::make_move_iterator(trail.begin() + static_cast<std::ptrdiff_t>(trailLength)),
                     std::make_move_iterator(trail.end()));
        trail.resize(trailLength);
    }
    TakeRingsLater();
    trail.insert(trail.end(), std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));
    std::rethrow_exception(failure);
}

void CCellLoadBuild::SetAreaContext(SFeatureBuildContext& context, SEdgeRecordAhead* edges, qvx::CLogger& log)
{
    context.edges = &m_edges;
    context.findEdge = &m_findEdge;
    context.edgeIds = &m_edgeIds;
    context.edgesById = &m_edgesById;
    context.areaGeometry = &m_areaGeometry;
    context.catalyst = m_catalystInUse.get();
    context.edgeBlacklist = m_edgeBlacklist ? &*m_edgeBlacklist : nullptr;
    context.newCatalyst = m_newCatalyst.get();
    context.areaSettings = AreaSettings();
    context.areaSettings.logger = &log;
    if (edges) {
        context.edgeInputs = edges->inputs.get();
        context.areaJob = edges->job;
    }
}

bool CCellLoadBuild::KeepArea(const CFeature_Area& area, int& code) const
{
    const bool keep = !area.Rings()->Faces().empty();
    // Only rings that were built can have been spoilt by the tolerance; an
    // area without edges has nothing to retry.
    if (!keep && area.HasRings() && m_newCatalyst && m_tolerance != 0)
        throw CExceptionToleranceTooLarge();
    code = keep ? 0 : 3;
    return keep;
}

void CCellLoadBuild::ReadFeatureRecord(const uint8_t* data, size_t available)
{
    const CFeatureRecord record(data, available, m_ddr);
    record.CheckValidity(m_product, 1, PassLog(), m_settings);
    const int kind = record.GetGeometryKind();
    // Behind areas whose rings come later, the record's fields tell whether
    // it reads what they leave to do; read once, they go to the feature. A
    // record whose fields do not read takes the rings first and meets its
    // failure in its place, with no steps of this read on the trail.
    std::optional<SFeatureRecordFields> fields;
    if (!m_ringsLater.empty()) {
        env::CContextTrail& trail = env::ThreadContextTrail();
        const size_t trailLength = trail.size();
        try {
            fields = SFeatureRecordFields::Read(record);
        } catch (...) {
            trail.resize(std::min(trail.size(), trailLength));
        }
        if (NeedsRingsTaken(fields ? &*fields : nullptr, kind))
            TakeRingsLater();
    }
    qvx::CLogger& log = PassLog();

    // Every feature made is held until the end of the build, kept or not.
    auto Hold = [this](CFeature* made) {
        if (made)
            m_featureHolding.emplace_back(made);
        return made;
    };
    SFeatureBuildContext context;
    context.record = &record;
    context.features = &m_features;
    if (fields)
        context.fields = &*fields;
    int code = 0;
    CFeature* feature = nullptr;
    bool keep = false;
    switch (kind) {
    case 0:
        feature = Hold(m_cell.NewFeatureNoGeo(context));
        keep = feature != nullptr;
        break;
    case 1: {
        context.isolatedNodes = &m_isolatedNodes;
        context.connectedNodes = &m_connectedNodes;
        feature = Hold(m_cell.NewFeaturePoint(context));
        keep = feature && static_cast<CFeature_Point*>(feature)->HasPoint();
        code = feature && !keep ? 1 : 0;
        break;
    }
    case 2: {
        context.edges = &m_edges;
        context.findEdge = &m_findEdge;
        if (SEdgeRecordAhead* ahead = EdgeRecordAhead())
            context.edgeInputs = ahead->inputs.get();
        feature = Hold(m_cell.NewFeatureLine(context));
        if (feature) {
            CFeature_Line::CEdgeIterator edges(*static_cast<CFeature_Line*>(feature), true,
                                               pvc::CGeoRect::WholeWorld());
            keep = edges.Next();
            code = keep ? 0 : 2;
        }
        break;
    }
    case 3: {
        const CCellBuildPhaseScope areaTime(ECellBuildPhase::Areas);
        SEdgeRecordAhead* const edges = EdgeRecordAhead();
        SetAreaContext(context, edges, log);
        // A job still being built: the pass reads on, the rings are taken
        // in their turn later (see TakeRingsLater); so are those of an area
        // of the same edge key, which shares them.
        context.ringsLater =
            edges && edges->inputs &&
            ((edges->job && !edges->job->Built()) ||
             (edges->keyFirst != SIZE_MAX && m_edgeRecords[edges->keyFirst].ringsLater));
        feature = Hold(m_cell.NewFeatureArea(context));
        if (feature && context.ringsLater) {
            if (m_ringsLater.empty()) {
                if (m_ringsLater.capacity() == 0) {
                    // Room for every area record read ahead: the names'
                    // table does not grow, the entries do not move.
                    m_ringsLater.reserve(m_edgeRecords.size());
                    m_ringsLaterNames = CLongNameSet(m_edgeRecords.size());
                }
                m_ringsLaterLog.Clear(); // what a failure left
            }
            SRingsLater& later = m_ringsLater.emplace_back();
            later.area = static_cast<CFeature_Area*>(feature);
            later.edges = edges;
            later.position = m_position;
            later.messagesAfter = m_ringsLaterLog.Messages().size();
            edges->ringsLater = true;
            m_ringsLaterNames.Insert(MakeLongName(feature->Foid()));
            return;
        }
        if (feature)
            keep = KeepArea(*static_cast<CFeature_Area*>(feature), code);
        break;
    }
    case 4:
        context.soundings = &m_soundings;
        feature = Hold(m_cell.NewFeatureSounding(context));
        keep = feature != nullptr;
        break;
    default:
        throw env::CExceptionUser(L"Unable to read data record", CellLoadRecordName(record), kCellLoadUnit, 936);
    }
    EndFeatureRecord(record, feature, keep, code, log);
}

void CCellLoadBuild::EndFeatureRecord(const CFeatureRecord& record, CFeature* feature, bool keep, int code,
                                      qvx::CLogger& log)
{
    // The FOID as messages give it: only a message needs it.
    const auto foidText = [&record] {
        const uint8_t* foid = nullptr;
        return record.GetFoid(foid) == iso8211::kStatusValid && foid ? FoidToString(foid) : FoidToString(0, 0, 0);
    };
    if (!keep) {
        std::wstring message = Prefix() + L"Feature " + CellLoadRecordName(record) + L" (" + foidText() + L")" +
                               L" could not be loaded as part of this dataset";
        message += code != 0 ? L" because it does not have any geometry (code " + std::to_wstring(code) + L")."
                             : std::wstring(L".");
        CheckCellUpdateResult(m_settings.Action(CCellUpdateLogAndCheckSettings::kFeatureGeometry), message, L"",
                              log);
        return;
    }
    const LongName name = MakeLongName(feature->Foid());
    if (m_settings.m_logTechnical && m_features.count(name) != 0)
        log.Log(2, Prefix() + L"More than one feature in this cell has FeatureIdentifier " + foidText() + L".");
    m_features.emplace(name, feature);
}

void CCellLoadBuild::FreeBeside(std::unique_ptr<SRecordPassLeftovers> leftovers)
{
    if (m_leftoverFreeing)
        m_leftoverFreeing->Join(); // one at a time
    m_leftovers.reset();
    m_leftoverFreeing.reset();
    m_leftoverWorker.reset();
    auto worker = std::make_unique<plat::thread::CWorkerReservation>(1);
    if (worker->Count() == 0)
        return; // every worker is taken: freed here
    m_leftovers = std::move(leftovers);
    m_leftoverWorker = std::move(worker);
    m_leftoverFreeing = std::make_unique<plat::thread::CWorkerGroup>([this] {
        m_leftovers.reset();
        m_leftoverWorker->ReturnOne();
    });
    m_leftoverFreeing->Start(1);
}

void CCellLoadBuild::PruneVectors(SPruning& pruning)
{
    pruning.pruned = true;
    const auto prune = [&](size_t kind, const auto& work) {
        try {
            work(&pruning.kept[kind]);
        } catch (...) {
            pruning.failures[kind] = std::current_exception();
        }
    };
    prune(SPruning::kIsolatedNodes, [&](CKeptLog* kept) {
        PruneUnreferencedVectors(m_isolatedNodes, L"VI", m_request.prefix, kept);
        m_isolatedNodes.clear();
    });
    prune(SPruning::kEdgesAndNodes, [&](CKeptLog* kept) {
        PruneUnreferencedVectors(m_edges, L"VE", m_request.prefix, kept);
        PruneUnreferencedVectors(m_connectedNodes, L"VC", m_request.prefix, kept);
        m_edges.clear();
        m_connectedNodes.clear();
    });
    prune(SPruning::kSoundings, [&](CKeptLog* kept) {
        PruneUnreferencedVectors(m_soundings, L"VS", m_request.prefix, kept);
        m_soundings.clear();
    });
}

void CCellLoadBuild::FinishTakingFeatures()
{
    if (!m_pruning)
        return;
    const std::unique_ptr<SPruning> pruning = std::move(m_pruning);
    // Not begun on the worker, or not started: here.
    const bool here = pruning->group ? pruning->group->Join() != 0 : !pruning->pruned;
    if (here)
        PruneVectors(*pruning);
    for (size_t kind = 0; kind < SPruning::kKinds; ++kind) {
        pruning->kept[kind].PassOn(m_monitor);
        if (pruning->failures[kind])
            std::rethrow_exception(pruning->failures[kind]);
    }
}

// The features as TakeFeatures takes them: sorted by long name, each with
// how it was taken, its extent and what the spatial index reads of it.
struct CCellLoadBuild::STakenFeatures {
    enum : uint8_t { kNotTaken, kDiscrete, kSlave };
    std::vector<std::pair<LongName, CFeature*>> ordered;
    std::vector<uint8_t> taken;
    std::vector<pvc::CGeoRect> rects;
    std::vector<SIndexedFeature> read;
    std::vector<uint8_t> readFailed;
};

void CCellLoadBuild::TakeFeatures(std::vector<CFeature*>& discrete, std::vector<CFeature*>& slaves,
                                  pvc::CGeoRect& extent, std::vector<SIndexedFeature>& indexed,
                                  std::vector<uint8_t>& unread)
{
    // Sorting the features, then taking them in parts of the sorted list (a
    // feature's own count and geometry only: each is taken by one task),
    // the parts waiting for the sort, which is handed out first. Then the
    // prunes of the vectors no feature holds go on a worker of the budget
    // beside what the caller does next (a pruned edge releases its
    // connected nodes, so edges go before connected nodes; the others
    // release only the map's references to vectors features hold, which
    // nothing else counts meanwhile): they start once the holding list is
    // gone, whose features that were not kept release their vectors here.
    // Their messages are kept and logged when they are finished, in the
    // order of the kinds; without a free worker they run here. Freeing the
    // lookups and what was read ahead, which hold no references, goes
    // beside the rest of the build.
    FreeRecordPassLeftovers();

    // A part stops at its first failure: the first failing part's is the
    // first in the sorted order.
    STakenFeatures features;
    std::exception_ptr sortFailure;
    std::atomic<bool> sorted{false};
    // Every feature sorted is held: parts past the sorted ones take none.
    // Once every part is taken without a failure, the holding list's
    // references to the features taken go in parts of the list beside each
    // other (each feature is held once by the list, so none goes; nothing
    // else counts them meanwhile); those not kept go with the list after,
    // here.
    const size_t featureParts = (m_featureHolding.size() + kTakeFeaturesPart - 1) / kTakeFeaturesPart;
    std::vector<std::exception_ptr> partFailures(featureParts);
    std::atomic<size_t> partsTaken{0};
    std::atomic<bool> takeFailed{false};
    const auto takePart = [&](size_t part) {
        const size_t end = std::min(features.ordered.size(), (part + 1) * kTakeFeaturesPart);
        try {
            for (size_t i = part * kTakeFeaturesPart; i < end; ++i)
                TakeFeature(features, i);
        } catch (...) {
            partFailures[part] = std::current_exception();
            takeFailed.store(true);
        }
    };
    plat::thread::RunOnWorkers(1 + 2 * featureParts, true, [&](size_t task) {
        if (task > featureParts) {
            for (size_t seen = partsTaken.load(); seen < featureParts; seen = partsTaken.load())
                partsTaken.wait(seen);
            if (sortFailure || takeFailed.load())
                return;
            ReleaseHoldingOfTaken(task - featureParts - 1);
            return;
        }
        if (task > 0) {
            sorted.wait(false);
            if (!sortFailure)
                takePart(task - 1);
            if (partsTaken.fetch_add(1) + 1 == featureParts)
                partsTaken.notify_all();
            return;
        }
        try {
            SortFeaturesToTake(features);
        } catch (...) {
            sortFailure = std::current_exception();
        }
        sorted.store(true);
        sorted.notify_all();
    });
    std::exception_ptr failure = sortFailure;
    for (size_t part = 0; part < featureParts && !failure; ++part)
        failure = partFailures[part];
    if (failure)
        FailTakingFeatures(features, failure);
    HandOverTakenFeatures(features, discrete, slaves, extent, indexed, unread);
    m_features.clear();
    m_featureHolding.clear();
    StartPruning();
}

void CCellLoadBuild::FreeRecordPassLeftovers()
{
    auto leftovers = std::make_unique<SRecordPassLeftovers>();
    leftovers->edgeIds = std::move(m_edgeIds);
    leftovers->edgesById = std::move(m_edgesById);
    leftovers->areaGeometry = std::move(m_areaGeometry);
    leftovers->nodePointers = std::move(m_connectedNodePointers);
    leftovers->edgePointers = std::move(m_edgePointers);
    leftovers->edgeRecords = std::move(m_edgeRecords);
    leftovers->areaJobs = std::move(m_areaJobs);
    m_edgeIds.clear();
    m_edgesById.clear();
    m_areaGeometry.clear();
    m_connectedNodePointers.Clear();
    m_edgePointers.Clear();
    m_edgeRecords.clear();
    m_areaJobs.clear();
    FreeBeside(std::move(leftovers));
}

// Long names in the order of their eight bytes read as one signed
// little-endian number: FIDS decides first, as a signed value.
void CCellLoadBuild::SortFeaturesToTake(STakenFeatures& features) const
{
    features.ordered = m_features.Ordered();
    const size_t count = features.ordered.size();
    features.taken.assign(count, STakenFeatures::kNotTaken);
    features.rects.assign(count, pvc::CGeoRect());
    features.read.assign(count, SIndexedFeature{});
    features.readFailed.assign(count, 0);
}

// Each feature is taken with a reference: discrete when the holding list's
// was its only one, else a slave; with its extent unless it is a
// no-coverage feature; a discrete one with what the spatial index reads of
// it, unless reading that fails (the index reads it again in its turn).
void CCellLoadBuild::TakeFeature(STakenFeatures& features, size_t i)
{
    CFeature* const feature = features.ordered[i].second;
    feature->AddRef();
    features.taken[i] = feature->RefCount() == 2 ? STakenFeatures::kDiscrete : STakenFeatures::kSlave;
    if (!feature->IsNoCoverage())
        features.rects[i] = GetFeatureGeometryExtent(*feature);
    if (features.taken[i] == STakenFeatures::kDiscrete) {
        try {
            features.read[i] = SIndexedFeature{CFeatureSpatialIndex::GetFeatureExtent(*feature),
                                               CFeatureSpatialIndex::GetLightFlags(*feature)};
        } catch (...) {
            features.readFailed[i] = 1;
        }
    }
}

// The holding list's references to the taken features of one part of the
// list.
void CCellLoadBuild::ReleaseHoldingOfTaken(size_t part)
{
    const size_t end = std::min(m_featureHolding.size(), (part + 1) * kTakeFeaturesPart);
    for (size_t i = part * kTakeFeaturesPart; i < end; ++i)
        if (m_featureHolding[i] && m_featureHolding[i]->RefCount() > 1)
            m_featureHolding[i] = nullptr;
}

// The prunes' messages and failures come first, as one thread would have
// met them; the features keep only the holding list's references: those
// taken after the first failure too.
void CCellLoadBuild::FailTakingFeatures(STakenFeatures& features, std::exception_ptr failure)
{
    const auto release = [&] {
        for (size_t i = 0; i < features.taken.size(); ++i)
            if (features.taken[i] != STakenFeatures::kNotTaken)
                features.ordered[i].second->Release();
    };
    m_pruning = std::make_unique<SPruning>();
    try {
        FinishTakingFeatures();
    } catch (...) {
        release();
        throw;
    }
    release();
    std::rethrow_exception(failure);
}

void CCellLoadBuild::HandOverTakenFeatures(const STakenFeatures& features, std::vector<CFeature*>& discrete,
                                           std::vector<CFeature*>& slaves, pvc::CGeoRect& extent,
                                           std::vector<SIndexedFeature>& indexed, std::vector<uint8_t>& unread)
{
    for (size_t i = 0; i < features.ordered.size(); ++i) {
        if (features.taken[i] == STakenFeatures::kDiscrete) {
            discrete.push_back(features.ordered[i].second);
            indexed.push_back(features.read[i]);
            unread.push_back(features.readFailed[i]);
        } else {
            slaves.push_back(features.ordered[i].second);
        }
        if (!features.rects[i].IsEmpty())
            extent = extent.IsEmpty() ? features.rects[i] : extent.Union(features.rects[i]);
    }
}

void CCellLoadBuild::StartPruning()
{
    m_pruning = std::make_unique<SPruning>();
    m_pruning->worker = std::make_unique<plat::thread::CWorkerReservation>(1);
    if (m_pruning->worker->Count() == 0) {
        PruneVectors(*m_pruning);
    } else {
        m_pruning->group = std::make_unique<plat::thread::CWorkerGroup>([this, pruning = m_pruning.get()] {
            PruneVectors(*pruning);
            pruning->worker->ReturnOne();
        });
        m_pruning->group->Start(1);
    }
}

} // namespace s57
