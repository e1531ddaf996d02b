/*
 * Turns the area results held per list of edge identifiers into a one-line XML document and reads
 * such a document back. Load parses the header values, then one key, its positions and its faces
 * per record into the shared m_records table, which Find and Add use and BuildXml walks.
 * BuildDataBlock and WriteFile wrap the text from BuildXml as bytes and as a file. The append
 * templates serve both the document and the public Format methods, so both give the same notation,
 * and the Parse methods reverse it. Faces name their edges by place in the key, so a key has to be
 * known before its faces can be written or read.
 */
#include <s57/model/CellCatalyst.h>
#include <s57/model/CellLoadRequest.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileMapping.h>
#include <file/Utf.h>
#include <qvx/ItemsFromString.h>
#include <qvx/XmlElement.h>
#include <xml/Dom.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <utility>

namespace s57 {
namespace {

const wchar_t* const kCatalystUnit = L"CellCatalyst_XML";

std::vector<std::wstring> CatalystTokens(const std::wstring& text)
{
    std::vector<std::wstring> tokens;
    qvx::SplitString(text, L" \t\r\n", 1, std::back_inserter(tokens));
    return tokens;
}

// A list number; a token that is not one fails the load, so a damaged file
// never turns into identifier 0 (the added-points edge) or position 0.
uint32_t CatalystListNumber(const std::wstring& token, const wchar_t* problem, int line)
{
    // The result is unsigned; callers that expect signed numbers cast it back to int32_t.
    uint32_t value = 0;
    if (!xml::NumberFromText(token, value))
        throw env::CExceptionUser(problem, L"Not a number: " + env::FormatNamedValue(L"token", token), kCatalystUnit,
                                  line);
    return value;
}

// Appends a decimal number; the lists of a catalyst hold hundreds of
// thousands of them, too many to format each through a stream or printf.
// The lists are appended to the document's bytes or to a text alike.
template <class Text>
void CatalystAppendNumber(Text& text, int64_t value)
{
    using Char = typename Text::value_type;
    // The longest result is 19 digits and a sign, so 24 characters leave room to spare. The digits
    // come out lowest first and therefore fill the buffer from its end: -305 stores 5, 0, 3, then
    // the minus sign.
    Char digits[24];
    Char* end = digits + 24;
    Char* p = end;
    // Negated as unsigned, because the smallest int64_t has no positive counterpart and negating
    // it as signed would overflow.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // The body runs at least once, so that 0 gives the digit 0 and not an empty text.
    do {
        *--p = static_cast<Char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--p = static_cast<Char>('-');
    text.append(p, end);
}

// Each identifier of a key with the place of its first occurrence, sorted
// by identifier: a face's entries name their edges by that place.
std::vector<std::pair<uint32_t, uint32_t>> CatalystKeyPlaces(const AreaEdgeKey& key)
{
    std::vector<std::pair<uint32_t, uint32_t>> places;
    places.reserve(key.size());
    for (size_t i = 0; i < key.size(); ++i)
        places.emplace_back(key[i], static_cast<uint32_t>(i));
    // The sort must be stable: equal identifiers stay in key order, so a lower-bound search meets
    // the first occurrence. The key 7 3 7 gives (3,1) (7,0) (7,2), and a search for 7 finds place
    // 0.
    std::stable_sort(places.begin(), places.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return places;
}

// Writes a key as blank-separated numbers with X for identifier 0, the form ParseEdgeIds reads:
// 12, 0, 7 becomes "12 X 7".
template <class Text>
void CatalystAppendEdgeIds(Text& text, const AreaEdgeKey& key)
{
    bool first = true;
    for (const uint32_t id : key) {
        if (!first)
            text += ' ';
        first = false;
        if (id == 0)
            text += 'X';
        else
            CatalystAppendNumber(text, id);
    }
}

// Writes each position as latitude then longitude, in the stored integer units; ParsePositions
// relies on this order and on the even count.
template <class Text>
void CatalystAppendPositions(Text& text, const std::vector<pvc::CGeoPos>& positions)
{
    bool first = true;
    for (const auto& p : positions) {
        if (!first)
            text += ' ';
        first = false;
        CatalystAppendNumber(text, p.lat);
        text += ' ';
        CatalystAppendNumber(text, p.lon);
    }
}

// Writes three tokens per entry: the edge, its first and its count. `places` must come from
// CatalystKeyPlaces, since the search needs it sorted by identifier. With the key 12 0 7, an entry
// for edge 7 with first 4 and count -3 becomes "2 4 -3".
template <class Text>
void CatalystAppendEdgeRefs(Text& text, const std::vector<SVector_AreasCatalyst::SEdgeRef>& face,
                            const std::vector<std::pair<uint32_t, uint32_t>>& places)
{
    bool first = true;
    for (const auto& ref : face) {
        if (!first)
            text += ' ';
        first = false;
        // Identifier 0 is written as X without a search, even when the key itself holds a 0.
        if (ref.id == 0) {
            text += 'X';
        } else {
            const auto found = std::lower_bound(places.begin(), places.end(), ref.id,
                                                [](const auto& p, uint32_t id) { return p.first < id; });
            // An edge that the key does not hold is written by its identifier; the leading Q keeps
            // it from being read as a place. Edge 9 under the key 12 0 7 becomes Q9.
            if (found == places.end() || found->first != ref.id) {
                text += 'Q';
                CatalystAppendNumber(text, ref.id);
            } else {
                CatalystAppendNumber(text, found->second);
            }
        }
        text += ' ';
        CatalystAppendNumber(text, ref.first);
        text += ' ';
        CatalystAppendNumber(text, ref.count);
    }
}

} // namespace

CCellCatalyst::CCellCatalyst(const void* data, size_t size)
{
    Load(data, size);
}

std::shared_ptr<const SVector_AreasCatalyst> CCellCatalyst::Find(const AreaEdgeKey& key) const
{
    const auto it = m_records.find(key);
    return it == m_records.end() ? nullptr : it->second;
}

void CCellCatalyst::Add(const AreaEdgeKey& key, std::shared_ptr<const SVector_AreasCatalyst> record)
{
    // A null record is dropped because the size estimate and BuildXml dereference each record
    // without a test. An equal key already present keeps its record.
    if (record)
        m_records.emplace(key, std::move(record));
}

int32_t CCellCatalyst::EstimateBinarySize() const
{
    uint32_t smallest = UINT32_MAX, largest = 0;
    for (const auto& [key, record] : m_records)
        for (const uint32_t id : key) {
            smallest = std::min(smallest, id);
            largest = std::max(largest, id);
        }
    // Two bytes per identifier are counted while the span of all keys is at most 65534, otherwise
    // three. Identifiers 70000 and 70010 take two bytes each, 0 and 70000 take three. With no
    // identifiers at all `smallest` stays above `largest`, and the first test keeps the
    // subtraction from wrapping.
    const int64_t idBytes = (largest >= smallest && largest - smallest > 65534) ? 3 : 2;
    // A single record with 3 close identifiers, 10 positions and one face of 3 entries gives 9 + 6
    // + 80 + 4 + 17 = 116.
    int64_t size = 9;
    for (const auto& [key, record] : m_records) {
        size += idBytes * static_cast<int64_t>(key.size()) + 8 * static_cast<int64_t>(record->positions.size()) + 4;
        const int64_t refBytes = key.size() <= 254 ? 5 : 6;
        for (const auto& face : record->areas)
            size += static_cast<int64_t>(face.size()) * refBytes + 2;
    }
    // The sum is kept in 64 bits and capped here, so a huge catalyst gives INT32_MAX and not a
    // negative size.
    return static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
}

std::string CCellCatalyst::BuildXml() const
{
    env::CContextScope scope(L"Building catalyst XML", L"", kCatalystUnit, 227);
    // The one-line document is written straight out: the lists are numbers,
    // blanks and the letters X and Q, none of which needs escaping, and a
    // large cell's lists run to hundreds of thousands of entries.
    std::string out;
    // This only sets the initial capacity, about three characters per estimated byte; a longer
    // document still grows the string.
    out.reserve(64 + static_cast<size_t>(std::max(EstimateBinarySize(), 0)) * 3);
    // Each character is narrowed to one byte and nothing is escaped, so only plain ASCII text
    // without markup characters may be passed in.
    const auto element = [&out](const char* name, const std::wstring& text) {
        out += '<';
        out += name;
        if (text.empty()) {
            out += " />";
            return;
        }
        out += '>';
        for (const wchar_t c : text)
            out += static_cast<char>(c);
        out += "</";
        out += name;
        out += '>';
    };
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?><catalyst>";
    element("schema", L"1");
    element("edtn", qvx::CXmlElement::ToText(m_edition));
    element("updn", qvx::CXmlElement::ToText(m_updateNumber));
    element("et", qvx::CXmlElement::ToText(m_tolerance, 12));
    // Load does not read this element back.
    element("bs", qvx::CXmlElement::ToText(EstimateBinarySize()));
    if (m_records.empty()) {
        out += "<vas />";
    } else {
        // The lists go straight into the document (none is empty when its
        // element is written with a text).
        out += "<vas>";
        for (const auto& [key, record] : m_records) {
            out += "<va>";
            if (key.empty()) {
                out += "<id />";
            } else {
                out += "<id>";
                CatalystAppendEdgeIds(out, key);
                out += "</id>";
            }
            if (!record->positions.empty()) {
                out += "<positions>";
                CatalystAppendPositions(out, record->positions);
                out += "</positions>";
            }
            if (record->areas.empty()) {
                out += "<areas />";
            } else {
                out += "<areas>";
                // Sorted once per record and shared by its faces, since they all refer to the same
                // key.
                const auto places = CatalystKeyPlaces(key);
                for (const auto& face : record->areas) {
                    // An empty face still gets its element: Load adds one face per element, so
                    // leaving it out would shift the faces after it.
                    if (face.empty()) {
                        out += "<area />";
                        continue;
                    }
                    out += "<area>";
                    CatalystAppendEdgeRefs(out, face, places);
                    out += "</area>";
                }
                out += "</areas>";
            }
            out += "</va>";
        }
        out += "</vas>";
    }
    out += "</catalyst>";
    return out;
}

std::vector<uint8_t> CCellCatalyst::BuildDataBlock() const
{
    env::CContextScope scope(L"Building catalyst data block", L"", kCatalystUnit, 263);
    const std::string text = BuildXml();
    return std::vector<uint8_t>(text.begin(), text.end());
}

void CCellCatalyst::WriteFile(const std::wstring& fileName) const
{
    const std::wstring folder = std::filesystem::path(fileName).parent_path().wstring();
    env::CContextScope scope(L"Writing catalyst file " + fileName, env::FormatNamedValue(L"fn.FolderName()", folder),
                             kCatalystUnit, 220);
    // The whole block is built before the file is opened for writing, so a failure while building
    // leaves an existing file as it was. The block is never empty, as the document has at least
    // its header.
    const std::vector<uint8_t> block = BuildDataBlock();
    file::CFileMapping mapping(fileName, true, block.size(), true);
    std::memcpy(mapping.GetWritableView(), block.data(), block.size());
}

std::wstring CCellCatalyst::FormatEdgeIds(const AreaEdgeKey& key)
{
    std::wstring text;
    text.reserve(key.size() * 6);
    CatalystAppendEdgeIds(text, key);
    return text;
}

std::wstring CCellCatalyst::FormatEdgeRefs(const std::vector<SVector_AreasCatalyst::SEdgeRef>& face,
                                           const AreaEdgeKey& key)
{
    std::wstring text;
    text.reserve(face.size() * 16);
    // The places are sorted anew on each call, which BuildXml avoids by calling the template
    // directly.
    CatalystAppendEdgeRefs(text, face, CatalystKeyPlaces(key));
    return text;
}

std::wstring CCellCatalyst::FormatPositions(const std::vector<pvc::CGeoPos>& positions)
{
    std::wstring text;
    CatalystAppendPositions(text, positions);
    return text;
}

AreaEdgeKey CCellCatalyst::ParseEdgeIds(const std::wstring& text)
{
    AreaEdgeKey key;
    for (const auto& token : CatalystTokens(text))
        key.push_back(token == L"X" ? 0u : CatalystListNumber(token, L"Invalid edge string", 95));
    return key;
}

std::vector<pvc::CGeoPos> CCellCatalyst::ParsePositions(const std::wstring& text)
{
    const auto tokens = CatalystTokens(text);
    // Checked first because the loop below reads the tokens in pairs.
    if (tokens.size() % 2 != 0)
        throw env::CExceptionUser(L"Invalid position string", L"Expected an even number of numbers", kCatalystUnit,
                                  73);
    std::vector<pvc::CGeoPos> positions;
    positions.reserve(tokens.size() / 2);
    // The casts restore the sign: a negative coordinate has to arrive as its 32-bit wrap, so
    // 4294967291 becomes -5.
    for (size_t i = 0; i < tokens.size(); i += 2)
        positions.emplace_back(static_cast<int32_t>(CatalystListNumber(tokens[i], L"Invalid position string", 80)),
                               static_cast<int32_t>(CatalystListNumber(tokens[i + 1], L"Invalid position string", 81)));
    return positions;
}

std::vector<SVector_AreasCatalyst::SEdgeRef> CCellCatalyst::ParseEdgeRefs(const std::wstring& text,
                                                                          const AreaEdgeKey& key)
{
    const auto tokens = CatalystTokens(text);
    // Checked first because the loop below reads two tokens beyond each edge token.
    if (tokens.size() % 3 != 0)
        throw env::CExceptionUser(L"Invalid edge string", L"Expected a multiple of 3 numbers", kCatalystUnit, 114);
    std::vector<SVector_AreasCatalyst::SEdgeRef> refs;
    refs.reserve(tokens.size() / 3);
    for (size_t i = 0; i < tokens.size(); i += 3) {
        SVector_AreasCatalyst::SEdgeRef ref;
        const std::wstring& edge = tokens[i];
        // The edge token has three forms: X for identifier 0, Q followed by an identifier, or a
        // place in the key. With the key 12 0 7, "2 4 -3" gives edge 7, first 4, count -3, and
        // "Q9" gives edge 9 although the key lacks it.
        if (edge == L"X") {
            ref.id = 0;
        } else if (edge[0] == L'Q') {
            if (edge.size() == 1)
                throw env::CExceptionUser(L"Invalid edge string", L"Not a number: " + env::FormatNamedValue(L"token", edge),
                                          kCatalystUnit, 123);
            ref.id = CatalystListNumber(edge.substr(1), L"Invalid edge string", 124);
        } else {
            const uint32_t index = CatalystListNumber(edge, L"Invalid edge string", 126);
            // The lookup below does not check its index. A key of 3 identifiers accepts places 0
            // to 2.
            if (index >= key.size())
                throw env::CExceptionUser(L"Invalid edge index",
                                          env::FormatNamedValue(L"dwIndex", std::to_wstring(index)) + L" " +
                                              env::FormatNamedValue(L"vIDs.size()", std::to_wstring(key.size())),
                                          kCatalystUnit, 132);
            ref.id = key[index];
        }
        // An entry outside the entry format cannot come from a catalyst this
        // system wrote: refuse it rather than read it as 0.
        const uint32_t first = CatalystListNumber(tokens[i + 1], L"Invalid edge string", 136);
        const auto count = static_cast<int32_t>(CatalystListNumber(tokens[i + 2], L"Invalid edge string", 137));
        // The ranges are tested before the casts to 16 bits, which would otherwise turn a first of
        // 65536 into 0 unnoticed.
        if (first > 65535 || count < -32768 || count > 32767)
            throw env::CExceptionUser(L"Invalid edge string",
                                      env::FormatNamedValue(L"first", tokens[i + 1]) + L" " +
                                          env::FormatNamedValue(L"count", tokens[i + 2]),
                                      kCatalystUnit, 140);
        ref.first = static_cast<uint16_t>(first);
        ref.count = static_cast<int16_t>(count);
        refs.push_back(ref);
    }
    return refs;
}

double CCellCatalyst::NormaliseTolerance(double value)
{
    // A value this close to the default becomes exactly the default, so small losses from its
    // passage through text disappear.
    if (std::fabs(value - kDefaultEdgeTolerance) <= 1e-10)
        return kDefaultEdgeTolerance;
    // Other values are rounded to 11 decimals: 0.123456789012 becomes 0.12345678901. The range
    // test below is negated so that NaN, which fails every comparison, is returned unchanged too.
    const double scaled = value * 1e11;
    // Far beyond any edge tolerance: nothing to round.
    if (!(std::fabs(scaled) < 9e18))
        return value;
    // Only magnitudes below 9e18 get here, which llround can return in 64 bits.
    return static_cast<double>(std::llround(scaled)) / 1e11;
}

void CCellCatalyst::Load(const void* data, size_t size)
{
    env::CContextScope scope(L"Initialising catalyst data", L"", kCatalystUnit, 270);
    xml::CDomDocument doc;
    doc.CreateInstance();
    doc.LoadXml(::StringFromBytes(data, size));
    const uint32_t schema = xml::GetNodeNumber(xml::SelectSingleNode(doc, L"catalyst/schema"));
    // The schema is checked before any other value is taken over; BuildXml writes the same number.
    if (schema != 1)
        throw env::CExceptionUser(L"Invalid catalyst schema", env::FormatNamedValue(L"nSchema", std::to_wstring(schema)),
                                  kCatalystUnit, 276);
    m_edition = xml::GetNodeNumber(xml::SelectSingleNode(doc, L"catalyst/edtn"));
    m_updateNumber = xml::GetNodeNumber(xml::SelectSingleNode(doc, L"catalyst/updn"));
    m_tolerance = NormaliseTolerance(xml::GetNodeDouble(xml::SelectSingleNode(doc, L"catalyst/et")));
    for (const xml::CDomNode& va : xml::SelectNodes(doc, L"catalyst/vas/va")) {
        // The key is parsed before the faces because their places are looked up in it.
        AreaEdgeKey key = ParseEdgeIds(xml::GetNodeText(xml::SelectSingleNode(va, L"id")));
        auto record = NewArea();
        record->positions = ParsePositions(xml::GetNodeText(xml::SelectSingleNode(va, L"positions")));
        for (const xml::CDomNode& area : xml::SelectNodes(va, L"areas/area"))
            record->areas.push_back(ParseEdgeRefs(xml::GetNodeText(area), key));
        // The key is moved only now, after the last face has used it. When a document repeats a
        // key, the first record stays.
        m_records.emplace(std::move(key), std::move(record));
    }
}

} // namespace s57
