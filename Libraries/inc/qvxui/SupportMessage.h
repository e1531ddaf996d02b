// The support message without windows: its text (the error report followed
// by the program's information text), its title, the recipient as used, the
// mail hand-off through the desktop's mail composer ("xdg-email", started
// with an argument vector) and the saved file (UTF-8, line feeds).
#pragma once

#include <mfcx/ApplicationInformation.h>

#include <cstdint>
#include <string>

namespace qvxui {

// The mail hand-off's results (the mail interface's numbers, so that
// winx::GetMapiErrorText describes them).
constexpr uint32_t kMailSent = 0;
constexpr uint32_t kMailUserAbort = 1;
constexpr uint32_t kMailFailure = 2;
constexpr uint32_t kMailUnavailable = 26;

// The desktop's mail composer: available when "xdg-email" is on the
// program search path (looked up when the mailer is made).
class CMapiMailer {
public:
    CMapiMailer();
    bool IsAvailable() const { return !m_program.empty(); }
    const std::string& GetProgram() const { return m_program; }

    // Opens a new mail to the recipient (none when empty) with subject and
    // body: kMailSent when the composer took it, kMailUnavailable when no
    // composer is available (also the composer's own answer 3, no mail
    // tool), kMailFailure for any other failure (also a composer that could
    // not be started).
    uint32_t Send(const std::wstring& recipient, const std::wstring& subject, const std::wstring& body) const;
    // The same with a file attached when the path is not empty; the
    // composer gets its arguments as a vector (no shell), so no text of the
    // mail is ever read as a command or an option.
    uint32_t SendMapiMessage(const std::wstring& recipient, const std::wstring& subject, const std::wstring& body,
                             const std::wstring& attachmentPath) const;

private:
    std::string m_program;
};

// Leading and trailing white space removed.
std::wstring TrimRecipient(const std::wstring& recipient);
// The message followed directly by the information text.
std::wstring SupportMessageText(const std::wstring& message, const mfcx::CApplicationInformation& information);
// "%1 Support Message" with the program's description.
std::wstring SupportMessageTitle(const mfcx::CApplicationInformation& information);
// "Failed to send support message. The following problem was reported:\n\n"
// and the result's text.
std::wstring MailFailureText(uint32_t result);
// Writes the text as UTF-8 with line feeds (carriage returns left out),
// replacing the file; false with the system's reason when it failed.
bool WriteSupportMessageFile(const std::wstring& path, const std::wstring& text, std::wstring& error);
// "Failed to write support message" + "\n" + the reason.
std::wstring WriteFailureText(const std::wstring& reason);

} // namespace qvxui
