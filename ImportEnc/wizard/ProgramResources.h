// ImportEnc's own icons as resources of the program, embedded at build time
// from res/ (drawn by scripts/gen_importenc_icons): the program (130), the
// start-up progress window (134), the chart folder (11247) and a folder
// (11248).
#pragma once

namespace mfcx {
class CIconResources;
}

namespace s57ui {

// Adds the icons to the resource table (the program's own when null).
void RegisterProgramResources(mfcx::CIconResources* resources = nullptr);

} // namespace s57ui
