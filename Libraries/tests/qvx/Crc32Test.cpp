#include <qvx/Crc32.h>

#include <plat/File.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Crc32Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("qv_crc32_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const fs::path p = m_dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

    fs::path m_dir;
};

uint32_t FileCrc(const std::string& path)
{
    plat::fs::CFile f(path, plat::fs::Access::Read, plat::fs::Share::DenyWrite);
    return qvx::CalculateCrc32(f, 16384, true);
}

TEST_F(Crc32Test, CheckValueWhateverTheBlockSize)
{
    // The catalogue value of CRC-32/ISO-HDLC.
    const std::string path = Write("check.txt", "123456789");
    for (uint32_t block : {0u, 1u, 4u, 7u, 4096u}) {
        plat::fs::CFile f(path, plat::fs::Access::Read, plat::fs::Share::DenyNone);
        EXPECT_EQ(qvx::CalculateCrc32(f, block, true), 0xCBF43926u) << "block " << block;
        EXPECT_EQ(f.Position(), 9u) << "the position is left at the end";
    }
    EXPECT_EQ(qvx::UpdateCrc32(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(qvx::UpdateCrc32(qvx::UpdateCrc32(0, "1234", 4), "56789", 5), 0xCBF43926u);
}

TEST_F(Crc32Test, EmptyFileAndEndPositionGiveZero)
{
    plat::fs::CFile empty(Write("empty", ""), plat::fs::Access::Read, plat::fs::Share::DenyNone);
    EXPECT_EQ(qvx::CalculateCrc32(empty, 16384, true), 0u);

    plat::fs::CFile f(Write("full", "123456789"), plat::fs::Access::Read, plat::fs::Share::DenyNone);
    f.Seek(0, plat::fs::SeekOrigin::End);
    EXPECT_EQ(qvx::CalculateCrc32(f, 16384, false), 0u);
}

TEST_F(Crc32Test, FromCurrentPositionCountsOnlyTheRest)
{
    plat::fs::CFile f(Write("prefixed", "xyz123456789"), plat::fs::Access::Read, plat::fs::Share::DenyNone);
    f.Seek(3, plat::fs::SeekOrigin::Begin);
    EXPECT_EQ(qvx::CalculateCrc32(f, 5, false), 0xCBF43926u);
    // From the start the prefix counts again.
    EXPECT_EQ(qvx::CalculateCrc32(f, 5, true), qvx::UpdateCrc32(0, "xyz123456789", 12));
}

// Every exchange-set catalogue of the sample data lists CRCs of its files.
// The catalogue is ISO 8211; its CATD field data is found without a full
// reader: records' fields end with 0x1E, and a CATD field starts with the
// record name "CD" and a ten-digit record number, followed by its
// subfields separated by 0x1F: FILE, LFIL, VOLM, then IMPL (three fixed
// characters, no separator) run together with SLAT, WLON, NLAT, ELON, CRCS,
// COMT. So CRCS is the eighth piece. One NOAA catalogue writes a CRC with
// seven hex digits, so the comparison is numeric.
struct CatalogueRow {
    const char* catalogue;
    int crcCount; // entries carrying a CRC
};

TEST_F(Crc32Test, SampleExchangeSetFilesMatchTheirCatalogues)
{
    const fs::path s57 = fs::path(QV_SHARED_DATA) / "s57";
    const CatalogueRow rows[] = {
        {"ecdis_chart1/ENC_ROOT/CATALOG.031", 14}, {"noaa_US5HA24M/CATALOG.031", 5},
        {"iho_s58/AA500006/ENC_ROOT/CATALOG.031", 5}, {"iho_s58/AA500010/ENC_ROOT/CATALOG.031", 3},
        {"iho_s58/AA500012/ENC_ROOT/CATALOG.031", 2}, {"iho_s58/AA3MSPAN/ENC_ROOT/CATALOG.031", 2},
    };
    bool sawShortCrc = false;
    for (const CatalogueRow& row : rows) {
        const fs::path cat = s57 / row.catalogue;
        std::ifstream in(cat, std::ios::binary);
        ASSERT_TRUE(in) << cat;
        const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int compared = 0;
        size_t start = 0;
        while (start < data.size()) {
            size_t end = data.find('\x1e', start);
            if (end == std::string::npos)
                end = data.size();
            const std::string field = data.substr(start, end - start);
            start = end + 1;
            if (field.size() < 12 || field.compare(0, 2, "CD") != 0 ||
                field.find_first_not_of("0123456789", 2) != 12)
                continue;
            std::vector<std::string> pieces;
            size_t p = 12;
            for (;;) {
                const size_t q = field.find('\x1f', p);
                pieces.push_back(field.substr(p, q == std::string::npos ? std::string::npos : q - p));
                if (q == std::string::npos)
                    break;
                p = q + 1;
            }
            ASSERT_GE(pieces.size(), 8u) << cat;
            const std::string& crcText = pieces[7];
            if (crcText.empty())
                continue;
            std::string name = pieces[0];
            for (char& c : name)
                if (c == '\\')
                    c = '/';
            const fs::path file = cat.parent_path() / name;
            ASSERT_TRUE(fs::exists(file)) << file;
            sawShortCrc = sawShortCrc || crcText.size() < 8;
            const uint32_t expected = static_cast<uint32_t>(std::stoul(crcText, nullptr, 16));
            EXPECT_EQ(FileCrc(file.string()), expected) << file << " catalogue CRC " << crcText;
            ++compared;
        }
        EXPECT_EQ(compared, row.crcCount) << cat;
    }
    EXPECT_TRUE(sawShortCrc) << "the seven-digit CRC of the NOAA catalogue was met";
}

} // namespace
