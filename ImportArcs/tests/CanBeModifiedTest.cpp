#include "arcs/CanBeModified.h"

#include <gtest/gtest.h>

#include <env/Exception.h>
#include <qvx/ProgressMonitor.h>

#include <RencStoreFixture.h>

namespace {

// Keeps what reaches each log destination.
struct CKeptLog : qvx::CLogger::CDestination {
    void Write(const std::wstring& text) override { lines.push_back(text); }
    std::vector<std::wstring> lines;
};

class CanBeModifiedTest : public rastest::CRencStoreFixture {
protected:
    CanBeModifiedTest()
    {
        for (int i = 0; i < 3; ++i)
            m_monitor.SetDestination(i, &m_logs[i]);
    }
    ras::CRencMetaData MetaData() const { return ras::CRencMetaData(m_store.GetMetaDataFile().AsString()); }
    // The refusal's problem and detail; empty texts when the store passed.
    std::pair<std::wstring, std::wstring> Check(const ras::CRencFolderName& folder)
    {
        try {
            CanBeModified(folder, m_monitor);
            return {};
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetSourceFile(), L"CanBeModified");
            return {e.GetProblem(), e.GetDetail()};
        }
    }

    qvx::CProgressMonitor m_monitor;
    CKeptLog m_logs[3];
};

TEST_F(CanBeModifiedTest, RefusalsInTheirOrderAndTheUpgrade)
{
    const std::wstring path = m_store.RootFolder().AsString();
    // No metadata: version 2, accepted, nothing written.
    EXPECT_EQ(Check(m_store), (std::pair<std::wstring, std::wstring> {}));
    EXPECT_FALSE(std::filesystem::exists(plat::text::ToUtf8(m_store.GetMetaDataFile().AsString())));

    SetVersion(1);
    EXPECT_EQ(Check(m_store), (std::pair<std::wstring, std::wstring> {}));
    EXPECT_EQ(MetaData().GetVersionNumber(), 2);
    for (const CKeptLog& log : m_logs)
        EXPECT_EQ(log.lines, std::vector<std::wstring> {L"Raster chart folder upgraded to version 2 from version 1"});
    EXPECT_EQ(Check(m_store), (std::pair<std::wstring, std::wstring> {}));
    EXPECT_EQ(m_logs[0].lines.size(), 1u) << "a second call is silent";

    SetVersion(3);
    const auto before = rastest::ReadAllBytes(plat::text::ToUtf8(m_store.GetMetaDataFile().AsString()));
    EXPECT_EQ(Check(m_store), (std::pair<std::wstring, std::wstring> {
                                  L"Cannot downgrade renc. Use a more recent version of this application",
                                  L"new_version(2) old_version(3)"}));
    EXPECT_EQ(rastest::ReadAllBytes(plat::text::ToUtf8(m_store.GetMetaDataFile().AsString())), before);

    SetVersion(1);
    MetaData().SetInt(L"ReadOnly", 1);
    EXPECT_EQ(Check(m_store),
              (std::pair<std::wstring, std::wstring> {L"Cannot update a read-only raster chart folder", path}));
    EXPECT_EQ(MetaData().GetVersionNumber(), 1) << "a read-only store is never upgraded";

    // No marker, even beside a metadata file.
    std::filesystem::remove(plat::text::ToUtf8(m_store.GetMarkerFile().AsString()));
    EXPECT_EQ(Check(m_store), (std::pair<std::wstring, std::wstring> {L"No Raster chart folder found", path}));
    const ras::CRencFolderName nowhere(file::CFolderName(m_folder.Wide("nowhere/")));
    EXPECT_EQ(Check(nowhere), (std::pair<std::wstring, std::wstring> {L"No Raster chart folder found",
                                                                     nowhere.RootFolder().AsString()}));
    const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
    ASSERT_FALSE(trail.empty());
    EXPECT_EQ(trail.back().description, L"Checking for a valid raster folder that can be modified");
    EXPECT_EQ(m_logs[0].lines.size(), 1u);
}

} // namespace
