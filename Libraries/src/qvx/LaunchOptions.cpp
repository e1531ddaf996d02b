#include <qvx/LaunchOptions.h>

#include <qvx/AppRegistry.h>
#include <qvx/CmdLine.h>
#include <qvx/ProfileRegistryKey.h>

namespace qvx {

CLaunchOptions::CLaunchOptions(wchar_t storeFolderLetter)
{
    CCmdLine commandLine;
    Read(storeFolderLetter, commandLine);
}

CLaunchOptions::CLaunchOptions(wchar_t storeFolderLetter, const std::wstring& commandLine)
{
    CCmdLine parsed(commandLine);
    Read(storeFolderLetter, parsed);
}

// The order matters: every option found consumes its tokens, so a value
// taken by an earlier option is not seen by a later one.
void CLaunchOptions::Read(wchar_t storeFolderLetter, CCmdLine& commandLine)
{
    CProfileRegistryKey machine(plat::reg::Hive::LocalMachine, GetMachineKeyPath());

    commandLine.GetOption(m_storeFolder, storeFolderLetter);

    if (!commandLine.GetOption(m_title, L't'))
        m_title = machine.GetString(L"Title", std::wstring(), false);
    if (!commandLine.GetOption(m_helpFile, L'h'))
        m_helpFile = machine.GetString(L"Help file", std::wstring(), false);

    int number = 0;
    if (commandLine.GetNumber(number, L'a')) {
        m_a = number;
        m_aGiven = true;
    }
    if (commandLine.GetNumber(number, L'd'))
        m_d = number;

    m_fGiven = commandLine.GetString(m_f, L'f');

    std::wstring text;
    if (commandLine.GetOption(text, L'p')) {
        long long parsed = 0;
        m_p = CCmdLine::ParseNumber(text, 0, UINT32_MAX, parsed) ? static_cast<uint32_t>(parsed) : 0;
    }

    int monitor = 0;
    commandLine.GetNumber(monitor, L'm');
    m_monitor = monitor;

    // Commas are dropped, not read as decimal separators ("1,5" is 15).
    double days = 0.0;
    m_withdrawnDays = commandLine.GetDouble(days, L'w')
                          ? days
                          : machine.GetDouble(L"Retain withdrawn charts days", 14.0, false);
}

} // namespace qvx
