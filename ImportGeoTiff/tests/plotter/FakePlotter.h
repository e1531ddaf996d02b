// The state of the test stand-in for the chart plotter's settings server:
// what each method answers, and how many objects were made and destroyed.
// The tests reach it through the module's exported QvFakePlotterState.
#pragma once

#include <plat/ComError.h>
#include <plat/com/Variant.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fakeplotter {

// How an array method hands one of its lists over.
enum class EListForm { Strings, Integers, Empty };

struct SList {
    EListForm form = EListForm::Strings;
    std::vector<std::wstring> texts;
    std::vector<int32_t> numbers;
};

struct SState {
    // The result of each method, by number (1 to 19).
    plat::com::HRESULT results[20] = {};
    int16_t format = 2;
    plat::com::VARIANT_BOOL useNationalGrid = plat::com::VARIANT_FALSE;
    plat::com::VARIANT_BOOL useUniversalGrid = plat::com::VARIANT_FALSE;
    std::wstring universalGridCode;
    int32_t newDatumID = 0;
    plat::com::VARIANT_BOOL showWGS84 = plat::com::VARIANT_TRUE;
    SList datumStates4, datumStates0;
    SList userDatumIDs{EListForm::Integers, {}, {}}, userDatums;
    SList gridStates2, gridStates0;
    SList unusedGrids, userGrids;
    // Methods called, in order, by number.
    std::vector<int> calls;
    int creations = 0;
    int destructions = 0;
};

using StateFn = SState* (*)();

} // namespace fakeplotter
