#include "senc/CellDeleter.h"

#include <s57/store/SencFolderName.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <qvx/ProgressMonitor.h>

#include <plat/Text.h>

#include <filesystem>
#include <set>

namespace s57 {

namespace fs = std::filesystem;

namespace {

const wchar_t* const kCellDeleterUnit = L"CellDeleter";

// True when the path, resolved, lies strictly below the root, resolved.
bool DeleterIsBelow(const fs::path& path, const fs::path& root)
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

CCellDeleter::CCellDeleter(const file::CFolderName& sencFolder, qvx::CProgressMonitor& monitor,
                           std::vector<SCellIdentifier> cells)
    : m_senc(sencFolder), m_directory(CCellDirectory::Open(sencFolder)), m_monitor(monitor), m_cells(std::move(cells))
{
}

void CCellDeleter::Run()
{
    const env::CContextScope scope(L"Deleting old withdrawn cells", L"", kCellDeleterUnit, 30);
    std::set<SCellIdentifier> cells(m_cells.begin(), m_cells.end());
    for (const auto& [id, entry] : *m_directory)
        if (entry->IsWithdrawn())
            cells.insert(id);
    m_monitor.Start(static_cast<int>(cells.size()), L"Deleting cells");
    const fs::path cellsRoot(plat::text::ToUtf8(CSencFolderName(m_senc).GetCellsFolder().GetWithoutBackslash()));
    for (const SCellIdentifier& id : cells) {
        try {
            if (!IsValidCellName(id.name))
                throw env::CExceptionUser(L"Invalid cell name", id.name, kCellDeleterUnit, 50);
            const file::CFolderName folder = GetSencCellFolder(m_senc, id);
            const fs::path path(plat::text::ToUtf8(folder.GetWithoutBackslash()));
            std::error_code ec;
            if (fs::symlink_status(path, ec).type() != fs::file_type::not_found) {
                if (!DeleterIsBelow(path, cellsRoot))
                    throw env::CExceptionUser(L"Cell folder outside the SENC", folder.AsString(), kCellDeleterUnit, 56);
                folder.Delete();
                m_monitor.Log(qvx::CLogger::CDestinationSet(0, 1), L"Deleted withdrawn cell " + id.name);
            }
        } catch (const env::CExceptionCancel&) {
            throw;
        } catch (const env::CExceptionBase& e) {
            m_monitor.HandleException(e, true);
        }
        m_monitor.Step(false);
    }
}

} // namespace s57
