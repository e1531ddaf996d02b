/*
 * Runs the exchange set catalogue writer over scratch folders and reads its CATALOG.031 back
 * through s57::CExchangeSetSource, so writer and reader check one another. The first test takes a
 * copied cell through writing, reading back, comparing CRCs with the files on disk and writing
 * again, then tries an empty and a missing folder. The second makes numbered files by hand and
 * checks the record kind the reader reports. Order matters within a test, since a source sees what
 * the last write left in the folder.
 */
#include <s57/records/CellManifests.h>
#include "senc/ExchangeSetSource.h"

#include "SencTestSupport.h"

#include <env/Exception.h>
#include <plat/File.h>
#include <qvx/Crc32.h>
#include <qvx/ProgressMonitor.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using s57::SCatalogueEntry;

namespace {

// Binary mode keeps line ends unchanged, so two results compare byte for byte. A file that cannot
// be opened gives an empty string, not an exception.
std::string ReadFileText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(CellManifests, CatalogueOfACopiedCellReadsBackWithEveryCrc)
{
    const senctest::STempFolder scratch("qv_catalogue_writer");
    const fs::path& root = scratch.path;
    fs::copy(fs::path(QV_SHARED_DATA) / "s57" / "noaa_US4MD81M", root, fs::copy_options::recursive);
    qvx::CProgressMonitor monitor;
    s57::WriteExchangeSetCatalogue(root, monitor);
    EXPECT_FALSE(fs::exists(root / "CATALOG.031.tmp"));
    const std::string first = ReadFileText(root / "CATALOG.031");
    EXPECT_EQ(first.substr(0, 241),
              ReadFileText(fs::path(QV_SHARED_DATA) / "s57" / "ecdis_chart1" / "ENC_ROOT" / "CATALOG.031").substr(0, 241));

    s57::CExchangeSetSource source(root);
    ASSERT_EQ(source.GetKind(), 1);
    const auto& entries = source.ReadCatalogue();
    // One record for the catalogue itself, four cell files and six text files: 1 + 4 + 6 = 11. The
    // two tallies after the loop confirm the split.
    ASSERT_EQ(entries.size(), 11u);
    EXPECT_EQ(entries[0].file, L"CATALOG.031");
    EXPECT_EQ(entries[0].crc, 0u);
    std::vector<int32_t> updates;
    int texts = 0;
    // Entry 0 is the catalogue, whose CRC is recorded as 0, so the comparison with the bytes on
    // disk starts at 1.
    for (size_t i = 1; i < entries.size(); ++i) {
        const SCatalogueEntry& e = entries[i];
        ASSERT_FALSE(e.path.empty()) << e.path;
        EXPECT_EQ(e.volume, L"V01X01");
        plat::fs::CFile f(e.path.string(), plat::fs::Access::Read, plat::fs::Share::DenyWrite);
        EXPECT_EQ(qvx::CalculateCrc32(f, 4096, true), e.crc) << e.path;
        if (e.recordClass == SCatalogueEntry::EClass::CellFile) {
            EXPECT_EQ(e.cellName, L"US4MD81M");
            updates.push_back(e.fileUpdate);
        } else if (e.path.extension() == ".TXT") {
            ++texts;
        }
    }
    // The vectors compare in order, so this also requires the base and its updates to be listed
    // ascending.
    EXPECT_EQ(updates, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(texts, 6);
    EXPECT_EQ(source.GetCells().size(), 1u);

    // Writing again gives the same bytes.
    s57::WriteExchangeSetCatalogue(root, monitor);
    EXPECT_EQ(ReadFileText(root / "CATALOG.031"), first);
    fs::remove_all(root);

    // An empty ENC_ROOT gets a catalogue of its own record only.
    fs::create_directories(root);
    s57::WriteExchangeSetCatalogue(root, monitor);
    s57::CExchangeSetSource empty(root);
    ASSERT_EQ(empty.ReadCatalogue().size(), 1u);
    EXPECT_EQ(empty.ReadCatalogue()[0].file, L"CATALOG.031");
    fs::remove_all(root);

    try {
        s57::WriteExchangeSetCatalogue(root / "missing", monitor);
        ADD_FAILURE();
    } catch (const env::CExceptionBase& e) {
        EXPECT_EQ(e.GetProblem(), L"Folder not found");
        EXPECT_EQ(e.GetDetail(), L"fnENCRoot(" + (root / "missing").wstring() + L")");
        EXPECT_EQ(e.GetSourceLine(), 19);
    }
}

// The record kind of a numbered file follows its bytes, not only a DDR at its
// start: an encrypted cell is a cell ("BIN"), a signature file beside it is
// text ("ASC"), as the readers of protected sets need them.
TEST(CellManifests, NumberedFilesAreCellsUnlessTheyAreText)
{
    const senctest::STempFolder scratch("qv_catalogue_writer_kinds");
    const fs::path& root = scratch.path;
    fs::create_directories(root / "AA");
    fs::copy_file(fs::path(QV_SHARED_DATA) / "s57" / "ecdis_chart1" / "ENC_ROOT" / "AA5C1AB1.000",
                  root / "AA" / "AA5C1AB2.000");
    std::string scrambled;
    // Gives 13, 180, 91 and so on. As 167 is odd, any 256 successive values cover each byte value
    // once, so control bytes and zeros occur and the content cannot pass for text.
    for (int i = 0; i < 3000; ++i)
        scrambled += static_cast<char>((i * 167 + 13) % 256);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // writer looks at them.
    std::ofstream(root / "AA" / "AA5C1AB1.000", std::ios::binary) << scrambled;
    std::ofstream(root / "AA" / "AAEC1AB1.000", std::ios::binary)
        << "// Signature part R:\r\n5A1B 0C2D.\r\n// Signature part S:\r\n\t9F3E 7D21.\r\n";
    qvx::CProgressMonitor monitor;
    s57::WriteExchangeSetCatalogue(root, monitor);
    s57::CExchangeSetSource source(root);
    struct SRow {
        const wchar_t* file;
        SCatalogueEntry::EClass kind;
        const char* why;
    } rows[] = {
        {L"AA/AA5C1AB1.000", SCatalogueEntry::EClass::CellFile, "binary bytes without a DDR: an encrypted cell"},
        {L"AA/AA5C1AB2.000", SCatalogueEntry::EClass::CellFile, "an ISO 8211 cell"},
        {L"AA/AAEC1AB1.000", SCatalogueEntry::EClass::AsciiCellFile, "text: the signature file"},
    };
    const auto& entries = source.ReadCatalogue();
    // The catalogue's own record plus the three numbered files.
    ASSERT_EQ(entries.size(), 4u);
    for (const SRow& row : rows) {
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const SCatalogueEntry& e) { return e.file == row.file; });
        ASSERT_NE(it, entries.end()) << row.why;
        EXPECT_EQ(it->recordClass, row.kind) << row.why;
    }
    // The signature file has a numbered name too, but must not count as a cell.
    EXPECT_EQ(source.GetCells().size(), 2u);
}
