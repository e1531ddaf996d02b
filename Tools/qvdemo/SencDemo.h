// The SDK's side of the demonstration's SENC: opening it as a client does.
#pragma once

#include <filesystem>

namespace qvdemo {

// Opens the SENC through the SDK's SENC object, lists what its state holds
// (cells, usages, the harbour cell's entry), loads the harbour cell's
// current version on first use and finds one of its features again by its
// identifier.
void SencDemo(const std::filesystem::path& senc);

} // namespace qvdemo
