/*
 * Generates small chart CDs in temporary folders, opens them as CSource_ARCS and checks what is
 * read back. Opening a source reads the CD's identity, and a bad CD shows up as an invalid source
 * instead of an exception; BuildChartList then scans the catalogue and may throw. That scan fills
 * two lists, charts on this CD and charts on other CDs, from which FillList makes a selection, so
 * the calls come in that order. A failed scan leaves entries on the thread's context trail, which
 * the tests clear so that one case does not show in the next.
 */
#include "arcs/Source_ARCS.h"
#include "cdgen/ArcsCd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/VolumeInfo.h>
#include <plat/Locale.h>
#include <plat/MfcException.h>
#include <qvx/ProgressMonitor.h>

#include <RasTestSupport.h>

namespace {

using arcstest::Day;
using arcstest::SCd;

// Generates the CD in a subfolder of the temporary folder and gives back its root as a wide folder
// name. A test that writes several CDs into one temporary folder has to pass different names,
// since the default puts them in "cd".
file::CFolderName WrittenCd(const SCd& cd, const rastest::CTempFolder& temp, const std::string& name = "cd")
{
    return file::CFolderName(plat::text::FromUtf8(arcstest::WriteCd(cd, temp.Path() + name).root));
}

// Both overloads copy the names out in list order, so an expected vector checks membership and
// order together, and the result outlives entries that a later BuildChartList replaces.
std::vector<std::wstring> Names(const std::vector<const CSource_ARCS::CChartEntry*>& entries)
{
    std::vector<std::wstring> names;
    for (const auto* entry : entries)
        names.push_back(entry->m_chartName);
    return names;
}

std::vector<std::wstring> Names(const CSource_ARCS::CEntryList& entries)
{
    std::vector<std::wstring> names;
    for (const auto& entry : entries)
        names.push_back(entry->m_chartName);
    return names;
}

TEST(SourceArcs, TheCdRecordDecidesSeriesKindAndVersion)
{
    const plat::locale::CScopedLocale us(plat::locale::EnglishUS());
    // One row per CD record. The letter after HCRF_ gives the kind, A for 0, B for 1 and Z for 2,
    // and HCRF_BXYZ shows that what follows it is ignored; a lower-case marker or a missing letter
    // gives 3 and an invalid source. France has no series of its own, 0, and is still valid.
    const struct {
        std::string country, marker, version;
        // hcrfVersion is the version times a hundred with the fraction cut off. 1.15 has no exact
        // binary form, comes out just under 115 and is kept as 114, which the description then
        // prints as v1.14.
        int32_t series, kind, hcrfVersion;
        const wchar_t* description; // empty: an invalid source
    } rows[] = {
        {"GB", "HCRF_A", "1.10", 1, 0, 110, L"ARCS Chart CD RC1 v1.10 5/14/2018 United Kingdom"},
        {"AU", "HCRF_B", "2.00", 9, 1, 200, L"Seafarer Update CD RC1 v2.00 5/14/2018 Australia"},
        {"NZ", "HCRF_Z", "1.15", 11, 2, 114, L"NZMariner Sample CD RC1 v1.14 5/14/2018 New Zealand"},
        {"JP", "HCRF_BXYZ", "1.10", 12, 1, 110, L"Japanese Update CD RC1 v1.10 5/14/2018 Japan"},
        {"FR", "HCRF_A", "1.10", 0, 0, 110, L"Chart CD RC1 v1.10 5/14/2018 France"},
        {"GB", "HCRF_A", "2.01", 1, 0, 200, L""}, // refused on the field, 2.00999...
        {"GB", "HCRF_A", "3", 1, 0, 300, L""},
        {"GB", "hcrf_b", "1.10", 1, 3, 110, L""},
        {"GB", "HCRF_", "1.10", 1, 3, 110, L""},
    };
    const rastest::CTempFolder temp;
    int n = 0;
    for (const auto& row : rows) {
        SCd cd;
        cd.country = row.country;
        cd.marker = row.marker;
        cd.version = row.version;
        const CSource_ARCS source(WrittenCd(cd, temp, "cd" + std::to_string(n++)));
        const std::string label = row.country + " " + row.marker + " " + row.version;
        EXPECT_EQ(source.GetSeries().Value(), row.series) << label;
        EXPECT_EQ(source.GetCDKind(), row.kind) << label;
        EXPECT_EQ(source.GetVersion(), row.hcrfVersion) << label;
        // An empty description starts with its terminating zero, so the first character tells
        // whether the row expects a valid source.
        EXPECT_EQ(source.ValidSource(), *row.description != 0) << label;
        EXPECT_EQ(source.GetDescription(), row.description) << label;
        EXPECT_EQ(source.GetReadMeText(), *row.description ? L"Synthetic chart CD" : L"") << label;
        // Name and issue date are expected for the refused rows too: a record of full length is
        // kept even when its marker or version makes the source invalid.
        EXPECT_EQ(source.GetCDName(), L"RC1") << label;
        EXPECT_EQ(source.GetIssueDate(), Day(2018, 5, 14)) << label;
    }

    // The user's locale writes the version and the date.
    {
        // cd0, written for the first row, is opened again here, so the difference from that row's
        // description comes from the locale: 1.10 becomes v1,10 and 5/14/2018 becomes 14.05.2018.
        // The source is both built and asked inside the scope.
        const plat::locale::CScopedLocale german(plat::locale::GermanDE());
        const CSource_ARCS source(file::CFolderName(temp.Wide("cd0/")));
        EXPECT_EQ(source.GetDescription(), L"ARCS Chart CD RC1 v1,10 14.05.2018 United Kingdom");
        EXPECT_EQ(source.GetIdentity(), (ras::CArcCdIdentity {L"RC1", Day(2018, 5, 14)}));
        EXPECT_EQ(source.GetRoot().AsString(), temp.Wide("cd0/"));
        EXPECT_EQ(source.GetVolumeDescription(), file::CVolumeInfo(temp.Wide("cd0/")).GetDescription());
        EXPECT_EQ(source.GetDriveKind(), file::GetDriveTypeText(temp.Wide("cd0/")));
        EXPECT_FALSE(source.GetDriveKind().empty());
    }

    // A 34-byte record, no record at all, a record without the free text's
    // mark; the file names in lower case.
    SCd cd;
    cd.lowerCaseNames = true;
    // The patch is keyed by the upper-case name although this CD is written with lower-case ones.
    cd.patches["README.CDV"] = [](std::string& bytes) { bytes.resize(34); };
    const CSource_ARCS shortRecord(WrittenCd(cd, temp, "short"));
    EXPECT_EQ(shortRecord.GetCDKind(), CSource_ARCS::kNotArcsCd);
    EXPECT_EQ(shortRecord.GetCDName(), L"") << "nothing of a short record is kept";
    EXPECT_TRUE(shortRecord.GetIssueDate().IsNull());
    EXPECT_FALSE(shortRecord.ValidSource());
    EXPECT_EQ(shortRecord.GetDescription(), L"");

    // Cleared first, so that anything found on the trail below comes from opening the missing
    // folder.
    env::ThreadContextTrail().clear();
    const CSource_ARCS missing(file::CFolderName(temp.Wide("nowhere/")));
    EXPECT_FALSE(missing.ValidSource());
    EXPECT_EQ(missing.GetReadMeText(), L"");
    EXPECT_TRUE(env::ThreadContextTrail().empty()) << "the failure is dropped with its trail";

    // Replaces the patch above, so the record is now whole but for its last three bytes. Losing
    // the mark costs the read-me text; the CD stays valid.
    cd.patches["README.CDV"] = [](std::string& bytes) { bytes.resize(bytes.size() - 3); };
    const CSource_ARCS noMark(WrittenCd(cd, temp, "nomark"));
    EXPECT_TRUE(noMark.ValidSource()) << "found whatever its case";
    EXPECT_EQ(noMark.GetReadMeText(), L"");
}

TEST(SourceArcs, UpdateCdChartsAreThoseNamingUpdate)
{
    // The CD is called WK20_18, but on an Update CD that name does not sort the charts. 2182A
    // names RC1 and goes to the other CDs, while 5011 counts as being on this one.
    SCd cd = arcstest::ThreeChartCd();
    cd.marker = "HCRF_B";
    cd.name = "WK20_18";
    cd.charts[0].name = "2182a";
    cd.charts[0].numberText = "2182a";
    const rastest::CTempFolder temp;
    CSource_ARCS source(WrittenCd(cd, temp));
    qvx::CProgressMonitor monitor;
    source.BuildChartList(monitor);
    EXPECT_EQ(Names(source.GetChartsOnThisCd()), std::vector<std::wstring> {L"5011"});
    EXPECT_EQ(Names(source.GetChartsOnOtherCds()), (std::vector<std::wstring> {L"2182A", L"1267"}));

    const CSource_ARCS::CChartEntry& a = *source.GetChartsOnOtherCds()[0];
    EXPECT_EQ(a.m_numberText, L"2182A") << "upper-cased";
    EXPECT_EQ(a.m_title, L"North Sea, Central Part");
    EXPECT_EQ(a.m_country, L"United Kingdom");
    EXPECT_EQ(a.m_issueDate, Day(2018, 3, 1));
    EXPECT_EQ(a.m_latestCorrectionDate, Day(2018, 4, 12));
    EXPECT_EQ(a.m_editionDate, Day(2017, 6, 1));
    EXPECT_EQ(a.m_latestNotice, pvc::CNoticesToMarinersNumber(2018, 1234));
    EXPECT_EQ(a.m_cdName, L"RC1");
    EXPECT_EQ(a.m_scale, 750000);
    EXPECT_EQ(a.m_tpNotices, (std::set<pvc::CNoticesToMarinersNumber> {{2017, 999}, {2018, 123}}));
    const CSource_ARCS::CChartEntry& b = *source.GetChartsOnThisCd()[0];
    EXPECT_TRUE(b.m_latestCorrectionDate.IsNull()) << "a blank correction date is accepted";
    EXPECT_EQ(b.m_scale, 0);

    // True selects the charts on this CD; false takes the charts of other CDs first and then those
    // of this one, which puts 5011 last.
    source.FillList(true);
    EXPECT_EQ(Names(source.GetSelection()), std::vector<std::wstring> {L"5011"});
    source.FillList(false);
    EXPECT_EQ(Names(source.GetSelection()), (std::vector<std::wstring> {L"2182A", L"1267", L"5011"}));

    // Built again: the lists are replaced, the selection emptied.
    source.BuildChartList(monitor);
    EXPECT_EQ(source.GetChartsOnOtherCds().size(), 2u);
    // After a rebuild, FillList has to be called again before the selection is of use.
    EXPECT_TRUE(source.GetSelection().empty());
}

TEST(SourceArcs, ChartCdNamesMatchWithTheirCase)
{
    SCd cd = arcstest::ThreeChartCd();
    // The CD is called RC1, so "rc1" counts as another CD's name and 2182A moves to the other
    // list. 1267 is left as the one chart on this CD.
    cd.charts[0].cdName = "rc1";
    cd.charts[1].cdName = "RC2";
    const rastest::CTempFolder temp;
    CSource_ARCS source(WrittenCd(cd, temp));
    qvx::CProgressMonitor monitor;
    source.BuildChartList(monitor);
    EXPECT_EQ(Names(source.GetChartsOnThisCd()), std::vector<std::wstring> {L"1267"});
    EXPECT_EQ(Names(source.GetChartsOnOtherCds()), (std::vector<std::wstring> {L"2182A", L"5011"}));

    cd.charts[2].cdName = "RC2";
    CSource_ARCS others(WrittenCd(cd, temp, "others"));
    others.BuildChartList(monitor);
    others.FillList(true);
    EXPECT_TRUE(others.GetSelection().empty()) << "the catalogue names only other CDs";
    others.FillList(false);
    EXPECT_EQ(others.GetSelection().size(), 3u);
}

TEST(SourceArcs, BadCatalogueEntries)
{
    const int thisYear = pvc::CDateTime::Now().Year(pvc::CTimeZone::Utc(), pvc::DaylightModes::Automatic);
    // Accepted years lie about two centuries either side of the present one, so the dates are
    // worked out from the clock. A run in 2025 gets 18240101 and 22261231, both refused, and
    // 18260101, accepted.
    const std::string longAgo = std::to_string(thisYear - 201) + "0101";
    const std::string farAhead = std::to_string(thisYear + 201) + "1231";
    const std::string withinRange = std::to_string(thisYear - 199) + "0101";
    const struct {
        std::string issue, correction, edition;
        const wchar_t* detail; // null: accepted
        // The line the exception reports from Source_ARCS. It is compared exactly, so lines added
        // above those throws change these numbers.
        int line;
    } rows[] = {
        {"", "", "20170101", L"Invalid Raster Chart Issue Date", 306},
        {farAhead, "", "20170101", L"Invalid Raster Chart Issue Date", 306},
        {"20180301", longAgo, "20170101", L"Invalid Latest Correction Issue Date", 311},
        {"20180301", "", "", L"Invalid Edition Date", 315},
        {"20180301", "", longAgo, L"Invalid Edition Date", 315},
        {withinRange, withinRange, withinRange, nullptr, 0},
    };
    const rastest::CTempFolder temp;
    int n = 0;
    for (const auto& row : rows) {
        SCd cd = arcstest::ThreeChartCd();
        // The dates go into the second chart, 5011, so a refusing scan has one good entry, 2182A,
        // behind it and does not reach 1267.
        cd.charts[1].issueDate = row.issue;
        cd.charts[1].correctionDate = row.correction;
        cd.charts[1].editionDate = row.edition;
        CSource_ARCS source(WrittenCd(cd, temp, "cd" + std::to_string(n++)));
        qvx::CProgressMonitor monitor;
        env::ThreadContextTrail().clear();
        if (!row.detail) {
            source.BuildChartList(monitor);
            EXPECT_EQ(source.GetChartsOnThisCd().size() + source.GetChartsOnOtherCds().size(), 3u);
            continue;
        }
        try {
            source.BuildChartList(monitor);
            ADD_FAILURE() << "accepted " << plat::text::ToUtf8(row.detail);
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Bad catalogue entry");
            EXPECT_EQ(e.GetDetail(), row.detail);
            EXPECT_EQ(e.GetSourceFile(), L"Source_ARCS");
            EXPECT_EQ(e.GetSourceLine(), row.line);
        }
        // The lists keep what was scanned before the throw, so a caller that catches the exception
        // holds a partial catalogue.
        EXPECT_EQ(Names(source.GetChartsOnThisCd()), std::vector<std::wstring> {L"2182A"});
        EXPECT_EQ(Names(source.GetChartsOnOtherCds()), std::vector<std::wstring> {L"5011"})
            << "the failing entry is listed already";
        const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
        ASSERT_EQ(trail.size(), 2u);
        // The trail runs from the innermost scope outwards: first the entry being read, then the
        // scan of the CD.
        EXPECT_EQ(trail[0].description, L"Reading catalogue data for chart 5011");
        EXPECT_EQ(trail[0].value, L"CArcCatIterator()");
        EXPECT_EQ(trail[1].description, L"Scanning catalogue on RC1");
        EXPECT_EQ(trail[1].value, L"CSource_ARCS::BuildChartList()");
    }
}

TEST(SourceArcs, PointersThatMissCatalogueEntriesAreRefused)
{
    // The rows vary how many whole records the pointer file holds against the charts in CHART.CAT.
    // Fewer records than charts, or no whole record, is refused; spare bytes after the last whole
    // record, such as the seven of the short tail, are passed over.
    const struct {
        const char* what;
        std::function<void(SCd&)> change;
        const wchar_t* detail; // after the pointer file's path; null: listed
    } rows[] = {
        {"a chart without its pointer", [](SCd& cd) { cd.charts[1].pointer = false; },
         L" holds 2 whole chart records for the 3 charts of CHART.CAT"},
        {"two charts without their pointers",
         [](SCd& cd) { cd.charts[0].pointer = cd.charts[1].pointer = false; },
         L" holds 1 whole chart record for the 3 charts of CHART.CAT"},
        {"no charts, a cut record", [](SCd& cd) { cd.charts = {}; cd.pointerTail = "1234"; },
         L" holds no whole chart record"},
        {"lower-case names, none pointed at",
         [](SCd& cd) {
             cd.lowerCaseNames = true;
             for (auto& chart : cd.charts)
                 chart.pointer = false;
         },
         L" holds no whole chart record for the 3 charts of CHART.CAT"},
        {"a short tail", [](SCd& cd) { cd.pointerTail = "1234567"; }, nullptr},
        {"a catalogue cut inside its last entry",
         [](SCd& cd) { cd.patches["CHARTCAT/CHART.CAT"] = [](std::string& bytes) { bytes.resize(bytes.size() - 2); }; },
         nullptr},
    };
    const rastest::CTempFolder temp;
    int n = 0;
    for (const auto& row : rows) {
        SCd cd = arcstest::ThreeChartCd();
        row.change(cd);
        const file::CFolderName root = WrittenCd(cd, temp, "cd" + std::to_string(n++));
        CSource_ARCS source(root);
        qvx::CProgressMonitor monitor;
        if (!row.detail) {
            // The cut entry is read as far as it goes: the reader's own
            // end-of-file refusal, not this one.
            try {
                // The handler takes the file exception alone, so a refusal for missing pointers
                // would escape it and fail the test.
                source.BuildChartList(monitor);
            } catch (const plat::mfc::CFileException&) {
            }
            EXPECT_FALSE(source.GetChartsOnThisCd().empty()) << row.what;
            env::ThreadContextTrail().clear();
            continue;
        }
        try {
            source.BuildChartList(monitor);
            ADD_FAILURE() << "listed " << row.what;
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Damaged chart catalogue") << row.what;
            EXPECT_EQ(e.GetDetail(), source.GetPointerFile() + row.detail) << row.what;
        }
        // The path keeps the case of the names on the CD, so a lower-case CD is matched against
        // the lower-case path.
        EXPECT_NE(source.GetPointerFile().find(cd.lowerCaseNames ? L"chartcat/chart.ptr" : L"CHARTCAT/CHART.PTR"),
                  std::wstring::npos)
            << row.what;
        // A bad date stops the scan part way; this refusal comes before the first entry is listed.
        EXPECT_TRUE(source.GetChartsOnThisCd().empty() && source.GetChartsOnOtherCds().empty())
            << row.what << ": nothing listed";
        env::ThreadContextTrail().clear();
    }
}

TEST(SourceArcs, ChartNamesThatWouldLeaveTheCdAreRefused)
{
    // The second pointer record's name and its bytes as the refusal gives them.
    const std::pair<std::string, std::wstring> rows[] = {
        {"../x", L"2E 2E 2F 78 20 20 20 20"},
        {"a/b", L"61 2F 62 20 20 20 20 20"},
        {"        ", L"20 20 20 20 20 20 20 20"},
    };
    // A chart name fills eight bytes padded with spaces, hex 20, so "../x" is reported as 2E 2E 2F
    // 78 and four times 20. A name of nothing but spaces is refused like one with a slash.
    for (const auto& [name, bytes] : rows) {
        const rastest::CTempFolder temp;
        SCd cd = arcstest::ThreeChartCd();
        cd.charts[1].name = name;
        const file::CFolderName root = WrittenCd(cd, temp);
        // Listed once the CD is written, so the comparison at the end shows whatever the scan
        // itself creates.
        std::vector<std::string> before;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.Path()))
            before.push_back(entry.path().string());

        CSource_ARCS source(root);
        qvx::CProgressMonitor monitor;
        try {
            source.BuildChartList(monitor);
            ADD_FAILURE() << "listed " << name;
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Bad catalogue entry");
            // The message counts records from 1: charts[1] is record 2.
            EXPECT_EQ(e.GetDetail(),
                      L"Invalid chart name in record 2 of " + source.GetPointerFile() + L" (bytes " + bytes + L")");
        }
        // The chart of no name is not the context of the refusal.
        for (const env::CContextTrailEntry& entry : env::ThreadContextTrail())
            EXPECT_EQ(entry.description.find(L"Reading catalogue data for chart"), std::wstring::npos) << name;
        EXPECT_EQ(Names(source.GetChartsOnThisCd()), std::vector<std::wstring> {L"2182A"}) << name;
        EXPECT_TRUE(source.GetChartsOnOtherCds().empty()) << "never listed";
        std::vector<std::string> after;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.Path()))
            after.push_back(entry.path().string());
        EXPECT_EQ(after, before) << "nothing written";
        env::ThreadContextTrail().clear();
    }
}

// Asks for a cancel as soon as the first chart is counted.
class CCancelAfterFirstStep : public qvx::CProgressMonitor {
protected:
    // Calls that report zero percent are let pass, otherwise the cancel would come before a chart
    // is counted. The request does not end the scan by itself; BuildChartList throws
    // CExceptionCancel when it notices it.
    void ShowProgress(int percent, int overallPercent, const std::wstring& action) override
    {
        qvx::CProgressMonitor::ShowProgress(percent, overallPercent, action);
        if (percent > 0)
            RequestCancel();
    }
};

TEST(SourceArcs, NoSourceDataAndCancel)
{
    const rastest::CTempFolder temp;
    SCd cd;
    // A marker letter the source does not know, so the CD opens as invalid and BuildChartList
    // refuses it for having no source data.
    cd.marker = "HCRF_Q";
    CSource_ARCS invalid(WrittenCd(cd, temp, "invalid"));
    qvx::CProgressMonitor monitor;
    try {
        invalid.BuildChartList(monitor);
        ADD_FAILURE() << "built a list of an invalid source";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Cannot build list of charts. No source data.");
        EXPECT_EQ(e.GetDetail(), L"CSource_ARCS::BuildChartList()");
        EXPECT_EQ(e.GetSourceFile(), L"Source_ARCS");
    }

    CSource_ARCS source(WrittenCd(arcstest::ThreeChartCd(), temp));
    CCancelAfterFirstStep cancelling;
    EXPECT_THROW(source.BuildChartList(cancelling), env::CExceptionCancel);
    EXPECT_EQ(source.GetChartsOnThisCd().size() + source.GetChartsOnOtherCds().size(), 1u)
        << "the cancel asked during the first chart's step ends the scan there";
    // The trail is read again after the next failure, so anything the cancelled scan left has to
    // go first.
    env::ThreadContextTrail().clear();

    // A catalogue that is not there: the file exception with the scan's step.
    std::filesystem::remove(temp.Utf8("cd/CHARTCAT/CHART.CAT"));
    // The source was opened while the catalogue still existed; BuildChartList goes back to the
    // file, which is where its loss shows.
    EXPECT_THROW(source.BuildChartList(monitor), plat::mfc::CFileException);
    const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
    ASSERT_FALSE(trail.empty());
    EXPECT_EQ(trail.back().description, L"Scanning catalogue on RC1");
}

} // namespace
