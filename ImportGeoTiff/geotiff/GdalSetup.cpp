// The process-wide GDAL set-up, the support-table hook, and the WGS84
// shift of a datum known only by its name.
#include "geotiff/GeoTiffFile.h"

#include <plat/Text.h>

#include <cpl_conv.h>
#include <cpl_csv.h>
#include <gdal_priv.h>
#include <ogr_srs_api.h>
#include <proj.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace geotiff {

namespace {

// Calls of InitGdal not yet matched by ExitGdal; only the steps from 0 to 1 and from 1 to 0 do any
// work.
int g_gdalUsers = 0;
std::wstring g_gdalDataFolder;

// The hook's paths: built once per name and kept for the process, since
// GDAL may hold the pointer it was given.
std::mutex& GdalPathMutex()
{
    static std::mutex m;
    return m;
}
std::map<std::string, std::string>& GdalPathCache()
{
    // Allocated and never deleted, so the pointers handed out stay valid even while statics are
    // destroyed at exit. Map nodes do not move, so adding names leaves earlier pointers intact.
    static auto* cache = new std::map<std::string, std::string>;
    return *cache;
}

bool GdalNamesEqualIgnoringCase(const std::string& a, const std::string& b)
{
    // The casts matter for UTF-8 bytes above 0x7F: std::tolower is undefined for negative values
    // other than EOF.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The lowest code of a geographic 2-D EPSG system, not deprecated, whose
// name equals the datum name; 0 for none.
long GdalGeographicCodeByName(const std::string& name)
{
    int count = 0;
    OSRCRSInfo** list = OSRGetCRSInfoListFromDatabase("EPSG", nullptr, &count);
    long best = 0;
    for (int i = 0; list && i < count; ++i) {
        const OSRCRSInfo* info = list[i];
        if (!info || info->eType != OSR_CRS_TYPE_GEOGRAPHIC_2D || info->bDeprecated || !info->pszName ||
            !info->pszCode || !GdalNamesEqualIgnoringCase(info->pszName, name))
            continue;
        // Text that does not start with a number gives 0 and is passed over by the test below.
        const long code = std::strtol(info->pszCode, nullptr, 10);
        if (code > 0 && (best == 0 || code < best))
            best = code;
    }
    OSRDestroyCRSInfoList(list);
    return best;
}

struct SProjDeleter {
    PJ_CONTEXT* ctx;
    void operator()(PJ* p) const { proj_destroy(p); }
};

} // namespace

// Finds the EPSG system by name, then asks PROJ for its operations to EPSG:4326 and takes the
// first that can be written as seven shift values. These are three translations in metres, three
// rotations in arc-seconds and a scale in parts per million, the order CreateDatum reads. The
// array is written only when the result is true.
bool LookUpWgs84ShiftByName(const std::wstring& datumName, std::array<double, 7>& values)
{
    const long code = GdalGeographicCodeByName(plat::text::ToUtf8(datumName));
    if (code == 0)
        return false;
    PJ_CONTEXT* ctx = proj_context_create();
    if (!ctx)
        return false;
    bool found = false;
    {
        using Object = std::unique_ptr<PJ, SProjDeleter>;
        const std::string source = "EPSG:" + std::to_string(code);
        const Object from(proj_create(ctx, source.c_str()), SProjDeleter{ctx});
        const Object to(proj_create(ctx, "EPSG:4326"), SProjDeleter{ctx});
        PJ_OPERATION_FACTORY_CONTEXT* factory = proj_create_operation_factory_context(ctx, nullptr);
        if (from && to && factory) {
            // Also admits operations whose area of use covers only part of the region; PROJ's
            // default demands full containment.
            proj_operation_factory_context_set_spatial_criterion(ctx, factory,
                                                                 PROJ_SPATIAL_CRITERION_PARTIAL_INTERSECTION);
            // Ballpark operations ignore the datum shift, so their values would pass for a real
            // one.
            proj_operation_factory_context_set_allow_ballpark_transformations(ctx, factory, 0);
            if (PJ_OBJ_LIST* operations = proj_create_operations(ctx, from.get(), to.get(), factory)) {
                const int count = proj_list_get_count(operations);
                for (int i = 0; i < count && !found; ++i) {
                    const Object operation(proj_list_get(ctx, operations, i), SProjDeleter{ctx});
                    double v[7] = {};
                    // Fails without an error report for operations that have no such form, such as
                    // grid-based ones, and the loop moves on to the next.
                    if (operation && proj_coordoperation_get_towgs84_values(ctx, operation.get(), v, 7, 0)) {
                        std::copy(std::begin(v), std::end(v), values.begin());
                        found = true;
                    }
                }
                proj_list_destroy(operations);
            }
        }
        if (factory)
            proj_operation_factory_context_destroy(factory);
    }
    // The inner block has ended, so the PJ objects are already destroyed; they must go before the
    // context they were created in.
    proj_context_destroy(ctx);
    return found;
}

void InitGdal(const std::wstring& dataFolder)
{
    // Later callers only raise the count, and the folder they pass is ignored.
    if (++g_gdalUsers != 1)
        return;
    g_gdalDataFolder = dataFolder;
    // CsvFilenameHook appends the file name directly, so "/usr/share/gdal" needs its slash. An
    // empty folder stays empty, which makes the hook return the bare name.
    if (!g_gdalDataFolder.empty() && g_gdalDataFolder.back() != L'/')
        g_gdalDataFolder += L'/';
    GDALAllRegister();
    CPLSetConfigOption("GDAL_PAM_ENABLED", "YES");
    // GDAL sets up its GeoTIFF support (and its libtiff handlers) on first
    // use: do it now, before any handler of ours is saved and restored.
    if (GDALDriver* gtiff = GetGDALDriverManager()->GetDriverByName("GTiff")) {
        const char* scratch = "/vsimem/qv_gdal_setup.tif";
        if (GDALDataset* ds = gtiff->Create(scratch, 1, 1, 1, GDT_Byte, nullptr))
            GDALClose(GDALDataset::ToHandle(ds));
        VSIUnlink(scratch);
    }
    SetCSVFilenameHook(&CsvFilenameHook);
}

void ExitGdal()
{
    // A surplus call is ignored, which keeps the count from going negative and spoiling the next
    // InitGdal.
    if (g_gdalUsers <= 0)
        return;
    if (--g_gdalUsers != 0)
        return;
    GDALDestroyDriverManager();
    g_gdalDataFolder.clear();
}

// Joins folder and name on the first request and answers later ones from the cache. The cache owns
// the returned text, so the caller must not free it. A null name is treated as empty and gives the
// folder itself.
const char* CsvFilenameHook(const char* name)
{
    const std::lock_guard lock(GdalPathMutex());
    const std::string key = name ? name : "";
    auto& cache = GdalPathCache();
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, plat::text::ToUtf8(g_gdalDataFolder + plat::text::FromUtf8(key))).first;
    return it->second.c_str();
}

} // namespace geotiff
