// A store's marker file: its presence makes a folder a store, it is the file
// the writer's lock holds open, and its last-write time is the change signal
// open stores watch. Its two text lines (the creation time as ISO text in
// UTC, then the marker's own path) are only for people looking at a store.
#pragma once

#include <file/FileName.h>

#include <string>

namespace file {

// Creates the marker's folder with any missing parents, then creates the
// marker (an existing one is emptied), denying writers while it is written.
// Throws env::CExceptionMFC_File when the file cannot be written. The
// second line is the marker's own path, or the given text for a store whose
// marker names its folder.
void WriteMarkerFile(const CFileName& path);
void WriteMarkerFile(const CFileName& path, const std::wstring& secondLine);

// True when the marker opens for reading with every kind of sharing allowed
// (a writer holding it under its lock does not stop that); it is closed
// again at once. The folder test of every store.
bool MarkerFileOpens(const CFileName& path);

} // namespace file
