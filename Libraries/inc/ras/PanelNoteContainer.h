// The notes printed on one panel of an HCRF chart (".N<nn>"): after the
// identifier record, 26-byte records of a pixel rectangle (left, bottom,
// right, top), a note type code and an "obscures hydrography" mark. Each
// note gets the type's description and, unless its code starts with 'Z', the
// group of the code's first letter.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <ras/PanelNote.h>

namespace ras {

class CPanelNoteContainer {
public:
    static constexpr size_t kRecordSize = 26;

    // Reads the notes entry of the chart's container at path.
    explicit CPanelNoteContainer(const std::wstring& path);
    virtual ~CPanelNoteContainer() = default;

    // One note from a 26-byte record.
    static CPanelNote MakeNote(const char* record);

    const std::vector<std::unique_ptr<CPanelNote>>& Notes() const { return m_notes; }

private:
    std::vector<std::unique_ptr<CPanelNote>> m_notes;
};

} // namespace ras
