// The chart container: a container file (MultiFile.h) named "<chart>.ras"
// whose entries are chosen by the extension of the name opened. Opening
// ".../1234.CHR" opens entry "chr" of ".../1234.ras"; opening ".../1234.ras"
// itself opens the main entry "snarcs" (the chart's stub data). Entry names
// are lower case.
//
// The constructor retries: up to 5 attempts, 50 ms apart, so a short
// conflict with another process that holds the container (a reader of the
// store beside the importer) passes; the last failure is thrown as the
// platform's file exception. Compact rewrites a container without dead space.
#pragma once

#include <ras/MultiFile.h>

namespace ras {

class CArcMultiFile : public CMultiFile {
public:
    static constexpr int kOpenAttempts = 5;
    static constexpr int kRetryDelayMs = 50;

    // Nothing open.
    CArcMultiFile() = default;
    // Opens the entry the name maps to, or throws plat::mfc::CFileException
    // with the cause, operating-system error and file name of the last
    // attempt. Without retry only one attempt is made.
    CArcMultiFile(const std::wstring& name, uint32_t openFlags, bool retry);
    ~CArcMultiFile() override;

    // "<folder/stem>.ras" and the lower-case extension; "ras" is "snarcs".
    bool SplitName(const std::wstring& name, std::wstring& containerPath, std::wstring& entryName) const override;

    // The container path a name maps to; empty when the name has no dot.
    static std::wstring GetContainerPath(const std::wstring& name);

    // Whether the entry the name maps to can be opened for reading (one
    // attempt, nothing left open); status as CMultiFile::GetStatus.
    static bool EntryExists(const std::wstring& name, plat::fs::CFileStatus& status);

    // Rewrites the container so that every entry's room is its length,
    // through the working file "compact.ras" in the same folder, which then
    // replaces the container. Throws env::CExceptionUser when a stale working
    // file cannot be deleted or the replacement fails, and the file exception
    // when the container cannot be read; the container is untouched then.
    static void Compact(const std::wstring& containerPath);
};

} // namespace ras
