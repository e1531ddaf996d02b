// The application's own choices without running it: which help option
// names compiled HTML help, and the two folders it remembers, each in its
// own scope (the BSB folder per user, the store per machine).
#include "RasTestSupport.h"
#include "wizard/ImportBsbApp.h"

#include <file/SpecialFolder.h>
#include <qvx/AppRegistry.h>

#include <gtest/gtest.h>

namespace bsb_app_test {

TEST(ImportBsbApp, OnlyAChmFileInAnyCaseIsHtmlHelp)
{
    const struct {
        const wchar_t* option;
        bool html;
    } rows[] = {{L"/opt/help/ImportBsb.chm", true}, {L"/opt/help/IMPORTBSB.CHM", true}, {L"Manual.Chm", true},
                {L"/opt/help/ImportBsb.hlp", false}, {L"/opt/help/chm", false},        {L"", false}};
    for (const auto& row : rows)
        EXPECT_EQ(CImportBsb::IsHtmlHelpFile(row.option), row.html) << testing::PrintToString(std::wstring(row.option));
}

class ImportBsbAppFolders : public ::testing::Test {
protected:
    void SetUp() override { qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportBsb"); }
    void TearDown() override
    {
        file::CNamedFolders::Instance().Reset();
        qvx::SetApplicationRegistryKey(L"");
    }
    // Remembers a folder under an index in one scope, as a run before did.
    static void Remember(int index, const std::wstring& value, const std::wstring& valueName, int scope)
    {
        file::CNamedFolders& folders = file::CNamedFolders::Instance();
        folders.Register(index, L"", L"", valueName, L"", L"", scope);
        folders.SetFolder(index, file::CFolderName(value));
        folders.Reset();
    }
    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_temp;
};

TEST_F(ImportBsbAppFolders, TheBsbFolderIsTheUsersAndTheStoreTheMachines)
{
    const std::wstring source = m_temp.Wide("bsb") + L"/", store = m_temp.Wide("store") + L"/";
    Remember(CImportBsb::kSourceFolderIndex, source, L"Import Folder", 1);
    Remember(CImportBsb::kStoreFolderIndex, store, L"Renc Path", 0);
    CImportBsb::RegisterNamedFolders();
    file::CNamedFolders& folders = file::CNamedFolders::Instance();
    EXPECT_EQ(folders.GetFolder(CImportBsb::kSourceFolderIndex).AsString(), source);
    EXPECT_EQ(folders.GetFolder(CImportBsb::kStoreFolderIndex).AsString(), store);
}

TEST_F(ImportBsbAppFolders, AFolderRememberedInTheOtherScopeIsNotTheProgramsFolder)
{
    // Each value in the other scope: neither is the program's.
    const std::wstring source = m_temp.Wide("bsb") + L"/", store = m_temp.Wide("store") + L"/";
    Remember(CImportBsb::kSourceFolderIndex, source, L"Import Folder", 0);
    Remember(CImportBsb::kStoreFolderIndex, store, L"Renc Path", 1);
    CImportBsb::RegisterNamedFolders();
    file::CNamedFolders& folders = file::CNamedFolders::Instance();
    EXPECT_NE(folders.GetFolder(CImportBsb::kSourceFolderIndex).AsString(), source) << "no BSB folder remembered";
    EXPECT_NE(folders.GetFolder(CImportBsb::kStoreFolderIndex).AsString(), store) << "no store remembered";
}

} // namespace bsb_app_test
