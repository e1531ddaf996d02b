/*
 * Runs the whole update from the constructor and keeps no state afterwards. Patches are read and
 * sorted, screened by CanUpdate, split into full replacements and tiled patches, and only then
 * applied. Errors up to the end of the screening leave the constructor before any chart is
 * touched; from then on RunOneUpdate catches the framework's exceptions update by update. The sort
 * order made at the start survives the screening and the split, and the tiled patches rely on it.
 */
#include "bsb/Update_BSB.h"

#include "bsb/BsbRencUtils.h"
#include "bsb/BsbUpdateFullChart.h"
#include "bsb/BsbUpdateTiled.h"

#include <ras/RencMetaData.h>

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <qvx/CompareNatural.h>
#include <qvx/ProgressMonitor.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

namespace {

const wchar_t* const kUpdateBsbUnit = L"Update_BSB";
constexpr int kUpdateLineScope = 40;
constexpr int kUpdateLineNoStore = 45;
constexpr int kUpdateLineNothing = 80;
constexpr int kUpdateLineConvert = 120;
constexpr int kUpdateLineCanUpdate = 200;

const qvx::CLogger::CDestinationSet kUpdateFailureLogs(0, 1);

// Chart key in natural order, then the file name's edition, lowest first;
// equal ones keep the order of the update list.
bool UpdateBsbOrder(const std::shared_ptr<ras::CBsbPatch>& a, const std::shared_ptr<ras::CBsbPatch>& b)
{
    const int keys = CompareNatural(a->GetChartKey(), b->GetChartKey());
    if (keys != 0)
        return keys < 0;
    // Reached only for patches of the same chart, so editions of different charts are never
    // weighed against each other.
    return a->GetEditionNumber() < b->GetEditionNumber();
}

// Two unset dates match, but one unset date matches nothing else. Otherwise the values must differ
// by less than 1 in either direction, as truncation goes towards zero: 100.0 and 100.9 match,
// 100.0 and 101.0 do not.
bool SameEditionDay(const pvc::CDateTime& a, const pvc::CDateTime& b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    return std::trunc(a.Value() - b.Value()) == 0.0;
}

// One chart's full replacement: the documentation file side and the image
// side, either may be empty.
struct SReplacementPair {
    std::shared_ptr<ras::CBsbPatch> documentation;
    std::shared_ptr<ras::CBsbPatch> image;
    // Needs at least one side set; PairReplacements puts no pair in its result without one.
    const std::wstring& Key() const { return documentation ? documentation->GetChartKey() : image->GetChartKey(); }
};

// Any subtype other than Bsb goes to the image side. A second patch of the same subtype overwrites
// the first and leaves the other side empty, which is how PairReplacements notices two of a kind.
void PlaceBySubType(SReplacementPair& pair, const std::shared_ptr<ras::CBsbPatch>& patch)
{
    (patch->GetSubType() == ras::BsbPatchSubType::Bsb ? pair.documentation : pair.image) = patch;
}

// Groups the replacements by chart and yields at most one pair per chart. A lone patch passes with
// its other side empty. Two pass only as one documentation and one image patch of equal edition: a
// documentation patch of edition 5 with an image patch of edition 6 drops both. Three or more drop
// the whole chart, since nothing here picks among them. Each drop costs one log line and does not
// stop the other charts.
std::vector<SReplacementPair> PairReplacements(qvx::CProgressMonitor& monitor,
                                               const std::vector<std::shared_ptr<ras::CBsbPatch>>& replacements)
{
    std::map<std::wstring, std::vector<std::shared_ptr<ras::CBsbPatch>>, CNaturalOrder> byChart;
    for (const auto& patch : replacements)
        byChart[patch->GetChartKey()].push_back(patch);
    std::vector<SReplacementPair> pairs;
    for (const auto& [key, patches] : byChart) {
        SReplacementPair pair;
        if (patches.size() == 1) {
            PlaceBySubType(pair, patches[0]);
            pairs.push_back(pair);
        } else if (patches.size() == 2) {
            PlaceBySubType(pair, patches[0]);
            PlaceBySubType(pair, patches[1]);
            if (!pair.documentation || !pair.image)
                monitor.Log(0, L"Both chart replacements for " + key + L" are the same type.");
            else if (pair.documentation->GetEditionNumber() == pair.image->GetEditionNumber())
                pairs.push_back(pair);
            else
                monitor.Log(0, L"Chart replacements for " + key + L" do not have matching editions.");
        } else {
            monitor.Log(0, L"Too many full chart replacements (" + std::to_wstring(patches.size()) + L") for " + key);
        }
    }
    return pairs;
}

// Runs one update; a failure is reported through the monitor (a cancel as a
// cancel) and the failure line, if any, is logged to destinations 0 and 1.
template <class FWork>
void RunOneUpdate(qvx::CProgressMonitor& monitor, const std::wstring& failureLine, bool logBeforeHandling,
                  FWork&& work)
{
    // A cancel is caught by its own handler so that it leaves no failure line. For other framework
    // exceptions, logBeforeHandling decides whether that line stands before or after the monitor's
    // own report.
    try {
        env::Guarded(kUpdateBsbUnit, kUpdateLineConvert, std::forward<FWork>(work));
    } catch (const env::CExceptionCancel& e) {
        monitor.HandleException(e, true);
    } catch (const env::CExceptionBase& e) {
        if (logBeforeHandling)
            monitor.Log(kUpdateFailureLogs, failureLine);
        monitor.HandleException(e, true);
        if (!logBeforeHandling)
            monitor.Log(kUpdateFailureLogs, failureLine);
    }
}

} // namespace

CUpdate_BSB::CUpdate_BSB(qvx::CProgressMonitor& monitor, const std::vector<std::wstring>& patchFiles,
                         const ras::CRencFolderName& store)
{
    env::CContextScope scope(L"Updating BSB charts", L"CUpdate_BSB", kUpdateBsbUnit, kUpdateLineScope);

    // 1, 2. The store and its version rules.
    if (!store.IsRenc())
        throw env::CExceptionUser(L"No Raster chart folder found", store.RootFolder().AsString(), kUpdateBsbUnit,
                                  kUpdateLineNoStore);
    // Stands ahead of the patch reading, so a store that may not be written is refused before any
    // patch is opened.
    ras::CRencMetaData(store.GetMetaDataFile().AsString()).ApplyWriterVersionRules(monitor);

    // 3. Every patch; a name or header that cannot be read ends the step.
    std::vector<std::shared_ptr<ras::CBsbPatch>> candidates;
    // One guard spans the whole loop: a single unreadable patch ends the step, rather than being
    // left out while the others go on.
    env::Guarded(kUpdateBsbUnit, kUpdateLineConvert, [&] {
        for (const std::wstring& path : patchFiles)
            candidates.push_back(std::make_shared<ras::CBsbPatch>(path));
    });
    std::stable_sort(candidates.begin(), candidates.end(), UpdateBsbOrder);

    // 4. The screening, against the charts as installed.
    std::vector<std::shared_ptr<ras::CBsbPatch>> accepted;
    // Every patch is screened before any is applied, so each is measured against the installed
    // chart and not against its predecessors. With the chart at edition 5, patches 6 and 7 both
    // pass here and are later applied in that order.
    for (const auto& patch : candidates)
        if (CanUpdate(monitor, patch, store))
            accepted.push_back(patch);

    // 5.
    if (accepted.empty()) {
        // An empty selection ends silently. If files were given but none passed, a one-step
        // operation is started just to show the message.
        if (!patchFiles.empty()) {
            monitor.AddOperations(1);
            monitor.Start(1, env::TranslateText(L"No updates possible", kUpdateBsbUnit, kUpdateLineNothing));
            monitor.Step(false);
        }
        return;
    }

    // 6 to 8.
    std::vector<std::shared_ptr<ras::CBsbPatch>> replacements;
    std::vector<std::shared_ptr<ras::CBsbPatch>> tiled;
    // CanUpdate lets through only Cht, Ntm and Nce, so whatever is not Cht here is a tiled patch.
    for (const auto& patch : accepted)
        (patch->GetType() == ras::BsbPatchType::Cht ? replacements : tiled).push_back(patch);
    const std::vector<SReplacementPair> pairs = PairReplacements(monitor, replacements);

    // 9 to 11. Full replacements first, then the tiled patches.
    monitor.AddOperations(static_cast<int>(pairs.size() + tiled.size()));
    for (const SReplacementPair& pair : pairs) {
        // Stopping here does not undo the updates already applied.
        if (monitor.IsAborted())
            break;
        RunOneUpdate(monitor, L"BSB full chart replacement failed: " + pair.Key(), false,
                     [&] { ras::BsbUpdateFullChart(monitor, pair.documentation, pair.image, store); });
    }
    for (const auto& patch : tiled) {
        if (monitor.IsAborted())
            break;
        RunOneUpdate(monitor, L"BSB update replacement failed: " + patch->GetTitle(), true,
                     [&] { ras::CBsbUpdateTiled(monitor, patch, store); });
    }
}

bool CUpdate_BSB::CanUpdate(qvx::CProgressMonitor& monitor, const std::shared_ptr<ras::CBsbPatch>& patch,
                            const ras::CRencFolderName& store)
{
    const std::wstring& key = patch->GetChartKey();
    env::CContextScope scope(L"CanUpdate", key, kUpdateBsbUnit, kUpdateLineCanUpdate);
    const std::wstring title = patch->GetTitle();
    // Logs the reason and returns false, so that each test below can refuse in a single return
    // statement.
    const auto refuse = [&](const std::wstring& text) {
        monitor.Log(0, text);
        return false;
    };
    const ras::BsbPatchType type = patch->GetType();
    const bool tiled = type == ras::BsbPatchType::Ntm || type == ras::BsbPatchType::Nce;

    // 1 to 3.
    if (tiled && patch->GetSubType() == ras::BsbPatchSubType::Bsb)
        return refuse(L"Not applying " + title + L" as it is a documentation file update.");
    if (type != ras::BsbPatchType::Cht && !tiled)
        return refuse(title + L" is an unknown patch type.");
    // Must come before the stub is read: a chart that is not installed is an ordinary refusal,
    // whereas stub data that cannot be read throws and ends the whole step.
    if (!ras::ChartArchiveExists(key, store))
        return refuse(L"Not applying " + title + L" as there is no chart (" + key +
                      L") in the Raster chart folder to update.");
    ras::CStubFileChartData stub;
    env::Guarded(kUpdateBsbUnit, kUpdateLineCanUpdate, [&] { stub = ras::ReadChartStubData(key, store); });
    if (!stub.m_complete)
        return refuse(L"Not applying " + title + L" as the chart (" + key +
                      L") in the Raster chart folder is not complete.");

    // 4. The stored source edition is 16 bits: both sides are compared as
    // the stub stored its value, its low 16 bits unsigned.
    const uint16_t chartSource = static_cast<uint16_t>(stub.m_sourceEdition);
    // A notices edition without a minor part is not used; the source edition then stands in as the
    // chart's edition. A chart with source edition 12 and no such notices edition is therefore
    // compared as edition 12.
    const ras::CEditionNumber chartEdition =
        stub.m_noticesEdition.HasMinor() ? stub.m_noticesEdition : ras::CEditionNumber(uint32_t{chartSource});

    // 5, 6.
    if (tiled) {
        const ras::CBsbPatch::CHeader& header = patch->GetHeader();
        // The patch's value is cut to 16 bits like the chart's: 70000 becomes 4464 and matches a
        // stored 4464. Without the cast, source editions above 65535 could never match.
        if (static_cast<uint16_t>(header.GetSourceEdition()) != chartSource)
            return refuse(L"Not applying " + title +
                          L" as Source Edition Number of the patch does not match the chart (" + key +
                          L") in the Raster chart folder.");
        if (!SameEditionDay(header.GetEditionDate(), stub.m_editionDate))
            return refuse(L"Not applying " + title + L" as Edition Date of the patch does not match the chart (" + key +
                          L") in the Raster chart folder (Despite the SE number matching!).");
    }
    // The edition compared is the one from the patch's file name, not the header's source edition
    // tested above.
    return IsPatchNewer(monitor, title, key, patch->GetEditionNumber(), chartEdition);
}

bool CUpdate_BSB::IsPatchNewer(qvx::CProgressMonitor& monitor, const std::wstring& title,
                               const std::wstring& chartKey, const ras::CEditionNumber& patchEdition,
                               const ras::CEditionNumber& chartEdition)
{
    // Equality is tested first so that an up-to-date chart and an outdated patch get different log
    // lines. Against a chart at edition 7, patch 7 is up to date, patch 8 is accepted without a
    // line and patch 6 is refused as older.
    if (patchEdition == chartEdition) {
        monitor.Log(0, L"Not applying " + title + L" as the current chart (" + chartKey + L") is up to date.");
        return false;
    }
    if (chartEdition < patchEdition)
        return true;
    monitor.Log(0, L"Not applying " + title + L" as the patch is older than the chart (" + chartKey +
                       L") in the Raster chart folder.");
    return false;
}
