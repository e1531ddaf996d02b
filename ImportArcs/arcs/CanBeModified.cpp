/*
 * Stops a run from writing into a raster store that must not be changed, by testing the store's
 * metadata in a fixed order. The tests only read; the version rules, which may write, come last,
 * so a refused store keeps its recorded version.
 */
#include "arcs/CanBeModified.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <qvx/ProgressMonitor.h>
#include <ras/RencMetaData.h>

namespace {

const wchar_t* const kCanBeModifiedSource = L"CanBeModified";
constexpr int kCheckingLine = 21;
constexpr int kNoStoreLine = 25;
constexpr int kReadOnlyLine = 27;
constexpr int kDowngradeLine = 32;

} // namespace

void CanBeModified(ras::CRencFolderName folder, qvx::CProgressMonitor& monitor)
{
    const std::wstring path = folder.RootFolder().AsString();
    // The scope lives until the function ends, so failures from the metadata file and from the
    // version rules carry this context too.
    env::CContextScope scope(L"Checking for a valid raster folder that can be modified", path,
                             kCanBeModifiedSource, kCheckingLine);
    const ras::CRencMetaData metaData(folder.GetMetaDataFile().AsString());
    if (!folder.IsRenc())
        throw env::CExceptionUser(L"No Raster chart folder found", path, kCanBeModifiedSource, kNoStoreLine);
    if (metaData.GetReadOnly())
        throw env::CExceptionUser(L"Cannot update a read-only raster chart folder", path, kCanBeModifiedSource,
                                  kReadOnlyLine);
    const int32_t current = ras::CRencMetaData::GetCurrentVersion();
    const int32_t stored = metaData.GetVersionNumber();
    // Equal versions pass. With a current version of 6, a store at 7 is refused, while stores at 6
    // or 5 go on to the version rules.
    if (stored > current)
        throw env::CExceptionUser(L"Cannot downgrade renc. Use a more recent version of this application",
                                  env::FormatNamedValue(L"new_version", env::IntToText(current)) + L" " +
                                      env::FormatNamedValue(L"old_version", env::IntToText(stored)),
                                  kCanBeModifiedSource, kDowngradeLine);
    // Only an upgrade is left to the store's own rules: written and logged once.
    metaData.ApplyWriterVersionRules(monitor);
}
