/*
 * Maps files into memory for reading or writing and checks the sizes, the sharing between readers
 * and writers, and the error texts; a second test pins down the bytes of the link record.
 * Constructors throw on failure, while OpenInternal returns false and fills an error string. Inner
 * blocks close the mappings before the file is opened for writing or looked at.
 */
#include <file/FileMapping.h>

#include <env/Exception.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(FileMapping, MapsWholeFilesAndRefusesWhatCannotBeMapped)
{
    const fs::path p = fs::path(testing::TempDir()) / "qv_mapping.bin";
    fs::remove(p);
    { std::ofstream(p, std::ios::binary) << "0123456789"; }

    {
        file::CFileMapping whole(file::CFileName(p.wstring()), false, 1000, false);
        EXPECT_EQ(whole.GetSize(), 10u) << "a length past the end maps the whole file";
        EXPECT_EQ(std::string(static_cast<const char*>(whole.GetView()), 10), "0123456789");
        file::CFileMapping second(file::CFileName(p.wstring()), false, 4, false);
        EXPECT_EQ(second.GetSize(), 4u);
        file::CFileMapping writer;
        std::wstring error;
        EXPECT_FALSE(writer.OpenInternal(error, p.wstring(), true, 0, false)) << "readers keep writers out";
        EXPECT_FALSE(error.empty());
    }
    {
        // Creating with 4096 sets the file to that length; the byte written through the view must
        // be in the file once the mapping is closed.
        file::CFileMapping created(file::CFileName(p.wstring()), true, 4096, true);
        EXPECT_EQ(created.GetSize(), 4096u);
        static_cast<char*>(created.GetWritableView())[0] = 'Z';
    }
    EXPECT_EQ(fs::file_size(p), 4096u);
    {
        std::ifstream in(p, std::ios::binary);
        EXPECT_EQ(in.get(), 'Z');
    }

    // Joins the problem and the source line the exception reports, so the expected "@40" and "@52"
    // have to change when the reported lines do.
    auto problem = [](auto&& f) -> std::wstring {
        try {
            f();
        } catch (const env::CExceptionUser& e) {
            return e.GetProblem() + L"@" + std::to_wstring(e.GetSourceLine());
        }
        return L"none";
    };
    EXPECT_EQ(problem([&] { file::CFileMapping m(file::CFileName(p.wstring()), true, 0, true); }),
              L"Unable to open file@40");
    EXPECT_EQ(problem([&] { file::CFileMapping m(p.wstring() + L".missing", false, 0, false); }),
              L"Unable to open file@52");
    // An empty file has nothing to map, and says so.
    { std::ofstream(p, std::ios::binary | std::ios::trunc); }
    file::CFileMapping empty;
    std::wstring why;
    EXPECT_FALSE(empty.OpenInternal(why, p.wstring(), false, 0, false));
    EXPECT_EQ(why, L"The file is empty");
    fs::remove(p);
}

TEST(FileMapping, LinkRecordLayout)
{
    uint8_t small[63];
    EXPECT_FALSE(CFileLink().Write(small, sizeof small));

    uint8_t record[64];
    // Layout of the 64 bytes: the name and its terminator in 0 to 9, the marker in 10 to 25, the
    // GUID from 26. An empty link leaves 10 to 63 zero.
    ASSERT_TRUE(CFileLink().Write(record, sizeof record));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record)), "CFileLink");
    for (size_t i = 10; i < 64; ++i)
        EXPECT_EQ(record[i], 0) << i;

    const CFileLink link = CFileLink::MakeNew();
    ASSERT_TRUE(link.IsValid());
    ASSERT_TRUE(link.Write(record, sizeof record));
    const uint8_t marker[16] = {0x42, 0x3F, 0x7A, 0x94, 0x71, 0xD0, 0xAF, 0x41,
                                0xB2, 0xA7, 0xBF, 0xAE, 0x66, 0xD2, 0x67, 0x2E};
    EXPECT_EQ(std::memcmp(record + 10, marker, 16), 0);
    // The version is the high half of byte 7, since the third GUID group is stored low byte first.
    EXPECT_EQ(record[26 + 7] >> 4, 4) << "random GUIDs are version 4";
    EXPECT_NE(CFileLink::MakeNew().GetGuid(), link.GetGuid());
}
