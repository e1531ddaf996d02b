// The image record on the sample GeoTIFF images and on images the test
// writes through GDAL: model, projection, datum, grid and map scale, each
// transform equal to GDAL's geotransform (gdalinfo reports the same), and
// the opening's refusals.
#include "geotiff/GeoTiffFile.h"
#include "GeoTiffTestSupport.h"
#include "geotiff/TiffHandle.h"

#include <dag/HorizontalDatum.h>
#include <dag/LatLonFmtGrid.h>
#include <env/Exception.h>
#include <plat/Text.h>
#include <qvx/AppRegistry.h>
#include <qvx/ProfilePrivate.h>

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

namespace geotiff_file_test {

namespace fs = std::filesystem;
using geotiff::CGeoTiffFile;
// The tests open images with CGeoTiffFile and compare its public fields, and the datum and grid it
// creates, with GDAL's own reading of the same file or with numbers written in the test. Sample
// images are read in place, while special cases are written by WriteImage into the scratch folder
// from a projection text and six transform terms. Terms puts the record's transform into GDAL's
// order so the two can be compared directly. The base suite sets GDAL up once for all tests, so
// its drivers must be registered before an image is written or opened. Refusals are checked by
// problem text and source line.
const fs::path kGeoTiffData = fs::path(QV_SHARED_DATA) / "geotiff";

// GDAL and the file system take UTF-8 here, while the importer takes wide paths.
std::wstring Wide(const fs::path& p) { return plat::text::FromUtf8(p.string()); }

// GDAL's geotransform of a file, or nothing.
std::vector<double> GdalTransform(const fs::path& p)
{
    const std::unique_ptr<GDALDataset> ds(GDALDataset::Open(p.string().c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
    double g[6];
    // An image with control points but no geotransform ends here too. The empty result then tells
    // the caller to leave out the comparison.
    if (!ds || ds->GetGeoTransform(g) == CE_Failure)
        return {};
    return std::vector<double>(g, g + 6);
}

std::vector<double> Terms(const CGeoTiffFile& f)
{
    const auto& t = f.m_transform;
    // GDAL computes x = g0 + column * g1 + row * g2 and y = g3 + column * g4 + row * g5. RotX is
    // therefore the third term and RotY the fifth, ahead of ScaleY; swapping them would show only
    // on rotated images.
    return {t.OriginX, t.ScaleX, t.RotX, t.OriginY, t.RotY, t.ScaleY};
}

class GeoTiffFile : public geotiff_test::CGdalSuite {
protected:
    // Runs before each test and the base's TearDown removes the folder after it, so tests may
    // reuse file names. The process id in the folder name keeps runs at the same time apart.
    void SetUp() override { MakeFolder("qv_geotifffile"); }
};

TEST_F(GeoTiffFile, TheSampleImages)
{
    // A null datumCode means that the file must give no datum at all, and wgs84 is then not looked
    // at.
    struct Row {
        const char* file;
        int32_t model, kind;
        int16_t datum;
        const wchar_t* datumCode;
        bool wgs84;
        int32_t scale;
    };
    // Model 1 is projected, 2 geographic and 0 neither; kind 2 is Transverse Mercator. The rows
    // with model 0 still count as georeferenced and have a scale, because a transform is enough
    // for both. For rgb-byte-tenth.tif the datum number is 32767, GeoTIFF's value for
    // user-defined, yet the datum is still recognised as WGS84.
    const Row rows[] = {
        {"rasterio/RGB.byte.tif", 1, 2, 6326, L"WGE", true, 1150000},
        {"rasterio/byte.tif", 1, 2, 6267, L"NAS", false, 225000},
        {"rasterio/rgb-byte-tenth.tif", 1, 2, 32767, L"WGE", true, 11500000},
        {"rasterio/rotated.tif", 0, 0, 0, nullptr, false, 53500},
        {"rasterio/world.byte.tif", 2, 0, 6326, L"WGE", true, 52500000},
        {"large_image/global_dem.tif", 2, 0, 6326, L"WGE", true, 435000000},
        {"large_image/rgba_geotiff.tiff", 1, 0, 6326, L"WGE", true, 370000},
        {"mapserver/toronto.tif", 0, 0, 0, nullptr, false, 395000},
        {"mapserver/raster.tif", 0, 0, 0, nullptr, false, 190},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        const fs::path p = kGeoTiffData / r.file;
        // The third argument asks for strict opening and the last for a certain model, where 0
        // accepts whatever the file holds.
        const CGeoTiffFile f(Wide(p), false, false, 0);
        EXPECT_EQ(f.m_eModel, r.model);
        EXPECT_EQ(f.m_ect, r.kind);
        EXPECT_EQ(f.m_nDatum, r.datum);
        EXPECT_EQ(f.m_nMapScale, r.scale);
        EXPECT_TRUE(f.m_bIsGeoTiff);
        const auto datum = f.CreateDatum();
        if (!r.datumCode) {
            EXPECT_EQ(datum, nullptr);
        } else {
            ASSERT_NE(datum, nullptr);
            EXPECT_EQ(datum->GetCode(), r.datumCode);
            // The code alone would not show which class was made, so the cast checks that WGS84
            // files get the dedicated type and others do not.
            EXPECT_EQ(dynamic_cast<const dag::CHorDatumWGS84*>(datum.get()) != nullptr, r.wgs84);
        }
        const std::unique_ptr<GDALDataset> ds(GDALDataset::Open(p.string().c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
        ASSERT_NE(ds, nullptr);
        EXPECT_EQ(f.m_nSizeX, ds->GetRasterXSize());
        EXPECT_EQ(f.m_nSizeY, ds->GetRasterYSize());
        const std::vector<double> gdal = GdalTransform(p);
        if (!gdal.empty()) {
            // The comparison is exact, without a tolerance: the terms have to be GDAL's own
            // doubles, and a detour through other arithmetic would fail here.
            EXPECT_EQ(Terms(f), gdal);
        }
    }
}

TEST_F(GeoTiffFile, DumpOfTheRgbSample)
{
    const CGeoTiffFile f(Wide(kGeoTiffData / "rasterio" / "RGB.byte.tif"), false, false, 0);
    std::ostringstream dump;
    f.Dump(dump);
    // The whole text is compared, so a renamed, moved or added field has to be changed here as
    // well. Numbers are printed with the stream's default six significant digits, which is why
    // 6378137 appears as 6.37814e+06.
    EXPECT_EQ(dump.str(), "  m_bIsGeoTiff 1\n  m_nSizeX 791\n  m_nSizeY 718\n  m_nDPI 96\n  m_nMapScale 1150000\n"
                          "  m_eModel 1\n  m_nBitsPerPixel 24\n  m_bPixelIsArea 1\n  m_ect 2\n  m_nDatum 6326\n"
                          "  m_dA 6.37814e+06\n  m_dB 6.35675e+06\n  m_dF0 0.9996\n  m_dTrueOriginLat 0\n"
                          "  m_dTrueOriginLon -75\n  m_dTrueOriginNorthing 0\n  m_dTrueOriginEasting 500000\n"
                          "  OriginX 101985\n  OriginY 2.82692e+06\n  ScaleX 300.038\n  ScaleY -300.042\n  RotX 0\n"
                          "  RotY 0\n\n");
    const auto grid = f.CreateGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Name(), L"<Transverse Mercator from file>");
    EXPECT_DOUBLE_EQ(grid->ScaleFactor(), 0.9996);
}

// byte.tif names NAD27 by its EPSG code alone: the built-in NASC datum's
// shift, not none.
TEST_F(GeoTiffFile, ADatumKnownByItsCodeAloneTakesTheBuiltInShift)
{
    const CGeoTiffFile f(Wide(kGeoTiffData / "rasterio" / "byte.tif"), false, false, 0);
    EXPECT_EQ(f.GetDatumCode(), L"NASC");
    EXPECT_EQ(f.m_dTrueOriginLon, -117.0);
    // Three shifts in metres come first; the rotations and the scale that follow are 0, which is
    // why a three-term datum is expected below.
    EXPECT_EQ(f.m_adToWGS84, (std::array<double, 7>{-8, 160, 176, 0, 0, 0, 0}));
    const auto datum = f.CreateDatum();
    ASSERT_NE(datum, nullptr);
    EXPECT_NE(dynamic_cast<const dag::CHorDatumThreeTerm*>(datum.get()), nullptr);
    // The code NASC is split in the datum object: GetCode gives NAS, as in the sample table, and
    // the sub-area letter gives the C.
    EXPECT_EQ(datum->GetSubAreaLetter(), L'C');
}

// Covers the two sources of a transform other than the image's own geotransform, and what happens
// when neither is there.
TEST_F(GeoTiffFile, ControlPointsAndWorldFiles)
{
    // No geotransform, four control points in Pseudo-Mercator: the fit, and
    // no projection kind (the spherical Mercator is not the ellipsoidal one).
    const CGeoTiffFile gcps(Wide(kGeoTiffData / "large_image" / "rgba_geotiff.tiff"), false, false, 0);
    const double gdal[6] = {-10871649.873181608, 97.77818507997574, 0, 3949392.8198705595, 0, -97.72497866707454};
    const std::vector<double> terms = Terms(gcps);
    // The fit is calculated, so equality is relative, with 1 as the smallest reference. The x
    // origin of about 10.9 million may differ by about 0.01 m, while the rotation terms, expected
    // to be 0, may differ by 1e-9.
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(terms[size_t(i)], gdal[i], 1e-9 * std::max(1.0, std::fabs(gdal[i]))) << i;
    EXPECT_EQ(gcps.m_ect, CGeoTiffFile::ProjectionNone);
    try {
        // The same file opened without trouble above, so the strict flag alone makes the
        // difference. Reaching the next line means nothing was thrown.
        CGeoTiffFile(Wide(kGeoTiffData / "large_image" / "rgba_geotiff.tiff"), false, true, 0);
        ADD_FAILURE() << "strict opening refuses the spherical Mercator";
    } catch (const geotiff::CExceptionTiff& e) {
        EXPECT_EQ(e.GetProblem(), L"No suitable projection found");
        // The line number tells which refusal was reached. It follows the importer's source, so an
        // edit that moves the throwing statement changes the number expected here.
        EXPECT_EQ(e.GetSourceLine(), 650);
    }

    // toronto.tif holds no georeferencing: GDAL reads the .tfw beside it.
    const CGeoTiffFile original(Wide(kGeoTiffData / "mapserver" / "toronto.tif"), false, false, 0);
    fs::copy_file(kGeoTiffData / "mapserver" / "toronto.tif", folder / "toronto.tif");
    // A missing transform is refused in both modes, unlike a missing projection, which only strict
    // opening refuses.
    for (const bool strict : {false, true}) {
        try {
            CGeoTiffFile(Wide(folder / "toronto.tif"), false, strict, 0);
            ADD_FAILURE() << "no transform without the world file";
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"No pixel to projection transformation");
            EXPECT_EQ(e.GetSourceLine(), 673);
        }
    }
    fs::copy_file(kGeoTiffData / "mapserver" / "toronto.tfw", folder / "toronto.tfwx");
    const CGeoTiffFile copy(Wide(folder / "toronto.tif"), false, false, 0);
    EXPECT_EQ(Terms(copy), Terms(original));
    EXPECT_EQ(Terms(copy), (std::vector<double>{456800, 100, 0, 4957150, 0, -100}));
}

// A 10 x 10 image written through GDAL with the projection text and the
// geotransform.
fs::path WriteImage(const fs::path& p, const std::string& wkt, const std::vector<double>& g)
{
    // An empty projection text or an empty transform is not written at all, which is how an image
    // without georeferencing is made.
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    GDALDataset* ds = driver->Create(p.string().c_str(), 10, 10, 1, GDT_Byte, nullptr);
    EXPECT_NE(ds, nullptr);
    if (!wkt.empty())
        ds->SetProjection(wkt.c_str());
    if (!g.empty())
        ds->SetGeoTransform(const_cast<double*>(g.data()));
    // Closing writes what GDAL still holds in memory, so it has to come before the importer opens
    // the path. Returning the path lets the call stand inside the constructor's argument.
    GDALClose(GDALDataset::ToHandle(ds));
    return p;
}

std::string EpsgWkt(int code)
{
    OGRSpatialReference srs;
    srs.importFromEPSG(code);
    char* wkt = nullptr;
    srs.exportToWkt(&wkt);
    // GDAL allocates the text and leaves it to the caller, so it is copied before CPLFree releases
    // it.
    const std::string text = wkt ? wkt : "";
    CPLFree(wkt);
    return text;
}

// The text carries no EPSG codes, so what is read from it has to come from names and numbers.
const char* const kWgs84Geog = "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
                               "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]";

std::string Projected(const std::string& projection, const std::string& parameters)
{
    // The unit follows the parameters directly, so the parameters text must end with a comma.
    return "PROJCS[\"p\"," + std::string(kWgs84Geog) + ",PROJECTION[\"" + projection + "\"]," + parameters +
           "UNIT[\"metre\",1]]";
}

// Checks when the two pixel sizes count as consistent, how the map scale is rounded and what a
// requested model does. The files stay in the folder, and the later steps open them again.
TEST_F(GeoTiffFile, GeoreferencingRulesOnWrittenImages)
{
    const std::string utm = EpsgWkt(32631);
    struct Row {
        const char* name;
        std::string wkt;
        std::vector<double> transform;
        bool georeferenced;
        int32_t scale;
    };
    // At 96 dpi a metre holds about 3,779.5 pixels, so the identity's 1 m pixels give 3,800 after
    // rounding. For near.tif the sides alone would give about 37,795 and 39,307, and 38,500 lies
    // between them. In flat.tif 10 * 10 - 20 * 5 = 0: the image collapses to a line, so the scale
    // is 0 although the file counts as georeferenced.
    const Row rows[] = {
        // Pixel sizes 6 % and 4 % apart.
        {"far.tif", utm, {500000, 10, 0, 6000000, 0, -10.6}, false, 39000},
        {"near.tif", utm, {500000, 10, 0, 6000000, 0, -10.4}, true, 38500},
        // 10 m at 96 dpi: 37,795.3 rounds to 38,000.
        {"ten.tif", utm, {500000, 10, 0, 6000000, 0, -10}, true, 38000},
        // 0.001 degree: 111.12 m, raw 419,981, 420,000.
        {"geo.tif", kWgs84Geog, {10, 0.001, 0, 50, 0, -0.001}, true, 420000},
        // The identity GDAL reports for an image without georeferencing.
        {"identity.tif", utm, {0, 1, 0, 0, 0, 1}, false, 3800},
        // A degenerate transform has no scale.
        {"flat.tif", utm, {500000, 10, 20, 6000000, 5, 10}, true, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Opening is not strict, so far.tif gives a record that is marked as not georeferenced but
        // still has a scale.
        const CGeoTiffFile f(Wide(WriteImage(folder / r.name, r.wkt, r.transform)), false, false, 0);
        EXPECT_EQ(f.m_bIsGeoTiff, r.georeferenced);
        EXPECT_EQ(f.m_nMapScale, r.scale);
    }
    try {
        CGeoTiffFile(Wide(folder / "far.tif"), false, true, 0);
        ADD_FAILURE() << "strict refuses scales 6 % apart";
    } catch (const geotiff::CExceptionTiff& e) {
        EXPECT_EQ(e.GetProblem(), L"Invalid Geo Transform - inconsistent x and y scale values");
        EXPECT_EQ(e.GetSourceLine(), 692);
    }
    // A requested model the file contradicts.
    for (const auto& [file, model, line] : {std::tuple{"ten.tif", 2, 543}, std::tuple{"geo.tif", 1, 549}}) {
        // ten.tif is projected and is asked for as geographic, geo.tif the other way round. Each
        // is refused at a line of its own, even though the opening is not strict.
        try {
            CGeoTiffFile(Wide(folder / file), false, false, model);
            ADD_FAILURE() << file;
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Invalid model requested");
            // The number in the detail is the model asked for, not the one the file holds.
            EXPECT_EQ(e.GetDetail(), L"m_eModel (" + std::to_wstring(model) + L")");
            EXPECT_EQ(e.GetSourceLine(), line);
        }
    }
    // No georeferencing at all, strict or not.
    WriteImage(folder / "bare.tif", "", {});
    for (const bool strict : {false, true})
        EXPECT_THROW(CGeoTiffFile(Wide(folder / "bare.tif"), false, strict, 0), env::CExceptionUser);
}

TEST_F(GeoTiffFile, ProjectionsAndTheirParameters)
{
    // Both pixel sides are 10 m, so the rule on unequal scales stays out of these cases.
    const std::vector<double> g{0, 10, 0, 0, 0, -10};
    struct Row {
        const char* name;
        std::string wkt;
        int32_t kind;
        double f0, lat0;
    };
    // A Mercator given by a latitude is turned into a scale factor at the equator: f0 = cos(lat) /
    // sqrt(1 - e2 * sin(lat)^2). For 50 degrees that is 0.642788 / 0.998034 = 0.644054, and for 30
    // degrees 0.866751, with the origin latitude set to 0. Transverse Mercator keeps its factor
    // and latitude as written. The Lambert conic has no kind, so its fields stay 0, though the
    // model is still projected.
    const Row rows[] = {
        {"m1.tif", Projected("Mercator_1SP", "PARAMETER[\"central_meridian\",3],PARAMETER[\"scale_factor\",1],"
                                             "PARAMETER[\"latitude_of_origin\",50],PARAMETER[\"false_easting\",0],"
                                             "PARAMETER[\"false_northing\",0],"),
         1, 0.644054, 0},
        {"m2.tif", Projected("Mercator_2SP", "PARAMETER[\"standard_parallel_1\",30],PARAMETER[\"central_meridian\",0],"
                                             "PARAMETER[\"false_easting\",0],PARAMETER[\"false_northing\",0],"),
         1, 0.866751, 0},
        {"tm.tif", Projected("transverse_mercator", "PARAMETER[\"latitude_of_origin\",49],PARAMETER[\"central_meridian\",-2],"
                                                    "PARAMETER[\"scale_factor\",0.9996012717],PARAMETER[\"false_easting\",400000],"
                                                    "PARAMETER[\"false_northing\",-100000],"),
         2, 0.9996012717, 49},
        {"lcc.tif", Projected("Lambert_Conformal_Conic_1SP", "PARAMETER[\"latitude_of_origin\",46.5],PARAMETER[\"central_meridian\",3],"
                                                             "PARAMETER[\"scale_factor\",1],PARAMETER[\"false_easting\",700000],"
                                                             "PARAMETER[\"false_northing\",6600000],"),
         0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const CGeoTiffFile f(Wide(WriteImage(folder / r.name, r.wkt, g)), false, false, 0);
        EXPECT_EQ(f.m_eModel, 1);
        EXPECT_EQ(f.m_ect, r.kind);
        // The Mercator factors in the table are written to six decimals, and the tolerance is half
        // a unit of the last one.
        EXPECT_NEAR(f.m_dF0, r.f0, 5e-7);
        EXPECT_DOUBLE_EQ(f.m_dTrueOriginLat, r.lat0);
        EXPECT_EQ(f.CreateGrid() != nullptr, r.kind != 0);
    }
}

std::string NamedDatum(const std::string& datum, const std::string& spheroid)
{
    // No authority code is given, so the datum can be recognised by its name alone.
    return "GEOGCS[\"g\",DATUM[\"" + datum + "\"," + spheroid + "],PRIMEM[\"Greenwich\",0],"
           "UNIT[\"degree\",0.0174532925199433]]";
}

TEST_F(GeoTiffFile, DatumsKnownOnlyByName)
{
    const std::vector<double> g{10, 0.001, 0, 50, 0, -0.001};
    const CGeoTiffFile ed50(
        Wide(WriteImage(folder / "ed50.tif", NamedDatum("ED50", "SPHEROID[\"International 1924\",6378388,297]"), g)),
        false, false, 0);
    // The number says user-defined, and the shift checked next was therefore found through the
    // name ED50.
    EXPECT_EQ(ed50.m_nDatum, 32767);
    EXPECT_EQ(ed50.m_adToWGS84, (std::array<double, 7>{-87, -98, -121, 0, 0, 0, 0}));
    EXPECT_EQ(ed50.GetDatumCode(), L"UND");
    const auto three = ed50.CreateDatum();
    ASSERT_NE(three, nullptr);
    EXPECT_NE(dynamic_cast<const dag::CHorDatumThreeTerm*>(three.get()), nullptr);
    // With no known code, the first name is built from the datum number and the second is the name
    // in the file.
    EXPECT_EQ(three->GetName(0, false), L"D_32767");
    EXPECT_EQ(three->GetName(1, false), L"ED50");

    // projinfo -s EPSG:4277 -t EPSG:4326 --spatial-test intersects
    // --hide-ballpark: EPSG:1314 first, (446.448, -125.157, 542.06, 0.15,
    // 0.247, 0.842, -20.489).
    const CGeoTiffFile osgb(Wide(WriteImage(folder / "osgb.tif",
                                            NamedDatum("OSGB36", "SPHEROID[\"Airy 1830\",6377563.396,299.3249646]"), g)),
                            false, false, 0);
    // The order is three shifts in metres, three rotations in arc seconds and the scale in parts
    // per million. Rotations and scale are not 0 here, so a seven-term datum is expected, where
    // ED50 gave a three-term one.
    const std::array<double, 7> helmert{446.448, -125.157, 542.06, 0.15, 0.247, 0.842, -20.489};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_NEAR(osgb.m_adToWGS84[i], helmert[i], 1e-9) << i;
    EXPECT_NE(dynamic_cast<const dag::CHorDatumSevenTerm*>(osgb.CreateDatum().get()), nullptr);

    std::array<double, 7> none{};
    // An unknown name is reported by the return value and does not throw.
    EXPECT_FALSE(geotiff::LookUpWgs84ShiftByName(L"No_Such_Datum_Anywhere", none));
}

// An ellipsoid without axes (PROJ refuses this one, so the file has no
// usable spatial reference) takes the settings' axes; with none set the
// axes stay 0 and the file gives no grid.
TEST_F(GeoTiffFile, DefaultAxesFromTheSettings)
{
    const std::string noAxes =
        "PROJCS[\"p\",GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",0,0]],PRIMEM[\"Greenwich\",0],"
        "UNIT[\"degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"scale_factor\","
        "0.9996],UNIT[\"metre\",1]]";
    const fs::path p = WriteImage(folder / "axes.tif", noAxes, {0, 10, 0, 0, 0, -10});
    auto setAxes = [](double a, double b) {
        qvx::CProfilePrivate settings(L"Settings");
        settings.SetDouble(L"DefaultSemiMajor", a);
        settings.SetDouble(L"DefaultSemiMinor", b);
    };
    // The axes are read while the file is opened, so each setting has to be made before its record
    // is built. Zeros are written first so that values left from elsewhere cannot count.
    setAxes(0.0, 0.0);
    const CGeoTiffFile without(Wide(p), false, false, 0);
    EXPECT_EQ(without.m_dA, 0.0);
    EXPECT_EQ(without.CreateGrid(), nullptr);
    setAxes(6378137.0, 6356752.314245179);
    const CGeoTiffFile with(Wide(p), false, false, 0);
    // The registry is shared by the whole suite, so the settings are put back before another test
    // can read them. The record keeps the axes it took at opening.
    setAxes(0.0, 0.0);
    EXPECT_EQ(with.m_dA, 6378137.0);
    EXPECT_EQ(with.m_dB, 6356752.314245179);
}

TEST_F(GeoTiffFile, TheGdalSetUpCountsItsUsers)
{
    // The suite holds one use already, so the count goes to 3 here, and the two exits bring it
    // back to 1. If an exit took GDAL down before the last user left, the driver lookups would
    // return null and the tests after this one would have no drivers.
    geotiff::InitGdal(L"/usr/share/gdal");
    geotiff::InitGdal(L"/somewhere/else");
    geotiff::ExitGdal();
    EXPECT_NE(GetGDALDriverManager()->GetDriverByName("GTiff"), nullptr);
    geotiff::ExitGdal();
    // The suite's own set-up is still in force.
    EXPECT_NE(GetGDALDriverManager()->GetDriverByName("GTiff"), nullptr);
    EXPECT_STREQ(geotiff::CsvFilenameHook("gcs.csv"), geotiff::CsvFilenameHook("gcs.csv"));
}

} // namespace geotiff_file_test
