#include <s57/records/FileStore.h>
#include <plat/KeptObjects.h>

#include <mutex>
#include <vector>

namespace s57 {

namespace {

// Every allocation's header: its block, or none for room from the heap.
// Records, fields and their lists and bytes need no more than eight-byte
// alignment, which the header and the rounding of every room keep.
struct SFileStoreHeader {
    void* block;
};
constexpr size_t kFileStoreAlign = 8;
static_assert(sizeof(SFileStoreHeader) == kFileStoreAlign);

// Room larger than this goes to the heap even while a store is current.
constexpr size_t kFileStoreLargest = CFileStore::kBlockBytes / 8;

// While a store fills a block, its count holds this much more than the
// allocations made in it, so that frees meanwhile never bring it to zero.
constexpr size_t kFileStoreHold = size_t(1) << 48;

// Blocks kept for the next stores once freed, at most this many (16 MB, a
// large cell's records): fresh pages cost far more to touch first than
// pages already written, and a base file is read again and again.
constexpr size_t kFileStoreKeptBlocks = 256;

// Never destroyed, so that a block freed at exit still finds it.
struct SFileStoreKept {
    std::mutex mutex;
    std::vector<void*> blocks;
    SFileStoreKept() { blocks.reserve(kFileStoreKeptBlocks); }
};

SFileStoreKept& FileStoreKept()
{
    static SFileStoreKept* const kept = plat::module::KeepForRun(new SFileStoreKept);
    return *kept;
}

thread_local CFileStore* t_currentFileStore = nullptr;

} // namespace

struct CFileStore::SBlock {
    std::atomic<size_t> live;
};

namespace {

void* NewFileStoreBlock()
{
    SFileStoreKept& kept = FileStoreKept();
    {
        const std::lock_guard<std::mutex> lock(kept.mutex);
        if (!kept.blocks.empty()) {
            void* block = kept.blocks.back();
            kept.blocks.pop_back();
            return block;
        }
    }
    return ::operator new(CFileStore::kBlockBytes);
}

void DropFileStoreBlock(void* block) noexcept
{
    SFileStoreKept& kept = FileStoreKept();
    {
        const std::lock_guard<std::mutex> lock(kept.mutex);
        if (kept.blocks.size() < kFileStoreKeptBlocks) {
            kept.blocks.push_back(block);
            return;
        }
    }
    ::operator delete(block);
}

} // namespace

CFileStore::~CFileStore() { LetGo(); }

CFileStore::CScope::CScope(CFileStore& store) : m_previous(t_currentFileStore) { t_currentFileStore = &store; }

CFileStore::CScope::~CScope() { t_currentFileStore = m_previous; }

void* CFileStore::Allocate(size_t bytes)
{
    CFileStore* store = t_currentFileStore;
    if (store && bytes <= kFileStoreLargest)
        return store->AllocateHere(bytes);
    if (bytes > SIZE_MAX - sizeof(SFileStoreHeader))
        throw std::bad_alloc();
    auto* header = static_cast<SFileStoreHeader*>(::operator new(sizeof(SFileStoreHeader) + bytes));
    header->block = nullptr;
    return header + 1;
}

void* CFileStore::AllocateHere(size_t bytes)
{
    const size_t room = sizeof(SFileStoreHeader) + (bytes + kFileStoreAlign - 1) / kFileStoreAlign * kFileStoreAlign;
    if (!m_block || m_used + room > kBlockBytes) {
        auto* block = new (NewFileStoreBlock()) SBlock{kFileStoreHold};
        LetGo();
        m_block = block;
        m_used = sizeof(SBlock); // the block's own count first
        m_objects = 0;
    }
    auto* header = reinterpret_cast<SFileStoreHeader*>(reinterpret_cast<unsigned char*>(m_block) + m_used);
    header->block = m_block;
    m_used += room;
    ++m_objects;
    return header + 1;
}

void CFileStore::Free(void* room) noexcept
{
    if (!room)
        return;
    SFileStoreHeader* header = static_cast<SFileStoreHeader*>(room) - 1;
    auto* block = static_cast<SBlock*>(header->block);
    if (!block) {
        ::operator delete(header);
        return;
    }
    if (block->live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~SBlock();
        DropFileStoreBlock(block);
    }
}

void CFileStore::LetGo() noexcept
{
    SBlock* block = m_block;
    if (!block)
        return;
    m_block = nullptr;
    // From hold plus allocations less frees to what is still allocated.
    if (block->live.fetch_sub(kFileStoreHold - m_objects, std::memory_order_acq_rel) == kFileStoreHold - m_objects) {
        block->~SBlock();
        DropFileStoreBlock(block);
    }
}

} // namespace s57
