// The world vector shoreline part of the demonstration.
#pragma once

#include <filesystem>

namespace qvdemo {

// Writes the land, lake and river features of the sample cell US4MD81M as
// a shoreline file of three resolution levels (<out>/us4md81m_shoreline.cvcf),
// opens it and draws it through a Mercator view at 1:100,000 and
// 1:1,000,000, and at 1:100,000 with the night palette, to <out>/wvs_*.png.
void WvsDemo(const std::filesystem::path& fixture, const std::filesystem::path& out);

} // namespace qvdemo
