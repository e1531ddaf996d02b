// Runs what the chart system can do so far on the bundled sample data and
// prints the results: a store folder written under its lock, the sample
// VPF database unpacked from its zip file into a VENC, checked and listed,
// courses between the sample charts' harbours, magnetic variation there, a
// position shifted to a national datum and written as a grid reference, a
// raster chart written through the chart writer into the store, a
// synthetic raster chart drawn through the raster draw target, and the
// environment report's system facts.
#include "RasDemo.h"
#include "S57Demo.h"
#include "SencDemo.h"
#include "VpfDemo.h"
#include "WvsDemo.h"

#include "ToolMain.h"

#include <dag/HorizontalDatumSevenTerm.h>
#include <dag/LatLonFmtGridTransMercator.h>
#include <env/Exception.h>
#include <file/FileName.h>
#include <file/FolderOperations.h>
#include <file/XencLockFile.h>
#include <file/XencMetaDataFile.h>
#include <geo/GeoLine_GreatCircle.h>
#include <geo/GeoLine_Rhumb.h>
#include <plat/File.h>
#include <plat/Text.h>
#include <plat/VersionInfo.h>
#include <pvc/DateTime.h>
#include <pvc/Distance.h>
#include <pvc/MagneticVariation.h>
#include <pvcui/LatLonFmtGeodetic.h>
#include <qvx/Crc32.h>
#include <qvx/ProgressMonitor.h>
#include <qvtest/ras/MinimalChart.h>
#include <ras/ArcCreate.h>
#include <ras/ArcMultiFile.h>
#include <ras/BsbHeaderField.h>
#include <ras/EditionNumber.h>
#include <ras/ChartDirectory.h>
#include <ras/RencHost.h>
#include <ras/StubFileChartData.h>
#include <vpf/IteratorGuide.h>
#include <vpf/Venc.h>
#include <winx/SystemInfo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string U8(const std::wstring& w) { return plat::text::ToUtf8(w); }

void Section(const char* title) { std::printf("\n== %s\n", title); }

// A store folder with its marker and metadata, written under the store lock.
void StoreDemo(const fs::path& out)
{
    Section("Store folder, lock and metadata");
    const fs::path store = out / "demo.renc";
    fs::create_directories(store);
    { std::ofstream(store / "quarvane.renc"); }
    {
        CXencLockFile lock((store / "quarvane.renc").wstring(), true, L"Raster chart folder");
        CXencMetaData meta((store / "metadata.renc").wstring());
        meta.SetInt(L"VersionNumber", 2);
        meta.SetValue(L"CatalogDescription.Demo", L"Sample charts\r\n<readonly>1</readonly>");
        try {
            CXencLockFile second((store / "quarvane.renc").wstring(), false, L"Raster chart folder");
        } catch (const env::CExceptionBase& e) {
            std::printf("second writer refused: %s\n", U8(env::FormatException(e)).c_str());
        }
    }
    const CXencMetaData meta((store / "metadata.renc").wstring());
    std::printf("VersionNumber %d, ReadOnly %d (a forged tag in a value stays inert)\n",
                meta.GetInt(L"VersionNumber", -1), meta.GetInt(L"ReadOnly", -1));
}

// The VENC the demo made with venctool (create, then install of the sample
// DNC database), compared byte for byte with the distributed copy, and
// opened as the SDK opens a VENC, listing its databases.
void VpfVencDemo(const fs::path& data, const fs::path& out)
{
    Section("VPF database installed in a VENC by venctool");
    const fs::path venc = out / "venc";
    const fs::path databases = venc / "database";
    if (!fs::is_directory(databases)) {
        std::printf("%s holds no databases (scripts/demo makes it with venctool)\n", venc.c_str());
        return;
    }
    size_t files = 0, same = 0;
    for (const auto& e : fs::recursive_directory_iterator(databases)) {
        if (!e.is_regular_file())
            continue;
        ++files;
        const fs::path reference = data / "vpf/dnc17" / fs::relative(e.path(), databases);
        if (!fs::exists(reference))
            continue;
        plat::fs::CFile a(e.path().string(), plat::fs::Access::Read, plat::fs::Share::DenyWrite);
        plat::fs::CFile b(reference.string(), plat::fs::Access::Read, plat::fs::Share::DenyWrite);
        if (qvx::CalculateCrc32(a, 65536, true) == qvx::CalculateCrc32(b, 65536, true))
            ++same;
    }
    std::printf("%zu files installed, %zu identical to the distributed copy (CRC-32)\n", files, same);

    const std::wstring folder = venc.wstring() + L"/";
    std::printf("%s is %sa VENC\n", venc.c_str(), vpf::CVenc::IsVencFolder(folder) ? "" : "not ");
    const auto opened = std::make_shared<vpf::CVenc>(folder);
    for (vpf::CVenc::CDatabaseIterator it(*opened); it.Next();)
        std::printf("database %s: \"%s\"\n", U8(it.Name()).c_str(), U8(it.Database()->DatabaseName()).c_str());

    // The iteration guide with the default use flags, and the features a
    // whole-world traversal at 1:250,000 yields from each used coverage.
    const vpf::CIteratorGuide guide(*opened, vpf::CUsePolicy());
    for (const auto& [databaseName, database] : guide.Databases())
        for (const auto& [libraryName, library] : database.Libraries()) {
            std::printf("guide %s/%s:", U8(databaseName).c_str(), U8(libraryName).c_str());
            for (const auto& [coverageName, coverage] : library.Coverages())
                std::printf(" %s%s", U8(coverageName).c_str(), coverage.IsUsed() ? "" : " (off)");
            std::printf("\n");
        }
    std::map<std::wstring, size_t> counts;
    size_t total = 0;
    for (vpf::CVencFeatureIterator walk(*opened, pvc::CGeoRect::WholeWorld(), guide, vpf::FeatureTypeSet().set(),
                                        250000, 1.0);
         walk.Next(); ++total)
        ++counts[walk.Current()->Coverage()->Name()];
    std::printf("features at 1:250,000:");
    for (const auto& [coverage, count] : counts)
        std::printf(" %s %zu", U8(coverage).c_str(), count);
    std::printf(" (%zu in all)\n", total);
}

void CourseDemo()
{
    Section("Courses and magnetic variation");
    struct Place {
        const char* name;
        double lat, lon;
    };
    // Harbours inside the coverage (M_COVR, CATCOV 1) of the two NOAA cells.
    const Place lahaina{"Lahaina (US5HA24M)", 20.8716, -156.6786};
    const Place annapolis{"Annapolis (US4MD81M)", 38.9750, -76.4800};
    const pvc::CGeoPoint a(lahaina.lat, lahaina.lon), b(annapolis.lat, annapolis.lon);
    const geo::CGeoLine_GreatCircle gc(a, b);
    const geo::CGeoLine_Rhumb rhumb(a, b);
    std::printf("%s -> %s\n", lahaina.name, annapolis.name);
    std::printf("  great circle %.1f NM, initial course %.1f deg\n",
                gc.Length(a, b).InUnit(pvc::DistanceUnits::NauticalMiles), gc.Bearing(a, b).Degrees());
    std::printf("  rhumb line   %.1f NM, constant course %.1f deg\n",
                rhumb.Length(a, b).InUnit(pvc::DistanceUnits::NauticalMiles), rhumb.Bearing(a, b).Degrees());
    const pvc::CDateTime when = pvc::CDateTime::FromUtcFields(2017, 6, 1);
    for (const Place& p : {lahaina, annapolis}) {
        const pvc::CMagneticVariation v(when, pvc::CGeoPoint(p.lat, p.lon));
        double d = v.GetVariation().Degrees();
        if (d > 180)
            d -= 360;
        std::printf("  variation at %s on 2017-06-01: %.2f deg %s\n", p.name, d < 0 ? -d : d, d < 0 ? "W" : "E");
    }
    const pvc::CMagneticVariation today(pvc::CDateTime::Now(), a);
    std::printf("  today's date is %s the magnetic model's span\n", today.IsWithinModelSpan() ? "within" : "outside");
}

// A WGS84 position written as the mariner reads it, shifted to the British
// national datum and written as a national grid reference.
void DatumAndGridDemo()
{
    Section("Datums and grid references");
    const pvc::CGeoPoint wgs84(51.4778, -0.0014); // Greenwich
    std::wstring text;
    pvcui::CLatLonFmtGeodeticDMM_MMM(L'.', L'\'', false).Format(text, wgs84, true, true);
    std::printf("WGS84 position          %s\n", U8(text).c_str());
    for (size_t i = 0; i < dag::NHorDatumSevenTerm::Count(); ++i) {
        const dag::CHorDatumSevenTerm& datum = dag::NHorDatumSevenTerm::Datum(i);
        if (datum.GetText(1) != L"OSGB36")
            continue;
        const pvc::CGeoPoint local = datum.FromWGS84(wgs84);
        const pvc::CGeoPoint back = datum.ToWGS84(local);
        std::printf("on %-20s %.6f %.6f (round trip %.1e deg)\n", U8(datum.GetText(2)).c_str(), local.Lat(),
                    local.Lon(), std::max(std::abs(back.Lat() - wgs84.Lat()), std::abs(back.Lon() - wgs84.Lon())));
        std::wstring grid;
        dag::CLatLonFmtGridTransMercatorBNGRef().Format(grid, local, true, true);
        std::printf("British grid reference  %s\n", U8(grid).c_str());
    }
}

// The NZ 61401 sample's header fields, then a small chart of banded
// colours written through the chart writer into the demo store, placed in
// Tasman Bay by linear georeferencing.
class CDemoChart : public rastest::CSyntheticChart {
public:
    explicit CDemoChart(std::wstring folder)
        : CSyntheticChart(L"DEMO1", 1000, 600, [](int32_t x, int32_t y) { return (x / 97 + y / 61) % 2; },
                          std::move(folder))
    {
        title = L"Tasman Bay demonstration";
        reference = Position(-41.2, 173.0);
        m_scale = 50000.0;
    }
};

void RasterChartDemo(const fs::path& data, const fs::path& out)
{
    Section("Raster chart header fields and a chart written into the store");
    std::ifstream kap(data / "bsb/linz_NZ61401/NZ61401.KAP", std::ios::binary);
    std::string header;
    for (char c; kap.get(c) && c != '\x1A';)
        header += c;
    const ras::CBsbHeaderField datum(header.data(), header.size(), L"KNP", L"GD");
    const ras::CBsbHeaderField notices(header.data(), header.size(), L"NTM", L"NE");
    ras::CEditionNumber edition;
    edition.Parse(notices.GetText());
    std::printf("NZ61401.KAP: datum %s, notices edition text %s -> %s\n", U8(datum.GetText()).c_str(),
                U8(notices.GetText()).c_str(), U8(edition.ToText()).c_str());

    CDemoChart chart((out / "demo.renc").wstring() + L"/");
    if (!chart.Create()) {
        std::printf("chart not written\n");
        return;
    }
    std::printf("wrote %s with entries:", U8(chart.GetContainerPath()).c_str());
    {
        ras::CArcMultiFile container(chart.GetContainerPath(), ras::CMultiFile::modeRead | ras::CMultiFile::shareDenyWrite,
                                     true);
        ras::CMultiFile::CDirIterator it(container);
        while (it.Next())
            std::printf(" %s(%d)", U8(it.GetName()).c_str(), it.GetLength());
    }
    const ras::CStubFileChartData stub(chart.GetContainerPath());
    for (const auto& panel : stub.Panels())
        std::printf("\npanel %s, scale 1:%d, projection %s", U8(panel->m_description).c_str(), panel->m_scale,
                    U8(panel->m_projectionName.GetText()).c_str());
    std::printf("\n");
}

// The SDK's side of a store: the demonstration chart written into a new
// store, the directory saved as an importer ends its run, and the store
// opened through the host, which finds the chart's panel by position.
void RasterStoreDemo(const fs::path& out)
{
    Section("Raster store opened by the SDK: panels by position and rectangle");
    fs::remove_all(out / "sdk.renc");
    const ras::CRencFolderName store(file::CFolderName((out / "sdk.renc").wstring() + L"/"));
    store.Create();
    CDemoChart chart(store.GetChartsFolder().AsString());
    if (!chart.Create()) {
        std::printf("chart not written\n");
        return;
    }
    qvx::CProgressMonitor monitor;
    ras::CChartDirectory(store, monitor).Save();
    ras::CRencHost host;
    host.Open(store);
    const std::shared_ptr<ras::CRenc> renc = host.Renc();
    std::printf("%zu chart(s), %zu panel(s); watching the marker: %s\n", renc->ChartDirectory().GetCount(),
                renc->PanelDirectory().size(), host.IsWatching() ? "yes" : "no");
    for (const auto& [lat, lon] : {std::pair{-41.19, 173.05}, std::pair{-40.0, 173.05}}) {
        std::printf("panels at %.2f %.2f:", lat, lon);
        for (const auto& entry : renc->PanelsAtPoint(pvc::CGeoPoint(lat, lon)))
            std::printf(" %s/%d", U8(entry.identifier.Chart()).c_str(), entry.identifier.Panel());
        std::printf("\n");
    }
    std::printf("panels meeting 41-42 S, 172-174 E: %zu\n",
                renc->PanelsInGeoRect(pvc::CGeoRect::FromAngles(-41.0, -42.0, 174.0, 172.0)).size());
}

void SystemDemo()
{
    Section("System facts (environment report)");
    std::printf("%s %s\n", U8(winx::COSVersion().GetDescription()).c_str(),
                U8(winx::CSystemInfo().GetDescription()).c_str());
}

constexpr const char* kUsage = "usage: qvdemo [DATA [OUT]] | --senc SENC | --renc STORE OUT\n"
                               "  DATA: the sample data (" QV_SHARED_DATA " by default); OUT: where the demo writes\n";

// The whole demonstration on the sample data, writing under out.
void WholeDemo(const fs::path& data, const fs::path& out)
{
    fs::create_directories(out);
    std::printf("%s\n", plat::version::VersionLine(plat::version::ThisModule()).c_str());
    StoreDemo(out);
    VpfVencDemo(data, out);
    qvdemo::VpfDrawDemo(out);
    CourseDemo();
    DatumAndGridDemo();
    RasterChartDemo(data, out);
    RasterStoreDemo(out);
    qvdemo::RasterDrawDemo(out);
    qvdemo::S57CellsDemo(data, out);
    qvdemo::WvsDemo(QV_WVS_FIXTURE, out);
    SystemDemo();
}

} // namespace

int main(int argc, char** argv)
{
    return tools::RunTool("qvdemo", kUsage, argc, argv, [&] {
        // "qvdemo --senc <folder>": the SDK's side of the demonstration's SENC;
        // "qvdemo --renc <store> <folder>": the SDK draws a raster store's charts.
        const std::string mode = argc > 1 ? argv[1] : "";
        const tools::CCommandLine words(std::vector<std::string>(argv + (mode == "--senc" || mode == "--renc" ? 2 : 1),
                                                                 argv + argc),
                                        {});
        if (mode == "--senc") {
            words.Expect(1, 1);
            qvdemo::SencDemo(tools::ExistingFolder(words[0]));
        } else if (mode == "--renc") {
            words.Expect(2, 2);
            const fs::path store = tools::ExistingFolder(words[0]);
            qvdemo::RasterStoreDrawDemo(store, fs::absolute(words[1]));
        } else {
            // Relative folders are taken from the current folder.
            words.Expect(0, 2);
            WholeDemo(tools::ExistingFolder(words.Count() > 0 ? words[0] : std::string(QV_SHARED_DATA)),
                      fs::absolute(words.Count() > 1 ? fs::path(words[1]) : fs::temp_directory_path() / "qvdemo"));
        }
        return 0;
    });
}
