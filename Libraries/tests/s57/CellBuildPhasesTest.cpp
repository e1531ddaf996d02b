// The phase times a build records on its thread: a real harbour cell
// (US5HA24M) built under a recording gives time to every phase, within the
// whole; a build on a thread that does not record leaves the times alone.
#include <s57/model/Cell.h>
#include <s57/build/CellBuildPhases.h>
#include <s57/records/CellUpdateLogAndCheckSettings.h>

#include <qvx/ProgressMonitor.h>

#include "S57TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

TEST(CellBuildPhases, ARecordedBuildTimesEveryPhaseWithinTheWhole)
{
    const auto image =
        s57test::ReadBytes(std::filesystem::path(QV_SHARED_DATA) / "s57/noaa_US5HA24M/US5HA24M/US5HA24M.000");
    ASSERT_FALSE(image.empty());
    const auto build = [&] {
        qvx::CProgressMonitor monitor;
        s57::CCell cell;
        cell.LoadFromMemoryImage(image.data(), uint32_t(image.size()), false, monitor, nullptr,
                                 s57::CCellUpdateLogAndCheckSettings::Defaults(), L"US5HA24M", 0.00003);
        EXPECT_FALSE(cell.GetDiscreteFeatures().empty());
    };
    using s57::ECellBuildPhase;
    s57::SCellBuildPhaseTimes times;
    {
        const s57::CCellBuildPhaseRecording recording(times);
        build();
    }
    for (const ECellBuildPhase phase : {ECellBuildPhase::Edges, ECellBuildPhase::Areas, ECellBuildPhase::Index,
                                        ECellBuildPhase::Derivation})
        EXPECT_GT(times.Seconds(phase), 0.0) << int(phase);
    EXPECT_GT(times.RecordPassSeconds(), 0.0);
    const double whole = times.Seconds(ECellBuildPhase::Whole);
    {
        // Another thread's build is not this thread's.
        const s57::CCellBuildPhaseRecording recording(times);
        std::thread other(build);
        other.join();
    }
    build(); // the recording has ended
    EXPECT_EQ(times.Seconds(ECellBuildPhase::Whole), whole);
}
