// The exclusive-writer lock of a raster chart store: the marker file held
// open for reading and writing with writing denied to everybody else, for as
// long as the object lives. Writers hold it through a std::shared_ptr for the
// whole run; the release touches the marker, which is the change signal the
// SDK watches. Refusals: "Only one application can open a particular Raster
// chart folder for update at any one time" (another writer) and "Failed
// because file is read-only. Updating a Raster chart folder requires write
// access".
#pragma once

#include <string>

#include <file/XencLockFile.h>

namespace ras {

class CRencFileLock : public CXencLockFile {
public:
    CRencFileLock(const std::wstring& markerFile, bool touchOnRelease)
        : CXencLockFile(markerFile, touchOnRelease, L"Raster chart folder") {}
};

} // namespace ras
