// The symbol definitions of a DAI text: the import passes that find the
// point symbol (SYMB), line style (LNST) and area pattern (PATT) modules and
// make each definition a CPresLibSymbol, and the translation of one
// definition's vector description (two-letter pen-plotter commands in
// 0.01 mm, separated by ";") into the points, called symbols and drawing
// commands that CPresLibSymbol replays.
#pragma once

#include "preslib/PresLibRecord.h"
#include "preslib/PresLibSymbol.h"
#include "preslib/SymbolDB.h"

#include <cstddef>
#include <string>
#include <vector>

namespace qvx {
class CProgressMonitor;
} // namespace qvx

namespace s57 {

// Appends to the three lists (passed empty) what the vector text draws.
// colourPairs gives each colour letter its colour number (the last pair of
// a letter counts; -1 or any number beyond 16 bits keeps its low 16 bits);
// a colour becomes the reference 0x01000000 + number. Called symbols (SC)
// are looked up in pointSymbols by name, QUESMRK1 for a name it lacks.
// Throws env::CExceptionUser with the problem, the command as detail and
// the unit "PresLibFile_Symbols"; the lists are then partly filled and are
// to be discarded.
void BuildCommands(CPresLibSymbol::Points& points, CPresLibSymbol::SubSymbols& subSymbols,
                   CPresLibSymbol::Commands& commands, const PresLibColourPairs& colourPairs,
                   const std::wstring& vectorText, const CSymbolDB_Point& pointSymbols);

// One pass over a text per kind: the definitions of that kind in text
// order, their symbol calls resolved in pointSymbols. Progress goes to the
// monitor (no cancel check) and the count to its log destination 2. A
// module whose fields are out of order is left out; a raster definition
// (bitmap rows) is left out with a message naming it, so its name falls
// back to QUESMRK1. A definition whose vector text does not build is left
// out the same way when problems is given, with a text naming it, its byte
// offset and the fault appended there; without it the failure throws
// env::CExceptionUser out of the pass, which then keeps nothing.
std::vector<CPresLibSymbol> ImportPointSymbols(const char* text, size_t length, qvx::CProgressMonitor& monitor,
                                               const CSymbolDB_Point& pointSymbols,
                                               std::vector<std::wstring>* problems = nullptr);
std::vector<CPresLibSymbol> ImportLineSymbols(const char* text, size_t length, qvx::CProgressMonitor& monitor,
                                              const CSymbolDB_Point& pointSymbols,
                                              std::vector<std::wstring>* problems = nullptr);
std::vector<CPresLibSymbol> ImportAreaSymbols(const char* text, size_t length, qvx::CProgressMonitor& monitor,
                                              const CSymbolDB_Point& pointSymbols,
                                              std::vector<std::wstring>* problems = nullptr);

} // namespace s57
