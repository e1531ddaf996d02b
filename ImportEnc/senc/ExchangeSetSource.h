// What a path given by the user holds: an S-57 exchange set (a folder with
// ENC_ROOT and its catalogue, or a folder whose catalogue is at the top as
// NOAA ships it), an S-63 protected set (SERIAL.ENC says base, update or
// reissue), several volumes of one, or nothing. A source describes itself
// without throwing (the Begin page scans on background threads), lists its
// cells and reads its catalogue. Catalogue FILE values are outside input
// that picks files to read: each is validated, looked up component by
// component (exchange sets come from Windows media: any case), and must
// resolve, symbolic links followed, to a file inside ENC_ROOT.
#pragma once

#include "senc/InstallHelpers.h"

#include <s57/store/CellIdentifier.h>
#include <qvx/Unzipper.h>

#include <file/FileName.h>
#include <pvc/GeoRect.h>

#include <pvc/DateTime.h>

#include <cstdint>
#include <map>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qvx {
class CLogger;
}

namespace s57 {

struct SCatalogueEntry {
    enum class EClass { CellFile, AsciiCellFile, Other };

    std::wstring file;               // FILE with '/' separators
    std::filesystem::path path;      // resolved inside ENC_ROOT; empty when outside or missing
    EClass recordClass = EClass::Other;
    std::wstring cellName;           // cell files: the name, upper-cased
    int32_t fileUpdate = -1;         // cell files: the number the extension spells
    std::wstring longName, volume, comment;
    uint32_t crc = 0;                // the CRCS value; 0 when absent or not one
    std::wstring crcText;            // CRCS as it stands; blank: no check
    pvc::CGeoRect extent;
};

class CExchangeSetSource {
public:
    enum EKind { kNone = 0, kStandard = 1, kS63Base = 2, kS63Update = 3, kS63Reissue = 4 };

    CExchangeSetSource() = default;
    // Never throws: a path that cannot be read is kind 0.
    explicit CExchangeSetSource(const std::filesystem::path& path);

    // A downloaded transmittal folder; encrypted ones are S-63 base sources
    // ("Downloaded Transmittal", producer "Chart update service").
    static CExchangeSetSource ForDownloadedTransmittal(const std::filesystem::path& folder, bool encrypted);

    int GetKind() const { return m_kind; }
    bool IsS63() const { return m_kind >= kS63Base; }
    bool IsUpdateMedia() const;
    std::wstring GetKindText() const;
    const std::wstring& GetMediaKind() const { return m_mediaKind; }
    const std::wstring& GetProducerCode() const { return m_producerCode; }
    const std::filesystem::path& GetPath() const { return m_path; }
    const std::filesystem::path& GetRoot() const { return m_root; }
    const std::filesystem::path& GetEncRoot() const { return m_encRoot; }
    std::wstring GetSourceText() const { return s57::install::TextOf(m_root); }

    // The producer's authority, "Unknown Producer" when no code is known.
    std::wstring GetProducerText();
    // "<producer> <kind text>"; never throws.
    std::wstring Describe();

    // The one "catalog.*" file of ENC_ROOT (any case); throws "Unable to
    // locate a catalog file" or "Found multiple catalog files. There should
    // only be one.".
    std::filesystem::path LocateCatalogue() const;
    // Reads the catalogue once; throws when it cannot be read.
    const std::vector<SCatalogueEntry>& ReadCatalogue();
    // Cell names in order of first appearance with their product and usage;
    // an invalid name is dropped with "Invalid cell name <name>" to
    // destination 0.
    std::vector<SCellIdentifier> GetCells(qvx::CLogger* logger = nullptr);

    // A set described from memory (a zipped set): its SERIAL.ENC line, when
    // it has one, and its catalogue bytes; its files resolve to nothing.
    static CExchangeSetSource FromMemory(const std::filesystem::path& path, const std::string* serialLine,
                                         const std::vector<uint8_t>& catalogue);

private:
    void Locate();
    void ReadSerial(const std::filesystem::path& serial);
    void ParseSerialLine(std::string line);
    void ParseCatalogue(const uint8_t* data, size_t size);

    std::filesystem::path m_path;
    std::filesystem::path m_root;
    std::filesystem::path m_encRoot;
    int m_kind = kNone;
    std::wstring m_mediaKind;
    std::wstring m_producerCode;
    std::wstring m_kindTextOverride;
    std::wstring m_producerOverride;
    bool m_catalogueRead = false;
    std::vector<SCatalogueEntry> m_catalogue;
};

// The path a catalogue FILE names inside ENC_ROOT, or empty: absolute paths,
// drive letters, "." and "..", empty components and control characters are
// refused; components are matched in any case when the exact case is
// missing; the resolved file (links followed) must lie inside ENC_ROOT.
std::filesystem::path ResolveCatalogueFile(const std::filesystem::path& encRoot, const std::wstring& file);
// The first folder or file on a catalogue file name's way below the ENC_ROOT
// that is a symbolic link (found as ResolveCatalogueFile finds names), or
// empty: why such a name resolves to nothing.
std::filesystem::path FindLinkOnCataloguePath(const std::filesystem::path& encRoot, const std::wstring& file);

// Product and usage of a cell file: product 1 and the usage the name spells
// for an ENC name (2 characters, usage '1'-'6', 5 more of A-Z, 0-9, '_'),
// else the cell file's own DSID (s57::CCell::LoadMin).
uint16_t ProductAndUsageOfCellFile(const std::wstring& name, const std::filesystem::path& path, bool s63);

// The product list of an S-63 set ("<root>/INFO/PRODUCTS.TXT", any case):
// ':' lines switch section or carry headers; an ":ENC" record of at least 5
// fields gives the file name, the edition's issue date, the edition, the
// latest update's issue date and number; fields 7-10 S, W, N, E; fields 31
// and 32 the compression and encryption flags. A record that does not read
// is skipped with a message to destination 2.
class CProductList {
public:
    struct SProduct {
        std::wstring fileName; // upper-cased
        pvc::CDateTime editionDate, updateDate;
        int32_t edition = 0;
        int32_t update = 0;
        pvc::CGeoRect extent;
        bool compressed = false;
        bool encrypted = false;
        bool hasFlags = false;
    };

    CProductList() = default;
    CProductList(const std::filesystem::path& root, qvx::CLogger* logger);
    bool IsPresent() const { return m_present; }
    const SProduct* Find(const std::wstring& fileName) const;
    // Logs "%s is at edition %d update %d; the product list gives %d.%d" to
    // destinations 0 and 1 when an installed cell is behind the list.
    void CheckInstalled(const std::wstring& cellName, int32_t edition, int32_t update, qvx::CLogger& logger) const;

private:
    bool m_present = false;
    std::map<std::wstring, SProduct> m_products;
};

// An exchange set in one zip file. Valid when exactly one entry's last
// component matches "catalog.*"; that entry's folder is ENC_ROOT and
// SERIAL.ENC is looked for in its parent. Described from memory; extracted
// only below the set's root, refusing names that climb out, absolute names,
// drive letters and symbolic links, with caps on the entry count and the
// unpacked size.
class CZippedExchangeSetSource {
public:
    static constexpr uint64_t kMaxEntries = CUnzipper::kDefaultMaxEntries;
    static constexpr uint64_t kMaxUnpackedBytes = CUnzipper::kDefaultMaxUnpackedBytes;

    explicit CZippedExchangeSetSource(const std::filesystem::path& zip);
    bool IsValid() const { return m_valid; }
    CExchangeSetSource& GetSource() { return m_source; }
    // Extracts the set under the folder and returns the extracted set's root.
    // Throws env::CExceptionUser for a refused entry or a cap passed; what was
    // extracted before stays in the folder (the caller's working area).
    std::filesystem::path ExtractTo(const std::filesystem::path& folder, uint64_t maxEntries = kMaxEntries,
                                    uint64_t maxUnpackedBytes = kMaxUnpackedBytes);

private:
    std::filesystem::path m_zip;
    std::vector<uint8_t> m_bytes;
    bool m_valid = false;
    std::wstring m_rootPrefix; // entries below it belong to the set ("" or "folder/")
    CExchangeSetSource m_source;
};

// The volumes of a multi-volume set: the immediate sub-folders that are
// exchange sets, by name ignoring case; those named in MEDIA.TXT first, in
// its order.
class CExchangeSetVolumes {
public:
    explicit CExchangeSetVolumes(const std::filesystem::path& folder);
    size_t Count() const { return m_volumes.size(); }
    // The first volume; an empty path when there is none.
    const std::filesystem::path& First() const
    {
        static const std::filesystem::path none;
        return m_volumes.empty() ? none : m_volumes.front();
    }
    const std::vector<std::filesystem::path>& GetVolumes() const { return m_volumes; }
    bool AnyS63() const { return m_anyS63; }
    bool AnyUpdateMedia() const { return m_anyUpdate; }

private:
    std::vector<std::filesystem::path> m_volumes;
    bool m_anyS63 = false;
    bool m_anyUpdate = false;
};

} // namespace s57
