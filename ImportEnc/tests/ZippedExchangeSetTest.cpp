/*
 * Builds zip files from the ecdis_chart1 sample, some with one extra entry, and checks how they
 * are recognised, listed and unpacked as exchange sets. Chart1Entries supplies the ordinary
 * content, a test appends what it wants to provoke, and WriteZip writes the result to a scratch
 * folder for CZippedExchangeSetSource or CCellMap to open. An unusable archive shows in IsValid,
 * while a bad entry or an exceeded limit shows only when ExtractTo runs. ProblemOf turns such a
 * failure into text that can be compared.
 */
#include "senc/CellMap.h"
#include "senc/ExchangeSetSource.h"

#include "SencTestSupport.h"

#include <env/Exception.h>
#include <qvx/Logger.h>

#include <gtest/gtest.h>

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using senctest::kS57;

struct SEntry {
    std::string name;
    std::string data;
    // When set, data holds the link's target instead of file content, which is how a zip stores a
    // symbolic link.
    bool symlink = false;
};

// A zip file written with libzip, entries as given (names unchecked).
void WriteZip(const fs::path& path, const std::vector<SEntry>& entries)
{
    int error = 0;
    // ZIP_TRUNCATE drops the entries of an existing archive, so a loop can write the same path
    // again for each row.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const SEntry& e : entries) {
        // The final 0 leaves the buffer with the caller, and libzip reads it no earlier than
        // zip_close. The strings in entries must therefore stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, e.data.data(), e.data.size(), 0);
        const zip_int64_t index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << e.name;
        // The Unix file mode belongs in the upper 16 bits of the external attributes, hence the
        // shift; its file type bits are what mark the entry as a link.
        if (e.symlink)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             (0120777u) << 16);
    }
    // The archive is written to disk here, so a bad source or an unwritable path shows up at this
    // call and not when entries are added.
    ASSERT_EQ(zip_close(archive), 0);
}

std::string ReadText(const fs::path& p)
{
    // Binary mode keeps the bytes as they are. A file that cannot be opened yields an empty
    // string, not a failure.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The ecdis_chart1 set as zip entries under a top folder.
std::vector<SEntry> Chart1Entries(const std::string& top)
{
    std::vector<SEntry> entries;
    // The prefix must be empty or end in a slash, as names are simply joined: "Chart1/" gives
    // "Chart1/ENC_ROOT/" and the file name. The iteration order is unspecified, so no test may
    // depend on the order of entries.
    for (const auto& f : fs::directory_iterator(kS57 / "ecdis_chart1" / "ENC_ROOT"))
        entries.push_back({top + "ENC_ROOT/" + f.path().filename().string(), ReadText(f.path())});
    return entries;
}

std::wstring ProblemOf(const std::function<void()>& f)
{
    return senctest::FailureOf(f).problem;
}

using CRecordingLogger = senctest::CRecordingLogger;

} // namespace

TEST(ZippedExchangeSet, DescribesListsAndFeedsTheCellMap)
{
    // The set lies below a "Chart1/" folder in this zip, so ENC_ROOT has to be found at a depth
    // other than the top.
    const senctest::STempFolder scratch("qv_zipped_set");
    const fs::path& root = scratch.path;
    fs::create_directories(root / "senc" / "working");
    const fs::path zipPath = root / "chart1.zip";
    WriteZip(zipPath, Chart1Entries("Chart1/"));

    s57::CZippedExchangeSetSource zipped(zipPath);
    ASSERT_TRUE(zipped.IsValid());
    const std::wstring description = zipped.GetSource().Describe();
    // 22 is the length of " Standard Exchange Set" with its leading space; whatever the
    // description puts before it is not compared.
    EXPECT_EQ(description.substr(description.size() - 22), L" Standard Exchange Set");
    const auto cells = zipped.GetSource().GetCells();
    ASSERT_EQ(cells.size(), 14u);
    for (const auto& id : cells)
        EXPECT_EQ(id.productAndUsage, id.name == L"AA4C1XMS" ? 0x0104 : 0x0105);

    s63::CAuthenticationSettings settings(false, false, file::CFolderName((root / "senc").wstring()));
    CRecordingLogger logger;
    // Declared outside the block so that the path can still be tested after the map has been
    // destroyed.
    fs::path extraction;
    {
        const s57::CCellMap map(zipPath, settings, {}, logger);
        EXPECT_EQ(logger.lines.front().second, L"Updating from zipped Exchange Set");
        EXPECT_EQ(map.GetCells().size(), 14u);
        extraction = map.GetExtractionFolder();
        EXPECT_EQ(extraction.parent_path(), root / "senc" / "working");
        const auto& entry = *map.GetCells().begin()->second;
        // The bytes loaded through the map's reader must match the size of the sample's own .000
        // file, which shows that the cell came through the zip whole.
        EXPECT_EQ(map.GetReader().Load(entry.requests[0], entry, logger).bytes.size(),
                  fs::file_size(kS57 / "ecdis_chart1" / "ENC_ROOT" / (entry.identifier.name + L".000")));
    }
    EXPECT_FALSE(fs::exists(extraction)) << "the extraction folder goes with the map";

    // Two catalogues, or none: not a zipped set.
    auto twoCatalogues = Chart1Entries("");
    twoCatalogues.push_back({"Other/ENC_ROOT/CATALOG.031", "x"});
    WriteZip(root / "two.zip", twoCatalogues);
    // The source reports an unusable zip by returning false, whereas building a cell map from the
    // same path throws.
    EXPECT_FALSE(s57::CZippedExchangeSetSource(root / "two.zip").IsValid());
    EXPECT_EQ(ProblemOf([&] { s57::CCellMap(root / "two.zip", settings, {}, logger); }),
              L"Not a valid source of S57 data");
    fs::remove_all(root);
}

TEST(ZippedExchangeSet, HostileEntriesAndCapsAreRefused)
{
    const senctest::STempFolder scratch("qv_zipped_hostile");
    const fs::path& root = scratch.path;
    fs::create_directories(root / "work" / "out");
    const struct {
        const char* why;
        SEntry extra;
    } rows[] = {
        {"climbs out", {"../x", "escaped"}},
        {"climbs out below the root", {"ENC_ROOT/../../x", "escaped"}},
        {"absolute", {"/x", "escaped"}},
        {"drive letter", {"C:/x", "escaped"}},
        {"symbolic link", {"ENC_ROOT/link", "/etc/passwd", true}},
    };
    for (const auto& r : rows) {
        auto entries = Chart1Entries("");
        entries.push_back(r.extra);
        WriteZip(root / "hostile.zip", entries);
        s57::CZippedExchangeSetSource zipped(root / "hostile.zip");
        // The extra entry does not spoil recognition of the set; the refusal is expected from
        // ExtractTo.
        ASSERT_TRUE(zipped.IsValid()) << r.why;
        fs::remove_all(root / "work" / "out");
        fs::create_directories(root / "work" / "out");
        EXPECT_EQ(ProblemOf([&] { zipped.ExtractTo(root / "work" / "out"); }), L"Failed to extract file") << r.why;
        // From work/out, "../x" leads to work/x, and so does "ENC_ROOT/../../x": one step up
        // cancels ENC_ROOT and the other leaves out.
        EXPECT_FALSE(fs::exists(root / "work" / "x")) << r.why;
        EXPECT_FALSE(fs::exists(root / "x")) << r.why;
        // exists follows links, so the link's target has to be a file that is present for a
        // created link to be noticed here.
        EXPECT_FALSE(fs::exists(root / "work" / "out" / "ENC_ROOT" / "link")) << r.why;
    }

    WriteZip(root / "plain.zip", Chart1Entries(""));
    s57::CZippedExchangeSetSource plain(root / "plain.zip");
    fs::remove_all(root / "work" / "out");
    fs::create_directories(root / "work" / "out");
    // A limit of 10 files is below the 14 cells alone. The next call allows 1000 files, so that
    // the byte limit is the one reached.
    EXPECT_EQ(ProblemOf([&] { plain.ExtractTo(root / "work" / "out", 10); }),
              L"Too many files in the zipped exchange set");
    EXPECT_EQ(ProblemOf([&] { plain.ExtractTo(root / "work" / "out", 1000, 100000); }),
              L"The zipped exchange set unpacks to more than the limit");
    // Emptied again so that the 14 cells counted below come from this extraction and not from the
    // refused ones.
    fs::remove_all(root / "work" / "out");
    fs::create_directories(root / "work" / "out");
    EXPECT_EQ(plain.ExtractTo(root / "work" / "out"), root / "work" / "out");
    EXPECT_EQ(s57::CExchangeSetSource(root / "work" / "out").GetCells().size(), 14u);
    fs::remove_all(root);
}

// SERIAL.ENC is looked for in ENC_ROOT's parent inside the zip (any case);
// one anywhere else does not make the set an S-63 set.
TEST(ZippedExchangeSet, SerialFileBesideEncRootMakesAnS63Set)
{
    const senctest::STempFolder scratch("qv_zipped_serial");
    const fs::path& root = scratch.path;
    const std::string serial = "GBWK19-07   20070531UPDATE    02.00U01X01\r\n";
    // The serial text is the same for each row, so only the entry's place decides the kind.
    // ENC_ROOT's parent is "Set/" here, which rules out both "Set/ENC_ROOT/" and "Other/".
    const struct {
        const char* serialName;
        int kind;
        const wchar_t* kindText;
    } rows[] = {
        {"Set/SERIAL.ENC", 3, L"Update Exchange Set"},
        {"Set/serial.enc", 3, L"Update Exchange Set"},
        {"Set/ENC_ROOT/SERIAL.ENC", 1, L"Standard Exchange Set"},
        {"Other/SERIAL.ENC", 1, L"Standard Exchange Set"},
    };
    for (const auto& r : rows) {
        auto entries = Chart1Entries("Set/");
        entries.push_back({r.serialName, serial});
        WriteZip(root / "set.zip", entries);
        s57::CZippedExchangeSetSource zipped(root / "set.zip");
        ASSERT_TRUE(zipped.IsValid()) << r.serialName;
        EXPECT_EQ(zipped.GetSource().GetKind(), r.kind) << r.serialName;
        EXPECT_EQ(zipped.GetSource().GetKindText(), r.kindText) << r.serialName;
        EXPECT_EQ(zipped.GetSource().IsUpdateMedia(), r.kind == 3) << r.serialName;
    }
}
