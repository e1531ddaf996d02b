// A full replacement of an installed BSB chart ("CHT" patches): the new
// panel image, with a new documentation file or the chart's own from its
// "bsb" entry, is converted again in the store's working folder with the
// options the chart was installed with, and the new container is moved over
// the installed one.
#pragma once

#include "bsb/BsbPatch.h"

#include <ras/RencFolderName.h>

#include <memory>
#include <string>
#include <vector>

namespace qvx {
class CProgressMonitor;
}

namespace ras {

// Either patch may be empty (not both). Returns the working files it used;
// throws on failure, leaving the installed chart as it was and the working
// files in the working folder. Without an image patch nothing is replaced:
// "BSB full chart replacement failed: <key> - no KAP patch file" is logged
// to destinations 0 and 1.
std::vector<std::wstring> BsbUpdateFullChart(qvx::CProgressMonitor& monitor,
                                             const std::shared_ptr<CBsbPatch>& documentationPatch,
                                             const std::shared_ptr<CBsbPatch>& imagePatch,
                                             const CRencFolderName& store);

// Copies the patch file into the working folder, an image patch as its
// working name + ".kap", a documentation file patch as its documentation
// file name, and appends the copy's path to the list. Throws
// env::CExceptionUser "File copying failed.".
void PutPatchInWorkingFolder(const CBsbPatch& patch, const file::CFolderName& workingFolder,
                             std::vector<std::wstring>& workingFiles);

} // namespace ras
