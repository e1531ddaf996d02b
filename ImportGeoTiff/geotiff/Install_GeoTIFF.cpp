/*
 * Turns groups of panels into chart files of a raster store, one file per chart key. Run takes the
 * lock, applies the version rules and hands the groups in turn to InstallGroup, which splits a
 * group by key, builds and moves each chart, and turns a chart's exception into a report. The run
 * context is passed down by reference, so its record of installed keys spans all groups and lets a
 * later group notice that it replaces an earlier chart. CheckStore has to run under the lock,
 * because it may upgrade the store.
 */
#include "geotiff/Install_GeoTIFF.h"

#include "geotiff/ChartCreate_GeoTiff.h"

#include <ras/MoveFileToLiveFolder.h>
#include <ras/RencFileLock.h>
#include <ras/RencMetaData.h>

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <file/FileName.h>
#include <qvx/ProgressMonitor.h>

#include <plat/Text.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

const wchar_t* const kInstallGeoTiffSource = L"Install_GeoTIFF.cpp";
constexpr int kInstallChartLine = 94;
constexpr int kInstallMoveLine = 104;
constexpr int kInstallConvertLine = 116;
constexpr int kInstallUnsafeKeyLine = 120;
constexpr int kInstallRunLine = 167;
constexpr int kInstallNoStoreLine = 170;

const qvx::CLogger::CDestinationSet kInstallLogs(0, 1);

// One chart: built in the working folder, moved into the charts folder.
void InstallGeoTiffChart(CInstall_GeoTIFF::SRunContext& context, const std::wstring& key,
                         const std::vector<ras::CGeoTiffPanel>& panels)
{
    // front() needs at least one panel. GroupByChart guarantees it, since a key exists there only
    // once a panel is added under it; the panels are sorted, so this is the image with the lowest
    // panel number.
    const std::wstring& firstImage = panels.front().m_path;
    env::CContextScope scope(L"Installing " + file::CFileName(firstImage).GetTitle(), firstImage,
                             kInstallGeoTiffSource, kInstallChartLine);
    // The key becomes a file name: nothing of it may reach outside the
    // store's folders.
    if (!CInstall_GeoTIFF::IsSafeChartKey(key))
        throw env::CExceptionUser(L"The GeoTIFF chart number cannot name a chart file",
                                  env::FormatNamedValue(L"key", key), kInstallGeoTiffSource, kInstallUnsafeKeyLine);

    const file::CFolderName working = context.store.GetWorkingFolder();
    // Remembered before the folder is created, so that the end of the function deletes only a
    // folder this call made.
    const bool existed = working.Exists();
    if (!existed)
        working.Create();

    ras::CChartCreate_GeoTiff(context.monitor, key, working.AsString(), panels, context.maximumDpi);

    {
        env::CContextScope move(L"Copying chart from working area to live area", L"", kInstallGeoTiffSource,
                                kInstallMoveLine);
        // Reached only when the build threw nothing, so a failed build never replaces the live
        // file.
        ras::MoveFileToLiveFolder(working.Combine(key + L".ras"),
                                  context.store.GetChartsFolder().Combine(key + L".ras"));
    }
    context.monitor.Log(kInstallLogs, L"GeoTIFF installed: " + key);
    if (!existed)
        working.Delete();
}

} // namespace

bool CInstall_GeoTIFF::IsSafeChartKey(const std::wstring& key)
{
    // Dots are refused only as the whole key: ".." fails while "12.5" passes.
    if (key.empty() || key == L"." || key == L"..")
        return false;
    return std::none_of(key.begin(), key.end(), [](wchar_t c) { return c == L'/' || c < 0x20 || c == 0x7F; });
}

CInstall_GeoTIFF::CChartMap CInstall_GeoTIFF::GroupByChart(const CImageGroup& group)
{
    CChartMap charts;
    // Upper-casing merges spellings: panels numbered "ab1" and "AB1" end up in one chart, AB1.
    for (const ras::CGeoTiffPanel& panel : group)
        charts[plat::text::ToUpper(panel.m_chartNumber)].push_back(panel);
    // The sort is stable, so panels with equal numbers keep their order within the group.
    for (auto& [key, panels] : charts)
        std::stable_sort(panels.begin(), panels.end(), [](const ras::CGeoTiffPanel& a, const ras::CGeoTiffPanel& b) {
            return a.m_panelNumber < b.m_panelNumber;
        });
    return charts;
}

void CInstall_GeoTIFF::CheckStore(qvx::CLogger& logger, const ras::CRencFolderName& store)
{
    ras::CRencMetaData(store.GetMetaDataFile().AsString()).ApplyWriterVersionRules(logger);
}

void CInstall_GeoTIFF::InstallGroup(SRunContext& context, const CImageGroup& group)
{
    // Tested once per group, before its first chart; the loop below does not ask again between
    // charts.
    if (context.monitor.IsAborted())
        return;
    for (const auto& chart : GroupByChart(group)) {
        // Named, not bound: the work below captures them.
        const auto& key = chart.first;
        const auto& panels = chart.second;
        try {
            env::Guarded(kInstallGeoTiffSource, kInstallConvertLine, [&] {
                // Keys are unique within a group, so a hit comes from an earlier group, such as a
                // second selected image with the same chart number.
                const auto earlier = context.installedFrom.find(key);
                if (earlier != context.installedFrom.end())
                    context.monitor.Log(kInstallLogs, L"Warning: the GeoTIFF chart " + key + L" of " +
                                                          panels.front().m_path + L" replaces the one of " +
                                                          earlier->second);
                InstallGeoTiffChart(context, key, panels);
                // Recorded only after success, so a chart that failed causes no replacement
                // warning later.
                context.installedFrom[key] = panels.front().m_path;
            });
        } catch (const env::CExceptionBase& e) {
            // The cancel exception too: the monitor asks whether to go on,
            // or abandons what is left.
            context.monitor.HandleException(e, true);
            context.monitor.Log(kInstallLogs, L"GeoTIFF chart installation failed: " + key);
        }
    }
}

void CInstall_GeoTIFF::Run(qvx::CProgressMonitor& monitor, const std::vector<CImageGroup>& groups,
                           const ras::CRencFolderName& store, int32_t maximumDpi)
{
    env::CContextScope scope(L"Installing GEOTIFF charts", L"CInstall_GeoTIFF", kInstallGeoTiffSource,
                             kInstallRunLine);
    // Tested before the lock is taken, because the lock works on a marker file of the store.
    if (!store.IsRenc())
        throw env::CExceptionUser(L"No raster chart folder found", store.RootFolder().AsString(),
                                  kInstallGeoTiffSource, kInstallNoStoreLine);
    // Released on every way out, which touches the marker: the store's
    // change signal.
    const ras::CRencFileLock lock(store.GetMarkerFile().AsString(), true);
    CheckStore(monitor, store);
    // One operation per group, not per chart: a group holding three chart numbers counts once.
    monitor.AddOperations(static_cast<int>(groups.size()));
    SRunContext context{monitor, store, maximumDpi, {}};
    for (const CImageGroup& group : groups)
        InstallGroup(context, group);
}
