/*
 * Walks a CD's catalogue in the order of its pointer file. Next reads a pointer record and the
 * catalogue record it leads to into one buffer, and the getters decode their fields from there, so
 * they need a Next that returned true. CountCatalogueEntries moves the same catalogue file, which
 * doesn't disturb Next because it seeks before it reads. Broken data ends the count quietly but
 * makes Next throw.
 */
#include "arcs/ArcCatIterator.h"

#include "arcs/CdFiles.h"

#include <env/Exception.h>
#include <plat/MfcException.h>
#include <ras/CodeTables.h>
#include <ras/HcrfFields.h>

namespace {

const wchar_t* const kArcCatIteratorSource = L"ArcCatIterator";
constexpr int kExtendedRecordLine = 96;

} // namespace

CArcCatIterator::CArcCatIterator(const std::wstring& root)
{
    const std::wstring folder = hcrf::GetName(hcrf::kNameChartCatFolder);
    m_pointers = std::make_unique<ras::CArcIDRec::CSwitchFile>(
        arcs::FindCdFile(root, folder + hcrf::GetName(hcrf::kNameChartPtr)), false);
    m_catalogue = std::make_unique<ras::CArcIDRec::CSwitchFile>(
        arcs::FindCdFile(root, folder + hcrf::GetName(hcrf::kNameChartCat)), false);
}

CArcCatIterator::~CArcCatIterator() = default;

uint64_t CArcCatIterator::GetCount() const
{
    // The division drops an incomplete record at the end, just as Next stops there.
    return m_pointers->GetLength() / kPointerSize;
}

bool CArcCatIterator::PassList(size_t entrySize)
{
    // Holds the longest entry passed over, 17 bytes; a larger entrySize would run past it.
    char entry[17];
    for (;;) {
        const uint64_t at = m_catalogue->GetPosition();
        const size_t got = m_catalogue->Read(entry, entrySize);
        if (got < hcrf::kEorSize)
            return false;
        if (hcrf::IsEOR(entry, got)) {
            // The read may have gone beyond the mark, so the position is set right behind it,
            // where the next list or record starts.
            m_catalogue->Seek(at + hcrf::kEorSize);
            return true;
        }
    }
}

// For Next, where an unclosed list is an error; CountCatalogueEntries calls PassList itself and
// stops instead.
void CArcCatIterator::SkipList(size_t entrySize)
{
    if (!PassList(entrySize))
        throw plat::mfc::CFileException(plat::mfc::CFileException::endOfFile, -1, m_catalogue->GetPath());
}

uint64_t CArcCatIterator::CountCatalogueEntries()
{
    char record[kRecordSize];
    uint64_t count = 0;
    // Counts without the pointer file, one entry behind the other from the start, so the result
    // may differ from GetCount. An entry cut short is not counted.
    m_catalogue->Seek(0);
    for (;;) {
        if (m_catalogue->Read(record, kRecordSize) < kRecordSize)
            return count;
        if (!hcrf::IsEOR(record + 193, hcrf::kEorSize) && !hcrf::ScanPastEOR(*m_catalogue))
            return count;
        if (!PassList(17) || !PassList(9) || !PassList(9))
            return count;
        ++count;
    }
}

const std::wstring& CArcCatIterator::GetPointerFile() const
{
    return m_pointers->GetPath();
}

uint64_t CArcCatIterator::GetPointerFileLength() const
{
    return m_pointers->GetLength();
}

bool CArcCatIterator::Next()
{
    if (m_pointers->Read(m_buffer.data(), kPointerSize) < kPointerSize)
        return false;
    ++m_recordNumber;
    const int32_t offset = hcrf::ReadIntField(m_buffer.data() + 8, 7);
    // A zero or negative offset leads to the start of the file.
    m_catalogue->Seek(offset > 0 ? static_cast<uint64_t>(offset) : 0);
    // The catalogue record goes behind the pointer record, which stays at the front for
    // GetChartName.
    if (m_catalogue->Read(m_buffer.data() + kPointerSize, kRecordSize) < kRecordSize)
        throw plat::mfc::CFileException(plat::mfc::CFileException::endOfFile, -1, m_catalogue->GetPath());
    if (!hcrf::IsEOR(Record() + 193, hcrf::kEorSize) && !hcrf::ScanPastEOR(*m_catalogue))
        throw env::CExceptionUser(L"Unexpected record format", L"Extended CatGenInfo Record - hcrf::ScanPastEOR() failed",
                                  kArcCatIteratorSource, kExtendedRecordLine);
    SkipList(17);
    SkipList(9);
    m_notices.clear();
    char entry[9];
    for (;;) {
        const size_t got = m_catalogue->Read(entry, sizeof entry);
        if (got < hcrf::kEorSize)
            throw plat::mfc::CFileException(plat::mfc::CFileException::endOfFile, -1, m_catalogue->GetPath());
        // No seek back is needed, as the following call seeks to its own offset.
        if (hcrf::IsEOR(entry, got))
            return true;
        // PassList lets a short entry by, but here it would be decoded together with bytes left
        // from the one before.
        if (got < sizeof entry)
            throw plat::mfc::CFileException(plat::mfc::CFileException::endOfFile, -1, m_catalogue->GetPath());
        m_notices.insert(hcrf::ReadNoticeNumberField(entry));
    }
}

std::wstring CArcCatIterator::GetChartName() const
{
    // From the pointer record, not from the catalogue record.
    return hcrf::ReadTextField(m_buffer.data(), 8);
}

std::wstring CArcCatIterator::GetCountry() const
{
    return Record()[0] == ' ' ? std::wstring() : hcrf::LookUpCode(0, Record(), 2);
}

pvc::CDateTime CArcCatIterator::GetIssueDate() const
{
    return hcrf::ReadDateField(Record() + 10);
}

pvc::CDateTime CArcCatIterator::GetLatestCorrectionDate() const
{
    // A blank first character means no correction date, and the result is a null date.
    return Record()[18] == ' ' ? pvc::CDateTime() : hcrf::ReadDateField(Record() + 18);
}

pvc::CDateTime CArcCatIterator::GetEditionDate() const
{
    return hcrf::ReadDateField(Record() + 34);
}

std::wstring CArcCatIterator::GetNumberText() const
{
    return hcrf::ReadTextField(Record() + 42, 5);
}

std::wstring CArcCatIterator::GetTitle() const
{
    return hcrf::ReadTextField(Record() + 47, 100);
}

pvc::CNoticesToMarinersNumber CArcCatIterator::GetLatestNotice() const
{
    return hcrf::ReadNoticeNumberField(Record() + 147);
}

std::wstring CArcCatIterator::GetCDName() const
{
    return hcrf::ReadTextField(Record() + 158, 10);
}

int32_t CArcCatIterator::GetScale() const
{
    // 0 when the scale is not given.
    return Record()[168] == ' ' ? 0 : hcrf::ReadIntField(Record() + 168, 8);
}
