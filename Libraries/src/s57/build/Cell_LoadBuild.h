// The working state of one cell build from a base file's memory image: the
// data set records, the vectors by record identifier, the features by long
// name and what area building shares between features. Internal to the
// Cell_Load units; everything it made is released when it goes, so a build
// that fails or is cancelled leaves nothing alive but what the cell took.
#pragma once

#include "AreaBuildAhead.h"

#include <s57/model/CellCatalyst.h>
#include <s57/model/CellLoadRequest.h>
#include <s57/build/CellLoadSteps.h>
#include <s57/records/CellUpdateLogAndCheckSettings.h>
#include <s57/records/DataSetGeneralInformationRecord.h>
#include <s57/model/Feature.h>
#include <s57/model/FeatureSpatialIndex.h>
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Point.h>
#include <s57/model/Vector_Sounding.h>

#include <iso8211/DataDescriptiveRecord.h>
#include <pvc/DateTime.h>
#include <pvc/Distance.h>
#include <pvc/GeoRect.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qvx {
class CProgressMonitor;
}

namespace s57 {

class CCell;
class CFeatureRecord;
struct SUpdateHistoryEntry;

// The cell-level values read from the DSID and DSPM; a value that does not
// read keeps the cell's default.
struct SCellLoadHeader {
    uint16_t productAndUsage = 0;
    std::optional<pvc::CDateTime> issueDate, updateApplicationDate;
    std::optional<int32_t> edition, update;
    std::optional<uint16_t> agency;
    std::optional<std::wstring> comment;
    std::optional<int32_t> compilationScale;
    std::optional<uint8_t> verticalDatum, soundingDatum, positionalAccuracyUnits, depthUnits, heightUnits;
    std::wstring dataSetName; // DSNM, empty when it does not read
    bool dataSetNameRead = false;
};

// Vectors by RCID, as the record pass looks them up (connected nodes for
// every edge end, edges for every pointer of a line or area record): in a
// table for the small RCIDs cells use (a map looked up for each costs a
// cache miss per level), in a map beyond. Holds no references.
template <class T>
class CRcidTable {
public:
    void Set(uint32_t rcid, T* vector)
    {
        if (rcid >= kTableLimit) {
            m_beyond[rcid] = vector;
            return;
        }
        if (rcid >= m_table.size())
            m_table.resize(std::min<size_t>(std::max<size_t>(rcid + 1, 2 * m_table.size()), kTableLimit), nullptr);
        m_table[rcid] = vector;
    }
    // Null for an RCID not set.
    T* Find(uint32_t rcid) const
    {
        if (rcid < kTableLimit)
            return rcid < m_table.size() ? m_table[rcid] : nullptr;
        const auto it = m_beyond.find(rcid);
        return it == m_beyond.end() ? nullptr : it->second;
    }
    // Null for none too.
    T* Find(const std::optional<uint32_t>& rcid) const { return rcid ? Find(*rcid) : nullptr; }
    void Clear()
    {
        m_table = {};
        m_beyond.clear();
    }

    static constexpr uint32_t kTableLimit = 1u << 18;

private:
    std::vector<T*> m_table;
    std::map<uint32_t, T*> m_beyond;
};

using CConnectedNodeTable = CRcidTable<CVector_Point>;

// A set of long names, in one table of a fixed number of slots: up to half
// of them may be used. A name is never lost; one name (all bits set) is
// always found.
class CLongNameSet {
public:
    explicit CLongNameSet(size_t names = 0);
    void Insert(LongName name);
    bool Contains(LongName name) const;
    void Clear();

private:
    static constexpr LongName kFree = ~LongName{0};
    size_t Slot(LongName name) const;

    std::vector<LongName> m_slots;
    size_t m_count = 0;
    unsigned m_shift = 64;
};

class CCellLoadBuild {
public:
    CCellLoadBuild(CCell& cell, const SCellLoadRequest& request);
    ~CCellLoadBuild();
    CCellLoadBuild(const CCellLoadBuild&) = delete;
    CCellLoadBuild& operator=(const CCellLoadBuild&) = delete;

    // Reads every record. False when the cancel flag stopped the build (the
    // cell must then be discarded).
    bool ReadRecords();
    // Prunes unused vectors and sorts the features into the two arrays (each
    // entry holding one reference); the cell extent of the features kept;
    // what the spatial index reads of each discrete feature, read ahead (see
    // CFeatureSpatialIndex::Build), marked unread where reading it failed.
    // The prunes may go on beside what the caller does next with the
    // features (they touch no feature): FinishTakingFeatures must follow,
    // also when that fails.
    void TakeFeatures(std::vector<CFeature*>& discrete, std::vector<CFeature*>& slaves, pvc::CGeoRect& extent,
                      std::vector<SIndexedFeature>& indexed, std::vector<uint8_t>& unread);
    // Waits for the prunes, logs their messages and throws the first
    // prune's failure, as TakeFeatures would have done before returning.
    void FinishTakingFeatures();

    const SCellLoadHeader& Header() const { return m_header; }
    // The catalyst the cell keeps: the given one when it matched exactly,
    // else the new one when one is being made, else none.
    std::shared_ptr<CCellCatalyst> CellCatalyst() const { return m_cellCatalyst; }
    const SEdgeStatistics& EdgeStatistics() const { return m_edgeStatistics; }
    std::wstring Prefix() const { return m_request.prefix.empty() ? std::wstring() : m_request.prefix + L", "; }

private:
    // A line or area record's edges read ahead (see m_edgeRecords). The
    // inputs are made by the thread that reads them: the list is made on
    // the record pass, small.
    struct SEdgeRecordAhead {
        size_t position = 0;
        bool area = false; // else a line
        std::unique_ptr<SEdgeRecordInputs> inputs;
        CAreaBuildJob* job = nullptr;
        // An area after the first of its edge key with edges: that one's
        // index (it builds the rings this one shares).
        size_t keyFirst = SIZE_MAX;
        bool ringsLater = false; // an area made without its rings, not taken yet
    };

    // What only the record pass reads, left when the features are taken:
    // nothing in it holds a reference or is shared with the cell, so it is
    // freed on a worker beside the rest of the build (see FreeBeside).
    struct SRecordPassLeftovers {
        EdgeIdMap edgeIds;
        EdgeByIdMap edgesById;
        AreaGeometryMap areaGeometry;
        CConnectedNodeTable nodePointers;
        CRcidTable<CVector_Edge> edgePointers;
        std::vector<SEdgeRecordAhead> edgeRecords;
        std::vector<std::unique_ptr<CAreaBuildJob>> areaJobs;
    };

    // An edge left unthinned by its record, with the failure of thinning it.
    struct SThinLater {
        vc::CRefPtr<CVector_Edge> edge;
        std::exception_ptr failure;
        // Counted by whoever thins the edge: the end of the vector records
        // adds them up without reading the edges again.
        int32_t finalVertices = 0;
    };

    void ReadDataSetRecords();
    void ReadLineShapes();
    void SelectCatalyst();
    void ReadVectorRecord(const uint8_t* data, size_t available);
    void EndVectorPhase();
    // The extent of the isolated nodes, edges and soundings, in that order.
    void TakeVectorExtent();
    // Thins the edges left unthinned by the vector records, on several
    // threads, before anything reads their positions; other(i) for each i
    // below otherCount runs among them (on the workers only when thinning
    // or otherOnWorkers asks for them). A failure of thinning is thrown in
    // record order.
    void FinishEdgeThinning(size_t otherCount, bool otherOnWorkers, const std::function<void(size_t)>& other);
    void ThinLater(SThinLater& entry) const;
    // Lists the line and area records in m_edgeRecords, when the build has
    // more than one thread.
    void ListEdgeRecords();
    // Reads one's inputs; false when they do not read.
    bool ReadEdgeRecordAhead(SEdgeRecordAhead& ahead) const;
    // Starts full construction, on other threads, of the areas the feature
    // records will build that way (the first feature of each edge key that
    // does not take its faces from the catalyst), from the inputs read.
    void StartAreaBuildAhead();
    // The line or area record at m_position read ahead, or none.
    SEdgeRecordAhead* EdgeRecordAhead();
    // The settings every area of this cell is built with (no description).
    SAreaBuildSettings AreaSettings() const;
    void ReadFeatureRecord(const uint8_t* data, size_t available);
    // What follows the making of a kept feature or not: the message for one
    // not kept, the map entry of one kept.
    void EndFeatureRecord(const CFeatureRecord& record, CFeature* feature, bool keep, int code, qvx::CLogger& log);
    // Sets what an area feature reads besides its record (edges: its area
    // record read ahead, or none); the area logs to log.
    void SetAreaContext(SFeatureBuildContext& context, SEdgeRecordAhead* edges, qvx::CLogger& log);
    // Whether an area is kept, with the code of the message when it is not;
    // throws when the tolerance spoilt its rings.
    bool KeepArea(const CFeature_Area& area, int& code) const;
    // Where the record pass logs: the messages of the records after an area
    // whose rings come later are kept until they are taken.
    qvx::CLogger& PassLog();
    // Whether the feature of the record at m_position (its fields, none when
    // they do not read) reads what the areas whose rings come later leave to
    // do: a slave or a name of theirs in the feature map, the rings of their
    // edge key.
    bool NeedsRingsTaken(const SFeatureRecordFields* fields, int kind);
    // Takes the rings of the areas left for later in record order, each
    // followed by the end of its record and the messages kept after it.
    void TakeRingsLater();
    // A cancelled pass (by the flag or by the monitor's request) makes none
    // of the areas left for later: they go with the rest of the working
    // state, and what the records after them logged is passed on.
    void DropRingsLater();
    // A failure of a record after an area whose rings come later: the
    // areas' rings are taken first (their failure is thrown first, as in
    // record order), then the record's messages are logged and its failure
    // thrown as it left, with the steps it recorded on the trail.
    [[noreturn]] void FailAfterRingsLater(std::exception_ptr failure, size_t trailLength);
    bool Cancelled() const;
    // Frees the leftovers on a worker of the budget, when one is free, while
    // this thread goes on; else here. The destructor waits for it.
    void FreeBeside(std::unique_ptr<SRecordPassLeftovers> leftovers);

    // TakeFeatures in its phases: the record pass's leftovers freed beside,
    // the features sorted by long name and taken part by part, the holding
    // list's references to them released, the features handed over in
    // order (or released on a failure), the prunes started.
    struct STakenFeatures;
    void FreeRecordPassLeftovers();
    void SortFeaturesToTake(STakenFeatures& features) const;
    static void TakeFeature(STakenFeatures& features, size_t i);
    void ReleaseHoldingOfTaken(size_t part);
    [[noreturn]] void FailTakingFeatures(STakenFeatures& features, std::exception_ptr failure);
    static void HandOverTakenFeatures(const STakenFeatures& features, std::vector<CFeature*>& discrete,
                                      std::vector<CFeature*>& slaves, pvc::CGeoRect& extent,
                                      std::vector<SIndexedFeature>& indexed, std::vector<uint8_t>& unread);
    void StartPruning();

    // The prunes of the vectors no feature holds, by kind in the order
    // their messages are logged (isolated nodes, edges then connected
    // nodes, soundings): each kind's messages kept and its failure.
    struct SPruning {
        enum : size_t { kIsolatedNodes, kEdgesAndNodes, kSoundings, kKinds };
        CKeptLog kept[kKinds];
        std::exception_ptr failures[kKinds];
        std::unique_ptr<plat::thread::CWorkerReservation> worker;
        std::unique_ptr<plat::thread::CWorkerGroup> group;
        bool pruned = false; // without a group: the prunes ran in place
    };
    void PruneVectors(SPruning& pruning);

    CCell& m_cell;
    const SCellLoadRequest& m_request;
    qvx::CProgressMonitor& m_monitor;
    const CCellUpdateLogAndCheckSettings& m_settings;

    iso8211::CDataDescriptiveRecord m_ddr;
    size_t m_position = 0;
    uint8_t m_product = 0;
    uint32_t m_comf = 10000000;
    uint32_t m_somf = 10;
    uint32_t m_workingScale = 1;
    SCellLoadHeader m_header;

    // Features (each held once by the holding list) by long name.
    std::vector<vc::CRefPtr<CFeature>> m_featureHolding;
    FeatureLongNameMap m_features;
    // Vectors by RCID; each map entry holds a reference.
    VectorMap<CVector_Point> m_isolatedNodes;
    VectorMap<CVector_Sounding> m_soundings;
    VectorMap<CVector_Point> m_connectedNodes;
    VectorMap<CVector_Edge> m_edges;
    // What edge building looks up.
    CConnectedNodeTable m_connectedNodePointers;
    // The edges of m_edges, for reading the line and area records' inputs
    // at the end of the vector phase; cleared there.
    CRcidTable<CVector_Edge> m_edgePointers;
    // The features' edge lookup: the table holds the edges the map holds
    // once the vector records are read.
    const std::function<CVector_Edge*(uint32_t)> m_findEdge = [this](uint32_t rcid) {
        return m_edgePointers.Find(rcid);
    };
    EdgeIdMap m_edgeIds;
    EdgeByIdMap m_edgesById;
    AreaGeometryMap m_areaGeometry;
    std::map<uint32_t, int32_t> m_lineShapes;

    std::shared_ptr<CCellCatalyst> m_catalystInUse;
    std::shared_ptr<CCellCatalyst> m_newCatalyst;
    std::shared_ptr<CCellCatalyst> m_cellCatalyst;
    std::set<uint32_t> m_touchedNodes;
    std::optional<std::set<uint32_t>> m_edgeBlacklist;

    double m_tolerance = 0;
    pvc::CDistance m_toleranceDistance;
    SEdgeStatistics m_edgeStatistics;
    SSubCellSpans m_spans;
    pvc::CGeoRect m_vectorExtent;
    bool m_vectorPhase = true;
    bool m_thinEdgesLater = false;
    // The edges left unthinned by their records, in record order, and those
    // FinishEdgeThinning has yet to finish thinning.
    std::vector<SThinLater> m_thinLater;
    std::atomic<size_t> m_thinUnfinished{0};

    // Line and area records read ahead, in record order, with the area
    // built ahead for each (or none); the record pass meets them in turn.
    // Last: the threads reading the edges stop before anything above goes.
    std::vector<SEdgeRecordAhead> m_edgeRecords;
    size_t m_nextEdgeRecord = 0;
    std::unique_ptr<plat::thread::CWorkerReservation> m_areaWorkers;
    std::unique_ptr<CAreaBuildAhead> m_areaAhead;
    // Its jobs once it has stopped, freed with the leftovers.
    std::vector<std::unique_ptr<CAreaBuildJob>> m_areaJobs;
    // Area features met while their job was still being built, made
    // without their rings, and those of the same edge keys: the record pass
    // reads on and takes the rings in record order when it has read every
    // record, or before a record that needs them (see NeedsRingsTaken), or
    // fails. Until then what it logs is kept after the last of them, and
    // what follows the making of each waits with it.
    struct SRingsLater {
        CFeature_Area* area = nullptr; // held by the holding list
        SEdgeRecordAhead* edges = nullptr;
        size_t position = 0;
        size_t messagesAfter = 0; // in m_ringsLaterLog: the first the records after it logged
    };
    std::vector<SRingsLater> m_ringsLater;
    CKeptLog m_ringsLaterLog;
    CLongNameSet m_ringsLaterNames;

    // The leftovers being freed beside (see FreeBeside), the worker doing it.
    std::unique_ptr<SRecordPassLeftovers> m_leftovers;
    std::unique_ptr<plat::thread::CWorkerReservation> m_leftoverWorker;
    std::unique_ptr<plat::thread::CWorkerGroup> m_leftoverFreeing;
    // The prunes TakeFeatures started (see FinishTakingFeatures).
    std::unique_ptr<SPruning> m_pruning;
};

} // namespace s57
