/*
 * Checks the parts of the support message that need no window: the text and title, the mail handed
 * to an external composer, and the saved file. A fake composer records the arguments it was
 * started with and ends with a chosen exit code, so a test compares what the mailer passed and how
 * it translated the answer. The fake must exist before the mailer is asked, and it counts for as
 * long as it is in scope. Failures come back as result codes or error texts, which separate
 * functions turn into the wording for the user.
 */
#include "FakeMailComposer.h"

#include <qvxui/SupportMessage.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using qvxui_test::CFakeMailComposer;

namespace {

// Fixed text, so that the expected body can be written out in full.
class CTestInformation : public mfcx::CApplicationInformation {
public:
    std::wstring GetSupportText() const override { return L"Program: test\nSystem: Linux\n"; }
};

} // namespace

TEST(SupportMessage, TheMailGoesToTheComposerAsSubjectBodyAndRecipient)
{
    const CFakeMailComposer composer(0);
    const qvxui::CMapiMailer mailer;
    ASSERT_TRUE(mailer.IsAvailable());
    const CTestInformation info;
    const std::wstring body = qvxui::SupportMessageText(L"Problem: a.cpp(1): Failed\nContext:\n\n", info);
    EXPECT_EQ(body, L"Problem: a.cpp(1): Failed\nContext:\n\nProgram: test\nSystem: Linux\n");
    // The blanks, tab and line feed around the address are cut off by TrimRecipient; Send gets the
    // bare address.
    EXPECT_EQ(mailer.Send(qvxui::TrimRecipient(L" \tsupport@quarvane.example  \n"), L"Import Support Message", body),
              qvxui::kMailSent);
    const auto args = composer.Arguments();
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(args[0], "--subject");
    EXPECT_EQ(args[1], "Import Support Message");
    EXPECT_EQ(args[2], "--body");
    EXPECT_EQ(args[3], "Problem: a.cpp(1): Failed\nContext:\n\nProgram: test\nSystem: Linux\n");
    EXPECT_EQ(args[4], "support@quarvane.example");

    // No recipient: none is passed.
    EXPECT_EQ(mailer.Send(L"", L"s", L"b"), qvxui::kMailSent);
    // What remains is --subject, "s", --body and "b"; an empty fifth argument would be taken for
    // an address.
    EXPECT_EQ(composer.Arguments().size(), 4u);
}

TEST(SupportMessage, AnAttachmentGoesToTheComposerAsItsOwnArgument)
{
    const CFakeMailComposer composer(0);
    const qvxui::CMapiMailer mailer;
    // Texts a shell would act on reach the composer unchanged, each as one
    // argument.
    const std::wstring attachment = L"/tmp/support report; rm -rf $HOME.txt";
    EXPECT_EQ(mailer.SendMapiMessage(L"support@quarvane.example", L"Import `id` Support Message", L"a\nb $(id)",
                                     attachment),
              qvxui::kMailSent);
    EXPECT_EQ(composer.Arguments(),
              (std::vector<std::string>{"--subject", "Import `id` Support Message", "--body", "a\nb $(id)",
                                        "--attach", "/tmp/support report; rm -rf $HOME.txt",
                                        "support@quarvane.example"}));

    // Without an attachment and without a recipient neither is passed.
    EXPECT_EQ(mailer.SendMapiMessage(L"", L"s", L"b", L""), qvxui::kMailSent);
    EXPECT_EQ(composer.Arguments(), (std::vector<std::string>{"--subject", "s", "--body", "b"}));

    // From here on the mailer finds no composer, although the first fake is still in scope.
    const CFakeMailComposer none(0, false);
    EXPECT_EQ(qvxui::CMapiMailer().SendMapiMessage(L"a@b", L"s", L"b", attachment), qvxui::kMailUnavailable);
}

TEST(SupportMessage, ComposerAnswersAndAMissingComposer)
{
    struct SCase {
        int exitCode;
        uint32_t result;
    };
    // Exit code 3 means that no mail program is there; the other two codes tried, 1 and 4, both
    // become the general failure.
    for (const SCase c : {SCase{3, qvxui::kMailUnavailable}, SCase{1, qvxui::kMailFailure},
                          SCase{4, qvxui::kMailFailure}}) {
        SCOPED_TRACE(c.exitCode);
        const CFakeMailComposer composer(c.exitCode);
        EXPECT_EQ(qvxui::CMapiMailer().Send(L"a@b", L"s", L"b"), c.result);
    }
    const CFakeMailComposer none(0, false);
    const qvxui::CMapiMailer mailer;
    EXPECT_FALSE(mailer.IsAvailable());
    EXPECT_EQ(mailer.Send(L"a@b", L"s", L"b"), qvxui::kMailUnavailable);
    EXPECT_EQ(qvxui::MailFailureText(qvxui::kMailUnavailable),
              L"Failed to send support message. The following problem was reported:\n\nMail unavailable.");
    // A code without a text of its own is shown in hexadecimal: 7 becomes 0x7.
    EXPECT_EQ(qvxui::MailFailureText(7),
              L"Failed to send support message. The following problem was reported:\n\nUnknown MAPI error (0x7)");
}

TEST(SupportMessage, TheTitleNamesTheProgram)
{
    const CTestInformation info;
    EXPECT_EQ(qvxui::SupportMessageTitle(info), info.GetFileDescription() + L" Support Message");
}

TEST(SupportMessage, TheSavedFileIsUtf8WithLineFeeds)
{
    const fs::path dir = fs::temp_directory_path() / ("qv-support-save-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "support.txt";
    // The file starts with 500 bytes, more than the message has, so a write that did not truncate
    // would leave x's at the end.
    std::ofstream(file) << std::string(500, 'x');
    std::wstring error;
    // The carriage return is there to be dropped: "\r\n" is stored as "\n", and each u umlaut as
    // the two bytes c3 bc.
    ASSERT_TRUE(qvxui::WriteSupportMessageFile(file.wstring(), L"Problem: Tiefe \u00fcberpr\u00fcft\r\nline 2\n", error));
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // The literal is split after each \xbc because a hex escape takes in all hex digits that
    // follow, and both "b" and "f" are such digits.
    EXPECT_EQ(bytes.str(), "Problem: Tiefe \xc3\xbc" "berpr\xc3\xbc" "ft\nline 2\n");

    // A folder that does not exist: the reason comes back, nothing is made.
    EXPECT_FALSE(qvxui::WriteSupportMessageFile((dir / "missing" / "s.txt").wstring(), L"x", error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(qvxui::WriteFailureText(error), L"Failed to write support message\n" + error);
    fs::remove_all(dir);
}
