// The catalogue writer: makes "CATALOG.031" for a folder tree, one record per
// file with its CRC, as the update service's transmittals and rebuilt
// exchange sets need. (The per-cell file lists, the cell manifests, are the
// cell map's requests, built from a catalogue.)
#pragma once

#include <filesystem>

namespace qvx {
class CProgressMonitor;
}

namespace s57 {

// Writes ENC_ROOT/CATALOG.031 listing every file below ENC_ROOT (sorted by
// relative path ignoring case), through "CATALOG.031.tmp" and an atomic
// replacement. Throws "Folder not found" when ENC_ROOT is not a folder.
void WriteExchangeSetCatalogue(const std::filesystem::path& encRoot, qvx::CProgressMonitor& monitor);

} // namespace s57
