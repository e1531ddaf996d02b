/*
 * Checks how S-57 exchange-set catalogues are decoded, along with number parsing and reading
 * product and usage from a cell file. Sample catalogues are walked record by record, using the
 * field layout given by the data descriptive record at their start. Single CATD records with
 * chosen texts are written through the field classes and decoded with a sample catalogue's
 * descriptive record, which tests names, CRCs and extents one value at a time.
 */
#include <s57/records/ByteSink.h>
#include <s57/records/CatalogueRecord.h>
#include <s57/model/Cell.h>
#include <s57/records/FileRecord.h>

#include <env/Exception.h>
#include <qvx/Crc32.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "S57TestSupport.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

using s57test::ReadBytes;
// Calls f(record) for every record of a catalogue image.
template <class F>
void ForEachRecord(const Bytes& image, F f)
{
    // The descriptive record has to be parsed first: it says how the later records are laid out,
    // and its length is the offset of the first of them.
    iso8211::CDataDescriptiveRecord ddr(image.data(), image.size());
    ASSERT_TRUE(ddr.CreateDataDescriptions());
    uint32_t offset = 0;
    ASSERT_TRUE(ddr.GetRecordLength(offset));
    // Each record's own length leads to the next. A failed ASSERT ends just this function, so the
    // totals checked by the caller also show whether the walk got to the end.
    while (offset < image.size()) {
        s57::CCatalogueRecord r(image.data() + offset, image.size() - offset, ddr);
        uint32_t length = 0;
        ASSERT_TRUE(r.GetRecordLength(length));
        // The record lives for this one pass, so `f` must not keep a reference to it.
        f(r);
        offset += length;
    }
}

// The fixed totals after each walk matter as much as the checks inside, which would pass unnoticed
// if no record reached them.
TEST(CatalogueRecord, SampleExchangeSets)
{
    const fs::path s57 = fs::path(QV_SHARED_DATA) / "s57";
    size_t cells = 0, others = 0;
    ForEachRecord(ReadBytes(s57 / "ecdis_chart1/ENC_ROOT/CATALOG.031"), [&](const s57::CCatalogueRecord& r) {
        std::wstring name;
        if (r.GetCellName(name)) {
            ++cells;
            // The cell name comes without directory and extension: eight characters.
            EXPECT_EQ(name.size(), 8u);
        } else if (!r.IsAsciiCellFile()) {
            // Neither a binary nor an ASCII cell.
            ++others;
        }
    });
    EXPECT_EQ(cells, 14u);
    EXPECT_EQ(others, 2u);

    const fs::path set = s57 / "noaa_US5HA24M";
    size_t texts = 0;
    ForEachRecord(ReadBytes(set / "CATALOG.031"), [&](const s57::CCatalogueRecord& r) {
        std::wstring name;
        if (r.GetCellName(name)) {
            EXPECT_EQ(name, L"US5HA24M");
            EXPECT_EQ(r.GetLongFileName(), L"Approaches to Lahaina, Island of Maui");
            EXPECT_EQ(r.GetFileName(), L"US5HA24M/US5HA24M.000");
            const pvc::CGeoRect e = r.GetExtent();
            ASSERT_FALSE(e.IsEmpty());
            // The arguments run north, south, east, west.
            EXPECT_EQ(e, pvc::CGeoRect::FromAngles(20.963827, 20.785665, -156.604922, -156.744417));
        }
        const std::wstring file = r.GetFileName();
        if (file.size() > 4 && file.substr(file.size() - 4) == L".TXT") {
            ++texts;
            // GetFileName returns forward slashes, so the name can be joined to the set's
            // directory as it is.
            const Bytes bytes = ReadBytes(set / fs::path(file.begin(), file.end()));
            ASSERT_FALSE(bytes.empty()) << std::string(file.begin(), file.end());
            const uint32_t crc = qvx::UpdateCrc32(0, bytes.data(), bytes.size());
            // GetCrc gives 0 for an absent or unreadable text, so 0 means there is nothing to
            // compare.
            if (r.GetCrc() != 0) {
                EXPECT_EQ(r.GetCrc(), crc) << std::string(file.begin(), file.end());
            }
        }
    });
    EXPECT_EQ(texts, 4u);
}

// A CATD field of the catalogue DDR's layout (RCNM A(2), RCID I(10), the rest variable).
const s57::SFieldDefinition kCatd("CATD", false, false, {2, 10, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0});
// The field that opens each record, five characters wide, as in "00001".
const s57::SFieldDefinition kCatalogue0001("0001", false, false, {5});

// The CATD texts that vary between tests; those left out are written as empty subfields.
struct SCatd {
    const char* file;
    const char* impl;
    const char* slat = "";
    const char* wlon = "";
    const char* nlat = "";
    const char* elon = "";
    const char* crcs = "";
};

// The record written through the field classes, read back with the sample catalogue's DDR.
template <class F>
void WithRecord(const SCatd& c, F f)
{
    const Bytes catalogue = ReadBytes(fs::path(QV_SHARED_DATA) / "s57/noaa_US5HA24M/CATALOG.031");
    // Length in bytes of this sample's descriptive record. It bounds what is copied and marks
    // where the new record starts, so it has to be changed along with the sample.
    const uint32_t ddrLength = 262;
    auto id = std::make_unique<s57::CFileField>(kCatalogue0001);
    id->SetString(0, 0, "00001");
    s57::CFileRecord rec(std::move(id), 5, 5);
    auto catd = std::make_unique<s57::CFileField>(kCatd);
    catd->SetString(0, 0, "CD");
    catd->SetString(0, 1, "1");
    catd->SetString(0, 2, c.file);
    // The numbers are positions in kCatd; 3 and 4 are not set here.
    catd->SetString(0, 5, c.impl);
    catd->SetString(0, 6, c.slat);
    catd->SetString(0, 7, c.wlon);
    catd->SetString(0, 8, c.nlat);
    catd->SetString(0, 9, c.elon);
    catd->SetString(0, 10, c.crcs);
    rec.AddField(std::move(catd));
    s57::CMemorySink sink;
    sink.Write(catalogue.data(), ddrLength);
    rec.Write(sink);
    const Bytes& image = sink.GetBytes();
    iso8211::CDataDescriptiveRecord ddr(image.data(), image.size());
    ASSERT_TRUE(ddr.CreateDataDescriptions());
    // Starts behind the copied descriptive record, at the one record just written.
    s57::CCatalogueRecord r(image.data() + ddrLength, image.size() - ddrLength, ddr);
    f(r);
}

// A cell needs the exact text "BIN" and an extension of digits: "bin" and ".ABC" both fail.
// Backslashes become slashes in the file name, and the cell name is the last path part without
// extension.
TEST(CatalogueRecord, FileKindsNamesAndCrcs)
{
    struct Row {
        const char* file;
        const char* impl;
        bool cell;
        const wchar_t* name;
        bool ascii;
        const wchar_t* fileName;
    } rows[] = {
        {"GB\\GB5X01SW.000", "BIN", true, L"GB5X01SW", false, L"GB/GB5X01SW.000"},
        {"GB5X01SW.001", "BIN", true, L"GB5X01SW", false, L"GB5X01SW.001"},
        {"README.TXT", "ASC", false, L"", false, L"README.TXT"},
        {"GB5X01SW.ABC", "BIN", false, L"", false, L"GB5X01SW.ABC"},
        {"GB5X01SW.000", "bin", false, L"", false, L"GB5X01SW.000"},
        {"GBAML001.000", "ASC", false, L"", true, L"GBAML001.000"},
        {"GB5X01SW.000", "ASC", false, L"", false, L"GB5X01SW.000"},
        {"ENC_ROOT/GB/GB5X01SW.000", "BIN", true, L"GB5X01SW", false, L"ENC_ROOT/GB/GB5X01SW.000"},
    };
    for (const Row& row : rows) {
        WithRecord({row.file, row.impl}, [&](const s57::CCatalogueRecord& r) {
            // The preset text shows that GetCellName leaves its argument alone when it returns
            // false.
            std::wstring name = L"unchanged";
            EXPECT_EQ(r.GetCellName(name), row.cell) << row.file;
            EXPECT_EQ(name, row.cell ? row.name : L"unchanged") << row.file;
            EXPECT_EQ(r.IsAsciiCellFile(), row.ascii) << row.file;
            EXPECT_EQ(r.GetFileName(), row.fileName) << row.file;
        });
    }
    struct Crc {
        const char* text;
        uint32_t value;
    } crcs[] = {{"1A2B3C4D", 0x1A2B3C4D}, {"1A2B3C4G", 0}, {"", 0}, {"CF859CE", 0x0CF859CE}, {" 12", 0}};
    // CRC texts are hexadecimal and may be short: "CF859CE" gives 0x0CF859CE. One wrong character
    // or a leading space makes the whole value 0.
    for (const Crc& c : crcs)
        WithRecord({"A.TXT", "ASC", "", "", "", "", c.text},
                   [&](const s57::CCatalogueRecord& r) { EXPECT_EQ(r.GetCrc(), c.value) << c.text; });

    struct Extent {
        SCatd catd;
        bool empty;
        const char* why;
    } extents[] = {
        {{"A.000", "BIN", "50", "1", "51", "2"}, false, "plain"},
        {{"A.000", "BIN", "50", "179.5", "51", "-179.5"}, false, "across the 180th meridian"},
        {{"A.000", "BIN", "50", "1", "91", "2"}, true, "NLAT 91"},
        {{"A.000", "BIN", "50", "1", "50", "2"}, false, "NLAT equal to SLAT"},
        {{"A.000", "BIN", "52", "1", "51", "2"}, true, "SLAT above NLAT"},
        {{"A.000", "BIN", "", "1", "51", "2"}, true, "SLAT missing"},
    };
    // The extent is empty if a bound is absent, a latitude is 91 or south lies above north. Equal
    // latitudes are accepted, and so is a west bound above the east one, which means crossing the
    // 180th meridian.
    for (const Extent& e : extents)
        WithRecord(e.catd, [&](const s57::CCatalogueRecord& r) { EXPECT_EQ(r.GetExtent().IsEmpty(), e.empty) << e.why; });
    WithRecord({"A.000", "BIN", "50", "179.5", "51", "-179.5"}, [](const s57::CCatalogueRecord& r) {
        EXPECT_EQ(r.GetExtent(), pvc::CGeoRect::FromAngles(51, 50, -179.5, 179.5)) << "east below west";
    });
}

// Status 0 is success, 1 a text that is not entirely a number or does not fit, 2 an empty text and
// 3 a null pointer. The value is 0 on failure, so the status is what tells "000" from an error.
// Base 0 accepts the 0x prefix that base 10 refuses, and 4294967296 is one more than 32 bits hold.
TEST(CatalogueRecord, ParseUnsigned)
{
    struct Row {
        const wchar_t* text;
        int base;
        int status;
        uint32_t value;
    } rows[] = {
        {L"007", 10, 0, 7},   {L"0x10", 10, 1, 0}, {L"0x10", 0, 0, 16}, {L"", 10, 2, 0},    {L"000", 10, 0, 0},
        {L"12a", 10, 1, 0},   {L"CF859CE", 16, 0, 0x0CF859CE},            {L" 5", 10, 1, 0}, {L"-5", 10, 1, 0},
        {L"4294967296", 10, 1, 0},
    };
    for (const Row& r : rows) {
        // Starts at a value that is no valid status, so a call that did not set it would show.
        int status = -1;
        EXPECT_EQ(s57::ParseUnsigned(status, r.text, r.base), r.value) << r.text;
        EXPECT_EQ(status, r.status) << r.text;
    }
    int status = -1;
    EXPECT_EQ(s57::ParseUnsigned(status, nullptr, 10), 0u);
    EXPECT_EQ(status, 3);
}

TEST(CellLoadMin, ProductAndUsageOfEverySampleCell)
{
    size_t cells = 0;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(QV_SHARED_DATA) / "s57")) {
        // Takes base cells and passes over update files such as .001.
        if (!e.is_regular_file() || e.path().extension() != ".000")
            continue;
        s57::SProductAndUsage pu;
        s57::CCell::LoadMin(pu, e.path().wstring());
        const std::string name = e.path().stem().string();
        // Expected usage by cell name: 3 for one, 4 for two and 5 for the rest.
        const uint8_t usage = name == "AA3MSPAN" ? 3 : (name == "AA4C1XMS" || name == "US4MD81M") ? 4 : 5;
        EXPECT_EQ(pu.product, 1) << name;
        EXPECT_EQ(pu.usage, usage) << name;
        ++cells;
    }
    // Keeps the loop from passing on an empty or incomplete directory.
    EXPECT_EQ(cells, 20u);
    s57::SProductAndUsage pu;
    // A plain text file has no descriptive record at its start, so loading must stop there with an
    // exception.
    const fs::path txt = fs::path(QV_SHARED_DATA) / "s57/noaa_US5HA24M/README.TXT";
    try {
        s57::CCell::LoadMin(pu, txt.wstring());
        FAIL() << "no exception";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Unable to read the Data Descriptive Record.");
        EXPECT_EQ(e.GetDetail(), L"iso8211::CRecord::IsDDR failed");
    }
}

} // namespace
