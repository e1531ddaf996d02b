// The update service's catalogue and transmittal fuzz entry points over
// seeds and seeded mutations; the seeds are kept for scripts/fuzz too.
#include <FuzzReplay.h>

#include <qvx/Zipper.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

extern "C" int QvFuzzCatalogue(const uint8_t* data, size_t size);
extern "C" int QvFuzzTransmittal(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

// Seeds: the catalogue of the sample cells, and a short one of one cell
// with a withdrawal; then seeded mutations.
TEST(NydracFuzz, CatalogueSeedsAndMutantsReadWithoutFault)
{
    const std::vector<uint8_t> sample = qvfuzz::ReadSeed(fs::path(QV_TEST_SOURCE_DIR) / "data" / "noaa_catalog.xml");
    ASSERT_FALSE(sample.empty());
    const std::string shortOne =
        "<?xml version=\"1.0\"?><Catalog Version=\"3\"><Provider><Id>A3E4EC10-F52A-4CF9-8D20-E2D33F06E713</Id>"
        "<Name>NOAA</Name><Encrypted>false</Encrypted></Provider><Update><From>2025-07-22T00:00:00</From>"
        "<To>2025-09-23T14:30:05</To></Update><Cells><Cell><Name>US5HA24M</Name><Title>T</Title><Scale>12000"
        "</Scale><Versions><Version><Edition>8</Edition><UpdateNo>0</UpdateNo><IsBase>true</IsBase><Size>10"
        "</Size><IsWithdrawal>false</IsWithdrawal></Version><Version><Edition>0</Edition><UpdateNo>0</UpdateNo>"
        "<IsBase>false</IsBase><Size>1</Size><IsWithdrawal>true</IsWithdrawal></Version></Versions></Cell>"
        "</Cells></Catalog>";
    const std::vector<std::vector<uint8_t>> seeds{sample, std::vector<uint8_t>(shortOne.begin(), shortOne.end())};
    qvfuzz::WriteSeedFolder("FuzzCatalogue", seeds);
    EXPECT_EQ(qvfuzz::Replay(&QvFuzzCatalogue, seeds, 300), 2u * 301u);
}

// Seeds: chart zips of the sample's small files (an update and a text of
// US4MD81M), as the service sends them; then seeded mutations.
TEST(NydracFuzz, TransmittalSeedsAndMutantsReadWithoutFault)
{
    const fs::path md = fs::path(QV_SHARED_DATA) / "s57" / "noaa_US4MD81M" / "US4MD81M";
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::vector<const char*>& names :
         {std::vector<const char*>{"US4MD81M.003"}, std::vector<const char*>{"US4MD81M.002", "US4MD81F.TXT"}}) {
        CZipper zipper;
        for (const char* name : names) {
            const std::vector<uint8_t> bytes = qvfuzz::ReadSeed(md / name);
            ASSERT_FALSE(bytes.empty()) << name;
            zipper.AddNamedBlock(bytes.data(), static_cast<uint32_t>(bytes.size()), fs::path(name).wstring());
        }
        std::vector<uint8_t> zip;
        zipper.WriteToMemory(zip);
        seeds.push_back(zip);
    }
    qvfuzz::WriteSeedFolder("FuzzTransmittal", seeds);
    EXPECT_EQ(qvfuzz::Replay(&QvFuzzTransmittal, seeds, 150), 2u * 151u);
}

} // namespace
