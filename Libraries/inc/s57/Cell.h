// The S-57 cell of the cell model. So far: reading just enough of a cell
// file to learn its product and intended usage.
#pragma once

#include <s57/ProductAndUsage.h>

#include <string>

namespace s57 {

class CCell {
public:
    // Product (DSID PRSP, the AML product from PSDN) and intended usage
    // (DSID INTU) of the cell file's first data record; a value that cannot
    // be read stays 0. Throws env::CExceptionUser.
    static void LoadMin(SProductAndUsage& productAndUsage, const std::wstring& path);
};

} // namespace s57
