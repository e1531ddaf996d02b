// The abbreviated chart texts of lights and fog signals ("Fl(2) WR 10.0s
// 12.0m 15.0M (occas)", "Horn 20.0s"), shown next to lights on the chart
// and read back by the light diagram of the feature pages.
#pragma once

#include <s57/catalogue/AttributeValueList.h>

#include <cstdint>
#include <string>

namespace s57 {

// The unit of heights and ranges that stands for the chart's own: metres
// for heights and nautical miles for ranges.
inline constexpr int32_t kLightTextDefaultUnit = 12;

// The text of a light from its categories (CATLIT), character (LITCHR),
// signal group (SIGGRP), colours (COLOUR), period as a span of days,
// height and range in metres, status list (STATUS) and the units of height
// and range. A height or range of 0 is left out.
std::wstring LightDescription(const CAttributeValueList& categories, int32_t character, const std::wstring& signalGroup,
                              const CAttributeValueList& colours, double periodDays, double heightMetres,
                              double rangeMetres, const CAttributeValueList& status, int32_t heightUnit,
                              int32_t rangeUnit);

// The text of a fog signal from its category (CATFOG), signal group,
// period, height, range and status as for a light.
std::wstring FogSignalDescription(int32_t category, const std::wstring& signalGroup, double periodDays,
                                  double heightMetres, double rangeMetres, const CAttributeValueList& status,
                                  int32_t heightUnit, int32_t rangeUnit);

}  // namespace s57
