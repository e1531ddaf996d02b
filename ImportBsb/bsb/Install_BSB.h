// The installation step of a BSB run: every installable panel of each
// selected chart becomes one chart container of the store, written in the
// working folder and moved into the charts folder. One panel's failure is
// reported and the step goes on; store-level failures throw
// env::CExceptionUser.
#pragma once

#include <ras/RencFolderName.h>

#include <qvx/CompareNatural.h>

#include <map>
#include <string>

namespace qvx {
class CProgressMonitor;
}

// Chart number -> source folder, in natural order of the chart numbers.
using BsbInstallList = std::map<std::wstring, std::wstring, CNaturalOrder>;

class CInstall_BSB {
public:
    CInstall_BSB(qvx::CProgressMonitor& monitor, const BsbInstallList& charts, const ras::CRencFolderName& store,
                 bool scaleTo200Microns, bool antiAlias);
};
