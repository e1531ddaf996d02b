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
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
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
    // What the record pass takes from a record decoded ahead instead of
    // decoding it in place: a feature's attribute block and fields, an edge's record
    // data, a node or sounding made from its record (no reference held yet), and whether
    // the record's validity check as a vector or feature record passed
    // without a message (the record pass then skips it).
    // Decoding reads the record alone, so it runs on several threads; a
    // record that fails to decode or check is left to the record pass, which
    // meets the failure or message in its place.
    enum : uint8_t { kNotChecked, kCheckedVector, kCheckedFeature };
    struct SRecordAhead {
        size_t position = 0;
        uint8_t checked = kNotChecked;
        int8_t geometryKind = -1; // of a feature record; -1: not known
        std::optional<CAttributeBlock> attributes;
        std::optional<SFeatureRecordFields> fields; // of a feature record
        std::unique_ptr<SEdgeRecordData> edge;
        // The edge made of it (its attributes and positions taken), to be
        // finished by the record pass.
        std::unique_ptr<CVector_Edge> edgeObject;
        std::unique_ptr<CVector_Point> node; // of a connected or isolated node record
        std::unique_ptr<CVector_Sounding> sounding; // of an isolated node record with depths
        const uint8_t* name = nullptr;       // of a vector record: its record name, in the image
    };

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
        std::unique_ptr<std::unique_ptr<SRecordAhead[]>[]> aheadRecords;
        std::vector<size_t> aheadPositions;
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
    void ReadVectorRecord(const uint8_t* data, size_t available, SRecordAhead* ahead);
    // The length of the record at m_position when it was decoded ahead as a
    // vector record that passed its check (its tag is then VRID); 0 when
    // the record pass reads them from the record.
    size_t CheckedVectorRecordLength(const SRecordAhead& ahead) const;
    // Fetches into the cache what the record pass will read of the vector
    // records decoded ahead a few records on.
    void PrefetchVectorRecordsAhead() const;
    // The record at that index of m_aheadPositions decoded ahead, when its
    // chunk is decoded.
    const SRecordAhead* DecodedAhead(size_t index) const;
    void EndVectorPhase();
    // The extent of the isolated nodes, edges and soundings, in that order.
    void TakeVectorExtent();
    // Thins the edges left unthinned by the vector records, on several
    // threads, before anything reads their positions; other(i) for each i
    // below otherCount runs among them (on the workers only when thinning
    // or otherOnWorkers asks for them). A failure of thinning is thrown in
    // record order.
    void FinishEdgeThinning(size_t otherCount, bool otherOnWorkers, const std::function<void(size_t)>& other);
    // A decoder with no chunk left: thins edges as the record pass leaves
    // them, until stopped; then gives its place in the budget back.
    void ThinEdgesAhead();
    // A decoder between chunks: thins up to limit edges the record pass has
    // left, without waiting for more (nothing once thinning ahead stopped).
    void ThinWaitingEdges(size_t limit);
    // Takes the next edge the record pass has left, if any, and thins it.
    bool ThinNextWaiting();
    // Stops the decoders thinning edges and waits until none is at it.
    void StopThinningAhead();
    void ThinLater(SThinLater& entry) const;
    // Appends an edge to thin later, waking a decoder when enough wait.
    void AppendThinLater(const vc::CRefPtr<CVector_Edge>& edge);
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
    void ReadFeatureRecord(const uint8_t* data, size_t available, SRecordAhead* ahead);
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
    // Whether the feature of the record at m_position reads what the areas
    // whose rings come later leave to do: a slave or a name of theirs in the
    // feature map, the rings of their edge key.
    bool NeedsRingsTaken(const SRecordAhead* ahead, int kind);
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

    // Starts decoding every record after the data set records ahead, when
    // the build has more than one thread: workers from the budget take
    // chunks of records in order while the record pass reads them; the
    // record pass decodes a chunk no worker has started itself.
    void DecodeRecordsAhead();
    void DecodeChunkAhead(size_t chunk);
    void DecodeRecordAhead(SRecordAhead& ahead) const;
    // Stops the workers (a chunk being decoded stops at its next record) and
    // waits for them.
    void StopDecodingAhead();
    // The record at m_position decoded ahead, or none.
    SRecordAhead* RecordAhead();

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
    // The edges left unthinned by their records, in record order: the
    // record pass appends one (m_thinCount of m_thinCapacity, the count
    // published in m_thinPublished) without a lock; decoders that find no
    // chunk left claim them from m_thinNext on while the record pass reads
    // on; FinishEdgeThinning stops them and thins the rest. The entries stay
    // in place: the record pass stops the decoders before it moves them.
    std::unique_ptr<SThinLater[]> m_thinEntries;
    size_t m_thinCapacity = 0;
    size_t m_thinCount = 0; // record pass only
    // The count the record pass publishes for every edge and the next one
    // the decoders claim, each on a cache line of its own.
    alignas(64) std::atomic<size_t> m_thinPublished{0};
    alignas(64) std::atomic<size_t> m_thinNext{0};
    alignas(64) std::atomic<size_t> m_thinWaiting{0}; // decoders waiting for edges
    std::atomic<bool> m_thinWaking{false}; // one of them is being woken
    std::atomic<bool> m_thinStop{false};
    // Edges FinishEdgeThinning has yet to finish thinning.
    std::atomic<size_t> m_thinUnfinished{0};
    size_t m_thinDecoders = 0; // decoders thinning or waiting; guarded by m_thinMutex
    std::mutex m_thinMutex;
    std::condition_variable m_thinWake; // edges to thin, or stop
    std::condition_variable m_thinIdle; // the last decoder has stopped thinning
    // The records after the data set records by position, and what was
    // decoded ahead of each, by chunk: a chunk's entries exist once its
    // decoding has started.
    std::vector<size_t> m_aheadPositions;
    std::unique_ptr<std::unique_ptr<SRecordAhead[]>[]> m_aheadRecords;
    size_t m_nextAhead = 0;
    // Each chunk of m_aheadPositions: waiting, being decoded or decoded.
    enum : uint8_t { kChunkWaiting, kChunkDecoding, kChunkDecoded };
    std::unique_ptr<std::atomic<uint8_t>[]> m_aheadChunks;
    // Each decoded chunk's feature records by geometry kind, a bit per
    // record: known, line or area (2 or 3), area; written with the records
    // (the end of the vector phase lists the line and area records from
    // them without reading each record's entry).
    struct SChunkKinds {
        uint64_t known = 0, edges = 0, areas = 0;
    };
    std::unique_ptr<SChunkKinds[]> m_aheadKinds;
    size_t m_aheadChunkCount = 0;
    std::atomic<size_t> m_nextAheadChunk{0};
    std::atomic<size_t> m_passChunk{0}; // the chunk the record pass is at
    std::atomic<bool> m_stopAhead{false};
    std::mutex m_aheadMutex;
    std::condition_variable m_aheadDecoded;
    std::unique_ptr<plat::thread::CWorkerReservation> m_aheadWorkers;
    std::unique_ptr<plat::thread::CWorkerGroup> m_aheadDecoders;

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
