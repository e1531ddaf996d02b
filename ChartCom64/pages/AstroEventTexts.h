// Display names of the sun and moon events shown on the feature pages.
#pragma once

#include <pvc/SunMoon.h>

#include <string>

namespace s57 {

// "Nautical Sun Rise" ... "Moon Set" through the text hook; "Invalid" for a
// kind outside the ten.
std::wstring AstroEventKindName(pvc::AstroEventKind kind);
// The kind's name, or "Invalid" for an event without a time.
std::wstring AstroEventName(const pvc::CAstroEvent& event);

} // namespace s57
