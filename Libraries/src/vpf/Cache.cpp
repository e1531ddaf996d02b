/*
 * Keeps the contents of files in memory and gives up the least recently used ones when their total
 * reaches a share of physical memory. A list holds the entries with the latest used at the front,
 * and a map finds the list position by path; both change together with the running byte total.
 * GetFileImage fills the cache and starts the ticker, while Trim evicts from the back in small
 * steps.
 */
#include <vpf/Cache.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include <plat/File.h>
#include <plat/Text.h>
#include <qvx/Logger.h>
#include <winx/MemoryStatus.h>

namespace vpf {

namespace {

// A file of this size or more cannot be read in one request.
constexpr uint64_t kCacheMaxImageSize = uint64_t(1) << 32;
constexpr int kCacheEvictionsPerTick = 20;
constexpr double kCacheTickSeconds = 1.0;

uint64_t CacheSystemTotalPhysical()
{
    return winx::CMemoryStatus(1).GetTotalPhysical();
}

} // namespace

// The bytes are left uninitialised to save clearing them, so whoever creates a buffer has to fill
// it before sharing it.
CCache::CBuffer::CBuffer(uint64_t size) : m_bytes(std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(size)))
{
}

std::shared_ptr<const CCache::CFileImage> CCache::CFileImage::Read(const std::wstring& path)
{
    auto image = std::make_shared<CFileImage>();
    const std::string resolved = ResolvePathCase(plat::text::ToUtf8(path));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(resolved, ec))
        return image;
    try {
        plat::fs::CFile file(resolved, plat::fs::Access::Read, plat::fs::Share::DenyWrite);
        const uint64_t size = file.Size();
        if (size == 0 || size >= kCacheMaxImageSize)
            return image;
        auto buffer = std::make_shared<CBuffer>(size);
        // The image gets its fields after a complete read, so a short read returns an empty image
        // and no partial data.
        if (file.Read(buffer->Data(), static_cast<size_t>(size)) != size)
            return image;
        image->m_data = buffer->Data();
        image->m_buffer = std::move(buffer);
        image->m_size = size;
    } catch (const plat::fs::CFileError&) {
        // An unreadable file is an empty image, like a missing one.
    } catch (const std::system_error&) {
    }
    return image;
}

std::shared_ptr<const CCache::CFileImage> CCache::CFileImage::FromBytes(const void* bytes, size_t size)
{
    auto image = std::make_shared<CFileImage>();
    if (size == 0)
        return image;
    auto buffer = std::make_shared<CBuffer>(size);
    std::copy_n(static_cast<const uint8_t*>(bytes), size, buffer->Data());
    image->m_data = buffer->Data();
    image->m_buffer = std::move(buffer);
    image->m_size = size;
    return image;
}

// A divisor of 0 becomes 1, because Budget divides by it. The memory source can be passed in;
// without one the system's total is used.
CCache::CCache(uint64_t divisor, TotalPhysicalSource totalPhysical)
    : m_divisor(divisor == 0 ? 1 : divisor), m_totalPhysical(totalPhysical ? totalPhysical : &CacheSystemTotalPhysical)
{
}

CCache::~CCache()
{
    m_ticker.Stop();
    m_map.clear();
    m_mru.clear();
}

void CCache::ReportProblem(const std::wstring& key, const std::wstring& text)
{
    // The key is recorded before logging, so a problem is reported once per key even if writing
    // the log fails.
    if (!m_problems.insert(key).second)
        return;
    static qvx::CLogger processLog;
    try {
        (m_problemLogger ? *m_problemLogger : processLog).Log(kProblemLogDestination, text);
    } catch (...) {
        // A log that cannot be written must not stop the reading it reports on.
    }
}

CCache::ImagePtr CCache::GetFileImage(const std::wstring& path)
{
    ImagePtr image;
    const auto found = m_map.find(path);
    if (found != m_map.end()) {
        // Moving the node by splice keeps its iterator valid, so the map entry needs no update.
        m_mru.splice(m_mru.begin(), m_mru, found->second);
        image = found->second->second;
    } else {
        image = CFileImage::Read(path);
        // Empty images are cached as well, so a missing file is not looked up again until its
        // entry is evicted or cleared.
        m_mru.emplace_front(path, image);
        m_map.emplace(path, m_mru.begin());
        m_total += image->Size();
    }
    if (!m_ticker.IsRunning())
        m_ticker.Start(kCacheTickSeconds);
    return image;
}

uint64_t CCache::Budget() const
{
    // With 8 GiB of memory and a divisor of 4, the budget is 2 GiB.
    return m_totalPhysical() / m_divisor;
}

void CCache::Trim()
{
    const uint64_t budget = Budget();
    for (int i = 0; i < kCacheEvictionsPerTick; ++i) {
        // A total equal to the budget still evicts; the loop stops once it is below, or after 20
        // entries.
        if (m_total < budget || m_mru.empty())
            break;
        // This reference points into the list, so size and key are used before pop_back destroys
        // the entry.
        const Entry& last = m_mru.back();
        m_total -= last.second->Size();
        m_map.erase(last.first);
        m_mru.pop_back();
    }
    if (m_mru.empty())
        m_ticker.Stop();
}

void CCache::Clear()
{
    m_map.clear();
    m_mru.clear();
    m_total = 0;
    m_ticker.Stop();
}

std::list<std::wstring> CCache::PathsByUse() const
{
    std::list<std::wstring> paths;
    for (const Entry& e : m_mru)
        paths.push_back(e.first);
    return paths;
}

// Finds the spelling on disk for a path that differs only in case, one component at a time. If
// "/data/maps" exists, "/data/Maps" resolves to it. The path comes back unchanged when it exists
// as given or when a component has no match.
std::string ResolvePathCase(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (path.empty() || fs::exists(fs::symlink_status(path, ec)))
        return path;
    const fs::path asked(path);
    fs::path current = asked.root_path();
    for (const fs::path& component : asked.relative_path()) {
        const std::string name = component.string();
        if (name.empty())
            continue;
        fs::path exact = current / component;
        if (name == "." || name == ".." || fs::exists(fs::symlink_status(exact, ec))) {
            current = std::move(exact);
            continue;
        }
        // The first match in name order, so the choice never depends on the
        // order the folder lists its entries.
        const std::wstring wanted = plat::text::ToLower(plat::text::FromUtf8(name));
        std::vector<std::string> matches;
        fs::directory_iterator it(current.empty() ? fs::path(".") : current, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const std::string entry = it->path().filename().string();
            if (plat::text::ToLower(plat::text::FromUtf8(entry)) == wanted)
                matches.push_back(entry);
        }
        if (matches.empty())
            return path;
        current /= *std::min_element(matches.begin(), matches.end());
    }
    // A trailing separator (a folder asked for as such) is kept.
    std::string resolved = current.string();
    if (path.back() == '/' && (resolved.empty() || resolved.back() != '/'))
        resolved += '/';
    return resolved;
}

} // namespace vpf
