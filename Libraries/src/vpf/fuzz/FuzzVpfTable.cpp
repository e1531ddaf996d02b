// Fuzz entry point of the VPF table reader. An input that starts with
// "QVPF" and three 32-bit little-endian lengths holds a table, its index file
// and a thematic index, one after the other (lengths cut to what is there);
// any other input (a plain VPF file) is opened as a table without an index
// file, as a table with itself as index file, and as a thematic index. Every
// row is walked, every field located and read through every value accessor
// (the table's errors are expected answers); every directory entry's ids read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <env/Exception.h>
#include <vpf/Cache.h>
#include <vpf/Table.h>
#include <vpf/ThematicIndex.h>

namespace {

volatile uint64_t g_fuzzVpfSink = 0;

// Every accessor on one field; an error of the table is an answer.
template <class T>
uint64_t FuzzVpfRead(const vpf::CTable& table, int32_t row, int column, T&& read)
{
    try {
        return static_cast<uint64_t>(read(table, row, column));
    } catch (const env::CExceptionBase&) {
        return 100;
    }
}

uint64_t FuzzVpfReadValues(const vpf::CTable& table, int32_t row, int column)
{
    uint64_t sum = 0;
    sum += FuzzVpfRead(table, row, column, [](const vpf::CTable& t, int32_t r, int c) {
        std::wstring v;
        const int result = t.GetValue(v, r, c);
        return result + static_cast<int>(v.size());
    });
    sum += FuzzVpfRead(table, row, column, [](const vpf::CTable& t, int32_t r, int c) {
        int32_t v = 0;
        return t.GetValue(v, r, c) + (v & 1);
    });
    sum += FuzzVpfRead(table, row, column, [](const vpf::CTable& t, int32_t r, int c) {
        double v = 0;
        return t.GetValue(v, r, c) + (v > 0);
    });
    sum += FuzzVpfRead(table, row, column, [](const vpf::CTable& t, int32_t r, int c) {
        pvc::CGeoPos v;
        return t.GetValue(v, r, c) + (v.lat & 1);
    });
    sum += FuzzVpfRead(table, row, column, [](const vpf::CTable& t, int32_t r, int c) {
        vpf::SCoordinateString v;
        return t.GetValue(v, r, c) + static_cast<int>(v.inner.size() & 1);
    });
    sum += FuzzVpfRead(table, row, column, [](const vpf::CTable& t, int32_t r, int c) {
        vpf::STripletId v;
        return t.GetValue(v, r, c) + (v.id & 1);
    });
    sum += FuzzVpfRead(table, row, column, [](const vpf::CTable& t, int32_t r, int c) {
        pvc::CDateTime v;
        return t.GetValue(v, r, c) + (v.IsNull() ? 1 : 0);
    });
    sum += FuzzVpfRead(table, row, column, [](const vpf::CTable& t, int32_t r, int c) {
        int16_t s = 0;
        int32_t i = 0;
        float f = 0;
        return t.GetRawValue(s, r, c) + t.GetRawValue(i, r, c) + t.GetRawValue(f, r, c) + (s & 1) + (i & 1);
    });
    return sum;
}

void FuzzVpfWalkTable(const vpf::CTable& table)
{
    uint64_t sum = 0;
    for (int c = 1; c <= table.ColumnCount(); ++c) {
        const vpf::CTable::CColumn& column = table.Column(c);
        sum += column.Name().size() + static_cast<uint8_t>(column.Type()) + column.Field(3).size() +
               column.ValueDescriptionTable().size() + static_cast<uint64_t>(column.FixedSize() + 2);
        sum += static_cast<uint64_t>(table.ColumnIndex(column.Name()));
    }
    for (int32_t row = 1; row <= table.RowCount(); ++row) {
        for (int c = 1; c <= table.ColumnCount(); ++c) {
            const uint8_t* field = table.LocateField(row, c);
            if (!field)
                break;
            vpf::CTable::CColumn::SLocated located;
            if (!table.Column(c).Locate(field, table.End(), located))
                continue;
            // Touch the first and last byte of every field that fits.
            if (located.length > 0 && located.data >= table.FirstRecord() &&
                located.length <= table.End() - located.data)
                sum += located.data[0] + located.data[located.length - 1];
        }
        for (int c = 1; c <= table.ColumnCount(); ++c)
            sum += FuzzVpfReadValues(table, row, c);
    }
    pvc::CGeoRect rect;
    try {
        sum += static_cast<uint64_t>(table.GetBoundingRect(rect, 1));
    } catch (const env::CExceptionBase&) {
    }
    g_fuzzVpfSink = g_fuzzVpfSink + sum;
}

void FuzzVpfWalkIndex(const vpf::CThematicIndex& index)
{
    uint64_t sum = 0;
    for (int32_t e = 0; e < index.EntryCount(); ++e)
        for (int32_t id : index.EntryIds(e))
            sum += static_cast<uint32_t>(id);
    sum += static_cast<uint32_t>(index.FindEntry(1)) + index.FindIds(7).size();
    g_fuzzVpfSink = g_fuzzVpfSink + sum;
}

uint32_t FuzzVpfLength(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Image = vpf::CCache::CFileImage;
    if (size >= 16 && std::memcmp(data, "QVPF", 4) == 0) {
        const uint8_t* p = data + 16;
        size_t left = size - 16;
        vpf::CCache::ImagePtr parts[3];
        for (int i = 0; i < 3; ++i) {
            const size_t n = std::min<size_t>(FuzzVpfLength(data + 4 + 4 * i), left);
            parts[i] = Image::FromBytes(p, n);
            p += n;
            left -= n;
        }
        FuzzVpfWalkTable(vpf::CTable(parts[0], parts[1]));
        FuzzVpfWalkTable(vpf::CTable(parts[0], nullptr));
        FuzzVpfWalkIndex(vpf::CThematicIndex(parts[2]));
        return 0;
    }
    const vpf::CCache::ImagePtr image = Image::FromBytes(data, size);
    FuzzVpfWalkTable(vpf::CTable(image, nullptr));
    FuzzVpfWalkTable(vpf::CTable(image, image));
    FuzzVpfWalkIndex(vpf::CThematicIndex(image));
    return 0;
}
