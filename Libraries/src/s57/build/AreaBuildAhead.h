// Full construction of a cell's area features ahead of the record pass, on
// several threads. The record pass reads the features in order as before;
// when an area feature needs full construction and its rings were built
// ahead, the feature takes them (waiting, or building them itself when no
// thread has started yet): the messages logged while building are passed on
// then, in their order, and a failure is thrown then, so the cell, its log
// and its failures are those of building one feature after the other.
//
// Building ahead reads the edges and nodes and writes nothing they own: the
// faces are made (taking the edge references) on the thread of the record
// pass, when the feature takes them or, for a job built by then, while the
// record pass waits for an earlier one. Work that no feature takes is
// dropped (faces made ahead released by the record pass).
#pragma once

#include <s57/model/AreaEdgeKey.h>
#include <s57/model/Vector_Areas.h>

#include "../records/KeptLog.h"

#include <plat/Thread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace s57 {

class CAreaBuildAhead;
class CDataRecord;
class CVector_Edge;

// What a line or area feature reads from its record before building: the
// edges the map has with their flag bytes (see ReadFeatureEdgePointers)
// and, for an area with edges, the description and the edge key. Read once,
// ahead of the record pass, and handed to the feature.
struct SEdgeRecordInputs {
    std::vector<CVector_Edge*> edges;
    std::vector<uint8_t> flags;
    std::wstring description;
    AreaEdgeKey key;
};

// ReadFeatureEdgePointers with the edges found by RCID through findEdge
// (null for none).
void ReadFeatureEdgePointers(const CDataRecord& record, const std::function<CVector_Edge*(uint32_t)>& findEdge,
                             std::vector<CVector_Edge*>& found, std::vector<uint8_t>& flags);

// Reads an area's; throws what MakeAreaEdgeKey throws.
void ReadAreaRecordInputs(const CDataRecord& record, const std::function<CVector_Edge*(uint32_t)>& findEdge,
                          const EdgeIdMap& ids, SEdgeRecordInputs& inputs);

// One area to build: the inputs of a full construction and, once built,
// the rings (faces not yet made), the messages and the failure.
class CAreaBuildJob {
public:
    CAreaBuildJob(std::vector<vc::CEdge*> edges, std::vector<uint8_t> flags, const SAreaBuildSettings& settings);
    CAreaBuildJob(const CAreaBuildJob&) = delete;
    CAreaBuildJob& operator=(const CAreaBuildJob&) = delete;

    // How much reading the record pass does before it meets this job, in
    // bytes of records: with the job's size it decides when the threads
    // start it.
    void SetReadBefore(size_t bytes) { m_readBefore = bytes; }
    // The job finds the rings' catalyst area too (see GetCatalystArea),
    // with these identifiers; they must not change until the work ends.
    void SetCatalystIds(const EdgeIdMap* ids) { m_catalystIds = ids; }

    // The rings of a full construction of exactly these inputs (logger and
    // cancel flag aside): the messages logged while building passed on to
    // the logger given, a failure thrown, the faces made. Null when the
    // inputs differ or the job was given away (the caller then builds
    // itself), or the rings were taken. The edges may be of a class of
    // their own (a feature's CVector_Edge list, without a copy of it).
    template <class Edge>
    CVector_Areas* Take(const std::vector<Edge*>& edges, const std::vector<uint8_t>& flags,
                        const SAreaBuildSettings& settings)
    {
        const bool same = std::equal(edges.begin(), edges.end(), m_edges.begin(), m_edges.end(),
                                     [](const Edge* edge, const vc::CEdge* mine) { return edge == mine; });
        return same ? TakeSameEdges(flags, settings) : nullptr;
    }
    // After Take gave rings: true, with the catalyst area of the rings, when
    // the job found it with these identifiers.
    bool TakeCatalystArea(const EdgeIdMap& ids, std::shared_ptr<SVector_AreasCatalyst>& area);
    // Whether a thread has begun building it.
    bool Started() const { return m_state.load() != kWaiting; }
    // Whether it is built: taking it then waits for nothing.
    bool Built() const { return m_state.load() == kBuilt; }

private:
    friend class CAreaBuildAhead;
    enum : uint8_t { kWaiting, kBuilding, kBuilt };

    void Build(const vc::CPolygon::CancelFlag* cancel);
    // Take once the edges matched.
    CVector_Areas* TakeSameEdges(const std::vector<uint8_t>& flags, const SAreaBuildSettings& settings);

    CAreaBuildAhead* m_owner = nullptr;
    size_t m_index = 0; // in the owner's jobs: record order
    size_t m_positions = 0; // of all edges: the expected work
    size_t m_readBefore = 0;
    std::vector<vc::CEdge*> m_edges;
    std::vector<uint8_t> m_flags;
    SAreaBuildSettings m_settings;
    std::atomic<uint8_t> m_state{kWaiting};
    bool m_taken = false;
    bool m_facesAttached = false; // made by the record pass while it waited for another
    std::unique_ptr<CVector_Areas> m_areas;
    const EdgeIdMap* m_catalystIds = nullptr;
    bool m_catalystAreaFound = false;
    std::shared_ptr<SVector_AreasCatalyst> m_catalystArea;
    CKeptLog m_log;
    std::exception_ptr m_failure;
};

class CAreaBuildAhead {
public:
    // Gives threads - 1 area workers the jobs (the record pass is the last
    // thread). The workers start first, longest first, the jobs long enough
    // to end last (a share of one thread's part of all positions), then
    // those that must start first to be built by the time the record pass
    // meets them: a long job met soon before a short one met soon, and that
    // before any job met late. The record pass meets them in record order
    // and builds any not started yet. The cancel flag (may be null) stops them.
    // A worker that ends, or is not given the work, gives its place in the
    // reservation (if any; it outlives this object) back at once; one that
    // never began gives it back when the work is dropped.
    CAreaBuildAhead(std::vector<std::unique_ptr<CAreaBuildJob>> jobs, unsigned threads,
                    const vc::CPolygon::CancelFlag* cancel, plat::thread::CWorkerReservation* reservation = nullptr);
    // Stops the workers (an area being built stops at its next cancel check)
    // and waits for them.
    ~CAreaBuildAhead();
    // Stops the workers as the destructor does and gives the jobs away, for
    // the caller to free where it likes (they hold no references; the
    // rings no feature took are dropped with them). Nothing is built after.
    std::vector<std::unique_ptr<CAreaBuildJob>> StopAndTakeJobs();
    CAreaBuildAhead(const CAreaBuildAhead&) = delete;
    CAreaBuildAhead& operator=(const CAreaBuildAhead&) = delete;

    size_t JobCount() const { return m_jobs.size(); }
    CAreaBuildJob& Job(size_t index) { return *m_jobs[index]; }
    // The workers given the work.
    unsigned ThreadsStarted() const { return m_started; }
    // The jobs the record pass built while it waited for a worker.
    size_t JobsBuiltWhileWaiting() const { return m_builtWhileWaiting; }
    // The jobs whose faces it made then, once nothing was left to build.
    size_t JobsAttachedWhileWaiting() const { return m_attachedWhileWaiting; }

private:
    friend class CAreaBuildJob;
    void Stop();
    void Work();
    bool Cancelled() const;
    // Builds the job here when no thread has started it, else builds the
    // jobs met next that no thread has started until it is built, then
    // makes the faces of those met next that are built.
    void Finish(CAreaBuildJob& job);

    std::vector<std::unique_ptr<CAreaBuildJob>> m_jobs;
    std::vector<size_t> m_order; // the threads' order
    const vc::CPolygon::CancelFlag* m_cancel;
    plat::thread::CWorkerReservation* m_reservation;
    // The cancel flag the threads build with: set when the build's own flag
    // is seen set, and when the work is dropped.
    vc::CPolygon::CancelFlag m_stop{0};
    std::atomic<size_t> m_next{0};
    std::mutex m_mutex;
    std::condition_variable m_built;
    std::unique_ptr<plat::thread::CWorkerGroup> m_workers;
    unsigned m_started = 0;
    // Jobs before this one are started or built (record pass only).
    size_t m_helpFrom = 0;
    size_t m_builtWhileWaiting = 0;
    // Jobs before this one had their faces made, or were passed over.
    size_t m_attachFrom = 0;
    size_t m_attachedWhileWaiting = 0;
};

} // namespace s57
