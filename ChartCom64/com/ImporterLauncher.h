// How a manager starts its importer program: the program file of that name
// in the folder a client names, started with the store option and the
// store folder as arguments of their own (the folder without its trailing
// separator), never while a copy of it runs. The launcher is made for the
// program path of a call and kept for later calls, but a call that names
// another folder gets one for the program found there.
#pragma once

#include <plat/com/Unknown.h>

#include <functional>
#include <memory>
#include <string>

namespace winx {
class CChildApplication;
}

namespace chartcom {

class CImporterLauncher {
public:
    CImporterLauncher();
    ~CImporterLauncher();
    CImporterLauncher(const CImporterLauncher&) = delete;
    CImporterLauncher& operator=(const CImporterLauncher&) = delete;

    // Starts programFolder/programName with (option, storeFolder()): S_OK;
    // E_INVALIDARG with "File not found, " and the program path as error
    // information of the class (interface GUID the class's too) when no
    // file is there; E_FAIL without error information while a copy runs or
    // when starting fails (failures converted under the unit and line).
    plat::com::HRESULT Run(const plat::com::GUID& clsid, const std::wstring& programFolder, const wchar_t* programName,
                           const wchar_t* option, const std::function<std::wstring()>& storeFolder,
                           const wchar_t* unit, int line);
    // Lets the launcher go.
    void Reset();

private:
    std::unique_ptr<winx::CChildApplication> m_application;
    std::wstring m_programPath; // the program the launcher was made for
};

// Whether a regular file (not a folder) is at the path.
bool IsRegularFile(const std::wstring& path);

} // namespace chartcom
