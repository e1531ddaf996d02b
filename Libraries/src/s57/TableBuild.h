// The built-in tables of this library (bands, countries, agencies, the
// object and attribute catalogue) are built once, on first use, by a
// function-local static. Building can fail only when memory runs out; a
// program that cannot hold its catalogue cannot describe a cell, so it ends
// with a clear message rather than going on without it.
#pragma once

#include <plat/KeptObjects.h>

#include <cstdio>
#include <exception>

namespace s57::detail {

template <class Table>
Table* BuildTableOrEnd(const char* name) {
  try {
    return plat::module::KeepForRun(new Table());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Cannot build the %s table: %s\n", name, e.what());
  } catch (...) {
    std::fprintf(stderr, "Cannot build the %s table\n", name);
  }
  std::fflush(stderr);
  std::terminate();
}

} // namespace s57::detail
