// The file-image cache of a VENC: every VPF table, table index and thematic
// index file is read whole into memory once and served from there while it
// stays among the recently used images. A ticker trims the cache once a
// second, least recently used first and at most 20 images a tick, while the
// images held reach a share (1 / divisor) of the machine's physical memory.
// Images are shared: a table keeps reading an image the cache has dropped.
// The cache lives on one thread (the VENC's); it has no locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include <winx/Ticker.h>

namespace qvx {
class CLogger;
}

namespace vpf {

class CCache {
public:
    // One block of bytes the size of its file.
    class CBuffer {
    public:
        explicit CBuffer(uint64_t size);
        uint8_t* Data() { return m_bytes.get(); }

    private:
        std::unique_ptr<uint8_t[]> m_bytes;
    };

    // The whole contents of one file, or nothing (size 0, no buffer).
    class CFileImage {
    public:
        CFileImage() = default;
        // Reads the whole file without the cache. A missing or unreadable
        // file, a short read, or a file of 4 GiB or more (which cannot be read
        // in one request) gives an empty image; only running out of memory
        // is raised. The path's components are matched without regard to
        // case where the exact name is absent (ResolvePathCase).
        static std::shared_ptr<const CFileImage> Read(const std::wstring& path);
        // An image holding a copy of the given bytes (tests, fuzzing).
        static std::shared_ptr<const CFileImage> FromBytes(const void* bytes, size_t size);

        const uint8_t* Data() const { return m_data; }
        uint64_t Size() const { return m_size; }
        bool IsEmpty() const { return m_size == 0; }

    private:
        const uint8_t* m_data = nullptr;
        std::shared_ptr<CBuffer> m_buffer;
        uint64_t m_size = 0;
    };
    using ImagePtr = std::shared_ptr<const CFileImage>;

    // The physical memory the budget is taken from, in bytes; tests give
    // their own. The default is winx::CMemoryStatus(1) (capped at 2 x 10^12).
    using TotalPhysicalSource = uint64_t (*)();

    explicit CCache(uint64_t divisor, TotalPhysicalSource totalPhysical = nullptr);
    ~CCache();
    CCache(const CCache&) = delete;
    CCache& operator=(const CCache&) = delete;

    // The image of the file at path (never null, possibly empty). The key is
    // the path exactly as given: two spellings of one file are two entries.
    ImagePtr GetFileImage(const std::wstring& path);

    // One tick: evicts up to 20 least recently used images while the total
    // is at or above the budget; stops the ticker when the cache is empty.
    void Trim();
    // Lets go of every image at once (a table still reading one keeps it)
    // and stops the ticker: the next look-up of any path reads the file
    // again. The VENC does this when its contents change.
    void Clear();
    void OnTik(winx::TickerIndex<1>) { Trim(); }

    uint64_t TotalBytes() const { return m_total; }
    size_t EntryCount() const { return m_mru.size(); }
    // The cached paths, most recently used first.
    std::list<std::wstring> PathsByUse() const;
    bool IsTickerRunning() const { return m_ticker.IsRunning(); }
    uint64_t Budget() const;

    // Damaged data met by the readers of this cache's files (an unusable
    // table, a cut last record, a feature whose records cannot be read):
    // each problem is reported once, by its key, as one line to the
    // technical log (destination 2) of the logger the caller gives, or of a
    // logger with only the process-wide destinations when none is given.
    // The count tells a caller afterwards whether anything was met. Not
    // cleared with the images: a table reopened after a change that is
    // still damaged is not reported again.
    static constexpr int kProblemLogDestination = 2;
    void SetProblemLogger(qvx::CLogger* logger) { m_problemLogger = logger; }
    void ReportProblem(const std::wstring& key, const std::wstring& text);
    size_t ProblemCount() const { return m_problems.size(); }

private:
    using Entry = std::pair<std::wstring, ImagePtr>;
    std::list<Entry> m_mru;
    std::map<std::wstring, std::list<Entry>::iterator> m_map;
    winx::CTicker<1, CCache> m_ticker{this};
    uint64_t m_total = 0;
    uint64_t m_divisor;
    TotalPhysicalSource m_totalPhysical;
    qvx::CLogger* m_problemLogger = nullptr;
    std::set<std::wstring> m_problems;
};

// The path of an existing file or folder that the UTF-8 path names when
// each component that does not exist as spelt is matched without regard to
// case, as Windows file names are (VPF media are upper case while tables
// name their files in lower case). The path unchanged when it exists as
// spelt or when some component matches nothing.
std::string ResolvePathCase(const std::string& path);

} // namespace vpf
