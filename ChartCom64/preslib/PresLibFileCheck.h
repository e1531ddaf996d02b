// Whether a presentation library file a client names is whole before it is
// imported in place of the carried text: module after module from byte 0,
// each a "0001" header, the fields of one kind (LBID, COLS, LUPT, LNST,
// PATT, SYMB) and the "****" terminator (which the last module may lack, as
// the edition 3 texts have it), every field length within the
// file and followed by the next field, the first module the library
// identification (LBID), a look-up module with its five fields in order,
// no field reaching over its line end, the fields whose last subfield is
// variable (LBID, COLS, CCIE and the look-up's five) ended by their unit
// terminator, and the colour tables DAY, DUSK and NIGHT all there.
// Within the modules: every colour's chromaticity x and y a number from 0
// to 1 and its luminance one from 0 to 100; every colour table the palettes
// take holding every token the others hold and those the SDK draws with of
// itself; every token an instruction or a symbol's, line style's or
// pattern's colour reference names held by them; every conditional
// procedure a look-up calls one the SDK has.
// The importers read such a file without complaint but drop what they
// cannot place: a file cut short loses its last modules, a bad field
// length swallows the modules after it, a token a table lacks draws in the
// placeholder colour of its palette entry, a look-up whose procedure is
// unknown draws without it. A file that fails is refused whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace s57 {

// The first module that keeps a file from being whole.
struct SPresLibFileFault {
    std::wstring kind;   // the module's first field tag ("LUPT", ...), "?" when it has none
    std::wstring name;   // what the module defines (object class, colour table, symbol name), may be empty
    size_t offset = 0;   // of the module's header in the file
    std::wstring reason; // what is wrong with it
    bool absent = false; // a module the file lacks: offset is the file's end

    // "the LUPT module ACHARE at byte 1234 <reason>" ("the module at byte
    // ..." for a module of no kind, "the COLS module NIGHT <reason>" for
    // one the file lacks)
    std::wstring Describe() const;
};

// The first bad module of a DAI text; none when the text is whole.
std::optional<SPresLibFileFault> FindFirstBadModule(const char* text, size_t length);

} // namespace s57
