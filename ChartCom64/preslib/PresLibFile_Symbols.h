// The symbol definitions of a DAI text: the translation of one definition's
// vector description (two-letter pen-plotter commands in 0.01 mm, separated
// by ";") into the points, called symbols and drawing commands that
// CPresLibSymbol replays.
#pragma once

#include "preslib/PresLibRecord.h"
#include "preslib/PresLibSymbol.h"
#include "preslib/SymbolDB.h"

#include <string>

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

} // namespace s57
