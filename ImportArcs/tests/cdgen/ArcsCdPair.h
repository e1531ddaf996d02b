// A Chart CD and the Update CD that corrects it, for the headless ARCS run
// (arcstool make-cd) and the end-to-end tests of the portfolio run:
//   RC1 of 14 May 2018: 1267 (the drawing tests' chart: a main panel and a
//     WGS84 inset) and 2182A, both issued 1 March 2018;
//   WK20_18 of 17 May 2018: 1267 corrected to 10 May 2018 by a block of red
//     update tiles (columns 3-5, rows 1-2) with the notice 2050 of 2018 and
//     its text, 2182A unchanged, 5011 on the Update CD itself, 4100 still in
//     preparation (a catalogue entry only), and the general notice 1 of 2018.
#pragma once

#include <string>

#include "cdgen/ArcsCd.h"

namespace arcstest {

struct SCdPair {
    SLayout chartCd;
    SLayout updateCd;
};

// Writes "RC1/" and "WK20_18/" into folder ("/"-terminated or not), using
// folder + ".writer" for the chart writer's files.
SCdPair WriteCdPair(const std::string& folder);

} // namespace arcstest
