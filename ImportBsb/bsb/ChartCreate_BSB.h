// One panel of a BSB chart written as one chart of the raster store: the
// chart writer's hooks answered from the panel's KAP header, its decoded
// image and palette and the chart's documentation file. After the writer
// succeeds, the container gets the entries later updates need: "kap" (the
// KAP header with its SUB and NUL bytes), "img" (the decoded image) and
// "bsb" (the documentation file).
#pragma once

#include <ras/ArcCreate.h>
#include <ras/BsbPaletteBuilder.h>
#include <ras/ImageBSB.h>
#include <ras/ReductionFilter.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvx {
class CProgressMonitor;
}

namespace ras {

class CChartCreate_BSB : public CArcCreate {
public:
    // Does the whole conversion: chart key "B<number>_<letters>", the
    // container written as outputFolder + key + ".ras". Throws
    // env::CExceptionUser. The writer may still decline the chart (no
    // usable outline, too many colours): then nothing is written, and
    // RequireCreated says why.
    CChartCreate_BSB(qvx::CProgressMonitor& monitor, const std::wstring& chartKey, const std::wstring& outputFolder,
                     const std::wstring& sourceFolder, bool scaleTo200Microns, bool antiAlias);
    ~CChartCreate_BSB() override;

    bool IsCreated() const { return m_created; }
    // Throws env::CExceptionUser "The chart was not created", with the
    // cause, when the writer declined the chart.
    void RequireCreated() const;

    int32_t GetReductionFactor() const { return m_reduction; }

    void GetImageSize(int32_t& width, int32_t& height) override;
    int GetPixel(int32_t column, int32_t row, bool fullResolution) override;
    // Rows without the anti-alias filter (or at full resolution unreduced,
    // where it is not used): the image's rows through a table of the map.
    bool GetPixelRow(int32_t row, int32_t width, bool fullResolution, uint8_t* out) override;
    void GetDayPalette(std::vector<uint32_t>& colours) override { colours = m_palette; }
    // The KAP's "DSK" and "NGT" palettes where it has them, else the day
    // palette.
    void GetDuskPalette(std::vector<uint32_t>& colours) override { colours = LightingPalette(m_duskPalette); }
    void GetNightPalette(std::vector<uint32_t>& colours) override { colours = LightingPalette(m_nightPalette); }
    void GetPanelOutline(int panel, int subPanel, std::vector<plat::gdi::Point>& outline) override;
    std::wstring GetTitle() override;
    int GetPixelSize() override { return m_pixelSize; }
    CNativeFormat GetNativeFormat() override { return CNativeFormat(CNativeFormat::BSB); }
    dag::CHorDatumID GetHorizontalDatum(int panel, int subPanel) override;
    pvc::CGeoPoint GetManualWGS84Shift(int panel, int subPanel) override;
    std::wstring GetPanelName(const std::wstring& title, int panel, int subPanel) override;
    int32_t GetScale(int panel, int subPanel) override;
    void GetPolynomials(int panel, int subPanel, CArcPolyCoef& pixelToGeo, CArcPolyCoef& geoToPixel) override;
    void GetNativePolynomials(int panel, int subPanel, CArcPolyCoef& pixelToGeo, CArcPolyCoef& geoToPixel) override;
    void GetDepthDatum(int panel, int subPanel, std::wstring& datum, std::wstring& units) override;
    void GetEllipsoid(int, int, std::wstring&, double&, double&) override {}
    int GetProjection(int panel, int subPanel) override;
    void GetMercatorParameters(int panel, int subPanel, pvc::CGeoPoint& reference, double& skew) override;
    void GetTransverseMercatorParameters(int panel, int subPanel, double& extra, pvc::CGeoPoint& reference,
                                         double& skew) override;
    void GetReferencePoints(int panel, int subPanel, std::vector<pvc::CGeoPoint>& positions,
                            std::vector<plat::gdi::Point>& pixels) override;
    std::wstring GetCountry() override { return L"United States of America"; }
    pvc::CDateTime GetEditionDate() override { return m_editionDate; }
    pvc::CDateTime GetIssueDate() override { return m_fileDate; }
    bool GetOutputFolder(std::wstring& folder, const std::wstring& chartName) override;
    void StartProgress(int steps, const std::wstring& chartName) override;
    bool OnTileWritten(int32_t tileCount) override;
    void OnStubData(CStubFileChartData& stub) override;

    // What the creator and the tiled update share, so that a tile a patch
    // re-encodes is the tile the creator would write.
    // The pixel size in micrometres from the "BSB" record's "DU" of a KAP
    // header; throws env::CExceptionUser when it is missing or out of range.
    static int32_t ReadPixelSize(const uint8_t* header, size_t length);
    // Source pixels per output pixel: with the scale option 200 / pixel size
    // when that is 2 or more, else 1.
    static int32_t ReductionFor(int32_t pixelSize, bool scaleOption);
    // The output image of a source image at a reduction.
    static plat::gdi::Size OutputSize(const plat::gdi::Size& source, int32_t reduction);
    // The palette index of an output pixel of the full-resolution image or
    // of the overview; antiAlias null without the anti-alias option.
    static int SamplePixel(const CImageBSB& image, CChartAntiAlias<CImageBSB>* antiAlias, int32_t reduction,
                           int32_t overviewFactor, int32_t column, int32_t row, bool fullResolution);

    // The KAP polynomial scales of coefficient `term` for reduction r:
    // world-to-pixel (degrees, source pixels -> arc-seconds, output pixels)
    // and pixel-to-world.
    static double WorldToPixelScale(int term, int32_t r);
    static double PixelToWorldScale(int term, int32_t r);

private:
    // The first record of a keyword and a sub-field's text in the header.
    bool HeaderText(const std::wstring& keyword, const std::wstring& field, std::wstring& value) const;
    bool HeaderDouble(const std::wstring& keyword, const std::wstring& field, double& value) const;
    void ReadPolynomial(const std::wstring& keyword, int polynomial, bool worldToPixel, CArcPolyCoef& pair) const;
    void FillPolynomials(CArcPolyCoef& pixelToGeo, CArcPolyCoef& geoToPixel) const;
    bool ReadDatumShift(double& latitude, double& longitude) const;
    void WriteExtraEntries(const std::wstring& documentationPath) const;
    // A lighting's palette for the whole chart palette: the KAP's colours
    // from `kapColours` (entry for entry), and each colour the anti-alias
    // filter added since, a blend of a light and a dark KAP colour, made of
    // the same two colours of the lighting.
    std::vector<uint32_t> LightingPalette(const std::vector<uint32_t>& kapColours) const;
    // Refuses an image larger than a chart can hold (after the reduction).
    void CheckImageSize() const;
    // Steps 3 to 10 of the constructor: the KAP's header, palettes and image.
    void ReadKap();

    qvx::CProgressMonitor& m_monitor;
    std::wstring m_outputFolder;
    std::wstring m_sourceFolder;
    bool m_scaleOption;
    bool m_antiAliasOption;
    double m_formatVersion = 0.0;
    pvc::CDateTime m_fileDate;
    pvc::CDateTime m_editionDate;
    int32_t m_pixelSize = 0;
    int32_t m_reduction = 1;
    int32_t m_overviewFactor = 6;
    uint8_t m_largestKapIndex = 0;
    std::vector<uint32_t> m_palette;
    KapPaletteMap m_map;
    std::vector<uint32_t> m_duskPalette;
    std::vector<uint32_t> m_nightPalette;
    std::wstring m_kapPath;
    std::unique_ptr<CBsbImageFile> m_imageFile;
    size_t m_headerLength = 0;
    std::shared_ptr<CImageBSB> m_image;
    std::shared_ptr<CChartAntiAlias<CImageBSB>> m_antiAlias;
    // The map as a table, made at the first row asked (the map is complete
    // once the KAP is read).
    uint8_t m_rowTable[256] = {};
    bool m_rowTableMade = false;
    bool m_created = false;
};

} // namespace ras
