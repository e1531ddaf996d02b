// The two text formats a distance is written with on a wide text stream:
// whole units ("12m") and three decimals ("1.234nM"), each followed directly
// by the unit's abbreviation; a distance that is not a number reads "Invalid".
// A stream holds one of them by shared pointer; both are stateless.
#pragma once

#include <pvc/Distance.h>

#include <string>

namespace pvc {

class CDistance::CFmt {
public:
    virtual std::wstring& Format(std::wstring& text, const CDistance& distance, DistanceUnit unit) const = 0;
    virtual ~CFmt() = default;
};

// "%.0f" and the abbreviation.
class CDistance::CFmtPretty : public CDistance::CFmt {
public:
    std::wstring& Format(std::wstring& text, const CDistance& distance, DistanceUnit unit) const override;
};

// "%.3f" and the abbreviation.
class CDistance::CFmtHighPrecision : public CDistance::CFmt {
public:
    std::wstring& Format(std::wstring& text, const CDistance& distance, DistanceUnit unit) const override;
};

} // namespace pvc
