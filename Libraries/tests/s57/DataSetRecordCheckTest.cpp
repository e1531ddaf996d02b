/*
 * Checks the validation and the text dump of the general information record. SDsid holds the
 * values that matter to the rules, and SDsgi writes them out through the base file field classes
 * and reads the bytes back with the template descriptive record, so writer and reader have to
 * agree. A table then runs CheckValidity under different settings and compares exceptions and log
 * lines. The sample cells must pass with an empty log, and one of them, together with a built
 * update, fixes the layout of the dump.
 */
#include <s57/records/BaseFile.h>
#include <s57/records/ByteSink.h>
#include <s57/records/CellUpdateLogAndCheckSettings.h>
#include <s57/records/DataDescriptiveRecord.h>
#include <s57/records/DataSetGeneralInformationRecord.h>
#include <s57/catalogue/ProductAndUsage.h>

#include <env/Exception.h>
#include <qvx/Logger.h>

#include <qvtest/s57/RecordingLogger.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

using CCheckLog = s57test::CRecordingLogger;

// The defaults describe a base cell that passes each check, so a row states only its deviation.
// Rows use designated initialisers, which must follow the order of declaration, so a new field
// needs care about its place.
struct SDsid {
    uint8_t expp = 1;
    uint8_t intu = 5;
    uint8_t prsp = 1;
    std::string psdn = "";
    uint8_t prof = 1;
    std::string edtn = "1";
    bool dssi = true;
    uint8_t nall = 1;
    uint32_t nocr = 0;
};

// A DSGI record through the field classes, read back through the template DDR.
struct SDsgi {
    // Declared before the record built over it, so it is destroyed after it.
    Bytes bytes;
    std::unique_ptr<s57::CDataSetGeneralInformationRecord> record;
    explicit SDsgi(const SDsid& d)
    {
        s57::CBaseFile::CFileRecord_DSGI rec(1);
        auto dsid = std::make_unique<s57::CBaseFile::CDSID>();
        // The arguments are the group, the subfield index within the field and the value. The
        // setter has to fit the width of the subfield: a byte for the record name, four bytes for
        // its number.
        dsid->SetByte(0, 0, 10);
        dsid->SetDword(0, 1, 1);
        dsid->SetByte(0, 2, d.expp);
        dsid->SetByte(0, 3, d.intu);
        dsid->SetString(0, 4, "AA000001.000");
        dsid->SetString(0, 5, d.edtn);
        dsid->SetString(0, 6, "0");
        dsid->SetString(0, 7, "20200101");
        dsid->SetString(0, 8, "20200101");
        dsid->SetString(0, 9, "03.1");
        dsid->SetByte(0, 10, d.prsp);
        dsid->SetString(0, 11, d.psdn);
        dsid->SetString(0, 12, "2.0");
        dsid->SetByte(0, 13, d.prof);
        dsid->SetWord(0, 14, 550);
        rec.AddField(std::move(dsid));
        // A record without DSSI is legal and is what an update that deletes its base cell looks
        // like in the dump.
        if (d.dssi) {
            auto dssi = std::make_unique<s57::CBaseFile::CDSSI>();
            dssi->SetByte(0, 0, 2);
            dssi->SetByte(0, 1, 1);
            dssi->SetByte(0, 2, d.nall);
            // Index 3 is passed over, so nocr lands in the cartographic count and not in the meta
            // count before it.
            dssi->SetDword(0, 4, d.nocr);
            rec.AddField(std::move(dssi));
        }
        s57::CMemorySink sink;
        rec.Write(sink);
        // The bytes are stored in the member before the record is made from them; the sink is gone
        // once the constructor returns.
        bytes = sink.GetBytes();
        record = std::make_unique<s57::CDataSetGeneralInformationRecord>(
            bytes.data(), bytes.size(), s57::CDataDescriptiveRecord::GetBaseFileDdr());
    }
};

TEST(DataSetGeneralInformationCheck, RulesAndActions)
{
    const auto defaults = s57::CCellUpdateLogAndCheckSettings::Defaults();
    // Copies of the defaults that change one action, so the same deviation can be seen ignored,
    // logged and thrown.
    auto silent = defaults;
    silent.SetAction(s57::CCellUpdateLogAndCheckSettings::kApplicationProfile, 0);
    auto fatal = defaults;
    fatal.SetAction(s57::CCellUpdateLogAndCheckSettings::kApplicationProfile, 2);
    // EXPP 2 throws against purpose 1 but is accepted with 3, after which the profile is compared.
    // Limits also depend on the product: NALL 3 and a cartographic count of 12 are reported for
    // product 1, but not for 80 and 57 respectively.
    struct Row {
        SDsid dsid;
        uint8_t purpose;
        const s57::CCellUpdateLogAndCheckSettings* settings;
        std::wstring thrown; // problem, or empty
        std::vector<std::wstring> logged;
        const char* why;
    } rows[] = {
        {{}, 1, &defaults, L"", {}, "a plain ENC base"},
        {{.expp = 2}, 1, &defaults, L"Unexpected Exchange Purpose", {}, "EXPP 2 against purpose 1"},
        {{.expp = 2}, 3, &defaults, L"", {L"1:Unexpected Application Profile: 1"}, "revision profile expected"},
        {{.expp = 2}, 3, &silent, L"", {}, "profile check off"},
        {{.expp = 2}, 3, &fatal, L"Unexpected Application Profile: ", {}, "profile check fatal"},
        {{.expp = 2, .prof = 2}, 3, &defaults, L"", {}, "revision with its profile"},
        {{.intu = 5, .prsp = 80, .prof = 1, .nall = 3}, 1, &defaults, L"",
         {L"1:Unexpected Product Intended Useage: (Product 80, Intended usage 5)"}, "NALL 3 in an AIO cell passes"},
        {{.nall = 3}, 1, &defaults, L"", {L"1:Unexpected Lexical level for NATF: 3"}, "NALL 3 in an ENC"},
        {{.nocr = 12}, 1, &defaults, L"", {L"1:Unexpected number of Cartographical Records: 12"}, "NOCR in an ENC"},
        {{.intu = 100, .prsp = 57, .psdn = "No such product", .prof = 20, .nocr = 12}, 1, &defaults, L"",
         {}, "NOCR in an AML cell; PSDN naming no AML product gives 57"},
        {{.dssi = false}, 1, &defaults, L"", {}, "no DSSI ends the check"},
    };
    for (const Row& r : rows) {
        SDsgi d(r.dsid);
        CCheckLog log;
        try {
            // Product 0 accepts whatever product the record names, so rows with 1, 57 and 80 can
            // share this call.
            d.record->CheckValidity(0, r.purpose, log, *r.settings);
            EXPECT_TRUE(r.thrown.empty()) << "no exception: " << r.why;
        } catch (const env::CExceptionUser& e) {
            // An unexpected exception also fails, because its text is then compared with an empty
            // string.
            EXPECT_EQ(e.GetProblem(), r.thrown) << r.why;
        }
        // Compared after a throw too: a fatal action throws instead of logging, so that row
        // expects no lines.
        EXPECT_EQ(log.lines, r.logged) << r.why;
    }
    SDsgi aml({.intu = 100, .prsp = 57, .psdn = "No such product", .prof = 20});
    uint8_t product = 0;
    EXPECT_EQ(aml.record->GetProduct(product), 9);
    EXPECT_EQ(product, 57);
    CCheckLog log;
    try {
        // The temporary lives to the end of the full expression, so its bytes are still there
        // while the check runs.
        SDsgi(SDsid{}).record->CheckValidity(80, 1, log, defaults);
        FAIL() << "no exception";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Unexpected Product Specification");
        // The detail is the product found in the record, 1, not the 80 that was asked for.
        EXPECT_EQ(e.GetDetail(), L"1");
        EXPECT_EQ(e.GetSourceLine(), 65);
    }
}

TEST(DataSetGeneralInformationCheck, SampleCellsPassAndDump)
{
    const auto settings = s57::CCellUpdateLogAndCheckSettings::Defaults();
    CCheckLog log;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(QV_SHARED_DATA) / "s57")) {
        if (!e.is_regular_file() || e.path().extension() != ".000")
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        const Bytes image((std::istreambuf_iterator<char>(in)), {});
        iso8211::CDataDescriptiveRecord ddr(image.data(), image.size());
        ASSERT_TRUE(ddr.CreateDataDescriptions());
        uint32_t offset = 0;
        ddr.GetRecordLength(offset);
        // Just the first record after the descriptive record is read, since that is where a cell
        // keeps its general information.
        s57::CDataSetGeneralInformationRecord r(image.data() + offset, image.size() - offset, ddr);
        EXPECT_NO_THROW(r.CheckValidity(1, 1, log, settings)) << e.path();
    }
    EXPECT_TRUE(log.lines.empty());

    // US5HA24M as ogrinfo reports it: EDTN 8, UPDN 0, ISDT/UADT 20170829, AGEN 550, AALL 1, NALL 1, counts.
    const fs::path cell = fs::path(QV_SHARED_DATA) / "s57/noaa_US5HA24M/US5HA24M/US5HA24M.000";
    std::ifstream in(cell, std::ios::binary);
    const Bytes image((std::istreambuf_iterator<char>(in)), {});
    iso8211::CDataDescriptiveRecord ddr(image.data(), image.size());
    ASSERT_TRUE(ddr.CreateDataDescriptions());
    uint32_t offset = 0;
    ddr.GetRecordLength(offset);
    s57::CDataSetGeneralInformationRecord r(image.data() + offset, image.size() - offset, ddr);
    std::wostringstream labelled, compact;
    r.Dump(labelled, 0);
    // The flag 0x40 selects the compact form, which leaves out labels such as Product; 0 gives the
    // labelled one.
    r.Dump(compact, 0x40);
    const std::wstring l = labelled.str(), c = compact.str();
    // Compares everything before the agency line. The usage wording comes from
    // DescribeProductAndUsage, so a changed description does not break this test, while the date
    // order is fixed: 20170829 prints as 29/08/2017.
    EXPECT_EQ(l.substr(0, l.find(L"Agency")),
              L"Data Set General Information record\n"
              L"Product: Electronic Navigational Chart, Edition 2.00\n"
              L"DS 0000000001, Exchange Purpose: New, Product Intended Usage: " +
                  s57::DescribeProductAndUsage(s57::SProductAndUsage(1, 5)) +
                  L"\nDataset Name: US5HA24M.000, Edition: 8, Update: 0, Issue: 29/08/2017, Update: 29/08/2017\n");
    EXPECT_NE(l.find(L"Comments: Produced by ESRI Nautical Solution\n"), std::wstring::npos);
    EXPECT_NE(l.find(L"Lexical level ATTF: 1, NATF: 1\n"), std::wstring::npos);
    EXPECT_NE(l.find(L"Record counts  Meta: 8, Cartographic: 0, Geo: 630, Collection: 8, Isolated node: 154, "
                     L"Connected node: 370, Edge: 436, Face: 0\n"),
              std::wstring::npos);
    // The inner find locates the first line break and the outer one the second; adding 1 keeps
    // that break, so exactly two lines are compared.
    EXPECT_EQ(c.substr(0, c.find(L"\n", c.find(L"\n") + 1) + 1),
              L"Data Set General Information record\nElectronic Navigational Chart, Edition 2.00,\n");
    EXPECT_NE(c.find(L"Face: 0, \n"), std::wstring::npos);

    SDsgi update({.expp = 2, .edtn = "0", .dssi = false});
    std::wostringstream u;
    update.record->Dump(u, 0);
    const std::wstring ut = u.str();
    // The search starts at size - 2 to step over the final line break, so it finds the one before
    // the last line.
    EXPECT_EQ(ut.substr(ut.rfind(L"\n", ut.size() - 2) + 1), L"No DSSI - this should be an update to delete base cell\n");
}

} // namespace
