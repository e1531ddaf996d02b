#include "senc/CellDeletion.h"

#include "senc/CellUpdater.h"

#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>
#include <s57/store/SencMetaData.h>

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <qvx/ProgressMonitor.h>

#include <plat/Text.h>

#include <algorithm>
#include <filesystem>

namespace s57 {

namespace fs = std::filesystem;

namespace {

const wchar_t* const kDeletePageUnit = L"ImportEnc_WizPage_Delete.cpp";

// True when the path, resolved, lies strictly below the root, resolved.
bool IsBelowRoot(const fs::path& path, const fs::path& root)
{
    std::error_code ec;
    const fs::path canonicalRoot = fs::weakly_canonical(root, ec);
    if (ec)
        return false;
    // The folder's parent resolved, plus its own name: a link in the last
    // component stays a link (removed as such), never followed.
    const fs::path parent = fs::weakly_canonical(path.parent_path(), ec);
    if (ec)
        return false;
    const fs::path candidate = parent / path.filename();
    const auto [rootEnd, ignored] = std::mismatch(canonicalRoot.begin(), canonicalRoot.end(), candidate.begin(),
                                                  candidate.end());
    return rootEnd == canonicalRoot.end() && std::distance(canonicalRoot.begin(), canonicalRoot.end()) <
                                                 std::distance(candidate.begin(), candidate.end());
}

} // namespace

bool DeleteSencCellFolder(const file::CFolderName& sencFolder, const SCellIdentifier& id, const wchar_t* unit)
{
    if (!IsValidCellName(id.name))
        throw env::CExceptionUser(L"Invalid cell name", id.name, unit, 50);
    const file::CFolderName folder = GetSencCellFolder(sencFolder, id);
    const fs::path path(plat::text::ToUtf8(folder.GetWithoutBackslash()));
    std::error_code ec;
    if (fs::symlink_status(path, ec).type() == fs::file_type::not_found)
        return false;
    const fs::path cellsRoot(plat::text::ToUtf8(CSencFolderName(sencFolder).GetCellsFolder().GetWithoutBackslash()));
    if (!IsBelowRoot(path, cellsRoot))
        throw env::CExceptionUser(L"Cell folder outside the SENC", folder.AsString(), unit, 56);
    folder.Delete();
    return true;
}

void DeleteSencCells(const file::CFolderName& sencFolder, const std::vector<SCellIdentifier>& cells,
                     qvx::CProgressMonitor& monitor)
{
    try {
        env::Guarded(kDeletePageUnit, 120, [&] {
            const env::CContextScope scope(L"Deleting cells", L"", kDeletePageUnit, 122);
            monitor.AddOperations(2);
            const CSencFolderName senc(sencFolder);
            const CSencLockFile lock(senc.GetMarkerFile().AsString(), true);
            CanBeModified(sencFolder, monitor);
            // From here on the directory is rebuilt whatever becomes of the
            // cells, so that it lists what is on disk.
            bool recovered = false;
            try {
                RecoverInterruptedInstalls(sencFolder, {}, monitor);
                recovered = true;
            } catch (const env::CExceptionBase& e) {
                // No cell is deleted while a committed install of it could
                // still be rolled forward by the next writer.
                monitor.HandleException(e, true);
            }
            monitor.Start(static_cast<int>(cells.size()), L"Deleting cells");
            for (const SCellIdentifier& id : cells) {
                // The user chose to leave the remaining cells.
                if (!recovered || monitor.IsAborted())
                    break;
                try {
                    env::Guarded(kDeletePageUnit, 140, [&] {
                        DeleteSencCellFolder(sencFolder, id, kDeletePageUnit);
                        monitor.Log(0, L"Deleted cell " + id.name);
                    });
                } catch (const env::CExceptionBase& e) {
                    monitor.HandleException(e, true);
                }
                monitor.Step(false);
            }
            CCellDirectory::Create(sencFolder, monitor)->Save();
        });
    } catch (const env::CExceptionBase& e) {
        // No further operation of the run follows.
        monitor.HandleException(e, false);
    }
    // The directory's scan leaves its operation short of its end.
    monitor.CompleteAll();
}

} // namespace s57
