// The S-57 cell of the cell model: the cell-level values of the data set
// records, the features in two arrays (discrete features, and the slaves that
// other features list), the spatial index over the discrete features, the
// cell extent and, while the cell is built, its catalyst.
//
// A cell is written into the SENC as a cell file (".current", ".previous",
// ".coverage"): eight reserved zero bytes, then the cell body ("CCell",
// class schema 1, written without a class tag) with its own schema number
// (6; schemas 2 to 6 are read). The body's layout is fixed byte for byte,
// since the SDK reads the same files:
//
//   int32 schema, int32 compilation scale, usage byte, product byte, uint16 0,
//   extent (four doubles N, S, E, W in degrees; empty: four times 1024.0),
//   [3] int32 edition, int32 update number, issue date (8-byte day count),
//   [3] update application date, [4] vertical datum, sounding datum,
//   uint16 agency, [6] positional accuracy units, [5] depth units, height
//   units, comment (UTF-16 text), the discrete array, the slave array and
//   the spatial index record. A field marked [n] is present from schema n on.
//
// Arrays: an int32 count, then one object reference per feature (a feature
// listed twice is written once and referred back to afterwards).
#pragma once

#include <s57/model/CellCatalyst.h>
#include <s57/model/CellLoadRequest.h>
#include <s57/model/Feature.h>
#include <s57/model/FeatureSpatialIndex.h>
#include <s57/catalogue/ProductAndUsage.h>

#include <plat/Archive.h>
#include <pvc/DateTime.h>
#include <pvc/GeoPos.h>
#include <pvc/GeoRect.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace geo {
class CGeoArea_Cylindrical;
}
namespace qvx {
class CLogger;
class CProgressMonitor;
} // namespace qvx

namespace s57 {

class CCellUpdateLogAndCheckSettings;
struct SUpdateHistoryEntry;
struct SCellLoadHeader;
struct SEdgeStatistics;

// One coverage outline: a closed ring of positions (1e-7 degree), the
// closing point not repeated.
using CoverageOutline = std::vector<pvc::CGeoPos>;

class CCell : public plat::mfc::CObject {
    PLAT_DECLARE_SERIAL(CCell)
public:
    using FeatureArray = std::vector<CFeature*>;
    // Features handed between the build steps (the group-1 features).
    using FeatureSet = std::set<const CFeature*>;
    using CancelFlag = std::atomic<uint8_t>;

    // The schema this program writes and the oldest it reads.
    static constexpr int32_t kSchema = 6;
    static constexpr int32_t kMinimumSchema = 2;

    CCell();
    // Releases the discrete features, then the slaves (a feature whose
    // count falls below 1 is deleted), then the catalyst.
    ~CCell() override;
    CCell(const CCell&) = delete;
    CCell& operator=(const CCell&) = delete;

    // Product (DSID PRSP, the AML product from PSDN) and intended usage
    // (DSID INTU) of the cell file's first data record; a value that cannot
    // be read stays 0. Throws env::CExceptionUser.
    static void LoadMin(SProductAndUsage& productAndUsage, const std::wstring& path);

    // --- the cell file

    // The cell body, both directions (loading replaces the arrays and binds
    // the index to the discrete array). Schemas outside 2..6 fail with
    // mfcx::CArchiveSchemaException; damaged data with CArchiveException.
    void Serialize(plat::mfc::CArchive& ar) override;
    // Creates the file (exclusive), writes the reserved bytes and the body,
    // and forces it to the disk unless told not to (a caller that does so
    // itself later). An empty extent is first replaced by the index's cell
    // extent.
    void WriteFile(const std::wstring& path, bool forceToDisk = true);
    // Fills a freshly constructed cell from a cell file. A failed read
    // deletes what it made and leaves the arrays empty.
    void ReadFile(const std::wstring& path);

    // --- look-ups of the SDK by feature object identifier

    // Every feature with the identifier, in the order of CFeatureIterator;
    // the ten most recent answers are kept (most recent first), so a
    // question asked again walks no features. Not for two threads at once.
    std::vector<CFeature*> FindFeatures(const SFoid& foid);
    // The first of FindFeatures, or null.
    CFeature* FindFeature(const SFoid& foid);
    static constexpr size_t kRecentLookups = 10;
    const std::deque<std::vector<CFeature*>>& GetRecentLookups() const { return m_recentLookups; }

    // The summary: counts, extents, then every discrete feature with its
    // slaves, numbered ("1 =>", "1.1 =>").
    virtual void Dump(std::wostream& out) const;

    // --- the feature factories of the builder: a new feature of the kind
    // (reference count 0), or null.
    virtual CFeature* NewFeatureNoGeo(const SFeatureBuildContext& context);
    virtual CFeature* NewFeaturePoint(const SFeatureBuildContext& context);
    virtual CFeature* NewFeatureLine(const SFeatureBuildContext& context);
    virtual CFeature* NewFeatureArea(const SFeatureBuildContext& context);
    virtual CFeature* NewFeatureSounding(const SFeatureBuildContext& context);

    // The first closed ring of every M_COVR area whose CATCOV reads as 1,
    // thinned of points that add nothing within a tolerance from the cell's
    // size.
    std::vector<CoverageOutline> GetCoverageOutlines() const;
    // The same as the cylindrical areas of the cell's directory entry.
    static std::vector<geo::CGeoArea_Cylindrical> ToCoverageAreas(const std::vector<CoverageOutline>& outlines);

    // --- building from a base file

    // Builds the cell from the memory image of a merged base file as the
    // request asks: with a catalyst the build takes the catalyst's areas
    // where it still may (history: the updates of the current edition
    // applied so far, in order); with buildCatalyst set a new catalyst is
    // collected. The cell must be new.
    void LoadFromMemoryImage(const SCellLoadRequest& request);
    // The same with a catalyst (a new one is always collected).
    void LoadFromMemoryImage(const uint8_t* image, uint32_t length, const uint8_t* catalyst, uint32_t catalystLength,
                             const std::vector<SUpdateHistoryEntry>& history, qvx::CProgressMonitor& monitor,
                             const CancelFlag* cancel, const CCellUpdateLogAndCheckSettings& settings,
                             const std::wstring& cellName, double tolerance);
    // The same without a catalyst.
    void LoadFromMemoryImage(const uint8_t* image, uint32_t length, bool buildCatalyst, qvx::CProgressMonitor& monitor,
                             const CancelFlag* cancel, const CCellUpdateLogAndCheckSettings& settings,
                             const std::wstring& cellName, double tolerance);
    // Keeps only the coverage features (and the features with a coverage
    // slave) and rebuilds the index over them.
    void ReduceToCoverage();
    // Writes the cell's catalyst when it holds one.
    void WriteCatalyst(const std::wstring& path) const;

    // --- derived portrayal attributes

    // Appends the extension attributes portrayal needs to the features,
    // nodes and edges (group1: the discrete group-1 features; baseName: the
    // data set name without extension; nameFlag: the name does not start
    // with a digit). Runs once per cell, after the index is built: it only
    // appends, so a second call is refused (an assertion in debug builds,
    // nothing done otherwise).
    void DeriveFeatureAttributes(const FeatureSet& group1, const std::wstring& baseName, bool nameFlag);

    // --- values

    int32_t GetCompilationScale() const { return m_compilationScale; }
    void SetCompilationScale(int32_t scale) { m_compilationScale = scale; }
    uint16_t GetProductAndUsage() const { return m_productAndUsage; }
    void SetProductAndUsage(uint16_t value) { m_productAndUsage = value; }
    uint8_t GetProduct() const { return static_cast<uint8_t>(m_productAndUsage >> 8); }
    uint8_t GetUsage() const { return static_cast<uint8_t>(m_productAndUsage & 0xFF); }
    const pvc::CDateTime& GetIssueDate() const { return m_issueDate; }
    void SetIssueDate(const pvc::CDateTime& date) { m_issueDate = date; }
    const pvc::CDateTime& GetUpdateApplicationDate() const { return m_updateApplicationDate; }
    void SetUpdateApplicationDate(const pvc::CDateTime& date) { m_updateApplicationDate = date; }
    int32_t GetEdition() const { return m_edition; }
    void SetEdition(int32_t edition) { m_edition = edition; }
    int32_t GetUpdateNumber() const { return m_updateNumber; }
    void SetUpdateNumber(int32_t update) { m_updateNumber = update; }
    uint8_t GetVerticalDatum() const { return m_verticalDatum; }
    void SetVerticalDatum(uint8_t value) { m_verticalDatum = value; }
    uint8_t GetSoundingDatum() const { return m_soundingDatum; }
    void SetSoundingDatum(uint8_t value) { m_soundingDatum = value; }
    uint8_t GetPositionalAccuracyUnits() const { return m_positionalAccuracyUnits; }
    void SetPositionalAccuracyUnits(uint8_t value) { m_positionalAccuracyUnits = value; }
    uint8_t GetDepthUnits() const { return m_depthUnits; }
    void SetDepthUnits(uint8_t value) { m_depthUnits = value; }
    uint8_t GetHeightUnits() const { return m_heightUnits; }
    void SetHeightUnits(uint8_t value) { m_heightUnits = value; }
    const std::wstring& GetComment() const { return m_comment; }
    void SetComment(const std::wstring& comment) { m_comment = comment; }
    uint16_t GetAgency() const { return m_agency; }
    void SetAgency(uint16_t agency) { m_agency = agency; }
    const pvc::CGeoRect& GetExtent() const { return m_extent; }
    void SetExtent(const pvc::CGeoRect& extent) { m_extent = extent; }
    int32_t GetSizeEstimate() const { return m_sizeEstimate; }
    void SetSizeEstimate(int32_t bytes) { m_sizeEstimate = bytes; }

    // Lets go of one reference on each feature of the list and empties it,
    // as a cell lets go of its own features when it goes (in address
    // order): for features held past their cell.
    static void ReleaseFeatureList(FeatureArray& features);

    const FeatureArray& GetDiscreteFeatures() const { return m_discreteFeatures; }
    const FeatureArray& GetSlaveFeatures() const { return m_slaveFeatures; }
    // The arrays themselves, for the builder: every entry holds one
    // reference on its feature.
    FeatureArray& DiscreteFeatures() { return m_discreteFeatures; }
    FeatureArray& SlaveFeatures() { return m_slaveFeatures; }

    const CFeatureSpatialIndex& GetSpatialIndex() const { return m_index; }
    CFeatureSpatialIndex& SpatialIndex() { return m_index; }

    const std::shared_ptr<CCellCatalyst>& GetCatalyst() const { return m_catalyst; }
    void SetCatalyst(std::shared_ptr<CCellCatalyst> catalyst) { m_catalyst = std::move(catalyst); }

    // Every feature: the slave array first, then the discrete array; or the
    // discrete array alone. Next first, then Current while Next is true.
    class CFeatureIterator {
    public:
        CFeatureIterator(const CCell& cell, bool discreteOnly);
        bool Next();
        CFeature* Current() const { return m_current; }

    private:
        const CCell* m_cell;
        CFeature* m_current = nullptr;
        std::ptrdiff_t m_index = -1;
        bool m_discreteOnly;
    };

    // The spatial query over a cell's discrete features. Constructed from a
    // shared cell it keeps the cell alive until it is destroyed.
    class CFeatureSpatialIterator : public CFeatureSpatialIndex::CFeatureIterator {
    public:
        CFeatureSpatialIterator(const CCell& cell, const pvc::CGeoRect& query, int kind);
        CFeatureSpatialIterator(std::shared_ptr<const CCell> cell, const pvc::CGeoRect& query, int kind);
        ~CFeatureSpatialIterator() override;

    private:
        std::shared_ptr<const CCell> m_hold;
    };

private:
    // The build of LoadFromMemoryImage, with the request's prefix set, in
    // its phases: the records read, the header's values taken, the index
    // built with the group-1 features gathered beside it, the derived
    // attributes, the statistics logged.
    void Load(const SCellLoadRequest& request);
    void TakeLoadHeader(const SCellLoadHeader& header);
    FeatureSet BuildIndexGatheringGroup1(const pvc::CGeoRect& extent, std::vector<SIndexedFeature> indexed,
                                         std::vector<uint8_t> unread);
    void LogLoadStatistics(const SCellLoadRequest& request, const SEdgeStatistics& statistics,
                           double elapsedMs) const;

    // Loading: the body, then the counts of what was loaded (each feature's
    // count is what the cell and the loaded objects hold on it).
    void LoadBody(plat::mfc::CArchive& ar);
    void StoreBody(plat::mfc::CArchive& ar);
    // Releases the features (in address order).
    void ReleaseFeatures();

    int32_t m_compilationScale = 1;
    uint16_t m_productAndUsage = 0;
    pvc::CDateTime m_issueDate;
    pvc::CDateTime m_updateApplicationDate;
    int32_t m_edition = 1;
    int32_t m_updateNumber = 0;
    uint8_t m_verticalDatum = 0;
    uint8_t m_soundingDatum = 0;
    uint8_t m_positionalAccuracyUnits = 1;
    uint8_t m_depthUnits = 1;
    uint8_t m_heightUnits = 1;
    std::wstring m_comment;
    uint16_t m_agency = 0;
    FeatureArray m_discreteFeatures;
    FeatureArray m_slaveFeatures;
    CFeatureSpatialIndex m_index;
    pvc::CGeoRect m_extent;
    int32_t m_sizeEstimate = 0;
    std::shared_ptr<CCellCatalyst> m_catalyst;
    // The SDK's recent look-ups (most recent first); plain pointers into
    // the arrays.
    std::deque<std::vector<CFeature*>> m_recentLookups;
    // Set by the derivation of the portrayal attributes, which runs once.
    bool m_attributesDerived = false;
};

} // namespace s57
