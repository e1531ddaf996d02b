// Runs what the chart system can do so far on the bundled sample data and
// prints the results: a store folder written under its lock, the sample
// VPF database unpacked from its zip file and checked, courses between the
// sample charts' harbours, magnetic variation there, a position shifted to
// a national datum and written as a grid reference, and the environment
// report's system facts.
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
#include <qvx/Unzipper.h>
#include <winx/SystemInfo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// The sample DNC library as distributed in a zip file: unpacked and compared
// byte for byte with the unpacked copy.
void VpfZipDemo(const fs::path& data, const fs::path& out)
{
    Section("VPF database from its zip file");
    const fs::path zip = data / "vpf/dnc17_zip/coa17d.zip";
    std::ifstream in(zip, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        std::printf("%s not found\n", zip.c_str());
        return;
    }
    CUnzipper unzipper(bytes.data(), static_cast<uint32_t>(bytes.size()));
    const fs::path target = out / "dnc17";
    fs::remove_all(target);
    fs::create_directories(target);
    unzipper.ExtractAll(target.wstring() + L"/");
    size_t files = 0, same = 0;
    for (const auto& e : fs::recursive_directory_iterator(target)) {
        if (!e.is_regular_file())
            continue;
        ++files;
        const fs::path reference = data / "vpf/dnc17" / fs::relative(e.path(), target);
        if (!fs::exists(reference))
            continue;
        plat::fs::CFile a(e.path().string(), plat::fs::Access::Read, plat::fs::Share::DenyWrite);
        plat::fs::CFile b(reference.string(), plat::fs::Access::Read, plat::fs::Share::DenyWrite);
        if (qvx::CalculateCrc32(a, 65536, true) == qvx::CalculateCrc32(b, 65536, true))
            ++same;
    }
    std::printf("%llu entries unpacked, %zu files, %zu identical to the distributed copy (CRC-32)\n",
                static_cast<unsigned long long>(unzipper.GetEntryCount()), files, same);
}

void CourseDemo()
{
    Section("Courses and magnetic variation");
    struct Place {
        const char* name;
        double lat, lon;
    };
    const Place honolulu{"Honolulu (US5HA24M)", 21.3069, -157.8583};
    const Place baltimore{"Baltimore (US4MD81M)", 39.2667, -76.5794};
    const pvc::CGeoPoint a(honolulu.lat, honolulu.lon), b(baltimore.lat, baltimore.lon);
    const geo::CGeoLine_GreatCircle gc(a, b);
    const geo::CGeoLine_Rhumb rhumb(a, b);
    std::printf("%s -> %s\n", honolulu.name, baltimore.name);
    std::printf("  great circle %.1f NM, initial course %.1f deg\n",
                gc.Length(a, b).InUnit(pvc::DistanceUnits::NauticalMiles), gc.Bearing(a, b).Degrees());
    std::printf("  rhumb line   %.1f NM, constant course %.1f deg\n",
                rhumb.Length(a, b).InUnit(pvc::DistanceUnits::NauticalMiles), rhumb.Bearing(a, b).Degrees());
    const pvc::CDateTime when = pvc::CDateTime::FromUtcFields(2017, 6, 1);
    for (const Place& p : {honolulu, baltimore}) {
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

void SystemDemo()
{
    Section("System facts (environment report)");
    std::printf("%s %s\n", U8(winx::COSVersion().GetDescription()).c_str(),
                U8(winx::CSystemInfo().GetDescription()).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path data = argc > 1 ? fs::path(argv[1]) : fs::path(QV_SHARED_DATA);
    const fs::path out = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "qvdemo";
    fs::create_directories(out);
    std::printf("%s\n", plat::version::VersionLine(plat::version::ThisModule()).c_str());
    try {
        StoreDemo(out);
        VpfZipDemo(data, out);
        CourseDemo();
        DatumAndGridDemo();
        SystemDemo();
    } catch (const env::CExceptionBase& e) {
        std::fprintf(stderr, "%s\n", U8(env::FormatException(e)).c_str());
        return 1;
    }
    return 0;
}
