/*
 * Holds one opened raster chart folder: its chart and panel directories, its general notices and a
 * cache of loaded charts. The constructor either accepts the folder completely or throws, so an
 * existing CRencState has passed the marker and version checks. Lookups go through the chart
 * directory, and a changed datum shift drops the cached chart before subscribers are told.
 */
#include <ras/RencState.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileName.h>
#include <ras/GeneralNoticesToMariners.h>
#include <qvx/Logger.h>
#include <ras/RencMetaData.h>
#include <ras/StubFileChartData.h>

namespace ras {

namespace {

constexpr const wchar_t* kRencStateSource = L"RencState";
// The technical log.
constexpr int kRencStateLogDestination = 2;

// The chart services that keep general notices in the store.
constexpr int32_t kNoticesKinds[] = {CNativeFormat::ARCS, CNativeFormat::Seafarer, CNativeFormat::NZMariner};

std::wstring LaterVersionText(int32_t version)
{
    std::wstring text = env::TranslateText(
        L"This Raster Chart Database has been updated using a later version of ImportArcs, ImportGeoTiff or "
        L"ImportBsb\n\nYou need to update your application to one that can use Raster Chart Database version %1 "
        L"to use this Raster Chart Database",
        kRencStateSource, 75);
    // The number is put in after translation, so the placeholder may stand anywhere in the
    // translated text; a text without it is returned unchanged.
    const size_t at = text.find(L"%1");
    if (at != std::wstring::npos)
        text.replace(at, 2, std::to_wstring(version));
    return text;
}

} // namespace

CRenc::~CRenc() = default;

// Gives null for a chart that is not in the directory; PanelStubData relies on this and passes the
// null on.
std::shared_ptr<CStubFileChartData> CRenc::ChartStubData(const std::wstring& chart) const
{
    const CChartDirectory& charts = ChartDirectory();
    const auto found = charts.Find(chart);
    return found == charts.end() ? nullptr : found->second;
}

std::shared_ptr<CStubFilePanelData> CRenc::PanelStubData(const pvc::CChartPanelIdentifier& panel) const
{
    const std::shared_ptr<CStubFileChartData> chart = ChartStubData(panel.Chart());
    return chart ? chart->PanelByNumber(panel.Panel()) : nullptr;
}

// The panel directory is built from the chart directory, so m_chartDirectory has to be declared
// first in the class. These members are built before the checks in the body, hence also for a
// folder that is then refused.
CRencState::CRencState(const CRencFolderName& folder)
    : m_folder(folder), m_chartDirectory(folder), m_panelDirectory(m_chartDirectory),
      m_cache(folder.RootFolder().AsString())
{
    const std::wstring root = m_folder.RootFolder().AsString();
    const std::wstring where = env::FormatNamedValue(L"rfn.RootFolder()", root);
    env::CContextScope scope(L"Attempting to open a Raster chart folder", where, kRencStateSource, 57);
    if (!m_folder.IsRenc())
        throw env::CExceptionUser(L"Not a valid Raster chart folder", where, kRencStateSource, 60);
    const int32_t version = CRencMetaData(m_folder.GetMetaDataFile().AsString()).GetVersionNumber();
    // A store exactly at kHighestReadableVersion still opens; only a higher number is refused.
    if (version > kHighestReadableVersion)
        throw env::CExceptionUser(LaterVersionText(version), where, kRencStateSource, 66);
    for (const int32_t kind : kNoticesKinds) {
        // The two parts are joined as plain text, so the separator has to come from one of them.
        const file::CFileName path(root + GeneralNoticesFileName(CNativeFormat(kind)));
        // Only files that exist get an entry, and GeneralNoticesToMariners returns null for the
        // other kinds.
        if (path.Exists())
            m_notices[kind] = std::make_shared<CGeneralNoticesToMariners>(path.AsString());
    }
}

CRencState::~CRencState() = default;

std::shared_ptr<CGeneralNoticesToMariners> CRencState::GeneralNoticesToMariners(CNativeFormat kind)
{
    const auto found = m_notices.find(kind.Value());
    return found == m_notices.end() ? nullptr : found->second;
}

CChartDataHandle CRencState::LoadChart(const std::wstring& identifier)
{
    env::CContextScope scope(L"Loading chart " + identifier, m_folder.RootFolder().AsString(), kRencStateSource, 98);
    // Checked ahead of the cache, so an unknown identifier gets a clear message and never reaches
    // Load.
    if (m_chartDirectory.Find(identifier) == m_chartDirectory.end())
        throw env::CExceptionUser(L"This chart is not in the Raster chart folder", L"", kRencStateSource, 101);
    return m_cache.Load(identifier);
}

// Returns true only if the shift was stored. An unknown chart or panel, or a panel whose shift may
// not be modified, gives false and leaves settings, cache and subscribers alone.
bool CRencState::SetManualWGS84Shift(const pvc::CChartPanelIdentifier& panel, const pvc::CGeoPoint& shift,
                                     int32_t isSet)
{
    const auto chart = m_chartDirectory.Find(panel.Chart());
    if (chart == m_chartDirectory.end() || !chart->second)
        return false;
    const std::shared_ptr<CStubFilePanelData> data = chart->second->PanelByNumber(panel.Panel());
    if (!data || !data->m_shiftCanBeModified)
        return false;
    if (!data->SetManualShift(chart->second->m_chartNumber, shift, isSet != 0)) {
        // The next opening of the chart reads the shift from the settings:
        // one that was not kept would not show, so nothing is redrawn.
        qvx::CLogger().Log(kRencStateLogDestination,
                           L"The manual WGS84 shift " + data->ManualShiftValueName(chart->second->m_chartNumber) +
                               L" was not kept: the machine settings \"Manual Datum Shifts\" cannot be written");
        return false;
    }
    // The cached chart goes before Publish: a subscriber that reloads during the notification
    // would otherwise get the chart with the old shift.
    m_cache.Remove(chart->first);
    Publish();
    return true;
}

} // namespace ras
