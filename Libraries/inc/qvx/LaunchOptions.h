// The options an importer was launched with, collected once at start-up:
// the store folder a client program passes (under the letter the program
// chooses: r for the raster importers, v for the VPF importer), a title and
// a help file that fall back on the installation's machine values "Title"
// and "Help file", the monitor for dialogs (m), the days withdrawn charts
// stay in a store (w, falling back on the machine value "Retain withdrawn
// charts days", then 14), and the options a, d, f and p, which are kept but
// acted on by nobody. Missing or malformed options
// give the defaults; nothing is reported.
#pragma once

#include <cstdint>
#include <string>

namespace qvx {

class CCmdLine;

class CLaunchOptions {
public:
    // From the process's own command line.
    explicit CLaunchOptions(wchar_t storeFolderLetter);
    // From a given command-line text (its first token is the program path).
    CLaunchOptions(wchar_t storeFolderLetter, const std::wstring& commandLine);

    std::wstring GetStoreFolder() const { return m_storeFolder; }
    const std::wstring& GetTitle() const { return m_title; }
    const std::wstring& GetHelpFile() const { return m_helpFile; }
    int32_t GetA() const { return m_a; }
    int32_t GetD() const { return m_d; }
    uint32_t GetP() const { return m_p; }
    bool GetFGiven() const { return m_fGiven; }
    const std::wstring& GetF() const { return m_f; }
    bool GetAGiven() const { return m_aGiven; }
    int32_t GetMonitor() const { return m_monitor; }
    double GetWithdrawnDays() const { return m_withdrawnDays; }

private:
    void Read(wchar_t storeFolderLetter, CCmdLine& commandLine);

    std::wstring m_storeFolder;
    std::wstring m_title;
    std::wstring m_helpFile;
    int32_t m_a = 1;
    int32_t m_d = 4375;
    uint32_t m_p = 0;
    bool m_fGiven = false;
    std::wstring m_f;
    bool m_aGiven = false;
    int32_t m_monitor = 0;
    double m_withdrawnDays = 14.0;
};

} // namespace qvx
