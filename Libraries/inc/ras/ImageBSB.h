// The raster of one KAP image: a text header, then rows of run-length coded
// colour indices found through a row index at the file's end. CImageBSB
// decodes the whole raster into memory once (one byte per pixel, KAP
// indices) and answers the chart writer's pixel questions through the KAP
// to palette map; it also stores the decoded raster as a chart container's
// "IMG" entry and loads it back, so that tile patches can be applied
// without the KAP file.
//
// A KAP file is outside input: every offset, row and run is checked against
// the file before it is used, and the buffer is allocated only after the
// header, the row index and the depth byte have passed.
#pragma once

#include <ras/BsbPaletteBuilder.h>

#include <file/FileMapping.h>
#include <plat/Archive.h>
#include <plat/gdi/Types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ras {

// The bytes of a ".KAP" file, mapped read-only.
class CBsbImageFile {
public:
    // Throws env::CExceptionUser "Unable to open file" when the file cannot
    // be opened (an empty file included).
    explicit CBsbImageFile(const std::wstring& path);

    const uint8_t* GetData() const { return static_cast<const uint8_t*>(m_mapping.GetView()); }
    size_t GetLength() const { return static_cast<size_t>(m_mapping.GetSize()); }

private:
    file::CFileMapping m_mapping;
};

class CImageBSB {
public:
    // The most a decoded buffer may hold: what the "IMG" entry can record.
    static constexpr int64_t kMaxBufferBytes = 0x7FFFFFFF;

    // Decodes the whole raster of the file. largestKapIndex: the largest
    // "RGB" index (a run colour of 0 or above it reads as 2); the map stays
    // the caller's and must outlive the image. A malformed file throws
    // env::CExceptionUser "Unable to read the file correctly" (header
    // records) or "Badly formed KAP file" (index, depth, rows).
    CImageBSB(const CBsbImageFile& image, uint8_t largestKapIndex, const KapPaletteMap& map);
    // The same over bytes in memory, which must stay while the image
    // lives. maxBufferBytes bounds the decoded buffer lower than the
    // store's limit (a larger image is refused like a bad size).
    CImageBSB(const uint8_t* data, size_t length, uint8_t largestKapIndex, const KapPaletteMap& map,
              int64_t maxBufferBytes = kMaxBufferBytes);
    // The length of a KAP's text header: the bytes before its first 0x1A
    // (the whole length without one). Its records are read from there only.
    static size_t HeaderLength(const uint8_t* data, size_t length);

    // The image size the header's "BSB" record gives ("RA", the next
    // record's when the first gives a zero side); false when it gives none.
    static bool ReadSize(const uint8_t* data, size_t headerLength, int32_t& width, int32_t& height);

    // Loads a raster stored by Serialize from an open "IMG" entry.
    CImageBSB(plat::mfc::CArchiveStream& entry, uint8_t largestKapIndex, const KapPaletteMap& map);
    ~CImageBSB();
    CImageBSB(const CImageBSB&) = delete;
    CImageBSB& operator=(const CImageBSB&) = delete;

    // The masks of a run byte at a colour depth of 1 to 7 bits: colour
    // index = (byte & colourMask) >> shift, run length bits = byte &
    // runMask. Another depth gives all zero and false.
    static bool DepthMasks(int depth, uint8_t& colourMask, int& shift, uint8_t& runMask);

    // Row n of KAP indices into width bytes of out (1 for a row past the
    // height).
    void GetRow(int32_t n, uint8_t* out) const;
    // Decodes the row starting at `start` (its row number first) into width
    // bytes of out: the position of its terminating 0x00, or null when the
    // row was cut at the width. A row that runs past the end of the file
    // throws "Badly formed KAP file". Only for an image decoded from a file.
    const uint8_t* DecodeRow(const uint8_t* start, uint8_t* out) const;
    // The palette index of pixel (x + dx, y + dy): 1 outside the image, 0
    // for a KAP index the map lacks.
    int GetPixel(int32_t x, int32_t y, int32_t dx, int32_t dy) const;
    // GetPixel(x + k step, y, 0, 0) for k below count, into out, through
    // table (the palette index of each KAP index: what the map gives, 0 for
    // an index it lacks; MapTable fills it).
    void GetMappedRow(int32_t x, int32_t y, int32_t step, int32_t count, const uint8_t (&table)[256],
                      uint8_t* out) const;
    void MapTable(uint8_t (&table)[256]) const;
    plat::gdi::Size GetSize() const { return {m_width, m_height}; }
    // Writes a block of KAP indices (w bytes a row, h rows) with its top
    // left corner at (x, y); a 0 byte leaves the pixel. Only the part inside
    // the image is written.
    void PasteBlock(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* bytes);
    // Stores (schema 2: the buffer zipped in 1 MiB chunks) or loads (schema
    // 1 or 2) the decoded raster.
    void Serialize(plat::mfc::CArchive& ar);
    // Starts zipping the chunks a store writes on the free workers of the
    // process's budget, beside what this thread does next (the chart's
    // tiles); the next store takes what they zipped and zips the rest. The
    // buffer must not change until then. Nothing starts when no worker is
    // free. StopZipAhead ends the work (waiting for the chunks begun) and
    // drops what it made.
    void ZipAhead();
    void StopZipAhead();

    // The decoded buffer: rows of GetStride() bytes, the height rounded up
    // to a multiple of 128.
    std::span<const uint8_t> GetBuffer() const { return {m_buffer.data(), m_buffer.size()}; }
    int32_t GetStride() const { return m_stride; }

private:
    // Bytes that a resize leaves unwritten: every byte of the buffer is
    // written once, by the decoder or the padding.
    template <class T>
    struct SUninitialised : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = SUninitialised<U>;
        };
        SUninitialised() = default;
        template <class U>
        SUninitialised(const SUninitialised<U>&) noexcept
        {
        }
        template <class U>
        void construct(U* p) noexcept
        {
            ::new (static_cast<void*>(p)) U;
        }
        template <class U, class... A>
        void construct(U* p, A&&... args)
        {
            ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
        }
    };
    using Buffer = std::vector<uint8_t, SUninitialised<uint8_t>>;

    // DecodeRow's work: the pixels written (the width when cut) and, unless
    // the row was cut and its end is not wanted, the position of its 0x00.
    const uint8_t* DecodeInto(const uint8_t* start, uint8_t* out, int64_t& written, bool wantEnd) const;
    void Open(int64_t maxBufferBytes);
    void DecodeAll();
    // From a run of a row cut at the width to the byte after its 0x00.
    const uint8_t* SkipRow(const uint8_t* at) const;
    const uint8_t* SkipRowNumber(const uint8_t* at) const;

    // Chunk chunk of the buffer zipped into zipped (Serialize's bytes).
    void ZipChunk(int32_t chunk, std::vector<uint8_t>& zipped) const;

    struct SZipAhead;
    std::unique_ptr<SZipAhead> m_zipAhead;
    const uint8_t* m_data = nullptr;
    size_t m_length = 0;
    uint32_t m_rowsPerEntry = 0;
    uint32_t m_indexOffset = 0;
    int m_depth = 0;
    uint8_t m_colourMask = 0;
    int m_shift = 0;
    uint8_t m_runMask = 0;
    uint8_t m_largestKapIndex;
    const KapPaletteMap* m_map;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_stride = 0;
    Buffer m_buffer;
};

} // namespace ras
