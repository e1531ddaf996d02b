// The chart text of a light or fog signal feature, as the feature pages
// describe it and the light diagram reads it.
#pragma once

#include <string>

namespace s57 {

class CFeature;

// The abbreviated description of a LIGHTS feature (from COLOUR, magenta when
// it has none, LITCHR, SIGGRP and SIGPER) or of a FOGSIG feature (from
// CATFOG, SIGGRP and SIGPER); height and range are left out. Any other
// feature throws env::CExceptionUser "This is not a light or a fog signal".
std::wstring DescribeLight(const CFeature& feature);

}  // namespace s57
