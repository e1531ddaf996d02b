// Fuzz entry point of the attribute-expression table: the input is the body
// of an ATTEXP.TXT (rows of '|'-separated cells, one per line, Windows-1252),
// grouped by cond_index text as the presentation library groups it. Every
// test built is written as text and evaluated against the rows of a small
// table of every field type, under two sets of display settings. Parse
// failures must be the parser's own errors.
#include <vpf/AttributeTestParser.h>
#include <vpf/Table.h>

#include <env/Exception.h>
#include <plat/Text.h>
#include <qvx/Logger.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Keeps nothing: dropped terms are expected here.
class CFuzzAttExpLogger final : public qvx::CLogger {
public:
    CFuzzAttExpLogger() : qvx::CLogger(SNoDestinations{}) {}
    void OnLog(CDestinationSet, const std::wstring&) override {}
};

// Writes the low bytes of the value, lowest first, whatever the byte order of the host: (6, 2)
// gives 06 00.
std::string FuzzAttExpLe(uint64_t v, int bytes)
{
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

std::string FuzzAttExpFloat(float f)
{
    uint32_t bits;
    // memcpy takes over the bit pattern without breaking the aliasing rules, so a NaN arrives in
    // the table as it is.
    std::memcpy(&bits, &f, sizeof bits);
    return FuzzAttExpLe(bits, 4);
}

std::string FuzzAttExpDouble(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return FuzzAttExpLe(bits, 8);
}

// Columns with the names the symbol set's tests use most, one of each type.
const vpf::CTable& FuzzAttExpTable()
{
    // Built once and shared by later runs. The table is constructed from these bytes, so they have
    // to be initialised before it.
    static const std::string bytes = [] {
        const std::vector<std::string> columns = {"id=I,1,P,-,-,-,-",  "nam=T,3,N,-,-,-,-", "txt=T,*,N,-,-,-,-",
                                                  "cvl=F,1,N,-,-,-,-", "hgt=R,1,N,-,-,-,-", "col=I,1,N,-,-,-,-",
                                                  "exs=S,1,N,-,-,-,-", "dat=D,1,N,-,-,-,-", "nul=X,1,N,-,-,-,-"};
        std::string header = "L;Fuzz;-;";
        for (const std::string& c : columns)
            header += c + ":";
        header += ";";
        // The values must follow the column order exactly. The '*' text column is a 4-byte length
        // followed by its characters, and the X column adds no bytes, so this row takes 52 bytes.
        std::string records = FuzzAttExpLe(1, 4) + "UNK" + FuzzAttExpLe(3, 4) + "abc" + FuzzAttExpFloat(10.9f) +
                              FuzzAttExpDouble(std::numeric_limits<double>::quiet_NaN()) + FuzzAttExpLe(2, 4) +
                              FuzzAttExpLe(6, 2) + "19950101000000.00000";
        // The second row holds the awkward values: a text of length 0, the lowest 32-bit and
        // 16-bit integers and a blank date. Without the three characters of text it is 49 bytes
        // long.
        records += FuzzAttExpLe(2, 4) + "N/A" + FuzzAttExpLe(0, 4) + FuzzAttExpFloat(99999.0f) +
                   FuzzAttExpDouble(5.5) + FuzzAttExpLe(0x80000000u, 4) + FuzzAttExpLe(0x8000, 2) +
                   std::string(20, ' ');
        // The leading length counts the header text only, not its own four bytes.
        return FuzzAttExpLe(header.size(), 4) + header + records;
    }();
    static const vpf::CTable table(vpf::CCache::CFileImage::FromBytes(bytes.data(), bytes.size()), nullptr);
    return table;
}

// Writing the sum to a volatile keeps the compiler from dropping the evaluations as unused work.
volatile size_t g_fuzzAttExpSink = 0;

void FuzzAttExpGroup(vpf::AttributeTestMap& tests, const std::vector<std::vector<std::wstring>>& rows)
{
    static CFuzzAttExpLogger logger;
    try {
        vpf::AddAttributeTest(tests, rows, &logger);
    } catch (const env::CExceptionUser&) {
    }
}

} // namespace

extern "C" int QvFuzzAttExp(const uint8_t* data, size_t size)
{
    const std::wstring text = plat::text::FromAnsi(std::string_view(reinterpret_cast<const char*>(data), size));
    vpf::AttributeTestMap tests;
    std::vector<std::vector<std::wstring>> group;
    size_t start = 0;
    // The <= lets the loop run once for empty input and once more after a final newline. Each
    // gives a row with one empty cell, so row.front() exists and the last group is never empty.
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::vector<std::wstring> row;
        for (size_t cell = start;;) {
            const size_t bar = text.find(L'|', cell);
            // The search for a bar does not stop at the line end. In "a|b\nc|d" the cell "b" finds
            // the bar of the second line, and the comparison with end cuts it off.
            if (bar == std::wstring::npos || bar >= end) {
                row.push_back(text.substr(cell, end - cell));
                break;
            }
            row.push_back(text.substr(cell, bar - cell));
            cell = bar + 1;
        }
        // Only neighbouring rows are grouped: first cells 1, 1, 2, 1 make three groups, the last
        // one again with index 1.
        if (!group.empty() && group.front().front() != row.front()) {
            FuzzAttExpGroup(tests, group);
            group.clear();
        }
        group.push_back(std::move(row));
        start = end + 1;
    }
    // The loop hands over a group only when the first cell changes, so the last group is still
    // waiting here.
    FuzzAttExpGroup(tests, group);

    const vpf::CTable& table = FuzzAttExpTable();
    // Differs from the default settings in three values, so a test that depends on display
    // settings can take its other outcome too.
    vpf::CDisplaySettings other;
    other.SetShallowPattern(true);
    other.SetTwoColourShadingForDepthZones(true);
    other.SetDeepContourMetres(pvc::CDistance::Metres(10.0));
    size_t sum = 0;
    for (const auto& [index, test] : tests) {
        const std::wstring written = test.ToString();
        // A test that was accepted must have a written form. An empty one breaks that rule, and
        // abort makes the fuzzer record the input.
        if (written.empty())
            std::abort();
        sum += written.size() + static_cast<size_t>(index);
        // The range is two longer than the row count, so row numbers with no record behind them
        // are evaluated as well.
        for (int32_t row = 0; row <= table.RowCount() + 1; ++row)
            sum += test.Evaluate(vpf::CAttributeRow(&table, row), vpf::CDisplaySettings()) +
                   test.Evaluate(vpf::CAttributeRow(&table, row), other);
        // Also evaluates against a default row, which was given no table.
        sum += test.Evaluate(vpf::CAttributeRow(), other);
    }
    g_fuzzAttExpSink = g_fuzzAttExpSink + sum;
    return 0;
}

#ifdef QV_FUZZ_ATT_EXP
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return QvFuzzAttExp(data, size);
}
#endif
