/*
 * Keeps a record as an ordered list of owned fields and writes it as a leader, a directory and
 * then the field bytes. Write gathers the fields still present, lets the layout measure them, and
 * sends the head before the data. The directory uses the widths and entries that Prepare stored,
 * so Prepare must run first. Removed fields stay in the list as null slots, which every walk over
 * the list has to skip.
 */
#include <s57/FileRecord.h>

#include <s57/ByteSink.h>

#include <algorithm>
#include <charconv>
#include <string>

namespace s57 {

namespace {
int FileRecordDigits(uint64_t x)
{
    int n = 1;
    while (x >= 10) {
        x /= 10;
        ++n;
    }
    return n;
}
// The number in decimal, zero-padded to at least `width` digits.
void AppendFileRecordNumber(std::string& out, uint64_t value, int width)
{
    // Twenty digits are enough for the largest 64-bit value, so the conversion cannot run out of
    // room.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    const size_t count = static_cast<size_t>(result.ptr - digits);
    // The sign test comes first because a negative width cast to size_t would ask for a huge
    // padding. A number longer than the width is written whole, never cut.
    if (width > 0 && static_cast<size_t>(width) > count)
        out.append(static_cast<size_t>(width) - count, '0');
    out.append(digits, count);
}
} // namespace

// Positions count from the end of the directory, so each is the sum of the sizes before it. With
// minimum widths of 1, fields of 9 and 120 bytes get positions 0 and 9, a length width of 3 and a
// position width of 1; the directory takes 1 + 2 * 8 = 17 bytes, the base is 41 and the record
// length 170.
void CFileRecord::CLayout::Prepare(const std::vector<const CFileField*>& fields)
{
    uint64_t position = 0, largestPosition = 1, largestSize = 1;
    m_entries.clear();
    for (const CFileField* f : fields) {
        largestPosition = std::max(largestPosition, position);
        largestSize = std::max<uint64_t>(largestSize, f->GetSize());
        m_entries.push_back({f->GetTag(), f->GetSize(), static_cast<size_t>(position)});
        position += f->GetSize();
    }
    m_sizeOfFieldPosition = std::max(m_minSizeOfFieldPosition, FileRecordDigits(largestPosition));
    m_sizeOfFieldLength = std::max(m_minSizeOfFieldLength, FileRecordDigits(largestSize));
    const uint64_t directory = 1 + m_entries.size() * uint64_t(4 + m_sizeOfFieldLength + m_sizeOfFieldPosition);
    const uint64_t base = 24 + directory;
    const uint64_t length = base + position;
    // A value of more than five digits is written as 0: readers then measure
    // the record from its directory.
    const auto five = [](uint64_t v) { return v > 99999 ? uint64_t(0) : v; };
    std::string leader;
    leader.reserve(32);
    AppendFileRecordNumber(leader, five(length), 5);
    leader += " D     ";
    AppendFileRecordNumber(leader, five(base), 5);
    leader += "   ";
    leader += std::to_string(m_sizeOfFieldLength);
    leader += std::to_string(m_sizeOfFieldPosition);
    leader += "04";
    m_leader.assign(leader, 0, 24);
}

std::string CFileRecord::CLayout::DirectoryBytes() const
{
    std::string dir;
    AppendDirectoryBytes(dir);
    return dir;
}

void CFileRecord::CLayout::AppendDirectoryBytes(std::string& dir) const
{
    dir.reserve(dir.size() +
                m_entries.size() * size_t(4 + std::max(m_sizeOfFieldLength, 0) + std::max(m_sizeOfFieldPosition, 0)) +
                1);
    for (const SEntry& e : m_entries) {
        const size_t tagStart = dir.size();
        dir.append(e.tag, 0, 4);
        // Shorter tags are filled with blanks to four characters, keeping every entry the same
        // length, as the directory size in Prepare assumes.
        dir.append(4 - (dir.size() - tagStart), ' ');
        AppendFileRecordNumber(dir, e.fieldSize, m_sizeOfFieldLength);
        AppendFileRecordNumber(dir, e.position, m_sizeOfFieldPosition);
    }
    dir += '\x1e';
}

CFileRecord::CFileRecord(std::unique_ptr<CFileField> first, int minSizeOfFieldLength, int minSizeOfFieldPosition)
    : m_layout(minSizeOfFieldLength, minSizeOfFieldPosition)
{
    // Room for the fields of an ordinary vector or feature record.
    m_fields.reserve(8);
    m_fields.push_back(std::move(first));
}

void CFileRecord::AddField(std::unique_ptr<CFileField> field) { m_fields.push_back(std::move(field)); }

CFileField* CFileRecord::FindField(std::string_view tag) const
{
    for (const auto& f : m_fields)
        if (f && f->GetTag() == tag)
            return f.get();
    return nullptr;
}

// Empties the first match only and keeps its slot, so the other fields keep their indexes.
// Pointers from FindField to that field dangle afterwards.
void CFileRecord::RemoveField(std::string_view tag)
{
    for (auto& f : m_fields)
        if (f && f->GetTag() == tag) {
            f.reset();
            return;
        }
}

void CFileRecord::CopyFrom(const CFileRecord& other)
{
    // Copies are complete before the old fields go, so a failed allocation leaves this record
    // unchanged and copying from itself works.
    std::vector<std::unique_ptr<CFileField>> copies;
    for (const auto& f : other.m_fields)
        if (f)
            copies.push_back(std::make_unique<CFileField>(*f));
    m_fields = std::move(copies);
}

void CFileRecord::Write(CByteSink& sink)
{
    std::vector<const CFileField*> fields;
    for (const auto& f : m_fields)
        if (f)
            fields.push_back(f.get());
    m_layout.Prepare(fields);
    std::string head = m_layout.GetLeader();
    m_layout.AppendDirectoryBytes(head);
    sink.Write(head.data(), head.size());
    for (const CFileField* f : fields)
        f->Write(sink);
}

} // namespace s57
