#include <s57/records/FileRecord.h>

#include <s57/records/ByteSink.h>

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

// The number in decimal, zero-padded to at least `width` digits, at `out`;
// returns the end.
char* PutFileRecordNumber(char* out, uint64_t value, int width)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    const size_t count = static_cast<size_t>(result.ptr - digits);
    if (width > 0 && static_cast<size_t>(width) > count)
        out = std::fill_n(out, static_cast<size_t>(width) - count, '0');
    return std::copy_n(digits, count, out);
}

// Records up to this size are written in one piece from the stack.
constexpr size_t kFileRecordStackBytes = 4096;

} // namespace

// Sizes of a record's leader and directory, from its fields.
struct CFileRecord::SFileRecordLayout {
    int sizeOfFieldLength = 0;
    int sizeOfFieldPosition = 0;
    size_t fieldCount = 0;
    uint64_t fieldBytes = 0;

    SFileRecordLayout(const FieldList& fields, int minSizeOfFieldLength,
                      int minSizeOfFieldPosition)
    {
        uint64_t largestPosition = 1, largestSize = 1;
        for (const auto& f : fields) {
            if (!f)
                continue;
            largestPosition = std::max(largestPosition, fieldBytes);
            largestSize = std::max<uint64_t>(largestSize, f->GetSize());
            fieldBytes += f->GetSize();
            ++fieldCount;
        }
        sizeOfFieldPosition = std::max(minSizeOfFieldPosition, FileRecordDigits(largestPosition));
        sizeOfFieldLength = std::max(minSizeOfFieldLength, FileRecordDigits(largestSize));
    }
    size_t EntrySize() const { return size_t(4 + sizeOfFieldLength + sizeOfFieldPosition); }
    // Leader, directory and its terminator.
    uint64_t BaseAddress() const { return 24 + 1 + fieldCount * uint64_t(EntrySize()); }
};

CFileRecord::CFileRecord(std::unique_ptr<CFileField> first, int minSizeOfFieldLength, int minSizeOfFieldPosition)
    : m_minSizeOfFieldLength(minSizeOfFieldLength), m_minSizeOfFieldPosition(minSizeOfFieldPosition)
{
    // Room for the fields of an ordinary vector or feature record.
    m_fields.reserve(8);
    m_fields.push_back(std::move(first));
}

void CFileRecord::AddField(std::unique_ptr<CFileField> field) { m_fields.push_back(std::move(field)); }

namespace {
// Whether the field has the tag whose code (SFieldDefinition::TagCode) is given.
bool FileFieldHasTag(const CFileField& field, std::string_view tag, uint64_t code)
{
    return code != SFieldDefinition::kNoTagCode ? field.GetDefinition().tagCode == code : field.GetTag() == tag;
}
} // namespace

CFileField* CFileRecord::FindField(std::string_view tag) const
{
    const uint64_t code = SFieldDefinition::TagCode(tag);
    for (const auto& f : m_fields)
        if (f && FileFieldHasTag(*f, tag, code))
            return f.get();
    return nullptr;
}

void CFileRecord::RemoveField(std::string_view tag)
{
    const uint64_t code = SFieldDefinition::TagCode(tag);
    for (auto& f : m_fields)
        if (f && FileFieldHasTag(*f, tag, code)) {
            f.reset();
            return;
        }
}

void CFileRecord::CopyFrom(const CFileRecord& other)
{
    FieldList copies;
    for (const auto& f : other.m_fields)
        if (f)
            copies.push_back(std::make_unique<CFileField>(*f));
    m_fields = std::move(copies);
}

size_t CFileRecord::GetWrittenSize() const
{
    const SFileRecordLayout layout(m_fields, m_minSizeOfFieldLength, m_minSizeOfFieldPosition);
    return static_cast<size_t>(layout.BaseAddress() + layout.fieldBytes);
}

char* CFileRecord::PutHead(char* out, const SFileRecordLayout& layout) const
{
    const uint64_t base = layout.BaseAddress();
    const uint64_t length = base + layout.fieldBytes;
    // A value of more than five digits is written as 0: readers then measure
    // the record from its directory.
    const auto five = [](uint64_t v) { return v > 99999 ? uint64_t(0) : v; };
    char leader[48];
    char* at = PutFileRecordNumber(leader, five(length), 5);
    at = std::copy_n(" D     ", 7, at);
    at = PutFileRecordNumber(at, five(base), 5);
    at = std::copy_n("   ", 3, at);
    at = PutFileRecordNumber(at, uint64_t(layout.sizeOfFieldLength), 0);
    at = PutFileRecordNumber(at, uint64_t(layout.sizeOfFieldPosition), 0);
    at = std::copy_n("04", 2, at);
    // The leader is 24 characters whatever the numbers.
    std::fill(at, leader + sizeof leader, ' ');
    at = std::copy_n(leader, 24, out);
    uint64_t position = 0;
    for (const auto& f : m_fields) {
        if (!f)
            continue;
        const std::string& tag = f->GetTag();
        const size_t tagLength = std::min<size_t>(tag.size(), 4);
        at = std::copy_n(tag.data(), tagLength, at);
        at = std::fill_n(at, 4 - tagLength, ' ');
        at = PutFileRecordNumber(at, f->GetSize(), layout.sizeOfFieldLength);
        at = PutFileRecordNumber(at, position, layout.sizeOfFieldPosition);
        position += f->GetSize();
    }
    *at++ = '\x1e';
    return at;
}

size_t CFileRecord::WriteTo(uint8_t* out) const
{
    const SFileRecordLayout layout(m_fields, m_minSizeOfFieldLength, m_minSizeOfFieldPosition);
    char* at = PutHead(reinterpret_cast<char*>(out), layout);
    for (const auto& f : m_fields)
        if (f)
            at = std::copy_n(reinterpret_cast<const char*>(f->GetData()), f->GetSize(), at);
    return static_cast<size_t>(reinterpret_cast<uint8_t*>(at) - out);
}

void CFileRecord::Write(CByteSink& sink) const
{
    const SFileRecordLayout layout(m_fields, m_minSizeOfFieldLength, m_minSizeOfFieldPosition);
    const uint64_t base = layout.BaseAddress();
    const uint64_t length = base + layout.fieldBytes;
    // An ordinary record is put together on the stack and written in one
    // piece; a larger one writes its leader and directory, then each field.
    if (length <= kFileRecordStackBytes) {
        uint8_t stackRecord[kFileRecordStackBytes];
        sink.Write(stackRecord, WriteTo(stackRecord));
        return;
    }
    std::string head(static_cast<size_t>(base), '\0');
    const char* end = PutHead(head.data(), layout);
    sink.Write(head.data(), static_cast<size_t>(end - head.data()));
    for (const auto& f : m_fields)
        if (f)
            f->Write(sink);
}

} // namespace s57
