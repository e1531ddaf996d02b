/*
 * Starts an external importer program and keeps the object that controls it between calls. Run
 * checks that the program file exists, makes or reuses the launcher for that path, refuses when a
 * copy is already running, and only then asks for the store folder and starts the program.
 */
#include "com/ImporterLauncher.h"

#include "com/ReportComError.h"

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <file/FileName.h>
#include <plat/Text.h>
#include <winx/ChildApplication.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace chartcom {

using namespace plat::com;

namespace {

constexpr const wchar_t* kLauncherFileNotFound = L"File not found, ";

} // namespace

bool IsRegularFile(const std::wstring& path)
{
    // The error code overload reports a missing or unreadable path as false instead of throwing.
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(plat::text::ToUtf8(path)), error);
}

CImporterLauncher::CImporterLauncher() = default;

// Defined here, where CChildApplication is complete, because the unique_ptr must be able to delete
// it.
CImporterLauncher::~CImporterLauncher() = default;

void CImporterLauncher::Reset()
{
    m_application.reset();
    m_programPath.clear();
}

HRESULT CImporterLauncher::Run(const GUID& clsid, const std::wstring& programFolder, const wchar_t* programName,
                               const wchar_t* option, const std::function<std::wstring()>& storeFolder,
                               const wchar_t* unit, int line)
{
    const std::wstring program = file::AddTrailingBackslash(programFolder) + programName;
    if (!IsRegularFile(program))
        return ReportComError(clsid, kLauncherFileNotFound + program, clsid, E_INVALIDARG);
    try {
        env::Guarded(unit, line, [&] {
            // The paths are compared exactly, so another spelling of the same folder makes a new
            // launcher.
            if (!m_application || m_programPath != program) {
                m_application =
                    std::make_unique<winx::CChildApplication>(program, std::vector<std::wstring>{}, std::wstring());
                // Set only after the launcher is made: if that throws, the old launcher and its
                // path still match.
                m_programPath = program;
            }
        });
        if (m_application->Activate())
            return E_FAIL;
        env::Guarded(unit, line, [&] {
            // The store folder is its own argument, without its trailing
            // separator; a closed store gives an empty one.
            std::wstring folder = storeFolder();
            // Drops the last character whatever it is, so storeFolder must end its path with a
            // separator: "C:\Store\" becomes "C:\Store".
            if (!folder.empty())
                folder.pop_back();
            m_application->Start({option, folder});
            m_application->Activate();
        });
    } catch (const env::CExceptionBase&) {
        // The trail is taken and dropped, since this failure is answered without error
        // information.
        env::TakeContextTrail(env::ThreadContextTrail());
        return E_FAIL;
    }
    return S_OK;
}

} // namespace chartcom
