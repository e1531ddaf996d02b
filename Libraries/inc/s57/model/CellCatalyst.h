// The cell catalyst: a per-cell cache of the faces that full area
// construction made, keyed by each area's edge key, with the edition, update
// number and edge tolerance they were built for. A later build of the same
// cell replays the faces instead of computing them. Stored beside the cell as
// one line of UTF-8 XML.
#pragma once

#include <pvc/GeoPos.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace s57 {

// The faces of one area as lists of edge references.
struct SVector_AreasCatalyst {
    struct SEdgeRef {
        uint32_t id = 0; // edge identifier (RCID); 0 the added-points edge
        uint16_t first = 0;
        int16_t count = 0; // positions taken; negative walks backwards
        friend bool operator==(const SEdgeRef&, const SEdgeRef&) = default;
    };
    std::vector<std::vector<SEdgeRef>> areas;
    // The added-points edge from its start node on, without its end node.
    std::vector<pvc::CGeoPos> positions;
};

using AreaEdgeKey = std::vector<uint32_t>;

// Shorter keys first, then element by element.
struct AreaEdgeKeyLess {
    bool operator()(const AreaEdgeKey& a, const AreaEdgeKey& b) const
    {
        if (a.size() != b.size())
            return a.size() < b.size();
        return a < b;
    }
};

class CCellCatalyst {
public:
    using Records = std::map<AreaEdgeKey, std::shared_ptr<const SVector_AreasCatalyst>, AreaEdgeKeyLess>;

    // An empty catalyst for collecting.
    CCellCatalyst(uint32_t edition, uint32_t updateNumber, double tolerance)
        : m_edition(edition), m_updateNumber(updateNumber), m_tolerance(tolerance)
    {
    }
    // Reads a catalyst file's bytes; throws env::CExceptionUser on a bad file.
    CCellCatalyst(const void* data, size_t size);

    bool Matches(uint32_t edition, uint32_t updateNumber) const
    {
        return edition == m_edition && updateNumber == m_updateNumber;
    }
    double GetTolerance() const { return m_tolerance; }
    uint32_t GetEdition() const { return m_edition; }
    uint32_t GetUpdateNumber() const { return m_updateNumber; }
    const Records& GetRecords() const { return m_records; }

    // Empty when the key is absent.
    std::shared_ptr<const SVector_AreasCatalyst> Find(const AreaEdgeKey& key) const;
    // An empty record stores nothing; a key already present keeps its record.
    void Add(const AreaEdgeKey& key, std::shared_ptr<const SVector_AreasCatalyst> record);

    int32_t EstimateBinarySize() const;
    std::string BuildXml() const;
    std::vector<uint8_t> BuildDataBlock() const;
    // Creates (or replaces) the file with the data block.
    void WriteFile(const std::wstring& fileName) const;

    static std::shared_ptr<SVector_AreasCatalyst> NewArea() { return std::make_shared<SVector_AreasCatalyst>(); }

    static std::wstring FormatEdgeIds(const AreaEdgeKey& key);
    static std::wstring FormatEdgeRefs(const std::vector<SVector_AreasCatalyst::SEdgeRef>& face, const AreaEdgeKey& key);
    static std::wstring FormatPositions(const std::vector<pvc::CGeoPos>& positions);
    // The parsers throw env::CExceptionUser on a token that is not a number
    // or out of range, on a token count that does not fit the list and on an
    // index beyond the key.
    static AreaEdgeKey ParseEdgeIds(const std::wstring& text);
    static std::vector<SVector_AreasCatalyst::SEdgeRef> ParseEdgeRefs(const std::wstring& text, const AreaEdgeKey& key);
    static std::vector<pvc::CGeoPos> ParsePositions(const std::wstring& text);

    // The tolerance as read: within 1e-10 of kDefaultEdgeTolerance exactly that, else
    // rounded half away from zero to 11 decimals.
    static double NormaliseTolerance(double value);

private:
    void Load(const void* data, size_t size);

    uint32_t m_edition = 0;
    uint32_t m_updateNumber = 0;
    double m_tolerance = 0.0;
    Records m_records;
};

} // namespace s57
