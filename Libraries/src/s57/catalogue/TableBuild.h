// The built-in tables of this library (bands, countries, agencies, the
// object and attribute catalogue) are built once, on first use, by a
// function-local static. Building can fail only when memory runs out: the
// failure (std::bad_alloc) is thrown to the caller, whose job fails as on
// any other allocation failure, and the next use builds the table again (a
// static whose initialisation threw is not initialised).
#pragma once

#include <plat/KeptObjects.h>

namespace s57::detail {

template <class Table>
Table* BuildTable() {
  return plat::module::KeepForRun(new Table());
}

} // namespace s57::detail
