// The chart writer: turns one raster image with its georeferencing into one
// chart container "<chart>.ras" of HCRF-style entries (palette, header,
// full-resolution and overview tiles, per panel a notes entry and a data
// entry). It knows nothing of the source format: per-format creators
// override its hooks.
//
// This unit holds the record writers (identifier, header, palette, panel
// notes and panel data with their sub-panels) and the tile writer; every
// entry is written through the container (CArcMultiFile) as
// "<folder><chart>.<type>".
#pragma once

#include <ras/ArcPolyCoef.h>
#include <ras/DiscIdentity.h>
#include <ras/NativeFormat.h>
#include <ras/PanelNote.h>

#include <dag/HorizontalDatumIdentity.h>

#include <plat/Archive.h>
#include <plat/gdi/Types.h>
#include <pvc/DateTime.h>
#include <pvc/GeoPoint.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace ras {

class CArcMultiFile;
class CStubFileChartData;

class CArcCreate : public plat::mfc::CObject {
public:
    // The largest image side the tile index can address (256 tiles of 128).
    static constexpr int32_t kMaxImageSide = 32768;

    // The 48-byte identifier that begins every entry.
    class CRecID : public plat::mfc::CObject {
    public:
        static constexpr size_t kSize = 48;

        CRecID(const std::wstring& recordType, const std::wstring& chartName, const std::wstring& country,
               int32_t panelsMinusOne, const pvc::CDateTime& editionDate, const pvc::CDateTime& issueDate);

        const std::wstring& GetRecordType() const { return m_recordType; }
        const std::wstring& GetChartName() const { return m_chartName; }
        // chart name + "." + record type
        std::wstring GetRecordFileName() const;
        // Type, country code ("GB" when the country text is not in the
        // country table), chart number (8), edition and issue dates, panels
        // minus one (2), "2.000", the record count (2), "Quarvne", record end.
        void Format(char* buffer, int recordCount) const;
        void Write(plat::mfc::CArchiveStream& entry, int recordCount) const;

    protected:
        std::wstring m_recordType;
        std::wstring m_chartName;
        std::wstring m_country;
        int32_t m_panelsMinusOne;
        pvc::CDateTime m_editionDate;
        pvc::CDateTime m_issueDate;
    };

    class CFileHDR : public CRecID {
    public:
        static constexpr size_t kGeneralRecordSize = 153;

        // Reads the description: "Explanatory text" of "ARCS Defaults",
        // written back when absent.
        CFileHDR(const std::wstring& chartName, const std::wstring& country, int32_t panelsMinusOne,
                 const pvc::CDateTime& editionDate, const pvc::CDateTime& issueDate);

        const std::wstring& GetDescription() const { return m_description; }
        // An empty value in the settings reads as absent; a caller may still
        // give an empty description here.
        void SetDescription(const std::wstring& text) { m_description = text; }
        void Write(const std::wstring& folder, const std::wstring& title, int pixelSize, int overviewPixelSize,
                   int tilesAcross, int tilesDown, int overviewAcross, int overviewDown) const;

    private:
        std::wstring m_description;
    };

    class CFilePAL : public CRecID {
    public:
        CFilePAL(const std::wstring& chartName, const std::wstring& country, int32_t panelsMinusOne,
                 const pvc::CDateTime& editionDate, const pvc::CDateTime& issueDate);
        // Three palette blocks of n colours (n from the day palette), two
        // colour map blocks and eight zero bytes. A dusk or night palette
        // shorter than the day palette throws CInvalidArgException.
        void Write(const std::wstring& folder, const std::vector<uint32_t>& day, const std::vector<uint32_t>& dusk,
                   const std::vector<uint32_t>& night) const;
        // The entry's bytes after the identifier.
        static std::vector<uint8_t> Blocks(const std::vector<uint32_t>& day, const std::vector<uint32_t>& dusk,
                                           const std::vector<uint32_t>& night);
    };

    // One sub-panel's georeferencing as the panel data entry holds it.
    class CSubPanel : public plat::mfc::CObject {
    public:
        static constexpr size_t kHeaderSize = 254;

        CSubPanel() = default;
        CSubPanel(const CSubPanel&) = default;
        CSubPanel& operator=(const CSubPanel&) = default;

        std::wstring name;
        std::wstring projectionCode = L"ZZ";   // MC, TC, PH, LE, PG or ZZ
        std::wstring ellipsoidName;
        double semiMajorAxis = 0.0;
        double eccentricitySquared = 0.0;
        int32_t scale = 0;
        std::wstring datumCode;
        wchar_t datumLetter = L' ';
        std::wstring depthUnits;
        std::wstring depthDatum;
        std::wstring heightUnits;
        std::wstring heightDatum;
        pvc::CGeoPoint manualShift;   // degrees; undefined counts as no shift
        pvc::CGeoPoint projectionReference;
        double skewAngle = 0.0;
        double extraParameter = 0.0;
        CArcPolyCoef nativeGeoToPixel;
        CArcPolyCoef nativePixelToGeo;
        CArcPolyCoef wgs84GeoToPixel;
        CArcPolyCoef wgs84PixelToGeo;
        std::vector<pvc::CGeoPoint> outline;
        std::vector<pvc::CGeoPoint> referencePositions;
        std::vector<plat::gdi::Point> referencePixels;

        // The 254-byte sub-panel header record.
        void FormatHeader(char* record, int number, int count) const;
        // The seven records: header, four polynomials, outline, reference
        // points. A pixel list shorter than the position list throws
        // CInvalidArgException.
        void Write(plat::mfc::CArchiveStream& entry, int number, int count) const;
    };

    class CFileNxx : public CRecID {
    public:
        CFileNxx(const std::wstring& chartName, int32_t panel, const std::wstring& country, int32_t panelsMinusOne,
                 const pvc::CDateTime& editionDate, const pvc::CDateTime& issueDate);
        // The identifier with the note count; the notes themselves are not
        // part of the entry.
        void Write(const std::wstring& folder) const;

        std::list<CPanelNote> notes;
    };

    class CFilePxx : public CRecID {
    public:
        CFilePxx(const std::wstring& chartName, int32_t panel, int32_t subPanels, const std::wstring& country,
                 int32_t panelsMinusOne, const pvc::CDateTime& editionDate, const pvc::CDateTime& issueDate);
        void Write(const std::wstring& folder) const;

        std::vector<CSubPanel> subPanels;
    };

    explicit CArcCreate(const std::wstring& chartName);
    ~CArcCreate() override;

    const std::wstring& GetChartName() const { return m_chartName; }

    // Writes the chart: "<folder><chart>.ras" in the output folder, or in
    // the charts folder when the output folder is a raster chart store.
    // False when a hook declines, a palette has more than 128 colours or a
    // sub-panel's outline gives no usable area; then no container is left
    // behind. A chart whose sizes, counts or scales do not fit the records'
    // fixed-width fields is refused with env::CExceptionUser before anything
    // is written. Failures of files and hooks come out as exceptions (the
    // container started is deleted first).
    virtual bool Create();

    // --- hooks. Panel and sub-panel arguments are indices from 0; positions
    // handed to and from polynomials are arc-seconds (longitude first).
    virtual void GetImageSize(int32_t& width, int32_t& height) = 0;
    // Palette index of a pixel of the full-resolution image (flag true) or
    // of the overview (flag false, overview pixels).
    virtual int GetPixel(int32_t column, int32_t row, bool fullResolution) = 0;
    // The same for a whole row of a level: GetPixel(column, row,
    // fullResolution) for every column below width, written into out, for a
    // writer whose indices fit a byte. False (the default) when it has no
    // rows to give: the tiles then ask GetPixel pixel by pixel.
    virtual bool GetPixelRow(int32_t /*row*/, int32_t /*width*/, bool /*fullResolution*/, uint8_t* /*out*/)
    {
        return false;
    }
    virtual void GetDayPalette(std::vector<uint32_t>& colours);
    virtual void GetDuskPalette(std::vector<uint32_t>& /*colours*/) {}
    virtual void GetNightPalette(std::vector<uint32_t>& /*colours*/) {}
    virtual void GetPanelOutline(int panel, int subPanel, std::vector<plat::gdi::Point>& outline);
    virtual std::wstring GetInternationalNumber() { return {}; }
    virtual std::wstring GetTitle() { return {}; }
    virtual int GetPixelSize() { return 200; }
    virtual int GetOverviewReduction() { return 6; }
    virtual CNativeFormat GetNativeFormat() { return CNativeFormat(0); }
    virtual CDiscIdentity GetInstallationDisc() { return {}; }
    virtual dag::CHorDatumID GetHorizontalDatum(int panel, int subPanel);
    virtual pvc::CGeoPoint GetManualWGS84Shift(int panel, int subPanel);
    virtual void GetSubPanelCounts(std::vector<int32_t>& counts) { counts.assign(1, 1); }
    virtual std::wstring GetPanelName(const std::wstring& title, int panel, int subPanel);
    virtual int32_t GetScale(int /*panel*/, int /*subPanel*/) { return 0; }
    // Default: linear polynomials from GetLinearReference (exact inverses).
    virtual void GetPolynomials(int panel, int subPanel, CArcPolyCoef& pixelToGeo, CArcPolyCoef& geoToPixel);
    // The position of pixel (0, image height), the rotation (a bearing in
    // degrees) and the scale; default scale 10,000, the rest left.
    virtual void GetLinearReference(int /*panel*/, int /*subPanel*/, pvc::CGeoPoint& /*position*/,
                                    double& /*rotation*/, double& scale)
    {
        scale = 10000.0;
    }
    virtual void GetNativePolynomials(int /*panel*/, int /*subPanel*/, CArcPolyCoef& /*pixelToGeo*/,
                                      CArcPolyCoef& /*geoToPixel*/) {}
    virtual void GetDepthDatum(int /*panel*/, int /*subPanel*/, std::wstring& /*datum*/, std::wstring& /*units*/) {}
    virtual void GetHeightDatum(int /*panel*/, int /*subPanel*/, std::wstring& /*datum*/, std::wstring& /*units*/) {}
    virtual void GetEllipsoid(int /*panel*/, int /*subPanel*/, std::wstring& name, double& /*semiMajorAxis*/,
                              double& /*eccentricitySquared*/)
    {
        name = L"Not specified";
    }
    // 0 Mercator, 1 transverse Mercator, 2 polyconic, 3 Lambert conformal
    // conic, 4 polar stereographic, other unknown.
    virtual int GetProjection(int /*panel*/, int /*subPanel*/) { return 6; }
    virtual void GetMercatorParameters(int /*panel*/, int /*subPanel*/, pvc::CGeoPoint& /*reference*/,
                                       double& /*skew*/) {}
    virtual void GetTransverseMercatorParameters(int /*panel*/, int /*subPanel*/, double& /*extra*/,
                                                 pvc::CGeoPoint& /*reference*/, double& /*skew*/) {}
    virtual void GetPolarStereographicParameters(int /*panel*/, int /*subPanel*/, pvc::CGeoPoint& /*reference*/) {}
    virtual void GetReferencePoints(int /*panel*/, int /*subPanel*/, std::vector<pvc::CGeoPoint>& /*positions*/,
                                    std::vector<plat::gdi::Point>& /*pixels*/) {}
    // Empty: the setting "Country of origin" of "ARCS Defaults" is used.
    virtual std::wstring GetCountry() { return {}; }
    virtual pvc::CDateTime GetEditionDate() { return pvc::CDateTime::Now(); }
    virtual pvc::CDateTime GetIssueDate() { return pvc::CDateTime::Now(); }
    // Default: the current folder. False stops Create.
    virtual bool GetOutputFolder(std::wstring& folder, const std::wstring& chartName);
    virtual bool ConfirmOverwrite(const std::wstring& /*containerPath*/) { return true; }
    virtual void StartProgress(int /*steps*/, const std::wstring& /*chartName*/) {}
    // After every tile, with the running count of both tile entries; false
    // stops the tile entry.
    virtual bool OnTileWritten(int32_t /*tileCount*/) { return true; }
    virtual void OnFinished() {}
    virtual int GetExtraProgressSteps() { return 0; }
    virtual void OnStubData(CStubFileChartData& /*stub*/) {}

    // The container path of the last Create ("" before it); the store's
    // marker file when the output folder was a store.
    const std::wstring& GetContainerPath() const { return m_containerPath; }
    const std::wstring& GetMarkerPath() const { return m_markerPath; }

    // Image size, overview reduction and the four tile counts from the
    // hooks. Refuses, with env::CExceptionUser, an image of no pixels or one
    // of more than 256 tiles across or down (the index holds column and row
    // in one byte each).
    void SetImageGeometry();
    int32_t GetImageWidth() const { return m_width; }
    int32_t GetImageHeight() const { return m_height; }
    int32_t GetTilesAcross(bool fullResolution) const { return fullResolution ? m_tilesAcross : m_overviewAcross; }
    int32_t GetTilesDown(bool fullResolution) const { return fullResolution ? m_tilesDown : m_overviewDown; }
    int32_t GetOverviewFactor() const { return m_reduction; }

    // The day palette's colour count: what the run-length code adds to a
    // palette index.
    void SetColourCount(int32_t colours) { m_colours = colours; }
    int32_t GetColourCount() const { return m_colours; }

    // Writes the data entry (".CHR" or ".LOR") and the index entry (".CHI"
    // or ".LOI") of the full-resolution or overview tiles. False when
    // OnTileWritten stopped it: the data entry then holds the tiles so far
    // without a checksum and no index entry is written.
    bool WriteTiles(bool fullResolution, const std::wstring& folder, int32_t& tileCounter);
    // Appends the code of one run of `length` pixels of `index`; the number
    // of bytes written.
    size_t EncodeRun(uint8_t* buffer, uint8_t index, int length) const
    {
        return EncodeRun(buffer, index, length, m_colours);
    }
    // The rows of one 128 x 128 tile of indices, unpadded; the length.
    size_t EncodeTile(const uint8_t* pixels, uint8_t* buffer) const { return EncodeTile(pixels, buffer, m_colours); }
    // The run code for a palette of `colours` colours (at most 128, so that
    // a run marker, index + colours, stays a byte above every index): 1 or
    // 2 pixels as literal bytes, longer runs as (index + colours, 1 - m) for
    // up to 127 pixels m at a time.
    static size_t EncodeRun(uint8_t* buffer, uint8_t index, int length, int32_t colours);
    static size_t EncodeTile(const uint8_t* pixels, uint8_t* buffer, int32_t colours);

protected:
    bool CreateChart();
    bool CollectSubPanel(int panel, int subPanel, int subPanelCount, const std::wstring& title, CSubPanel& record,
                         CStubFileChartData& stub);

    std::wstring m_chartName;
    std::wstring m_outputFolder;
    std::wstring m_containerPath;
    std::wstring m_markerPath;
    std::wstring m_country;
    pvc::CDateTime m_editionDate;
    pvc::CDateTime m_issueDate;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_reduction = 6;
    int32_t m_tilesAcross = 0;
    int32_t m_tilesDown = 0;
    int32_t m_overviewAcross = 0;
    int32_t m_overviewDown = 0;
    int32_t m_colours = 2;
};

// The pair of tile entries of a chart container: the data entry (".CHR",
// ".LOR", ".UPR"), each tile padded with zero bytes to a multiple of 8, then
// the CRC-32 of the tiles; the index entry (".CHI", ".LOI", ".UPI"), 8 bytes
// a tile (column, row, length 16-bit, offset 32-bit, little-endian), then
// its CRC-32. Both entries are created with exclusive access and retrying.
class CTileEntryWriter {
public:
    static constexpr size_t kTileSide = 128;
    // Room a tile buffer needs: the longest code of a tile and its padding.
    static constexpr size_t kBufferBytes = kTileSide * kTileSide + 8;

    explicit CTileEntryWriter(const std::wstring& dataEntry);
    ~CTileEntryWriter();
    CTileEntryWriter(const CTileEntryWriter&) = delete;
    CTileEntryWriter& operator=(const CTileEntryWriter&) = delete;
    // Pads the tile (its buffer holds kBufferBytes) and appends it.
    void Add(int32_t column, int32_t row, uint8_t* tile, size_t length);
    // The data entry's checksum, then the index entry.
    void Finish(const std::wstring& indexEntry);
    // Closes the data entry as it is (no checksum, no index).
    void Abandon();

private:
    std::unique_ptr<CArcMultiFile> m_data;
    std::vector<uint8_t> m_index;
    uint32_t m_crc = 0;
    uint32_t m_offset = 0;
};

} // namespace ras
