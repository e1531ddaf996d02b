#include <ras/ImageBSB.h>

#include <ras/BsbRecordReader.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <mfcx/ArchiveSchema.h>
#include <plat/MfcException.h>
#include <plat/Thread.h>
#include <qvx/Unzipper.h>
#include <qvx/Zipper.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace ras {

namespace {

constexpr const wchar_t* kImageBsbSource = L"ImageBSB";
constexpr int kImageBsbLineOst = 58;
constexpr int kImageBsbLineSize = 75;
constexpr int kImageBsbLineIndex = 94;
constexpr int kImageBsbLineDepth = 112;
constexpr int kImageBsbLineRow = 160;

constexpr const wchar_t* kImageBsbUnreadable = L"Unable to read the file correctly";
constexpr const wchar_t* kImageBsbBadlyFormed = L"Badly formed KAP file";

constexpr int32_t kImageBsbSchemaOldest = 1;
constexpr int32_t kImageBsbSchemaCurrent = 2;
constexpr int64_t kImageBsbChunk = 1048576;
// A zipped chunk is a little larger than its bytes at worst.
constexpr int32_t kImageBsbMaxZippedChunk = 2 * 1048576;
// Slices zipped ahead of their writing: bounds the zipped bytes held at once.
constexpr int32_t kImageBsbZipBatch = 32;
// Slices zipped beside the chart's tiles, before the store asks (at most
// 256 MiB of the buffer: the zipped bytes are held until it does).
constexpr int32_t kImageBsbZipAheadChunks = 256;
constexpr int64_t kImageBsbAlign = 128;

// Colour mask, shift and run mask of each depth 1 to 7.
struct SKapDepthMasks {
    uint8_t colour;
    int shift;
    uint8_t run;
};
constexpr SKapDepthMasks kKapDepthMasks[8] = {
    {0, 0, 0}, {0x40, 6, 0x3F}, {0x60, 5, 0x1F}, {0x70, 4, 0x0F}, {0x78, 3, 0x07}, {0x7C, 2, 0x03}, {0x7E, 1, 0x01},
    {0x7F, 0, 0x00}};

uint32_t KapBigEndian32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           static_cast<uint32_t>(p[3]);
}

int64_t KapRoundUp(int64_t value)
{
    return (value + kImageBsbAlign - 1) / kImageBsbAlign * kImageBsbAlign;
}

// Hints for a large buffer about to be written whole: back it with huge
// pages (transparent huge pages in madvise mode), then make its pages
// present in one call, a few faults instead of one per 4 KiB. A kernel
// without either refuses and the pages fault as usual.
void KapLargePagesPresent(void* begin, size_t bytes)
{
    const auto advise = [&](uintptr_t page, int advice) {
        const uintptr_t from = (reinterpret_cast<uintptr_t>(begin) + page - 1) & ~(page - 1);
        const uintptr_t to = (reinterpret_cast<uintptr_t>(begin) + bytes) & ~(page - 1);
        if (to > from)
            madvise(reinterpret_cast<void*>(from), to - from, advice);
    };
#ifdef MADV_HUGEPAGE
    advise(uintptr_t{2} << 20, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    const long page = sysconf(_SC_PAGESIZE);
    advise(page > 0 ? static_cast<uintptr_t>(page) : uintptr_t{4096}, MADV_POPULATE_WRITE);
#endif
    (void)advise;
}

[[noreturn]] void KapBadlyFormed(const wchar_t* detail, int line)
{
    throw env::CExceptionUser(kImageBsbBadlyFormed, detail, kImageBsbSource, line);
}

[[noreturn]] void KapArchiveFault(plat::mfc::CArchive& ar)
{
    throw plat::mfc::CArchiveException(plat::mfc::CArchiveException::genericException, ar.GetFile().GetFilePath());
}

} // namespace

CBsbImageFile::CBsbImageFile(const std::wstring& path) : m_mapping(path, false, 0, false) {}

CImageBSB::CImageBSB(const CBsbImageFile& image, uint8_t largestKapIndex, const KapPaletteMap& map)
    : CImageBSB(image.GetData(), image.GetLength(), largestKapIndex, map)
{
}

CImageBSB::CImageBSB(const uint8_t* data, size_t length, uint8_t largestKapIndex, const KapPaletteMap& map,
                     int64_t maxBufferBytes)
    : m_data(data), m_length(data != nullptr ? length : 0), m_largestKapIndex(largestKapIndex), m_map(&map)
{
    Open(std::min(maxBufferBytes, kMaxBufferBytes));
    DecodeAll();
}

CImageBSB::CImageBSB(plat::mfc::CArchiveStream& entry, uint8_t largestKapIndex, const KapPaletteMap& map)
    : m_largestKapIndex(largestKapIndex), m_map(&map)
{
    plat::mfc::CArchive ar(entry, plat::mfc::CArchive::load, 4096);
    Serialize(ar);
    ar.Close();
}

size_t CImageBSB::HeaderLength(const uint8_t* data, size_t length)
{
    const void* sub = data != nullptr && length > 0 ? std::memchr(data, 0x1A, length) : nullptr;
    return sub != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(sub) - data) : length;
}

void CImageBSB::Open(int64_t maxBufferBytes)
{
    // Records before the header's 0x1A byte only: the raster after it is
    // no text.
    const size_t headerLength = HeaderLength(m_data, m_length);

    CBsbRecordReader ost(m_data, headerLength, L"OST", 3);
    // Rows per index entry: 0 would leave every row without its entry.
    if (!ost.FindNext() || !ost.ReadUnsigned(m_rowsPerEntry, L"") || m_rowsPerEntry == 0)
        throw env::CExceptionUser(kImageBsbUnreadable, L"'OST' (offset values)", kImageBsbSource, kImageBsbLineOst);

    int32_t width = 0;
    int32_t height = 0;
    const bool sized = ReadSize(m_data, headerLength, width, height);
    const int64_t stride = KapRoundUp(width);
    const int64_t paddedRows = KapRoundUp(height);
    if (!sized || width <= 0 || height <= 0 || stride * paddedRows > maxBufferBytes)
        throw env::CExceptionUser(kImageBsbUnreadable, L"'BSB' (general parameters)", kImageBsbSource,
                                  kImageBsbLineSize);
    // Every row takes at least its row number and its closing 0x00: a
    // header claiming more rows than the file holds is refused before the
    // buffer is allocated.
    if (uint64_t(height) * 2 > m_length - headerLength)
        throw env::CExceptionUser(kImageBsbBadlyFormed,
                                  L"The file is too short for the " + std::to_wstring(height) + L" rows its header gives",
                                  kImageBsbSource, kImageBsbLineSize);
    m_width = width;
    m_height = height;
    m_stride = static_cast<int32_t>(stride);

    if (m_length < 4)
        KapBadlyFormed(L"First strip offset goes beyond length of file", kImageBsbLineIndex);
    m_indexOffset = KapBigEndian32(m_data + m_length - 4);
    if (uint64_t(m_indexOffset) + 4 > m_length)
        KapBadlyFormed(L"First strip offset goes beyond length of file", kImageBsbLineIndex);
    const uint64_t groups = (uint64_t(m_height) + m_rowsPerEntry - 1) / m_rowsPerEntry;
    if (uint64_t(m_indexOffset) + 4 * groups > m_length)
        KapBadlyFormed(L"The row index has no entry for every group of rows", kImageBsbLineIndex);
    for (uint64_t g = 0; g < groups; ++g) {
        const uint32_t offset = KapBigEndian32(m_data + m_indexOffset + 4 * g);
        if (offset >= m_length)
            KapBadlyFormed(L"A row offset goes beyond length of file", kImageBsbLineIndex);
    }

    const uint32_t first = KapBigEndian32(m_data + m_indexOffset);
    if (first == 0)
        KapBadlyFormed(L"The colour depth byte lies outside the file", kImageBsbLineDepth);
    m_depth = m_data[first - 1];
    if (m_depth < 1 || m_depth > 7)
        KapBadlyFormed(L"The colour depth is not between 1 and 7", kImageBsbLineDepth);
    DepthMasks(m_depth, m_colourMask, m_shift, m_runMask);
}

bool CImageBSB::ReadSize(const uint8_t* data, size_t headerLength, int32_t& width, int32_t& height)
{
    CBsbRecordReader bsb(data, headerLength, L"BSB", 3);
    bool sized = bsb.FindNext() && bsb.ReadIntPair(width, height, L"RA");
    if (sized && (width == 0 || height == 0) && bsb.FindNext())
        sized = bsb.ReadIntPair(width, height, L"RA");
    return sized;
}

bool CImageBSB::DepthMasks(int depth, uint8_t& colourMask, int& shift, uint8_t& runMask)
{
    const SKapDepthMasks& masks = kKapDepthMasks[depth >= 1 && depth <= 7 ? depth : 0];
    colourMask = masks.colour;
    shift = masks.shift;
    runMask = masks.run;
    return depth >= 1 && depth <= 7;
}

void CImageBSB::DecodeAll()
{
    const size_t stride = static_cast<size_t>(m_stride);
    const size_t size = stride * static_cast<size_t>(KapRoundUp(m_height));
    // Tens of megabytes: large pages where the system gives them, made
    // present in one call rather than faulted one by one.
    m_buffer.reserve(size);
    KapLargePagesPresent(m_buffer.data(), size);
    m_buffer.resize(size);
    const int64_t groups = (int64_t(m_height) + m_rowsPerEntry - 1) / m_rowsPerEntry;
    for (int64_t g = 0; g < groups; ++g) {
        const uint8_t* at = m_data + KapBigEndian32(m_data + m_indexOffset + 4 * g);
        const int64_t firstRow = g * m_rowsPerEntry;
        const int64_t lastRow = std::min<int64_t>(m_height, firstRow + m_rowsPerEntry);
        for (int64_t row = firstRow; row < lastRow; ++row) {
            uint8_t* out = m_buffer.data() + static_cast<size_t>(row) * stride;
            int64_t written = 0;
            // The next row of the group starts after this row's 0x00, which
            // a row cut at the width has further on.
            const bool more = row + 1 < lastRow;
            const uint8_t* end = DecodeInto(at, out, written, more);
            std::memset(out + written, 1, stride - static_cast<size_t>(written));
            if (more)
                at = end + 1;
        }
    }
    const size_t decoded = stride * static_cast<size_t>(m_height);
    std::memset(m_buffer.data() + decoded, 1, size - decoded);
}

const uint8_t* CImageBSB::SkipRowNumber(const uint8_t* at) const
{
    const uint8_t* const end = m_data + m_length;
    if (m_data == nullptr || at < m_data || at >= end)
        KapBadlyFormed(L"A row offset goes beyond length of file", kImageBsbLineRow);
    while (at < end && (*at & 0x80) != 0)
        ++at;
    if (at >= end)
        KapBadlyFormed(L"A row runs past the end of the file", kImageBsbLineRow);
    return at + 1;
}

const uint8_t* CImageBSB::DecodeRow(const uint8_t* start, uint8_t* out) const
{
    int64_t written = 0;
    return DecodeInto(start, out, written, false);
}

const uint8_t* CImageBSB::DecodeInto(const uint8_t* start, uint8_t* out, int64_t& written, bool wantEnd) const
{
    const uint8_t* const end = m_data + m_length;
    const uint8_t* at = SkipRowNumber(start);
    const uint8_t colourMask = m_colourMask;
    const uint8_t runMask = m_runMask;
    const int shift = m_shift;
    const unsigned largest = m_largestKapIndex;
    const uint64_t width = static_cast<uint64_t>(m_width);
    uint64_t x = 0;
    for (;;) {
        if (at >= end)
            KapBadlyFormed(L"A row runs past the end of the file", kImageBsbLineRow);
        uint8_t byte = *at++;
        if (byte == 0) {
            written = static_cast<int64_t>(x);
            return at - 1;
        }
        unsigned colour = static_cast<unsigned>(byte & colourMask) >> shift;
        if (colour == 0 || colour > largest)
            colour = 2;
        uint64_t length = byte & runMask;
        while ((byte & 0x80) != 0) {
            if (at >= end)
                KapBadlyFormed(L"A row runs past the end of the file", kImageBsbLineRow);
            byte = *at++;
            // Past the width the exact length no longer matters: it stays
            // bounded, whatever the number of length bytes.
            length = std::min<uint64_t>(length * 128 + (byte & 0x7F), width);
        }
        if (x + length + 1 > width) {
            std::memset(out + x, static_cast<int>(colour), static_cast<size_t>(width - x));
            written = m_width;
            return wantEnd ? SkipRow(at) - 1 : nullptr;
        }
        uint8_t* to = out + x;
        x += length + 1;
        // Most runs are short: a loop costs less than a call then.
        if (length < 16)
            for (uint64_t i = 0; i <= length; ++i)
                to[i] = static_cast<uint8_t>(colour);
        else
            std::memset(to, static_cast<int>(colour), static_cast<size_t>(length + 1));
    }
}

const uint8_t* CImageBSB::SkipRow(const uint8_t* at) const
{
    const uint8_t* const end = m_data + m_length;
    for (;;) {
        if (at >= end)
            KapBadlyFormed(L"A row runs past the end of the file", kImageBsbLineRow);
        uint8_t byte = *at++;
        if (byte == 0)
            return at;
        while ((byte & 0x80) != 0) {
            if (at >= end)
                KapBadlyFormed(L"A row runs past the end of the file", kImageBsbLineRow);
            byte = *at++;
        }
    }
}

void CImageBSB::GetRow(int32_t n, uint8_t* out) const
{
    if (n < 0 || n >= m_height) {
        std::memset(out, 1, static_cast<size_t>(m_width));
        return;
    }
    std::memcpy(out, m_buffer.data() + static_cast<size_t>(n) * static_cast<size_t>(m_stride),
                static_cast<size_t>(m_width));
}

int CImageBSB::GetPixel(int32_t x, int32_t y, int32_t dx, int32_t dy) const
{
    const int64_t px = int64_t(x) + dx;
    const int64_t py = int64_t(y) + dy;
    if (px < 0 || py < 0 || px >= m_width || py >= m_height)
        return 1;
    const uint8_t index = m_buffer[static_cast<size_t>(py * m_stride + px)];
    const auto found = m_map->find(index);
    return found != m_map->end() ? found->second : 0;
}

void CImageBSB::MapTable(uint8_t (&table)[256]) const
{
    for (int i = 0; i < 256; ++i) {
        const auto found = m_map->find(static_cast<uint8_t>(i));
        table[i] = found != m_map->end() ? found->second : 0;
    }
}

void CImageBSB::GetMappedRow(int32_t x, int32_t y, int32_t step, int32_t count, const uint8_t (&table)[256],
                             uint8_t* out) const
{
    if (y < 0 || y >= m_height) {
        std::memset(out, 1, static_cast<size_t>(std::max(count, 0)));
        return;
    }
    const uint8_t* row = m_buffer.data() + static_cast<size_t>(y) * static_cast<size_t>(m_stride);
    if (step == 1 && x >= 0 && int64_t(x) + count <= m_width) {
        row += x;
        for (int32_t k = 0; k < count; ++k)
            out[k] = table[row[k]];
        return;
    }
    int64_t px = x;
    for (int32_t k = 0; k < count; ++k, px += step)
        out[k] = px >= 0 && px < m_width ? table[row[px]] : 1;
}

void CImageBSB::PasteBlock(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* bytes)
{
    if (w <= 0 || h <= 0)
        return;
    StopZipAhead();
    const int64_t left = std::max<int64_t>(0, x);
    const int64_t right = std::min<int64_t>(m_width, int64_t(x) + w);
    const int64_t top = std::max<int64_t>(0, y);
    const int64_t bottom = std::min<int64_t>(m_height, int64_t(y) + h);
    for (int64_t row = top; row < bottom; ++row) {
        const uint8_t* in = bytes + (row - y) * w;
        uint8_t* out = m_buffer.data() + row * m_stride;
        for (int64_t column = left; column < right; ++column)
            if (in[column - x] != 0)
                out[column] = in[column - x];
    }
}

// The chunks zipped beside the caller's work: each worker of the group
// takes the next chunk not taken until none is left or it is stopped.
struct CImageBSB::SZipAhead {
    explicit SZipAhead(int32_t count) : chunks(count), zipped(size_t(count)), done(size_t(count)) {}
    ~SZipAhead()
    {
        stop = true;
        group.reset();
    }
    // Zips chunks until none is left; a chunk that fails is left undone (the
    // store zips it again on its own thread, where the failure is thrown).
    void Take(const CImageBSB& image)
    {
        env::CContextTrail& trail = env::ThreadContextTrail();
        for (int32_t i = next++; i < chunks && !stop; i = next++) {
            const size_t trailLength = trail.size();
            try {
                image.ZipChunk(i, zipped[size_t(i)]);
                done[size_t(i)] = 1;
            } catch (...) {
                trail.resize(std::min(trail.size(), trailLength));
            }
        }
    }
    const int32_t chunks;
    std::vector<std::vector<uint8_t>> zipped;
    std::vector<char> done;  // each written by the thread that took the chunk
    std::atomic<int32_t> next{0};
    std::atomic<bool> stop{false};
    std::unique_ptr<plat::thread::CWorkerReservation> workers;
    std::unique_ptr<plat::thread::CWorkerGroup> group;  // last: joined first
};

CImageBSB::~CImageBSB()
{
    // Before the buffer goes: the workers read it.
    StopZipAhead();
}

void CImageBSB::ZipChunk(int32_t chunk, std::vector<uint8_t>& zipped) const
{
    const int64_t size = static_cast<int64_t>(m_buffer.size());
    const int64_t at = int64_t(chunk) * kImageBsbChunk;
    CZipper zipper;
    zipper.AddNamedBlock(m_buffer.data() + at, static_cast<uint32_t>(std::min(kImageBsbChunk, size - at)), L"");
    zipper.WriteToMemory(zipped);
}

void CImageBSB::ZipAhead()
{
    StopZipAhead();
    const int64_t size = static_cast<int64_t>(m_buffer.size());
    const int32_t chunks =
        static_cast<int32_t>(std::min<int64_t>((size + kImageBsbChunk - 1) / kImageBsbChunk, kImageBsbZipAheadChunks));
    if (chunks < 2)
        return;
    auto ahead = std::make_unique<SZipAhead>(chunks);
    ahead->workers = std::make_unique<plat::thread::CWorkerReservation>(
        std::min<unsigned>(plat::thread::WorkerThreadCount() - 1, static_cast<unsigned>(chunks)));
    if (ahead->workers->Count() == 0)
        return;
    SZipAhead* raw = ahead.get();
    ahead->group = std::make_unique<plat::thread::CWorkerGroup>([raw, this] { raw->Take(*this); });
    ahead->group->Start(ahead->workers->Count());
    m_zipAhead = std::move(ahead);
}

void CImageBSB::StopZipAhead()
{
    m_zipAhead.reset();
}

void CImageBSB::Serialize(plat::mfc::CArchive& ar)
{
    const mfcx::CArchiveSchema schema(ar, kImageBsbSchemaOldest, kImageBsbSchemaCurrent);
    if (ar.IsStoring()) {
        const int64_t size = static_cast<int64_t>(m_buffer.size());
        const int32_t chunks = static_cast<int32_t>((size + kImageBsbChunk - 1) / kImageBsbChunk);
        ar << m_width << m_height << m_stride << static_cast<int32_t>(size) << chunks;
        // Deflate is nearly all of a large chart's install: the slices are
        // zipped on the worker budget (the first ones beside the chart's
        // tiles, ZipAhead), the rest a batch at a time, and written in
        // order. A slice a worker could not zip is zipped again here, so a
        // failure is thrown with this thread's steps, as by one thread.
        const auto zip = [&](int32_t chunk, std::vector<uint8_t>& zipped) { ZipChunk(chunk, zipped); };
        int32_t written = 0;
        if (const std::unique_ptr<SZipAhead> ahead = std::move(m_zipAhead)) {
            // This thread takes what no worker has begun, then waits.
            ahead->Take(*this);
            ahead->group->Join();
            ahead->workers.reset();
            for (; written < ahead->chunks; ++written) {
                std::vector<uint8_t>& bytes = ahead->zipped[size_t(written)];
                if (!ahead->done[size_t(written)])
                    zip(written, bytes);
                ar << static_cast<int32_t>(bytes.size());
                ar.Write(bytes.data(), bytes.size());
                std::vector<uint8_t>().swap(bytes);
            }
        }
        std::vector<std::vector<uint8_t>> zipped(static_cast<size_t>(std::min(chunks - written, kImageBsbZipBatch)));
        std::vector<char> zippedAhead(zipped.size());
        for (int32_t first = written; first < chunks; first += kImageBsbZipBatch) {
            const int32_t count = std::min(kImageBsbZipBatch, chunks - first);
            plat::thread::RunOnWorkers(static_cast<size_t>(count), count > 1, [&](size_t i) {
                env::CContextTrail& trail = env::ThreadContextTrail();
                const size_t trailLength = trail.size();
                try {
                    zip(first + static_cast<int32_t>(i), zipped[i]);
                    zippedAhead[i] = 1;
                } catch (...) {
                    trail.resize(std::min(trail.size(), trailLength));
                    zippedAhead[i] = 0;
                }
            });
            for (int32_t i = 0; i < count; ++i) {
                if (!zippedAhead[size_t(i)])
                    zip(first + i, zipped[size_t(i)]);
                ar << static_cast<int32_t>(zipped[size_t(i)].size());
                ar.Write(zipped[size_t(i)].data(), zipped[size_t(i)].size());
            }
        }
        return;
    }

    StopZipAhead();
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    int32_t size = 0;
    ar >> width >> height >> stride >> size;
    // The buffer must hold every row of the image.
    if (width <= 0 || height <= 0 || stride < width || size < 0 || int64_t(stride) * height > size)
        KapArchiveFault(ar);
    Buffer buffer;
    if (schema == 1) {
        // Grown as the bytes arrive: a short entry ends before a large
        // allocation.
        for (int64_t at = 0; at < size; at += kImageBsbChunk) {
            const size_t piece = static_cast<size_t>(std::min<int64_t>(kImageBsbChunk, size - at));
            buffer.resize(buffer.size() + piece);
            ar.ReadExact(buffer.data() + at, piece);
        }
    } else {
        int32_t chunks = 0;
        ar >> chunks;
        if (int64_t(chunks) != (int64_t(size) + kImageBsbChunk - 1) / kImageBsbChunk)
            KapArchiveFault(ar);
        std::vector<uint8_t> zipped;
        std::vector<uint8_t> bytes;
        for (int32_t c = 0; c < chunks; ++c) {
            int32_t zippedLength = 0;
            ar >> zippedLength;
            if (zippedLength <= 0 || zippedLength > kImageBsbMaxZippedChunk)
                KapArchiveFault(ar);
            zipped.resize(static_cast<size_t>(zippedLength));
            ar.ReadExact(zipped.data(), zipped.size());
            const int64_t expected = std::min<int64_t>(kImageBsbChunk, size - int64_t(c) * kImageBsbChunk);
            CUnzipper unzipper(zipped.data(), static_cast<uint32_t>(zipped.size()));
            if (!unzipper.ExtractToMemory(0, bytes, 65535, static_cast<uint64_t>(expected)) ||
                static_cast<int64_t>(bytes.size()) != expected)
                KapArchiveFault(ar);
            buffer.insert(buffer.end(), bytes.begin(), bytes.end());
        }
    }
    m_buffer = std::move(buffer);
    m_width = width;
    m_height = height;
    m_stride = stride;
    m_data = nullptr;
    m_length = 0;
    m_rowsPerEntry = 0;
    m_indexOffset = 0;
    m_depth = 0;
    m_colourMask = m_runMask = 0;
    m_shift = 0;
}

} // namespace ras
