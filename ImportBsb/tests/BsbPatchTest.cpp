/*
 * Tests a patch file from the outside in: first its name, then its text header, then the two
 * together, and last the bytes that the test-side writer makes. The name and header tests run
 * tables of rows, where a row holds either the expected fields or the expected failure. The writer
 * is checked against run bytes worked out by hand before a whole patch is built with it, taken
 * apart by its offsets and read back through CBsbPatch. The tests share no state; those that need
 * a file use a temporary folder of their own.
 */
#include "bsb/BsbPatch.h"

#include "BsbPatchWriter.h"
#include "RasTestSupport.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/MfcException.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace {

using ras::BsbPatchSubType;
using ras::BsbPatchType;
using ras::CBsbPatch;
using ras::CBsbPatchFileName;

// Runs good and bad names through the parser in one loop: a row with a key must parse, a row
// without one must throw. The fields that a row's branch does not read are left null, zero or
// empty.
TEST(BsbPatchFileName, FieldsAndFailures)
{
    struct SRow {
        const wchar_t* title;
        // Success: the fields; failure: problem and detail.
        const wchar_t* key;
        // The third part of the name and the part just before the type: 03_XX_05 gives 3 and 5, so
        // the ignored part never reaches the update number.
        uint16_t edition, update;
        BsbPatchType type;
        BsbPatchSubType subType;
        // Chart number and panel number, both without leading zeros: panel 01 gives 1, panel 00
        // keeps one zero, and 0x1b loses its 0 and becomes x1b.
        const wchar_t* workingName;
        // Built from the chart number alone, so the rows for different panels of chart 18751
        // expect the same file.
        const wchar_t* documentation;
        const wchar_t* problem;
        const wchar_t* detail;
    };
    const wchar_t* wrongly = L"Wrongly formed patch filename";
    // The text for a wrong count of parts. An empty part is dropped before counting, so
    // 18751__03_02_NTM_KAP has five parts and fails here, not as a bad panel number.
    const wchar_t* form = L"Not of the form NNNNN_NN_VV_VV_TYP_SUB or NNNNN_NN_VV_??_VV_TYP_SUB";
    const SRow rows[] = {
        {L"0018751_01_03_02_NTM_KAP", L"B18751_A", 3, 2, BsbPatchType::Ntm, BsbPatchSubType::Kap, L"18751_1",
         L"18751.BSB", nullptr, nullptr},
        // Seven parts: the fourth is ignored; type and sub-type in any case.
        {L"18751_02_03_XX_05_nce_kap", L"B18751_B", 3, 5, BsbPatchType::Nce, BsbPatchSubType::Kap, L"18751_2",
         L"18751.BSB", nullptr, nullptr},
        // A documentation file is for panel A whatever the panel part says.
        {L"18751_00_03_02_CHT_BSB", L"B18751_A", 3, 2, BsbPatchType::Cht, BsbPatchSubType::Bsb, L"18751_0",
         L"18751.BSB", nullptr, nullptr},
        {L"18751_07_03_02_CHT_bsb", L"B18751_A", 3, 2, BsbPatchType::Cht, BsbPatchSubType::Bsb, L"18751_7",
         L"18751.BSB", nullptr, nullptr},
        // Panel 27 is index 26, the letters BA.
        {L"18751_27_03_02_NTM_KAP", L"B18751_BA", 3, 2, BsbPatchType::Ntm, BsbPatchSubType::Kap, L"18751_27",
         L"18751.BSB", nullptr, nullptr},
        // A hexadecimal panel number.
        {L"18751_0x1b_03_02_NTM_KAP", L"B18751_BA", 3, 2, BsbPatchType::Ntm, BsbPatchSubType::Kap, L"18751_x1b",
         L"18751.BSB", nullptr, nullptr},
        // Leading, trailing and blank-padded parts give no empty parts.
        {L"_18751_ 01 _03_02_NTM_KAP_", L"B18751_A", 3, 2, BsbPatchType::Ntm, BsbPatchSubType::Kap, L"18751_1",
         L"18751.BSB", nullptr, nullptr},
        // An all-zero chart number keeps one zero.
        {L"000_01_03_02_NTM_KAP", L"B0_A", 3, 2, BsbPatchType::Ntm, BsbPatchSubType::Kap, L"0_1", L"0.BSB",
         nullptr, nullptr},
        {L"18751_00_03_02_CHT_KAP", nullptr, 0, 0, {}, {}, nullptr, nullptr, L"Invalid file name for patch",
         L"18751_00_03_02_CHT_KAP"},
        {L"18751_1a_03_02_NTM_KAP", nullptr, 0, 0, {}, {}, nullptr, nullptr, L"Invalid file name for patch",
         L"18751_1a_03_02_NTM_KAP"},
        {L"18751_99999999999_03_02_NTM_KAP", nullptr, 0, 0, {}, {}, nullptr, nullptr,
         L"Invalid file name for patch", L"18751_99999999999_03_02_NTM_KAP"},
        // A chart number that could leave the store's folder.
        {L".._01_03_02_NTM_KAP", nullptr, 0, 0, {}, {}, nullptr, nullptr, L"Invalid file name for patch",
         L".._01_03_02_NTM_KAP"},
        {L"18751_01_03_02_NTM", nullptr, 0, 0, {}, {}, nullptr, nullptr, wrongly, form},
        {L"18751__03_02_NTM_KAP", nullptr, 0, 0, {}, {}, nullptr, nullptr, wrongly, form},
        {L"18751_01_03_XX_02_NTM_KAP_X", nullptr, 0, 0, {}, {}, nullptr, nullptr, wrongly, form},
        {L"18751_01_03_02_NTM_TIF", nullptr, 0, 0, {}, {}, nullptr, nullptr, L"Unknown patch sub-type ", L"TIF"},
        {L"18751_01_03_02_XYZ_KAP", nullptr, 0, 0, {}, {}, nullptr, nullptr, L"Unknown patch type ", L"XYZ"},
    };
    for (const SRow& row : rows) {
        // The folder and the extension are there to be cut off: GetPath and the context value keep
        // them, but the detail of an invalid file name is the bare title.
        const std::wstring path = std::wstring(L"/media/cd/updates/") + row.title + L".ptc";
        SCOPED_TRACE(plat::text::ToUtf8(row.title));
        if (row.key) {
            const CBsbPatchFileName name(path);
            EXPECT_EQ(name.GetPath(), path);
            EXPECT_EQ(name.GetChartKey(), row.key);
            EXPECT_EQ(name.GetEditionNumber(), ras::CEditionNumber(row.edition, row.update));
            EXPECT_EQ(name.GetType(), row.type);
            EXPECT_EQ(name.GetSubType(), row.subType);
            EXPECT_EQ(name.GetWorkingName(), row.workingName);
            EXPECT_EQ(name.GetDocumentationFileName(), row.documentation);
            continue;
        }
        // Takes off whatever an earlier row or test left on the thread's trail, so that the one
        // entry counted below belongs to this failure.
        env::TakeContextTrail(env::ThreadContextTrail());
        try {
            CBsbPatchFileName name(path);
            ADD_FAILURE() << "no failure";
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), row.problem);
            EXPECT_EQ(e.GetDetail(), row.detail);
            EXPECT_EQ(e.GetSourceFile(), L"BsbPatchFileName");
            const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
            // An ASSERT, because front() on an empty trail is undefined. It ends the whole test,
            // so the rows after it are not run.
            ASSERT_EQ(trail.size(), 1u);
            EXPECT_EQ(trail.front().description, L"Parsing patch file name");
            EXPECT_EQ(trail.front().value, path);
        }
    }
}

// Zeros go from the front until one character is left, so 000 still reads as a number. Zeros
// behind another digit stay, and an empty text comes back empty.
TEST(BsbPatchFileName, RemoveLeadingZeros)
{
    EXPECT_EQ(CBsbPatchFileName::RemoveLeadingZeros(L"007"), L"7");
    EXPECT_EQ(CBsbPatchFileName::RemoveLeadingZeros(L"000"), L"0");
    EXPECT_EQ(CBsbPatchFileName::RemoveLeadingZeros(L"100"), L"100");
    EXPECT_EQ(CBsbPatchFileName::RemoveLeadingZeros(L""), L"");
}

// Binary mode keeps the CR LF pairs and the 0x1A byte as the row has them, and truncation keeps
// the end of a longer earlier text from showing behind a shorter one.
void WriteHeaderText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

enum class HeaderFailure { None, InvalidArgument };

// Reads each text with CHeader alone and compares its fields. A bad edition number or date leaves
// its field zero or unset, but a tile record with too few numbers, or with one beyond 32 bits,
// throws even when a good record stands before it.
TEST(BsbPatchHeader, Records)
{
    using Tiles = std::vector<CBsbPatch::CTileRecord>;
    struct SRow {
        const char* what;
        std::string text;
        HeaderFailure failure;
        const wchar_t* name;
        std::optional<pvc::CDateTime> edited, noticed;   // nullopt: unset
        // Read from the leading digits: 07 gives 7 and 3a gives 3, while a3 and a number that
        // overflows give 0.
        int32_t sourceEdition;
        ras::CEditionNumber edition;
        // The VER number times one hundred: 1.0 is 100 and 2.17 is 217. It is 0 without a record.
        int32_t version;
        // Seven numbers per record, in file order. An eighth, such as the 99 below, is dropped.
        Tiles tiles;
    };
    using pvc::CDateTime;
    // Dates are written month first, so 05/10/2004 is 10 May. In the SUB row the escape \x1A ends
    // at the T, which is no hexadecimal digit; a letter from A to F there would become part of the
    // escape.
    const SRow rows[] = {
        {"full header",
         "NA/Harbour\r\nED/05/10/2004\r\nND/06/01/2004\r\nSE/3\r\nNE/4.2\r\nVER/1.0\r\nTL0001/0,0,100,80,1,2,3\r\n",
         HeaderFailure::None, L"Harbour", CDateTime::FromUtcFields(2004, 5, 10), CDateTime::FromUtcFields(2004, 6, 1),
         3, ras::CEditionNumber(4, 2), 100, Tiles{{{0, 0, 100, 80, 1, 2, 3}}}},
        {"SE with a leading zero", "SE/07\r\n", HeaderFailure::None, L"", std::nullopt, std::nullopt, 7, {}, 0, {}},
        {"SE with letters after the number", "SE/3a\r\n", HeaderFailure::None, L"", std::nullopt, std::nullopt, 3,
         {}, 0, {}},
        {"SE without a number", "SE/a3\r\n", HeaderFailure::None, L"", std::nullopt, std::nullopt, 0, {}, 0, {}},
        {"SE beyond 32 bits", "SE/9999999999\r\n", HeaderFailure::None, L"", std::nullopt, std::nullopt, 0, {}, 0,
         {}},
        {"numbers cut towards zero", "TL0002/1.9,2.5,10,10,0,0,0\r\nTL0006/-1.9,0,10,10,0,0,0,99\r\n",
         HeaderFailure::None, L"", std::nullopt, std::nullopt, 0, {}, 0,
         Tiles{{{1, 2, 10, 10, 0, 0, 0}}, {{-1, 0, 10, 10, 0, 0, 0}}}},
        {"three numbers", "TL0001/0,0,1,1,0,0,0\r\nTL0003/1,2,3\r\n", HeaderFailure::InvalidArgument, L"",
         std::nullopt, std::nullopt, 0, {}, 0, {}},
        {"a number beyond 32 bits", "TL0005/1e20,0,10,10,0,0,0\r\n", HeaderFailure::InvalidArgument, L"",
         std::nullopt, std::nullopt, 0, {}, 0, {}},
        {"unreadable numbers skipped", "TL0004/x,1,2,3,4,5,6,7\r\nTL0007/5,6,7,8,0,0,0\r\n", HeaderFailure::None,
         L"", std::nullopt, std::nullopt, 0, {}, 0, Tiles{{{5, 6, 7, 8, 0, 0, 0}}}},
        {"NAME is not NA", "NAME/Harbour\r\nVER/2.17\r\n", HeaderFailure::None, L"", std::nullopt, std::nullopt, 0,
         {}, 217, {}},
        {"first record counts, bad dates unset",
         "NA/First\r\nNA/Second\r\nED/02/30/2004\r\nND/garbage\r\nNE/7\r\n", HeaderFailure::None, L"First",
         std::nullopt, std::nullopt, 0, ras::CEditionNumber(7, 0), 0, {}},
        {"nothing after SUB", "NA/Before\r\n\x1ATL0001/0,0,1,1,0,0,0\r\nSE/4\r\n", HeaderFailure::None, L"Before",
         std::nullopt, std::nullopt, 0, {}, 0, {}},
        {"no records", "", HeaderFailure::None, L"", std::nullopt, std::nullopt, 0, {}, 0, {}},
    };
    rastest::CTempFolder folder;
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        // The header reader takes p.ptc although it is no well-formed patch name, since names are
        // the business of CBsbPatchFileName. The same file is written anew for each row.
        WriteHeaderText(folder.Utf8("p.ptc"), row.text);
        // The other expected fields of a failure row are fillers, so the loop goes on once the
        // throw is seen.
        if (row.failure == HeaderFailure::InvalidArgument) {
            EXPECT_THROW(CBsbPatch::CHeader header(folder.Wide("p.ptc")), plat::mfc::CInvalidArgException);
            continue;
        }
        const CBsbPatch::CHeader header(folder.Wide("p.ptc"));
        EXPECT_EQ(header.GetName(), row.name);
        // An unset date has the value 0.0. The impossible 02/30/2004 and a text that is no date
        // end up there too.
        EXPECT_EQ(header.GetEditionDate().Value(), row.edited ? row.edited->Value() : 0.0);
        EXPECT_EQ(header.GetNoticeDate().Value(), row.noticed ? row.noticed->Value() : 0.0);
        EXPECT_EQ(header.GetSourceEdition(), row.sourceEdition);
        EXPECT_EQ(header.GetEditionNumber(), row.edition);
        EXPECT_EQ(header.GetVersion(), row.version);
        EXPECT_EQ(header.GetTileRecords(), row.tiles);
    }
}

// A file that is not there must not pass for one without records, which is a valid, empty header.
// The exception has to carry both the cause and the full path.
TEST(BsbPatchHeader, MissingFileIsTheFrameworkFileException)
{
    rastest::CTempFolder folder;
    try {
        CBsbPatch::CHeader header(folder.Wide("18751_01_03_02_NTM_KAP.ptc"));
        ADD_FAILURE() << "no failure";
    } catch (const plat::mfc::CFileException& e) {
        EXPECT_EQ(e.m_cause, plat::mfc::CFileException::fileNotFound);
        EXPECT_EQ(e.m_strFileName, folder.Wide("18751_01_03_02_NTM_KAP.ptc"));
    }
}

// Neither file exists, and the two names differ in the type part alone. With XYZ the name's
// exception wins; with NTM the parser is content and the file exception follows, which fixes the
// order of the two checks.
TEST(BsbPatch, NameIsCheckedBeforeTheFileIsOpened)
{
    rastest::CTempFolder folder;
    // No such file: the name's failure comes first.
    EXPECT_THROW(CBsbPatch patch(folder.Wide("18751_01_03_02_XYZ_KAP.ptc")), env::CExceptionUser);
    EXPECT_THROW(CBsbPatch patch(folder.Wide("18751_01_03_02_NTM_KAP.ptc")), plat::mfc::CFileException);
}

// Six pixels of colour 1 at depth 1 give length - 1 = 5 and 6 length bits, so 1 << 6 | 5 = 0x45.
// At depth 3 there are 4 length bits: 200 pixels give 0x80 | 1 << 4 | 1 = 0x91, then 71 = 0x47.
TEST(BsbPatchWriter, RunBytes)
{
    // The first byte carries the colour and the top bits of length - 1;
    // bit 7 says another 7 bits of the length follow.
    struct SRow {
        // Bits for the colour, which leave 7 - depth bits for the length. Depth 7 leaves none, so
        // even a run of 4 needs a second byte; depth 4 leaves three, so 8 pixels are the longest
        // one-byte run.
        int depth;
        std::vector<uint8_t> pixels, bytes;
    } rows[] = {
        {1, std::vector<uint8_t>(6, 1), {0x45}},
        {7, std::vector<uint8_t>(4, 5), {0x85, 0x03}},
        {7, {9}, {0x09}},
        {3, {5, 5, 5, 5, 2, 0}, {0x53, 0x20, 0x00}},
        {3, std::vector<uint8_t>(200, 1), {0x91, 0x47}},      // 199 = 1 x 128 + 71
        {7, std::vector<uint8_t>(200, 1), {0x81, 0x81, 0x47}}, // no length bits in the first byte
        {4, std::vector<uint8_t>(8, 15), {0x7F}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.depth);
        EXPECT_EQ(bsbtest::EncodePatchRuns(row.pixels, row.depth), row.bytes);
    }
    // One bit holds the indices 0 and 1. A 2 would spill into the more-bytes flag, so the writer
    // refuses it.
    EXPECT_THROW(bsbtest::EncodePatchRuns({2}, 1), std::invalid_argument);
}

// Checks the written file twice: by its raw offsets, without help from the reader, and then
// through CBsbPatch, so that a mistake shared by writer and reader would still show.
TEST(BsbPatchWriter, LayoutReadsBack)
{
    rastest::CTempFolder folder;
    bsbtest::SPatchHeaderFields fields;
    fields.name = "PORT OF LOS ANGELES, SAN PEDRO BAY";
    fields.editionDate = "05/10/2004";
    fields.noticeDate = "06/01/2004";
    fields.sourceEdition = "3";
    fields.editionNumber = "4.2";
    fields.version = "1.0";
    // At depth 3 the runs are three 1s (1 << 4 | 2 = 0x12), one 0 (0x00) and two 4s (0x41). The
    // second block's four 7s run on over both rows as 7 << 4 | 3 = 0x73.
    bsbtest::SPatchBlock first{130, 10, 3, 2, {1, 2, 3}, {1, 1, 1, 0, 4, 4}};
    bsbtest::SPatchBlock second{300, 300, 2, 2, {0, 0, 0}, {7, 7, 7, 7}};
    const std::vector<uint8_t> bytes = bsbtest::MakePatch(fields, 3, {first, second});
    const std::string path = folder.Utf8("0018751_01_04_02_NTM_KAP.ptc");
    rastest::WriteAllBytes(path, bytes);

    // The tail's first 4 bytes give the table; the table gives each block's
    // run data; the depth byte stands before the first block.
    ASSERT_GT(bytes.size(), 12u);
    // The cast comes before the shift because a byte is promoted to int, where a top bit shifted
    // by 24 would not fit. at() turns an offset outside the file into an exception.
    const auto big32 = [&bytes](size_t at) {
        return static_cast<uint32_t>(bytes.at(at)) << 24 | static_cast<uint32_t>(bytes.at(at + 1)) << 16 |
               static_cast<uint32_t>(bytes.at(at + 2)) << 8 | static_cast<uint32_t>(bytes.at(at + 3));
    };
    const uint32_t table = big32(bytes.size() - 12);
    // Two blocks of 4 offset bytes make 8, and the tail adds 12; nothing else may stand between
    // the table and the end.
    ASSERT_EQ(table + 8 + 12, bytes.size());
    const uint32_t firstRuns = big32(table), secondRuns = big32(table + 4);
    EXPECT_EQ(bytes.at(firstRuns - 2), 0x1A);
    EXPECT_EQ(bytes.at(firstRuns - 1), 3);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + firstRuns, bytes.begin() + secondRuns),
              (std::vector<uint8_t>{0x12, 0x00, 0x41}));
    // No end marker follows a block's runs: the last block ends where the table begins.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + secondRuns, bytes.begin() + table),
              (std::vector<uint8_t>{0x73}));

    const CBsbPatch patch(plat::text::FromUtf8(path));
    EXPECT_EQ(patch.GetChartKey(), L"B18751_A");
    EXPECT_EQ(patch.GetEditionNumber(), ras::CEditionNumber(4, 2));
    const CBsbPatch::CHeader& header = patch.GetHeader();
    EXPECT_EQ(header.GetName(), L"PORT OF LOS ANGELES, SAN PEDRO BAY");
    EXPECT_EQ(header.GetEditionDate().Value(), pvc::CDateTime::FromUtcFields(2004, 5, 10).Value());
    EXPECT_EQ(header.GetNoticeDate().Value(), pvc::CDateTime::FromUtcFields(2004, 6, 1).Value());
    EXPECT_EQ(header.GetSourceEdition(), 3);
    EXPECT_EQ(header.GetEditionNumber(), ras::CEditionNumber(4, 2));
    EXPECT_EQ(header.GetVersion(), 100);
    // The block's three extra numbers come last in the record, behind its place and size, and the
    // records keep the order of the blocks.
    EXPECT_EQ(header.GetTileRecords(),
              (std::vector<CBsbPatch::CTileRecord>{{{130, 10, 3, 2, 1, 2, 3}}, {{300, 300, 2, 2, 0, 0, 0}}}));
}

} // namespace
