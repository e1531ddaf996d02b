// Cost of the sun and moon events: a year of rise, transit, set and
// twilight events, all four groups, at one point; and the phases of the
// 60 days round an instant.
#include <pvc/SunMoon.h>

#include <benchmark/benchmark.h>

namespace {

void BM_SunMoonEventsOfAYear(benchmark::State& state)
{
    const pvc::CDateTime start = pvc::CDateTime::FromUtcFields(2026, 1, 1);
    const pvc::CGeoPoint point(50.8, -1.1);
    size_t count = 0;
    for (auto _ : state) {
        pvc::CAstroEvents events(start, point, 365.0);
        for (pvc::AstroEventGroup g : {pvc::AstroEventGroups::StandardSun, pvc::AstroEventGroups::CivilTwilight,
                                       pvc::AstroEventGroups::NauticalTwilight, pvc::AstroEventGroups::Moon})
            events.Compute(g);
        count = events.Events().size();
        benchmark::DoNotOptimize(count);
    }
    state.counters["events"] = static_cast<double>(count);
}
BENCHMARK(BM_SunMoonEventsOfAYear)->Unit(benchmark::kMillisecond);

void BM_MoonPhasesRoundAnInstant(benchmark::State& state)
{
    const pvc::CDateTime instant = pvc::CDateTime::FromUtcFields(2026, 6, 21);
    for (auto _ : state) {
        pvc::CMoonPhases phases(instant);
        benchmark::DoNotOptimize(phases.NextPhase(pvc::MoonPhaseKinds::FullMoon));
    }
}
BENCHMARK(BM_MoonPhasesRoundAnInstant);

} // namespace
