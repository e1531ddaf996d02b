// Helpers of the symbol set table tests: the texts of a failure.
#pragma once

#include <string>

#include <env/ContextScope.h>
#include <env/Exception.h>

namespace geosymtest {

struct SFailure {
    std::wstring problem;
    std::wstring detail;
    std::wstring source;
};

// The texts of the failure fn raised (its context trail dropped), or the
// problem "(no failure)".
template <class Fn>
SFailure FailureOf(Fn&& fn)
{
    try {
        fn();
    } catch (const env::CExceptionBase& e) {
        env::TakeContextTrail(env::ThreadContextTrail());
        return {e.GetProblem(), e.GetDetail(), e.GetSourceFile()};
    }
    return {L"(no failure)", L"", L""};
}

} // namespace geosymtest
