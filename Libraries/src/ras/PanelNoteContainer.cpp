/*
 * Loads a chart's panel notes from a file of fixed-size text records that follow an identifier
 * record. The constructor lets the identifier reader find where the first note starts, then
 * decodes record after record into owned notes. A note carries its rectangle, category texts and
 * flags.
 */
#include <ras/PanelNoteContainer.h>

#include <cwctype>

#include <ras/ArcIDRec.h>
#include <ras/CodeTables.h>
#include <ras/HcrfFields.h>

namespace ras {

namespace {

// Only the identifier record of a notes entry.
class CInternalArcIDNoteRec : public CArcIDRec {
public:
    explicit CInternalArcIDNoteRec(const std::wstring& path) : CArcIDRec(path, true) {}
};

const wchar_t* PanelNoteGroup(char first)
{
    // Lower-case letters are folded to upper case first; a letter without a group gives empty
    // text, not null.
    switch (first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first) {
    case 'B': return L"Buoyage/Beacons/Lights";
    case 'D': return L"Depths";
    case 'F': return L"Facilities";
    case 'G': return L"Graphics";
    case 'H': return L"Horizontal Datums";
    case 'I': return L"Seabed installation";
    case 'L': return L"Language-related information";
    case 'M': return L"Magnetic Information";
    case 'P': return L"Prohibitions and restrictions";
    case 'R': return L"Routeing";
    case 'S': return L"Sources";
    case 'T': return L"Tidal streams and currents";
    case 'V': return L"Vertical Datums";
    case 'W': return L"Wrecks and obstructions";
    case 'X': return L"Small craft";
    case 'Y': return L"Miscellaneous";
    default: return L"";
    }
}

} // namespace

// The layout is positional: four five-character numbers at 0 to 19, the category code at 20 and
// 21, and the flag at 22. The record must therefore hold at least 23 bytes.
CPanelNote CPanelNoteContainer::MakeNote(const char* record)
{
    CPanelNote note;
    note.left = hcrf::ReadIntField(record, 5);
    note.bottom = hcrf::ReadIntField(record + 5, 5);
    note.right = hcrf::ReadIntField(record + 10, 5);
    note.top = hcrf::ReadIntField(record + 15, 5);
    // The fine category holds the type's description, the coarse one its group.
    note.code = hcrf::LookUpCode(kCodeTableNoteCategories, record + 20, 2);
    note.obscures = record[22] == '1';
    const char first = record[20];
    // Category Z, in either case, marks a note that is not displayed, and its type is left as
    // constructed.
    note.display = !(first == 'Z' || first == 'z');
    if (note.display)
        note.type = PanelNoteGroup(first);
    return note;
}

CPanelNoteContainer::CPanelNoteContainer(const std::wstring& path)
{
    const CInternalArcIDNoteRec identifier(path);
    CArcIDRec::CSwitchFile file(path, true);
    file.Seek(identifier.m_endPosition);
    char record[kRecordSize];
    // A short read ends the loop, so a trailing partial record is dropped rather than decoded.
    while (file.Read(record, sizeof record) == sizeof record)
        m_notes.push_back(std::make_unique<CPanelNote>(MakeNote(record)));
}

} // namespace ras
