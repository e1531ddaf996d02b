// The depths of the depth-bearing features (depth and dredged areas,
// obstructions, underwater rocks, wrecks) as the portrayal's conditional
// procedures and the route check read them: the depth of a feature, the
// defaults of obstructions and wrecks charted without a sounding, the depths
// under a feature that the cell builder stored, the hazard class of a danger
// against a limit depth, and whether a feature is clear at a limit depth.
// Only the feature's attributes are read (its own and the derived ones of
// the cell builder), so the route check uses these without any drawing.
//
// Depths are metres; -1000000 is an unknown depth.
#pragma once

#include <cstdint>
#include <optional>

namespace s57 {

class CFeature;

inline constexpr double kUnknownDepth = -1000000.0;

// The object classes with a depth.
inline constexpr uint32_t kClassDepthArea = 42;    // DEPARE
inline constexpr uint32_t kClassDredgedArea = 46;  // DRGARE
inline constexpr uint32_t kClassObstruction = 86;  // OBSTRN
inline constexpr uint32_t kClassUnderwaterRock = 153; // UWTROC
inline constexpr uint32_t kClassWreck = 159;       // WRECKS

// The depths under a feature: the least depth (unknown when the water level
// and exposition do not make the underlying depth the feature's own) and
// the depth of the seabed round it.
struct SUnderlyingDepth {
  double least = kUnknownDepth;
  double seabed = kUnknownDepth;
};

// What "mndepd" gives: without it the least depth 0 and the seabed unknown;
// with it the seabed is its value and the least depth too when WATLEV is 3
// and EXPSOU 1 or 3.
SUnderlyingDepth UnderlyingDepth(const CFeature& feature);

// The depth of an obstruction or rock without VALSOU: the least underlying
// depth when known (so 0 without "mndepd"); else 0.01 for a foul area
// (CATOBS 6) or WATLEV 3, 0 for WATLEV 5, -15 for WATLEV 1, 2, 4 or none;
// unknown for any other WATLEV.
double ObstructionDefaultDepth(const CFeature& feature);

// The depth of a wreck without VALSOU: the least underlying depth when
// known; else without CATWRK 0 for WATLEV 3 or 5 and -15 otherwise; CATWRK 1
// (non-dangerous) 20, or the seabed depth less 66 when that is 20.1 or more;
// any other CATWRK -15.
double WreckDefaultDepth(const CFeature& feature);

// The depth of a depth-bearing feature: DRVAL1 of a depth or dredged area
// (-1 without it), VALSOU or the default of the others; none for every
// other class.
std::optional<double> ObjectDepth(const CFeature& feature);
// The name the feature services use.
inline std::optional<double> FeatureDepth(const CFeature& feature) { return ObjectDepth(feature); }

// The hazard class of a danger of that depth against the limit depth: 4 (no
// danger) when it is deeper than the limit; 0 (danger in deep water), or 2
// when it dries (WATLEV 1 or 2), when the depth areas under it ("mxldep")
// are at least the limit; with shallowWater, 1, or 3 when it dries, when
// the least non-drying depth area under it ("mnldep") is shallower than the
// limit; otherwise 4.
int32_t HazardClass(const CFeature& feature, double depth, double limit, bool shallowWater);

// Depth areas, dredged areas, obstructions, underwater rocks and wrecks.
bool IsDepthFeature(const CFeature& feature);

// Whether the feature leaves a ship of the limit depth free: a depth or
// dredged area when DRVAL1 (-1 without it) is at least the limit and DRVAL2
// (DRVAL1 without it) deeper; an obstruction, rock or wreck when its hazard
// class with the shallow-water test is 4; any other class always.
bool IsClearAtDepth(const CFeature& feature, double limit);

} // namespace s57
