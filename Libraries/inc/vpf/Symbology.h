// The symbol assignment of one VPF product in one flavour (full or
// simplified): for every feature code, separately for point, line and area
// features, the entries of the symbol-assignment rows in row order, each an
// attribute test with the point, line and area symbols and the labels the
// row assigns; the defaults used when no entry applies; the four light
// flares of buoys. The presentation library fills one per product and
// flavour (AddRows for each run of rows, then BuildDefaults); afterwards it
// is only read, by any number of threads: the drawing list asks it for the
// symbols of each feature.
//
// Symbol records point at the CGM symbols and line styles of the
// presentation library, which must outlive the symbology; label styles are
// copied.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <plat/gdi/Graphics.h>
#include <plat/gdi/Types.h>
#include <vpf/AttributeTest.h>
#include <vpf/AttributeTestParser.h>
#include <vpf/CgmLine.h>
#include <vpf/CgmSymbol.h>
#include <vpf/DisplaySettings.h>
#include <vpf/TextLabelStyle.h>

namespace vpf {

class CFeature;

// A fixed list of pointers ended by a null pointer, as the look-ups fill
// it: at most Capacity - 1 items, whatever the symbology holds.
template <class T, size_t Capacity>
class TSymbolList {
public:
    static constexpr size_t kCapacity = Capacity;

    TSymbolList() { m_items[0] = nullptr; }
    // Appends unless the list is full (one place is kept for the end).
    void Append(const T* item)
    {
        if (m_count + 1 >= Capacity)
            return;
        m_items[m_count++] = item;
        m_items[m_count] = nullptr;
    }
    void Clear()
    {
        m_count = 0;
        m_items[0] = nullptr;
    }
    size_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    const T* operator[](size_t i) const { return m_items[i]; }
    // The pointers, the null end included.
    const T* const* Data() const { return m_items.data(); }
    const T* const* begin() const { return m_items.data(); }
    const T* const* end() const { return m_items.data() + m_count; }

private:
    std::array<const T*, Capacity> m_items;
    size_t m_count = 0;
};

class CSymbology {
public:
    // The columns of a symbol-assignment row that AddRows reads.
    enum Column : int {
        Col_Id = 0,
        Col_Product = 1,
        Col_FeatureCode = 2,
        Col_Delineation = 3,
        Col_PointSymbol = 5,
        Col_LineSymbol = 6,
        Col_AreaSymbol = 7,
        Col_Priority = 8,
        Col_Orientation = 9,
        Col_LabelAttributes = 10,
        Col_LabelStyles = 11,
        kColumnCount = 17,
    };
    enum Delineation : int {
        Delin_Point = 1,
        Delin_Line = 2,
        Delin_Area = 3,
    };

    struct SPointSymbol {
        int priority = 0;
        std::string orientation;            // attribute giving the angle; may be empty
        const CCgmSymbol* symbol = nullptr; // null: none

        bool IsPresent() const { return symbol != nullptr; }
        // The symbol at the device position, turned by the angle in degrees.
        void Draw(plat::gdi::Graphics& graphics, plat::gdi::PointF position, float angle, int dotsPerInch) const
        {
            symbol->Draw(graphics, position, angle, dotsPerInch);
        }
    };

    // A line symbol (a line style) or an area symbol (a CGM symbol); the
    // other pointer stays null.
    struct SSymbolRef {
        int priority = 0;
        const CCgmLine* line = nullptr;
        const CCgmSymbol* area = nullptr;

        bool IsPresent() const { return line != nullptr || area != nullptr; }
        // An area symbol filling the device polygon.
        void FillArea(plat::gdi::Graphics& graphics, const plat::gdi::Point* points, int count) const
        {
            area->FillArea(graphics, points, count);
        }
        // A line symbol along the device polyline.
        void Draw(plat::gdi::Graphics& graphics, const plat::gdi::PointF* points, int count, int dotsPerInch) const
        {
            line->Draw(graphics, points, count, dotsPerInch);
        }
    };

    struct SLabels {
        int priority = 0;
        std::vector<std::string> attributes;  // whose values are shown
        std::vector<STextLabelStyle> styles;  // one for each attribute

        bool IsPresent() const { return !attributes.empty(); }
    };

    struct SPointEntry {
        CAttributeTest test;
        SPointSymbol point;
        SLabels labels;
    };
    struct SLineEntry {
        CAttributeTest test;
        SSymbolRef line;
        SPointSymbol point;
        SLabels labels;
    };
    struct SAreaEntry {
        CAttributeTest test;
        SSymbolRef area;
        SSymbolRef line;
        SPointSymbol point;
        SLabels labels;
    };

    using PointTable = std::unordered_map<std::string, std::vector<SPointEntry>>;
    using LineTable = std::unordered_map<std::string, std::vector<SLineEntry>>;
    using AreaTable = std::unordered_map<std::string, std::vector<SAreaEntry>>;

    // The light flares by number: 0 white and yellow (symbol 503), 1 green
    // (502), 2 red (501), 3 blue, violet or several colours (500).
    static constexpr int kFlareCount = 4;
    static constexpr unsigned kFlareSymbols[kFlareCount] = {503, 502, 501, 500};
    // The outlines of a light sector in its light's colour, in the order of
    // the flares (white or yellow, green, red, other): line styles 3120 to
    // 3123, used when the symbol set has them.
    static constexpr unsigned kSectorLineStyles[kFlareCount] = {3122, 3121, 3120, 3123};
    static constexpr unsigned kDefaultPointSymbol = 5000;
    static constexpr unsigned kDefaultLineStyle = 5001;
    static constexpr unsigned kSimplifiedAreaOutline = 634;

    // The look-up results, each list ended by a null pointer.
    struct SPointSymbols {
        TSymbolList<SPointSymbol, 51> points;
        TSymbolList<SLabels, 36> labels;
    };
    struct SLineSymbols {
        TSymbolList<SSymbolRef, 21> lines;
        TSymbolList<SPointSymbol, 11> points;
        TSymbolList<SLabels, 11> labels;
    };
    struct SAreaSymbols {
        TSymbolList<SSymbolRef, 51> areas;
        TSymbolList<SSymbolRef, 51> lines;
        TSymbolList<SPointSymbol, 21> points;
        TSymbolList<SLabels, 8> labels;
    };

    CSymbology() = default;

    // Adds the entries of one run of rows (each of the 17 column texts) of
    // one product, feature code and delineation, replacing the entries an
    // earlier run gave that code. Throws env::CExceptionUser (source
    // "Symbology") for a bad row or too many symbols; the tables then stay
    // as they were.
    void AddRows(const std::vector<std::vector<std::wstring>>& rows, const AttributeTestMap& tests,
                 const CgmSymbolMap& symbols, const CgmLineMap& lines, const TextLabelStyleMap& styles);

    // Sets the defaults (point symbol 5000; line style 5001; for areas
    // symbol 5000 and the outline 634 when simplified, else 5001) and the
    // light flares (symbols 503 to 500). Throws env::CExceptionUser when a
    // symbol is missing.
    void BuildDefaults(bool simplified, const CgmSymbolMap& symbols, const CgmLineMap& lines);

    // The symbols and labels of every entry of the feature's code whose
    // test holds, in table order, or the defaults when none holds; a buoy
    // ("BC020") gets its light flare after the entries' point symbols; a
    // light sector ("BC060") that no entry draws is outlined in its light's
    // colour instead of the default.
    // The lists are cleared first; they point into the symbology.
    void GetPointSymbols(SPointSymbols& result, const CFeature& feature, const CDisplaySettings& settings) const;
    void GetLineSymbols(SLineSymbols& result, const CFeature& feature, const CDisplaySettings& settings) const;
    void GetAreaSymbols(SAreaSymbols& result, const CFeature& feature, const CDisplaySettings& settings) const;

    // The flare of a buoy from its "col" text (its character of light): -1
    // when it has no such column, the value is null (no light) or cannot be
    // read, else 0 to 3.
    static int LightFlareOf(const CFeature& feature);
    // The flare of a colour text: 0 for none or the white group ("W", "Y",
    // "Or", "Am"), 1 green ("G"), 2 red ("R"), 3 blue ("Bu"), violet ("Vi")
    // or more than one group. Only words made of colour abbreviations alone
    // count ("Fl(2) WR" names white and red; "Gp Fl" no colour).
    static int LightFlareOfColours(const std::wstring& colours);

    const PointTable& PointEntries() const { return m_points; }
    const LineTable& LineEntries() const { return m_lines; }
    const AreaTable& AreaEntries() const { return m_areas; }
    const SPointEntry& DefaultPoint() const { return m_defaultPoint; }
    const SLineEntry& DefaultLine() const { return m_defaultLine; }
    const SAreaEntry& DefaultArea() const { return m_defaultArea; }
    const SPointSymbol& Flare(int flare) const { return m_flares[static_cast<size_t>(flare)]; }
    const SSymbolRef& SectorLine(int flare) const { return m_sectorLines[static_cast<size_t>(flare)]; }

private:
    PointTable m_points;
    LineTable m_lines;
    AreaTable m_areas;
    // Only their symbols are used: the defaults carry no test and no labels.
    SPointEntry m_defaultPoint;
    SLineEntry m_defaultLine;
    SAreaEntry m_defaultArea;
    std::array<SPointSymbol, kFlareCount> m_flares;
    std::array<SSymbolRef, kFlareCount> m_sectorLines;
};

// The device rectangle of a point symbol: 17 units square around the
// position rounded to whole units (halves away from zero), from x - 8,
// y - 8 to x + 9, y + 9.
plat::gdi::RectL PointSymbolExtent(double x, double y);
// A line's width allowance: the dots per inch / 100, truncated; the line
// symbol is not consulted.
int LineWidthFromDotsPerInch(const CSymbology::SSymbolRef& line, int dotsPerInch);

} // namespace vpf
