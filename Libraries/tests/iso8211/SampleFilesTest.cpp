// Every record of every sample S-57 file, read through its own DDR.
#include <iso8211/DataRecord.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector, not an error, so callers notice it only
// through their later assertions.
std::vector<uint8_t> ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Accepts a dot and exactly three digits, such as .000 or .031. The casts matter because
// std::isdigit is undefined for negative char values.
bool IsIso8211Name(const fs::path& p)
{
    const std::string ext = p.extension().string();
    return ext.size() == 4 && ext[0] == '.' && std::isdigit(static_cast<unsigned char>(ext[1])) &&
           std::isdigit(static_cast<unsigned char>(ext[2])) && std::isdigit(static_cast<unsigned char>(ext[3]));
}

std::vector<fs::path> SampleFiles()
{
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(QV_SHARED_DATA) / "s57"))
        if (e.is_regular_file() && IsIso8211Name(e.path()))
            files.push_back(e.path());
    // Directory iteration has no specified order; sorting keeps runs and their failure output
    // comparable.
    std::sort(files.begin(), files.end());
    return files;
}

// Walks each file from its first record, the DDR, to the last byte, and asks for each subfield by
// the names the DDR itself declares. A failed ASSERT leaves the whole test, so the files after it
// are not read.
TEST(Iso8211SampleFiles, EveryFieldAndSubfieldOfEveryRecordReads)
{
    const auto files = SampleFiles();
    // Without this floor, a missing or partly copied sample folder would let the loop below pass
    // having checked little or nothing.
    ASSERT_GE(files.size(), 27u) << "cells, updates and catalogues";
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.string());
        const std::vector<uint8_t> image = ReadFile(path);
        iso8211::CDataDescriptiveRecord ddr(image.data(), image.size());
        ASSERT_TRUE(ddr.IsValid());
        // The descriptions are built before any data record is read, because each record is
        // constructed with this ddr and its tags are looked up in it.
        ASSERT_TRUE(ddr.CreateDataDescriptions());
        uint32_t offset = 0;
        // The DDR's own length is the offset of the first data record.
        ASSERT_TRUE(ddr.GetRecordLength(offset));
        size_t records = 0;
        while (offset < image.size()) {
            // The record is given all the bytes left in the file, not its own size; its length
            // comes from GetRecordLength at the end of the loop.
            iso8211::CDataRecord rec(image.data() + offset, image.size() - offset, ddr);
            ASSERT_TRUE(rec.IsValid()) << "record at " << offset;
            uint32_t entries = 0;
            ASSERT_TRUE(rec.GetDirectoryEntryCount(entries));
            std::string level1;
            ASSERT_EQ(rec.GetLevelOneTag(level1), 9);
            for (uint32_t i = 0; i < entries; ++i) {
                std::string tag;
                uint32_t pos = 0, len = 0;
                ASSERT_TRUE(rec.GetDirectoryEntry(tag, pos, len, i));
                uint32_t occurrences = 0, occurrence = 0;
                ASSERT_EQ(rec.GetFieldCount(occurrences, tag), 9);
                // Which occurrence of its tag this entry is.
                for (uint32_t k = 0; k < i; ++k) {
                    std::string t;
                    uint32_t a = 0, b = 0;
                    rec.GetDirectoryEntry(t, a, b, k);
                    // The comparison adds 0 or 1, giving a zero-based index among equal tags. For
                    // entries X, Y, Y, the entry at i = 2 gets occurrence 1, which the group and
                    // subfield calls below take.
                    occurrence += t == tag;
                }
                const iso8211::CDataDescriptiveField* field = ddr.FindField(tag);
                ASSERT_NE(field, nullptr) << tag;
                uint32_t groups = 0;
                ASSERT_EQ(rec.GetGroupCount(groups, tag, occurrence), 9) << tag;
                ASSERT_GE(groups, 1u) << tag;
                const auto& subfields = field->GetSubfieldsInOrder();
                ASSERT_FALSE(subfields.empty()) << tag;
                // Every name of the descriptor, every group.
                std::string descriptor = field->GetArrayDescriptor();
                // A leading asterisk marks a repeating group and is not part of the first name, so
                // it has to go before the split.
                if (!descriptor.empty() && descriptor[0] == '*')
                    descriptor.erase(0, 1);
                std::vector<std::string> names;
                size_t start = 0;
                // Runs one step past the last character so that the final name, which has no '!'
                // after it, is stored too. For "AB!CD", c = 2 stores AB and sets start to 3, and c
                // = 5 stores CD. An empty descriptor yields one empty name.
                for (size_t c = 0; c <= descriptor.size(); ++c) {
                    if (c == descriptor.size() || descriptor[c] == '!') {
                        names.push_back(descriptor.substr(start, c - start));
                        start = c + 1;
                    }
                }
                for (uint32_t g = 0; g < groups; ++g) {
                    for (const std::string& name : names) {
                        const uint8_t* p = nullptr;
                        uint32_t vlen = 0;
                        int kind = 0;
                        const int st = rec.GetSubfieldData(p, vlen, kind, tag, occurrence, name, g);
                        // Both 9 and 8 are accepted here, while the other status calls in this
                        // test must return 9.
                        ASSERT_TRUE(st == 9 || st == 8) << tag << " " << name << " group " << g << " status " << st;
                        // The pointer must refer into the file image itself, and the value must
                        // end within it, whichever of the two statuses came back.
                        ASSERT_GE(p, image.data());
                        ASSERT_LE(p + vlen, image.data() + image.size());
                    }
                }
            }
            uint32_t length = 0;
            ASSERT_TRUE(rec.GetRecordLength(length));
            offset += length;
            ++records;
        }
        // The loop also ends if a record length overshoots the file; equality shows that the
        // lengths add up to the file size exactly.
        EXPECT_EQ(offset, image.size());
        EXPECT_GT(records, 0u);
    }
}

// Values as GDAL reports them: ogrinfo -ro -q <cell> DSID
TEST(Iso8211SampleFiles, DataSetValuesAgreeWithGdal)
{
    // A non-empty text selects the character comparison and number is ignored; with an empty text,
    // number is compared, even when it is 0.
    struct Row {
        const char* file;
        const char* tag;
        const char* subfield;
        std::string text;   // for character subfields
        uint32_t number;    // for binary subfields
    } rows[] = {
        {"noaa_US5HA24M/US5HA24M/US5HA24M.000", "DSID", "EDTN", "8", 0},
        {"noaa_US5HA24M/US5HA24M/US5HA24M.000", "DSID", "DSNM", "US5HA24M.000", 0},
        {"noaa_US5HA24M/US5HA24M/US5HA24M.000", "DSID", "AGEN", "", 550},
        {"noaa_US5HA24M/US5HA24M/US5HA24M.000", "DSPM", "CSCL", "", 15000},
        {"noaa_US5HA24M/US5HA24M/US5HA24M.000", "DSPM", "COMF", "", 10000000},
        {"noaa_US5HA24M/US5HA24M/US5HA24M.000", "DSPM", "SOMF", "", 10},
        {"noaa_US5HA24M/US5HA24M/US5HA24M.000", "DSSI", "NOGR", "", 630},
        {"noaa_US5HA24M/US5HA24M/US5HA24M.000", "DSPM", "COMT", "Produced by ESRI Nautical Solution", 0},
        {"ecdis_chart1/ENC_ROOT/AA5C1HIO.000", "DSPM", "COMF", "", 1000000},
        {"ecdis_chart1/ENC_ROOT/AA5C1HIO.000", "DSPM", "CSCL", "", 14000},
        {"ecdis_chart1/ENC_ROOT/AA5C1HIO.000", "DSSI", "AALL", "", 0},
        {"iho_s58/AA500006/ENC_ROOT/AA500006.000", "DSSI", "NALL", "", 2},
        {"iho_s58/AA500006/ENC_ROOT/AA500006.000", "DSPM", "CSCL", "", 22000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.file) + " " + r.tag + " " + r.subfield);
        const std::vector<uint8_t> image = ReadFile(fs::path(QV_SHARED_DATA) / "s57" / r.file);
        iso8211::CDataDescriptiveRecord ddr(image.data(), image.size());
        ASSERT_TRUE(ddr.CreateDataDescriptions());
        uint32_t offset = 0;
        ddr.GetRecordLength(offset);
        bool found = false;
        // Searches for the first record holding the tag exactly once and compares only there;
        // records where it is absent or repeated are passed over.
        while (!found && offset < image.size()) {
            iso8211::CDataRecord rec(image.data() + offset, image.size() - offset, ddr);
            uint32_t n = 0;
            if (rec.GetFieldCount(n, r.tag) == 9 && n == 1) {
                found = true;
                if (!r.text.empty()) {
                    std::wstring t;
                    ASSERT_EQ(rec.GetSubfieldText(t, r.tag, 0, r.subfield, 0), 9);
                    // Widening char by char is enough because the expected texts are plain ASCII.
                    EXPECT_EQ(t, std::wstring(r.text.begin(), r.text.end()));
                } else {
                    const uint8_t* p = nullptr;
                    uint32_t len = 0;
                    int kind = 0;
                    ASSERT_EQ(rec.GetSubfieldData(p, len, kind, r.tag, 0, r.subfield, 0), 9);
                    // The bytes are assembled as an integer only once kind is confirmed to be 1,
                    // the value these binary rows expect.
                    ASSERT_EQ(kind, 1);
                    uint32_t v = 0;
                    // Least significant byte first: 550 is stored as 26 02 in hex, giving 38 + (2
                    // << 8) = 550. The value must fit in the four bytes of v.
                    for (uint32_t i = 0; i < len; ++i)
                        v |= uint32_t(p[i]) << (8 * i);
                    EXPECT_EQ(v, r.number);
                }
            }
            uint32_t length = 0;
            ASSERT_TRUE(rec.GetRecordLength(length));
            offset += length;
        }
        // Without this, a tag that never turned up would pass with no comparison made.
        EXPECT_TRUE(found);
    }
}

} // namespace
