/*
 * Checks the readers and checks of S-57 data records at three levels: parsing of numeric text,
 * fields of small records built in memory, and records of real sample cells. The readers return a
 * status and deliver the value through a reference; 9 means success, and other values tell why
 * there is no result. In-memory records go from a descriptive record and data bytes through
 * STextRecord, while sample cells are walked record by record using the length each one reports.
 * Checks either log or throw, which a recording logger and exception handlers make visible.
 */
#include "../iso8211/RecordBuilder.h"

#include <s57/records/CellUpdateLogAndCheckSettings.h>
#include <s57/records/DataSetGeneralInformationRecord.h>

#include <env/Exception.h>
#include <qvx/Logger.h>

#include <qvtest/s57/RecordingLogger.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace iso8211test;
namespace fs = std::filesystem;

namespace {

// One text goes through all four parsers, since the limits differ by target type. In these rows 5
// means too long for the type, judged before conversion, and 6 means that the conversion stopped
// early or the value is out of range. So 256 gives 6 for a byte, but 1000 gives 5 because it has
// four digits.
TEST(DataRecordReaders, IntegerTextRules)
{
    struct Row {
        const char* text;
        int byteStatus;
        int u16Status;
        int u32Status;
        int i32Status;
        long long value; // when every status that is 9 agrees
    } rows[] = {
        {"255", 9, 9, 9, 9, 255},
        {"256", 6, 9, 9, 9, 256},
        {"0255", 9, 9, 9, 9, 255},            // leading zeros skipped
        {"0000000000255", 9, 9, 9, 9, 255},   // however many
        {"000", 9, 9, 9, 9, 0},
        {"+007", 9, 9, 9, 9, 7},              // zeros after a sign do not count
        {"1000", 5, 9, 9, 9, 1000},           // four digits: too long for a byte
        {"65535", 5, 9, 9, 9, 65535},
        {"65536", 5, 6, 9, 9, 65536},
        {"123456", 5, 5, 9, 9, 123456},
        {"-5", 6, 6, 9, 9, -5},               // unsigned 32-bit wraps as strtoul does
        {"0x1A", 5, 9, 9, 9, 26},             // hex within 4 characters
        {"0x1234", 5, 5, 9, 9, 0x1234},       // 6 characters: too long for 16 bits
        {"0xFFFFFF", 5, 5, 9, 9, 0xFFFFFF},
        {"0x1234567", 5, 5, 5, 5, 0},         // 9 characters
        {"12a", 6, 6, 6, 6, 0},               // conversion stops early
        {"4294967295", 5, 5, 9, 6, 4294967295ll},
        {"4294967296", 5, 5, 6, 6, 0},
        {"-2147483648", 5, 5, 9, 9, -2147483648ll},
        {"12345678901", 5, 5, 5, 5, 0},
    };
    for (const Row& r : rows) {
        // Fresh zeros for each row keep a result of the previous row from passing as this one's.
        uint8_t b = 0;
        uint16_t w = 0;
        uint32_t d = 0;
        int32_t i = 0;
        EXPECT_EQ(s57::CDataRecord::ParseByteText(b, r.text), r.byteStatus) << r.text;
        EXPECT_EQ(s57::CDataRecord::ParseUInt16Text(w, r.text), r.u16Status) << r.text;
        EXPECT_EQ(s57::CDataRecord::ParseUInt32Text(d, r.text), r.u32Status) << r.text;
        EXPECT_EQ(s57::CDataRecord::ParseInt32Text(i, r.text), r.i32Status) << r.text;
        if (r.byteStatus == 9) {
            EXPECT_EQ(b, r.value) << r.text;
        }
        if (r.u16Status == 9) {
            EXPECT_EQ(w, r.value) << r.text;
        }
        if (r.u32Status == 9) {
            // The cast follows the wrap: -5 is expected as 4294967291 here and as -5 from the
            // signed parser.
            EXPECT_EQ(d, static_cast<uint32_t>(r.value)) << r.text;
        }
        if (r.i32Status == 9 && r.value <= 2147483647ll) {
            EXPECT_EQ(i, r.value) << r.text;
        }
    }
}

// A DDR with a DSID of character subfields where S-57 has them, and a
// record carrying them, with a repeated level-one field when asked.
struct STextRecord {
    // The buffers are declared before the objects built over them, so they are destroyed after
    // them.
    Bytes ddr, data;
    std::unique_ptr<iso8211::CDataDescriptiveRecord> d;
    std::unique_ptr<s57::CDataSetGeneralInformationRecord> r;
    STextRecord(const std::string& edtn, const std::string& isdt, bool twice = false,
                const std::string& expp = "\x01")
    {
        SLeader l;
        // EDTN has format A without a width and therefore ends at a unit terminator, while ISDT,
        // AGEN and PRED have the fixed widths 8, 5 and 4. The literal is split after \x1f because
        // a hex escape would otherwise swallow the digits that follow.
        ddr = BuildRecord(
            l, {{"0000", B("0000;&   \x1f" "0001DSID\x1e")},
                {"0001", Description("0500;&   ", "id", "", "(b12)")},
                {"DSID", Description("1600;&   ", "dsid", "RCNM!RCID!EXPP!EDTN!ISDT!AGEN!PRED",
                                     "(b11,b14,b11,A,A(8),A(5),R(4))")}});
        SLeader dl;
        // D in the leader marks a data record, as opposed to the descriptive record above.
        dl.id = 'D';
        // Record name 10, then record number 1 as four bytes, low byte first.
        Bytes dsid = {10, 1, 0, 0, 0};
        // Only EDTN is followed by a unit terminator. The blanks pad AGEN to five characters and
        // PRED to four, and 0x1e closes the field.
        Append(dsid, B(expp + edtn + "\x1f" + isdt + "  550" + " 2.0\x1e"));
        std::vector<std::pair<std::string, Bytes>> fields = {{"0001", {1, 0, 0x1e}}, {"DSID", dsid}};
        if (twice)
            fields.push_back({"DSID", dsid});
        data = BuildRecord(dl, fields);
        d = std::make_unique<iso8211::CDataDescriptiveRecord>(ddr.data(), ddr.size());
        // The descriptions are created before the data record is built, because its fields are
        // read by them.
        d->CreateDataDescriptions();
        r = std::make_unique<s57::CDataSetGeneralInformationRecord>(data.data(), data.size(), *d);
    }
};

TEST(DataRecordReaders, EditionDatesAndCharacterNumbers)
{
    // Status 9 does not imply that the value was written: 2.5 and 0.0 are read successfully but
    // leave the 99 in place. Only a positive whole number, such as 3.0, is stored. Empty text has
    // a status of its own, 8.
    struct Row {
        const char* edtn;
        int status;
        uint32_t value; // starts at 99
    } rows[] = {
        {"7", 9, 7}, {"3.0", 9, 3}, {"2.5", 9, 99}, {"0.0", 9, 99}, {"x", 6, 99}, {"", 8, 99},
    };
    for (const Row& row : rows) {
        STextRecord t(row.edtn, "20170829");
        uint32_t v = 99;
        EXPECT_EQ(t.r->GetEditionNumber(v), row.status) << row.edtn;
        EXPECT_EQ(v, row.value) << row.edtn;
    }
    STextRecord t("1", "20170829");
    pvc::CDateTime date;
    ASSERT_EQ(t.r->GetIssueDate(date), 9);
    // A date without a time is taken as noon UTC, so 20170829 becomes 12:00 on 29 August 2017.
    EXPECT_EQ(date.Value(), pvc::CDateTime::FromLocalFields(2017, 8, 29, 12, 0, 0, 0.0, pvc::CTimeZone::Utc(),
                                                             pvc::DaylightModes::Automatic)
                                .Value());
    STextRecord zeros("1", "00000000");
    EXPECT_EQ(zeros.r->GetIssueDate(date), 6);
    // Month 13, 30 February, and a text one character short. ISDT is eight wide, so the last one
    // takes the first blank of AGEN and is read as 2017082 and a blank.
    for (const char* text : {"20171332", "20170230", "2017082"}) {
        STextRecord bad("1", text);
        EXPECT_EQ(bad.r->GetIssueDate(date), 6) << text;
    }
    uint16_t agen = 0;
    EXPECT_EQ(t.r->GetAgency(agen), 9) << "A(5) with leading blanks";
    EXPECT_EQ(agen, 550);
    double pred = 0;
    EXPECT_EQ(t.r->GetProductSpecificationEdition(pred), 9);
    EXPECT_EQ(pred, 2.0);
    uint8_t expp = 0;
    EXPECT_EQ(t.r->GetExchangePurpose(expp), 9);
    EXPECT_EQ(expp, 1);
    uint32_t count = 0;
    // Status 0 stands for a field that the descriptive record does not describe, which differs
    // from a described but empty one.
    EXPECT_EQ(t.r->GetRecordCount(count, 0), 0) << "no DSSI description";
}

using CCapturingLogger = s57test::CRecordingLogger;

// One log serves the whole test, so the single line expected further down also proves that the
// record checks before it logged nothing.
TEST(DataRecordChecks, CommonCheckAndActions)
{
    CCapturingLogger log;
    const auto settings = s57::CCellUpdateLogAndCheckSettings::Defaults();
    STextRecord once("1", "20170829");
    // The qualified name runs the check of the base class alone, without the DSID rules that the
    // derived class adds.
    EXPECT_NO_THROW(once.r->s57::CDataRecord::CheckValidity(1, 1, log, settings));
    STextRecord twice("1", "20170829", true);
    try {
        twice.r->s57::CDataRecord::CheckValidity(1, 1, log, settings);
        FAIL() << "no exception";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Illegal repeating field tags found.");
        EXPECT_EQ(e.GetSourceFile(), L"DataRecord");
        // The exception carries a source position as data, and callers can read it, so the number
        // is pinned with the text.
        EXPECT_EQ(e.GetSourceLine(), 138);
    }

    // The first argument is the action: 1 logs the joined text, 2 throws, and both 0 and 3 pass
    // silently. Three calls therefore leave one line.
    s57::CheckCellUpdateResult(0, L"Unexpected Application Profile: ", L"1", log);
    s57::CheckCellUpdateResult(1, L"Unexpected Application Profile: ", L"1", log);
    s57::CheckCellUpdateResult(3, L"Unexpected Application Profile: ", L"1", log);
    EXPECT_EQ(log.lines, (std::vector<std::wstring>{L"1:Unexpected Application Profile: 1"}));
    try {
        s57::CheckCellUpdateResult(2, L"Unexpected Group: ", L"3", log);
        FAIL() << "no exception";
    } catch (const env::CExceptionUser& e) {
        // In the exception the message and the offending value stay apart, whereas the log line
        // joins them.
        EXPECT_EQ(e.GetProblem(), L"Unexpected Group: ");
        EXPECT_EQ(e.GetDetail(), L"3");
        EXPECT_EQ(e.GetSourceFile(), L"CellUpdateLogAndCheckSettings");
        EXPECT_EQ(e.GetSourceLine(), 104);
    }

    using S = s57::CCellUpdateLogAndCheckSettings;
    // A sample of the default actions, covering silent, logged and fatal checks. The names are
    // compared letter by letter, including the spelling Useage.
    struct Row {
        S::ECheck check;
        const wchar_t* name;
        int32_t action;
    } rows[] = {{S::kRecordName, L"Record Name", 1},
                {S::kIntendedUsage, L"Intended Useage", 1},
                {S::kUnitsDepthMeasurement, L"Units Depth Measurement", 0},
                {S::kGroup, L"Group", 0},
                {S::kCatalogueCrc, L"Catalogue CRC", 2},
                {S::kFeatureGeometry, L"Feature Geometry", 1}};
    for (const Row& r : rows) {
        EXPECT_STREQ(S::GetCheckName(r.check), r.name);
        EXPECT_EQ(settings.GetAction(r.check), r.action) << r.name;
    }
    EXPECT_EQ(settings.m_logTechnical, 0);
}

TEST(DataRecordTexts, RecordNamesAndFoids)
{
    struct Row {
        std::array<uint8_t, 5> name;
        const wchar_t* text;
    } rows[] = {{{10, 1, 0, 0, 0}, L"DS 0000000001"},  {{20, 2, 0, 0, 0}, L"DP 0000000002"},
                {{100, 0x2a, 1, 0, 0}, L"FE 0000000298"}, {{110, 42, 0, 0, 0}, L"VI 0000000042"},
                {{120, 1, 0, 0, 0}, L"VC 0000000001"},  {{130, 0xff, 0xff, 0xff, 0xff}, L"VE 4294967295"},
                {{140, 3, 0, 0, 0}, L"VF 0000000003"},  {{50, 7, 0, 0, 0}, L"?? 0000000007"}};
    for (const Row& r : rows)
        EXPECT_EQ(s57::RecordNameToString(r.name.data()), r.text);
    // Agency in two bytes, number in four, subdivision in two, each low byte first: 0x0226 = 550,
    // 0x3039 = 12345 and 1.
    const uint8_t foid[8] = {0x26, 0x02, 0x39, 0x30, 0, 0, 0x01, 0};
    EXPECT_EQ(s57::FoidToString(foid), L"550 0000012345 00001");
}

// Returns an empty vector when the file cannot be opened; no error is raised here.
std::vector<uint8_t> ReadCellBytes(const std::string& rel)
{
    std::ifstream in(fs::path(QV_SHARED_DATA) / "s57" / rel, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Values as GDAL reports them: ogrinfo -ro -q US5HA24M.000 DSID
TEST(DataRecordReaders, SampleCellGeneralInformation)
{
    const auto image = ReadCellBytes("noaa_US5HA24M/US5HA24M/US5HA24M.000");
    iso8211::CDataDescriptiveRecord ddr(image.data(), image.size());
    ASSERT_TRUE(ddr.CreateDataDescriptions());
    uint32_t offset = 0;
    // The descriptive record opens the file, so its length is the offset of the first data record,
    // which holds the general information.
    ddr.GetRecordLength(offset);
    s57::CDataSetGeneralInformationRecord r(image.data() + offset, image.size() - offset, ddr);
    // updn starts at 9 because the expected value is 0; starting from 0, an untouched variable
    // would pass.
    uint32_t edtn = 0, updn = 9, nogr = 0, nocn = 0;
    uint8_t intu = 0, prsp = 0, nall = 0;
    uint16_t agen = 0;
    std::wstring dsnm, comt;
    EXPECT_EQ(r.GetEditionNumber(edtn), 9);
    EXPECT_EQ(edtn, 8u);
    EXPECT_EQ(r.GetUpdateNumber(updn), 9);
    EXPECT_EQ(updn, 0u);
    EXPECT_EQ(r.GetIntendedUsage(intu), 9);
    EXPECT_EQ(intu, 5);
    EXPECT_EQ(r.GetProductSpecification(prsp), 9);
    EXPECT_EQ(prsp, 1);
    EXPECT_EQ(r.GetAgency(agen), 9);
    EXPECT_EQ(agen, 550);
    EXPECT_EQ(r.GetDataSetName(dsnm), 9);
    EXPECT_EQ(dsnm, L"US5HA24M.000");
    EXPECT_EQ(r.GetComment(comt), 9);
    EXPECT_EQ(comt, L"Produced by ESRI Nautical Solution");
    EXPECT_EQ(r.GetNatfLexicalLevel(nall), 9);
    EXPECT_EQ(nall, 1);
    // The index counts the record totals from zero, beginning with the meta records, so 2 selects
    // the geo count and 5 the connected nodes.
    EXPECT_EQ(r.GetRecordCount(nogr, 2), 9);
    EXPECT_EQ(nogr, 630u);
    EXPECT_EQ(r.GetRecordCount(nocn, 5), 9);
    EXPECT_EQ(nocn, 370u);
    double pred = 0;
    EXPECT_EQ(r.GetProductSpecificationEdition(pred), 9);
    EXPECT_EQ(pred, 2.0);
}

// Every record of every sample base cell passes the common check, and the
// attribute iterator reads every ATTF, NATF and ATTV pair.
TEST(DataRecordChecks, EveryRecordOfTheSampleCellsPassesTheCommonCheck)
{
    CCapturingLogger log;
    const auto settings = s57::CCellUpdateLogAndCheckSettings::Defaults();
    size_t pairs = 0, natf = 0;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(QV_SHARED_DATA) / "s57")) {
        // Only base cells are read; update files have other extensions.
        if (!e.is_regular_file() || e.path().extension() != ".000")
            continue;
        SCOPED_TRACE(e.path().string());
        std::ifstream in(e.path(), std::ios::binary);
        const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), {});
        iso8211::CDataDescriptiveRecord ddr(image.data(), image.size());
        ASSERT_TRUE(ddr.CreateDataDescriptions());
        uint32_t offset = 0;
        ddr.GetRecordLength(offset);
        // Records follow each other without gaps, so adding each length to the offset leads
        // exactly to the end of the image.
        while (offset < image.size()) {
            s57::CDataRecord r(image.data() + offset, image.size() - offset, ddr);
            ASSERT_NO_THROW(r.CheckValidity(0, 1, log, settings));
            for (const char* tag : {"ATTF", "NATF", "ATTV"}) {
                s57::CFieldIterator it(r, tag);
                uint32_t n = 0;
                // Next comes before the first read as well. A record without the tag gives no
                // rounds, and the total group count must then be 0 too.
                while (it.Next()) {
                    uint16_t code = 0;
                    std::wstring value;
                    const int st = it.GetAttribute(code, value);
                    // An attribute may be present with an empty value, which is status 8 and still
                    // valid.
                    ASSERT_TRUE(st == 9 || st == 8) << tag << " status " << st;
                    ASSERT_GT(code, 0);
                    ++n;
                    natf += std::string(tag) == "NATF";
                }
                EXPECT_EQ(n, it.GetTotalGroupCount());
                pairs += n;
            }
            uint32_t length = 0;
            // A failure has to leave the test here: with length 0 the offset would stand still and
            // the loop would not end.
            ASSERT_TRUE(r.GetRecordLength(length));
            offset += length;
        }
    }
    // The lower bounds make the test fail if the directory yields no cells, when every loop above
    // would pass unentered.
    EXPECT_GT(pairs, 10000u);
    EXPECT_GT(natf, 0u);
    EXPECT_TRUE(log.lines.empty());
}

} // namespace
