// Where an ARCS chart's files lie on a CD, and the copy of those files into
// the entries of a chart container (ArcMultiFile.h) with an all-or-nothing
// promise: after a failure or a cancel an existing container is as it was
// before the call, and a container the call created is gone.
//
// Chart names come from the CD's records and become folder and file names on
// the CD and in the store, so every step that turns one into a path first
// applies IsValidChartName.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::fs {
class CFile;
}
namespace plat::mfc {
class CArchiveStream;
}
namespace qvx {
class CProgressMonitor;
}

namespace hcrf {

// The size of the one copy buffer of a CopyFilesToArcMultifile call.
constexpr size_t kCopyBufferSize = 32768;

// A chart name that may become a path component: not empty, not "." or "..",
// and without "/", "\", ":" or a control character (C0, DEL or C1).
bool IsValidChartName(const std::wstring& name);

// The folder under "RASCHTS/" holding a chart's folder: the name's decimal
// digits in order, padded on the left with "0" to at least 5, the first 3,
// then the separator ("2182A" gives "021/", "7" and "ABC" give "000/").
std::wstring GetChartGroupFolder(const std::wstring& chartName);

// Copies each source file (on the CD) into the container entry named by the
// source's file name and extension under the destination folder (ending in
// the separator): "<folder><chart>.CHR" is entry "chr" of
// "<folder><chart>.ras". True when the container existed before the call.
//
// An existing container whose destinations all lie in it is backed up first
// (a unique "sn_..." file beside it) and the copy may then be cancelled
// between files; a new container may be cancelled too. On any failure of the
// copy the backup is put back (or a container the call created is removed)
// and the exception goes on. A read-only container is refused with
// env::CExceptionUser "Destination file is Read-Only" before anything
// changes. When the backup cannot be made the copy runs without one and
// without cancel checks.
bool CopyFilesToArcMultifile(qvx::CProgressMonitor& monitor, const std::vector<std::wstring>& files,
                             const std::wstring& destinationFolder);

// Source i into container entry i, in order: first every entry is created
// empty, then each is filled, with one monitor step per file (cancel checked
// when checkCancel). The lists must be of one length (env::CExceptionUser
// otherwise). Sources are opened read-only, writers denied; failures are the
// platform's file exceptions (plat::mfc::CFileException).
void CopyManyFiles(qvx::CProgressMonitor& monitor, const std::vector<std::wstring>& sources,
                   const std::vector<std::wstring>& destinations, std::vector<char>& buffer, bool checkCancel);

// The source's length in bytes, read from its position (its start when just
// opened), written to the destination through the buffer in chunks of at
// most kCopyBufferSize bytes; returns the bytes copied. A source that ends
// early throws the file exception endOfFile.
uint64_t CopyStream(plat::mfc::CArchiveStream& destination, plat::fs::CFile& source, std::vector<char>& buffer);

} // namespace hcrf
