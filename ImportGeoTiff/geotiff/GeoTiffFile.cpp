/*
 * Fills one record from one GeoTIFF image in two passes over the same path. libtiff runs first and
 * supplies size, depth, resolution and date; GDAL then supplies the spatial reference and the
 * pixel-to-map transform. Later steps rest on earlier ones: the ellipsoid axes feed the Mercator
 * scale factor, the model decides whether projection parameters are read and how the scales are
 * judged, and DPI and transform together give the map scale. The strict flag turns several
 * shortcomings into exceptions which otherwise leave fields at their defaults. The helpers above
 * the constructor classify projections, recognise Web Mercator and find built-in datums.
 */
#include "geotiff/GeoTiffFile.h"

#include "geotiff/AffineTransform.h"
#include "geotiff/AuxXmlParser.h"
#include "geotiff/TiffDate.h"
#include "geotiff/TiffHandle.h"

#include <dag/HorizontalDatum.h>
#include <dag/HorizontalDatumSevenTerm.h>
#include <dag/LatLonFmtGridMercator.h>
#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileName.h>
#include <file/Utf.h>
#include <plat/Text.h>
#include <qvx/ProfilePrivate.h>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <tiffio.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace geotiff {

namespace {

const wchar_t* const kGeoTiffFileSource = L"GeoTiffFile.cpp";
constexpr float kGeoTiffDefaultResolution = 96.0f;
constexpr int kGeoTiffOpenScopeLine = 386;
constexpr int kGeoTiffGdalOpenLine = 403;
constexpr int kGeoTiffBadWktLine = 459;
constexpr int kGeoTiffProjectedModelLine = 543;
constexpr int kGeoTiffGeographicModelLine = 549;
constexpr int kGeoTiffNoProjectionLine = 650;
constexpr int kGeoTiffNoTransformLine = 673;
constexpr int kGeoTiffScalesDifferLine = 692;
// Sixty nautical miles of 1852 m. It turns degrees into metres for the representative map scale
// alone, so the shrinking of a longitude degree away from the equator is not taken into account.
constexpr double kGeoTiffMetresPerDegree = 111120.0;

std::wstring GeoTiffNarrowToWide(const char* text)
{
    // The GDAL getters used here return null for a missing node, and a null must not reach the
    // text conversion.
    return text ? plat::text::FromUtf8(text) : std::wstring();
}

bool GeoTiffEqualsIgnoringCase(const std::string& a, const char* b)
{
    const std::string other(b);
    // The sizes are compared first because this form of std::equal takes no end for the second
    // range and would read past a shorter one.
    return a.size() == other.size() &&
           std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values other than EOF, so a plain char
               // above 127 has to go through unsigned char.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The projection kind of a projection name.
int32_t GeoTiffProjectionKind(const char* name)
{
    // A spatial reference without a PROJECTION node hands in null here.
    if (!name)
        return CGeoTiffFile::ProjectionNone;
    const std::string n(name);
    for (const char* mercator : {"Mercator_1SP", "Mercator_2SP", "mercator"})
        if (GeoTiffEqualsIgnoringCase(n, mercator))
            return CGeoTiffFile::ProjectionMercator;
    // These are whole-name matches, so each variant has to be listed; a name that merely begins
    // with "Transverse_Mercator" is not accepted.
    for (const char* transverse : {"Transverse_Mercator", "Transverse_Mercator_MapInfo_21",
                                   "Transverse_Mercator_MapInfo_22", "Transverse_Mercator_MapInfo_23",
                                   "Transverse_Mercator_MapInfo_24", "Transverse_Mercator_MapInfo_25", "Gauss_Kruger"})
        if (GeoTiffEqualsIgnoringCase(n, transverse))
            return CGeoTiffFile::ProjectionTransverseMercator;
    // Every other name ends here, the Lambert ones included. A strict opening of a projected image
    // then throws, while a lenient one goes on without projection parameters.
    return CGeoTiffFile::ProjectionNone;
}

// Web ("Pseudo") Mercator: spherical formulas on the WGS84 axes, which GDAL
// writes as Mercator_1SP with the sphere only in an extension. Read as the
// ellipsoidal projection its latitudes would be up to about 20 km off.
bool GeoTiffIsWebMercator(const OGRSpatialReference& srs)
{
    // The null node asks for the code at the root of the definition, after the PROJCS node has
    // been tried.
    for (const char* node : {"PROJCS", static_cast<const char*>(nullptr)})
        if (const char* code = srs.GetAuthorityCode(node))
            if (std::string(code) == "3857" || std::string(code) == "3785" || std::string(code) == "900913")
                return true;
    if (const char* extension = srs.GetExtension("PROJCS", "PROJ4", nullptr))
        if (std::string(extension).find("+a=6378137 +b=6378137") != std::string::npos)
            return true;
    // The last test looks at what GDAL itself makes of the definition, for files with neither a
    // known code nor the extension. exportToProj4 allocates the string, so it is released with
    // CPLFree whatever the outcome; null is allowed there.
    char* proj4 = nullptr;
    bool sphere = false;
    if (srs.exportToProj4(&proj4) == OGRERR_NONE && proj4)
        sphere = std::string(proj4).find("+proj=merc +a=6378137 +b=6378137") != std::string::npos;
    CPLFree(proj4);
    return sphere;
}

// A number of the settings section "Settings", written back when read.
double GeoTiffSetting(const wchar_t* name)
{
    return qvx::CProfilePrivate(L"Settings").GetDouble(name, 0.0, true);
}

// The file's whole bytes as text (byte-order mark, else UTF-8 when the
// bytes look so, else Windows-1252).
std::wstring GeoTiffReadText(const std::wstring& path)
{
    // Binary mode keeps the bytes as stored, so the encoding is judged on the real content. A file
    // that cannot be opened yields no bytes.
    std::ifstream in(plat::text::ToUtf8(path), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return StringFromBytes(bytes.data(), bytes.size());
}

// The built-in datum of a short code ("NASC": code NAS, sub-area C).
std::shared_ptr<const dag::CHorDatum> GeoTiffBuiltInDatum(const std::wstring& code)
{
    // These codes, and an empty one from GetDatumCode, stand for no entry to look up, so the
    // caller leaves the shift as it is.
    if (code.size() < 3 || code == L"UND" || code == L"UNK" || code == L"WGE")
        return {};
    const std::wstring base = code.substr(0, 3);
    const wchar_t letter = code.size() > 3 ? code[3] : 0;
    for (const auto& datum : dag::GetBuiltInDatums()) {
        if (!datum || datum->GetCode().substr(0, 3) != base)
            continue;
        const wchar_t own = datum->GetSubAreaLetter();
        // A code without a fourth letter matches only a datum without a sub-area, which may be
        // marked by 0 or by a space. "NASC" therefore finds NAS with letter C, and plain "NAS"
        // does not settle for one of the lettered areas.
        if ((letter == 0 && (own == 0 || own == L' ')) || own == letter)
            return datum;
    }
    return {};
}

// Owns the dataset so that it is closed on every way out of the constructor: the normal end, the
// early return and each throw.
struct SGeoTiffGdalDataset {
    GDALDataset* dataset = nullptr;
    ~SGeoTiffGdalDataset()
    {
        if (dataset)
            GDALClose(GDALDataset::ToHandle(dataset));
    }
};

std::wstring PixelFormatDetail(unsigned samples, unsigned bits)
{
    // Two ten-digit numbers give 55 characters, so the text fits. It is pure ASCII, which lets the
    // characters be widened one by one.
    char text[80];
    std::snprintf(text, sizeof text, "wSamplesPerPixel(%u) wBitsPerSample(%u)", samples, bits);
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

} // namespace

// Conflicts with a requested model, unsupported pixel formats and a missing transform throw even
// when strict is false. The requested model is stored first and stays in place if the file has no
// spatial reference, or one that is neither projected nor geographic.
CGeoTiffFile::CGeoTiffFile(const std::wstring& path, bool openMode, bool strict, int32_t model) : m_eModel(model)
{
    env::CContextScope scope(L"Opening GeoTIFF file", L"", kGeoTiffFileSource, kGeoTiffOpenScopeLine);
    // Lives until the end of the constructor, because pending libtiff errors are also asked for
    // after the GDAL steps.
    CLibTiffErrorConverter converter;
    {
        // The inner block ends the handle's life before GDAL opens the same path.
        const CTiffHandle tiff(path, openMode);
        CheckTiffLayout(tiff);
        m_dtDate = ReadTiffDate(tiff);
    }

    SGeoTiffGdalDataset gdal;
    {
        // GDAL's own messages for a file it cannot read are the caller's
        // business: the record says what it found.
        CPLPushErrorHandler(CPLQuietErrorHandler);
        // The quiet handler covers just this call. Push and pop must stay paired, or GDAL messages
        // would remain silenced for later code.
        gdal.dataset = GDALDataset::Open(plat::text::ToUtf8(path).c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY);
        CPLPopErrorHandler();
    }
    // Asked before the dataset is tested, so a recorded libtiff error is thrown with its own text,
    // even in a lenient opening that would otherwise just return.
    CLibTiffErrorConverter::ThrowPendingError();
    if (!gdal.dataset) {
        if (strict)
            throw env::CExceptionUser(L"Failed to open " + path, L"Couldn't open with GDAL", kGeoTiffFileSource,
                                      kGeoTiffGdalOpenLine);
        // A lenient opening ends here with size, depth, resolution and date filled. The rest keeps
        // its defaults, so the record says it is not georeferenced and has map scale 0.
        return;
    }
    GDALDataset& ds = *gdal.dataset;

    const char* raster = ds.GetMetadataItem("PIXEL_OR_AREA", "");
    if (!raster)
        raster = ds.GetMetadataItem("AREA_OR_POINT", "");
    // Area is the default, and only an explicit "Point" changes it. The flag is merely recorded;
    // the transform below is not moved by half a pixel for it.
    if (raster && GeoTiffEqualsIgnoringCase(raster, "Point"))
        m_bPixelIsArea = false;

    // Three sources are tried in turn, and the first with text wins: the dataset's own projection,
    // that of its ground control points, then the "image.tif.aux.xml" file beside "image.tif".
    std::string projection = ds.GetProjectionRef() ? ds.GetProjectionRef() : "";
    if (projection.empty() && ds.GetGCPProjection())
        projection = ds.GetGCPProjection();
    const std::wstring auxPath = path + L".aux.xml";
    if (projection.empty() && file::CFileName(auxPath).Exists())
        if (const auto transform = ParseAuxXmlTransform(GeoTiffReadText(auxPath)))
            projection = plat::text::ToUtf8(transform->GetSpatialReferenceWkt());

    OGRSpatialReference srs;
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    // No text is no spatial reference rather than a corrupt one.
    const OGRErr imported = projection.empty() ? OGRERR_FAILURE : srs.importFromWkt(projection.c_str());
    // Unreadable text stops a strict opening only. A lenient one goes on as if there were no
    // spatial reference, and so does either kind when the text is missing altogether.
    if (imported == OGRERR_CORRUPT_DATA && strict)
        throw env::CExceptionUser(L"Failed to open " + path, L"Bad WKT " + plat::text::FromUtf8(projection),
                                  kGeoTiffFileSource, kGeoTiffBadWktLine);
    const bool haveSrs = imported == OGRERR_NONE && !srs.IsEmpty();
    // Can add EPSG codes to nodes that lack them, so it has to run before the authority codes are
    // read below.
    if (haveSrs)
        srs.AutoIdentifyEPSG();

    // Without a spatial reference the axes come from the settings, whose default of 0 means no
    // ellipsoid. They must be final before the Mercator scale factor is computed from them.
    m_dA = haveSrs ? srs.GetSemiMajor() : 0.0;
    if (m_dA == 0.0)
        m_dA = GeoTiffSetting(L"DefaultSemiMajor");
    m_dB = haveSrs ? srs.GetSemiMinor() : 0.0;
    if (m_dB == 0.0)
        m_dB = GeoTiffSetting(L"DefaultSemiMinor");

    if (haveSrs) {
        m_nDatum = static_cast<int16_t>(xml::ParseIntegerText(GeoTiffNarrowToWide(srs.GetAuthorityCode("DATUM"))));
        m_strDatumName = GeoTiffNarrowToWide(srs.GetAttrValue("DATUM"));
    }
    // Keeps 0 for "no datum at all": a datum with a name but no code gets the undetermined value
    // instead.
    if (!m_strDatumName.empty() && m_nDatum == 0)
        m_nDatum = kUndeterminedDatum;

    // The shift is taken from the first source that has one: the file's own TOWGS84 values, then
    // the EPSG database by datum name, then the built-in datum by code.
    double shift[7] = {};
    bool shifted = false;
    if (haveSrs && srs.GetTOWGS84(shift, 7) == OGRERR_NONE) {
        // TOWGS84 uses the same order and units as the member, so the seven values are copied
        // unchanged.
        std::copy(std::begin(shift), std::end(shift), m_adToWGS84.begin());
        shifted = true;
        if (m_nDatum == 0)
            m_nDatum = kUndeterminedDatum;
    } else if (!m_strDatumName.empty() && LookUpWgs84ShiftByName(m_strDatumName, m_adToWGS84)) {
        shifted = true;
        if (m_nDatum == 0)
            m_nDatum = kUndeterminedDatum;
    }
    // A datum named by its EPSG code alone gets the shift of the built-in
    // datum of that code, rather than none.
    if (!shifted && m_nDatum != 0)
        if (const auto builtIn = GeoTiffBuiltInDatum(GetDatumCode())) {
            if (const auto* seven = dynamic_cast<const dag::CHorDatumSevenTerm*>(builtIn.get())) {
                double scale = 0, rX = 0, rY = 0, rZ = 0;
                seven->GetScaleAndRotation(scale, rX, rY, rZ);
                // The record holds arc-seconds and parts per million. A rotation of 0.0001 degrees
                // becomes 0.36, and a scale difference of 0.000002 becomes 2.
                m_adToWGS84[3] = rX * 3600.0;
                m_adToWGS84[4] = rY * 3600.0;
                m_adToWGS84[5] = rZ * 3600.0;
                m_adToWGS84[6] = scale * 1e6;
            }
            // Tested apart from the seven-term case rather than as its alternative, so a datum
            // that is both kinds fills rotations, scale and translation.
            if (const auto* shiftedDatum = dynamic_cast<const dag::CHorDatumShifted*>(builtIn.get())) {
                const auto t = shiftedDatum->GetShift();
                m_adToWGS84[0] = t.x;
                m_adToWGS84[1] = t.y;
                m_adToWGS84[2] = t.z;
            }
        }
    // A record without a datum carries an all-zero shift.
    if (m_nDatum == 0)
        m_adToWGS84.fill(0.0);

    // The file's own kind overrides "any", but a request for the opposite kind is refused, strict
    // or not.
    if (haveSrs && srs.IsProjected()) {
        if (model == ModelGeographic)
            throw env::CExceptionUser(L"Invalid model requested", L"m_eModel (2)", kGeoTiffFileSource,
                                      kGeoTiffProjectedModelLine);
        m_eModel = ModelProjected;
    } else if (haveSrs && srs.IsGeographic()) {
        if (model == ModelProjected)
            throw env::CExceptionUser(L"Invalid model requested", L"m_eModel (1)", kGeoTiffFileSource,
                                      kGeoTiffGeographicModelLine);
        m_eModel = ModelGeographic;
    }

    if (m_eModel == ModelProjected) {
        // Web Mercator counts as no projection, so that its coordinates are never run through the
        // ellipsoidal formulas.
        m_ect = GeoTiffIsWebMercator(srs) ? ProjectionNone : GeoTiffProjectionKind(srs.GetAttrValue("PROJECTION"));
        // A missing parameter reads as 0. The optional flag tells that apart from a stored 0,
        // which the Mercator cases need.
        auto parameter = [&](const char* name, bool* present = nullptr) {
            OGRErr err = OGRERR_NONE;
            const double v = srs.GetProjParm(name, 0.0, &err);
            if (present)
                *present = err == OGRERR_NONE;
            return v;
        };
        if (m_ect == ProjectionTransverseMercator) {
            m_dF0 = parameter(SRS_PP_SCALE_FACTOR);
            m_dTrueOriginLat = parameter(SRS_PP_LATITUDE_OF_ORIGIN);
        } else if (m_ect == ProjectionMercator) {
            bool hasScale = false, hasParallel = false, hasLatitude = false;
            const double sf = parameter(SRS_PP_SCALE_FACTOR, &hasScale);
            const double sp = parameter(SRS_PP_STANDARD_PARALLEL_1, &hasParallel);
            const double lat = parameter(SRS_PP_LATITUDE_OF_ORIGIN, &hasLatitude);
            m_dF0 = sf;
            m_dTrueOriginLat = lat;
            // Mercator can be given by a scale factor, a standard parallel or a latitude of
            // origin; all are brought to one scale factor. A stored factor wins, except that
            // exactly 1 with a non-zero latitude is read as true scale at that latitude. With
            // latitude 45 and factor 1, m_dF0 becomes MercatorScaleFactor(a, b, 45) and the origin
            // latitude 0. With factor 0.9 both values stay as stored.
            if (hasScale) {
                if (lat != 0.0 && sf == 1.0) {
                    m_dF0 = dag::MercatorScaleFactor(m_dA, m_dB, lat);
                    m_dTrueOriginLat = 0.0;
                }
            } else if (hasParallel && sp != 0.0) {
                // The latitude of origin is kept here, since the factor comes from the parallel
                // and not from it.
                m_dF0 = dag::MercatorScaleFactor(m_dA, m_dB, sp);
            } else if (hasLatitude && lat != 0.0) {
                m_dF0 = dag::MercatorScaleFactor(m_dA, m_dB, lat);
                m_dTrueOriginLat = 0.0;
            } else {
                // Neither a factor nor a non-zero latitude means true scale at the equator. A
                // standard parallel of 0 with no latitude ends here too.
                m_dF0 = 1.0;
            }
        }
        if (m_ect == ProjectionTransverseMercator || m_ect == ProjectionMercator) {
            m_dTrueOriginLon = parameter(SRS_PP_CENTRAL_MERIDIAN);
            m_dTrueOriginNorthing = parameter(SRS_PP_FALSE_NORTHING);
            m_dTrueOriginEasting = parameter(SRS_PP_FALSE_EASTING);
        }
    }
    if (strict && m_eModel == ModelProjected && m_ect == ProjectionNone)
        throw CExceptionTiff(L"No suitable projection found", L"Need either Mercator or TransverseMercator",
                             kGeoTiffFileSource, kGeoTiffNoProjectionLine);

    double g[6] = {};
    if (ds.GetGeoTransform(g) == CE_Failure) {
        // GDAL can leave a default transform in the array when it reports failure, so it is
        // cleared before another source fills it.
        std::fill(std::begin(g), std::end(g), 0.0);
        const std::filesystem::path p(plat::text::ToUtf8(path));
        // The world file sits beside the image with the extension replaced: "chart.tif" looks for
        // "chart.tfwx". It is preferred to the ground control points.
        const std::wstring worldFile =
            plat::text::FromUtf8((p.parent_path() / p.stem()).string()) + L".tfwx";
        if (file::CFileName(worldFile).Exists())
            ReadWorldFile(worldFile, g);
        else if (ds.GetGCPCount() != 0)
            FitTransformFromGcps(g, ds.GetGCPs(), ds.GetGCPCount());
        else
            throw env::CExceptionUser(L"No pixel to projection transformation", L"", kGeoTiffFileSource,
                                      kGeoTiffNoTransformLine);
    }
    CLibTiffErrorConverter::ThrowPendingError();
    // GDAL computes x = g[0] + column * g[1] + row * g[2] and y = g[3] + column * g[4] + row *
    // g[5]. The arguments are thus the two pixel sizes, the two cross terms and the origin, not
    // the array order.
    m_transform = CAffineTransform(g[1], g[5], g[2], g[4], g[0], g[3]);

    const double sx = m_transform.ScaleX, sy = m_transform.ScaleY, rx = m_transform.RotX, ry = m_transform.RotY;
    // Magnitudes are compared because the y scale of a north-up image is negative. The limit is 5%
    // of the larger: 10 and -10.4 pass (0.4 against 0.52), 10 and -11 do not (1 against 0.55). A
    // lenient opening then leaves m_bIsGeoTiff false.
    if (m_eModel == ModelProjected &&
        std::fabs(std::fabs(sx) - std::fabs(sy)) > 0.05 * std::max(std::fabs(sx), std::fabs(sy))) {
        if (strict)
            throw CExceptionTiff(L"Invalid Geo Transform - inconsistent x and y scale values",
                                 L"X and Y scales from GTIFF_TRANSMATRIX differ by more than 5%", kGeoTiffFileSource,
                                 kGeoTiffScalesDifferLine);
    } else if (sx == 1.0 && sy == 1.0 && rx == 0.0 && ry == 0.0) {
        // One unit per pixel without rotation is what an image without real georeferencing shows,
        // so it does not count as georeferenced.
        m_bIsGeoTiff = false;
    } else if ((sx != 0.0 || rx != 0.0) && (sy != 0.0 || ry != 0.0)) {
        // Each axis needs a scale or a rotation. An image turned by 90 degrees has zero scales and
        // still qualifies, while an all-zero transform does not.
        m_bIsGeoTiff = true;
    }

    // The scale: a ground pixel against a screen pixel, rounded to a
    // twentieth of its decade. A degenerate transform or no resolution
    // gives 0.
    const double unit = m_eModel == ModelGeographic ? kGeoTiffMetresPerDegree : 1.0;
    const double screenPixel = m_nDPI != 0 ? 0.0254 / m_nDPI : 0.0;
    // The root of the determinant is the side of a square with the pixel's ground area, so
    // rotation does not alter the result.
    const double groundPixel = std::sqrt(std::fabs(sx * sy - rx * ry)) * unit;
    const double raw = screenPixel != 0.0 ? std::fabs(groundPixel / screenPixel) : 0.0;
    if (raw > 0.0 && std::isfinite(raw)) {
        // For pixels of 10 m at 96 DPI raw is about 37795. The decade is 10000, 3.7795 * 20 + 0.5
        // is cut to 76, and 76 / 20 * 10000 gives 38000.
        const double step = std::pow(10.0, std::trunc(std::log10(raw)));
        const double rounded = std::trunc(raw / step * 20.0 + 0.5) / 20.0 * step;
        m_nMapScale = RoundToPixel(rounded);
    }
}

void CGeoTiffFile::CheckTiffLayout(const CTiffHandle& handle)
{
    TIFF* tiff = handle.Get();
    // Every libtiff call is followed by the converter's check, so an error
    // it reported ends the reading with its own text.
    uint32_t sizeX = 0, sizeY = 0;
    const int width = TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &sizeX);
    m_nSizeX = static_cast<int32_t>(sizeX);
    CLibTiffErrorConverter::ThrowPendingError();
    if (width != 1)
        throw CExceptionTiff(L"Invalid TIFF file - no width tag", L"Number of TIFFTAG_IMAGEWIDTH != 1",
                             kGeoTiffFileSource, 1024);
    const int length = TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &sizeY);
    m_nSizeY = static_cast<int32_t>(sizeY);
    CLibTiffErrorConverter::ThrowPendingError();
    if (length != 1)
        throw CExceptionTiff(L"Invalid TIFF file - no length tag", L"Number of TIFFTAG_IMAGELENGTH != 1",
                             kGeoTiffFileSource, 1029);
    uint16_t bits = 0, samples = 0;
    // The Defaulted form supplies the TIFF default of 1 when the tag is absent, here and for the
    // samples per pixel.
    const int hasBits = TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    CLibTiffErrorConverter::ThrowPendingError();
    if (hasBits != 1)
        throw CExceptionTiff(L"Invalid TIFF file - no bits per sample", L"Number of TIFFTAG_BITSPERSAMPLE != 1",
                             kGeoTiffFileSource, 1037);
    const int hasSamples = TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    CLibTiffErrorConverter::ThrowPendingError();
    if (hasSamples != 1)
        throw CExceptionTiff(L"Invalid TIFF file - no samples per pixel tag",
                             L"Number of TIFFTAG_SAMPLESPERPIXEL != 1", kGeoTiffFileSource, 1042);
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16)
        throw env::CExceptionUser(L"Invalid TIFF file - pixel format not supported",
                                  PixelFormatDetail(samples, bits), kGeoTiffFileSource, 1046);
    if (samples != 1 && samples != 3 && samples != 4)
        throw env::CExceptionUser(L"Invalid TIFF file - pixel format not supported",
                                  PixelFormatDetail(samples, bits), kGeoTiffFileSource, 1048);
    // Both factors have passed the checks above, so the result lies between 1 and 64; three
    // samples of 8 bits give 24.
    m_nBitsPerPixel = uint32_t(bits) * uint32_t(samples);

    uint16_t unit = RESUNIT_INCH;
    if (TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit) != 1)
        unit = RESUNIT_INCH;
    float resolution = kGeoTiffDefaultResolution;
    if (TIFFGetFieldDefaulted(tiff, TIFFTAG_XRESOLUTION, &resolution) != 1)
        resolution = kGeoTiffDefaultResolution;
    CLibTiffErrorConverter::ThrowPendingError();
    // A resolution of 0, below 0 or not a number would make the map scale
    // divide by nothing: it counts as absent.
    if (!(resolution > 0.0f) || !std::isfinite(resolution))
        resolution = kGeoTiffDefaultResolution;
    // Only the horizontal resolution is used. 118.11 pixels per centimetre * 2.54 gives about 300.
    // For a unit that is neither inch nor centimetre, m_nDPI keeps its default of 96.
    if (unit == RESUNIT_INCH)
        m_nDPI = RoundToPixel(resolution);
    else if (unit == RESUNIT_CENTIMETER)
        m_nDPI = RoundToPixel(double(resolution) * 2.54);
}

} // namespace geotiff
