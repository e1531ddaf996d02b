// The edge tolerance ladder of a cell build without a catalyst: a build whose
// tolerance spoilt an area ring is tried again with a tenth of it, and once a
// tenth falls below 1e-12 with no tolerance at all.
#pragma once

#include <s57/model/Vector_Areas.h>

namespace s57 {

// The tolerance tried after `failed` spoilt a ring: a tenth, or 0 below 1e-12.
constexpr double NextEdgeTolerance(double failed)
{
    return failed / 10 < 1e-12 ? 0 : failed / 10;
}

// Calls build(t) from `start` (0 when below 1e-12) down the ladder until a
// build does not throw CExceptionToleranceTooLarge; the last try, at 0,
// lets it through. retried(failed) is called after each spoilt try, with
// the tolerance that failed, before the next one. Whatever else build
// throws (a cancel among them) goes to the caller.
template <class Build, class Retried>
auto BuildWithEdgeToleranceLadder(double start, Build&& build, Retried&& retried) -> decltype(build(start))
{
    for (double t = start < 1e-12 ? 0 : start;;) {
        try {
            return build(t);
        } catch (const CExceptionToleranceTooLarge&) {
            if (t == 0)
                throw;
            retried(t);
            t = NextEdgeTolerance(t);
        }
    }
}

template <class Build>
auto BuildWithEdgeToleranceLadder(double start, Build&& build) -> decltype(build(start))
{
    return BuildWithEdgeToleranceLadder(start, static_cast<Build&&>(build), [](double) {});
}

} // namespace s57
