/*
 * Reads a chart's header file into members and checks the chart's tile and index files against
 * their stored checksums. The constructor continues where the base class stopped, at
 * m_endPosition, and takes the general record, the explanatory text and the trailer in that order.
 * VerifyInternalFiles runs separately: it sends each pair of files through CheckPair and can then
 * replace the resulting checksums by those of base and updates merged. InternalFileName supplies
 * the file names for both jobs, and problems with the files are raised as exceptions through
 * ChartHeaderFail.
 */
#include <ras/ChartHeader.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>
#include <qvx/Crc32.h>
#include <plat/LocaleNumberFormat.h>
#include <ras/ArcMultiFile.h>
#include <ras/CodeTables.h>
#include <ras/HcrfFields.h>

namespace ras {

namespace {

constexpr const wchar_t* kChartHeaderSource = L"ARCS_ChartHeader";

// Does not return, so callers use the data they have just checked without an else branch. The line
// argument is a plain number chosen at each call, not the position in this source.
[[noreturn]] void ChartHeaderFail(const wchar_t* problem, const std::wstring& detail, int line)
{
    throw env::CExceptionUser(problem, detail, kChartHeaderSource, line);
}

// One index record in memory. Its position bytes are column and row, the length is that of the
// encoded tile, and the offset counts from the start of the data file.
struct SHcrfIndexEntry {
    uint8_t position[2] = {};
    uint16_t length = 0;
    uint32_t offset = 0;
};

SHcrfIndexEntry HcrfIndexEntry(const uint8_t* bytes)
{
    SHcrfIndexEntry entry;
    entry.position[0] = bytes[0];
    entry.position[1] = bytes[1];
    // Low byte first: the bytes 0x2C 0x01 give 0x012C, a length of 300.
    entry.length = static_cast<uint16_t>(bytes[2] | bytes[3] << 8);
    // Each byte is widened to unsigned before the shift, because a byte of 0x80 or more shifted by
    // 24 would not fit a signed int.
    entry.offset = static_cast<uint32_t>(bytes[4]) | static_cast<uint32_t>(bytes[5]) << 8 |
                   static_cast<uint32_t>(bytes[6]) << 16 | static_cast<uint32_t>(bytes[7]) << 24;
    return entry;
}

uint32_t HcrfGet32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The whole index (all 8-byte entries, the checksum after them ignored).
std::vector<SHcrfIndexEntry> HcrfReadIndex(CArcIDRec::CSwitchFile& index)
{
    std::vector<SHcrfIndexEntry> entries;
    // CheckPair calls this after reading the index to its end, so the position has to go back
    // first.
    index.Seek(0);
    uint8_t bytes[8];
    // Stops at the first short read. An index of 196 bytes gives 24 entries, and the 4 bytes left
    // over do not fill another.
    while (index.Read(bytes, sizeof bytes) == sizeof bytes)
        entries.push_back(HcrfIndexEntry(bytes));
    return entries;
}

} // namespace

// Builds the path twice, once for the base class, which is constructed before any member, and once
// as m_basePath without the extension, from which InternalFileName derives the others.
CChartHeader::CChartHeader(const std::wstring& basePathPrefix, const std::wstring& chartName, bool inContainer)
    : CArcIDRec(basePathPrefix + chartName + L".HDR", inContainer),
      m_chartName(chartName),
      m_basePath(basePathPrefix + chartName),
      m_inContainer(inContainer)
{
    env::CContextScope scope(L"Reading chart header information", InternalFileName(kHeader, -1),
                             kChartHeaderSource, 75);
    CSwitchFile file(InternalFileName(kHeader, -1), inContainer);
    // The base class has already consumed the file up to here; this is a second handle with a
    // position of its own.
    file.Seek(m_endPosition);

    char record[kGeneralRecordSize];
    const size_t got = file.Read(record, sizeof record);
    if (got < sizeof record)
        ChartHeaderFail(L"Unexpected record size in file",
                        plat::locale::FormatIntegerForLocale(static_cast<double>(got)) + L" != sizeof(hcrf::GenInfoRec_t)",
                        84);
    // Fields sit at fixed offsets without separators, each starting where the one before ends: the
    // title takes 100 bytes from 9, so the short text starts at 109 and the first country at 114.
    m_noticeNumber = hcrf::ReadNoticeNumberField(record);
    m_title = hcrf::ReadTextField(record + 9, 100);
    m_shortText = hcrf::ReadTextField(record + 109, 5);
    // A blank first character means that no country is given, and the member keeps its initial
    // value.
    if (record[114] != ' ')
        m_firstCountry = hcrf::LookUpCode(kCodeTableCountries, record + 114, 2);
    if (record[116] != ' ')
        m_secondCountry = hcrf::LookUpCode(kCodeTableCountries, record + 116, 2);
    m_overviewDivisor = hcrf::ReadIntField(record + 118, 3);
    m_rasterDividend = hcrf::ReadIntField(record + 121, 4);
    m_tilesAcross = hcrf::ReadIntField(record + 125, 3);
    m_tilesDown = hcrf::ReadIntField(record + 128, 3);
    m_overviewTilesAcross = hcrf::ReadIntField(record + 131, 2);
    m_overviewTilesDown = hcrf::ReadIntField(record + 133, 2);
    m_firstCount = hcrf::ReadIntField(record + 135, 5);
    m_secondCount = hcrf::ReadIntField(record + 140, 5);
    m_realValue = hcrf::ReadRealField(record + 145, 5);
    // When the end mark does not follow at once, the record has been extended, and the extra bytes
    // are skipped up to the next mark.
    if (!hcrf::IsEOR(record + 150, 3) && !hcrf::ScanPastEOR(file))
        ChartHeaderFail(L"Unexpected record size in file", L"Extended General Information Record", 104);

    const uint64_t textStart = file.GetPosition();
    // First pass: only finds where the text ends, so that the string can be sized before the
    // second pass reads it.
    if (!hcrf::ScanPastEOR(file))
        ChartHeaderFail(L"Unexpected record size in file", L"!hcrf::ScanPastEOR(&file)", 108);
    const uint64_t textEnd = file.GetPosition();
    // The mark found can overlap the previous record's at most by two bytes,
    // so the text runs from textStart to the mark.
    const uint64_t textLength = textEnd >= textStart + hcrf::kEorSize ? textEnd - textStart - hcrf::kEorSize : 0;
    m_explanatoryText.resize(static_cast<size_t>(textLength));
    file.Seek(textStart);
    if (file.Read(m_explanatoryText.data(), m_explanatoryText.size()) < m_explanatoryText.size())
        ChartHeaderFail(L"Unexpected record size in file", L"Explanatory text", 116);
    // Reading the text stopped in front of the mark, while the trailer starts behind it.
    file.Seek(textEnd);

    char trailer[kTrailerSize];
    // Only the presence of the trailer is tested; its contents are not used here.
    if (file.Read(trailer, sizeof trailer) < sizeof trailer)
        ChartHeaderFail(L"Unexpected record size in file", L"Trailer record", 121);
}

// The panel number matters for the two panel kinds alone, where 3 gives ".P03" or ".N03"; callers
// pass -1 for the rest. An unknown kind gives the base path without an extension.
std::wstring CChartHeader::InternalFileName(int kind, int panel) const
{
    // Large enough for any panel value: even -1, printed unsigned as ten digits, takes 13
    // characters with its prefix and terminator.
    wchar_t number[16];
    switch (kind) {
    case kHeader: return m_basePath + L".HDR";
    case kPalette: return m_basePath + L".PAL";
    case kPanelHeader:
        std::swprintf(number, 16, L".P%02u", static_cast<unsigned>(panel));
        return m_basePath + number;
    case kPanelNotes:
        std::swprintf(number, 16, L".N%02u", static_cast<unsigned>(panel));
        return m_basePath + number;
    case kFullTiles: return m_basePath + L".CHR";
    case kFullIndex: return m_basePath + L".CHI";
    case kOverviewTiles: return m_basePath + L".LOR";
    case kOverviewIndex: return m_basePath + L".LOI";
    case kUpdateTiles: return m_basePath + L".UPR";
    case kUpdateIndex: return m_basePath + L".UPI";
    default: return m_basePath;
    }
}

void CChartHeader::VerifyInternalFiles(uint32_t& indexCrc, uint32_t& dataCrc, bool withUpdates, bool combined) const
{
    // Updates are optional, so a chart without an update tile file is checked as if none had been
    // asked for. Once that file exists, its index must exist too, or CheckPair fails.
    if (withUpdates) {
        plat::fs::CFileStatus status;
        withUpdates = m_inContainer ? CArcMultiFile::EntryExists(InternalFileName(kUpdateTiles, -1), status)
                                    : plat::fs::GetFileStatus(plat::text::ToUtf8(InternalFileName(kUpdateTiles, -1)),
                                                              status);
    }
    CheckPair(kFullTiles, kFullIndex, indexCrc, dataCrc);
    uint32_t unusedIndex = 0;
    uint32_t unusedData = 0;
    // The overview pair has to pass the same checks, but its checksums are not handed to the
    // caller.
    CheckPair(kOverviewTiles, kOverviewIndex, unusedIndex, unusedData);
    if (withUpdates) {
        CheckPair(kUpdateTiles, kUpdateIndex, unusedIndex, unusedData);
        // Comes after the update pair has passed, and overwrites the checksums of the
        // full-resolution pair.
        if (combined)
            CombinedChecksums(indexCrc, dataCrc);
    }
}

// Verifies one data file and its index, each ending in a 4-byte checksum. The outputs are written
// as each half passes, so a failure in the data leaves indexCrc already set.
void CChartHeader::CheckPair(int dataKind, int indexKind, uint32_t& indexCrc, uint32_t& dataCrc) const
{
    const std::wstring dataName = InternalFileName(dataKind, -1);
    const std::wstring indexName = InternalFileName(indexKind, -1);
    const auto data = CSwitchFile::TryOpen(dataName, m_inContainer);
    if (!data)
        ChartHeaderFail(L"An internal file is missing", dataName, 170);
    const auto index = CSwitchFile::TryOpen(indexName, m_inContainer);
    if (!index)
        ChartHeaderFail(L"An internal file is missing", indexName, 173);

    // Index checksum over everything before its last four bytes.
    const uint64_t indexLength = index->GetLength();
    // Guards the subtractions below, which are unsigned and would wrap for a shorter file.
    if (indexLength < 4)
        ChartHeaderFail(L"An internal file could not be read correctly", indexName, 178);
    std::vector<uint8_t> buffer(kMaxTileBytes);
    uint32_t crc = 0;
    for (uint64_t done = 0; done < indexLength - 4;) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(indexLength - 4 - done, buffer.size()));
        if (index->Read(buffer.data(), piece) < piece)
            ChartHeaderFail(L"An internal file could not be read correctly", indexName, 184);
        crc = qvx::UpdateCrc32(crc, buffer.data(), piece);
        done += piece;
    }
    uint8_t stored[4];
    if (index->Read(stored, 4) < 4)
        ChartHeaderFail(L"An internal file could not be read correctly", indexName, 189);
    if (HcrfGet32(stored) != crc)
        ChartHeaderFail(L"An internal file has a CRC inconsistency", indexName, 191);
    indexCrc = crc;

    // Data checksum over the tiles in index order.
    crc = 0;
    for (const SHcrfIndexEntry& entry : HcrfReadIndex(*index)) {
        // The buffer is exactly this large, so a longer entry must be refused before the read.
        if (entry.length > kMaxTileBytes)
            ChartHeaderFail(L"An internal file could not be read correctly", dataName, 198);
        data->Seek(entry.offset);
        if (data->Read(buffer.data(), entry.length) < entry.length)
            ChartHeaderFail(L"An internal file could not be read correctly", dataName, 201);
        // Covers just the bytes the index points to: gaps between tiles do not count, and a tile
        // named twice counts twice.
        crc = qvx::UpdateCrc32(crc, buffer.data(), entry.length);
    }
    const uint64_t dataLength = data->GetLength();
    if (dataLength < 4)
        ChartHeaderFail(L"An internal file could not be read correctly", dataName, 206);
    data->Seek(dataLength - 4);
    if (data->Read(stored, 4) < 4)
        ChartHeaderFail(L"An internal file could not be read correctly", dataName, 209);
    if (HcrfGet32(stored) != crc)
        ChartHeaderFail(L"An internal file has a CRC inconsistency", dataName, 211);
    dataCrc = crc;
}

// Computes the checksums that a single pair of files would have if the updates were written into
// the base, without creating those files. Base entries set the order; an update for a position
// absent from the base has no effect.
void CChartHeader::CombinedChecksums(uint32_t& indexCrc, uint32_t& dataCrc) const
{
    CSwitchFile baseIndex(InternalFileName(kFullIndex, -1), m_inContainer);
    CSwitchFile baseData(InternalFileName(kFullTiles, -1), m_inContainer);
    CSwitchFile updateIndex(InternalFileName(kUpdateIndex, -1), m_inContainer);
    CSwitchFile updateData(InternalFileName(kUpdateTiles, -1), m_inContainer);
    const std::vector<SHcrfIndexEntry> updates = HcrfReadIndex(updateIndex);
    std::vector<uint8_t> buffer(kMaxTileBytes);
    uint32_t indexSum = 0;
    uint32_t dataSum = 0;
    uint32_t runningOffset = 0;
    for (const SHcrfIndexEntry& base : HcrfReadIndex(baseIndex)) {
        const SHcrfIndexEntry* replacement = nullptr;
        // The first update for a position wins.
        for (const SHcrfIndexEntry& update : updates)
            if (update.position[0] == base.position[0] && update.position[1] == base.position[1]) {
                replacement = &update;
                break;
            }
        const SHcrfIndexEntry& used = replacement ? *replacement : base;
        CSwitchFile& source = replacement ? updateData : baseData;
        const std::wstring& name = source.GetPath();
        if (used.length > kMaxTileBytes)
            ChartHeaderFail(L"An internal file could not be read correctly", name, 236);
        source.Seek(used.offset);
        if (source.Read(buffer.data(), used.length) < used.length)
            ChartHeaderFail(L"An internal file could not be read correctly", name, 239);
        // Offsets are recounted as if the tiles lay back to back from 0: lengths 300 and 200 put
        // the third tile at 500. The stored offsets only serve to find the bytes.
        const uint8_t entry[8] = {base.position[0],
                                  base.position[1],
                                  static_cast<uint8_t>(used.length),
                                  static_cast<uint8_t>(used.length >> 8),
                                  static_cast<uint8_t>(runningOffset),
                                  static_cast<uint8_t>(runningOffset >> 8),
                                  static_cast<uint8_t>(runningOffset >> 16),
                                  static_cast<uint8_t>(runningOffset >> 24)};
        indexSum = qvx::UpdateCrc32(indexSum, entry, sizeof entry);
        dataSum = qvx::UpdateCrc32(dataSum, buffer.data(), used.length);
        runningOffset += used.length;
    }
    indexCrc = indexSum;
    dataCrc = dataSum;
}

} // namespace ras
