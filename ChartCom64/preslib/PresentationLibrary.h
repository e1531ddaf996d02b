// One S-52 presentation library: the colour palettes, the point symbol,
// line style and area pattern tables, and the five symbology look-up tables
// imported from one DAI text, either a text the SDK carries (chosen by the
// library type) or a library file the client names. A library is complete
// when its constructor returns and is then shared read-only by every
// drawing pass; the look-up entries' instructions keep a plain pointer to
// it, so a library outlives the entries built for it.
//
// Library types 0 to 13:
//   type  text imported             object names  built-in additions
//    0    text C                    no            political boundary
//    1    text B                    no            political boundary
//    2-6  text A                    no            land area (2, 3, 5, 6 each
//                                                 their own), political
//                                                 boundary
//    7    edition 4.0               no            political boundary, coverage
//    8    edition 4.0               yes           information overlay,
//                                                 political boundary, coverage
//    9    edition 4.0               yes           as 8, then tidal stream panel
//   10    AML 2.0.0                 yes           political boundary, coverage
//   11    AML 2.0.0                 yes           as 8
//   12    source data diagram text  no            none
//   13    edition 4.0               yes           depth contour colours,
//                                                 coverage
// Any other type gives an empty library that is never built and portrays
// nothing. A built-in addition becomes the catch-all (first) look-up entry
// of its class and removes a library entry with the same key.
//
// The look-up (FindSymbology) remembers its answer in one of the feature's
// two cache words (the library's cache slot): the answering table's
// generation in the high 16 bits, the entry's index in the low 16 bits.
// Every table that holds entries takes its own generation from one
// process-wide counter, so a word cached by one table is a miss for every
// other; generation 0, the word of a feature no table has answered, is
// never handed out.
#pragma once

#include "preslib/PaletteDB.h"
#include "preslib/Symbology.h"
#include "preslib/SymbolDB.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qvx {
class CProgressMonitor;
} // namespace qvx

namespace s57 {

class CFeature;

class CPresentationLibrary {
public:
    // The look-up tables, in the order of the library's fields.
    enum TableIndex : int32_t {
        Table_SimplifiedPoints = 0,
        Table_PaperChartPoints = 1,
        Table_Lines = 2,
        Table_SymbolizedAreas = 3,
        Table_PlainAreas = 4,
    };
    static constexpr int32_t kTableCount = 5;
    static constexpr int32_t kLastType = 13;
    // Symbologies are addressed by 16-bit indices, index 0 being none.
    static constexpr size_t kMaxSymbologies = 65536;
    // A carried text (PresLibTexts.h).
    using TextAccessor = std::string_view (*)();

    // One look-up table: the entries of the object classes it knows, sorted
    // by class code, each with its candidate symbologies (indices into the
    // library's list) in look-up order, and the default for other classes.
    class CLookupTable {
    public:
        struct SEntry {
            int32_t objectCode = 0;
            std::vector<uint16_t> candidates; // the first is the class's catch-all
        };

        uint16_t GetGeneration() const { return m_generation; }
        uint16_t GetDefaultIndex() const { return m_defaultIndex; }
        void SetDefaultIndex(uint16_t index) { m_defaultIndex = index; }
        const std::vector<SEntry>& GetEntries() const { return m_entries; }
        // The entry of a class code; null when the table has none.
        const SEntry* Find(int32_t objectCode) const;

        // The position of the code's entry, or where it would be inserted.
        uint16_t FindEntry(int32_t objectCode) const;
        // Files the symbology under the code: appends it to the list and
        // inserts its index among the code's candidates at the position
        // (-1: at the end; otherwise limited to the candidates), first
        // removing every candidate with the same key when replace is set.
        // The first entry gives the table its generation. False, with
        // nothing added, when the list holds kMaxSymbologies already.
        bool Add(std::vector<std::shared_ptr<CSymbology>>& symbologies, int32_t objectCode,
                 std::shared_ptr<CSymbology> symbology, bool replace, int32_t position);

    private:
        uint16_t m_generation = 0;
        std::vector<SEntry> m_entries;
        uint16_t m_defaultIndex = 0;
    };

    // An empty library that is never built (as a type outside 0 to 13):
    // its tables are filled by the caller.
    CPresentationLibrary();
    // Creates the empty tables, then imports the library's text and adds
    // the type's built-in symbologies. A library file name with a file
    // title is mapped read-only and imported instead of the carried text
    // (env::CExceptionUser "Unable to open file" when it cannot be opened).
    // Failures of the import propagate; a type outside 0 to 13 imports
    // nothing. Types 10 and 11 need a library file: the SDK does not carry
    // their text (env::CExceptionUser from GetPresLibText_AML200). Five
    // monitor operations for a type 0 to 13.
    CPresentationLibrary(int32_t type, qvx::CProgressMonitor& monitor, int32_t cacheSlot,
                         const std::wstring& libraryFile);
    ~CPresentationLibrary();
    CPresentationLibrary(const CPresentationLibrary&) = delete;
    CPresentationLibrary& operator=(const CPresentationLibrary&) = delete;

    bool IsBuilt() const { return m_built; }
    int32_t GetCacheSlot() const { return m_cacheSlot; }

    // A look-up entry against a library, made in one allocation.
    static std::shared_ptr<CSymbology> MakeSymbology(int32_t geometry, bool simplifiedTable, int32_t displayPriority,
                                                     bool overRadar, int32_t displayCategory, int32_t viewingGroup,
                                                     const CSymbology::AttributeConditions& conditions,
                                                     const std::wstring& instructionText,
                                                     const CPresentationLibrary* library);

    // Fills the look-up tables from the look-up modules of a DAI text, with
    // the OBJNAM text instructions when addObjectNames is set, then applies
    // the additions made before; once (later calls do nothing).
    void BuildSymbologyTable(const char* text, size_t length, qvx::CProgressMonitor& monitor, bool addObjectNames);
    // Adds a symbology for a class at a candidate position (-1: after the
    // class's others), removing those with the same key when replace is
    // set; before the build it is queued and applied by the build. False
    // for a class the catalogue does not know, and when the library holds
    // kMaxSymbologies symbologies already. A symbology whose geometry
    // selects no table is ignored (true).
    bool AddSymbology(int32_t objectCode, std::shared_ptr<CSymbology> symbology, int32_t position, bool replace);
    // The symbology that portrays a feature; null when there is none. The
    // variant selects simplified point symbols (set) or paper-chart ones,
    // and plain area boundaries (set) or symbolized ones; lines ignore it.
    // Writes the feature's cache word of the library's slot, so one
    // feature is not looked up on two threads at once.
    const CSymbology* FindSymbology(const CFeature& feature, bool variant) const;

    // The table a symbology of this geometry and table flag goes to; -1 for
    // a geometry that selects none.
    static int32_t TableFor(int32_t geometry, bool simplifiedTable);
    const CLookupTable& GetLookupTable(int32_t table) const { return m_tables.at(static_cast<size_t>(table)); }
    size_t GetSymbologyCount() const { return m_symbologies.size(); }
    // The symbology at an index; null for index 0 and beyond the list.
    const CSymbology* GetSymbology(size_t index) const;
    size_t GetPendingCount() const { return m_pending.size(); }

    // Sets a colour number in every palette: the day colour in palettes 0
    // to 2, the twilight colour in 3, the night colour in 4 and 5. Colours
    // are COLORREF values (red in the low byte), taken as given. False for a
    // number outside 0 to 255 or a colour that cannot be bound; before the
    // palettes are imported the change is only queued.
    bool SetUserColour(int32_t index, uint32_t day, uint32_t twilight, uint32_t night);
    // The same as SetUserColour.
    bool SetColour(int32_t index, uint32_t day, uint32_t twilight, uint32_t night)
    {
        return SetUserColour(index, day, twilight, night);
    }

    CPaletteDB& Palettes() { return m_palettes; }
    const CPaletteDB& Palettes() const { return m_palettes; }
    // Palette 0 to 5 (CPaletteDB::GetPalette).
    const SPalette& GetColourTable(int palette) const { return m_palettes.GetPalette(palette); }

    CSymbolDB_Point& PointSymbols() { return m_pointSymbols; }
    CSymbolDB_Line& LineSymbols() { return m_lineSymbols; }
    CSymbolDB_Area& AreaSymbols() { return m_areaSymbols; }
    const CSymbolDB_Point& PointSymbols() const { return m_pointSymbols; }
    const CSymbolDB_Line& LineSymbols() const { return m_lineSymbols; }
    const CSymbolDB_Area& AreaSymbols() const { return m_areaSymbols; }

    // A symbol, line style or pattern name (kind "symbol", "line style" or
    // "pattern") that an instruction gives and the library does not define:
    // the instruction draws the library's QUESMRK1, and the name is
    // reported once per library.
    void NoteUnknownName(const wchar_t* kind, const std::wstring& name) const;
    // What the library reported, in the order met: a library file refused
    // (the carried text was imported in its place), a definition drawn as
    // QUESMRK1, an unknown name. While the library is built each also goes
    // to destination 2 of the monitor's logger.
    std::vector<std::wstring> GetProblems() const;
    // Whether the library file named was refused as not whole.
    bool IsLibraryFileRefused() const { return m_libraryFileRefused; }

    // The process-wide counter the tables take their generations from (the
    // last generation handed out). Tests set it to reach its wrap.
    static uint16_t GetGenerationCounter();
    static void SetGenerationCounter(uint16_t value);

private:
    struct SPendingAddition {
        int32_t objectCode;
        std::shared_ptr<CSymbology> symbology;
        int32_t position;
        bool replace;
    };

    void Load(TextAccessor builtInText, qvx::CProgressMonitor& monitor, const std::wstring& libraryFile,
              bool addObjectNames);
    void AddBuiltIns(int32_t type);
    void AddBuiltIn(int32_t objectCode, int32_t geometry, int32_t displayPriority, int32_t displayCategory,
                    int32_t viewingGroup, const std::wstring& instructionText);
    void SetDepthContourColours();
    void Report(const std::wstring& text) const;

    bool m_built = false;
    int32_t m_cacheSlot = 0;
    std::vector<std::shared_ptr<CSymbology>> m_symbologies;
    std::array<CLookupTable, kTableCount> m_tables;
    std::vector<SPendingAddition> m_pending;
    CPaletteDB m_palettes;
    CSymbolDB_Point m_pointSymbols;
    CSymbolDB_Line m_lineSymbols;
    CSymbolDB_Area m_areaSymbols;

    // Where the definitions came from, for the reports.
    std::wstring m_source = L"the built-in library";
    bool m_libraryFileRefused = false;
    qvx::CProgressMonitor* m_loadMonitor = nullptr; // while the constructor runs
    mutable std::mutex m_problemLock;
    mutable std::set<std::wstring> m_unknownNames;
    mutable std::vector<std::wstring> m_problems;
};

} // namespace s57
