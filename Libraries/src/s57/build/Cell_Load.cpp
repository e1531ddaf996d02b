// Building a cell from the memory image of its base file, its reduction to
// the coverage features and the writing of its catalyst.
#include <s57/model/Cell.h>

#include "Cell_LoadBuild.h"

#include <s57/build/CellBuildPhases.h>
#include <s57/build/CellUpdateHistory.h>

#include <env/ContextScope.h>
#include <qvx/ProgressMonitor.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <set>
#include <vector>

namespace s57 {

namespace {

const wchar_t* const kCellLoadUnitName = L"Cell_Load";

const std::vector<SUpdateHistoryEntry> kCellLoadNoHistory;

// The request of the positional forms of LoadFromMemoryImage, without a
// catalyst.
SCellLoadRequest CellLoadRequestOf(const uint8_t* image, uint32_t length, bool buildCatalyst,
                                   qvx::CProgressMonitor& monitor, const std::atomic<uint8_t>* cancel,
                                   const CCellUpdateLogAndCheckSettings& settings, const std::wstring& cellName,
                                   double tolerance)
{
    SCellLoadRequest request;
    request.image = image;
    request.length = length;
    request.history = &kCellLoadNoHistory;
    request.buildCatalyst = buildCatalyst;
    request.monitor = &monitor;
    request.cancel = cancel;
    request.settings = &settings;
    request.cellName = cellName;
    request.tolerance = tolerance;
    return request;
}

// DSNM without folder part and extension.
std::wstring CellLoadBaseName(const std::wstring& dsnm)
{
    const size_t slash = dsnm.find_last_of(L"/\\:");
    std::wstring name = slash == std::wstring::npos ? dsnm : dsnm.substr(slash + 1);
    const size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos)
        name.erase(dot);
    return name;
}

double CellLoadElapsedMs(const pvc::CDateTime& start)
{
    return (pvc::CDateTime::Now() - start) * 86400000.0;
}

// Whether the feature or one of its slaves, at any depth, is a coverage
// feature. Each feature is looked at once, so damaged slave lists that lead
// back to a feature end the walk.
bool CellLoadHasCoverage(const CFeature& feature)
{
    std::vector<const CFeature*> stack{&feature};
    std::set<const CFeature*> seen{&feature};
    while (!stack.empty()) {
        const CFeature* f = stack.back();
        stack.pop_back();
        if (f->IsCoverage())
            return true;
        for (CFeature::CSlaveIterator it(*f); it.Next();)
            if (seen.insert(it.Current()).second)
                stack.push_back(it.Current());
    }
    return false;
}

// The slaves of a feature, depth first in slave order (the slaves of a
// slave after it), each with a new reference.
void CellLoadAppendSlaves(const CFeature& feature, std::vector<CFeature*>& slaves, std::vector<const CFeature*>& path)
{
    path.push_back(&feature);
    for (CFeature::CSlaveIterator it(feature); it.Next();) {
        CFeature* slave = it.Current();
        if (std::find(path.begin(), path.end(), slave) != path.end())
            continue;
        // Listed before it is counted: a list that cannot grow takes no
        // reference it would not let go of.
        slaves.push_back(slave);
        slave->AddRef();
        CellLoadAppendSlaves(*slave, slaves, path);
    }
    path.pop_back();
}

} // namespace

void CCell::LoadFromMemoryImage(const SCellLoadRequest& request)
{
    SCellLoadRequest load = request;
    load.prefix = request.cellName + L" reading from memory image";
    if (!load.catalyst)
        load.catalystLength = 0;
    if (!load.history)
        load.history = &kCellLoadNoHistory;
    env::CContextScope scope(load.prefix, L"dwLength(" + std::to_wstring(load.length) + L")", kCellLoadUnitName,
                             load.catalyst ? 385 : 378);
    Load(load);
}

void CCell::LoadFromMemoryImage(const uint8_t* image, uint32_t length, const uint8_t* catalyst,
                                uint32_t catalystLength, const std::vector<SUpdateHistoryEntry>& history,
                                qvx::CProgressMonitor& monitor, const std::atomic<uint8_t>* cancel,
                                const CCellUpdateLogAndCheckSettings& settings, const std::wstring& cellName,
                                double tolerance)
{
    SCellLoadRequest request = CellLoadRequestOf(image, length, true, monitor, cancel, settings, cellName, tolerance);
    request.catalyst = catalyst;
    request.catalystLength = catalystLength;
    request.history = &history;
    LoadFromMemoryImage(request);
}

void CCell::LoadFromMemoryImage(const uint8_t* image, uint32_t length, bool buildCatalyst,
                                qvx::CProgressMonitor& monitor, const std::atomic<uint8_t>* cancel,
                                const CCellUpdateLogAndCheckSettings& settings, const std::wstring& cellName,
                                double tolerance)
{
    LoadFromMemoryImage(CellLoadRequestOf(image, length, buildCatalyst, monitor, cancel, settings, cellName, tolerance));
}

void CCell::Load(const SCellLoadRequest& request)
{
    const uint32_t length = request.length;
    qvx::CProgressMonitor& monitor = *request.monitor;
    const std::wstring& prefix = request.prefix;
    if (monitor.IsCancelRequested())
        return;
    env::CContextScope scope(prefix, request.cellName, kCellLoadUnitName, 470);
    const CCellBuildPhaseScope wholeTime(ECellBuildPhase::Whole);
    const pvc::CDateTime start = pvc::CDateTime::Now();
    monitor.Start(length > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(length), prefix);

    std::vector<CFeature*> discrete, slaves;
    pvc::CGeoRect extent;
    std::vector<SIndexedFeature> indexed;
    std::vector<uint8_t> unread;
    SEdgeStatistics statistics;
    {
        CCellLoadBuild build(*this, request);
        if (!build.ReadRecords())
            return; // cancelled: the working state goes, the cell stays incomplete
        const SCellLoadHeader& header = build.Header();
        TakeLoadHeader(header);
        m_catalyst = build.CellCatalyst();
        build.TakeFeatures(discrete, slaves, extent, indexed, unread);
        // The prunes TakeFeatures left going are finished after the index
        // and the derivation, which read only the features; their messages
        // and failures come first, as if they had finished before.
        try {
            statistics = build.EdgeStatistics();
            m_discreteFeatures = std::move(discrete);
            m_slaveFeatures = std::move(slaves);

            const FeatureSet group1 = BuildIndexGatheringGroup1(extent, std::move(indexed), std::move(unread));
            // The derived portrayal attributes, once.
            const std::wstring& dsnm = header.dataSetName;
            const bool named = header.dataSetNameRead && !dsnm.empty() && !(dsnm[0] >= L'0' && dsnm[0] <= L'9');
            const CCellBuildPhaseScope derivationTime(ECellBuildPhase::Derivation);
            DeriveFeatureAttributes(group1, CellLoadBaseName(dsnm), named);
        } catch (...) {
            build.FinishTakingFeatures();
            throw;
        }
        build.FinishTakingFeatures();
    }
    m_sizeEstimate = static_cast<int32_t>(length);
    LogLoadStatistics(request, statistics, CellLoadElapsedMs(start));
}

void CCell::TakeLoadHeader(const SCellLoadHeader& header)
{
    m_productAndUsage = header.productAndUsage;
    if (header.issueDate)
        m_issueDate = *header.issueDate;
    if (header.updateApplicationDate)
        m_updateApplicationDate = *header.updateApplicationDate;
    if (header.edition)
        m_edition = *header.edition;
    if (header.update)
        m_updateNumber = *header.update;
    if (header.agency)
        m_agency = *header.agency;
    if (header.comment)
        m_comment = *header.comment;
    if (header.compilationScale)
        m_compilationScale = *header.compilationScale;
    if (header.verticalDatum)
        m_verticalDatum = *header.verticalDatum;
    if (header.soundingDatum)
        m_soundingDatum = *header.soundingDatum;
    if (header.positionalAccuracyUnits)
        m_positionalAccuracyUnits = *header.positionalAccuracyUnits;
    if (header.depthUnits)
        m_depthUnits = *header.depthUnits;
    if (header.heightUnits)
        m_heightUnits = *header.heightUnits;
}

CCell::FeatureSet CCell::BuildIndexGatheringGroup1(const pvc::CGeoRect& extent, std::vector<SIndexedFeature> indexed,
                                            std::vector<uint8_t> unread)
{
    // The group-1 features, for the derivation, are gathered on a worker
    // beside the index (from a copy of the discrete array, which the index
    // reorders), or here when no worker is free.
    FeatureSet group1;
    std::exception_ptr gatherFailure;
    const std::vector<const CFeature*> candidates(m_discreteFeatures.begin(), m_discreteFeatures.end());
    const auto gather = [&] {
        try {
            for (const CFeature* feature : candidates)
                if (feature->IsGroup1())
                    group1.insert(feature);
        } catch (...) {
            gatherFailure = std::current_exception();
        }
    };
    {
        plat::thread::CWorkerReservation worker(1);
        plat::thread::CWorkerGroup gathering([&] {
            gather();
            worker.ReturnOne();
        });
        const bool beside = worker.Count() != 0;
        gathering.Start(worker.Count());
        const CCellBuildPhaseScope indexTime(ECellBuildPhase::Index);
        m_index.Build(m_discreteFeatures, extent, std::move(indexed), std::move(unread));
        const bool takenBack = gathering.Join() != 0;
        if (takenBack || !beside)
            gather();
    }
    if (gatherFailure)
        std::rethrow_exception(gatherFailure);
    return group1;
}

void CCell::LogLoadStatistics(const SCellLoadRequest& request, const SEdgeStatistics& statistics,
                              double elapsedMs) const
{
    const CCellUpdateLogAndCheckSettings& settings = *request.settings;
    qvx::CProgressMonitor& monitor = *request.monitor;
    // The cell name goes in whole; only the numbers are formatted.
    if (settings.m_logTechnical) {
        wchar_t numbers[320];
        std::swprintf(numbers, 320,
                      L", Time = %f ms, FileSize(bytes) = %u, OriginalVertices = %d, DuplicateVerticesRemoved = %d, "
                      L"Edges = %d, FinalVertices = %d, nArcs = %d",
                      elapsedMs, static_cast<unsigned>(request.length), statistics.originalVertices,
                      statistics.duplicateVerticesRemoved, statistics.edges, statistics.finalVertices,
                      statistics.arcs);
        monitor.Log(2, L"CellStats: " + request.cellName + numbers);
    }
    if (settings.m_logTimings) {
        wchar_t numbers[64];
        std::swprintf(numbers, 64, L", Time = %f ms", elapsedMs);
        monitor.Log(0, L"Timing: " + request.cellName + numbers);
    }
}

void CCell::ReduceToCoverage()
{
    // Whatever needs memory is done before a reference is let go of: memory
    // that runs out on the way leaves the cell whole (its arrays each still
    // holding a reference on every feature they list), not with features
    // freed that its arrays still list.
    std::vector<CFeature*> discrete, slaves;
    discrete.reserve(m_discreteFeatures.size());
    try {
        std::vector<const CFeature*> path;
        for (CFeature* feature : m_discreteFeatures)
            if (CellLoadHasCoverage(*feature)) {
                discrete.push_back(feature);
                CellLoadAppendSlaves(*feature, slaves, path);
            }
    } catch (...) {
        for (CFeature* slave : slaves)
            slave->Release();
        throw;
    }
    const pvc::CGeoRect extent = m_index.CellExtent();
    // The index reads the discrete array: emptied before the array changes.
    m_index = CFeatureSpatialIndex();
    // The features kept are the discrete array's in its own order, so one
    // walk over both finds those let go of.
    auto kept = discrete.begin();
    for (CFeature* feature : m_discreteFeatures) {
        if (kept != discrete.end() && *kept == feature)
            ++kept;
        else
            feature->Release();
    }
    for (CFeature* feature : m_slaveFeatures)
        feature->Release();
    m_discreteFeatures = std::move(discrete);
    m_slaveFeatures = std::move(slaves);
    m_index.Build(m_discreteFeatures, extent);
}

void CCell::WriteCatalyst(const std::wstring& path) const
{
    if (m_catalyst)
        m_catalyst->WriteFile(path);
}

} // namespace s57
