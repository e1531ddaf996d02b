/*
 * Writes CATALOG.031 for an exchange set folder. The regular files below the root are listed and
 * sorted, then a fixed DDR goes out, followed by a record for the catalogue itself and one for
 * each listed file with its CRC and implementation code. The output is built in a temporary file
 * that takes the catalogue's place only after it is complete and closed. An exception while
 * writing removes the temporary file and leaves by way of the caller.
 */
#include <s57/records/CellManifests.h>

#include <s57/records/ByteSink.h>
#include <s57/records/FieldDefinition.h>
#include <s57/records/FileField.h>
#include <s57/records/FileRecord.h>

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <iso8211/DataDescriptiveRecord.h>
#include <plat/File.h>
#include <plat/Text.h>
#include <qvx/Crc32.h>
#include <qvx/ProgressMonitor.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace s57 {
namespace {

const wchar_t* const kCellManifestsUnit = L"CellManifests";

// A path as text: its bytes read as UTF-8, a byte that is not shown as the
// replacement character; never throws, whatever the name holds.
std::wstring ManifestPathText(const fs::path& path)
{
    return plat::text::FromUtf8(path.native());
}

// The catalogue DDR of the IHO sample exchange sets: "0000" control field,
// "0001" record identifier "(I(5))", "CATD" with its twelve subfields.
const char kCatalogueDdr[] =
    "002413LE1 0900058 ! 34040000019000000010440019CATD1200063\x1e" "0000;&   \x1f" "0001CATD\x1e"
    "0100;&   ISO 8211 Record Identifier\x1f" "\x1f" "(I(5))\x1e"
    "1600;&   Catalog Directory field\x1f"
    "RCNM!RCID!FILE!LFIL!VOLM!IMPL!SLAT!WLON!NLAT!ELON!CRCS!COMT\x1f" "(A(2),I(10),3A,A(3),4R,2A)\x1e";

const SFieldDefinition kCatalogue0001("0001", false, false, {5});
// The widths repeat the formats in kCatalogueDdr: 2 for A(2), 10 for I(10), 3 for A(3), and zero
// where the format names no width. A change to one needs the same change to the other.
const SFieldDefinition kCatalogueCatd("CATD", false, false, {2, 10, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0});

// The values are positions in the CATD descriptor of kCatalogueDdr and serve as subfield indexes
// in WriteRecord, so the order must match that list.
enum ECatdSubfield { kRcnm, kRcid, kFile, kLfil, kVolm, kImpl, kSlat, kWlon, kNlat, kElon, kCrcs, kComt };

// Whether a file begins with an ISO 8211 DDR that reads.
bool StartsWithDdr(const fs::path& path)
{
    plat::fs::CFile f(path.string(), plat::fs::Access::Read, plat::fs::Share::DenyWrite);
    std::vector<uint8_t> head(4096);
    // The buffer shrinks to what was read, so a short file is judged by its real length.
    head.resize(f.Read(head.data(), head.size()));
    // A leader takes 24 bytes, and its seventh holds "L" in a DDR.
    if (head.size() < 24 || head[6] != 'L')
        return false;
    uint32_t length = 0;
    // The first five bytes are the record length in decimal digits: "00241" gives 241.
    for (int i = 0; i < 5; ++i) {
        if (head[i] < '0' || head[i] > '9')
            return false;
        length = length * 10 + (head[i] - '0');
    }
    if (length < 24 || length > (1u << 20))
        return false;
    // A DDR longer than the first 4096 bytes is read again from the start, in full, because the
    // parser needs the whole record.
    if (length > head.size()) {
        f.Seek(0, plat::fs::SeekOrigin::Begin);
        head.resize(length);
        head.resize(f.Read(head.data(), head.size()));
    }
    iso8211::CDataDescriptiveRecord ddr(head.data(), head.size());
    return ddr.CreateDataDescriptions();
}

// Whether the file's head holds no control byte that text never holds (text
// has tabs, line ends, form feeds and an end-of-file mark; bytes above 127
// are left to its encoding).
bool ManifestHeadIsText(const fs::path& path)
{
    plat::fs::CFile f(path.string(), plat::fs::Access::Read, plat::fs::Share::DenyWrite);
    std::vector<uint8_t> head(4096);
    head.resize(f.Read(head.data(), head.size()));
    // An empty file has no such byte and counts as text.
    return std::none_of(head.begin(), head.end(), [](uint8_t c) {
        return (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A) || c == 0x7F;
    });
}

std::string Implementation(const fs::path& path)
{
    const std::string extension = plat::text::ToUtf8(plat::text::ToUpper(ManifestPathText(path.extension())));
    // The extension still has its dot, so a numbered one has four characters, as in ".000".
    const bool numbered = extension.size() == 4 && std::all_of(extension.begin() + 1, extension.end(),
                                                                 [](char c) { return c >= '0' && c <= '9'; });
    // A numbered file that is no ISO 8211 file may still be a cell: an S-63
    // cell is encrypted and shows no DDR, and the readers take a cell only
    // from a "BIN" record. Only text (a signature file, an ASCII file) is "ASC".
    if (numbered)
        return StartsWithDdr(path) || !ManifestHeadIsText(path) ? "BIN" : "ASC";
    if (extension == ".TXT")
        return "TXT";
    if (extension == ".TIF")
        return "TIF";
    return "BIN";
}

void WriteRecord(CByteSink& sink, uint32_t id, const std::string& fileName, const std::string& impl,
                 const std::string& crc)
{
    char text[16];
    // The 0001 field is five digits wide, so its number wraps: id 100001 is written as "00001".
    // RCID below has ten digits, enough for the whole 32-bit id.
    std::snprintf(text, sizeof text, "%05u", id % 100000);
    auto first = std::make_unique<CFileField>(kCatalogue0001);
    first->SetString(0, 0, text);
    auto catd = std::make_unique<CFileField>(kCatalogueCatd);
    std::snprintf(text, sizeof text, "%010u", id);
    catd->SetString(0, kRcnm, "CD");
    catd->SetString(0, kRcid, text);
    catd->SetString(0, kFile, fileName);
    catd->SetString(0, kVolm, "V01X01");
    catd->SetString(0, kImpl, impl);
    catd->SetString(0, kCrcs, crc);
    // The record takes ownership of both fields; first and catd are empty after the moves.
    CFileRecord record(std::move(first), 5, 5);
    record.AddField(std::move(catd));
    record.Write(sink);
}

} // namespace

void WriteExchangeSetCatalogue(const fs::path& encRoot, qvx::CProgressMonitor& monitor)
{
    std::error_code ec;
    // With an error code the query does not throw, so a missing folder and an unreadable one end
    // in the same user exception.
    if (!fs::is_directory(encRoot, ec))
        throw env::CExceptionUser(L"Folder not found", env::FormatNamedValue(L"fnENCRoot", ManifestPathText(encRoot)),
                                  kCellManifestsUnit, 19);
    env::CContextScope scope(L"Writing the exchange set catalogue", ManifestPathText(encRoot), kCellManifestsUnit, 123);
    struct SListed {
        std::wstring key;
        fs::path path;
        std::string relative;
    };
    std::vector<SListed> files;
    for (fs::recursive_directory_iterator it(encRoot, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_symlink(ec) || !it->is_regular_file(ec))
            continue;
        const fs::path relative = fs::relative(it->path(), encRoot, ec);
        const std::wstring upper = plat::text::ToUpper(ManifestPathText(relative));
        // The key is the path relative to the root, so only the catalogue and temporary file
        // directly in the root are left out. The catalogue gets its own record further down.
        if (upper == L"CATALOG.031" || upper == L"CATALOG.031.TMP")
            continue;
        // The stored name has backslashes, so "A/B.000" becomes "A\B.000";
        // CCatalogueRecord::GetFileName turns them back.
        std::string stored = plat::text::ToAnsi(ManifestPathText(relative));
        std::replace(stored.begin(), stored.end(), '/', '\\');
        files.push_back({upper, it->path(), stored});
    }
    // Directory iteration has no fixed order; sorting on the upper-case key keeps the record order
    // from depending on it.
    std::sort(files.begin(), files.end(), [](const SListed& a, const SListed& b) { return a.key < b.key; });

    monitor.Start(static_cast<int>(files.size()) + 1, L"Writing catalogue");
    const fs::path temporary = encRoot / "CATALOG.031.tmp";
    try {
        {
            // The inner block ends the life of the open file before ReplaceFile moves it into
            // place.
            plat::fs::CFile out(temporary.string(), plat::fs::Access::Write, plat::fs::Share::DenyWrite,
                                plat::fs::Disposition::CreateAlways);
            CFileSink sink(out);
            // The array size counts the closing null of the literal, which must not reach the
            // file.
            sink.Write(kCatalogueDdr, sizeof kCatalogueDdr - 1);
            // The catalogue's own CRC stays empty, since its contents are not finished when this
            // record is written. Listed files therefore start at id 2.
            WriteRecord(sink, 1, "CATALOG.031", "ASC", "");
            uint32_t id = 2;
            for (const SListed& f : files) {
                monitor.Step(true);
                plat::fs::CFile in(f.path.string(), plat::fs::Access::Read, plat::fs::Share::DenyWrite);
                char crc[16];
                // Eight digits with leading zeros: 0x1A2B is written as "00001A2B", which GetCrc
                // reads back in base 16.
                std::snprintf(crc, sizeof crc, "%08X", qvx::CalculateCrc32(in, 65536, true));
                WriteRecord(sink, id++, f.relative, Implementation(f.path), crc);
            }
            out.Flush();
        }
        plat::fs::ReplaceFile(temporary.string(), (encRoot / "CATALOG.031").string());
    } catch (const plat::fs::CFileError& e) {
        // Removal reports through ec and does not throw, so the error being handled is not lost.
        fs::remove(temporary, ec);
        throw env::CExceptionUser(L"Unable to write the exchange set catalogue", plat::text::FromUtf8(e.what()),
                                  kCellManifestsUnit, 166);
    } catch (...) {
        fs::remove(temporary, ec);
        throw;
    }
}

} // namespace s57
