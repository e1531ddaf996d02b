/*
 * Builds stores and Update CD folders on disk, constructs a CPortfolio_ARCS from them and compares
 * its chart lists, required CDs, operation count and written schedule with literal expectations.
 * Constructing the plan does the planning and writes the schedule, so most tests call MakePlan and
 * then read results, while Refusal turns a thrown user error into text. A plan holds the store's
 * lock for as long as it lives, so one plan must be destroyed before the next is made on the same
 * store. Tests that need existing charts derive a fixture whose constructor fills the store first.
 */
#include "arcs/Install_ARCS.h"
#include "arcs/Portfolio_ARCS.h"
#include "PortfolioFixture.h"
#include "cdgen/ArcsCd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>

#include <env/Exception.h>
#include <plat/Locale.h>
#include <plat/Process.h>
#include <qvx/ProgressMonitor.h>
#include <ras/GeneralNoticesToMariners.h>
#include <ras/RencFileLock.h>
#include <ras/StubFileChartData.h>

#include <RencStoreFixture.h>

namespace {

using arcstest::Day;
using arcstest::Entry;
using arcstest::SCd;
using arcstest::SChart;
using arcstest::UpdateCd;
using ras::CPortfolio_ARCS;

// The planner's clock: the time the schedule says it was generated.
const pvc::CDateTime kPlannedAt = pvc::CDateTime::FromUtcFields(2018, 3, 15, 9, 8, 7);
// The day-first date and the .000 milliseconds come from kPlannedAt, so this text and that
// constant have to change together. Lines end in CR LF, which the tests compare byte for byte.
const char* const kScheduleHeader = "Chart Number, CD & Date (from catalog), Required chart modifications:\r\n"
                                    "Update action list generated at: 15/03/2018 09:08:07.000\r\n";

// Keeps what reaches a log destination.
struct CPortfolioLog : qvx::CLogger::CDestination {
    void Write(const std::wstring& text) override { lines.push_back(text); }
    // Matches whole messages, not parts of them: a line with extra text around the wanted one
    // isn't counted.
    long Count(const std::wstring& text) const { return std::count(lines.begin(), lines.end(), text); }
    std::vector<std::wstring> lines;
};

// Asks for a cancel as soon as an operation of one action has moved on.
class CCancelInAction : public qvx::CProgressMonitor {
public:
    explicit CCancelInAction(std::wstring action) : m_action(std::move(action)) {}

protected:
    // The base class handles the progress first, then the cancel is requested. Waiting for percent
    // > 0 means the action has already begun, so the plan is interrupted inside it and not before
    // its first step.
    void ShowProgress(int percent, int overallPercent, const std::wstring& action) override
    {
        qvx::CProgressMonitor::ShowProgress(percent, overallPercent, action);
        if (action == m_action && percent > 0)
            RequestCancel();
    }

private:
    std::wstring m_action;
};

// A plan whose schedule a test adds lines to.
class CPlanWithLines : public CPortfolio_ARCS {
public:
    using CPortfolio_ARCS::AddScheduleLine;
    using CPortfolio_ARCS::CPortfolio_ARCS;
};

// Plans run against the store folder of the base fixture, with a fixed clock and captured logs.
// Derived fixtures add the charts already in the store and the CD to plan from.
class PortfolioArcsTest : public arcstest::CPortfolioStoreFixture {
protected:
    // Each call adds a fresh monitor wired to both logs, so messages of successive plans pile up
    // in m_page and m_run until a test clears them.
    qvx::CProgressMonitor& NewMonitor()
    {
        qvx::CProgressMonitor& monitor = m_monitors.emplace_back();
        monitor.SetDestination(0, &m_page);
        monitor.SetDestination(1, &m_run);
        return monitor;
    }
    // Plan can be a derived class as long as it takes the same constructor arguments. An empty
    // threshold means that no withdrawn chart is old enough to delete. A monitor passed in is used
    // as it is and isn't connected to m_page or m_run; without one, NewMonitor supplies it.
    template <class Plan = CPortfolio_ARCS>
    std::unique_ptr<Plan> MakePlan(const std::wstring& cd, const pvc::CDateTime& threshold = {},
                                   qvx::CProgressMonitor* monitor = nullptr)
    {
        // The lambda replaces the clock, which makes the "generated at" line of the schedule
        // predictable.
        return std::make_unique<Plan>(monitor ? *monitor : NewMonitor(), cd, StoreFolder(), threshold,
                                      [] { return kPlannedAt; });
    }
    // The problem text of a refused plan.
    std::wstring Refusal(const std::wstring& cd)
    {
        try {
            // The returned plan is dropped at the end of this statement, so a successful call
            // releases the store lock before "planned" is returned. It still leaves its schedule
            // file behind.
            MakePlan(cd);
        } catch (const env::CExceptionUser& e) {
            // The context trail belongs to the thread and outlives the exception. Clearing it
            // keeps one expected refusal from leaving context behind for the next plan in the same
            // test.
            env::ThreadContextTrail().clear();
            return e.GetProblem() + L" | " + e.GetDetail();
        }
        return L"planned";
    }
    std::string SchedulePath() const
    {
        // The name is appended directly, which relies on StoreFolder() ending in a separator.
        return plat::text::ToUtf8(StoreFolder()) + "Raster Update Schedule.txt";
    }
    std::string Schedule() const
    {
        // Reads raw bytes, so line ends and padding reach the comparison unchanged.
        const auto bytes = rastest::ReadAllBytes(SchedulePath());
        return std::string(bytes.begin(), bytes.end());
    }

    // Sets US English for the length of each test. The expected schedules still show 15/03/2018
    // and 2018-03-10, so their date formats must not follow the locale.
    const plat::locale::CScopedLocale m_us {plat::locale::EnglishUS()};
    // A list, because growing it leaves earlier elements where they are; a vector could move a
    // monitor that a living plan still refers to.
    std::list<qvx::CProgressMonitor> m_monitors;
    CPortfolioLog m_page;
    CPortfolioLog m_run;
};

// What a plan holds for one chart: its planned lists, then its schedule
// lines as "<CD> <date>: <reason>" ("-: <reason>" without a CD).
std::vector<std::wstring> PlanOf(const CPortfolio_ARCS& plan, const std::wstring& chart)
{
    // The result has a fixed order: withdraw, delete, stub, install, update, then schedule lines
    // in the plan's own order. Expected rows have to be written in that order, and a chart the
    // plan doesn't touch gives an empty vector.
    std::vector<std::wstring> planned;
    const auto in = [&](const CPortfolio_ARCS::CChartNames& names, const wchar_t* what) {
        if (names.count(chart))
            planned.push_back(what);
    };
    in(plan.GetChartsToWithdraw(), L"withdraw");
    in(plan.GetChartsToDelete(), L"delete");
    in(plan.GetStubFilesToWrite(), L"stub");
    // The installation names the CD to read from, which can differ from the CD in the schedule
    // line: chart 1012 installs from WK11_18 of 2018-03-14 while its schedule line says UPDATE
    // 2018-03-01.
    for (const auto& install : plan.GetChartsToInstall())
        if (install.chartName == chart)
            planned.push_back(L"install " + install.cd.description + L" " +
                              CPortfolio_ARCS::FormatScheduleDate(install.cd.issueDate));
    in(plan.GetChartsToUpdate(), L"update");
    for (const auto& line : plan.GetSchedule()) {
        if (line.chartName != chart)
            continue;
        const std::wstring& cd = line.cd.description;
        planned.push_back((cd.empty() ? L"-" : cd + L" " + CPortfolio_ARCS::FormatScheduleDate(line.cd.issueDate)) +
                          L": " + line.reason);
    }
    return planned;
}

// A store filled from the Chart CD RC1 (full charts and catalogue entries),
// with the corrections and withdrawals of earlier runs, and BSB charts; and
// the Update CD WK11_18 whose catalogue meets every planning rule.
class PortfolioScenarioTest : public PortfolioArcsTest {
protected:
    // Works in three stages: install everything from RC1, alter single stub files to mimic earlier
    // runs, then write the Update CD. The changes must follow the installation, since they edit
    // files it creates.
    PortfolioScenarioTest()
    {
        // Charts 1001, 1002, 1003, 1011 and 1012 are in neither list, so the catalogue presents
        // them as new. The 2000 series is installed here but left out of the Update CD, which
        // makes those charts missing from the catalogue.
        const std::vector<std::string> full = {"1005", "1006", "1007", "1008", "1009", "1010", "2001", "2004"};
        const std::vector<std::string> stubs = {"1004", "2002", "2003"};
        SCd base;
        base.date = "20180105";
        for (const auto& name : full)
            base.charts.push_back(Entry(name, "RC1", "20180110"));
        // Chart 1004 alone gets a correction date, so its stub already carries the 2018-02-01 that
        // the Update CD repeats.
        for (const auto& name : stubs)
            base.charts.push_back(Entry(name, "RC1", "20180110", name == "1004" ? "20180201" : ""));
        const arcstest::SLayout layout = arcstest::WriteCd(base, m_folder.Path() + "rc1");
        arcstest::SChartFileFields fields;
        // Equal to the issue date in the catalogue entries, so a chart whose date isn't altered
        // below counts as the same issue and isn't reinstalled.
        fields.issueDate = Day(2018, 1, 10);
        for (const auto& name : full)
            arcstest::WriteChartFiles(layout, name, fields, m_folder.Path() + "writer");
        const std::wstring rc1 = plat::text::FromUtf8(layout.root);
        const auto names = [](const std::vector<std::string>& charts) {
            CInstall_ARCS::CChartNames wide;
            for (const auto& chart : charts)
                wide.insert(plat::text::FromUtf8(chart));
            return wide;
        };
        // The last argument chooses between full charts (false) and bare catalogue entries (true).
        // Only the full ones had chart files written above.
        Install(rc1, names(full), false);
        Install(rc1, names(stubs), true);

        // Used for 1008 and 1009, which start out identical. The catalogue then lists notice 5 of
        // 2018 for 1008, which matches, and notices 5 and 6 for 1009, which makes the set differ
        // and asks for an update.
        const auto correctedWithNotice = [](ras::CStubFileChartData& stub) {
            stub.m_latestCorrectionDate = Day(2018, 2, 1);
            stub.m_notices = {{pvc::CNoticesToMarinersNumber(2018, 5), L"Light altered"}};
        };
        // Withdrawn before the 1 February threshold, just like 2003, but the Update CD still lists
        // it. Being listed wins: the chart is installed again and not deleted.
        Change(L"1005", [](auto& stub) {
            stub.m_withdrawn = true;
            stub.m_lastChanged = Day(2018, 1, 20);
        });
        Change(L"1006", [](auto& stub) {
            // 1 day 23 hours is 47 hours, so this is 8 January 01:00 against the catalogue's 10
            // January 00:00. Chart 1007 below is exactly 48 hours older, and the pair pins the
            // limit between same issue and new issue.
            stub.m_rasterIssueDate = Day(2018, 1, 10) - (1.0 + 23.0 / 24.0);
            stub.m_latestCorrectionDate = Day(2018, 2, 1);
        });
        Change(L"1007", [](auto& stub) { stub.m_rasterIssueDate = Day(2018, 1, 8); });
        Change(L"1008", correctedWithNotice);
        Change(L"1009", correctedWithNotice);
        Change(L"2003", [](auto& stub) {
            stub.m_withdrawn = true;
            stub.m_lastChanged = Day(2018, 1, 20);
        });
        // Withdrawn after the 1 February threshold, so it is too recent to delete, and being
        // withdrawn already it isn't withdrawn again. The plan leaves it alone.
        Change(L"2004", [](auto& stub) {
            stub.m_withdrawn = true;
            stub.m_lastChanged = Day(2018, 2, 10);
        });
        // Neither BSB chart is in the catalogue, and B5001_A is withdrawn with a date well before
        // the threshold. Handled by the ARCS rules they would be withdrawn and deleted, so an
        // empty plan for both shows that the native format excludes them.
        for (const auto& [name, withdrawn] : {std::pair {"B5000_A", false}, std::pair {"B5001_A", true}}) {
            ras::CStubFileChartData bsb;
            bsb.m_chartNumber = plat::text::FromUtf8(name);
            bsb.m_nativeFormat = ras::CNativeFormat::BSB;
            bsb.m_complete = true;
            bsb.m_withdrawn = withdrawn;
            bsb.m_lastChanged = Day(2017, 1, 1);
            WriteStubChart(std::string(name) + ".ras", bsb);
        }

        // After the name, an entry gives its CD, issue date, correction date and notice numbers. A
        // notice is the year followed by a five-digit number, so 201800005 equals
        // CNoticesToMarinersNumber(2018, 5). Adding or removing an entry also changes the 12
        // charts quoted in the damaged catalogue messages.
        m_update = WriteCdFolder(UpdateCd({
                                     Entry("1001", "RC1", "20180110", "20180301"),
                                     Entry("1002", "RC1", "20180302", "", {"201800101"}),
                                     Entry("1003", "RC2", "20170601"),
                                     Entry("1004", "RC1", "20180110", "20180201"),
                                     Entry("1005", "RC1", "20180110"),
                                     Entry("1006", "RC1", "20180110", "20180301"),
                                     Entry("1007", "RC1", "20180110"),
                                     Entry("1008", "RC1", "20180110", "20180201", {"201800005"}),
                                     Entry("1009", "RC1", "20180110", "20180201", {"201800005", "201800006"}),
                                     Entry("1010", "INPREP", "20180110"),
                                     Entry("1011", "inprep", "20180201"),
                                     Entry("1012", "UPDATE", "20180301", "20180310"),
                                 }),
                                 "update");
        // The installations above may have logged; clearing both logs leaves just what the
        // planning under test writes.
        m_page.lines.clear();
        m_run.lines.clear();
    }

    std::wstring m_update;
};

TEST_F(PortfolioScenarioTest, EveryRuleOfTheCatalogue)
{
    // Taken before the plan is made, to compare with the file afterwards.
    const auto bsbBytes = rastest::ReadAllBytes(plat::text::ToUtf8(Live(L"B5000_A")));
    // The threshold lies between the withdrawal dates of 2003 (20 January) and 2004 (10 February),
    // so one run covers both outcomes.
    const auto plan = MakePlan(m_update, Day(2018, 2, 1));

    const struct {
        const wchar_t* chart;
        std::vector<std::wstring> planned;
    } rows[] = {
        // New charts: a stub file, the installation, and the update the
        // catalogue's correction or notices ask for.
        {L"1001",
         {L"stub", L"install RC1 2018-01-10", L"update",
          L"-: Install new stub file (to be over-written by new chart)", L"RC1 2018-01-10: Install new chart",
          L"RC1 2018-01-10: Update  chart. Never corrected before. Latest Correction: 2018-03-01"}},
        {L"1002",
         {L"stub", L"install RC1 2018-03-02", L"update",
          L"-: Install new stub file (to be over-written by new chart)", L"RC1 2018-03-02: Install new chart",
          L"RC1 2018-03-02: Read T&P NtMs. Never corrected before."}},
        {L"1003",
         {L"stub", L"install RC2 2017-06-01", L"-: Install new stub file (to be over-written by new chart)",
          L"RC2 2017-06-01: Install new chart"}},
        // A stub file replaced by its chart: the chart comes uncorrected, so
        // it is updated although the stub carried the catalogue's correction.
        {L"1004",
         {L"install RC1 2018-01-10", L"update", L"RC1 2018-01-10: Replace stub file with chart",
          L"RC1 2018-01-10: Update  chart. Never corrected before. Latest Correction: 2018-02-01"}},
        {L"1005",
         {L"install RC1 2018-01-10", L"RC1 2018-01-10: Install new chart. Was withdrawn but is now in catalog"}},
        // Issued 1 day 23 hours before the catalogue's: the same issue.
        {L"1006",
         {L"update",
          L"RC1 2018-01-10: Update chart. Chart currently corrected to: 2018-02-01  Latest update: 2018-03-01"}},
        // Two days before: a new issue.
        {L"1007",
         {L"install RC1 2018-01-10",
          L"RC1 2018-01-10: Install new chart. Raster Chart Issue (installed): 2018-01-08 (Catalog): 2018-01-10"}},
        {L"1008", {}},
        {L"1009", {L"update", L"RC1 2018-01-10: Changed T&P NtMs. Corrected already to: 2018-02-01"}},
        {L"1010",
         {L"INPREP 2018-01-10: 'INPREP' Can only install a stub file",
          L"INPREP 2018-01-10: 'INPREP' Fully installed chart not changed"}},
        {L"1011",
         {L"stub", L"-: Install new stub file", L"inprep 2018-02-01: 'INPREP' Can only install a stub file"}},
        // On the Update CD: installed from the CD being read.
        {L"1012",
         {L"stub", L"install WK11_18 2018-03-14", L"update",
          L"-: Install new stub file (to be over-written by new chart)",
          L"UPDATE 2018-03-01: Install new chart",
          L"UPDATE 2018-03-01: Update  chart. Never corrected before. Latest Correction: 2018-03-10"}},
        // Missing from the catalogue.
        {L"2001", {L"withdraw", L"-: Withdraw chart"}},
        {L"2002", {L"withdraw", L"-: Withdraw chart"}},
        {L"2003", {L"delete", L"-: Delete chart"}},
        {L"2004", {}},
        {L"B5000_A", {}},
        {L"B5001_A", {}},
    };
    // Every row is checked even after a failure, and the chart number is printed to tell which
    // rule broke.
    for (const auto& row : rows)
        EXPECT_EQ(PlanOf(*plan, row.chart), row.planned) << plat::text::ToUtf8(row.chart);

    // Eight full charts and three stubs make 11. Withdrawn ARCS charts count as installed; the two
    // BSB charts don't.
    EXPECT_EQ(plan->GetInstalledCharts().size(), 11u) << "the ARCS charts only";
    EXPECT_EQ(plan->GetInstalledCharts().count(L"B5001_A"), 0u);
    // The catalogue names RC1 with 10 January and 2 March. The two merge into one entry with the
    // later date, since a single CD has to serve all its charts. INPREP entries install nothing
    // and add no CD.
    EXPECT_EQ(plan->GetRequiredCDs(), (CPortfolio_ARCS::CCdIdentities {{L"RC1", Day(2018, 3, 2)},
                                                                      {L"RC2", Day(2017, 6, 1)}}))
        << "one RC1, its latest issue; never the Update CD";
    EXPECT_TRUE(plan->GetCopyGeneralNotices()) << "the store has no general notices yet";
    // 23 in all: 2 withdrawals, 1 deletion, 5 stub files, 7 installations and 6 updates, plus one
    // for copying the general notices and one that even a plan with nothing to do counts.
    EXPECT_EQ(plan->GetOperationCount(), 1 + 2 + 1 + 5 + 7 + 6 + 1);
    EXPECT_EQ(rastest::ReadAllBytes(plat::text::ToUtf8(Live(L"B5000_A"))), bsbBytes);
    EXPECT_TRUE(m_page.lines.empty());

    // Lines without a CD come first, then lines grouped by CD name, by date within a CD and by
    // chart within a date. That is why 1002, on RC1 of 2 March, follows 1009, on RC1 of 10
    // January. The CD names sort without regard to case, with inprep between INPREP and RC1.
    const std::string expected =
        std::string(kScheduleHeader) +
        "1001                Install new stub file (to be over-written by new chart)\r\n"
        "1002                Install new stub file (to be over-written by new chart)\r\n"
        "1003                Install new stub file (to be over-written by new chart)\r\n"
        "1011                Install new stub file\r\n"
        "1012                Install new stub file (to be over-written by new chart)\r\n"
        "2001                Withdraw chart\r\n"
        "2002                Withdraw chart\r\n"
        "2003                Delete chart\r\n"
        "1010      INPREP  2018-01-10  'INPREP' Can only install a stub file\r\n"
        "1010      INPREP  2018-01-10  'INPREP' Fully installed chart not changed\r\n"
        "1011      inprep  2018-02-01  'INPREP' Can only install a stub file\r\n"
        "1001      RC1     2018-01-10  Install new chart\r\n"
        "1001      RC1     2018-01-10  Update  chart. Never corrected before. Latest Correction: "
        "2018-03-01\r\n"
        "1004      RC1     2018-01-10  Replace stub file with chart\r\n"
        "1004      RC1     2018-01-10  Update  chart. Never corrected before. Latest Correction: "
        "2018-02-01\r\n"
        "1005      RC1     2018-01-10  Install new chart. Was withdrawn but is now in catalog\r\n"
        "1006      RC1     2018-01-10  Update chart. Chart currently corrected to: 2018-02-01  Latest update: "
        "2018-03-01\r\n"
        "1007      RC1     2018-01-10  Install new chart. Raster Chart Issue (installed): 2018-01-08 (Catalog): "
        "2018-01-10\r\n"
        "1009      RC1     2018-01-10  Changed T&P NtMs. Corrected already to: 2018-02-01\r\n"
        "1002      RC1     2018-03-02  Install new chart\r\n"
        "1002      RC1     2018-03-02  Read T&P NtMs. Never corrected before.\r\n"
        "1003      RC2     2017-06-01  Install new chart\r\n"
        "1012      UPDATE  2018-03-01  Install new chart\r\n"
        "1012      UPDATE  2018-03-01  Update  chart. Never corrected before. Latest Correction: "
        "2018-03-10\r\n"
        "Required CDs\r\n"
        "RC1 2018-03-02\r\n"
        "RC2 2017-06-01\r\n";
    EXPECT_EQ(Schedule(), expected);
}

TEST_F(PortfolioScenarioTest, WithdrawnChartsAreKeptWithoutAThreshold)
{
    const auto plan = MakePlan(m_update);
    EXPECT_TRUE(plan->GetChartsToDelete().empty());
    EXPECT_TRUE(PlanOf(*plan, L"2003").empty());
    // The inner parentheses are needed: without them the preprocessor would take the comma between
    // the names as the end of a macro argument.
    EXPECT_EQ(plan->GetChartsToWithdraw(), (CPortfolio_ARCS::CChartNames {L"2001", L"2002"}));
}

// A chart missing from the catalogue is withdrawn, so a shortened pointer file could be mistaken
// for a mass withdrawal. The plan therefore has to be refused before it changes or writes
// anything.
TEST_F(PortfolioScenarioTest, ACutPointerFileIsRefusedAndWithdrawsNothing)
{
    // The Update CD lists 12 charts; each row leaves fewer whole pointers.
    const std::string ptr = "CHARTCAT/CHART.PTR";
    // Each damage function gets the root of its own CD copy. 40 bytes hold two whole records and a
    // partial third. When CHART.CAT is emptied too, there is no number of charts to quote, so the
    // message is shorter.
    const struct {
        const char* what;
        std::function<void(const std::string& root)> damage;
        std::wstring detail; // after the pointer file's path
    } rows[] = {
        {"emptied", [&](const std::string& root) { std::filesystem::resize_file(root + ptr, 0); },
         L" holds no whole chart record for the 12 charts of CHART.CAT"},
        {"3 bytes", [&](const std::string& root) { std::filesystem::resize_file(root + ptr, 3); },
         L" holds no whole chart record for the 12 charts of CHART.CAT"},
        {"40 bytes", [&](const std::string& root) { std::filesystem::resize_file(root + ptr, 40); },
         L" holds 2 whole chart records for the 12 charts of CHART.CAT"},
        {"both files emptied",
         [&](const std::string& root) {
             std::filesystem::resize_file(root + ptr, 0);
             std::filesystem::resize_file(root + "CHARTCAT/CHART.CAT", 0);
         },
         L" holds no whole chart record"},
    };
    const std::string update = plat::text::ToUtf8(m_update);
    int n = 0;
    for (const auto& row : rows) {
        const std::string cd = m_folder.Path() + "cut" + std::to_string(n++) + "/";
        // A fresh copy for each row keeps the damage from adding up and leaves m_update whole for
        // the tail case below.
        std::filesystem::copy(update, cd, std::filesystem::copy_options::recursive);
        row.damage(cd);
        // The detail begins with the full pointer path, formed from the same cd string that was
        // passed in, so its trailing slash has to be kept.
        EXPECT_EQ(Refusal(plat::text::FromUtf8(cd)), L"Damaged chart catalogue | " + plat::text::FromUtf8(cd + ptr) +
                                                         row.detail)
            << row.what;
    }
    EXPECT_FALSE(std::filesystem::exists(SchedulePath())) << "no plan was made";
    // 2001 and 2002 are the charts a full catalogue would withdraw. 1006 is listed, but a
    // catalogue cut down to two records would have lost it.
    for (const wchar_t* chart : {L"2001", L"2002", L"1006"})
        EXPECT_FALSE(ras::CStubFileChartData(Live(chart)).m_withdrawn) << plat::text::ToUtf8(chart);

    // A tail shorter than a record is no damage: the whole records are read.
    const std::string tail = m_folder.Path() + "tail/";
    std::filesystem::copy(update, tail, std::filesystem::copy_options::recursive);
    {
        // Opened for appending, so the 12 whole records stay in place and seven stray bytes follow
        // them.
        std::ofstream out(tail + ptr, std::ios::binary | std::ios::app);
        out << "1234567";
    }
    EXPECT_EQ(MakePlan(plat::text::FromUtf8(tail))->GetChartsToWithdraw(),
              (CPortfolio_ARCS::CChartNames {L"2001", L"2002"}));
}

TEST_F(PortfolioArcsTest, ScheduleFiles)
{
    // The plan of one new chart on RC1 issued 10 March 2018.
    MakePlan(WriteCdFolder(UpdateCd({Entry("1234", "RC1", "20180310")}), "one"));
    EXPECT_EQ(Schedule(), std::string(kScheduleHeader) +
                              "1234                Install new stub file (to be over-written by new chart)\r\n"
                              "1234      RC1     2018-03-10  Install new chart\r\n"
                              "Required CDs\r\n"
                              "RC1 2018-03-10\r\n");

    // Nothing to do; then lines of a 10-character name and of a CD without a
    // date.
    const auto plan = MakePlan<CPlanWithLines>(WriteCdFolder(UpdateCd({}), "none"));
    // Building the plan has already replaced the schedule of the first plan, and the heading for
    // required CDs is written even when there are none.
    EXPECT_EQ(Schedule(), std::string(kScheduleHeader) + "Required CDs\r\n");
    // Names are padded to 10 columns and CDs to 8. A 10-character name fills its column, so one
    // space is still put in to separate it, which shifts the rest of that line by one. A missing
    // date is written as 10 blanks.
    plan->AddScheduleLine(L"1234567890", {L"RC1", pvc::CDateTime()}, L"Install new chart");
    plan->AddScheduleLine(L"12345678", {L"RC2", Day(2018, 3, 10)}, L"Install new chart");
    // Writes the whole file again, not just the new lines. The required CDs stay empty although
    // the added lines name RC1 and RC2, so that list isn't derived from the schedule.
    plan->WriteUpdateSchedule(StoreFolder());
    EXPECT_EQ(Schedule(), std::string(kScheduleHeader) +
                              "1234567890 RC1     " /* no date: */ "          " "  Install new chart\r\n"
                              "12345678  RC2     2018-03-10  Install new chart\r\n"
                              "Required CDs\r\n");
}

TEST_F(PortfolioArcsTest, GeneralNoticesAreCopiedWhenTheStoresAreOlder)
{
    const std::wstring cd = WriteCdFolder(UpdateCd({}), "update");
    const std::string gnm = plat::text::ToUtf8(StoreFolder()) + "admiralty.gnm";
    // Saves a notices file with the given date, replacing the one a previous row left in the
    // store.
    const auto notices = [&](const pvc::CDateTime& date) {
        ras::CGeneralNoticesToMariners stored;
        stored.m_date = date;
        stored.Save(plat::text::FromUtf8(gnm));
    };
    // The CD is dated 14 March 2018. Subtracting 0.4 days gives 13 March 14:24, less than a day
    // older, so nothing is copied; 13 March 00:00 is a whole day older and is. The rows share one
    // store, so the row without a file has to come first.
    const struct {
        const char* what;
        std::function<void()> store;
        bool copy;
    } rows[] = {
        {"none in the store", [] {}, true},
        {"the CD's own day", [&] { notices(Day(2018, 3, 14) - 0.4); }, false},
        {"a later CD's", [&] { notices(Day(2018, 3, 21)); }, false},
        {"a whole day older", [&] { notices(Day(2018, 3, 13)); }, true},
        {"damaged", [&] { rastest::WriteAllBytes(gnm, {1, 2, 3}); }, true},
    };
    for (const auto& row : rows) {
        row.store();
        const auto plan = MakePlan(cd);
        EXPECT_EQ(plan->GetCopyGeneralNotices(), row.copy) << row.what;
        // Copying the notices adds one operation to the one an otherwise empty plan has.
        EXPECT_EQ(plan->GetOperationCount(), row.copy ? 2 : 1) << row.what;
    }
}

TEST_F(PortfolioArcsTest, RefusedCdsAndStores)
{
    const std::wstring update = WriteCdFolder(UpdateCd({Entry("1234", "RC1", "20180310")}), "update");
    // A recognisable old schedule, to show that refused plans leave the file untouched and that
    // the accepted one at the end replaces it.
    rastest::WriteAllBytes(SchedulePath(), {'o', 'l', 'd'});
    SCd chartCd = UpdateCd({});
    chartCd.marker = "HCRF_A";
    const std::wstring chart = WriteCdFolder(chartCd, "chart");
    const std::wstring empty = m_folder.Wide("empty/");
    std::filesystem::create_directories(m_folder.Path() + "empty");
    EXPECT_EQ(Refusal(chart), L"Not a valid ARCS Update CD | " + chart);
    EXPECT_EQ(Refusal(empty), L"Not a valid ARCS CD | " + empty);

    // The flag is reset after the check; otherwise the version case below would meet a read-only
    // store as well.
    ras::CRencMetaData(m_store.GetMetaDataFile().AsString()).SetInt(L"ReadOnly", 1);
    EXPECT_EQ(Refusal(update), L"Cannot update a read-only raster chart folder | " + StoreFolder());
    ras::CRencMetaData(m_store.GetMetaDataFile().AsString()).SetInt(L"ReadOnly", 0);
    SetVersion(3);
    EXPECT_EQ(Refusal(update), L"Cannot downgrade renc. Use a more recent version of this application | "
                               L"new_version(2) old_version(3)");
    EXPECT_EQ(Schedule(), "old") << "a refused plan writes no schedule";

    SetVersion(2);
    // A lock left behind by one of the refusals would make this plan fail too.
    EXPECT_EQ(Refusal(update), L"planned") << "each refusal let the lock go";
    EXPECT_NE(Schedule(), "old");
}

TEST_F(PortfolioArcsTest, TheLockLivesWithThePlan)
{
    const std::wstring cd = WriteCdFolder(UpdateCd({}), "update");
    const std::wstring marker = m_store.GetMarkerFile().AsString();
    auto plan = MakePlan(cd);
    EXPECT_TRUE(plan->HoldsStoreLock());
    // The plan's lock also shuts out a direct lock on the same marker file, within the same
    // process.
    EXPECT_THROW(ras::CRencFileLock(marker, false), env::CExceptionUser);
    // rfind with position 0 can only match at the start, so this tests for a prefix and leaves the
    // detail after it open.
    EXPECT_EQ(Refusal(cd).rfind(L"Only one application can open a particular Raster chart folder for update at any "
                                L"one time",
                                0),
              0u)
        << "a second plan";
    // Destroying the plan is what releases the lock; the temporary lock taken next is itself
    // released at once.
    plan.reset();
    EXPECT_NO_THROW(ras::CRencFileLock(marker, false));

    // A writer in another process.
    plat::proc::StartInfo info;
    info.program = QV_RAS_HELPER;
    info.arguments = {"lock", plat::text::ToUtf8(StoreFolder()), "1500"};
    info.captureOutput = true;
    plat::proc::CProcess writer = plat::proc::CProcess::Start(info);
    std::string said;
    char c = 0;
    // Reads one byte at a time up to the seven characters of "locked\n". This makes the test wait
    // until the other process reports its lock before planning. If the output ends early the loop
    // stops, and the assertion below ends the test.
    while (said.size() < 7 && writer.ReadOutput(&c, 1) == 1)
        said += c;
    ASSERT_EQ(said, "locked\n");
    EXPECT_EQ(Refusal(cd).rfind(L"Only one application can open a particular Raster chart folder for update at any "
                                L"one time",
                                0),
              0u);
    // The helper has to exit normally before the next plan, which can succeed only once the other
    // process no longer holds the lock.
    ASSERT_EQ(writer.Wait(std::chrono::seconds(10)), std::optional<int>(0));
    EXPECT_EQ(Refusal(cd), L"planned");
}

// Puts two bad containers in the store: a file that isn't a chart, under a name the catalogue
// lists, and a readable chart whose number would lead out of its folder. Neither may stop the
// plan.
TEST_F(PortfolioArcsTest, UnreadableAndUnsafeContainersAreNotInstalled)
{
    rastest::WriteAllBytes(plat::text::ToUtf8(Live(L"1001")), {'n', 'o', 't', ' ', 'a', ' ', 'c', 'h', 'a', 'r', 't'});
    ras::CStubFileChartData escaping;
    escaping.m_chartNumber = L"../x";
    escaping.m_nativeFormat = ras::CNativeFormat::ARCS;
    escaping.m_complete = true;
    WriteStubChart("escaping.ras", escaping);
    const auto escapingBytes = rastest::ReadAllBytes(plat::text::ToUtf8(Live(L"escaping")));

    const auto plan = MakePlan(WriteCdFolder(UpdateCd({Entry("1001", "RC1", "20180110")}), "update"));
    // One message for each bad container, in both logs. The reason "Invalid chart name" is checked
    // in the run log and applies to the second one alone.
    EXPECT_EQ(m_page.Count(L"This chart cannot be updated"), 2);
    EXPECT_EQ(m_run.Count(L"This chart cannot be updated"), 2);
    EXPECT_EQ(m_run.Count(L"Invalid chart name"), 1);
    EXPECT_TRUE(plan->GetInstalledCharts().empty());
    EXPECT_EQ(PlanOf(*plan, L"1001"),
              (std::vector<std::wstring> {L"stub", L"install RC1 2018-01-10",
                                          L"-: Install new stub file (to be over-written by new chart)",
                                          L"RC1 2018-01-10: Install new chart"}))
        << "treated as not installed";
    EXPECT_TRUE(plan->GetChartsToWithdraw().empty()) << "../x is neither withdrawn nor deleted";
    // Both lines belong to 1001, so the rejected chart number appears nowhere in the schedule.
    EXPECT_EQ(plan->GetSchedule().size(), 2u);
    EXPECT_EQ(rastest::ReadAllBytes(plat::text::ToUtf8(Live(L"escaping"))), escapingBytes);
    EXPECT_FALSE(std::filesystem::exists(plat::text::ToUtf8(StoreFolder()) + "x.ras"));
}

// A store of three catalogue entries: one withdrawn long ago, one the
// catalogue no longer lists, one it does; the catalogue adds a new chart.
class PortfolioCancelTest : public PortfolioArcsTest {
protected:
    // The dates matter: 3001 was withdrawn on 1 January 2017, before the 1 January 2018 threshold
    // used by the tests, so it is due for deletion. All three charts are stubs, so 3003 is still
    // due for installation.
    PortfolioCancelTest()
    {
        SCd base;
        for (const char* name : {"3001", "3002", "3003"})
            base.charts.push_back(Entry(name, "RC1", "20180110"));
        Install(WriteCdFolder(base, "rc1"), {L"3001", L"3002", L"3003"}, true);
        Change(L"3001", [](auto& stub) {
            stub.m_withdrawn = true;
            stub.m_lastChanged = Day(2017, 1, 1);
        });
        m_update = WriteCdFolder(UpdateCd({Entry("3003", "RC1", "20180110"), Entry("3004", "RC1", "20180110")}),
                                 "update");
    }
    // Plans with a monitor that cancels in the given action and checks what holds for every
    // cancel: no schedule file, and every list empty except possibly the deletions. The plan is
    // returned so that each test can check those, which depend on how far planning got.
    std::unique_ptr<CPortfolio_ARCS> CancelIn(const wchar_t* action)
    {
        CCancelInAction& monitor = m_cancelling.emplace_back(action);
        auto plan = MakePlan(m_update, Day(2018, 1, 1), &monitor);
        EXPECT_TRUE(monitor.IsAborted());
        EXPECT_FALSE(std::filesystem::exists(SchedulePath()));
        EXPECT_TRUE(plan->GetChartsToWithdraw().empty());
        EXPECT_TRUE(plan->GetStubFilesToWrite().empty());
        EXPECT_TRUE(plan->GetChartsToInstall().empty());
        EXPECT_TRUE(plan->GetChartsToUpdate().empty());
        EXPECT_TRUE(plan->GetRequiredCDs().empty());
        return plan;
    }

    std::wstring m_update;
    // Keeps each monitor alive until the test ends, so it outlasts the plan handed back by
    // CancelIn.
    std::list<CCancelInAction> m_cancelling;
};

TEST_F(PortfolioCancelTest, CancelInTheInstalledChartsScanLeavesNoPlan)
{
    EXPECT_TRUE(CancelIn(L"Scanning installed charts")->GetChartsToDelete().empty());
}

TEST_F(PortfolioCancelTest, CancelInTheCatalogueEntriesKeepsOnlyTheDeletions)
{
    // Deletions are settled before the catalogue entries are processed, so they survive this
    // cancel. The withdrawal of 3002 and the work for 3003 and 3004 don't appear.
    EXPECT_EQ(CancelIn(L"Processing Update CD catalogue")->GetChartsToDelete(),
              CPortfolio_ARCS::CChartNames {L"3001"});
}

// The counterpart of the two cancel tests: with the same store, CD and threshold but no cancel,
// the lists fill, so their emptiness there is due to the cancel.
TEST_F(PortfolioCancelTest, NothingCancelledPlansEveryList)
{
    const auto plan = MakePlan(m_update, Day(2018, 1, 1));
    EXPECT_EQ(plan->GetChartsToDelete(), CPortfolio_ARCS::CChartNames {L"3001"});
    EXPECT_EQ(plan->GetChartsToWithdraw(), CPortfolio_ARCS::CChartNames {L"3002"});
    EXPECT_EQ(plan->GetStubFilesToWrite(), CPortfolio_ARCS::CChartNames {L"3004"});
    EXPECT_EQ(plan->GetChartsToInstall().size(), 2u) << "3003 replaces its stub file, 3004 is new";
}

TEST_F(PortfolioArcsTest, ChartsOfCdNamesDifferingInCaseAreBothInstalled)
{
    // The two entries share an issue date, so nothing but case distinguishes their CDs. Both
    // installations must be planned, each keeping the spelling from the catalogue.
    const auto plan = MakePlan(WriteCdFolder(
        UpdateCd({Entry("4001", "RC1", "20180110"), Entry("4002", "rc1", "20180110")}), "update"));
    std::vector<std::wstring> installs;
    for (const auto& install : plan->GetChartsToInstall())
        installs.push_back(install.chartName + L" " + install.cd.description);
    EXPECT_EQ(installs, (std::vector<std::wstring> {L"4001 RC1", L"4002 rc1"}));
}

} // namespace
