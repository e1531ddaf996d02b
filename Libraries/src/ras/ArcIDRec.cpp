/*
 * Reads the fixed-layout identifier record that starts a chart file and keeps its fields together
 * with the position just past it. The bytes come through one switchable source, which is a plain
 * file, a container entry or a memory buffer, so the parsing code need not know which. Derived
 * readers depend on that end position: they construct this part first and then continue from there
 * in the same data. A record whose end mark is not in its usual place is treated as extended, and
 * the source is scanned forward until a mark turns up.
 */
#include <ras/ArcIDRec.h>

#include <algorithm>
#include <cstring>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/MfcException.h>
#include <plat/Text.h>
#include <plat/LocaleNumberFormat.h>
#include <ras/ArcMultiFile.h>
#include <ras/CodeTables.h>
#include <ras/HcrfFields.h>

#include "FileLayerErrors.h"

namespace ras {

namespace {

constexpr const wchar_t* kArcIDRecSource = L"Arc2IDRec";


} // namespace

// Throws when the source can't be opened, unlike TryOpen. The container branch passes true for
// retry, so a busy container gets several attempts before the error comes out.
CArcIDRec::CSwitchFile::CSwitchFile(const std::wstring& path, bool inContainer) : m_path(path)
{
    if (inContainer) {
        m_entry = std::make_unique<CArcMultiFile>(path, CMultiFile::modeRead | CMultiFile::shareDenyWrite, true);
        return;
    }
    OpenSourceForReading(m_file, path);
}

// The flag, not the emptiness of the buffer, selects memory mode, so an empty buffer is a valid
// source of length 0.
CArcIDRec::CSwitchFile::CSwitchFile(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)), m_inMemory(true) {}

CArcIDRec::CSwitchFile::~CSwitchFile() = default;

// Reports a failed open as a null pointer. The container branch makes a single attempt here, with
// no waiting.
std::unique_ptr<CArcIDRec::CSwitchFile> CArcIDRec::CSwitchFile::TryOpen(const std::wstring& path, bool inContainer)
{
    std::unique_ptr<CSwitchFile> file(new CSwitchFile());
    file->m_path = path;
    if (inContainer) {
        auto entry = std::make_unique<CArcMultiFile>();
        if (!entry->Open(path, CMultiFile::modeRead | CMultiFile::shareDenyWrite))
            return nullptr;
        file->m_entry = std::move(entry);
        return file;
    }
    try {
        file->m_file.Open(plat::text::ToUtf8(file::FindFileCaseBlind(path)), plat::fs::Access::Read,
                          plat::fs::Share::DenyWrite);
    } catch (const plat::fs::CFileError&) {
        return nullptr;
    }
    return file;
}

// Returns fewer bytes than asked for only when the source has no more to give, or when the plain
// file's own read does so. Callers therefore compare the result with the size they need.
size_t CArcIDRec::CSwitchFile::Read(void* buffer, size_t count)
{
    if (m_inMemory) {
        // A position past the end leaves 0 bytes instead of wrapping the unsigned subtraction.
        // With 10 bytes, position 8 and count 5, n is 2.
        const uint64_t left = m_position < m_bytes.size() ? m_bytes.size() - m_position : 0;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count, left));
        if (n)
            std::memcpy(buffer, m_bytes.data() + m_position, n);
        m_position += n;
        return n;
    }
    if (m_entry) {
        size_t got = 0;
        // One entry read may deliver less than requested, so the loop gathers pieces until the
        // count is reached or a read returns 0.
        while (got < count) {
            const size_t n = m_entry->Read(static_cast<uint8_t*>(buffer) + got, count - got);
            if (n == 0)
                break;
            got += n;
        }
        return got;
    }
    try {
        return m_file.Read(buffer, count);
    } catch (const plat::fs::CFileError& e) {
        throw FileLayerException(e, m_path);
    }
}

void CArcIDRec::CSwitchFile::Seek(uint64_t position)
{
    // Any position is accepted in memory, even past the end; Read then returns 0.
    if (m_inMemory) {
        m_position = position;
        return;
    }
    if (m_entry) {
        // An entry never seeks past its end: such a position reads nothing.
        const uint64_t length = m_entry->GetLength();
        m_entry->Seek(static_cast<int64_t>(std::min(position, length)), CMultiFile::begin);
        return;
    }
    try {
        m_file.Seek(static_cast<int64_t>(position), plat::fs::SeekOrigin::Begin);
    } catch (const plat::fs::CFileError& e) {
        throw FileLayerException(e, m_path);
    }
}

uint64_t CArcIDRec::CSwitchFile::GetPosition() const
{
    if (m_inMemory)
        return m_position;
    if (m_entry)
        return m_entry->GetPosition();
    return m_file.Position();
}

uint64_t CArcIDRec::CSwitchFile::GetLength() const
{
    if (m_inMemory)
        return m_bytes.size();
    if (m_entry)
        return m_entry->GetLength();
    return m_file.Size();
}

CArcIDRec::CArcIDRec(const std::wstring& path, bool inContainer)
{
    env::CContextScope scope(L"Opening Chart/File Identifier record", L"HCRF 4.3.2", kArcIDRecSource, 40);
    CSwitchFile file(path, inContainer);
    ReadRecord(file);
}

// Reads from the caller's current position and leaves the file just past the record, so the caller
// can go on with the same open source.
CArcIDRec::CArcIDRec(CSwitchFile& file)
{
    ReadRecord(file);
}

void CArcIDRec::ReadRecord(CSwitchFile& file)
{
    char record[kSize];
    const size_t got = file.Read(record, sizeof record);
    if (got < sizeof record)
        throw env::CExceptionUser(L"Unexpected record format",
                                  plat::locale::FormatIntegerForLocale(static_cast<double>(got)) +
                                      L" != sizeof(hcrf::IdentRec_t)",
                                  kArcIDRecSource, 63);
    // Fields are cut by fixed offsets and are not terminated: 3 characters, then 2 at offset 3, 8
    // at offset 5, dates at 13 and 21, and so on.
    m_recordType = hcrf::ReadTextField(record, 3);
    m_country = hcrf::LookUpCode(kCodeTableCountries, record + 3, 2);
    m_chartNumber = hcrf::ReadTextField(record + 5, 8);
    m_firstDate = hcrf::ReadDateField(record + 13);
    m_secondDate = hcrf::ReadDateField(record + 21);
    m_panelNumber = hcrf::ReadIntField(record + 29, 2);
    // The value is held as an integer in hundredths: a field of 2.50 becomes 250.
    m_version = static_cast<int32_t>(hcrf::ReadRealField(record + 31, 5) * 100.0);
    m_recordCount = hcrf::ReadIntField(record + 36, 2);
    if (!hcrf::IsEOR(record + 45, 3) && !hcrf::ScanPastEOR(file))
        throw env::CExceptionUser(L"Unexpected record format",
                                  L"Extended Chart/File Identifier Record - hcrf::ScanPastEOR() failed",
                                  kArcIDRecSource, 78);
    // Taken after the possible scan, because an extended record ends later than kSize. It is an
    // absolute position in the source.
    m_endPosition = static_cast<uint32_t>(file.GetPosition());
}

} // namespace ras

namespace hcrf {

// On success the file stands directly behind the mark, since the matching bytes were the last ones
// read; ReadRecord relies on this.
bool ScanPastEOR(ras::CArcIDRec::CSwitchFile& file)
{
    const uint64_t position = file.GetPosition();
    // Backs up two bytes because a mark may straddle the current position; from position 48 the
    // first window starts at 46.
    uint64_t at = position >= 2 ? position - 2 : 0;
    const uint64_t length = file.GetLength();
    while (at + kEorSize <= length) {
        char bytes[kEorSize];
        file.Seek(at);
        if (file.Read(bytes, kEorSize) < kEorSize)
            return false;
        if (IsEOR(bytes, kEorSize))
            return true;
        ++at;
    }
    return false;
}

} // namespace hcrf
