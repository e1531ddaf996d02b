// A VPF (MIL-STD-2407) table file: a text header describing the columns,
// then binary records. The whole file is one read-only image (from the
// file-image cache, or read directly); the header is parsed once, and
// records and fields are located on demand, through the fixed record
// length, the table's index file (".?x", or ".?z" for a feature class
// schema "fcs"), or an index built in memory by walking the records.
//
// Nothing from the file is trusted: a malformed header gives a table with no
// columns and no rows; an index file is used only when its count fits the
// file and every entry lies among the table's records (otherwise the records
// are indexed in memory); the walk stops at a negative element count or a
// field that runs past the end, the whole records walked so far being the
// rows. A header whose length does not end it at its closing ';' makes the
// table unusable, since its records would be read from the wrong bytes.
// What made a table unusable, or cut its records short, is kept as its
// problem text and reported once through the cache it was opened with.
// Binary numbers are little-endian whatever the byte-order mark says.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pvc/DateTime.h>
#include <pvc/GeoPos.h>
#include <pvc/GeoRect.h>
#include <vpf/Cache.h>
#include <vpf/TableValues.h>

namespace vpf {

class CTable {
public:
    // One column definition: "name=T,count,key,description,vdt,index,narrative".
    class CColumn {
    public:
        // Where one field's elements lie. The length is not checked against
        // the end of the image: that is the reader's check.
        struct SLocated {
            const uint8_t* data = nullptr;
            int64_t length = 0;
            int32_t count = 0;
        };

        CColumn(const char* text, int32_t length) : m_text(text), m_length(length) {}

        // The text before the first '='.
        std::string Name() const;
        // The letter after the first '=' (when there is none, the character
        // just after the definition, which is no known type).
        char Type() const;
        // Subfield n (2 key type, 3 description, 4 value description table,
        // 5 thematic index, 6 narrative table): the text after the n-th ','
        // up to the next one; "-" reads as empty. Windows-1252.
        std::wstring Field(int n) const;
        std::wstring ValueDescriptionTable() const { return Field(4); }
        // The whole definition text, the ':' excluded.
        std::string Definition() const { return std::string(m_text, static_cast<size_t>(m_length)); }

        // True for a count stored in each field ('*').
        bool IsVariableCount() const;
        // The count of a fixed field (an absent count is 1, a negative one 0).
        int64_t FixedCount() const;
        // Bytes of one element of the type (0 for X; K: see Locate).
        int ElementWidth() const;
        // The field size when it is the same in every record (count x width,
        // 0 for X), else -1 (count '*' or type K).
        int64_t FixedSize() const;
        // The field that starts at field: false when its stored count or K
        // type byte lies at or past end, or the stored count is negative.
        bool Locate(const uint8_t* field, const uint8_t* end, SLocated& out) const;
        // The bytes the field occupies in its record, -1 when it cannot be
        // located.
        int64_t FieldSize(const uint8_t* field, const uint8_t* end) const;

        // An optional sign, then decimal digits up to the first non-digit;
        // nothing for an empty subfield or one without digits.
        static std::optional<int64_t> ParseCount(const std::string& text);
        // The width of one K element for its type byte.
        static int TripletWidth(uint8_t typeByte);

        // The readers of one field (field start, end of the table image),
        // each giving a ValueResult. Data that contradicts itself or runs
        // past the image raises env::CExceptionUser (unit "Table").
        int ReadText(std::wstring& out, const uint8_t* field, const uint8_t* end) const;
        int ReadInt(int32_t& out, const uint8_t* field, const uint8_t* end) const;
        int ReadDouble(double& out, const uint8_t* field, const uint8_t* end) const;
        int ReadPosition(pvc::CGeoPos& out, const uint8_t* field, const uint8_t* end) const;
        int ReadCoordinateString(SCoordinateString& out, const uint8_t* field, const uint8_t* end) const;
        int ReadTriplet(STripletId& out, const uint8_t* field, const uint8_t* end) const;
        int ReadDateTime(pvc::CDateTime& out, const uint8_t* field, const uint8_t* end) const;
        // Every coordinate of a B, C, Y or Z field, 2 or 3 numbers each
        // (dimensions out), in the order stored.
        int ReadTuples(std::vector<double>& out, int& dimensions, const uint8_t* field, const uint8_t* end) const;

    private:
        std::string Subfield(int n) const;
        // The element data of a field that must hold need bytes from its
        // start; raises "Field overruns end of data" when they run past end.
        void CheckRoom(const SLocated& located, int64_t need, const uint8_t* end) const;
        int CoordinateWidth() const;
        // The first element of an F, R, I or S field: 6 for an empty field,
        // another type, or an I or S null.
        int ReadFirstNumber(double& out, const uint8_t* field, const uint8_t* end) const;
        // Checks a coordinate field as a whole (count, room, width).
        void CheckCoordinates(const SLocated& located, const uint8_t* end) const;

        const char* m_text;
        int32_t m_length;
        mutable char m_type = 0;
        mutable int64_t m_fixedSize = -2;
    };

    // Opens the table file at path through the cache when one is given, else
    // by reading the file. Never fails: an unusable file is an empty table.
    CTable(const std::wstring& path, CCache* cache);
    // A table over images already in memory; a null index image means that
    // no index file exists (tests, fuzzing).
    CTable(CCache::ImagePtr table, CCache::ImagePtr index);
    CTable(const CTable&) = delete;
    CTable& operator=(const CTable&) = delete;

    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    int32_t RowCount() const { return m_rowCount; }
    const std::wstring& Description() const { return m_description; }
    const std::wstring& NarrativeTable() const { return m_narrative; }
    // 0 when records are found through the record index.
    int32_t RecordLength() const { return m_recordLength; }
    // True when the records are indexed in memory (no usable index file).
    bool IsIndexedInMemory() const { return m_recordLength == 0 && m_index == nullptr; }
    // Why the file gives no usable table, or why records were left out;
    // empty for a sound table and for a missing or empty file.
    const std::wstring& Problem() const { return m_problem; }

    // What an installer asks of a table file before it takes it: empty when
    // the file is a table whose header and records are whole, else why not.
    // Beyond Problem() it refuses a missing or empty file, a header without
    // columns, an index file the table cannot use, records that the walk
    // from the header places elsewhere than the index does, a field that
    // cannot be read, and a row whose "id" is not its number.
    static std::wstring CheckWhole(const std::wstring& path);

    // Column numbers are 1-based.
    const CColumn& Column(int column) const { return m_columns[static_cast<size_t>(column - 1)]; }
    std::string ColumnName(int column) const;
    std::wstring ColumnDescription(int column) const;
    // 1-based number of the column of that name (case-sensitive), 0 when
    // none; misses are cached too.
    int ColumnIndex(const std::string& name) const;
    // The same match without the cache.
    bool FindColumn(int& column, const std::string& name) const;

    // The value of a column (1-based) in a row (1-based): 1 for a column out
    // of range (checked first), 2 for a row out of range, else the result
    // of the column's reader for the output kind. A field that cannot be
    // located inside the records raises "Invalid index has gone past the
    // end of the data".
    int GetValue(std::wstring& out, int32_t row, int column) const;
    int GetValue(int32_t& out, int32_t row, int column) const;
    int GetValue(double& out, int32_t row, int column) const;
    int GetValue(pvc::CGeoPos& out, int32_t row, int column) const;
    int GetValue(SCoordinateString& out, int32_t row, int column) const;
    int GetValue(STripletId& out, int32_t row, int column) const;
    int GetValue(pvc::CDateTime& out, int32_t row, int column) const;
    // The first element's bytes copied unchanged (no type or null check).
    int GetRawValue(int16_t& out, int32_t row, int column) const;
    int GetRawValue(int32_t& out, int32_t row, int column) const;
    int GetRawValue(float& out, int32_t row, int column) const;
    // The row's "xmin", "ymin", "xmax" and "ymax" in degrees: 0 when one of
    // the columns is missing, the first result other than 7, else 7.
    int GetBoundingRect(pvc::CGeoRect& out, int32_t row) const;

    // Offset from the start of the file of a row's record (rows from 1);
    // -1 for a row out of range.
    int64_t RecordOffset(int32_t row) const;
    // The start of a field (row and column in range, not checked here); null
    // when a field before it runs past the end of the image.
    const uint8_t* LocateField(int32_t row, int column) const;

    const uint8_t* Start() const { return m_start; }
    const uint8_t* FirstRecord() const { return m_first; }
    const uint8_t* End() const { return m_end; }

private:
    // The field of (row, column), or null with the result in result.
    const uint8_t* ValueField(int32_t row, int column, int& result) const;
    int RawValue(void* out, size_t size, int32_t row, int column) const;

    void Open(const std::wstring& path, CCache* cache);
    void OpenIndex(const std::wstring& path, CCache* cache);
    void ParseHeader();
    void IndexRecords(CCache::ImagePtr index, bool indexFileExists);
    bool UseIndexFile(const CCache::ImagePtr& index);
    void WalkRecords();

    CCache::ImagePtr m_image;
    CCache::ImagePtr m_indexImage;
    const uint8_t* m_start = nullptr;
    const uint8_t* m_first = nullptr;
    const uint8_t* m_end = nullptr;
    const uint8_t* m_index = nullptr;   // pairs (offset, size) in the index file
    std::vector<CColumn> m_columns;
    std::wstring m_description;
    std::wstring m_narrative;
    std::wstring m_problem;
    int32_t m_recordLength = 0;
    int32_t m_rowCount = 0;
    std::vector<int64_t> m_columnOffsets;
    std::vector<int64_t> m_memoryIndex;   // record offsets
    mutable std::map<std::string, int> m_columnCache;
};

} // namespace vpf
