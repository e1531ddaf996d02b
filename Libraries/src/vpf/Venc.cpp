#include <vpf/Venc.h>

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <file/FileName.h>
#include <file/MarkerFile.h>
#include <plat/Text.h>
#include <qvx/Unzipper.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace vpf {

namespace {

const wchar_t* const kVencUnit = L"Venc";
constexpr int kVencLineOpen = 30;
const wchar_t* const kVencMarkerName = L"quarvane.venc";
const wchar_t* const kVencDatabaseFolderName = L"database";

} // namespace

bool CVenc::IsVencFolder(const std::wstring& folder)
{
    const file::CFolderName name(folder);
    return !name.IsEmpty() && name.Exists() && file::MarkerFileOpens(MarkerPath(folder));
}

std::wstring CVenc::MarkerPath(const std::wstring& folder)
{
    return file::CFolderName(folder).Combine(kVencMarkerName);
}

std::wstring CVenc::DatabaseFolder(const std::wstring& folder)
{
    return file::CFolderName(folder).CombineFolder(kVencDatabaseFolderName).AsString();
}

std::wstring CVenc::WorkingFolder(const std::wstring& folder)
{
    return file::CFolderName(folder).CombineFolder(L"working").AsString();
}

void CVenc::InstallFromZip(const std::wstring& folder, const void* zip, uint32_t size)
{
    const std::wstring root = file::AddTrailingBackslash(folder);
    CUnzipper unzipper(zip, size);
    unzipper.InstallAll(DatabaseFolder(root));
    file::WriteMarkerFile(file::CFileName(MarkerPath(root)));
}

CVenc::CVenc(const std::wstring& folder)
    : m_folder(file::AddTrailingBackslash(folder)), m_cache(std::make_shared<CCache>(kCacheMemoryDivisor))
{
    env::CContextScope scope(L"Opening a new DNC database", m_folder, kVencUnit, kVencLineOpen);
    try {
        // Only later changes are reported, not the marker as it is now. The
        // watch reports only while it lives, and it lives no longer than
        // this VENC.
        m_watch.Watch(MarkerPath(m_folder),
                      [this](file::CSingleFileObserver::Change change) { OnMarkerChanged(change); });
    }
    QV_CONVERT_EXCEPTIONS(kVencUnit, kVencLineOpen)
}

CVenc::~CVenc()
{
    PublishChange(CS_Closing);
    if (m_destroyedInRound)
        *m_destroyedInRound = true;
    m_cache.reset();
    m_watch.Stop();
}

void CVenc::OnMarkerChanged(file::CSingleFileObserver::Change change)
{
    switch (change) {
    case file::CSingleFileObserver::Modified:
        // The importer has rewritten tables: images read before the change
        // are not served again, so that a guide rebuilt now, and every
        // table opened from now on, reads the store as it is.
        m_cache->Clear();
        PublishChange(CS_Changed);
        break;
    case file::CSingleFileObserver::Removed:
        PublishChange(CS_Closing);
        break;
    default:
        break;
    }
}

void CVenc::TakeSubscribers(qvx::CPublisher<CVenc>& other)
{
    SwapSubscribers(other);
    PublishChange(CS_TakenOver);
}

void CVenc::PublishChange(EChange change)
{
    // Inside a round nothing is published, and the state subscribers read
    // stays the running round's.
    if (IsPublishing())
        return;
    // A subscriber may let go of the last reference to this VENC while it is
    // told (its manager opens another VENC, a guide state is replaced): the
    // VENC then goes when the round is over, not under it, and the marker
    // watch reporting now is released after its report. A VENC that nobody
    // shares is marked destroyed instead, and the round touches nothing of
    // it afterwards.
    const std::shared_ptr<CVenc> keepForRound = weak_from_this().lock();
    bool destroyed = false;
    m_destroyedInRound = &destroyed;
    m_changeState = change;
    Publish();
    if (destroyed)
        return;
    m_destroyedInRound = nullptr;
    m_changeState = CS_None;
}

CVenc::CDatabaseIterator::CDatabaseIterator(const CVenc& venc) : m_cache(venc.Cache())
{
    const auto nameOf = [](const std::wstring& path) {
        const size_t separator = path.find_last_of(L"\\/");
        return separator == std::wstring::npos ? path : path.substr(separator + 1);
    };
    std::set<std::wstring> installed;
    for (file::CFileFinder listing(DatabaseFolder(venc.Folder()) + L"*.*", file::CFileFinder::DefaultFlags(), false);
         listing.Next();) {
        const std::wstring path = listing.GetPath();
        installed.insert(nameOf(path));
        m_entries.push_back({nameOf(path), path});
    }
    // A merge stopped between its two moves: the kept copy stands in for
    // the database until a writer puts it back (the first in name order
    // when there are several).
    std::vector<std::wstring> kept;
    for (file::CFileFinder listing(WorkingFolder(venc.Folder()) + L"*" + kKeptCopyMark + L"*",
                                   file::CFileFinder::DefaultFlags(), false);
         listing.Next();)
        kept.push_back(listing.GetPath());
    std::sort(kept.begin(), kept.end());
    for (const std::wstring& path : kept) {
        const std::wstring entry = nameOf(path);
        const std::wstring name = entry.substr(0, entry.rfind(kKeptCopyMark));
        if (name.empty() || !installed.insert(name).second)
            continue;
        std::error_code error;
        if (std::filesystem::is_symlink(plat::text::ToUtf8(path), error))
            continue;
        m_entries.push_back({name, path});
    }
    // The listing's order, which ignores case.
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const SEntry& a, const SEntry& b) {
        return plat::text::ToUpper(a.name) < plat::text::ToUpper(b.name);
    });
}

bool CVenc::CDatabaseIterator::Next()
{
    if (m_next > m_entries.size())
        return false;
    ++m_next;
    return m_next <= m_entries.size();
}

CDatabase* CVenc::CDatabaseIterator::Database()
{
    m_database = nullptr;
    const std::wstring path = Path();
    if (path.empty())
        return nullptr;
    m_database = new CDatabase(path, m_cache);
    return m_database.get();
}

std::wstring CVenc::CDatabaseIterator::Name() const
{
    return m_next >= 1 && m_next <= m_entries.size() ? m_entries[m_next - 1].name : std::wstring();
}

std::wstring CVenc::CDatabaseIterator::Path() const
{
    return m_next >= 1 && m_next <= m_entries.size() ? m_entries[m_next - 1].path : std::wstring();
}

} // namespace vpf
