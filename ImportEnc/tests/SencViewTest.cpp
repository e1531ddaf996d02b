/*
 * Follows a CSenc view from an empty SENC, through entries written behind its back, to a reload
 * that makes them visible. The cells are installed as bare entry files, gathered into a directory
 * and saved, and the view is then asked for keys, cells and single entries.
 */
#include "SencTestSupport.h"

#include "senc/Senc.h"

#include <s57/store/SencFolderName.h>
#include <qvx/ProgressMonitor.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Writes the entry file alone, without chart data, which is enough for building the directory. The
// cell's folder must be created before the file.
void InstallEntry(const file::CFolderName& senc, const s57::SCellIdentifier& id, int edition)
{
    s57::CCellDirectoryEntry entry;
    entry.identifier = id;
    entry.edition = edition;
    s57::GetSencCellFolder(senc, id).Create();
    entry.WriteEntryFile(s57::GetSencEntryFileName(senc, id));
}

TEST(SencView, KeysCellsAndEntriesFollowTheDirectoryAndReload)
{
    senctest::STempFolder t("qv_senc_view");
    const file::CFolderName senc(t.path.wstring());
    s57::CSencFolderName(senc).Create();

    s57::CSenc empty(senc);
    EXPECT_TRUE(empty.GetInstalledKeys().empty());

    // Three cells share two numbers, 0x0104 twice and 0x0105 once, so two keys are expected.
    const s57::SCellIdentifier harbour(L"US5HA24M", 0x0105), approach(L"US4MD81M", 0x0104),
        approach2(L"GB4X0000", 0x0104);
    InstallEntry(senc, harbour, 8);
    InstallEntry(senc, approach, 31);
    InstallEntry(senc, approach2, 2);
    qvx::CProgressMonitor monitor;
    s57::CCellDirectory::Create(senc, monitor)->Save();

    EXPECT_TRUE(empty.GetInstalledKeys().empty()); // the old state until reloaded
    empty.Reload();
    s57::CSenc& view = empty;
    const std::vector<uint16_t> keys = view.GetInstalledKeys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_LT(keys[0], keys[1]);

    std::vector<std::wstring> names;
    s57::CSenc::CCellIterator approaches(view, {keys[0]});
    // Next comes before the first Get, as the iterator starts ahead of the first cell.
    while (approaches.Next())
        names.push_back(approaches.Get().name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"GB4X0000", L"US4MD81M"}));

    names.clear();
    s57::CSenc::CCellIterator all(view, keys);
    while (all.Next())
        names.push_back(all.Get().name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"GB4X0000", L"US4MD81M", L"US5HA24M"}));

    ASSERT_TRUE(view.FindCellEntry(approach));
    EXPECT_EQ(view.FindCellEntry(approach)->edition, 31);
    // The name is installed, but under 0x0104: both parts must match.
    EXPECT_FALSE(view.FindCellEntry(s57::SCellIdentifier(L"US4MD81M", 0x0105)));
}

} // namespace
