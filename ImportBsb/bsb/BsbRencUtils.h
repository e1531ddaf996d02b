// Small chart-container functions of the BSB updates: where an installed
// chart lives in the store, its stub data, and copying a file into the
// store's working folder.
#pragma once

#include <ras/RencFolderName.h>
#include <ras/StubFileChartData.h>

#include <string>
#include <vector>

namespace ras {

// The store's charts folder + chart key + ".ras".
std::wstring GetChartArchivePath(const std::wstring& chartKey, const CRencFolderName& store);
bool ChartArchiveExists(const std::wstring& chartKey, const CRencFolderName& store);
// The installed chart's stub data (the container's main entry, opened
// deny-write with retries); throws the container's file or archive
// exceptions.
CStubFileChartData ReadChartStubData(const std::wstring& chartKey, const CRencFolderName& store);

// Copies a file, replacing the destination. Throws env::CExceptionUser
// "File copying failed." with source "->" destination, a line break and the
// system's text for the error, under the given unit and line.
void CopyBsbFile(const std::wstring& source, const std::wstring& destination, const wchar_t* unit, int line);

// Rewrites a chart container ("<folder/stem>.ras") without the named entries
// (lower case, as "upr"), through "<stem>-kept.ras" in its folder, which then
// replaces it. Throws the container's file exceptions, or env::CExceptionUser
// when the replacement fails; the container is untouched then.
void DropContainerEntries(const std::wstring& containerPath, const std::vector<std::wstring>& dropped);

} // namespace ras
