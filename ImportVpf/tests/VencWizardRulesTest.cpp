/*
 * Checks the wizard's page rules and the verdicts on a chosen folder by plain function calls, with
 * no wizard window. The first test is a table over page and action alone. The other two run on
 * real folders that the fixture lays out in a temporary directory. The last one hands FindVencNext
 * its question and its error display as callbacks, so the test plays the user and records what
 * would have been shown.
 */
#include "venc/VencWizardRules.h"

#include <gtest/gtest.h>

#include <env/Exception.h>
#include <file/VolumeInfo.h>

#include <filesystem>
#include <string>

#include "RasTestSupport.h"

namespace {

using namespace vpf;

// Choose Action is the page listed with both actions, because there the action decides the way on.
// Find Updates is listed with the Install action and must still lead to the Update page, so the
// page outranks the action there. A 0 means there is no page in that direction.
TEST(VencWizardRules, NavigationAndPromptsFollowThePagesAndTheChosenAction)
{
    const struct {
        int page, action, next, back;
        const wchar_t* prompt;
    } rows[] = {
        {kPageFindVenc, kActionInstall, kPageChooseAction, 0, L"Press 'Next' to choose Update or Install"},
        {kPageChooseAction, kActionInstall, kPageFindDatabase, kPageFindVenc, L"Press 'Next' to choose an Install source"},
        {kPageChooseAction, kActionUpdate, kPageFindUpdates, kPageFindVenc, L"Press 'Next' to choose an Update source"},
        {kPageFindDatabase, kActionInstall, kPageInstall, kPageChooseAction, L"Press 'Next' to begin the Installation"},
        {kPageFindUpdates, kActionInstall, kPageUpdate, kPageChooseAction, L"Press 'Next' to begin the Update"},
        {kPageInstall, kActionInstall, 0, kPageFindDatabase, L"Press 'Finish' to close the wizard"},
        {kPageUpdate, kActionUpdate, 0, kPageFindUpdates, L"Press 'Finish' to close the wizard"},
        {24999, kActionInstall, 0, 0, L""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(VencWizardNextPage(row.page, row.action), row.next) << row.page << "/" << row.action;
        EXPECT_EQ(VencWizardPreviousPage(row.page), row.back) << row.page;
        EXPECT_EQ(VencWizardPrompt(row.page, row.action), row.prompt) << row.page << "/" << row.action;
    }
}

class FindVencCheck : public ::testing::Test {
protected:
    FindVencCheck()
    {
        std::filesystem::create_directories(m_temp.Utf8("venc"));
        CVencFolderName(file::CFolderName(m_temp.Wide("venc"))).Create();
        // The recursive copy makes DNC17 itself but not its parent, so database/ must already be
        // there from Create() above.
        std::filesystem::copy(std::string(QV_SHARED_DATA) + "/vpf/dnc17/DNC17", m_temp.Utf8("venc/database/DNC17"),
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(m_temp.Utf8("emptyvenc"));
        CVencFolderName(file::CFolderName(m_temp.Wide("emptyvenc"))).Create();
        std::filesystem::create_directories(m_temp.Utf8("empty"));
        // One empty sub-folder is enough to make "full" count as holding something.
        std::filesystem::create_directories(m_temp.Utf8("full/charts"));
    }
    rastest::CTempFolder m_temp;
};

TEST_F(FindVencCheck, TheDescriptionNextAndPromptForEachKindOfFolder)
{
    // The rows keep c_str() pointers into this string, so it must stay alive and unchanged until
    // the loop ends.
    const std::wstring choose = L"Press 'Next' to choose Update or Install";
    const struct {
        bool exists;
        std::string text;
        const wchar_t* verdict;
        bool next;
        const wchar_t* prompt;
    } rows[] = {
        {true, "venc", L"\n\nDNC Chart Folder containing the following DNC databases:\n\nDNC17\n", true, choose.c_str()},
        {true, "emptyvenc", L"\n\nDNC Chart Folder containing the following DNC databases:\n\n", true, choose.c_str()},
        {true, "empty", L"\n\nAn empty folder that could be made into a DNC Chart Folder", true, choose.c_str()},
        {true, "full", L"\n\nNot a valid DNC Chart Folder", false, L""},
        {false, "missing", L"Press 'Next' to create an empty chart folder here", true,
         L"Press 'Next' to create a new DNC Chart Folder"},
    };
    for (const auto& row : rows) {
        const std::wstring folder = m_temp.Wide(row.text + "/");
        const SVencFolderState state = DescribeVencFolder(row.exists, folder, folder);
        // A missing folder has no volume text, so its verdict is the whole description; the other
        // verdicts follow the volume text after a blank line.
        const std::wstring volume = row.exists ? file::CVolumeInfo(folder).GetDescription() : L"";
        EXPECT_EQ(state.description, volume + row.verdict) << row.text;
        EXPECT_EQ(state.nextAllowed, row.next) << row.text;
        EXPECT_EQ(state.prompt, row.prompt) << row.text;
    }
    const SVencFolderState blank = DescribeVencFolder(false, L"", L"");
    EXPECT_EQ(blank.description, L"Not a valid folder");
    EXPECT_FALSE(blank.nextAllowed);
    EXPECT_EQ(blank.prompt, L"");
}

TEST_F(FindVencCheck, NextAsksOnlyForAnExistingFolderAndStaysOnARefusal)
{
    std::wstring asked;
    int errors = 0;
    bool answer = false;
    // The callbacks capture by reference, so setting answer later in the test changes the reply
    // given by this same host.
    const SFindVencNextHost host {[&](const std::wstring& question) {
                                      asked = question;
                                      return answer;
                                  },
                                  [&] {
                                      ++errors;
                                      try {
                                          // A bare throw rethrows the exception being handled.
                                          // FindVencNext must therefore call this from inside its
                                          // catch block; with no exception in flight the program
                                          // would terminate.
                                          throw;
                                      } catch (const env::CExceptionUser& e) {
                                          EXPECT_EQ(e.GetProblem(), L"Cannot create VENC - Folder is not empty");
                                      }
                                  }};
    const std::wstring empty = m_temp.Wide("empty/");
    // No: nothing is made, the page stays.
    EXPECT_FALSE(FindVencNext(empty, true, host));
    EXPECT_EQ(asked, empty + L"\n\nDo you want to start using this folder for DNC Charts?");
    EXPECT_FALSE(std::filesystem::exists(m_temp.Utf8("empty/quarvane.venc")));
    // Yes: the VENC is made.
    answer = true;
    EXPECT_TRUE(FindVencNext(empty, true, host));
    EXPECT_TRUE(std::filesystem::is_directory(m_temp.Utf8("empty/working")));

    // A folder the page has just created is made a VENC without asking.
    asked.clear();
    std::filesystem::create_directories(m_temp.Utf8("created"));
    // The folder is on disk by now but the flag is false, and it is the flag that leaves out the
    // question.
    EXPECT_TRUE(FindVencNext(m_temp.Wide("created/"), false, host));
    EXPECT_EQ(asked, L"");
    // A VENC goes on at once.
    EXPECT_TRUE(FindVencNext(m_temp.Wide("venc/"), true, host));
    // The answer is still Yes, so a needless question would not change the result; only the empty
    // text shows that none was asked.
    EXPECT_EQ(asked, L"");
    EXPECT_EQ(errors, 0);
    // A folder holding something: the refusal is shown, the page stays.
    EXPECT_FALSE(FindVencNext(m_temp.Wide("full/"), true, host));
    EXPECT_EQ(errors, 1);
}

} // namespace
