// The update step of a BSB run: every selected patch file is screened
// against the chart as installed (CanUpdate), the full replacements of each
// chart are paired, and then each pair goes to the full chart update and
// each tiled patch to the tiled update. A refusal costs its line in the
// page log (destination 0); a failing update is reported to destinations 0
// and 1 and the step goes on with the next one.
//
// Tiled patches are screened and applied by chart key (natural order), then
// by the edition of their file name, lowest first, so that two notices of
// one chart end at the later edition whatever order they were given in.
#pragma once

#include "bsb/BsbPatch.h"

#include <ras/EditionNumber.h>
#include <ras/RencFolderName.h>

#include <memory>
#include <string>
#include <vector>

namespace qvx {
class CProgressMonitor;
}

class CUpdate_BSB {
public:
    // Does the whole step. Throws env::CExceptionUser for a store that is
    // not a raster chart store, read-only or newer than this software, for
    // a patch file whose name or header cannot be read and for an installed
    // chart whose stub data cannot be read; nothing is applied then.
    CUpdate_BSB(qvx::CProgressMonitor& monitor, const std::vector<std::wstring>& patchFiles,
                const ras::CRencFolderName& store);

    // Whether the patch may be applied to the chart as installed; a refusal
    // is logged to destination 0.
    static bool CanUpdate(qvx::CProgressMonitor& monitor, const std::shared_ptr<ras::CBsbPatch>& patch,
                          const ras::CRencFolderName& store);
    // The last test of CanUpdate: the patch's edition must be above the
    // chart's.
    static bool IsPatchNewer(qvx::CProgressMonitor& monitor, const std::wstring& title, const std::wstring& chartKey,
                             const ras::CEditionNumber& patchEdition, const ras::CEditionNumber& chartEdition);
};
