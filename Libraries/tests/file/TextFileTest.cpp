/*
 * Writes files byte by byte in known encodings and checks the format detected, the text read
 * through a wide stream and the records a CSV reader yields. The fixture supplies a folder for
 * each process, and its Write returns the path that the detection, opening and CSV calls take.
 * Expected text is spelled out as wide literals or decoded from the whole byte string, so the
 * stream is compared with an independent result.
 */
#include <file/Csv.h>
#include <file/Utf.h>

#include <env/Exception.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;
using file::TextFileFormat;

namespace {

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("qv_textfile_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    // Binary mode keeps CR LF and zero bytes exactly as given. The temporary stream closes at the
    // end of its statement, so the file is complete before its path is returned.
    std::wstring Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
        return plat::text::FromUtf8((m_dir / name).string());
    }
    static std::wstring ReadAll(std::wifstream& stream)
    {
        return std::wstring(std::istreambuf_iterator<wchar_t>(stream), {});
    }
    fs::path m_dir;
};

// Each row: the file's bytes, the format found and the text the opened
// stream reads (mark skipped, CR LF kept as two characters). A file cut
// inside a character reads to its end as the whole-text decoding reads it.
TEST_F(TextFileTest, FormatFoundAndTextReadThroughTheStream)
{
    // These lengths probe how far detection looks. After 2000 letters a two-byte sequence lies
    // well inside the first 2049 bytes; after 2047 it fills bytes 2048 and 2049 and still counts;
    // after 2049 it starts too late, and the file is taken as Ansi.
    const std::string ascii2049(2049, 'A');
    const std::string ascii2000(2000, 'A');
    const std::string ascii2047(2047, 'A');
    // Rows with zero bytes pass an explicit length, since a plain literal would end at the first
    // zero. Literals are split after a hex escape where the next letter, such as A or B, would
    // otherwise be read as another hex digit. Broken input has its rule here too: eleven good
    // sequences and one stray FF stay Utf8, and the stray byte reads as U+FFFD.
    const struct {
        const char* what;
        std::string bytes;
        TextFileFormat format;
        std::wstring text;
    } rows[] = {
        {"empty", "", TextFileFormat::Ansi, L""},
        {"UTF-16 little-endian, CR LF", std::string("\xFF\xFE" "A\0\r\0\n\0B\0", 10), TextFileFormat::Utf16LittleEndian,
         L"A\r\nB"},
        {"UTF-16 big-endian with a pair", std::string("\xFE\xFF\xD8\x3D\xDE\x00\x20\xAC", 8),
         TextFileFormat::Utf16BigEndian, L"\U0001F600\u20AC"},
        {"UTF-16 lone low surrogate", std::string("\xFF\xFE\x00\xDC" "A\0", 6), TextFileFormat::Utf16LittleEndian,
         L"\uFFFDA"},
        {"UTF-16 odd last byte", std::string("\xFF\xFE" "A\0B", 5), TextFileFormat::Utf16LittleEndian, L"A"},
        {"UTF-8 cut at the end", "\xEF\xBB\xBF" "caf\xC3\xA9\xC3", TextFileFormat::Utf8Bom, L"caf\u00E9\uFFFD"},
        {"UTF-16 cut after a high surrogate", std::string("\xFF\xFE" "A\0\x3D\xD8", 6), TextFileFormat::Utf16LittleEndian,
         L"A\uFFFD"},
        {"UTF-8 mark", "\xEF\xBB\xBF" "caf\xC3\xA9\r\n", TextFileFormat::Utf8Bom, L"caf\u00E9\r\n"},
        {"UTF-8 mark, then a Latin byte", "\xEF\xBB\xBF\xE9x", TextFileFormat::Utf8Bom, L"\uFFFDx"},
        {"UTF-8 without mark", "caf\xC3\xA9", TextFileFormat::Utf8, L"caf\u00E9"},
        {"UTF-8 opening with a two-byte letter", "\xC3\x85lesund,NO", TextFileFormat::Utf8, L"\u00C5lesund,NO"},
        {"UTF-8 with one broken byte among many good", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                                                      "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xFF",
         TextFileFormat::Utf8, std::wstring(11, L'\u00E9') + L"\uFFFD"},
        {"EF BB without BF", "\xEF\xBB" "A", TextFileFormat::Ansi, L"\u00EF\u00BBA"},
        {"FE without FF", "\xFE" "A", TextFileFormat::Ansi, L"\u00FEA"},
        {"Windows-1252", "NOAA\xAE \x96 \x80", TextFileFormat::Ansi, L"NOAA\u00AE \u2013 \u20AC"},
        {"a sequence within the first 2049 bytes", ascii2000 + "\xC3\xA9", TextFileFormat::Utf8,
         plat::text::FromUtf8(ascii2000) + L"\u00E9"},
        {"ASCII through byte 2049", ascii2049 + "\xC3\xA9", TextFileFormat::Ansi,
         plat::text::FromUtf8(ascii2049) + L"\u00C3\u00A9"},
        {"a sequence ending at byte 2049", ascii2047 + "\xC3\xA9", TextFileFormat::Utf8,
         plat::text::FromUtf8(ascii2047) + L"\u00E9"},
        {"a Latin byte", "caf\xE9", TextFileFormat::Ansi, L"caf\u00E9"},
    };
    int n = 0;
    for (const auto& r : rows) {
        // The counter gives each row its own file, f0, f1 and so on, so no row reads another's
        // bytes.
        const std::wstring path = Write("f" + std::to_string(n++), r.bytes);
        EXPECT_EQ(file::DetectTextFileFormat(path), r.format) << r.what;
        std::wifstream stream;
        file::OpenTextFile(stream, path);
        ASSERT_TRUE(stream.is_open()) << r.what;
        EXPECT_EQ(ReadAll(stream), r.text) << r.what;
        // One more read after the end must still report the end, not a character left over from
        // the conversion.
        EXPECT_EQ(stream.get(), std::char_traits<wchar_t>::eof()) << r.what;
    }
}

// A real exchange set's read-me in the 8-bit code page: detected as such and
// read back character for character (CR LF kept as text mode keeps it).
TEST_F(TextFileTest, SampleReadMeInTheCodePage)
{
    const fs::path path = fs::path(QV_SHARED_DATA) / "s57" / "noaa_US5HA24M" / "README.TXT";
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(bytes.empty()) << "the sample data lost " << path;
    // Without a byte of 0x80 or above the file would be plain ASCII, and the comparison below
    // would not exercise the code page at all.
    ASSERT_TRUE(std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        << "expected bytes outside ASCII";
    EXPECT_EQ(file::DetectTextFileFormat(path.wstring()), TextFileFormat::Ansi);
    std::wifstream stream;
    file::OpenTextFile(stream, path.wstring());
    // The whole-buffer decoding is the reference, so a character lost or changed at a buffer
    // boundary of the stream would show up here.
    EXPECT_EQ(ReadAll(stream), plat::text::FromAnsi(bytes));
}

// An open stream is closed and reopened on the new file; a file that cannot
// be opened fails with the system's error text.
TEST_F(TextFileTest, ReopeningAndMissingFiles)
{
    std::wifstream stream;
    file::OpenTextFile(stream, Write("first", "one"));
    // The stream is still open on an unread ASCII file when it gets a UTF-16 one. Bytes FF FE 32
    // 00 must read as the single character 2, so neither text nor conversion from the first file
    // may carry over.
    file::OpenTextFile(stream, Write("second", std::string("\xFF\xFE" "2\0", 4)));
    EXPECT_EQ(ReadAll(stream), L"2");

    const std::wstring missing = plat::text::FromUtf8((m_dir / "missing.txt").string());
    // Step 0 tries detection and step 1 opening; both must throw the same problem text. In step 1
    // the stream is still open on the second file.
    for (int step = 0; step < 2; ++step) {
        try {
            if (step == 0)
                file::DetectTextFileFormat(missing);
            else
                file::OpenTextFile(stream, missing);
            // Reached only when the call above did not throw.
            ADD_FAILURE() << step;
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"File not opened correctly") << step;
            EXPECT_FALSE(e.GetDetail().empty()) << step;
        }
    }
}

// The same records come out of a comma-separated file whatever its encoding.
TEST_F(TextFileTest, CsvRecordsInEveryEncoding)
{
    // One quoted field holds the separator and the other a line break, so splitting on bare commas
    // or line ends would give wrong records.
    const std::wstring text = L"\u00C5lesund,\"59\u00B0 N, 6\u00B0 E\"\r\nT\u00F8nsberg,\"two\r\nlines\"\r\n";
    std::u16string utf16;
    for (const wchar_t c : text)
        utf16.push_back(static_cast<char16_t>(c));
    std::string le = "\xFF\xFE", be = "\xFE\xFF";
    for (const char16_t u : utf16) {
        le += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
        be += {static_cast<char>(u >> 8), static_cast<char>(u & 0xFF)};
    }
    const std::string utf8 = plat::text::ToUtf8(text);
    const std::string files[] = {le, be, "\xEF\xBB\xBF" + utf8, utf8,
                                 "\xC5lesund,\"59\xB0 N, 6\xB0 E\"\r\nT\xF8nsberg,\"two\r\nlines\"\r\n"};
    int n = 0;
    for (const std::string& bytes : files) {
        file::CCsvFile csv(Write("csv" + std::to_string(n), bytes), L',');
        std::vector<std::vector<std::wstring>> records;
        for (auto it = csv.begin(); it != csv.end(); ++it)
            records.push_back(*it);
        EXPECT_EQ(records, (std::vector<std::vector<std::wstring>>{{L"\u00C5lesund", L"59\u00B0 N, 6\u00B0 E"},
                                                                   {L"T\u00F8nsberg", L"two\nlines"}}))
            << "file " << n;
        ++n;
    }
}

} // namespace
