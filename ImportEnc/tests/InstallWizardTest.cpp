/*
 * Checks the exchange-set wizard's logic without opening a window: the text that describes a
 * folder or zip, the begin page's state as scan reports arrive, and the stored install options.
 * The description tests build real folders and zips in a temporary place and compare the returned
 * strings. The begin-page test needs no files, because it replays made-up reports into a
 * CBeginChoice and reads back what the page would show. The settings test goes through a scratch
 * registry, which has to exist before the first read.
 */
#include "InstallerTestSupport.h"
#include "RegistryTestSupport.h"
#include "S63SetSupport.h"

#include "senc/InstallWizard.h"
#include "senc/ModelCellBuilder.h"

#include <qvx/AppRegistry.h>
#include <qvx/ProfilePrivate.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>

#include <plat/MessageLoop.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

namespace {

namespace fs = std::filesystem;
using s57ui::CBeginChoice;

// The stop flag is fixed before the call, so stop = true tests a search cancelled before it
// begins, not one interrupted halfway.
std::wstring DescribeFolderAt(const fs::path& path, bool stop = false)
{
    const std::atomic<bool> flag(stop);
    return s57ui::DescribeFolder(file::CFolderName(path.wstring()), flag);
}

std::wstring DescribeZipAt(const fs::path& path, bool stop = false)
{
    const std::atomic<bool> flag(stop);
    return s57ui::DescribeZip(file::CFileName(path.wstring()), flag);
}

// The length test must come first: with a shorter text the unsigned subtraction would wrap to a
// huge position and compare would throw std::out_of_range.
bool EndsWith(const std::wstring& text, const std::wstring& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

TEST(InstallWizard, WhatAFolderOrZipHoldsAsTheBeginPageDescribesIt)
{
    senctest::STempFolder temp("qv_describe");
    const fs::path chart1 = senctest::kS57 / "ecdis_chart1";
    // One set below a folder is not offered; a zip of the set, with or
    // without the set's folder at its top, is.
    fs::create_directories(temp.path / "one" / "set");
    // The recursive option is needed to bring the set's subfolders along; a plain copy of a
    // directory takes only the files directly in it.
    fs::copy(chart1, temp.path / "one" / "set", fs::copy_options::recursive);
    const fs::path zipped = installertest::ZipFolder(chart1, "", temp.path / "chart1.zip");
    const fs::path topFolder = installertest::ZipFolder(chart1, "ECDIS/", temp.path / "chart1-top.zip");
    const fs::path plainFolder = temp.path / "plain";
    fs::create_directories(plainFolder);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the folder is zipped on the next line.
    std::ofstream(plainFolder / "readme.txt") << "no set here";
    const fs::path noSetZip = installertest::ZipFolder(plainFolder, "", temp.path / "plain.zip");

    // Serves as the expected value of the zip rows too, so those require a zip to read exactly
    // like its folder, while the first row pins the wording itself.
    const std::wstring chart1Text = DescribeFolderAt(chart1);
    const std::wstring volumeText = DescribeFolderAt(senctest::kS57 / "iho_s58" / "AA3MSPAN");
    struct Row {
        std::wstring text;
        std::wstring expected;
        const char* why;
    };
    // The descriptions are computed while this array is initialised, so every call has finished
    // before the first comparison; the reason in each row is what tells a failure apart.
    const Row rows[] = {
        {chart1Text, L"International Hydrographic Organization Standard Exchange Set", "a standard set: producer and kind"},
        {DescribeFolderAt(senctest::kS57 / "iho_s58"), L"Multiple Exchange Sets from " + volumeText,
         "several sets below a folder, described by the first volume"},
        {DescribeFolderAt(temp.path / "one"), L"", "exactly one set below a folder"},
        {DescribeFolderAt(senctest::kS57 / "noaa_US4MD81M"), L"", "cell files without a catalogue"},
        {DescribeZipAt(zipped), chart1Text, "a zip of the set"},
        {DescribeZipAt(topFolder), chart1Text, "a zip with the set's folder at its top"},
        {DescribeZipAt(noSetZip), L"", "a zip without a set"},
        {DescribeFolderAt(chart1, true), L"", "stopped before the search"},
        {DescribeZipAt(zipped, true), L"", "stopped before the search"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.text, row.expected) << row.why;
    // Without this, an empty volume text would let the several-sets row pass with nothing after
    // "from ".
    EXPECT_FALSE(volumeText.empty());

    // Only the ending is checked for this set; the producer and kind before it are left open.
    const senctest::SS63Set s63;
    EXPECT_TRUE(EndsWith(DescribeFolderAt(s63.folder.path), L" (Commercial)"))
        << plat::text::ToUtf8(DescribeFolderAt(s63.folder.path));
}

TEST(InstallWizard, BeginChoiceFollowsTheControlsReports)
{
    const std::wstring sheetLine = L"Press 'Next' for chart installation options";
    const std::wstring multiple = L"Multiple Exchange Sets from X Standard Exchange Set";
    const std::wstring commercial = L"X S-63 Exchange Set (Commercial)";
    const std::wstring note = L"The folder does not exist";
    const std::wstring path = L"/media/cd";
    const std::wstring missing = L"File not found.";
    // One report to a control. The text is a pointer because a report may carry none: a
    // kScanResult with null means that nothing was found. The pointers refer to the strings above,
    // which must outlive the rows.
    struct SStep {
        bool zip;
        int kind;
        const std::wstring* text;
        // Tells an emptied field from a failed search: a null result then leaves the description
        // blank instead of "Not a Zip Archive containing an Exchange Set".
        bool fieldEmpty = false;
    };
    struct Row {
        const char* why;
        std::vector<SStep> steps;
        bool zipChosen;
        bool next;
        std::wstring instruction;
        // As the expectations here use it: 0 is a folder with one set, 1 a folder with several, 2
        // a zip, and 3 nothing usable in the chosen control.
        int sourceKind;
        std::wstring description; // of the chosen control
        std::wstring volume = L"";  // the chosen control's volume line
    };
    const std::wstring none;
    const Row rows[] = {
        {"nothing reported yet", {}, false, false, L"Select an Exchange Set", 3, L""},
        {"a scan running", {{false, CBeginChoice::kScanStarted, nullptr}}, false, false, L"Select an Exchange Set", 3,
         L"Scanning..."},
        {"a scan that found nothing",
         {{false, CBeginChoice::kScanStarted, nullptr}, {false, CBeginChoice::kScanResult, nullptr}},
         false,
         false,
         L"Select an Exchange Set",
         3,
         L"Not an Exchange Set"},
        {"several sets found",
         {{false, CBeginChoice::kScanPath, &path}, {false, CBeginChoice::kScanResult, &multiple}},
         false,
         true,
         sheetLine,
         1,
         multiple,
         path},
        {"a note clears what was found",
         {{false, CBeginChoice::kScanResult, &multiple}, {false, CBeginChoice::kNote, &note}},
         false,
         false,
         L"Select an Exchange Set",
         3,
         L"",
         note},
        {"a valid folder typed with the zip chosen",
         {{false, CBeginChoice::kScanResult, &multiple}},
         true,
         false,
         L"Select a Compressed Exchange Set",
         3,
         L""},
        {"a zip found", {{true, CBeginChoice::kScanResult, &commercial}}, true, true, sheetLine, 2, commercial},
        {"a valid zip after a missing one: the note goes",
         {{true, CBeginChoice::kNote, &missing},
          {true, CBeginChoice::kScanStarted, nullptr},
          {true, CBeginChoice::kScanResult, &commercial}},
         true,
         true,
         sheetLine,
         2,
         commercial},
        {"a folder after a missing one shows its own volume",
         {{false, CBeginChoice::kNote, &missing},
          {false, CBeginChoice::kScanStarted, nullptr},
          {false, CBeginChoice::kScanPath, &path},
          {false, CBeginChoice::kScanResult, &multiple}},
         false,
         true,
         sheetLine,
         1,
         multiple,
         path},
        {"a missing zip keeps its note", {{true, CBeginChoice::kNote, &missing}}, true, false,
         L"Select a Compressed Exchange Set", 3, L"", missing},
        {"an empty field shows no lines, what was found before goes",
         {{true, CBeginChoice::kScanResult, &commercial},
          {true, CBeginChoice::kNote, &missing, true},
          {true, CBeginChoice::kScanResult, nullptr, true}},
         true,
         false,
         L"Select a Compressed Exchange Set",
         3,
         L"",
         L""},
        {"a zip that holds no set",
         {{true, CBeginChoice::kScanResult, nullptr}},
         true,
         false,
         L"Select a Compressed Exchange Set",
         3,
         L"Not a Zip Archive containing an Exchange Set"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // A new object for each row, since reports accumulate and an earlier row's result would
        // otherwise leak into the next.
        CBeginChoice choice;
        for (const SStep& step : row.steps)
            choice.OnReport(step.zip, step.kind, step.text, step.fieldEmpty);
        // Chosen after the reports, which shows that each control keeps its own state: a folder
        // result of several sets with the zip chosen still gives Next disabled and source kind 3.
        choice.SetZipChosen(row.zipChosen);
        EXPECT_EQ(choice.NextEnabled(), row.next);
        // The caller's line comes back only when Next is enabled; otherwise the instruction asks
        // for a folder set or a compressed one, by the chosen control.
        EXPECT_EQ(choice.Instruction(sheetLine), row.instruction);
        EXPECT_EQ(choice.SourceKind(), row.sourceKind);
        EXPECT_EQ((row.zipChosen ? choice.Zip() : choice.Folder()).descriptionLine, row.description);
        EXPECT_EQ((row.zipChosen ? choice.Zip() : choice.Folder()).volumeLine, row.volume);
    }
    // The words in a description set the flags; a one-set description
    // after several clears the multiple flag.
    CBeginChoice choice;
    choice.OnReport(true, CBeginChoice::kScanResult, &commercial);
    EXPECT_TRUE(choice.Zip().commercial);
    choice.OnReport(false, CBeginChoice::kScanResult, &multiple);
    const std::wstring single = L"X Standard Exchange Set";
    // No kScanStarted comes between the two results, so the second must replace the first's flags
    // by itself. The kind then drops from 1 to 0, although the zip also holds a set, because the
    // folder is the initial choice.
    choice.OnReport(false, CBeginChoice::kScanResult, &single);
    EXPECT_FALSE(choice.Folder().multiple);
    EXPECT_EQ(choice.SourceKind(), 0);
    choice.OnReport(false, CBeginChoice::kScanPath, &path);
    EXPECT_EQ(choice.Folder().volumeLine, path);
    EXPECT_TRUE(choice.Folder().usable) << "the path line changes nothing else";
}

TEST(InstallWizard, OptionsAreInTheUsersSettingsOnceRead)
{
    senctest::SScratchRegistry registry;
    // Reading from the empty scratch registry gives the defaults and also stores them, which the
    // block below confirms through the profile; "absent" would come back for a value that was not
    // written.
    const s57ui::SInstallSettings first = s57ui::SInstallSettings::Read();
    EXPECT_FALSE(first.pauseOnError);
    EXPECT_TRUE(first.ejectAfterUse);
    {
        qvx::CProfilePrivate profile(L"Install settings");
        EXPECT_EQ(profile.GetString(L"Pause on error", L"absent", false), L"0");
        EXPECT_EQ(profile.GetString(L"Eject CD after use", L"absent", false), L"1");
    }
    // Both values are the opposite of the defaults, so the second read cannot pass by falling back
    // to them.
    s57ui::SInstallSettings changed{true, false};
    changed.Write();
    const s57ui::SInstallSettings again = s57ui::SInstallSettings::Read();
    EXPECT_TRUE(again.pauseOnError);
    EXPECT_FALSE(again.ejectAfterUse);
}
