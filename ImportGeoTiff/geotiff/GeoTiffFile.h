// The record of one opened GeoTIFF image: size, colour depth and
// resolution, whether it is georeferenced, the pixel-to-map transform, the
// coordinate model, the projection with its parameters, the ellipsoid, the
// datum with its WGS84 shift, the representative map scale and the file's
// date. The constructor opens the image (libtiff for the tags, GDAL for the
// georeferencing) and holds nothing open afterwards.
//
// Also the process-wide GDAL set-up and the hook through which GDAL finds
// its support tables.
#pragma once

#include "geotiff/AffineTransform.h"

#include <pvc/DateTime.h>

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

namespace dag {
class CHorDatum;
class CLatLonFmtGrid;
} // namespace dag

namespace geotiff {

class CTiffHandle;

class CGeoTiffFile {
public:
    // Coordinate models.
    enum : int32_t { ModelAny = 0, ModelProjected = 1, ModelGeographic = 2 };
    // Projection kinds.
    enum : int32_t { ProjectionNone = 0, ProjectionMercator = 1, ProjectionTransverseMercator = 2,
                     ProjectionLambertConical = 3 };
    // A datum the file defines without a usable EPSG code.
    static constexpr int16_t kUndeterminedDatum = 32767;

    // An empty record (what the opening starts from).
    CGeoTiffFile() = default;
    // Opens the image: libtiff mode "r" with the open mode flag, "ru"
    // without; strict makes the checks marked strict throw; model is the
    // requested coordinate model (0 any, 1 projected, 2 geographic).
    CGeoTiffFile(const std::wstring& path, bool openMode, bool strict, int32_t model);

    // Reads the layout tags of the open image into the size, bits per pixel
    // and resolution, or throws: CExceptionTiff for a missing tag,
    // env::CExceptionUser "Invalid TIFF file - pixel format not supported"
    // for bits per sample other than 1, 2, 4, 8, 16 or samples per pixel
    // other than 1, 3, 4. A resolution that is not a positive number counts
    // as absent.
    void CheckTiffLayout(const CTiffHandle& tiff);

    // The fields as text, for the selection page's dump file.
    void Dump(std::ostream& out) const;
    // The short datum code of m_nDatum ("WGE", "NASC", "UND", ...); empty
    // for a code outside the table.
    std::wstring GetDatumCode() const;
    // The file's datum; empty when it has none.
    std::shared_ptr<const dag::CHorDatum> CreateDatum() const;
    // The file's projection as a grid; empty for kind 0 or without
    // ellipsoid or scale.
    std::shared_ptr<dag::CLatLonFmtGrid> CreateGrid() const;

    bool m_bIsGeoTiff = false;
    int32_t m_nSizeX = 0;
    int32_t m_nSizeY = 0;
    int32_t m_nDPI = 96;
    int32_t m_nMapScale = 0;
    CAffineTransform m_transform;
    int32_t m_eModel = ModelAny;
    uint32_t m_nBitsPerPixel = 0;
    bool m_bPixelIsArea = true;
    // dX, dY, dZ (metres), rX, rY, rZ (arc-seconds), scale difference (ppm).
    std::array<double, 7> m_adToWGS84{};
    int32_t m_ect = ProjectionNone;
    int16_t m_nDatum = 0;
    std::wstring m_strDatumName;
    double m_dA = 0.0;
    double m_dB = 0.0;
    double m_dF0 = 0.0;
    double m_dTrueOriginLat = 0.0;
    double m_dTrueOriginLon = 0.0;
    double m_dTrueOriginNorthing = 0.0;
    double m_dTrueOriginEasting = 0.0;
    pvc::CDateTime m_dtDate;
};

// The seven values of the WGS84 transformation of the geographic system
// whose EPSG name equals the datum name (ASCII case ignored), from the
// EPSG database through PROJ; false when there is none.
bool LookUpWgs84ShiftByName(const std::wstring& datumName, std::array<double, 7>& values);

// GDAL set up once per process (all drivers, PAM on, its GeoTIFF handlers
// installed, the support-table hook); ExitGdal undoes it when the last
// user leaves.
void InitGdal(const std::wstring& dataFolder);
void ExitGdal();
// The full path of a support table in the data folder; the pointer stays
// valid for the life of the process.
const char* CsvFilenameHook(const char* name);

} // namespace geotiff
