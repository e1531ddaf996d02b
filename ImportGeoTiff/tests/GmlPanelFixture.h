// GML panel files and their panel images made at test time: cuts of the
// sample BSB chart 19351_2.KAP through GDAL's translate (as gdal_translate
// -srcwin would), each boundary the cut's corners in WGS84 degrees.
#pragma once

#include "GdalTranslateFixture.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace geotiff_test {

inline const std::wstring kCarisNamespace = L"http://www.caris.com/gml";
inline const std::wstring kGmlNamespace = L"http://www.opengis.net/gml";

inline std::filesystem::path Kap19351()
{
    return std::filesystem::path(QV_SHARED_DATA) / "bsb" / "noaa_19351_Molokai-Lanai-Channel" / "19351_2.KAP";
}

// One feature member of a panel file.
struct SPanelMember {
    std::wstring chart, name, number, position, coordinates, coordinateAttributes = L"";
};

inline std::wstring PanelFile(const std::vector<SPanelMember>& members)
{
    std::wstring text = L"<?xml version='1.0'?><caris:featureCollection xmlns:caris='" + kCarisNamespace +
                        L"' xmlns:gml='" + kGmlNamespace + L"'>";
    for (const SPanelMember& m : members) {
        text += L"<gml:featureMember><caris:CRTPNL><caris:CHTNUM>" + m.chart + L"</caris:CHTNUM><caris:PANNAM>" +
                m.name + L"</caris:PANNAM>";
        if (!m.number.empty())
            text += L"<caris:PANNUM>" + m.number + L"</caris:PANNUM>";
        text += L"<caris:PANPOS>" + m.position + L"</caris:PANPOS><caris:GEOM><gml:MultiPolygon><gml:polygonMember>"
                L"<gml:Polygon><gml:outerBoundaryIs><gml:LinearRing><gml:coordinates" +
                m.coordinateAttributes + L">" + m.coordinates +
                L"</gml:coordinates></gml:LinearRing></gml:outerBoundaryIs></gml:Polygon></gml:polygonMember>"
                L"</gml:MultiPolygon></caris:GEOM></caris:CRTPNL></gml:featureMember>";
    }
    return text + L"</caris:featureCollection>";
}

// The KAP's window (x, y, w, h) as a GeoTIFF at `out`, with extra translate
// options; false when GDAL refuses.
inline bool CutKap(const std::filesystem::path& out, int x, int y, int w, int h,
                   const std::vector<std::string>& extra = {})
{
    std::vector<std::string> args{"-of", "GTiff", "-srcwin", std::to_string(x), std::to_string(y),
                                  std::to_string(w), std::to_string(h)};
    args.insert(args.end(), extra.begin(), extra.end());
    return TranslateWithGdal(Kap19351(), out, args);
}

// An image's four corners in WGS84 degrees as a GML coordinate list.
inline std::wstring ImageCorners(const std::filesystem::path& image)
{
    const std::unique_ptr<GDALDataset> ds(GDALDataset::Open(image.string().c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
    double g[6];
    ds->GetGeoTransform(g);
    OGRSpatialReference from(ds->GetProjectionRef()), to;
    to.importFromEPSG(4326);
    from.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    to.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    const std::unique_ptr<OGRCoordinateTransformation> ct(OGRCreateCoordinateTransformation(&from, &to));
    std::wstring text;
    const int w = ds->GetRasterXSize(), h = ds->GetRasterYSize();
    for (const auto& [px, py] : {std::pair{0, 0}, std::pair{w, 0}, std::pair{w, h}, std::pair{0, h}}) {
        double x = g[0] + px * g[1] + py * g[2], y = g[3] + px * g[4] + py * g[5];
        ct->Transform(1, &x, &y);
        wchar_t tuple[64];
        std::swprintf(tuple, 64, L"%.9f,%.9f ", x, y);
        text += tuple;
    }
    return text;
}

// The AB12 panel file in a folder: "AB12_all.gml" listing two overlapping
// cuts of one chart, AB12_1 and AB12_2 (96 pixels apart), and CD34_1 of
// another chart; the panel file's path, empty when a cut failed.
inline std::filesystem::path WriteAb12Panels(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    const auto a1 = folder / "AB12_1.tif", a2 = folder / "AB12_2.tif", c1 = folder / "CD34_1.tif";
    if (!CutKap(a1, 0, 0, 400, 300) || !CutKap(a2, 96, 192, 400, 300) || !CutKap(c1, 1000, 1000, 200, 200))
        return {};
    const auto gml = folder / "AB12_all.gml";
    std::FILE* out = std::fopen(gml.c_str(), "wb");
    if (!out)
        return {};
    const std::wstring text = PanelFile({{L"AB12", L"North", L"1", L"0,0", ImageCorners(a1)},
                                         {L"CD34", L"Inset", L"1", L"0,0", ImageCorners(c1)},
                                         {L"AB12", L"South", L"2", L"25.4,50.8", ImageCorners(a2)}});
    const std::string narrow(text.begin(), text.end()); // the file is plain ASCII
    std::fwrite(narrow.data(), 1, narrow.size(), out);
    std::fclose(out);
    return gml;
}

} // namespace geotiff_test
