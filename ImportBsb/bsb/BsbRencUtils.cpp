/*
 * Locates, reads, copies and rewrites the files that hold chart archives. The path built from a
 * chart key and a store is shared by the existence test and the stub reader, so both look at the
 * same file. Copying and rewriting use the non-throwing filesystem calls and turn a failure into
 * an env::CExceptionUser naming both paths.
 */
#include "bsb/BsbRencUtils.h"

#include <ras/ArcMultiFile.h>

#include <env/ContextScope.h>
#include <env/Exception.h>

#include <plat/Text.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace ras {

namespace {

const wchar_t* const kBsbRencUtilsUnit = L"BsbRencUtils";
constexpr int kRencUtilsLineStub = 30;
constexpr int kRencUtilsLineDrop = 60;

} // namespace

std::wstring GetChartArchivePath(const std::wstring& chartKey, const CRencFolderName& store)
{
    return store.GetChartsFolder().Combine(chartKey + L".ras");
}

// A path that cannot be examined counts as not existing, since the error code is dropped instead
// of thrown.
bool ChartArchiveExists(const std::wstring& chartKey, const CRencFolderName& store)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(plat::text::ToUtf8(GetChartArchivePath(chartKey, store)), ignored);
}

CStubFileChartData ReadChartStubData(const std::wstring& chartKey, const CRencFolderName& store)
{
    env::CContextScope scope(L"Reading existing chart archive", L"De-serializing CStubFileChartData",
                             kBsbRencUtilsUnit, kRencUtilsLineStub);
    return CStubFileChartData(GetChartArchivePath(chartKey, store));
}

// Replaces an existing destination. The unit and line are the caller's, so a failure is reported
// under the caller's place.
void CopyBsbFile(const std::wstring& source, const std::wstring& destination, const wchar_t* unit, int line)
{
    std::error_code error;
    std::filesystem::copy_file(plat::text::ToUtf8(source), plat::text::ToUtf8(destination),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        throw env::CExceptionUser(L"File copying failed.",
                                  source + L"->" + destination + L"\n" + plat::text::FromUtf8(error.message()), unit,
                                  line);
}

// Copies the entries to keep into a second container, then renames it over the first, which stays
// unchanged until then. The path must end in a four-character extension: "B18751_A.ras" gives
// "B18751_A-kept.ras". At least one entry must remain, or there is no new container to rename.
void DropContainerEntries(const std::wstring& containerPath, const std::vector<std::wstring>& dropped)
{
    const std::wstring stem = containerPath.substr(0, containerPath.size() - 4);
    const std::wstring kept = stem + L"-kept.ras";
    std::error_code ignored;
    // A container left by an interrupted run would otherwise mix its entries with the new ones.
    std::filesystem::remove(plat::text::ToUtf8(kept), ignored);
    {
        CArcMultiFile source(containerPath, CMultiFile::modeRead | CMultiFile::shareDenyWrite, true);
        CMultiFile::CDirIterator it(source);
        while (it.Next()) {
            // Names must match exactly, including case; a listed name the container lacks has no
            // effect.
            if (std::find(dropped.begin(), dropped.end(), it.GetName()) != dropped.end())
                continue;
            const std::vector<uint8_t> data = it.GetData();
            CArcMultiFile target(stem + L"-kept." + it.GetName(),
                                 CMultiFile::modeCreate | CMultiFile::shareExclusive | CMultiFile::modeWrite, true);
            // An empty entry skips the write but has already been created, so it is kept.
            if (!data.empty())
                target.Write(data.data(), data.size());
            target.Close();
        }
        source.Close();
    }
    std::error_code error;
    // Runs after the block above has closed the source, because Windows does not replace a file
    // that is still open this way.
    std::filesystem::rename(plat::text::ToUtf8(kept), plat::text::ToUtf8(containerPath), error);
    if (error)
        throw env::CExceptionUser(L"File copying failed.",
                                  kept + L"->" + containerPath + L"\n" + plat::text::FromUtf8(error.message()),
                                  kBsbRencUtilsUnit, kRencUtilsLineDrop);
}

} // namespace ras
