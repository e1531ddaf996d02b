// One S-52 presentation library as its look-up entries see it: the point
// symbol, line style and area pattern tables through which the names of
// their instructions are resolved. The tables are created empty and filled
// by the symbol import (SymbolDB.h); the entries' instructions keep a plain
// pointer to the library, so a library outlives the entries built for it.
#pragma once

#include "preslib/SymbolDB.h"

namespace s57 {

class CPresentationLibrary {
public:
    CPresentationLibrary() = default;
    CPresentationLibrary(const CPresentationLibrary&) = delete;
    CPresentationLibrary& operator=(const CPresentationLibrary&) = delete;

    CSymbolDB_Point& PointSymbols() { return m_pointSymbols; }
    CSymbolDB_Line& LineSymbols() { return m_lineSymbols; }
    CSymbolDB_Area& AreaSymbols() { return m_areaSymbols; }
    const CSymbolDB_Point& PointSymbols() const { return m_pointSymbols; }
    const CSymbolDB_Line& LineSymbols() const { return m_lineSymbols; }
    const CSymbolDB_Area& AreaSymbols() const { return m_areaSymbols; }

private:
    CSymbolDB_Point m_pointSymbols;
    CSymbolDB_Line m_lineSymbols;
    CSymbolDB_Area m_areaSymbols;
};

} // namespace s57
