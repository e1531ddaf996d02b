/*
 * Installs two charts from a generated Chart CD into a store, updates them from generated Update
 * CDs and checks the resulting containers, log lines and reported problems. The fixture's
 * constructor does the installation; a test then makes a CD with UpdateCd, may alter a chart's
 * stub with ChangeStub, and calls Update, which has finished the run when it returns. Results are
 * read from the store, from the run object and from the monitor of the latest run. Log lines
 * gather in one page log across runs, so a test that updates the same chart again clears it in
 * between.
 */
#include "arcs/ArcCat.h"
#include "arcs/Install_ARCS.h"
#include "arcs/Update_ARCS.h"
#include "ChartLog.h"
#include "cdgen/ArcsCd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <list>

#include <env/ContextScope.h>
#include <plat/Locale.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <qvx/ProgressMonitor.h>
#include <ras/ChartDataCache.h>
#include <ras/ChartDibDraw.h>
#include <ras/ChartHeader.h>
#include <ras/PanelNoteContainer.h>
#include <ras/StubFileChartData.h>

#include <ChartDrawTestCharts.h>
#include <RencStoreFixture.h>

namespace {

using arcstest::Day;

// A monitor that keeps each problem it is handed with its context.
class CProblemMonitor : public qvx::CProgressMonitor {
public:
    // The strings are copied out of the exception and the trail, so a problem can still be
    // examined after the run has dropped both.
    struct SProblem {
        std::wstring problem, detail, source;
        std::vector<std::wstring> context; // innermost first
    };
    std::vector<SProblem> problems;

protected:
    void LogProblem(const env::CExceptionBase& e, const env::CContextTrail& trail) override
    {
        SProblem kept {e.GetProblem(), e.GetDetail(), e.GetSourceFile(), {}};
        for (const env::CContextTrailEntry& entry : trail)
            kept.context.push_back(entry.description);
        problems.push_back(kept);
        // The base class still gets the problem once it is kept, so the run goes on as it would
        // with a plain monitor.
        qvx::CProgressMonitor::LogProblem(e, trail);
    }
};

// A notice file's text with the bytes the CDs use for the degree sign and a
// full stop.
const std::string kNoticeBytes = "Light 50\xF8" "10'N moved 0\xF9" "5 miles \"north\"";
const std::wstring kNoticeText = L"Light 50\u00B010'N moved 0.5 miles \"north\"";

// Charts installed from a generated Chart CD: 2182A (the tests' minimal
// chart) and 1267 (the drawing tests' chart of two panels), then updated
// from generated Update CDs.
class UpdateArcsTest : public rastest::CRencStoreFixture {
protected:
    UpdateArcsTest()
    {
        arcstest::SCd cd;
        for (const char* name : {"2182A", "1267"}) {
            arcstest::SChart chart;
            chart.name = name;
            chart.title = std::string("Chart ") + name;
            chart.scale = "50000";
            cd.charts.push_back(chart);
        }
        // The layout is kept because UpdateCd passes it to WriteChartUpdate, which needs the
        // charts as installed to give the CRCs of the updated ones.
        m_chartLayout = arcstest::WriteChartCd(
            cd, m_folder.Path() + "chartcd",
            [](const arcstest::SChart& chart) {
                arcstest::SChartFileFields fields;
                // The second panel of 1267 is what the inset in Entry and the second set of notes
                // in Files belong to.
                fields.twoPanels = chart.name == "1267";
                return fields;
            },
            m_folder.Path() + "writer");
        m_chartCd = plat::text::FromUtf8(m_chartLayout.root);
        qvx::CProgressMonitor monitor;
        monitor.AddOperations(2);
        const CInstall_ARCS install(monitor, {L"2182A", L"1267"}, m_chartCd, m_store, false,
                                    [](const std::wstring&) { return 1e12; });
        EXPECT_EQ(install.GetInstalled().size(), 2u);
    }

    // The catalogue entry of an update that applies: corrected on 1 June
    // 2018, two notices in force.
    static arcstest::SChart Entry(const std::string& name)
    {
        // The issue date has to equal that of the installed chart, 1 March 2018: a later one is
        // refused as ARCS 03, an earlier one as ARCS 04. Tests of refusals start from this entry
        // and change single fields.
        arcstest::SChart entry;
        entry.name = name;
        entry.issueDate = "20180301";
        entry.correctionDate = "20180601";
        entry.editionDate = "20170601";
        // Given in lower case, so that 2182A in the updated stub shows the upper-casing.
        entry.numberText = name == "2182A" ? "2182a" : name;
        entry.title = "Corrected chart " + name;
        // Four digits of year, then the number: 201802345 is notice 2345 of 2018.
        entry.latestNotice = "201802345";
        entry.scale = "50000";
        entry.notices = {"201800123", "201700999"};
        if (name == "1267") {
            arcstest::SPanel inset;
            inset.title = "Inset";
            inset.scale = "12500";
            entry.panels = {inset};
        }
        return entry;
    }
    // The update files of an update that applies: two red tiles on 1267 and
    // new notes on every panel.
    static arcstest::SChartUpdate Files(const std::string& name)
    {
        // 2182A gets notes without tiles, so its container gains no upr entry; 1267 gets both.
        arcstest::SChartUpdate files;
        files.notes[0] = {"00100004000030000200t50"};
        if (name == "1267") {
            // Column and row of tiles 128 pixels square: (1, 0) begins at pixel (128, 0) and (2,
            // 1) at (256, 128).
            files.tiles = {{1, 0}, {2, 1}};
            files.colour = rastest::CDrawTestChart::Red;
            files.colourCount = rastest::CDrawTestChart::ColourCount;
            files.notes[1] = {"00710046000090000460B10", "00800060000090000700ZZ1"};
        }
        return files;
    }

    struct SCdChart {
        arcstest::SChart entry;
        arcstest::SChartUpdate files;
        // When set, UpdateCd leaves the CRC strings of the entry alone instead of filling in
        // computed ones, which is how a catalogue with a wrong CRC is made.
        bool keepCrcs = false; // the entry's own CRC fields
    };
    // Writes an Update CD of the charts with a notice file for every notice
    // the entries list (unless notices says otherwise) and returns its root.
    std::wstring UpdateCd(std::vector<SCdChart> charts, const std::map<std::string, std::string>& notices = {},
                          bool noticeFiles = true)
    {
        arcstest::SCd cd;
        cd.marker = "HCRF_B";
        cd.name = "WK23_18";
        // The missing-disc dates in the stubs are measured against this day, 7 June 2018: 17 May
        // is older, 26 July is later.
        cd.date = "20180607";
        for (const SCdChart& chart : charts)
            cd.charts.push_back(chart.entry);
        // The counter gives every CD its own folder, so a test can make several without one
        // overwriting another.
        const std::string folder = m_folder.Path() + "update" + std::to_string(++m_cds);
        // The CD is written twice. The first pass makes the layout that the update files go into;
        // their CRCs are known only after that, so the catalogue is written again at the end with
        // the CRCs filled in.
        const arcstest::SLayout layout = arcstest::WriteCd(cd, folder);
        for (size_t i = 0; i < charts.size(); ++i) {
            const arcstest::SChartCrcs crcs = arcstest::WriteChartUpdate(layout, m_chartLayout, charts[i].entry.name,
                                                                         charts[i].files, m_folder.Path() + "scratch");
            if (!charts[i].keepCrcs)
                arcstest::SetCrcs(cd.charts[i], crcs);
            // The file name comes from the nine-digit number: 201800123 gives 18_00123.txt, two
            // digits of year, an underscore and five digits. The number is added to the text as
            // well, so a text stored under the wrong notice would show.
            if (noticeFiles)
                for (const std::string& notice : charts[i].entry.notices)
                    arcstest::WriteNoticeFile(layout, notice.substr(2, 2) + "_" + notice.substr(4) + ".txt",
                                              kNoticeBytes + " (" + notice + ")");
        }
        for (const auto& [name, bytes] : notices)
            arcstest::WriteNoticeFile(layout, name, bytes);
        arcstest::WriteCd(cd, folder);
        return plat::text::FromUtf8(layout.root);
    }

    // The CUpdate_ARCS constructor does the whole run. The object returned serves to ask for the
    // outcome, and tests that look at the store or the log alone drop it.
    std::unique_ptr<CUpdate_ARCS> Update(const std::wstring& cd, const CUpdate_ARCS::CChartNames& charts)
    {
        // A monitor per run: one that gave up after a failure stays so.
        CProblemMonitor& monitor = m_monitors.emplace_back();
        monitor.SetDestination(0, &m_page);
        monitor.SetDestination(1, &m_run);
        monitor.AddOperations(static_cast<int>(charts.size()));
        return std::make_unique<CUpdate_ARCS>(monitor, charts, cd, m_store);
    }
    // Gives the problems of the latest run and needs an Update call before it, because back() on
    // an empty list is undefined.
    const std::vector<CProblemMonitor::SProblem>& Problems() const { return m_monitors.back().problems; }

    std::wstring Live(const std::wstring& chart) const { return m_store.GetChartsFolder().Combine(chart + L".ras"); }
    std::vector<uint8_t> LiveBytes(const std::wstring& chart) const
    {
        return rastest::ReadAllBytes(plat::text::ToUtf8(Live(chart)));
    }
    std::vector<uint8_t> LiveEntry(const std::wstring& chart, const std::wstring& extension) const
    {
        // The path is the chart name with the entry's extension, such as 1267.UPR, and not that of
        // the .ras container which holds the entry.
        return rastest::ContainerEntryBytes(m_store.GetChartsFolder().Combine(chart + extension));
    }
    std::vector<uint8_t> CdFile(const std::wstring& cd, const std::string& chart, const std::string& extension) const
    {
        // The root has to end with its slash, as UpdateCd returns it. Below it come RASCHTS, the
        // chart's group, a folder named after the chart, and the file.
        return rastest::ReadAllBytes(plat::text::ToUtf8(cd) + "RASCHTS/" + arcstest::GroupOf(chart) + "/" + chart +
                                     "/" + chart + extension);
    }
    std::set<std::wstring> EntryNames(const std::wstring& chart) const
    {
        std::set<std::wstring> names;
        for (const auto& [name, bytes] : rastest::ContainerEntries(Live(chart)))
            names.insert(name);
        return names;
    }
    static std::vector<std::wstring> Names(const CUpdate_ARCS::CChartNames& names)
    {
        return {names.begin(), names.end()};
    }
    void ChangeStub(const std::wstring& chart, const std::function<void(ras::CStubFileChartData&)>& change)
    {
        // Reads the stub, changes it and stores it back into the same container, so a test can put
        // an installed chart into a state that would otherwise take several CDs to reach.
        ras::CStubFileChartData stub(Live(chart));
        change(stub);
        stub.StoreToContainer(Live(chart));
    }

    // The expected log lines hold dates such as 6/1/2018, so the locale is fixed. As a member it
    // is in force before the constructor's body installs the charts, and it stays so during the
    // test.
    const plat::locale::CScopedLocale m_us {plat::locale::EnglishUS()};
    arcstest::SLayout m_chartLayout;
    std::wstring m_chartCd;
    int m_cds = 0;
    // A list leaves its monitors in place when another is added; a vector could move them when it
    // grows, although earlier runs were given references to them.
    std::list<CProblemMonitor> m_monitors;
    arcstest::CChartLog m_page;
    arcstest::CChartLog m_run;
};

TEST_F(UpdateArcsTest, AnUpdateThatAppliesBringsTheChartUpToDate)
{
    const std::wstring cd = UpdateCd({{Entry("2182A"), Files("2182A")}, {Entry("1267"), Files("1267")}});
    // 1267 was withdrawn, misses an older and a later Update CD and holds a
    // second notice number later than the CD's latest notice; 2182A an
    // earlier one.
    ChangeStub(L"1267", [](ras::CStubFileChartData& stub) {
        stub.m_withdrawn = true;
        stub.m_missingReinstallationDisc = {L"WK20_18", Day(2018, 5, 17)};
        stub.m_missingUpdateDisc = {L"WK30_18", Day(2018, 7, 26)};
        stub.m_highestNotice = {2019, 5};
    });
    ChangeStub(L"2182A", [](ras::CStubFileChartData& stub) {
        stub.m_highestNotice = {2018, 2000};
        stub.m_missingUpdateDisc = {L"WK23_18", Day(2018, 6, 7)};
    });
    // Read after the stub was changed and before the update, to compare the fields that the update
    // has to leave alone.
    const ras::CStubFileChartData before(Live(L"1267"));
    const pvc::CDateTime started = pvc::CDateTime::Now();

    auto run = Update(cd, {L"2182A", L"1267"});
    // The updated charts come back ordered by name, not in the order asked for.
    EXPECT_EQ(Names(run->GetUpdated()), (std::vector<std::wstring> {L"1267", L"2182A"}));
    EXPECT_TRUE(Problems().empty()) << plat::text::ToUtf8(Problems().empty() ? L"" : Problems()[0].problem);
    for (const wchar_t* chart : {L"1267", L"2182A"})
        EXPECT_EQ(m_page.Of(chart), std::vector<std::wstring> {L"Updated to 6/1/2018. 2 specific T&P Notices to Mariners"});

    // The update files, as the CD has them.
    EXPECT_EQ(EntryNames(L"1267"), (std::set<std::wstring> {L"chr", L"chi", L"lor", L"loi", L"pal", L"hdr", L"p00",
                                                            L"n00", L"p01", L"n01", L"upr", L"upi", L"snarcs"}));
    for (const char* extension : {".UPR", ".UPI", ".N00", ".N01"})
        EXPECT_EQ(LiveEntry(L"1267", plat::text::FromUtf8(extension)), CdFile(cd, "1267", extension)) << extension;
    EXPECT_EQ(LiveEntry(L"2182A", L".N00"), CdFile(cd, "2182A", ".N00"));
    EXPECT_EQ(EntryNames(L"2182A").count(L"upr"), 0u);
    EXPECT_EQ(ras::CPanelNoteContainer(m_store.GetChartsFolder().Combine(L"1267.N01")).Notes().size(), 2u);

    // The stub.
    const ras::CStubFileChartData stub(Live(L"1267"));
    const std::map<pvc::CNoticesToMarinersNumber, std::wstring> notices = {
        {{2017, 999}, kNoticeText + L" (201700999)"}, {{2018, 123}, kNoticeText + L" (201800123)"}};
    // The map is keyed by notice number and holds the decoded text: bytes F8 and F9 of the files
    // have become a degree sign and a full stop.
    EXPECT_EQ(stub.m_notices, notices);
    EXPECT_EQ(stub.m_description, L"Corrected chart 1267");
    EXPECT_EQ(stub.m_internationalChartNumber, L"1267");
    EXPECT_GE(stub.m_lastChanged.Value(), started.Value() - 1e-6);
    EXPECT_EQ(stub.m_latestCorrectionDate, Day(2018, 6, 1));
    EXPECT_EQ(stub.m_latestNotice, pvc::CNoticesToMarinersNumber(2018, 2345));
    EXPECT_FALSE(stub.m_withdrawn);
    EXPECT_EQ(stub.m_missingReinstallationDisc, ras::CArcCdIdentity()) << "an older CD: emptied";
    EXPECT_EQ(stub.m_missingUpdateDisc, (ras::CArcCdIdentity {L"WK30_18", Day(2018, 7, 26)})) << "a later CD: kept";
    EXPECT_EQ(stub.m_highestNotice, pvc::CNoticesToMarinersNumber(2019, 5)) << "later than the latest notice: kept";
    EXPECT_EQ(stub.m_rasterIssueDate, before.m_rasterIssueDate);
    EXPECT_EQ(stub.m_installationDisc, before.m_installationDisc);
    // An ASSERT, since the loop indexes both lists. The panels have to be unchanged although the
    // catalogue entry brings an inset title and scale of its own.
    ASSERT_EQ(stub.Panels().size(), before.Panels().size());
    for (size_t i = 0; i < stub.Panels().size(); ++i)
        EXPECT_EQ(*stub.Panels()[i], *before.Panels()[i]);
    const ras::CStubFileChartData other(Live(L"2182A"));
    EXPECT_EQ(other.m_internationalChartNumber, L"2182A") << "upper-cased";
    // The CD's latest notice is 2345 of 2018. Notice 2000 of 2018 is not later and is cleared,
    // while notice 5 of 2019 on 1267 outlasts it.
    EXPECT_EQ(other.m_highestNotice, pvc::CNoticesToMarinersNumber()) << "not later than the latest notice: reset";
    EXPECT_EQ(other.m_missingUpdateDisc, ras::CArcCdIdentity()) << "this CD: emptied";

    // The updated containers pass the check and match the catalogue.
    for (const wchar_t* chart : {L"1267", L"2182A"}) {
        ras::CArcCat catalogue;
        // Read returns 0 on success. A failure ends the test here, as the CRCs compared below
        // would mean nothing.
        ASSERT_EQ(catalogue.Read(cd + L"CHARTCAT/", chart, 110), 0);
        uint32_t index = 0;
        uint32_t raster = 0;
        // The check works on the container and hands its two CRCs back through index and raster,
        // which are then held against the catalogue's values.
        ras::CChartHeader(m_store.GetChartsFolder().AsString(), chart, true).VerifyInternalFiles(index, raster, true, true);
        EXPECT_EQ(index, catalogue.GetCRCIndex()) << plat::text::ToUtf8(chart);
        EXPECT_EQ(raster, catalogue.GetCRCRaster()) << plat::text::ToUtf8(chart);
    }
    EXPECT_TRUE(std::filesystem::is_empty(plat::text::ToUtf8(m_store.GetWorkingFolder().AsString())));
}

// The updated chart opens in the SDK with its update tiles and draws them;
// the picture is written beside the tests ("importarcs_updated_1267.png")
// to be looked at.
TEST_F(UpdateArcsTest, TheUpdatedChartDrawsItsUpdateTiles)
{
    Update(UpdateCd({{Entry("1267"), Files("1267")}}), {L"1267"});
    // Made after the update, so the cache loads the container as the update left it.
    ras::CChartDataCache cache(m_store.RootFolder().AsString());
    ras::CChartDibDraw target;
    target.SetRect({0, 0, 1100, 760});
    target.OpenChart(cache.Load(L"1267"));
    // ASSERTs, because without a chart and its update tiles the pixels below would prove nothing.
    ASSERT_TRUE(target.ChartData());
    ASSERT_TRUE(target.HasUpdates());
    target.SetDisplayUpdates(true);

    const plat::gdi::RectL r = target.GetRect();
    auto file = plat::gdi::DeviceContext::CreatePng(std::string(QV_BINARY_DIR) + "/importarcs_updated_1267.png",
                                                    r.right - r.left, r.bottom - r.top);
    {
        plat::gdi::Graphics g(*file);
        target.Draw(g);
        g.Flush();
    }
    file->Close();
    // Draws the target into a new image on every call, so the result follows the current display
    // setting. The black fill makes an undrawn pixel come back as 0, and the mask drops the alpha
    // byte so that the value compares with rgb.
    const auto colourAt = [&](int x, int y) {
        auto image = plat::gdi::DeviceContext::CreateImage(r.right - r.left, r.bottom - r.top);
        {
            plat::gdi::Graphics g(*image);
            g.Clear(0xFF000000);
            target.Draw(g);
            g.Flush();
        }
        plat::gdi::ARGB colour = 0;
        image->Snapshot()->GetPixel(x, y, colour);
        return colour & 0xFFFFFF;
    };
    // Turns a palette index into the RGB value of the day colours, the form in which colourAt
    // answers.
    const auto rgb = [](int index) {
        return rastest::CDrawTestChart::Rgb(rastest::CDrawTestChart::DayColours()[static_cast<size_t>(index)]);
    };
    // Pixel (138, 10) lies ten pixels into tile (1, 0), which covers 128 to 255 across and 0 to
    // 127 down; (316, 188) lies sixty pixels into tile (2, 1) both ways.
    EXPECT_EQ(colourAt(128 + 10, 10), rgb(rastest::CDrawTestChart::Red)) << "update tile (1, 0)";
    EXPECT_EQ(colourAt(256 + 60, 128 + 60), rgb(rastest::CDrawTestChart::Red)) << "update tile (2, 1)";
    EXPECT_EQ(colourAt(10, 10), rgb(rastest::CDrawTestChart::Sea)) << "a base tile";
    // With updates switched off the same pixel shows the base picture, so the tiles are laid over
    // the base and do not replace it.
    target.SetDisplayUpdates(false);
    EXPECT_EQ(colourAt(128 + 10, 10), rgb(rastest::CDrawTestChart::Pixel(138, 10))) << "the base tile under it";
}

TEST_F(UpdateArcsTest, WithoutANewerCorrectionOnlyTheNoticesChange)
{
    // 1267 updated once, then the same CD again; 2182A never corrected.
    const std::wstring cd = UpdateCd({{Entry("1267"), Files("1267")}});
    Update(cd, {L"1267"});
    const ras::CStubFileChartData corrected(Live(L"1267"));
    // A made-up notice goes into the stub, so its disappearance shows that the second run rewrote
    // the notices.
    ChangeStub(L"1267", [](ras::CStubFileChartData& stub) { stub.m_notices = {{{2016, 1}, L"old"}}; });
    const auto upr = LiveEntry(L"1267", L".UPR");
    // Drops the first run's line, which Of would otherwise return together with the second.
    m_page.lines.clear();
    Update(cd, {L"1267"});
    EXPECT_EQ(m_page.Of(L"1267"),
              std::vector<std::wstring> {L"Already corrected to 6/1/2018. 2 specific T&P Notices to Mariners"});
    const ras::CStubFileChartData again(Live(L"1267"));
    EXPECT_EQ(again.m_notices.size(), 2u) << "the notices refreshed";
    EXPECT_EQ(again.m_lastChanged, corrected.m_lastChanged) << "nothing else changed";
    EXPECT_EQ(LiveEntry(L"1267", L".UPR"), upr);
    // A withdrawn chart corrected on the CD's day takes the update again.
    ChangeStub(L"1267", [](ras::CStubFileChartData& stub) { stub.m_withdrawn = true; });
    m_page.lines.clear();
    Update(cd, {L"1267"});
    EXPECT_EQ(m_page.Of(L"1267"), std::vector<std::wstring> {L"Updated to 6/1/2018. 2 specific T&P Notices to Mariners"});
    // By its date the chart would count as already corrected; the withdrawn flag brings on the
    // full update, which then clears the flag.
    EXPECT_FALSE(ras::CStubFileChartData(Live(L"1267")).m_withdrawn);

    // An entry without a correction date. Its title and note file differ from what is installed,
    // so either would be noticed if the full update ran.
    arcstest::SChart never = Entry("2182A");
    never.correctionDate.clear();
    never.notices.clear();
    never.title = "Not applied";
    const auto beforeNotes = LiveEntry(L"2182A", L".N00");
    ChangeStub(L"2182A", [](ras::CStubFileChartData& stub) { stub.m_notices = {{{2016, 1}, L"old"}}; });
    Update(UpdateCd({{never, Files("2182A")}}), {L"2182A"});
    EXPECT_EQ(m_page.Of(L"2182A"), std::vector<std::wstring> {L"Never corrected"}) << "no notices part";
    const ras::CStubFileChartData stub(Live(L"2182A"));
    EXPECT_TRUE(stub.m_notices.empty()) << "the notices map replaced, even by none";
    EXPECT_EQ(stub.m_description, L"Chart 2182A") << "the title stays";
    EXPECT_EQ(LiveEntry(L"2182A", L".N00"), beforeNotes) << "nothing copied";
}

TEST_F(UpdateArcsTest, RefusalsLeaveTheLiveChartAsItWas)
{
    // Read once: every refusal has to leave these bytes alone, so the cases can follow one another
    // on the same chart.
    const auto live = LiveBytes(L"2182A");
    // Runs one update of 2182A that has to fail, checks what the refusals have in common and
    // returns the problem, so that each case can check its own texts.
    const auto refused = [&](const std::wstring& cd, const wchar_t* source = L"Update_ARCS") {
        auto run = Update(cd, {L"2182A"});
        EXPECT_TRUE(run->GetUpdated().empty());
        EXPECT_TRUE(run->GetStopped().empty());
        EXPECT_EQ(LiveBytes(L"2182A"), live);
        EXPECT_FALSE(std::filesystem::exists(plat::text::ToUtf8(m_store.GetWorkingFolder().Combine(L"2182A.ras"))))
            << "the refused update's copy is not left in the working folder";
        // Any count but one gives an empty record, so the caller's text comparisons fail instead
        // of indexing an empty list.
        if (Problems().size() != 1)
            return CProblemMonitor::SProblem {};
        EXPECT_EQ(Problems()[0].source, source);
        // The chart is counted as failed, with what it failed on.
        const auto failure = run->GetFailures().find(L"2182A");
        // rfind from position 0 tests for a prefix: the failure text begins with the problem and
        // may go on after it.
        EXPECT_TRUE(failure != run->GetFailures().end() && failure->second.rfind(Problems()[0].problem, 0) == 0);
        return Problems()[0];
    };
    using Lines = std::vector<std::wstring>;
    // The context is innermost first, so the last two entries are the outermost scopes. A context
    // shorter than two gives an empty result, as end() - 2 would lie before its beginning.
    const auto outerContext = [](const CProblemMonitor::SProblem& p) {
        return p.context.size() < 2 ? Lines() : Lines(p.context.end() - 2, p.context.end());
    };
    // The run's own scope is still open while a chart's failure is handled.
    const Lines charts = {L"Updating 2182A", L"Attempting to update 2182A"};

    // A catalogue of a later edition: the chart came from an older Chart CD.
    arcstest::SChart later = Entry("2182A");
    later.issueDate = "20180401";
    // 1 April in the catalogue against 1 March on the chart. The detail writes dates day first,
    // 01/04/2018, while the advice in the context follows the locale, 4/1/2018.
    CProblemMonitor::SProblem p = refused(UpdateCd({{later, Files("2182A")}}));
    EXPECT_EQ(p.problem, L"ARCS 03 Chart 2182A");
    EXPECT_EQ(p.detail, L"dtFID(01/03/2018 12:00:00.000) dtRCID(01/04/2018 12:00:00.000)");
    // Two lines of advice and the two scopes of the run. An ASSERT, as the entries are indexed
    // next.
    ASSERT_EQ(p.context.size(), 4u);
    EXPECT_EQ(p.context[0], L"Please load the chart CD that contains 2182A with an issue date of 4/1/2018");
    EXPECT_EQ(p.context[1], L"Update information relates to a newer version of the chart.");
    EXPECT_EQ(outerContext(p), charts);

    // One of an earlier edition: the chart is newer than the update.
    arcstest::SChart earlier = Entry("2182A");
    earlier.issueDate = "20180201";
    p = refused(UpdateCd({{earlier, Files("2182A")}}));
    EXPECT_EQ(p.problem, L"ARCS 04 Chart 2182A");
    EXPECT_EQ(p.detail, L"dtFID(01/03/2018 12:00:00.000) dtRCID(01/02/2018 12:00:00.000)");
    ASSERT_EQ(p.context.size(), 4u);
    EXPECT_EQ(p.context[0], L"Please run the update again using the latest update CD");
    EXPECT_EQ(p.context[1], L"The chart data already incorporates this update information");

    // Another country's chart.
    arcstest::SChart french = Entry("2182A");
    // The other fields stay those of an update that applies, so the country is what gets refused.
    french.country = "FR";
    p = refused(UpdateCd({{french, Files("2182A")}}));
    EXPECT_EQ(p.problem, L"Country of origin mismatch");
    EXPECT_EQ(p.detail, L"HCRF 8.2.2 France != United Kingdom");

    // Catalogue CRCs that the updated copy does not match.
    ras::CArcCat right;
    // A correct CD is generated to learn the right CRCs from its catalogue; no update is run from
    // it.
    ASSERT_EQ(right.Read(UpdateCd({{Entry("2182A"), Files("2182A")}}) + L"CHARTCAT/", L"2182A", 110), 0);
    char text[16];
    SCdChart badIndex {Entry("2182A"), Files("2182A"), true};
    // Flipping the lowest bit gives a value sure to differ from the right one. The catalogue field
    // takes it as eight hex digits, whereas the refusal prints it in decimal.
    std::snprintf(text, sizeof text, "%08X", right.GetCRCIndex() ^ 1u);
    badIndex.entry.crcIndex = text;
    std::snprintf(text, sizeof text, "%08X", right.GetCRCRaster());
    badIndex.entry.crcRaster = text;
    // The two CDs have one wrong field each. Here the index is put right again and the raster
    // field takes over the flipped index value, which is why the expected raster detail below
    // shows GetCRCIndex() ^ 1u.
    SCdChart badRaster = badIndex;
    badRaster.entry.crcRaster = badIndex.entry.crcIndex;
    std::snprintf(text, sizeof text, "%08X", right.GetCRCIndex());
    badRaster.entry.crcIndex = text;
    p = refused(UpdateCd({badIndex}));
    EXPECT_EQ(p.problem, L"The updated chart index has a CRC inconsistency");
    EXPECT_EQ(p.detail, L"dwCRCIndex(" + std::to_wstring(right.GetCRCIndex()) + L") cat.GetCRCIndex()(" +
                            std::to_wstring(right.GetCRCIndex() ^ 1u) + L")");
    EXPECT_EQ(p.context.front(), L"Checking internal consistency of updated chart");
    p = refused(UpdateCd({badRaster}));
    EXPECT_EQ(p.problem, L"The updated raster data has a CRC inconsistency");
    EXPECT_EQ(p.detail, L"dwCRCRaster(" + std::to_wstring(right.GetCRCRaster()) + L") cat.GetCRCRaster()(" +
                            std::to_wstring(right.GetCRCIndex() ^ 1u) + L")");

    // A notice the CD lists without its text.
    // A notice the CD lists without its text: the failure names the file.
    const std::wstring withoutNotice = UpdateCd({{Entry("2182A"), Files("2182A")}}, {}, false);
    p = refused(withoutNotice);
    EXPECT_EQ(p.problem, L"Unable to open file");
    EXPECT_EQ(p.detail.rfind(withoutNotice + L"TEMP_NM/", 0), 0u) << plat::text::ToUtf8(p.detail);

    // A Chart CD is no Update CD.
    p = refused(m_chartCd);
    // The CD as a whole is refused, yet refused() has also found the failure recorded under 2182A.
    EXPECT_EQ(p.problem, L"Invalid Update CD");
    EXPECT_EQ(p.detail, L"CSource_ARCS::ValidSource()");
    env::ThreadContextTrail().clear();
}

TEST_F(UpdateArcsTest, ChartsThisCdCannotUpdate)
{
    // m_complete is left at its default, which the update takes as not fully installed.
    ras::CStubFileChartData entryOnly;
    entryOnly.m_nativeFormat = ras::CNativeFormat::ARCS;
    WriteStubChart("5011.ras", entryOnly);
    ras::CStubFileChartData seafarer;
    seafarer.m_nativeFormat = ras::CNativeFormat::Seafarer;
    seafarer.m_complete = true;
    WriteStubChart("AUS100.ras", seafarer);
    ras::CStubFileChartData withdrawn;
    withdrawn.m_nativeFormat = ras::CNativeFormat::ARCS;
    withdrawn.m_complete = true;
    withdrawn.m_withdrawn = true;
    WriteStubChart("3000.ras", withdrawn);
    // A copy of the withdrawn stub with the flag taken back: complete and of the right format, but
    // not in the CD's catalogue.
    ras::CStubFileChartData missing = withdrawn;
    missing.m_withdrawn = false;
    WriteStubChart("4000.ras", missing);
    const auto before = LiveBytes(L"4000");

    // 1267 with ".UPR" but no ".UPI", and new notes.
    arcstest::SChartUpdate upperOnly = Files("1267");
    upperOnly.withIndex = false;
    const std::wstring cd = UpdateCd({{Entry("1267"), upperOnly}});
    auto run = Update(cd, {L"5011", L"AUS100", L"3000", L"4000", L"1267", L"../x"});
    // The three skipped charts count as updated, since they end with a log line and not with a
    // failure. 4000 and ../x, which raise problems, are absent.
    EXPECT_EQ(Names(run->GetUpdated()), (std::vector<std::wstring> {L"1267", L"3000", L"5011", L"AUS100"}));
    EXPECT_EQ(m_page.Of(L"5011"), std::vector<std::wstring> {L"Skipping update because this chart is not fully installed"});
    EXPECT_EQ(m_page.Of(L"AUS100"), std::vector<std::wstring> {L"Seafarer charts cannot be updated from this CD"});
    EXPECT_EQ(m_page.Of(L"3000"), std::vector<std::wstring> {L"Chart has been withdrawn and cannot be updated"});
    // Both failures are logged without ending the run, so the good charts in the same call still
    // get their results.
    ASSERT_EQ(Problems().size(), 2u);
    EXPECT_EQ(Problems()[0].problem, L"Unable to read Update CD correctly") << "4000";
    EXPECT_FALSE(Problems()[0].detail.empty()) << "the catalogue's message";
    ASSERT_FALSE(Problems()[0].context.empty());
    EXPECT_EQ(Problems()[0].context.front(), L"Failed to read catalogue entry");
    EXPECT_EQ(Problems()[1].problem, L"Invalid chart name") << "../x";
    EXPECT_EQ(LiveBytes(L"4000"), before);

    EXPECT_EQ(EntryNames(L"1267").count(L"upr"), 0u) << "neither of the pair";
    EXPECT_EQ(EntryNames(L"1267").count(L"upi"), 0u);
    EXPECT_EQ(LiveEntry(L"1267", L".N01"), CdFile(cd, "1267", ".N01")) << "the notes still come";
    // Reported as a full update, although the tiles were left out.
    EXPECT_EQ(m_page.Of(L"1267"), std::vector<std::wstring> {L"Updated to 6/1/2018. 2 specific T&P Notices to Mariners"});

    // Nothing was written for the name that would leave the store.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.Path()))
        EXPECT_EQ(entry.path().filename().string().find("x.ras"), std::string::npos) << entry.path();
    env::ThreadContextTrail().clear();
}

TEST_F(UpdateArcsTest, NoticeTexts)
{
    const std::string folder = m_folder.Path() + "notices/";
    std::filesystem::create_directories(folder);
    const struct {
        std::string bytes;
        std::wstring text;
    } rows[] = {
        {kNoticeBytes, kNoticeText},
        {"\x22\x27\xE9\x80", L"\"'\u00E9\u20AC"}, // the code page's own letters
        {"", L""},
    };
    int n = 0;
    for (const auto& row : rows) {
        // n is raised before use, so the files are 1.txt to 3.txt. The same number goes in as the
        // notice number and has to come back unchanged.
        const std::string path = folder + std::to_string(++n) + ".txt";
        rastest::WriteAllBytes(path, std::vector<uint8_t>(row.bytes.begin(), row.bytes.end()));
        const auto [number, text] = ReadNoticeText(plat::text::FromUtf8(path), {2018, n});
        EXPECT_EQ(number, pvc::CNoticesToMarinersNumber(2018, n));
        // An empty file is a notice with empty text; the missing file tested below is a failure.
        EXPECT_EQ(text, row.text) << row.bytes;
    }
    EXPECT_EQ(rastest::FailureOf([&] { ReadNoticeText(plat::text::FromUtf8(folder + "none.txt"), {}); }).first,
              L"Unable to open file");
    env::ThreadContextTrail().clear();
}

} // namespace
