/*
 * Opens a VPF table held whole in memory and finds the bytes of its records and fields.
 * ParseHeader reads the column definitions and sets m_first, the start of the records; while that
 * is null no record is indexed. IndexRecords then settles how rows are found: by a fixed record
 * length, by the entries of an index file, or by walking the records once and noting where each
 * begins. RecordOffset and LocateField hide that choice from the value readers. Rows and columns
 * count from 1, offsets from the start of the file. Column definitions and m_index point into the
 * images, which must therefore outlive them.
 */
#include <vpf/Table.h>

#include "VpfBytes.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>

#include <env/Exception.h>
#include <plat/Text.h>

namespace vpf {

namespace {

// Where the next byte equal to c lies in [from, end), or end.
const uint8_t* TableFind(const uint8_t* from, const uint8_t* end, uint8_t c)
{
    // The guard keeps a start at or past end from turning into a huge unsigned length for memchr.
    const void* hit = from < end ? std::memchr(from, c, static_cast<size_t>(end - from)) : nullptr;
    return hit ? static_cast<const uint8_t*>(hit) : end;
}

std::wstring TableText(const uint8_t* from, const uint8_t* to)
{
    return plat::text::FromAnsi(std::string_view(reinterpret_cast<const char*>(from), static_cast<size_t>(to - from)));
}

// Row numbers are int32_t, so the record walk and the fixed-length row count both stop at this
// many.
constexpr int32_t kTableMaxRows = std::numeric_limits<int32_t>::max();

} // namespace

// ---- column definitions ----

std::string CTable::CColumn::Name() const
{
    // For the definition "id=I,1,P,Row Identifier" the name is "id". A definition without '=' is
    // all name.
    const char* eq = static_cast<const char*>(std::memchr(m_text, '=', static_cast<size_t>(m_length)));
    return std::string(m_text, eq ? static_cast<size_t>(eq - m_text) : static_cast<size_t>(m_length));
}

// The letter after '=' is looked up once and kept in m_type, where 0 means not looked up yet.
char CTable::CColumn::Type() const
{
    if (m_type == 0) {
        const char* eq = static_cast<const char*>(std::memchr(m_text, '=', static_cast<size_t>(m_length)));
        // The definition is followed by its ':' in the image, so the
        // character after it can always be read.
        m_type = eq ? eq[1] : m_text[m_length];
        // A zero byte in the type's place would look like "not looked up yet", so it is kept as
        // ':', which ElementWidth treats like any unknown letter.
        if (m_type == 0)
            m_type = ':';
    }
    return m_type;
}

// Parts are split at commas and counted from 0, the first still holding the name: in "id=I,1,P,Row
// Identifier" part 0 is "id=I", part 1 is "1" and part 3 is "Row Identifier". A part that is not
// there gives an empty string.
std::string CTable::CColumn::Subfield(int n) const
{
    const char* p = m_text;
    const char* end = m_text + m_length;
    for (int i = 0; i < n; ++i) {
        p = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(end - p)));
        if (!p)
            return std::string();
        ++p;
    }
    const char* stop = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(end - p)));
    return std::string(p, stop ? stop : end);
}

// A lone "-" in a definition means that nothing is given, so it reads the same as a missing part.
std::wstring CTable::CColumn::Field(int n) const
{
    const std::string text = Subfield(n);
    return text == "-" ? std::wstring() : plat::text::FromAnsi(text);
}

// Reads an optional sign and the leading digits and ignores what follows, so "12x" gives 12. Text
// without a digit at its start, such as "*", gives no value rather than 0.
std::optional<int64_t> CTable::CColumn::ParseCount(const std::string& text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return std::nullopt;
    int64_t value = 0;
    // Capping after each digit keeps value at or below 2147483647, so the next multiplication by
    // 10 cannot overflow 64 bits however many digits there are.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), std::numeric_limits<int32_t>::max());
    return negative ? -value : value;
}

bool CTable::CColumn::IsVariableCount() const
{
    const std::string count = Subfield(1);
    return !count.empty() && count[0] == '*';
}

int64_t CTable::CColumn::FixedCount() const
{
    const std::optional<int64_t> count = ParseCount(Subfield(1));
    // A count that cannot be read means one element, while a negative one means none.
    return count ? std::max<int64_t>(*count, 0) : 1;
}

// Bytes of one element. For K this is just the leading type byte, as the rest depends on the
// stored value; Locate replaces it with TripletWidth.
int CTable::CColumn::ElementWidth() const
{
    switch (Type()) {
    case 'F': case 'I': return 4;
    case 'R': case 'C': return 8;
    case 'S': return 2;
    case 'B': return 16;
    case 'Z': return 12;
    case 'Y': return 24;
    case 'D': return 20;
    case 'X': return 0;
    default: return 1;   // T, L, N, M, K's type byte and unknown letters
    }
}

// The top three bit pairs of the type byte give the widths of the three parts, coded 0 to 3 for 0,
// 1, 2 or 4 bytes; the lowest pair is ignored. For 0x90 (10 01 00 00) that is 1 + 2 + 1 + 0 = 4
// bytes.
int CTable::CColumn::TripletWidth(uint8_t typeByte)
{
    static constexpr int kSizes[4] = {0, 1, 2, 4};
    return 1 + kSizes[(typeByte >> 6) & 3] + kSizes[(typeByte >> 4) & 3] + kSizes[(typeByte >> 2) & 3];
}

// Bytes the field takes in every record, or -1 when the record itself decides. "T,10" gives 10 and
// "R,1" gives 8, while "T,*" and any K column give -1. The value -2 marks a size not worked out
// yet.
int64_t CTable::CColumn::FixedSize() const
{
    if (m_fixedSize == -2) {
        if (Type() == 'X')
            m_fixedSize = 0;
        else if (IsVariableCount() || Type() == 'K')
            m_fixedSize = -1;
        else
            m_fixedSize = FixedCount() * ElementWidth();
    }
    return m_fixedSize;
}

// Finds where the elements of a field begin and how many bytes they claim, reading just the stored
// count and a triplet's type byte. A true result does not mean that the elements fit: length may
// reach past end, and callers must compare it with the room left before reading.
bool CTable::CColumn::Locate(const uint8_t* field, const uint8_t* end, SLocated& out) const
{
    const uint8_t* data = field;
    int64_t count = 0;
    if (IsVariableCount()) {
        // Testing field > end first keeps the subtraction meaningful for a field that starts
        // beyond the data.
        if (field > end || end - field < 4)
            return false;
        count = bytes::ReadInt32(field);
        if (count < 0)
            return false;
        // A variable field stores its element count in four bytes, and the elements follow it.
        data = field + 4;
    } else {
        count = FixedCount();
    }
    int64_t width = ElementWidth();
    if (Type() == 'X') {
        width = 0;
    } else if (Type() == 'K' && count > 0) {
        // The width of a triplet comes from its first byte, so that byte has to lie inside the
        // data before it is read.
        if (data >= end)
            return false;
        width = TripletWidth(*data);
    }
    out.data = data;
    // The product is taken in 64 bits, so a large count from the file gives a large length and not
    // a wrapped one.
    out.length = count * width;
    // A field with a fixed count is handed on as a single element whose length covers the whole
    // field: "T,10" gives length 10 and count 1.
    out.count = static_cast<int32_t>(IsVariableCount() ? count : 1);
    return true;
}

// Whole size of the field including its stored count, or -1 when it cannot be located. "T,*" with
// a stored count of 5 takes 4 + 5 = 9 bytes. The result may exceed what is left of the file, which
// the callers check.
int64_t CTable::CColumn::FieldSize(const uint8_t* field, const uint8_t* end) const
{
    const int64_t fixed = FixedSize();
    if (fixed >= 0)
        return fixed;
    SLocated located;
    if (!Locate(field, end, located))
        return -1;
    return (located.data - field) + located.length;
}

// ---- the table ----

CTable::CTable(const std::wstring& path, CCache* cache)
{
    Open(path, cache);
}

CTable::CTable(CCache::ImagePtr table, CCache::ImagePtr index) : m_image(std::move(table))
{
    // An empty image stands in for a null one, so the rest of the class can use m_image without a
    // test.
    if (!m_image)
        m_image = std::make_shared<CCache::CFileImage>();
    m_start = m_image->Data();
    m_end = m_start + m_image->Size();
    ParseHeader();
    // Must be taken before index is moved from in the call below.
    const bool indexFileExists = index != nullptr;
    if (m_first)
        IndexRecords(std::move(index), indexFileExists);
}

void CTable::Open(const std::wstring& path, CCache* cache)
{
    m_image = cache ? cache->GetFileImage(path) : CCache::CFileImage::Read(path);
    m_start = m_image->Data();
    m_end = m_start + m_image->Size();
    ParseHeader();
    if (m_image->IsEmpty() && !path.empty()) {
        // A missing table is normal (not every folder has every table); one
        // that is there but gives no bytes is not.
        std::error_code ec;
        if (std::filesystem::is_regular_file(ResolvePathCase(plat::text::ToUtf8(path)), ec))
            m_problem = L"the file is empty or cannot be read; read as empty";
    }
    // m_first is set only for a header that was accepted and has bytes after it, so a rejected or
    // empty table never looks for its index. The path must not be empty because OpenIndex replaces
    // its last character.
    if (m_first && !path.empty())
        OpenIndex(path, cache);
    // Without a cache the problem is still kept and can be read through Problem().
    if (cache && !m_problem.empty())
        cache->ReportProblem(L"table " + path, L"VPF table " + path + L": " + m_problem);
}

void CTable::OpenIndex(const std::wstring& path, CCache* cache)
{
    // The index file: the path with its last character replaced, 'Z' for a
    // feature class schema table ("fcs"), else 'X'.
    std::wstring indexPath = path;
    const std::wstring tail = plat::text::ToUpper(path.size() >= 3 ? path.substr(path.size() - 3) : path);
    // "lib/edg" looks for "lib/edX" and "lib/fcs" for "lib/fcZ".
    indexPath.back() = tail == L"FCS" ? L'Z' : L'X';
    std::error_code ec;
    const bool exists = std::filesystem::is_regular_file(ResolvePathCase(plat::text::ToUtf8(indexPath)), ec);
    CCache::ImagePtr index;
    if (exists)
        index = cache ? cache->GetFileImage(indexPath) : CCache::CFileImage::Read(indexPath);
    // Whether the file exists is passed on its own because an index file that gives no bytes still
    // counts as present and rules out the fixed record length.
    IndexRecords(std::move(index), exists);
}

void CTable::ParseHeader()
{
    const uint64_t size = m_image->Size();
    if (size == 0)
        return;
    // The size test comes first so that bytes 4 and 5 can be read. A valid start is a four-byte
    // length, then 'L' or 'M', then ';'.
    if (size < 6 || m_start[5] != ';' || (m_start[4] != 'L' && m_start[4] != 'M')) {
        m_problem = L"not a VPF table (no byte order mark and ';' after the header length); read as empty";
        return;
    }
    const int32_t length = bytes::ReadInt32(m_start);
    // The length counts from after its own four bytes, so a length of 96 puts the first record at
    // offset 100. The unsigned 64-bit sum keeps a negative length from pointing before the file;
    // it becomes a very large offset instead.
    const uint64_t recordsAt = 4 + uint64_t(uint32_t(length));
    // A header that fills the file exactly is a table without records.
    if (recordsAt == size)
        return;
    if (recordsAt > size) {
        m_problem = L"the header length " + std::to_wstring(length) + L" runs past the end of the file (" +
                    std::to_wstring(size) + L" bytes); read as empty";
        return;
    }
    // The header ends with the ';' that closes its column definitions; a
    // length that ends it elsewhere would shift every record.
    if (length < 2 || m_start[recordsAt - 1] != ';') {
        m_problem = L"the header length " + std::to_wstring(length) +
                    L" does not end the header at its closing ';'; read as empty";
        return;
    }
    m_first = m_start + recordsAt;

    const uint8_t* p = m_start + 6;
    const uint8_t* semi = TableFind(p, m_end, ';');
    if (semi != m_end)
        m_description = TableText(p, semi);
    p = semi == m_end ? m_end : semi + 1;
    semi = TableFind(p, m_end, ';');
    if (semi != m_end) {
        m_narrative = TableText(p, semi);
        // As in the column definitions, "-" stands for no text.
        if (m_narrative == L"-")
            m_narrative.clear();
    }
    p = semi == m_end ? m_end : semi + 1;

    // Each definition ends with ':' and the list with ';', so a ';' where a definition would begin
    // ends the loop.
    while (p < m_first && *p != ';') {
        const uint8_t* colon = TableFind(p, m_end, ':');
        if (colon == m_end)
            break;   // a definition without its ':' is not one
        // The column refers to the image's own bytes instead of a copy, and Type relies on the ':'
        // that follows them there.
        m_columns.emplace_back(reinterpret_cast<const char*>(p), static_cast<int32_t>(colon - p));
        p = colon + 1;
    }
}

void CTable::IndexRecords(CCache::ImagePtr index, bool indexFileExists)
{
    // With no index file, a table whose columns all have a fixed size needs no stored offsets.
    // Columns of 4, 10 and 2 bytes leave 4, 14 and 16 in m_columnOffsets, the end of each column,
    // and make a record of 16 bytes.
    if (!indexFileExists) {
        int64_t total = 0;
        for (const CColumn& column : m_columns) {
            const int64_t size = column.FixedSize();
            if (size < 0) {
                total = 0;
                break;
            }
            total += size;
            m_columnOffsets.push_back(total);
        }
        // A total of zero comes from a variable column, from no columns or from columns without
        // bytes, and must not reach the divisions below.
        if (total > 0 && total <= std::numeric_limits<int32_t>::max()) {
            m_recordLength = static_cast<int32_t>(total);
            m_rowCount = static_cast<int32_t>(std::min<int64_t>((m_end - m_first) / total, kTableMaxRows));
            if (const int64_t rest = (m_end - m_first) % total)
                m_problem = L"the last " + std::to_wstring(rest) + L" bytes are less than a record of " +
                            std::to_wstring(total) + L" bytes; the " + std::to_wstring(m_rowCount) +
                            L" whole records are read";
            return;
        }
        // The offsets gathered before a variable column was met belong to no fixed layout.
        m_columnOffsets.clear();
    }
    // Kept even if UseIndexFile refuses it: an index image without m_index is how CheckWhole tells
    // that the index does not fit. It also keeps the bytes alive that m_index points to.
    m_indexImage = std::move(index);
    if (m_indexImage && UseIndexFile(m_indexImage))
        return;
    WalkRecords();
}

// Checks every entry before it sets any member, so a refused index leaves the table ready for
// WalkRecords. The file has eight leading bytes that begin with the entry count, then eight bytes
// for each row: offset and length.
bool CTable::UseIndexFile(const CCache::ImagePtr& index)
{
    const uint64_t size = index->Size();
    if (size < 8)
        return false;
    const int32_t count = bytes::ReadInt32(index->Data());
    // Counted in 64 bits so that a large count cannot wrap. Three entries need 8 + 24 = 32 bytes.
    if (count < 0 || 8 + 8 * uint64_t(count) > size)
        return false;
    const int64_t lowest = m_first - m_start;
    const int64_t fileSize = m_end - m_start;
    const uint8_t* entries = index->Data() + 8;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t offset = bytes::ReadInt32(entries + 8 * int64_t(i));
        // The length serves this check alone; later reads take just the offset and measure the
        // fields themselves.
        const int64_t length = bytes::ReadInt32(entries + 8 * int64_t(i) + 4);
        // A record the file does not hold whole is no row: the walk then
        // finds the rows that are.
        if (offset < lowest || offset >= fileSize || length < 0 || length > fileSize - offset)
            return false;
    }
    m_index = entries;
    m_rowCount = count;
    return true;
}

void CTable::WalkRecords()
{
    // A record is a row only when all of its fields lie inside the file.
    const int64_t size = m_end - m_start;
    int64_t pos = m_first - m_start;
    while (pos < size && static_cast<int64_t>(m_memoryIndex.size()) < kTableMaxRows) {
        const int64_t recordStart = pos;
        bool complete = true;
        for (const CColumn& column : m_columns) {
            const int64_t field = column.FieldSize(m_start + pos, m_end);
            if (field < 0 || field > size - pos) {
                complete = false;
                break;
            }
            pos += field;
        }
        // A record of no bytes would leave pos where it was and repeat forever, so it ends the
        // walk just as an incomplete one does.
        if (!complete || pos == recordStart) {
            m_problem = L"the record after row " + std::to_wstring(m_memoryIndex.size()) + L" at offset " +
                        std::to_wstring(recordStart) + L" runs past the end of the file (" + std::to_wstring(size) +
                        L" bytes); the rows before it are read";
            pos = recordStart;
            break;
        }
        m_memoryIndex.push_back(recordStart);
    }
    m_rowCount = static_cast<int32_t>(m_memoryIndex.size());
}

std::string CTable::ColumnName(int column) const
{
    return column >= 1 && column <= ColumnCount() ? Column(column).Name() : std::string();
}

std::wstring CTable::ColumnDescription(int column) const
{
    return column >= 1 && column <= ColumnCount() ? Column(column).Field(3) : std::wstring();
}

bool CTable::FindColumn(int& column, const std::string& name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const std::string definition = m_columns[i].Definition();
        // The '=' must follow the name at once, so "id" does not match "id2=I,1". Case matters,
        // the first match wins, and column is left alone when nothing matches.
        if (definition.size() > name.size() && definition.compare(0, name.size(), name) == 0 &&
            definition[name.size()] == '=') {
            column = static_cast<int>(i + 1);
            return true;
        }
    }
    return false;
}

int CTable::ColumnIndex(const std::string& name) const
{
    const auto cached = m_columnCache.find(name);
    if (cached != m_columnCache.end())
        return cached->second;
    int column = 0;
    if (!FindColumn(column, name))
        column = 0;
    // Misses are stored as 0, so an absent column is searched for just once. This writes to the
    // table even though the method is const.
    m_columnCache.emplace(name, column);
    return column;
}

// Gives -1 for a row outside 1 to m_rowCount. With a record length of 16 and the first record at
// 100, row 3 is at 100 + 2 * 16 = 132.
int64_t CTable::RecordOffset(int32_t row) const
{
    if (row < 1 || row > m_rowCount)
        return -1;
    if (m_recordLength > 0)
        return (m_first - m_start) + int64_t(row - 1) * m_recordLength;
    if (m_index)
        return bytes::ReadInt32(m_index + 8 * int64_t(row - 1));
    return m_memoryIndex[static_cast<size_t>(row - 1)];
}

const uint8_t* CTable::LocateField(int32_t row, int column) const
{
    const int64_t record = RecordOffset(row);
    if (record < 0 || column < 1 || column > ColumnCount())
        return nullptr;
    // m_columnOffsets holds column ends, so column 3 starts at the end of column 2, which is entry
    // 1.
    if (m_recordLength > 0)
        return m_start + record + (column == 1 ? 0 : m_columnOffsets[static_cast<size_t>(column - 2)]);
    const int64_t size = m_end - m_start;
    int64_t pos = record;
    for (int c = 1; c < column; ++c) {
        const int64_t field = Column(c).FieldSize(m_start + pos, m_end);
        // Keeps pos within the file after each step. The result can still equal m_end, which
        // ValueField sorts out.
        if (field < 0 || field > size - pos)
            return nullptr;
        pos += field;
    }
    return m_start + pos;
}

namespace {

// Reads one field as its type gives it; a field the reader finds
// contradicting itself raises.
void ReadFieldOfType(const CTable& table, int32_t row, int column)
{
    switch (table.Column(column).Type()) {
    case 'I':
    case 'S': {
        int32_t value = 0;
        table.GetValue(value, row, column);
        break;
    }
    case 'F':
    case 'R': {
        double value = 0;
        table.GetValue(value, row, column);
        break;
    }
    case 'B':
    case 'C':
    case 'Y':
    case 'Z': {
        SCoordinateString value;
        table.GetValue(value, row, column);
        break;
    }
    case 'K': {
        STripletId value;
        table.GetValue(value, row, column);
        break;
    }
    case 'D': {
        pvc::CDateTime value;
        table.GetValue(value, row, column);
        break;
    }
    case 'X':
        break;
    default: {
        std::wstring value;
        table.GetValue(value, row, column);
        break;
    }
    }
}

} // namespace

// Returns the first fault found as text, or an empty string. The table is opened without a cache,
// so its problem comes back to the caller and is not reported elsewhere.
std::wstring CTable::CheckWhole(const std::wstring& path)
{
    const CTable table(path, nullptr);
    if (!table.Problem().empty())
        return table.Problem();
    // Opening a missing file leaves no problem text, so the empty image has to be tested
    // separately.
    if (table.m_image->IsEmpty())
        return L"the file is missing, empty or cannot be read";
    // A header that fills the file is a table without records.
    if (table.m_first == nullptr)
        return std::wstring();
    if (table.m_columns.empty())
        return L"the header defines no columns";
    if (table.m_indexImage && table.m_index == nullptr)
        return L"its index file does not fit the table";
    // The walk from the header's end must meet every record where the
    // index puts it, and end at the end of the file.
    const int64_t size = table.m_end - table.m_start;
    int64_t pos = table.m_first ? table.m_first - table.m_start : size;
    int32_t row = 0;
    while (pos < size) {
        ++row;
        // Tested before RecordOffset is asked, which would give -1 for such a row.
        if (row > table.m_rowCount)
            return L"the records go on past the " + std::to_wstring(table.m_rowCount) + L" rows the table gives";
        if (table.RecordOffset(row) != pos)
            return L"row " + std::to_wstring(row) + L" is indexed at offset " +
                   std::to_wstring(table.RecordOffset(row)) + L" but its record starts at " + std::to_wstring(pos);
        const int64_t start = pos;
        for (const CColumn& column : table.m_columns) {
            const int64_t field = column.FieldSize(table.m_start + pos, table.m_end);
            if (field < 0 || field > size - pos)
                return L"the record of row " + std::to_wstring(row) + L" runs past the end of the file";
            pos += field;
        }
        // Without this a record of no bytes would keep the loop from ever moving on.
        if (pos == start)
            return L"the record of row " + std::to_wstring(row) + L" is empty";
    }
    if (row != table.m_rowCount)
        return L"the table gives " + std::to_wstring(table.m_rowCount) + L" rows but holds " +
               std::to_wstring(row) + L" records";
    const int idColumn = table.ColumnIndex("id");
    const char idType = idColumn != 0 ? table.Column(idColumn).Type() : 0;
    for (row = 1; row <= table.m_rowCount; ++row) {
        for (int column = 1; column <= table.ColumnCount(); ++column) {
            // The layout is known to be sound here, but a value can still contradict itself, for
            // instance a coordinate field with an invalid element count. The readers raise for
            // that, and the exception becomes the answer.
            try {
                ReadFieldOfType(table, row, column);
            } catch (const env::CExceptionBase& e) {
                return L"row " + std::to_wstring(row) + L", column " +
                       plat::text::FromUtf8(table.ColumnName(column)) + L": " + e.GetProblem();
            }
        }
        if (idType == 'I' || idType == 'S') {
            int32_t id = 0;
            // Ids must equal the row number, counted from 1; a null id is let through.
            if (table.GetValue(id, row, idColumn) == VR_Present && id != row)
                return L"row " + std::to_wstring(row) + L" has the id " + std::to_wstring(id);
        }
    }
    return std::wstring();
}

} // namespace vpf
