/*
 * Runs whole portfolio updates against a real store on disk and checks what each leaves there, the
 * log lines, the questions asked and the summary. The fixtures write Chart and Update CDs as
 * folders, stand in a link for the CD drive, and make a CDrivePortfolio with a fixed clock and a
 * scripted answer queue. A test first builds the store and the CDs, then calls Plan, may then
 * spoil something the plan counted on, and calls RunPlan. Results are read back from the chart
 * containers, the saved directory and the two logs of CRunMonitor. The last tests read the store
 * through the chart library, down to drawn pixels, and repeat a run from CDs with lower-case
 * names.
 */
#include "arcs/Install_ARCS.h"
#include "arcs/Portfolio_ARCS.h"
#include "PortfolioFixture.h"
#include "cdgen/ArcsCdPair.h"
#include "cdgen/ArcsCd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>

#include <env/Exception.h>
#include <plat/Locale.h>
#include <qvx/ProgressMonitor.h>
#include <ChartDrawTestCharts.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <ras/ArcMultiFile.h>
#include <ras/ChartDibDraw.h>
#include <ras/ChartHeader.h>
#include <ras/ChartDirectory.h>
#include <ras/GeneralNoticesToMariners.h>
#include <ras/RencFileLock.h>
#include <ras/RencHost.h>
#include <ras/RencMetaData.h>
#include <ras/StubFileChartData.h>
#include <plat/File.h>

#include <RencStoreFixture.h>

namespace {

namespace fs = std::filesystem;
using arcstest::Day;
using arcstest::Entry;
using arcstest::SCd;
using arcstest::SChart;
using arcstest::UpdateCd;
using ras::CArcCdIdentity;
using ras::CPortfolio_ARCS;
using Answer = CPortfolio_ARCS::CdQuestionAnswer;

// Plan hands this to the portfolio as its clock, so the date written into a chart withdrawn by a
// run can be compared exactly instead of against the real time.
const pvc::CDateTime kRunAt = pvc::CDateTime::FromUtcFields(2018, 3, 15, 9, 8, 7);

// Keeps what reaches a log destination.
struct CRunLog : qvx::CLogger::CDestination {
    void Write(const std::wstring& text) override { lines.push_back(text); }
    // Compares whole lines, so the text must hold everything including the tab after the chart
    // name; a part of a line counts as zero.
    long Count(const std::wstring& text) const { return std::count(lines.begin(), lines.end(), text); }
    // The lines from the first that starts with the text on.
    std::vector<std::wstring> From(const std::wstring& start) const
    {
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test that does not search the rest.
        const auto at = std::find_if(lines.begin(), lines.end(),
                                     [&](const std::wstring& line) { return line.rfind(start, 0) == 0; });
        // When no line starts with the text, both iterators are the end and the result is empty,
        // so a comparison with expected lines fails instead of crashing.
        return {at, lines.end()};
    }
    std::vector<std::wstring> lines;
};

// Keeps every action the progress shows.
class CRunMonitor : public qvx::CProgressMonitor {
public:
    // Destination 0 fills page and destination 1 fills run. The base gets pointers to members of
    // this object, so the logs can be read straight from the monitor after a run.
    CRunMonitor()
    {
        SetDestination(0, &page);
        SetDestination(1, &run);
    }
    bool Showed(const std::wstring& action) const
    {
        return std::find(actions.begin(), actions.end(), action) != actions.end();
    }
    CRunLog page;
    CRunLog run;
    // A new entry is made only when the action differs from the one before: the reports A, A, B, A
    // leave A, B, A.
    std::vector<std::wstring> actions;
    // The user presses Stop once this action has moved on.
    std::wstring stopIn;

protected:
    void ShowProgress(int percent, int overallPercent, const std::wstring& action) override
    {
        qvx::CProgressMonitor::ShowProgress(percent, overallPercent, action);
        if (actions.empty() || actions.back() != action)
            actions.push_back(action);
        // Waiting for a percentage above 0 lets the action begin before the stop arrives, so the
        // run is interrupted in the middle of it and not ahead of it.
        if (action == stopIn && percent > 0) {
            // Cleared so that later reports of the same action do not ask again. A test can also
            // read the empty string as proof that the stop was really pressed.
            stopIn.clear();
            RequestCancel();
        }
    }
};

// The wizard's part in a run: CDs go into one drive, and a CD already in it
// is taken without asking; otherwise the base asks its question, which the
// test's script answers (and may put another CD into the drive first).
class CDrivePortfolio : public CPortfolio_ARCS {
public:
    using CPortfolio_ARCS::CPortfolio_ARCS;
    using CPortfolio_ARCS::IsCdInFolder;

    // Each request is recorded, also those that never become a question, so requests can be longer
    // than the fixture's m_questions. The folder is set to the drive before the base is called,
    // because the base leaves the folder as it finds it. An Update CD goes to the base's question
    // even when it lies in the drive; only a Chart CD is taken silently.
    void RequestCD(int32_t& answer, std::wstring& folder, const CArcCdIdentity& cd) override
    {
        requests.push_back(cd.description);
        folder = drive;
        if (IsCdInFolder(drive, cd) && !cd.IsUpdate()) {
            answer = kUseCd;
            return;
        }
        CPortfolio_ARCS::RequestCD(answer, folder, cd);
    }

    // The path of the link with a closing slash. It stays the same when Insert changes the CD, so
    // a plan finds the new CD under the folder it already knows.
    std::wstring drive;
    std::vector<std::wstring> requests;
};

CPortfolio_ARCS::CChartNames Names(std::initializer_list<const wchar_t*> names)
{
    CPortfolio_ARCS::CChartNames set;
    for (const wchar_t* name : names)
        set.insert(name);
    return set;
}

// Adds to the store fixture a drive, a question script and a fixed clock. The drive is a symbolic
// link that Insert points at a CD folder, so changing CDs in the middle of a run is one link swap.
// Expected texts hold US dates and numbers, which m_us provides for as long as a test lives.
class PortfolioRunTest : public arcstest::CPortfolioStoreFixture {
protected:
    // A Chart CD with the files of the charts, each chart issued on its
    // catalogue date.
    arcstest::SLayout ChartCd(const std::string& folder, const std::string& name, const std::string& date,
                              std::vector<SChart> charts)
    {
        SCd cd;
        cd.name = name;
        cd.date = date;
        cd.charts = std::move(charts);
        return arcstest::WriteChartCd(
            cd, m_folder.Path() + folder,
            [](const SChart& chart) {
                arcstest::SChartFileFields fields;
                // Splits the catalogue date into numbers: 20180110 gives 20180110 / 10000 = 2018,
                // 201801 % 100 = 1 and 20180110 % 100 = 10. An entry without an issue date would
                // make stoi throw.
                const int day = std::stoi(chart.issueDate);
                fields.issueDate = Day(day / 10000, day / 100 % 100, day % 100);
                // Four digits of year, then five of number. The scenario expects chart 1006,
                // installed from such a CD, to show it as "00001 of 2018" before its update.
                fields.notice = "201800001";
                return fields;
            },
            m_folder.Path() + "writer");
    }
    // Puts a CD into the drive (a link to its folder).
    void Insert(const std::wstring& cd)
    {
        std::error_code ignored;
        // Removes the link itself and not the CD folder behind it. It has to go first, because a
        // symbolic link cannot be created over an existing name; on the first call there is
        // nothing to remove, which is no error.
        fs::remove(m_drive, ignored);
        fs::create_directory_symlink(plat::text::ToUtf8(cd), m_drive);
    }
    // Makes the plan but does not run it, which leaves a test room to damage or remove files the
    // plan already counted on. The plan's hook uses this fixture's script, and the monitor must be
    // the one later given to RunPlan. Without a threshold a null date is passed.
    std::unique_ptr<CDrivePortfolio> Plan(const std::wstring& update, CRunMonitor& monitor,
                                          const pvc::CDateTime& threshold = {})
    {
        auto plan = std::make_unique<CDrivePortfolio>(monitor, update, StoreFolder(), threshold, [] { return kRunAt; });
        plan->drive = plat::text::FromUtf8(m_drive + "/");
        // Answers from the front of the script. Once the script is used up the answer is No, so a
        // test needs to list only the answers up to the last one that matters.
        plan->SetCdQuestion([this](const std::wstring& message) {
            m_questions.push_back(message);
            if (m_answers.empty())
                return Answer::No;
            // The pair is copied out, not referenced, since pop_front destroys the element while
            // its answer and action are still needed.
            const auto [answer, action] = m_answers.front();
            m_answers.pop_front();
            // The action runs before the answer goes back, so with Yes the new CD is already in
            // the drive when the run looks there.
            if (action)
                action();
            return answer;
        });
        // The number of operations is known only after planning, so the monitor is reset and told
        // of it here, between the plan and its run.
        monitor.Reset();
        monitor.AddOperations(plan->GetOperationCount());
        return plan;
    }
    // A whole run of a plan of the Update CD: the plan's result.
    bool RunPlan(CDrivePortfolio& plan, CRunMonitor& monitor) { return plan.Run(monitor); }
    // Reads the container from disk at each call, so a test sees what was stored and not what the
    // plan holds in memory. A stub kept in a variable does not follow later changes.
    ras::CStubFileChartData Stub(const std::wstring& chart) const { return ras::CStubFileChartData(Live(chart)); }
    // The charts of the saved directory.
    std::vector<std::wstring> DirectoryCharts() const
    {
        // Gives each chart as its name followed by its states in a fixed order, for instance "2001
        // withdrawn full" for a withdrawn chart whose full data is still there, or "1002" alone
        // for a plain catalogue entry.
        std::vector<std::wstring> charts;
        for (const auto& [name, stub] : ras::CChartDirectory(m_store))
            charts.push_back(name + (stub->m_withdrawn ? L" withdrawn" : L"") + (stub->m_complete ? L" full" : L""));
        return charts;
    }
    // A store's general notices as new as the Update CD's, so that a plan
    // does not copy them.
    void CurrentGeneralNotices()
    {
        ras::CGeneralNoticesToMariners stored;
        // The same day as the date UpdateCd gives its CD (20180314), so the CD's notices are not
        // newer than the store's.
        stored.m_date = Day(2018, 3, 14);
        stored.Save(m_store.RootFolder().Combine(L"admiralty.gnm"));
    }

    const plat::locale::CScopedLocale m_us {plat::locale::EnglishUS()};
    // Built from the base fixture's folder, which exists before this member does. There is nothing
    // at this path until the first Insert.
    const std::string m_drive = m_folder.Path() + "drive";
    std::vector<std::wstring> m_questions;
    // The script: each answer, and what the user does before it (puts a
    // CD into the drive).
    std::deque<std::pair<Answer, std::function<void()>>> m_answers;
};

const wchar_t* const kDriveLines = L"\n\nPress 'Yes' to use this CD\nPress 'No' to skip this CD";

TEST_F(PortfolioRunTest, CdRequestTextsAndAnswers)
{
    // The description decides the wording. "WK11_18" and "UPDATE" ask for the Update CD without
    // naming it, while a Chart CD is named and may be "or later", since a later one holds the
    // earlier issues too. A null date drops the whole date part.
    const struct {
        CArcCdIdentity cd;
        const wchar_t* message;
    } rows[] = {
        {{L"WK11_18", Day(2018, 3, 14)}, L"Please insert the Update CD  dated 3/14/2018"},
        {{L"UPDATE", pvc::CDateTime()}, L"Please insert the Update CD "},
        {{L"RC1", Day(2018, 3, 2)}, L"Please insert the Chart CD RC1 dated 3/2/2018 or later"},
        {{L"RC2", pvc::CDateTime()}, L"Please insert the Chart CD RC2"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CPortfolio_ARCS::CdRequestMessage(row.cd, L"/media/cdrom/"),
                  row.message + std::wstring(L"\ninto your CD drive (/media/cdrom/)") + kDriveLines)
            << plat::text::ToUtf8(row.cd.description);

    CRunMonitor monitor;
    CurrentGeneralNotices();
    CPortfolio_ARCS plan(monitor, WriteCdFolder(UpdateCd({}), "update"), StoreFolder(), {});
    std::wstring folder = L"/media/cdrom/";
    // Starts at a value that is none of the three answers, so the check below proves that the call
    // wrote it.
    int32_t answer = -1;
    plan.RequestCD(answer, folder, {L"RC1", Day(2018, 3, 2)});
    EXPECT_EQ(answer, 1) << "without a question hook every CD is skipped";
    // The question's answers map to the codes a run works with: Yes to 0 (use the CD), No to 1
    // (skip it), Cancel to 2.
    for (const auto& [given, expected] : {std::pair {Answer::Yes, 0}, {Answer::No, 1}, {Answer::Cancel, 2}}) {
        std::wstring asked;
        // The answer is captured by a copy under its own name, because a lambda cannot portably
        // capture a structured binding by reference in C++17.
        plan.SetCdQuestion([&, given = given](const std::wstring& message) {
            asked = message;
            return given;
        });
        plan.RequestCD(answer, folder, {L"RC1", Day(2018, 3, 2)});
        EXPECT_EQ(answer, expected);
        EXPECT_EQ(folder, L"/media/cdrom/") << "the base leaves the folder";
        EXPECT_EQ(asked, CPortfolio_ARCS::CdRequestMessage({L"RC1", Day(2018, 3, 2)}, folder));
    }
}

TEST(PortfolioSummaryTest, Lines)
{
    const plat::locale::CScopedLocale us {plat::locale::EnglishUS()};
    // Makes the given number of different names, counting up from 10000, for rows in which only
    // the size of the set matters.
    const auto many = [](size_t count) {
        CPortfolio_ARCS::CChartNames names;
        for (size_t n = 0; n < count; ++n)
            names.insert(std::to_wstring(10000 + n));
        return names;
    };
    // Returns the one line below the heading. With any other number of lines it returns a text
    // such as "(3 lines)", which matches no row and shows in the failure how many there were.
    const auto line = [](const CPortfolio_ARCS::CRunResults& results) {
        const auto lines = CPortfolio_ARCS::SummaryLines(results, ras::CNativeFormat(ras::CNativeFormat::ARCS));
        EXPECT_EQ(lines.front(), L"Portfolio management summary:");
        return lines.size() == 2 ? lines[1] : L"(" + std::to_wstring(lines.size() - 1) + L" lines)";
    };
    using R = CPortfolio_ARCS::CRunResults;
    // Each row fills one list of otherwise empty results, so exactly one line must follow the
    // heading. Pairs of rows with one and with several charts pin down the singular and plural
    // wording, and 1,234 the grouping of thousands.
    const struct {
        std::function<void(R&)> fill;
        const wchar_t* line;
    } rows[] = {
        {[](R& r) { r.fullChartsMarkedWithdrawn = Names({L"1"}); },
         L"1 chart marked as withdrawn (This  can still be opened)."},
        {[&](R& r) { r.fullChartsMarkedWithdrawn = many(1234); },
         L"1,234 charts marked as withdrawn (These  can still be opened)."},
        {[](R& r) { r.stubFilesMarkedWithdrawn = Names({L"1", L"2"}); },
         L"2 catalog entries marked as referring to withdrawn charts."},
        {[](R& r) { r.deletedCharts = Names({L"1"}); }, L"1 catalog entry old withdrawn charts deleted."},
        {[](R& r) { r.stubFilesWritten = Names({L"1", L"2"}); }, L"2 catalog entries installed. "},
        {[](R& r) { r.stubFilesWritten = Names({L"1"}); }, L"1 catalog entry installed. "},
        {[&](R& r) { r.fullChartsInstalled = many(2); }, L"2 charts installed (new or re-issued). "},
        {[](R& r) { r.updatedCharts = Names({L"1"}); }, L"1 previously installed chart was updated."},
        {[&](R& r) { r.updatedCharts = many(2); }, L"2 previously installed charts were updated."},
        {[](R& r) { r.generalNoticesCopied = true; }, L"The ARCS General Notices to Mariners file was updated."},
        {[](R& r) { r.chartsMarkedOutOfDate = Names({L"1"}); },
         L"1 chart marked as out of date. This can be corrected later when the required CDs are available."},
        {[&](R& r) { r.chartsMarkedOutOfDate = many(3); },
         L"3 charts marked as out of date. These can be corrected later when the required CDs are available."},
        {[](R& r) { r.stubFilesNotWritten = Names({L"1"}); }, L"1 catalog entry was skipped."},
        {[&](R& r) { r.stubFilesNotWritten = many(2); }, L"2 catalog entries were skipped."},
        {[](R& r) { r.fullChartsNotInstalled = Names({L"1"}); }, L"1 chart was skipped."},
        {[&](R& r) { r.fullChartsNotInstalled = many(2); }, L"2 charts were skipped."},
        {[](R& r) { r.failedCharts = Names({L"1"}); }, L"1 chart was not installed/updated because of an error."},
        {[&](R& r) { r.failedCharts = many(1000); }, L"1,000 charts were not installed/updated because of an error."},
    };
    for (const auto& row : rows) {
        R results;
        row.fill(results);
        EXPECT_EQ(line(results), row.line);
    }

    // Failed charts are named with what they failed on; a Stop is no error.
    R failed;
    // Named out of order on purpose of the comparison below: the lines come out sorted by chart
    // name, 1267 before 2182A, each with its own reason. The stopped chart 5011 gets a separate
    // line and is not among the two errors.
    failed.failedCharts = Names({L"2182A", L"1267"});
    failed.failures = {{L"2182A", L"Unable to open file (/cd/TEMP_NM/18_01300.txt: No such file or directory)"},
                       {L"1267", L"Insufficient disk space (1 < 2)"}};
    failed.stoppedCharts = Names({L"5011"});
    EXPECT_EQ(CPortfolio_ARCS::SummaryLines(failed, ras::CNativeFormat(ras::CNativeFormat::ARCS)),
              (std::vector<std::wstring> {
                  L"Portfolio management summary:",
                  L"2 charts were not installed/updated because of an error.",
                  L"    1267: Insufficient disk space (1 < 2)",
                  L"    2182A: Unable to open file (/cd/TEMP_NM/18_01300.txt: No such file or directory)",
                  L"1 chart was not installed/updated because the run was stopped.",
              }));

    // Counts of charts in two lists.
    const auto lines = [](const R& results) {
        // The other format shows up in the name of the general notices file, "Seafarer" where the
        // rows above have "ARCS".
        return CPortfolio_ARCS::SummaryLines(results, ras::CNativeFormat(ras::CNativeFormat::Seafarer));
    };
    R one;
    one.stubFilesWritten = Names({L"1"});
    one.fullChartsInstalled = Names({L"1"});
    one.updatedCharts = Names({L"1"});
    one.generalNoticesCopied = true;
    EXPECT_EQ(lines(one), (std::vector<std::wstring> {
                              L"Portfolio management summary:",
                              L"1 catalog entry installed. This was  then overwritten with a full chart .",
                              L"1 chart installed (new or re-issued). This was then updated.",
                              L"The Seafarer General Notices to Mariners file was updated.",
                          }));
    R several;
    // The numbers come from overlaps. Entries 1, 2, 3 and full charts 1, 2, 4, 5 share 1 and 2,
    // hence "2 of these were"; full charts and updates 1, 6, 7 share only 1, hence "1 of these
    // was". Updates 6 and 7 have no installation in this run and are counted as previously
    // installed.
    several.stubFilesWritten = Names({L"1", L"2", L"3"});
    several.fullChartsInstalled = Names({L"1", L"2", L"4", L"5"});
    several.updatedCharts = Names({L"1", L"6", L"7"});
    EXPECT_EQ(lines(several), (std::vector<std::wstring> {
                                  L"Portfolio management summary:",
                                  L"3 catalog entries installed. 2 of these were  then overwritten with full charts .",
                                  L"4 charts installed (new or re-issued). 1 of these was then updated.",
                                  L"2 previously installed charts were updated.",
                              }));
    // Now a single chart is in all three lists. One of three entries was overwritten, which needs
    // the singular inside a plural sentence, and as 3 was installed in this run there is no line
    // for previously installed charts.
    several.fullChartsInstalled = Names({L"3"});
    several.updatedCharts = Names({L"3"});
    EXPECT_EQ(lines(several)[1], L"3 catalog entries installed. 1 of these was  then overwritten with a full chart .");
    EXPECT_EQ(lines(several)[2], L"1 chart installed (new or re-issued). This was then updated.");
    EXPECT_EQ(lines(R {}), std::vector<std::wstring> {L"Portfolio management summary:"});
}

TEST_F(PortfolioRunTest, NothingPlannedStillRebuildsTheDirectoryAndTouchesTheMarkerOnce)
{
    CurrentGeneralNotices();
    const std::string marker = plat::text::ToUtf8(m_store.GetMarkerFile().AsString());
    // An hour back, so that a touch during the run gives a clearly later time even on a file
    // system with coarse time stamps.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(marker, old);
    CRunMonitor monitor;
    auto plan = Plan(WriteCdFolder(UpdateCd({}), "update"), monitor);
    // The Update CD lists no charts, the store has none to withdraw and its notices are current,
    // so the rebuilding of the directory is the only operation left.
    ASSERT_EQ(plan->GetOperationCount(), 1);
    // Removed after planning, so the file found after the run can only have been written by the
    // run.
    fs::remove(plat::text::ToUtf8(m_store.FileName_Directory().AsString()));

    EXPECT_TRUE(RunPlan(*plan, monitor));
    const std::vector<std::wstring> expected {L"Updating charts from WK11_18 (3/14/2018)",
                                              L"Portfolio management summary:"};
    EXPECT_EQ(monitor.page.lines, expected);
    EXPECT_EQ(monitor.run.lines, expected);
    EXPECT_TRUE(m_store.FileName_Directory().Exists());
    EXPECT_FALSE(plan->HoldsStoreLock());
    EXPECT_GT(fs::last_write_time(marker), old) << "the release touched the marker";
    // Taking the lock throws while another holder has it. The temporary gives it back at the end
    // of the statement, before the marker's time is set again below.
    EXPECT_NO_THROW(ras::CRencFileLock(m_store.GetMarkerFile().AsString(), false)) << "another writer may start";
    // Set back once more so that a second touch, from the destruction of the plan, would show. It
    // must come after the trial lock above, which uses the same marker file.
    fs::last_write_time(marker, old);
    plan.reset();
    EXPECT_EQ(fs::last_write_time(marker), old) << "and only once";
    EXPECT_TRUE(m_questions.empty());
}

// A store filled from RC1 of 5 January: the full chart 2001 and the stub
// files 2002, 2003 (withdrawn long ago) and 1004, the full chart 1006; the
// Update CD WK11_18 lists 1001 and 1004 on RC1 of 10 January, 1002 (with
// notices, so it is also to be updated) on RC1 of 2 March and 1003 on RC2,
// and corrects 1006 with a later notice. RC1 CDs of 20 February and 5 March
// and RC2 are at hand.
class PortfolioRunScenarioTest : public PortfolioRunTest {
protected:
    // Builds the store first and the CDs after it; the store is complete before a test calls Plan.
    // The Update CD does not list 2001, 2002 and 2003, which is why a plan withdraws the first
    // two; 2003 is withdrawn already.
    PortfolioRunScenarioTest()
    {
        const arcstest::SLayout base = ChartCd("base", "RC1", "20180105",
                                               {Entry("2001", "RC1", "20180101"), Entry("2002", "RC1", "20180101"),
                                                Entry("2003", "RC1", "20180101"), Entry("1004", "RC1", "20180110"),
                                                Entry("1006", "RC1", "20180110")});
        const std::wstring baseCd = plat::text::FromUtf8(base.root);
        Install(baseCd, Names({L"2001", L"1006"}), false);
        Install(baseCd, Names({L"2002", L"2003", L"1004"}), true);
        // Changed at the start of 2017, which is before the threshold of 1 January 2018 that
        // several tests give to Plan, so those runs delete the chart instead of keeping it as
        // withdrawn.
        Change(L"2003", [](auto& stub) {
            stub.m_withdrawn = true;
            stub.m_lastChanged = Day(2017, 1, 1);
        });
        CurrentGeneralNotices();

        // Lacks 1002, whose issue of 2 March is later than this CD. That is what makes the tests
        // with this CD in the drive ask for another RC1, while the CD of 5 March serves both
        // groups.
        const arcstest::SLayout february = ChartCd("rc1feb", "RC1", "20180220",
                                                   {Entry("1001", "RC1", "20180110"), Entry("1004", "RC1", "20180110")});
        const arcstest::SLayout march = ChartCd("rc1mar", "RC1", "20180305",
                                                {Entry("1001", "RC1", "20180110"), Entry("1002", "RC1", "20180302"),
                                                 Entry("1004", "RC1", "20180110")});
        m_rc1February = plat::text::FromUtf8(february.root);
        m_rc1March = plat::text::FromUtf8(march.root);
        m_rc2 = plat::text::FromUtf8(ChartCd("rc2", "RC2", "20170601", {Entry("1003", "RC2", "20170601")}).root);

        // 1006 corrected by an update tile with a later notice; 1002 read
        // with its notice, its update files none.
        SChart corrected = Entry("1006", "RC1", "20180110", "20180301");
        corrected.latestNotice = "201800300";
        SChart noticed = Entry("1002", "RC1", "20180302", "", {"201800101"});
        noticed.latestNotice = "201800101";
        SCd update = UpdateCd({Entry("1001", "RC1", "20180110"), noticed, Entry("1003", "RC2", "20170601"),
                               Entry("1004", "RC1", "20180110"), corrected});
        // The CD is written twice. The first pass gives the layout into which the chart updates
        // are written; their checksums are then put into the entries, and the second pass writes
        // the catalogue with them. The indexes used for the checksums, 4 and 1, are the places of
        // 1006 and 1002 in the list above.
        const arcstest::SLayout first = arcstest::WriteCd(update, m_folder.Path() + "update");
        arcstest::SChartUpdate tile;
        tile.tiles = {{1, 0}};
        // Each update is made against the CD that holds the chart's current issue: 1006 as
        // installed from the base CD, 1002 as it will be installed from March's RC1.
        arcstest::SetCrcs(update.charts[4], arcstest::WriteChartUpdate(first, base, "1006", tile, m_folder.Path() + "writer"));
        arcstest::SetCrcs(update.charts[1], arcstest::WriteChartUpdate(first, march, "1002", {}, m_folder.Path() + "writer"));
        const arcstest::SLayout layout = arcstest::WriteCd(update, m_folder.Path() + "update");
        // The file name is the notice number with a two-digit year: 201800101 in the entry of 1002
        // is read from 18_00101.txt.
        arcstest::WriteNoticeFile(layout, "18_00101.txt", "(P) Wreck reported.\r\n");
        m_update = plat::text::FromUtf8(layout.root);
    }

    // The summary of a run of the scenario's plan: the withdrawals and the
    // deletion, then the lines given.
    static std::vector<std::wstring> SummaryAfterTheWithdrawals(const std::vector<std::wstring>& lines)
    {
        // These lines are the same for each run with the threshold: 2001 is the full chart, 2002
        // the catalogue entry, and 2003 the old withdrawn one that is deleted.
        std::vector<std::wstring> summary {L"Portfolio management summary:",
                                           L"1 chart marked as withdrawn (This  can still be opened).",
                                           L"1 catalog entry marked as referring to withdrawn charts.",
                                           L"1 catalog entry old withdrawn charts deleted."};
        summary.insert(summary.end(), lines.begin(), lines.end());
        return summary;
    }

    std::wstring m_update;
    std::wstring m_rc1February;
    std::wstring m_rc1March;
    std::wstring m_rc2;
};

TEST_F(PortfolioRunScenarioTest, SkippedChartCdsAndALastCancelLeaveChartsOutOfDate)
{
    // RC1 of 20 February in the drive holds the January group; March's is
    // skipped, RC2 cancelled.
    Insert(m_rc1February);
    // Two answers are enough although three groups are requested, as January's RC1 is already in
    // the drive, and after the cancel the Update CD is not requested.
    m_answers = {{Answer::No, {}}, {Answer::Cancel, {}}};
    CRunMonitor monitor;
    auto plan = Plan(m_update, monitor, Day(2018, 1, 1));
    ASSERT_EQ(plan->GetChartsToUpdate(), Names({L"1002", L"1006"}));
    // Kept from before the run, to show that the later number in the stub comes from the run
    // marking the chart and not from the installation.
    const auto noticeBefore = Stub(L"1006").m_latestNotice;
    ASSERT_EQ(noticeBefore.ToText(), L"00001 of 2018");

    // The result tells only whether the last CD question ended in a cancel; it is false here
    // although charts were installed.
    EXPECT_FALSE(RunPlan(*plan, monitor)) << "the last answer was a cancel";
    EXPECT_EQ(plan->requests, (std::vector<std::wstring> {L"RC1", L"RC1", L"RC2"})) << "never the Update CD";
    const std::wstring drive = plan->drive;
    EXPECT_EQ(m_questions,
              (std::vector<std::wstring> {
                  L"Please insert the Chart CD RC1 dated 3/2/2018 or later\ninto your CD drive (" + drive + L")" +
                      kDriveLines,
                  L"Please insert the Chart CD RC2 dated 6/1/2017 or later\ninto your CD drive (" + drive + L")" +
                      kDriveLines,
              }));

    // Withdrawn and deleted.
    EXPECT_EQ(monitor.page.Count(L"2001\tMarked as withdrawn"), 1);
    EXPECT_EQ(monitor.run.Count(L"2002\tMarked as withdrawn"), 1);
    EXPECT_EQ(monitor.page.Count(L"2003\tDeleted"), 1);
    EXPECT_TRUE(Stub(L"2001").m_withdrawn);
    EXPECT_EQ(Stub(L"2001").m_lastChanged, kRunAt) << "the withdrawn date";
    EXPECT_TRUE(Stub(L"2001").m_complete) << "a withdrawn chart can still be opened";
    EXPECT_FALSE(fs::exists(plat::text::ToUtf8(Live(L"2003"))));

    // January installed from the drive; March's and RC2's charts need
    // their CDs, 1002 its update too, which is skipped.
    EXPECT_EQ(monitor.page.Count(L"Installing ARCS charts issued up to RC1 (1/10/2018)"), 1);
    EXPECT_TRUE(Stub(L"1001").m_complete);
    EXPECT_TRUE(Stub(L"1004").m_complete);
    EXPECT_EQ(monitor.page.Count(L"1002\tMarked as out of date (chart has been re-issued)"), 1);
    EXPECT_EQ(monitor.page.Count(L"1003\tMarked as out of date (chart has been re-issued)"), 1);
    // The date noted is that of the chart's issue, 2 March, and not that of a CD at hand (5
    // March): it is the earliest RC1 that would do.
    EXPECT_EQ(Stub(L"1002").m_missingReinstallationDisc, (CArcCdIdentity {L"RC1", Day(2018, 3, 2)}));
    EXPECT_EQ(Stub(L"1003").m_missingReinstallationDisc, (CArcCdIdentity {L"RC2", Day(2017, 6, 1)}));
    EXPECT_FALSE(Stub(L"1002").m_complete);
    // 1003 lacks its CD as well but is not in this set; it is not among the charts this plan
    // updates, so there is no update to hold back.
    EXPECT_EQ(plan->GetChartsNeedingReinstallation(), Names({L"1002"}));
    EXPECT_TRUE(monitor.Showed(L"Skipping chart 1002 that needs to be re-installed"));

    // After the cancel the updates are not asked for: the charts are marked,
    // their notices raised to the catalogue's of the Update CD at hand.
    EXPECT_EQ(monitor.page.Count(L"1006\tMarked as out of date (chart requires an update)"), 1);
    EXPECT_EQ(monitor.page.Count(L"1002\tMarked as out of date (chart requires an update)"), 1);
    const ras::CStubFileChartData marked = Stub(L"1006");
    EXPECT_EQ(marked.m_missingUpdateDisc, (CArcCdIdentity {L"WK11_18", Day(2018, 3, 14)}));
    EXPECT_EQ(marked.m_latestNotice.ToText(), L"00300 of 2018");
    EXPECT_TRUE(marked.m_latestCorrectionDate.IsNull()) << "not corrected";
    EXPECT_TRUE(marked.m_missingReinstallationDisc.description.empty());

    // Entries were written for 1001, 1002 and 1003, of which 1001 was then installed. The full
    // charts are 1001 and 1004, and out of date are 1002, 1003 and 1006. 1002 was marked twice but
    // counts once, because the results keep sets of names.
    EXPECT_EQ(monitor.run.From(L"Portfolio management summary:"),
              SummaryAfterTheWithdrawals({
                  L"3 catalog entries installed. 1 of these was  then overwritten with a full chart .",
                  L"2 charts installed (new or re-issued). ",
                  L"3 charts marked as out of date. These can be corrected later when the required CDs are available.",
              }));
    EXPECT_EQ(DirectoryCharts(), (std::vector<std::wstring> {L"1001 full", L"1002", L"1003", L"1004 full", L"1006 full",
                                                            L"2001 withdrawn full", L"2002 withdrawn"}));
    EXPECT_FALSE(plan->HoldsStoreLock());
}

TEST_F(PortfolioRunScenarioTest, SkippedCdsWithMissingContainersAndTheUpdateCdTakenOut)
{
    // The Update CD is read from a drive of its own, from which the user
    // takes it at the first question.
    const std::string updateDrive = m_folder.Path() + "updatedrive";
    fs::create_directory_symlink(plat::text::ToUtf8(m_update), updateDrive);
    fs::create_directories(m_folder.Path() + "nothing");
    // An empty folder in the drive matches no CD, so even January's group, which other tests serve
    // silently, becomes a question.
    Insert(m_folder.Wide("nothing/"));
    CRunMonitor monitor;
    auto plan = Plan(plat::text::FromUtf8(updateDrive + "/"), monitor, Day(2018, 1, 1));
    // Points the link at an empty folder instead of only removing it, as a drive without its CD
    // still exists. From then on the run has to request the Update CD before the updates.
    const auto takeOut = [&] {
        fs::remove(updateDrive);
        fs::create_directory_symlink(m_folder.Path() + "nothing", updateDrive);
    };
    // Only the first question is scripted, since it has to carry the action. The other three get
    // the fixture's default answer No.
    m_answers = {{Answer::No, takeOut}};
    // Deleted after planning, so the plan still has both charts in its lists and meets the missing
    // containers during the run.
    fs::remove(plat::text::ToUtf8(Live(L"1004")));
    fs::remove(plat::text::ToUtf8(Live(L"1006")));

    EXPECT_TRUE(RunPlan(*plan, monitor)) << "skipped, not cancelled";
    EXPECT_EQ(plan->requests, (std::vector<std::wstring> {L"RC1", L"RC1", L"RC2", L"WK11_18"}));
    ASSERT_EQ(m_questions.size(), 4u);
    EXPECT_EQ(m_questions[3], L"Please insert the Update CD  dated 3/14/2018\ninto your CD drive (" + plan->drive +
                                  L")" + kDriveLines);
    EXPECT_EQ(plan->GetCdFolder(), plan->drive) << "the CD folder became the drive's";

    // A missing container: skipped for its Chart CD, passed over for the
    // Update CD.
    EXPECT_TRUE(monitor.Showed(L"Skipping 1004"));
    EXPECT_FALSE(monitor.Showed(L"Skipping 1006"));
    EXPECT_EQ(monitor.page.Count(L"1006\tMarked as out of date (chart requires an update)"), 0);
    for (const wchar_t* chart : {L"1001", L"1002", L"1003"})
        EXPECT_EQ(monitor.page.Count(chart + std::wstring(L"\tMarked as out of date (chart has been re-issued)")), 1);
    EXPECT_EQ(monitor.page.Count(L"1002\tMarked as out of date (chart requires an update)"), 1);
    // Both CDs are noted side by side: marking the chart for its update does not wipe the Chart CD
    // noted for its installation.
    const ras::CStubFileChartData marked = Stub(L"1002");
    EXPECT_EQ(marked.m_missingUpdateDisc, (CArcCdIdentity {L"WK11_18", Day(2018, 3, 14)}));
    EXPECT_EQ(marked.m_missingReinstallationDisc, (CArcCdIdentity {L"RC1", Day(2018, 3, 2)}));
    // 1004 and 1006 have no container to mark and are therefore not counted, and 1002 counts once
    // for its two marks.
    EXPECT_EQ(plan->GetResults().chartsMarkedOutOfDate, Names({L"1001", L"1002", L"1003"}));
    EXPECT_TRUE(plan->GetResults().fullChartsInstalled.empty());
}

TEST_F(PortfolioRunScenarioTest, AFailedWithdrawalAbortsTheBatchButTheDirectoryIsRebuilt)
{
    CRunMonitor monitor;
    auto plan = Plan(m_update, monitor, Day(2018, 1, 1));
    // Overwritten after planning, while the plan still holds 2002 as a chart to withdraw. The
    // failure thus comes in the middle of the withdrawals, with 2001 already done.
    rastest::WriteAllBytes(plat::text::ToUtf8(Live(L"2002")), {'d', 'a', 'm', 'a', 'g', 'e', 'd'});

    // True although the run was aborted, since no question was cancelled. Whoever needs to know
    // about the abort has to ask the monitor.
    EXPECT_TRUE(RunPlan(*plan, monitor));
    EXPECT_TRUE(monitor.IsAborted());
    EXPECT_EQ(monitor.page.Count(L"2001\tMarked as withdrawn"), 1);
    EXPECT_EQ(monitor.page.Count(L"2002\tMarked as withdrawn"), 0);
    EXPECT_EQ(monitor.run.Count(L"\t2002 Marking chart as withdrawn"), 1) << "the failure is logged with its context";
    EXPECT_TRUE(fs::exists(plat::text::ToUtf8(Live(L"2003")))) << "no deletion after the failure";
    EXPECT_FALSE(fs::exists(plat::text::ToUtf8(Live(L"1001")))) << "no stubs, installs or updates";
    EXPECT_TRUE(plan->requests.empty());
    EXPECT_EQ(monitor.run.From(L"Portfolio management summary:"),
              (std::vector<std::wstring> {L"Portfolio management summary:",
                                          L"1 chart marked as withdrawn (This  can still be opened)."}));
    // The damaged container does not stop the scan. It is listed as unreadable and left out of the
    // charts, while the others are saved, 2003 among them because the deletion was never reached.
    EXPECT_EQ(ras::CChartDirectory(m_store).Unreadable(), ras::CChartDirectory::NameSet {L"2002"});
    EXPECT_EQ(DirectoryCharts(),
              (std::vector<std::wstring> {L"1004", L"1006 full", L"2001 withdrawn full", L"2003 withdrawn"}));
}

TEST_F(PortfolioRunScenarioTest, AStoreMadeReadOnlyAfterPlanningStillGetsItsDirectory)
{
    CRunMonitor monitor;
    auto plan = Plan(m_update, monitor, Day(2018, 1, 1));
    // Set through the store's meta data file and only after planning, so the plan was made on a
    // writable store and the refusal has to come from the run itself.
    ras::CRencMetaData(m_store.GetMetaDataFile().AsString()).SetInt(L"ReadOnly", 1);
    try {
        RunPlan(*plan, monitor);
        ADD_FAILURE() << "ran on a read-only store";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Cannot update a read-only raster chart folder");
        // The directory is still rebuilt while the exception is on its way out. That work must
        // neither empty the trail of the refusal nor add an entry of its own, which the loop below
        // looks for.
        EXPECT_FALSE(env::ThreadContextTrail().empty()) << "the refusal keeps its context";
        for (const auto& entry : env::ThreadContextTrail())
            EXPECT_EQ(entry.description.find(L"Rebuilding"), std::wstring::npos);
        // The trail outlives the exception, so it is emptied here; otherwise later tests on this
        // thread would find these entries in it.
        env::ThreadContextTrail().clear();
    }
    // The refusal comes after the withdrawals and the deletion. 2001 is marked, and the directory
    // shows 2002 as withdrawn and no longer lists 2003, but there are no entries for 1001 to 1003
    // yet.
    EXPECT_EQ(monitor.page.Count(L"2001\tMarked as withdrawn"), 1);
    EXPECT_EQ(DirectoryCharts(),
              (std::vector<std::wstring> {L"1004", L"1006 full", L"2001 withdrawn full", L"2002 withdrawn"}));
    EXPECT_FALSE(plan->HoldsStoreLock());
    EXPECT_NO_THROW(ras::CRencFileLock(m_store.GetMarkerFile().AsString(), false));
    EXPECT_EQ(monitor.run.Count(L"Portfolio management summary:"), 0);
}

TEST_F(PortfolioRunScenarioTest, TheLaterChartCdInstallsBothIssuesWithoutAQuestion)
{
    // RC1 of 5 March holds both of its groups; RC2 is put in when asked.
    Insert(m_rc1March);
    // RC2 replaces March's RC1 in the drive before the Yes is returned, so the run finds the right
    // CD when it goes on.
    m_answers = {{Answer::Yes, [this] { Insert(m_rc2); }}};
    CRunMonitor monitor;
    auto plan = Plan(m_update, monitor, Day(2018, 1, 1));

    EXPECT_TRUE(RunPlan(*plan, monitor));
    EXPECT_EQ(plan->requests, (std::vector<std::wstring> {L"RC1", L"RC2"})) << "March's group needs no request";
    EXPECT_EQ(m_questions.size(), 1u) << "only for RC2";
    for (const wchar_t* line : {L"Installing ARCS charts issued up to RC1 (1/10/2018)",
                                L"Installing ARCS charts issued up to RC1 (3/2/2018)",
                                L"Installing ARCS charts issued up to RC2 (6/1/2017)"})
        EXPECT_EQ(monitor.page.Count(line), 1) << plat::text::ToUtf8(line);
    EXPECT_EQ(plan->GetResults().fullChartsInstalled, Names({L"1001", L"1002", L"1003", L"1004"}));
    // 1002 is in both sets, as it is first installed from March's RC1 and then gets its update.
    // 1006 was in the store before, so it is only updated.
    EXPECT_EQ(plan->GetResults().updatedCharts, Names({L"1002", L"1006"}));
    EXPECT_EQ(monitor.page.Count(L"1006\tUpdated to 3/1/2018"), 1);
    EXPECT_EQ(Stub(L"1006").m_latestNotice.ToText(), L"00300 of 2018");
    EXPECT_EQ(Stub(L"1002").m_notices.size(), 1u) << "the notice read from the Update CD";
    EXPECT_TRUE(plan->GetResults().chartsMarkedOutOfDate.empty());
    // The lists behind the numbers: entries 1001 to 1003 were all overwritten, 1001 to 1004 were
    // installed, 1002 was installed and then updated, and 1006 is the one previously installed
    // chart.
    EXPECT_EQ(monitor.run.From(L"Portfolio management summary:"),
              SummaryAfterTheWithdrawals({
                  L"3 catalog entries installed. 3 of these were  then overwritten with full charts .",
                  L"4 charts installed (new or re-issued). 1 of these was then updated.",
                  L"1 previously installed chart was updated.",
              }));
}

TEST_F(PortfolioRunScenarioTest, AStopWhileTheDirectoryIsScannedStillSavesIt)
{
    Insert(m_rc1March);
    m_answers = {{Answer::Yes, [this] { Insert(m_rc2); }}};
    CRunMonitor monitor;
    auto plan = Plan(m_update, monitor, Day(2018, 1, 1));
    // Set only after Plan, so that the stop can come from the run alone. By then the installations
    // and updates are finished and just the directory is left to do.
    monitor.stopIn = L"Scanning raster charts";

    EXPECT_TRUE(RunPlan(*plan, monitor));
    EXPECT_TRUE(monitor.stopIn.empty()) << "stopped";
    EXPECT_TRUE(monitor.IsAborted());
    // The list is complete in spite of the stop. A directory cut short here would hide charts that
    // are in the store.
    EXPECT_EQ(DirectoryCharts(), (std::vector<std::wstring> {L"1001 full", L"1002 full", L"1003 full", L"1004 full",
                                                            L"1006 full", L"2001 withdrawn full", L"2002 withdrawn"}));
    EXPECT_FALSE(plan->HoldsStoreLock());
    EXPECT_EQ(monitor.run.Count(L"Portfolio management summary:"), 1);
}

// With the older RC1 in the drive, January's group installs from it and
// March's asks; skipping or cancelling it leaves its chart to be installed
// again, and the next CD and the updates go on.
class PortfolioRunMarchAnswerTest : public PortfolioRunScenarioTest, public testing::WithParamInterface<Answer> {};

// Runs once with No and once with Cancel and expects the same outcome: as long as another CD
// follows, a cancel acts as a skip.
TEST_P(PortfolioRunMarchAnswerTest, AChartCdSkippedOrCancelledBeforeTheNextOne)
{
    Insert(m_rc1February);
    m_answers = {{GetParam(), {}}, {Answer::Yes, [this] { Insert(m_rc2); }}};
    CRunMonitor monitor;
    auto plan = Plan(m_update, monitor);

    // With Cancel as the first answer the result is still true, because the later Yes for RC2
    // replaces it.
    EXPECT_TRUE(RunPlan(*plan, monitor)) << "the last answer was Yes";
    ASSERT_EQ(m_questions.size(), 2u);
    EXPECT_EQ(m_questions[0].substr(0, m_questions[0].find(L'\n')),
              L"Please insert the Chart CD RC1 dated 3/2/2018 or later");
    EXPECT_EQ(plan->GetResults().fullChartsInstalled, Names({L"1001", L"1003", L"1004"}));
    EXPECT_EQ(monitor.page.Count(L"1002\tMarked as out of date (chart has been re-issued)"), 1);
    EXPECT_TRUE(monitor.Showed(L"Skipping chart 1002 that needs to be re-installed"));
    // An update fits only the issue it was made for. The store has 1002 as a mere entry without
    // its new issue, so its update is held back although the Update CD is at hand.
    EXPECT_EQ(plan->GetResults().updatedCharts, Names({L"1006"})) << "1002 is not updated";
    EXPECT_EQ(Stub(L"1002").m_missingReinstallationDisc, (CArcCdIdentity {L"RC1", Day(2018, 3, 2)}));
    EXPECT_FALSE(Stub(L"1002").m_complete);
    EXPECT_TRUE(Stub(L"1006").m_missingUpdateDisc.description.empty());
}

INSTANTIATE_TEST_SUITE_P(NoOrCancel, PortfolioRunMarchAnswerTest, testing::Values(Answer::No, Answer::Cancel));

// A Chart CD and an Update CD into a fresh store, then read through the
// SDK: the picture of the updated chart is written beside the tests
// ("importarcs_portfolio_1267.png") to be looked at.
TEST_F(PortfolioRunTest, EndToEndTheSdkReadsTheStoreTheRunLeft)
{
    const arcstest::SCdPair cds = arcstest::WriteCdPair(m_folder.Path() + "cds");
    // With the Chart CD in the drive from the start no question is needed, which the empty
    // m_questions confirms after the run.
    Insert(plat::text::FromUtf8(cds.chartCd.root));
    CRunMonitor monitor;
    auto plan = Plan(plat::text::FromUtf8(cds.updateCd.root), monitor);
    // The store is fresh and, unlike in the other tests, has no general notices of its own, so the
    // plan must include copying the CD's.
    ASSERT_TRUE(plan->GetCopyGeneralNotices());

    // The lock is free once the run has saved the directory, while the plan
    // still lives.
    EXPECT_TRUE(RunPlan(*plan, monitor));
    EXPECT_FALSE(plan->HoldsStoreLock());
    EXPECT_NO_THROW(ras::CRencFileLock(m_store.GetMarkerFile().AsString(), false));
    EXPECT_TRUE(m_questions.empty());
    const CPortfolio_ARCS::CRunResults& results = plan->GetResults();
    // Four entries but three full charts: 4100 is listed by the Update CD and not installed, so it
    // stays an entry, here and in the directory read below.
    EXPECT_EQ(results.stubFilesWritten, Names({L"1267", L"2182A", L"4100", L"5011"}));
    EXPECT_EQ(results.fullChartsInstalled, Names({L"1267", L"2182A", L"5011"}));
    EXPECT_EQ(results.updatedCharts, Names({L"1267"}));
    EXPECT_TRUE(results.generalNoticesCopied);
    EXPECT_TRUE(results.failedCharts.empty());

    // Opens the store anew and reads it through the host, so the checks depend on the files and
    // not on anything the plan keeps in memory.
    ras::CRencHost host;
    host.Open(m_store);
    const std::shared_ptr<ras::CRenc> renc = host.Renc();
    ASSERT_TRUE(renc);
    std::vector<std::wstring> listed;
    for (const auto& [name, stub] : renc->ChartDirectory())
        listed.push_back(name + (stub->m_complete ? L" full" : L" entry"));
    EXPECT_EQ(listed, (std::vector<std::wstring> {L"1267 full", L"2182A full", L"4100 entry", L"5011 full"}));
    const auto notices = renc->GeneralNoticesToMariners(ras::CNativeFormat(ras::CNativeFormat::ARCS));
    ASSERT_TRUE(notices);
    EXPECT_EQ(notices->m_date, Day(2018, 5, 17));
    ASSERT_EQ(notices->m_notices.size(), 1u);
    EXPECT_EQ(notices->m_notices.begin()->first.ToText(), L"00001 of 2018");
    EXPECT_EQ(renc->ChartStubData(L"1267")->m_notices.begin()->second, L"(T) Light altered in 50 30N 1 20W.\r\n");

    ras::CChartDibDraw target;
    target.SetRect({0, 0, 1100, 760});
    target.SetDisplayUpdates(true);
    target.OpenChart(renc->LoadChart(L"1267"));
    ASSERT_TRUE(target.HasUpdates());
    const std::string png = std::string(QV_BINARY_DIR) + "/importarcs_portfolio_1267.png";
    {
        auto file = plat::gdi::DeviceContext::CreatePng(png, 1100, 760);
        plat::gdi::Graphics g(*file);
        target.Draw(g);
        // Flushed before the file is closed, so that what was drawn reaches the picture.
        g.Flush();
        file->Close();
    }
    // Drawn a second time into memory, because the checks below need to read single pixels, for
    // which the image offers a snapshot.
    auto image = plat::gdi::DeviceContext::CreateImage(1100, 760);
    {
        plat::gdi::Graphics g(*image);
        target.Draw(g);
        g.Flush();
    }
    const auto at = [&](int x, int y) {
        plat::gdi::ARGB colour = 0;
        image->Snapshot()->GetPixel(x, y, colour);
        // Drops the alpha byte, so 0xFF102030 becomes 0x102030 and can be compared with a plain
        // RGB value.
        return colour & 0xFFFFFF;
    };
    const auto rgb = [](int index) {
        return rastest::CDrawTestChart::Rgb(rastest::CDrawTestChart::DayColours()[static_cast<size_t>(index)]);
    };
    // x = 3 * 128 + 10 = 394 and y = 138 lie ten pixels inside the fourth tile of the second row,
    // away from its edges. The pixel at 10, 10 is in the first tile, which no update covers.
    EXPECT_EQ(at(3 * 128 + 10, 128 + 10), rgb(rastest::CDrawTestChart::Red)) << "an update tile";
    EXPECT_EQ(at(10, 10), rgb(rastest::CDrawTestChart::Sea)) << "the chart's own sea";
}

// A CD as Linux often mounts one: the tree copied with every file and folder
// name in lower case.
void CopyInLowerCase(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        std::string name = entry.path().filename().string();
        // The character is taken as unsigned, because tolower is undefined for the negative values
        // a plain char can have with names outside ASCII.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        // Folders are copied by recursion under their lowered name. Two names that differ only in
        // case would meet at the same target, and copy_file would then throw instead of
        // overwriting.
        if (entry.is_directory())
            CopyInLowerCase(entry.path(), to / name);
        else
            fs::copy_file(entry.path(), to / name);
    }
}

// The same CDs, once with the names their records give and once in lower
// case, into the same fresh store: the runs and the charts they leave agree,
// update tiles and notices included.
TEST_F(PortfolioRunTest, LowerCaseCdsInstallAndUpdateAsTheUpperCaseOnes)
{
    const arcstest::SCdPair cds = arcstest::WriteCdPair(m_folder.Path() + "cds");
    const fs::path lower = m_folder.Path() + "lower";
    CopyInLowerCase(cds.chartCd.root, lower / "rc1");
    CopyInLowerCase(cds.updateCd.root, lower / "wk20_18");
    // Makes sure the copy really has the lowered names, down to an update file, before anything is
    // concluded from the comparison.
    ASSERT_TRUE(fs::exists(lower / "wk20_18" / "raschts" / "012" / "1267" / "1267.upr"));

    struct SRun {
        CPortfolio_ARCS::CRunResults results;
        std::vector<std::wstring> charts;
    };
    const auto run = [&](const std::string& chartCd, const std::string& updateCd) {
        std::error_code ignored;
        // Both runs use the same store path. It is emptied and created again for each, so the
        // second run cannot profit from charts the first one left.
        fs::remove_all(plat::text::ToUtf8(StoreFolder()), ignored);
        m_store.Create();
        Insert(plat::text::FromUtf8(chartCd));
        CRunMonitor monitor;
        auto plan = Plan(plat::text::FromUtf8(updateCd), monitor);
        EXPECT_TRUE(RunPlan(*plan, monitor));
        // The results are copied, since the plan they belong to ends with this call.
        SRun done {plan->GetResults(), {}};
        for (const auto& [name, stub] : ras::CChartDirectory(m_store)) {
            std::wstring line = name + (stub->m_complete ? L" full" : L" entry");
            line += L" corrected " + (stub->m_latestCorrectionDate.IsNull() ? L"-" : stub->m_latestCorrectionDate.ToDebugText());
            line += L" notices " + std::to_wstring(stub->m_notices.size());
            // Only a full chart has internal files to check. Their checksums and the presence of
            // update tiles go into the line, so that comparing two lines also compares the stored
            // contents and not just the names.
            if (stub->m_complete) {
                const ras::CChartHeader header(m_store.GetChartsFolder().AsString(), name, true);
                uint32_t index = 0;
                uint32_t raster = 0;
                header.VerifyInternalFiles(index, raster, true, true);
                plat::fs::CFileStatus status;
                line += L" crc " + std::to_wstring(index) + L"/" + std::to_wstring(raster) +
                        (ras::CArcMultiFile::EntryExists(header.InternalFileName(ras::CChartHeader::kUpdateTiles, -1), status)
                             ? L" with updates" : L"");
            }
            done.charts.push_back(line);
        }
        return done;
    };
    const SRun upper = run(cds.chartCd.root, cds.updateCd.root);
    // The closing slash is added because a path joined from names ends without one, while the CD
    // folders here are given with it.
    const SRun lowered = run((lower / "rc1").string() + "/", (lower / "wk20_18").string() + "/");

    EXPECT_EQ(upper.results.fullChartsInstalled, Names({L"1267", L"2182A", L"5011"}));
    EXPECT_EQ(upper.results.updatedCharts, Names({L"1267"}));
    // Guards the index below. The directory lists charts by name, so the first line is that of
    // 1267, the chart with the update.
    ASSERT_EQ(upper.charts.size(), 4u);
    // Without this check the two runs would also agree if both had left out the update tiles.
    EXPECT_NE(upper.charts[0].find(L"with updates"), std::wstring::npos) << plat::text::ToUtf8(upper.charts[0]);
    EXPECT_EQ(lowered.charts, upper.charts);
    EXPECT_EQ(lowered.results.fullChartsInstalled, upper.results.fullChartsInstalled);
    EXPECT_EQ(lowered.results.updatedCharts, upper.results.updatedCharts);
    EXPECT_TRUE(lowered.results.failedCharts.empty());
    EXPECT_TRUE(lowered.results.generalNoticesCopied);
}

} // namespace
