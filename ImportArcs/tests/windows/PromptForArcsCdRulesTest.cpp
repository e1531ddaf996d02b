// The CD prompt's decisions on CDs of the synthetic CD writer (the CD record
// is enough): the line naming the CD, which folders hold the CD asked for,
// and the "CD Locations" memory of Chart CDs.
#include "ArcsPromptTestSupport.h"

#include "wizard/PromptForArcsCdRules.h"

#include <plat/Locale.h>
#include <pvc/TimeZone.h>
#include <pvcui/DateTimeFormatter.h>
#include <qvx/AppRegistry.h>
#include <qvx/ProfilePrivate.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace prompt_rules_test {

namespace fs = std::filesystem;

// Tests the decisions without any window or display; the base fixture supplies the temporary
// folder m_dir and the CD writer Cd.
class PromptForArcsCdRules : public arcs_prompt_test::CPromptTest {
protected:
    static std::wstring Remembered(const std::wstring& cdName)
    {
        return rasui::CPromptForArcsCdRules::ReadCdLocation(cdName);
    }
};

// A request is only a name and a date. Whether it means a Chart CD or an Update CD is not stated
// here; the rules tell it from these, as IsUpdateRequest shows for WK03_18.
const ras::CArcCdIdentity kRc1{L"RC1", arcstest::Day(2018, 5, 14)};
const ras::CArcCdIdentity kUpdate{L"WK03_18", arcstest::Day(2018, 1, 15)};

// Formats the expected date in the user's own short form, so the test holds under any locale. UTC
// keeps the day from shifting: midnight UTC on 14 May is still 13 May in a zone west of Greenwich.
std::wstring ShortDate(const pvc::CDateTime& t)
{
    const pvcui::CDateTimeFormatter formatter(pvcui::CDateTimeFormatter::DateShort, pvcui::CDateTimeFormatter::TimeNone,
                                              pvc::CTimeZone::Utc(), plat::locale::kLocaleUserDefault,
                                              pvc::DaylightModes::Automatic);
    std::wstring text;
    return pvcui::FormatDateTime(t, text, formatter);
}

TEST_F(PromptForArcsCdRules, AnUpdateCdRequestShowsItsWeekAndNeverTouchesTheCdLocations)
{
    // The Update CD is written with the marker HCRF_B, the Chart CDs of these tests with HCRF_A.
    const std::wstring update = Cd("update", "WK03_18", "20180115", "HCRF_B");
    // Even a value named after the Update CD is neither read nor written.
    rasui::CPromptForArcsCdRules::WriteCdLocation(L"WK03_18", update);
    rasui::CPromptForArcsCdRules rules(kUpdate);
    EXPECT_TRUE(rules.IsUpdateRequest());
    EXPECT_EQ(rules.GetInsertText(), L"Please insert the ARCS Update CD WK03_18");
    EXPECT_FALSE(rules.AcceptRememberedFolder());
    EXPECT_EQ(rules.GetFolder(), L"");
    // The value planted above is cleared first, so that the last check shows that accepting the CD
    // wrote nothing in its place.
    rasui::CPromptForArcsCdRules::WriteCdLocation(L"WK03_18", L"");
    const auto effect = rules.OnFolderState(1, update);
    EXPECT_TRUE(effect.endWithOk);
    EXPECT_EQ(Remembered(L"WK03_18"), L"");
}

TEST_F(PromptForArcsCdRules, AChartCdIsRecognisedInTheSameOrALaterIssueOnly)
{
    rasui::CPromptForArcsCdRules rules(kRc1);
    EXPECT_EQ(rules.GetInsertText(),
              L"Please insert the ARCS Chart CD RC1 dated " + ShortDate(kRc1.issueDate) + L" or later");
    // Each refused case departs from the request in one point only: the date (13 May is before 14
    // May), the name (RC2) or the marker (HCRF_Q). The accepted ones have the same date or a later
    // one.
    const struct {
        const char* folder;
        const char* name;
        const char* date;
        const char* marker;
        bool recognised;
    } cases[] = {
        {"same", "RC1", "20180514", "HCRF_A", true},
        {"later", "RC1", "20180515", "HCRF_A", true},
        {"much-later", "RC1", "20190101", "HCRF_A", true},
        {"older", "RC1", "20180513", "HCRF_A", false},
        {"other", "RC2", "20180514", "HCRF_A", false},
        {"not-arcs", "RC1", "20180514", "HCRF_Q", false},
    };
    for (const auto& c : cases) {
        const std::wstring folder = Cd(c.folder, c.name, c.date, c.marker);
        // An accepted case leaves its folder remembered. Without this, "older" would still find
        // the folder of "much-later" and its check for an empty memory would fail.
        rasui::CPromptForArcsCdRules::WriteCdLocation(L"RC1", L"");
        rasui::CPromptForArcsCdRules prompt(kRc1);
        const auto effect = prompt.OnFolderState(1, folder);
        EXPECT_EQ(effect.endWithOk, c.recognised) << c.folder;
        // The folder is taken over even when its CD is refused; recognition decides only whether
        // the prompt ends and whether the folder is remembered.
        EXPECT_EQ(prompt.GetFolder(), folder) << c.folder;
        EXPECT_EQ(Remembered(L"RC1"), c.recognised ? folder : L"") << c.folder;
    }
    // A folder without "README.CDV", and one that does not exist.
    fs::create_directories(m_dir / "empty");
    for (const std::wstring& folder : {(m_dir / "empty").wstring() + L"/", (m_dir / "missing").wstring() + L"/"}) {
        rasui::CPromptForArcsCdRules prompt(kRc1);
        EXPECT_FALSE(prompt.OnFolderState(1, folder).endWithOk);
        // CheckCd looks again at the folder just reported and must answer no, also for a folder
        // that does not exist, without throwing.
        EXPECT_FALSE(prompt.CheckCd());
    }
}

TEST_F(PromptForArcsCdRules, ARememberedFolderStillHoldingTheCdIsTakenWithoutTheUser)
{
    const std::wstring folder = Cd("rc1", "RC1", "20180514");
    {
        // The first prompt is gone before the second is made, so what it remembered under RC1 is
        // all that passes between them.
        rasui::CPromptForArcsCdRules first(kRc1);
        EXPECT_FALSE(first.AcceptRememberedFolder()) << "nothing remembered yet";
        ASSERT_TRUE(first.OnFolderState(1, folder).endWithOk);
    }
    rasui::CPromptForArcsCdRules second(kRc1);
    EXPECT_TRUE(second.AcceptRememberedFolder());
    EXPECT_EQ(second.GetFolder(), folder);
    // The accepted folder wins over what is typed later.
    second.SetTypedFolder(L"/elsewhere/");
    EXPECT_EQ(second.GetFolder(), folder);

    // The disc in that folder replaced by an older issue: asked again.
    fs::remove_all(m_dir / "rc1");
    // The path is the remembered one, but the CD now in it dates from 1 March, before 14 May. The
    // memory is thus only a hint, and the CD is read afresh each time.
    Cd("rc1", "RC1", "20180301");
    rasui::CPromptForArcsCdRules third(kRc1);
    EXPECT_FALSE(third.AcceptRememberedFolder());
    EXPECT_EQ(third.GetFolder(), L"");
}

TEST_F(PromptForArcsCdRules, TheFolderControlsReportsFillTheStatusLines)
{
    rasui::CPromptForArcsCdRules rules(kRc1);
    // The two lines are optionals: an empty text means the line is set to nothing, no value means
    // the line is not touched. Kind 0 sets both, kind 2 only the first.
    auto e0 = rules.OnFolderState(0, L"The folder does not exist");
    EXPECT_EQ(e0.secondLine, L"The folder does not exist");
    EXPECT_EQ(e0.firstLine, L"");
    EXPECT_FALSE(e0.endWithOk);
    EXPECT_EQ(rules.GetFolder(), L"") << "kind 0 takes no folder";

    auto e2 = rules.OnFolderState(2, L"CD-ROM drive: RC1");
    EXPECT_EQ(e2.firstLine, L"CD-ROM drive: RC1");
    EXPECT_FALSE(e2.secondLine.has_value());

    for (long other : {3L, 4L, -1L}) {
        auto e = rules.OnFolderState(other, L"text");
        EXPECT_FALSE(e.firstLine.has_value()) << other;
        EXPECT_FALSE(e.secondLine.has_value()) << other;
        EXPECT_FALSE(e.endWithOk) << other;
    }
    // Kind 1 reports a usable folder. It is shown and kept even though it holds RC2, but the
    // prompt stays open.
    const std::wstring other = Cd("rc2", "RC2", "20180514");
    auto e1 = rules.OnFolderState(1, other);
    EXPECT_EQ(e1.secondLine, other);
    EXPECT_EQ(e1.firstLine, L"");
    EXPECT_FALSE(e1.endWithOk);
    EXPECT_EQ(rules.GetFolder(), other);
}

// False means that nothing was ejected. A plain folder and an empty name both end so, and the
// folder's files stay.
TEST_F(PromptForArcsCdRules, EjectingTheDriveOfAFolderOnADiskLeavesItAlone)
{
    const std::wstring folder = Cd("update", "WK03_18", "20180115", "HCRF_B");
    EXPECT_FALSE(rasui::EjectFolderDrive(folder));
    EXPECT_TRUE(fs::exists(m_dir / "update" / "README.CDV"));
    EXPECT_FALSE(rasui::EjectFolderDrive(L""));
}

} // namespace prompt_rules_test
