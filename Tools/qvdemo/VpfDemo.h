// The VPF part of the demonstration: the VENC qvdemo assembled drawn by the
// SDK's VPF chart draw with its built-in symbol set.
#pragma once

#include <filesystem>

namespace qvdemo {

// Draws the VENC in out/venc into PNG files in out, and reports what lies
// under one buoy.
void VpfDrawDemo(const std::filesystem::path& out);

} // namespace qvdemo
