// The newest catalogue of each provider, kept in the service's local root
// folder ("<SENC>/NYDRA/"): "Catalogs/<Id>.xml", replaced only by a newer
// catalogue that has been read whole. The root's other folders hold
// downloads ("Download/"), unpacked and downloaded files ("Working/") and
// built transmittals ("Transmittals/").
#pragma once

#include <nydrac/Catalog.h>
#include <winx/Task.h>
#include <xml/Dom2.h>

#include <file/FileName.h>

#include <memory>
#include <string>
#include <vector>

namespace nydrac {

file::CFolderName GetCatalogsFolder(const file::CFolderName& root);
file::CFolderName GetDownloadFolder(const file::CFolderName& root);
file::CFolderName GetWorkingFolder(const file::CFolderName& root);
file::CFolderName GetTransmittalsFolder(const file::CFolderName& root);
// "Catalogs/<Id>.xml"; "Invalid provider Id" for an Id that is no GUID text.
file::CFileName GetCatalogFileForProvider(const file::CFolderName& root, const SProvider& provider);

// The catalogue of the file, or null when no file is there; read errors pass,
// naming the document shownName when given (CCatalog::Read).
std::shared_ptr<CCatalog> ReadCatalogFile(const file::CFileName& path, const std::wstring& shownName = std::wstring());

// What a catalogue zip may unpack to: its entry may be at most
// kMaxCatalogRatio times the zip's size and kCatalogXmlSlack more (XML
// packs about tenfold), and never more than kMaxCatalogXmlBytes.
inline constexpr uint64_t kMaxCatalogXmlBytes = 1ull << 30;
inline constexpr uint64_t kCatalogXmlSlack = 64ull << 20;
inline constexpr uint64_t kMaxCatalogRatio = 32;
uint64_t MaxUnpackedCatalogBytes(uint64_t zipBytes);

// Unpacks the one file of a catalogue zip into "Working/" and returns its
// path: "Catalog zip wrong number of files" unless the zip holds exactly
// one; an entry whose stored name would leave "Working/" (absolute, "..",
// a link) is refused before anything is deleted or written, and so is one
// that unpacks to more than MaxUnpackedCatalogBytes ("Catalog zip entry too
// large"; data going on past the entry's declared size fails the extraction
// and leaves no file). Every refusal names the zip (shownName when given)
// and the entry.
file::CFileName UnzipCatalog(const file::CFileName& zip, const file::CFolderName& root,
                             const std::wstring& shownName = std::wstring());
// Deletes a refused catalogue zip and the file unpacked from it in
// "Working/", when there; never fails.
void DiscardUnpackedCatalog(const file::CFileName& zip, const file::CFolderName& root);

// Catalogue files already read whole: the file's path and its catalogue.
using SReadCatalogFiles = std::vector<std::pair<std::wstring, std::shared_ptr<CCatalog>>>;

// Fetches the provider list and, for each wanted provider (all when the
// list is empty; Ids compared ignoring case), its catalogue when the service
// holds a newer one than the kept copy.
class CGetLatestCatalogs : public winx::CTask {
public:
    CGetLatestCatalogs(std::wstring baseUrl, file::CFolderName root, std::vector<std::wstring> wanted);

    void Run(qvx::CProgressMonitor& monitor) override;

    // Reads the unpacked catalogue and, when it reads whole, moves it onto
    // the kept catalogue file; a refusal names it shownName when given.
    void MoveCatalog(const file::CFileName& unpacked, const file::CFileName& catalogFile,
                     const std::wstring& shownName = std::wstring());

    // Whether the service answered, during Run, that the provider's kept
    // catalogue is unchanged (Id compared ignoring case).
    bool WasUnchanged(const std::wstring& providerId) const;
    // The kept catalogues that Run read whole (the unchanged ones and the
    // new ones), by their kept file, so that they need not be read again.
    const SReadCatalogFiles& GetReadCatalogs() const { return m_read; }

private:
    std::vector<std::wstring> m_unchanged;
    SReadCatalogFiles m_read;
    std::shared_ptr<CCatalog> m_moved; // the catalogue MoveCatalog last proved
    std::wstring m_baseUrl;
    file::CFolderName m_root;
    std::vector<std::wstring> m_wanted;
    xml::dom2::CXercesScope m_xerces;
    xml::dom2::CServiceParser m_parser;
};

// Every kept catalogue ("Catalogs/*.xml"), in the order the folder lists
// them; the first that fails to read fails the whole with its error.
class CReadCatalogs {
public:
    // A file of the already read ones is taken from there, not read again
    // (a catalogue of many cells takes seconds to read); one held nowhere
    // else is moved, not copied.
    explicit CReadCatalogs(const file::CFolderName& root, SReadCatalogFiles alreadyRead = {});
    const std::vector<CCatalog>& Get() const { return *m_catalogs; }
    // The same catalogues, shared (a large catalogue is not copied for the
    // reconciliation).
    std::shared_ptr<const std::vector<CCatalog>> GetShared() const { return m_catalogs; }

private:
    std::shared_ptr<const std::vector<CCatalog>> m_catalogs;
};

// Writes the catalogue into the SENC as a second cell directory,
// "directory/<Id>.directory", one entry per cell that has versions, and the
// metadata keys "CatalogDate.<Id>" and "CatalogDescription.<Id>" (and the
// "PAYS" pair for an AVCS catalogue with a PAYS folio tag). Nothing is
// written until every entry is made, so a cancel leaves the earlier files.
void SaveCatalogToSenc(const file::CFolderName& senc, const CCatalog& catalog, qvx::CProgressMonitor& monitor);
// Whether the SENC holds what SaveCatalogToSenc wrote for this catalogue:
// its directory file and its date under the provider's Id.
bool IsCatalogSavedInSenc(const file::CFolderName& senc, const CCatalog& catalog);

} // namespace nydrac
