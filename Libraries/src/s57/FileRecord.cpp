#include <s57/FileRecord.h>

#include <s57/ByteSink.h>

#include <algorithm>
#include <cstdio>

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
} // namespace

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
    char leader[64];
    std::snprintf(leader, sizeof leader, "%05llu D     %05llu   %d%d04", static_cast<unsigned long long>(five(length)),
                  static_cast<unsigned long long>(five(base)), m_sizeOfFieldLength, m_sizeOfFieldPosition);
    m_leader.assign(leader, 24);
}

std::string CFileRecord::CLayout::DirectoryBytes() const
{
    std::string dir;
    char buf[64];
    for (const SEntry& e : m_entries) {
        std::string tag = e.tag;
        tag.resize(4, ' ');
        std::snprintf(buf, sizeof buf, "%0*zu%0*zu", m_sizeOfFieldLength, e.fieldSize, m_sizeOfFieldPosition,
                      e.position);
        dir += tag;
        dir += buf;
    }
    dir += '\x1e';
    return dir;
}

CFileRecord::CFileRecord(std::unique_ptr<CFileField> first, int minSizeOfFieldLength, int minSizeOfFieldPosition)
    : m_layout(minSizeOfFieldLength, minSizeOfFieldPosition)
{
    m_fields.push_back(std::move(first));
}

void CFileRecord::AddField(std::unique_ptr<CFileField> field) { m_fields.push_back(std::move(field)); }

CFileField* CFileRecord::FindField(const std::string& tag) const
{
    for (const auto& f : m_fields)
        if (f && f->GetTag() == tag)
            return f.get();
    return nullptr;
}

void CFileRecord::RemoveField(const std::string& tag)
{
    for (auto& f : m_fields)
        if (f && f->GetTag() == tag) {
            f.reset();
            return;
        }
}

void CFileRecord::CopyFrom(const CFileRecord& other)
{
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
    std::string head = m_layout.GetLeader() + m_layout.DirectoryBytes();
    sink.Write(head.data(), head.size());
    for (const CFileField* f : fields)
        f->Write(sink);
}

} // namespace s57
