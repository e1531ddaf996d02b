// A note placed on a raster chart panel: a pixel rectangle of the chart
// ((0, 0) at its top left corner) with a fine and a coarse category and two
// flags, kept in lists by the panel records and offered to SDK clients.
#pragma once

#include <cstdint>
#include <list>
#include <string>

namespace ras {

class CPanelNote {
public:
    CPanelNote() = default;
    CPanelNote(const CPanelNote&) = default;
    CPanelNote& operator=(const CPanelNote&) = default;
    virtual ~CPanelNote() = default;

    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    std::wstring code;      // the fine category of the note
    std::wstring type;      // the coarse category
    bool obscures = false;  // the note overlaps hydrography
    bool display = false;   // the note is shown to the user
    int32_t value = 0;      // carried with the note as held
};

using CPanelNoteList = std::list<CPanelNote>;

} // namespace ras
