// The application's own choices without running it: the store folder of a
// run (the option's, ending in its separator, else the current folder), the
// two folders it remembers with the store folder as the default of "RENC",
// and which help option names compiled HTML help.
#include "RasTestSupport.h"
#include "wizard/ImportGeoTiffApp.h"

#include <file/SpecialFolder.h>
#include <qvx/AppRegistry.h>

#include <gtest/gtest.h>

namespace geotiff_app_test {

class ImportGeoTiffApp : public ::testing::Test {
protected:
    void SetUp() override { qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportGeoTiff"); }
    void TearDown() override
    {
        file::CNamedFolders::Instance().Reset();
        qvx::SetApplicationRegistryKey(L"");
    }
    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_temp;
};

TEST_F(ImportGeoTiffApp, TheStoreFolderIsTheOptionsWithItsSeparatorElseTheCurrentFolder)
{
    const std::wstring current = file::GetCurrentDirectoryFolder().AsString();
    EXPECT_EQ(CImportGeoTiff::StoreFolderOf(L""), current);
    EXPECT_EQ(CImportGeoTiff::StoreFolderOf(m_temp.Wide("store")), m_temp.Wide("store") + L"/");
    EXPECT_EQ(CImportGeoTiff::StoreFolderOf(m_temp.Wide("store") + L"/"), m_temp.Wide("store") + L"/");

    // Without a remembered store, "RENC" is the run's store folder.
    CImportGeoTiff::RegisterNamedFolders(CImportGeoTiff::StoreFolderOf(L""));
    file::CNamedFolders& folders = file::CNamedFolders::Instance();
    EXPECT_EQ(folders.GetFolder(CImportGeoTiff::kStoreFolderIndex).AsString(), current);
}

TEST_F(ImportGeoTiffApp, OnlyAChmFileInAnyCaseIsHtmlHelp)
{
    const struct {
        const wchar_t* option;
        bool html;
    } rows[] = {{L"/opt/help/ImportGeoTiff.chm", true}, {L"/opt/help/IMPORTGEOTIFF.CHM", true},
                {L"/opt/help/ImportGeoTiff.hlp", false}, {L"", false}};
    for (const auto& row : rows)
        EXPECT_EQ(CImportGeoTiff::IsHtmlHelpFile(row.option), row.html)
            << testing::PrintToString(std::wstring(row.option));
}

} // namespace geotiff_app_test
