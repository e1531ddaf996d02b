// The value types of the VPF table accessors (CTable::GetValue and the
// column readers): the result of every read, triplet ids, coordinate
// strings, and the clock that fills the parts a date-time text leaves out.
#pragma once

#include <cstdint>
#include <vector>

#include <pvc/DateTime.h>
#include <pvc/GeoPos.h>

namespace vpf {

// The result of every accessor; callers act on VR_Present only.
enum ValueResult : int {
    VR_ColumnOutOfRange = 1,
    VR_RowOutOfRange = 2,
    VR_Unparsable = 3,     // a date-time text that cannot be parsed
    VR_WrongType = 4,      // the column's type cannot give this kind of value
    VR_Null = 6,           // an empty field, a null sentinel, NaN, or no such value
    VR_Present = 7,
};

// A triplet id (type K): a part the type byte marks absent is 0.
struct STripletId {
    bool valid = false;
    int32_t id = 0;
    int32_t tileId = 0;
    int32_t extensionId = 0;
};

// A coordinate string: one coordinate is first and last point with no inner
// points; n coordinates have n - 2 inner points.
struct SCoordinateString {
    pvc::CGeoPos first;
    std::vector<pvc::CGeoPos> inner;
    pvc::CGeoPos last;
};

// The current UTC time that a date-time text's missing parts come from;
// tests replace it. Returns the clock it replaced.
using DateTimeClock = pvc::CDateTime (*)();
DateTimeClock SetDateTimeClock(DateTimeClock clock);
pvc::CDateTime DateTimeNow();

} // namespace vpf
