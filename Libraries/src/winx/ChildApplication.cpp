/*
 * Starts a program as a detached process and later brings its window forward. The constructor
 * settles how the child is found: without a window title through a CApplicationMutex named after
 * the program, otherwise through the process-wide finder. The finder needs the process id recorded
 * by Start, so only the mutex way works for a program this object did not start.
 */
#include <winx/ChildApplication.h>

#include <env/Exception.h>
#include <plat/Path.h>
#include <plat/Process.h>
#include <plat/Text.h>
#include <winx/ErrorText.h>

#include <atomic>

namespace winx {
namespace {

const wchar_t* const kChildApplicationSource = L"ChildApplication.cpp";
std::atomic<CChildApplication::WindowFinder> g_finder{nullptr};

} // namespace

void CChildApplication::SetWindowFinder(WindowFinder finder)
{
    g_finder = finder;
}

CChildApplication::CChildApplication(const std::wstring& programPath, std::vector<std::wstring> arguments,
                                     const std::wstring& windowTitle)
    : m_windowTitle(plat::text::ToLower(windowTitle)),
      m_programPath(programPath),
      m_arguments(std::move(arguments)),
      m_workingFolder(plat::path::FolderOf(programPath))
{
    if (m_windowTitle.empty())
        m_mutex = std::make_unique<CApplicationMutex>(plat::text::ToLower(plat::path::TitleOf(programPath)));
}

CChildApplication::~CChildApplication() = default;

std::wstring CChildApplication::GetCommandLineText(const std::vector<std::wstring>& extraArguments) const
{
    // With arguments a and b the result is the quoted path, two spaces, then "a b". Arguments are
    // not quoted here, and Start builds its own list instead of using this text.
    std::wstring text = L"\"" + m_programPath + L"\" ";
    for (const std::vector<std::wstring>* list : {static_cast<const std::vector<std::wstring>*>(&m_arguments), &extraArguments})
        for (const auto& a : *list)
            text += L" " + a;
    return text;
}

void CChildApplication::Start(const std::vector<std::wstring>& extraArguments)
{
    // Reset before the attempt, so that after a failed start a titled child is reported as not
    // found instead of being searched for under an old id.
    m_processId = 0;
    plat::proc::StartInfo info;
    info.program = plat::text::ToUtf8(m_programPath);
    for (const std::vector<std::wstring>* list : {static_cast<const std::vector<std::wstring>*>(&m_arguments), &extraArguments})
        for (const auto& a : *list)
            info.arguments.push_back(plat::text::ToUtf8(a));
    // The working folder ends in the separator (or is empty); the system takes it without.
    std::wstring workingFolder = m_workingFolder;
    // pop_back on an empty string is undefined, hence the test.
    if (!workingFolder.empty())
        workingFolder.pop_back();
    info.workingFolder = plat::text::ToUtf8(workingFolder);
    info.detached = true;
    try {
        plat::proc::CProcess process = plat::proc::CProcess::Start(info);
        m_processId = static_cast<uint32_t>(process.Id());
    } catch (const plat::proc::CProcessError& e) {
        throw env::CExceptionUser(L"Unable to start " + m_programPath,
                                  GetErrorText(static_cast<uint32_t>(e.Error())), kChildApplicationSource, 83);
    }
}

bool CChildApplication::Activate()
{
    if (m_mutex)
        return m_mutex->IsRunning(true);
    if (m_processId == 0)
        return false;
    // Loaded once, so the null test and the call see the same finder even if another thread
    // replaces it in between.
    const WindowFinder finder = g_finder;
    return finder ? finder(m_processId, m_windowTitle) : false;
}

} // namespace winx
