// Walks an ARCS CD's catalogue chart by chart: "CHARTCAT/CHART.PTR" holds an
// 18-byte pointer record per chart (name 8, offset 7, end-of-record mark),
// each naming the offset of the chart's 196-byte CatGenInfo record in
// "CHARTCAT/CHART.CAT". The record (which may be longer, its end then found
// by its mark) is followed by three lists, each closed by a mark in place of
// the next entry: outline vertices (17 bytes), panel pointers (9) and the
// temporary and preliminary notices in force (9).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include <pvc/DateTime.h>
#include <pvc/NoticesToMarinersNumber.h>
#include <ras/ArcIDRec.h>

class CArcCatIterator {
public:
    static constexpr size_t kPointerSize = 18;
    static constexpr size_t kRecordSize = 196;

    // root: the CD's root folder ending in "/". Opens both files read-only,
    // writers denied; throws the platform's file exception when one cannot
    // be opened.
    explicit CArcCatIterator(const std::wstring& root);
    ~CArcCatIterator();
    CArcCatIterator(const CArcCatIterator&) = delete;
    CArcCatIterator& operator=(const CArcCatIterator&) = delete;

    // The whole pointer records in "CHART.PTR".
    uint64_t GetCount() const;
    // The whole entries of "CHART.CAT" (a record and its three lists) read
    // one after the other from its start; a damaged or cut entry ends the
    // count. Moves the catalogue's position only, so it may come before or
    // between the calls of Next.
    uint64_t CountCatalogueEntries();
    // The path of "CHART.PTR" as it was opened, and its length.
    const std::wstring& GetPointerFile() const;
    uint64_t GetPointerFileLength() const;
    // The next chart; false at the end of the pointer file (a short last
    // record is ignored). A short CatGenInfo record or list throws the file
    // exception (end of file); an extended record without its mark throws
    // env::CExceptionUser "Unexpected record format".
    bool Next();

    // The current chart (after Next returned true).
    std::wstring GetChartName() const;
    // The pointer record's chart name field as it is in the file, and the
    // record's number in "CHART.PTR" (from 1).
    std::string GetChartNameBytes() const { return std::string(m_buffer.data(), 8); }
    uint64_t GetRecordNumber() const { return m_recordNumber; }
    std::wstring GetCountry() const;
    pvc::CDateTime GetIssueDate() const;
    // Null when the chart was never corrected (a blank field).
    pvc::CDateTime GetLatestCorrectionDate() const;
    pvc::CDateTime GetEditionDate() const;
    std::wstring GetNumberText() const;
    std::wstring GetTitle() const;
    pvc::CNoticesToMarinersNumber GetLatestNotice() const;
    std::wstring GetCDName() const;
    // 0 when blank.
    int32_t GetScale() const;
    const std::set<pvc::CNoticesToMarinersNumber>& GetTPNotices() const { return m_notices; }

private:
    const char* Record() const { return m_buffer.data() + kPointerSize; }
    // Passes a list closed by its mark; false when the file ends first.
    bool PassList(size_t entrySize);
    void SkipList(size_t entrySize);

    std::unique_ptr<ras::CArcIDRec::CSwitchFile> m_pointers;
    std::unique_ptr<ras::CArcIDRec::CSwitchFile> m_catalogue;
    std::array<char, kPointerSize + kRecordSize> m_buffer {};
    std::set<pvc::CNoticesToMarinersNumber> m_notices;
    uint64_t m_recordNumber = 0;
};
