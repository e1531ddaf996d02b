// The chart update service's catalogues: for each provider, the S-57 cells
// it offers with their titles, scales, tags, coverage polygons and versions
// (base editions and updates), read from the catalogue XML the service sends.
// Which files to download and which installed cells to delete are decided
// from this model.
#pragma once

#include <geo/GeoArea_Cylindrical.h>
#include <pvc/DateTime.h>
#include <pvc/GeoPos.h>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/sax/InputSource.hpp>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace nydrac {

namespace xc = XERCES_CPP_NAMESPACE;

// One chart provider of the service.
struct SProvider {
    std::wstring Id; // a GUID text (IsValidProviderId); compared without regard to case
    std::wstring Name;
    std::wstring Description;
    bool Encrypted = false;

    // From the first Id, Name, Description and Encrypted elements below the
    // element; a missing one leaves its field empty (false).
    void Read(xc::DOMDocument* document, xc::DOMElement* element);
};

// Texts equal when letter case is ignored (provider Ids, cell names, tag
// and group names as the service writes them).
bool SameIgnoringCase(const std::wstring& a, const std::wstring& b);

// The Ids the service gives the providers the system knows by name.
extern const wchar_t* const kNoaaProviderId;
extern const wchar_t* const kPrimarProviderId;
extern const wchar_t* const kAvcsProviderId;
extern const wchar_t* const kUkCoastalProviderId;

bool IsNoaa(const SProvider& provider);
bool IsPrimar(const SProvider& provider);
bool IsAvcs(const SProvider& provider);
bool IsUkCoastal(const SProvider& provider);

// A GUID text: 8-4-4-4-12 hexadecimal digits, optionally in braces. Names of
// files and settings are made from provider Ids only when this holds.
bool IsValidProviderId(const std::wstring& id);

struct STagDef {
    std::wstring Name;
    std::wstring Desc;
    std::wstring ID; // the key by which cells refer to the tag

};

struct STagGroup {
    std::wstring Name;
    std::wstring Desc;
    std::map<std::wstring, STagDef> TagDefs; // by ID; a later definition of an ID replaces the earlier

};

// One issue of a cell. Ordered and equal by edition, then update number.
class CEncCellVersion {
public:
    int32_t Edition = 0;
    int32_t UpdateNo = 0;
    bool IsBase = false;
    int32_t Size = 0;
    bool IsWithdrawal = false;

    // Every one of the five items is required: "Unable to read catalog".
    friend bool operator<(const CEncCellVersion& a, const CEncCellVersion& b)
    {
        return a.Edition < b.Edition || (a.Edition == b.Edition && a.UpdateNo < b.UpdateNo);
    }
    friend bool operator==(const CEncCellVersion& a, const CEncCellVersion& b)
    {
        return a.Edition == b.Edition && a.UpdateNo == b.UpdateNo;
    }
};

using CoveragePolygon = std::vector<pvc::CGeoPos>;

class CEncCell {
public:
    std::wstring Name; // the cell's key in its catalogue (case-sensitive)
    std::wstring Title;
    uint32_t Scale = 0;
    std::set<std::wstring> Tags;
    bool Suppressed = false;
    bool GeneratedFromCatalog = false;
    std::vector<CEncCellVersion> Versions; // in catalogue order
    std::vector<CoveragePolygon> Coverages;

    // The greatest version (by edition, then update); false for a cell
    // without versions.
    bool GetLatestVersion(CEncCellVersion& latest) const;

    // Each coverage polygon as a cylindrical area, in order; one of fewer
    // than three vertices gives an empty area.
    std::vector<geo::CGeoArea_Cylindrical> GetCoverageAreas() const;
    // True when a coverage area of the cell intersects one of the areas.
    bool IntersectsAny(const std::vector<geo::CGeoArea_Cylindrical>& areas) const;

    friend bool operator<(const CEncCell& a, const CEncCell& b) { return a.Name < b.Name; }
};

// A cell lookup's answer; Cell.Name is empty when the catalogue lacks it.
struct SCatalogCell {
    SProvider Provider;
    CEncCell Cell;
    explicit operator bool() const { return !Cell.Name.empty(); }
};

// One file to fetch.
struct SChartDownload {
    SProvider Provider;
    std::wstring CellName;
    CEncCellVersion Version;
};

class CCatalog {
public:
    // Replaces the contents with those of a catalogue XML file, parsed as
    // every document from the service is (no DTD, no outside entities) and
    // streamed: only the model of each cell is kept, never the document.
    // Missing required items throw "Unable to read catalog"; XML errors
    // throw the xml::CExceptionXerces family, named by shownName when given
    // (else the path); a document beyond the bounds below throws "Catalogue
    // too large" as soon as it goes beyond them.
    void Read(const std::wstring& path, const std::wstring& shownName = std::wstring());
    // The same from a catalogue document as bytes (named "catalogue").
    void ReadText(const std::string& xml);

    // What one catalogue may hold: a real one of 100,000 cells holds about
    // 1.5 million elements, and a cell's longest text (its coverage
    // vertices) well under a megabyte. The texts and attributes held at
    // once (the catalogue element outside its cells and the cell being
    // read) are bounded together as well as each text on its own.
    static constexpr uint64_t kMaxElements = 4000000;
    static constexpr size_t kMaxTextLength = 4u << 20;           // characters
    static constexpr size_t kMaxHeldText = 4 * kMaxTextLength; // characters
    static constexpr size_t kMaxCells = 250000;
    static constexpr size_t kMaxDepth = 64;

    int32_t GetVersion() const { return m_version; }
    SProvider GetProvider() const { return m_provider; }
    pvc::CDateTime GetUpdate() const { return m_update; }
    const std::map<std::wstring, STagGroup>& GetTagGroups() const { return m_tagGroups; }
    // In name order.
    const std::set<CEncCell>& GetCells() const { return m_cells; }

    // The cell of exactly this name (case-sensitive), or the empty answer.
    SCatalogCell FindCell(const std::wstring& name) const;
    // The names of the suppressed cells, in name order.
    std::vector<std::wstring> GetSuppressedCellNames() const;

private:
    void Clear();
    void Stream(const xc::InputSource& source, const std::wstring& document);

    int32_t m_version = 0;
    SProvider m_provider;
    pvc::CDateTime m_update;
    std::map<std::wstring, STagGroup> m_tagGroups;
    std::set<CEncCell> m_cells;
};

} // namespace nydrac
