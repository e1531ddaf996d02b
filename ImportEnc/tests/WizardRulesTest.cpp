/*
 * Checks the rules behind the wizards against tables of rows: whether a wizard opens on its
 * upgrade page, which page follows or precedes another, and which texts are shown. Two of the
 * tests share a scratch SENC folder across their rows and rewrite its metadata file before each
 * question, so the answer has to come from what is on disk at that moment. The page-order test
 * needs no folder, because its rules depend on the wizard and the page number alone. A trace
 * inside each loop ties a failure to its row.
 */
#include "RegistryTestSupport.h"

#include "senc/WizardRules.h"

#include <file/XencMetaDataFile.h>
#include <qvx/AppRegistry.h>
#include <qvx/ProfileLocalMachine.h>
#include <s57/store/SencFolderName.h>

#include <plat/Text.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using s57ui::EWizard;

struct SScratchSencFolder {
    // Must stay declared before folder: members are initialised in declaration order, and folder
    // takes its path from temp.
    senctest::STempFolder temp{"qv_wizard_senc"};
    file::CFolderName folder{(temp.path / "senc").wstring()};
    SScratchSencFolder() { s57::CSencFolderName(folder).Create(); }
    // The metadata file's whole text: these tagged lines only.
    void WriteMetaData(const std::string& lines) const
    {
        // Each call replaces the whole file, so no tag of the previous row survives. The stream is
        // a temporary that closes at the end of the statement, so the text is written out before
        // the rule under test reads it.
        std::ofstream(fs::path(plat::text::ToUtf8(s57::CSencFolderName(folder).GetMetaDataFile().AsString())),
                      std::ios::binary | std::ios::trunc)
            << "<metadata>\r\n" << lines << "</metadata>\r\n";
    }
};

} // namespace

TEST(WizardRules, EveryWizardStartsOnUpgradeForANewerSencOrAWarnedOlderOne)
{
    // Held for the whole test, since each row writes a machine setting.
    senctest::SScratchRegistry registry;
    SScratchSencFolder senc;
    struct Row {
        const char* lines;
        bool setting; // machine setting "custom"/"ShowSchemaWarning"
        bool upgrade;
        const char* why;
    };
    // The setting matters only for an older SENC: version 3 stays false with it on, and version 4
    // gives true with it off. A shared older SENC gives true even with the setting off, but by the
    // tag's value, not its presence: 1 does and 0 does not.
    const Row rows[] = {
        {"", false, false, "no VersionNumber is version 2, older: silent upgrade by the work"},
        {"", true, true, "no VersionNumber with the warning switched on"},
        {"<shared>1</shared>\r\n", false, true, "an older shared SENC"},
        {"<shared>0</shared>\r\n", false, false, "Shared 0 is not shared"},
        {"<versionnumber>3</versionnumber>\r\n", true, false, "this program's version"},
        {"<versionnumber>4</versionnumber>\r\n", false, true, "a newer SENC always warns"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Written for false as well as true, or a row would inherit the setting of the one before:
        // the second row turns it on and the third needs it off.
        qvx::CProfileLocalMachine(L"custom").SetBool(L"ShowSchemaWarning", row.setting);
        senc.WriteMetaData(row.lines);
        EXPECT_EQ(s57ui::WizardStartsOnUpgrade(senc.folder), row.upgrade);
    }
}

TEST(WizardRules, PageOrderAndInstructionLinesOfTheSheets)
{
    // A next or previous of 0 means there is no page to go to in that direction.
    struct Row {
        EWizard wizard;
        int page;
        int next;
        int previous;
        const wchar_t* instruction;
    };
    // Each wizard also gets a page it does not use, such as kPageBegin for Delete; that must yield
    // 0, 0 and an empty line. The wording is compared exactly because it differs by wizard:
    // Install says "the upgrade" where the others say "upgrade".
    const Row rows[] = {
        {EWizard::UpdateService, s57ui::kPageUpgrade, s57ui::kPageNydraOptions, 0,
         L"Press 'Next' to continue with upgrade"},
        {EWizard::UpdateService, s57ui::kPageNydraOptions, s57ui::kPageNydraDownload, 0,
         L"Press 'Next' to update your charts"},
        {EWizard::UpdateService, s57ui::kPageNydraDownload, 0, s57ui::kPageNydraOptions, L"Click 'Finish' or 'Back'"},
        {EWizard::UpdateService, s57ui::kPageDelete, 0, 0, L""},
        {EWizard::Delete, s57ui::kPageUpgrade, s57ui::kPageConfirmDelete, 0, L"Press 'Next' to continue with upgrade"},
        {EWizard::Delete, s57ui::kPageConfirmDelete, s57ui::kPageDelete, 0, L"Press 'Next' to delete these cells"},
        {EWizard::Delete, s57ui::kPageDelete, 0, 0, L"Press 'Finish' to close the wizard"},
        {EWizard::Delete, s57ui::kPageBegin, 0, 0, L""},
        {EWizard::Install, s57ui::kPageUpgrade, s57ui::kPageBegin, 0, L"Press 'Next' to continue with the upgrade"},
        {EWizard::Install, s57ui::kPageBegin, s57ui::kPageInstallOptions, 0,
         L"Press 'Next' for chart installation options"},
        {EWizard::Install, s57ui::kPageInstallOptions, s57ui::kPageInstall, s57ui::kPageBegin,
         L"Press 'Next' to install the Exchange Set"},
        // Back from the installation returns to the choice of the set.
        {EWizard::Install, s57ui::kPageInstall, 0, s57ui::kPageBegin, L"Press 'Finish' to close the wizard"},
        {EWizard::Install, s57ui::kPageConfirmDelete, 0, 0, L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(int(row.wizard)) + " page " + std::to_string(row.page));
        EXPECT_EQ(s57ui::WizardNextPage(row.wizard, row.page), row.next);
        EXPECT_EQ(s57ui::WizardPreviousPage(row.wizard, row.page), row.previous);
        EXPECT_EQ(s57ui::WizardInstructionText(row.wizard, row.page), row.instruction);
    }
    // The delete wizard never offers Back, from any page.
    for (int page : {int(s57ui::kPageUpgrade), int(s57ui::kPageConfirmDelete), int(s57ui::kPageDelete), 0, -1})
        EXPECT_EQ(s57ui::WizardPreviousPage(EWizard::Delete, page), 0) << page;
}

TEST(WizardRules, UpgradePageTextsForAnOlderANewerAndTheCurrentSenc)
{
    SScratchSencFolder senc;
    struct Row {
        const char* lines;
        int version;
        bool finishOnly;
        const wchar_t* instruction;
        const wchar_t* texts[4];
    };
    // The caller's own line comes back unchanged while the wizard can go on. Only the newer SENC,
    // with finishOnly set, replaces it with the line about 'Finish'.
    const Row rows[] = {
        {"",
         2,
         false,
         L"sheet's line",
         {L"You are about to upgrade this SENC from version 2 to version 3.",
          L"If you continue, applications (such as Brisel) will need to support a SENC version of 3 or greater in "
          L"order to be able to use this SENC.",
          L"You can find out the version of the SENC that each application supports by looking in the "
          L"application's About Box.",
          L"If you need to continue supporting older versions of applications that use this SENC, then you must use "
          L"an older version of ImportEnc to update the SENC."}},
        {"<versionnumber>4</versionnumber>\r\n",
         4,
         true,
         L"Press 'Finish' to close the wizard",
         {L"This SENC (version 4) has been updated using a later version of ImportEnc.",
          L"This SENC cannot be updated using this version of ImportEnc (which only supports SENC version 3).",
          L"You must use a newer version of ImportEnc to update this SENC.", L""}},
        {"<versionnumber>3</versionnumber>\r\n", 3, false, L"sheet's line", {L"", L"", L"", L""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        senc.WriteMetaData(row.lines);
        const s57ui::SSencUpgradeState state = s57ui::DescribeSencUpgrade(senc.folder, L"sheet's line");
        EXPECT_EQ(state.sencVersion, row.version);
        EXPECT_EQ(state.programVersion, 3);
        EXPECT_EQ(state.finishOnly, row.finishOnly);
        EXPECT_EQ(state.instruction, row.instruction);
        // All four slots are compared, so a slot without text has to be empty: the version 3 row
        // expects four empty strings, the version 4 row one.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(state.lines[i], row.texts[i]) << i;
    }
}
