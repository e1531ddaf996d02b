/*
 * Builds the texts of a support message and delivers it by mail or into a file. CMapiMailer looks
 * up the desktop's mail composer once, at construction, then runs it for each message and turns
 * its exit code into a mail result. WriteSupportMessageFile replaces a file's content under a lock
 * and reports failure as a ready error text. The remaining functions are plain text helpers that
 * keep no state.
 */
#include <qvxui/SupportMessage.h>

#include <env/ContextScope.h>
#include <plat/Process.h>
#include <plat/Text.h>
#include <winx/ErrorText.h>

#include <cerrno>
#include <chrono>
#include <cwctype>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qvxui {

namespace {

constexpr const wchar_t* kSupportTextUnit = L"SupportMessageDlg.cpp";
constexpr int kTitleLine = 240;
constexpr int kMailFailureLine = 262;
constexpr int kWriteFailureLine = 290;

constexpr const char* kMailComposer = "xdg-email";
// The composer's answer when the desktop has no mail tool.
constexpr int kComposerNoTool = 3;
// How long the hand-off may take; a composer still running after it has
// taken the mail (some stay until their window closes).
constexpr std::chrono::seconds kComposerWait{30};

} // namespace

CMapiMailer::CMapiMailer() : m_program(plat::proc::FindOnSearchPath(kMailComposer)) {}

uint32_t CMapiMailer::Send(const std::wstring& recipient, const std::wstring& subject, const std::wstring& body) const
{
    return SendMapiMessage(recipient, subject, body, std::wstring());
}

// Passes each value as an argument of its own, with the recipient last and without an option. An
// empty attachment path or recipient is left out altogether, so that the composer is not given an
// empty argument.
uint32_t CMapiMailer::SendMapiMessage(const std::wstring& recipient, const std::wstring& subject,
                                      const std::wstring& body, const std::wstring& attachmentPath) const
{
    if (m_program.empty())
        return kMailUnavailable;
    plat::proc::StartInfo info;
    info.program = m_program;
    info.arguments = {"--subject", plat::text::ToUtf8(subject), "--body", plat::text::ToUtf8(body)};
    if (!attachmentPath.empty()) {
        info.arguments.push_back("--attach");
        info.arguments.push_back(plat::text::ToUtf8(attachmentPath));
    }
    if (!recipient.empty())
        info.arguments.push_back(plat::text::ToUtf8(recipient));
    try {
        plat::proc::CProcess composer = plat::proc::CProcess::Start(info);
        const std::optional<int> code = composer.Wait(kComposerWait);
        // No exit code means the wait ran out with the composer still open, which counts as sent.
        // Otherwise 0 is sent, 3 is unavailable, and any other code is a failure, as is a composer
        // that cannot be started.
        if (!code)
            return kMailSent;
        if (*code == 0)
            return kMailSent;
        return *code == kComposerNoTool ? kMailUnavailable : kMailFailure;
    } catch (const plat::proc::CProcessError&) {
        return kMailFailure;
    }
}

std::wstring TrimRecipient(const std::wstring& recipient)
{
    // The end is cut first and then bounds the search from the front, so a text of blanks only
    // gives an empty result. For "  ab " the end becomes 4 and the begin 2, which leaves "ab".
    size_t end = recipient.size();
    while (end > 0 && std::iswspace(wint_t(recipient[end - 1])))
        --end;
    size_t begin = 0;
    while (begin < end && std::iswspace(wint_t(recipient[begin])))
        ++begin;
    return recipient.substr(begin, end - begin);
}

std::wstring SupportMessageText(const std::wstring& message, const mfcx::CApplicationInformation& information)
{
    return message + information.GetSupportText();
}

std::wstring SupportMessageTitle(const mfcx::CApplicationInformation& information)
{
    std::wstring title;
    FormatString1(title, env::TranslateText(L"%1 Support Message", kSupportTextUnit, kTitleLine),
                  information.GetFileDescription());
    return title;
}

std::wstring MailFailureText(uint32_t result)
{
    return env::TranslateText(L"Failed to send support message. The following problem was reported:\n\n",
                              kSupportTextUnit, kMailFailureLine) +
           winx::GetMapiErrorText(result);
}

std::wstring WriteFailureText(const std::wstring& reason)
{
    return env::TranslateText(L"Failed to write support message", kSupportTextUnit, kWriteFailureLine) + L"\n" + reason;
}

bool WriteSupportMessageFile(const std::wstring& path, const std::wstring& text, std::wstring& error)
{
    std::wstring plain;
    plain.reserve(text.size());
    for (wchar_t c : text)
        if (c != L'\r')
            plain += c;
    const std::string bytes = plat::text::ToUtf8(plain);
    const std::string file = plat::text::ToUtf8(path);
    // Opened without O_TRUNC, because that would empty the file before the lock is held.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = winx::GetErrorText(uint32_t(errno));
        return false;
    }
    // No other writer while it is written; the old content goes only once
    // the lock is held.
    bool ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::ftruncate(fd, 0) == 0;
    // write() may take only part of the data. If 4 of 10 bytes go out, the next round sends the 6
    // from offset 4; an interrupted call is repeated. Empty text skips the loop and leaves an
    // empty file.
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += size_t(n);
    }
    // Kept before close(), which may change errno. EIO fills in when a write ended without an
    // error number.
    const int writeErrno = ok ? 0 : (errno ? errno : EIO);
    // A file system may report a delayed write error only at close, so a failed close makes the
    // whole save fail.
    if (::close(fd) != 0 && ok) {
        error = winx::GetErrorText(uint32_t(errno));
        return false;
    }
    if (!ok)
        error = winx::GetErrorText(uint32_t(writeErrno));
    return ok;
}

} // namespace qvxui
