// ImportEnc's wizards without their windows: the pages by template number,
// each sheet's page order and instruction lines, the page a sheet starts
// on, and what the upgrade page shows for a SENC. The sheets and pages
// (wizard/ImportEncWizSheets.h) ask these and carry the answers out.
#pragma once

#include <file/FileName.h>

#include <string>

namespace s57ui {

// The pages by their dialog template numbers; Next and Back answer them (0
// the neighbour in the order the pages were added).
enum EWizardPage : int {
    kPageUpgrade = 11112,
    kPageBegin = 11101,
    kPageInstallOptions = 11218,
    kPageInstall = 11117,
    kPageNydraOptions = 11123,
    kPageNydraDownload = 11091,
    kPageConfirmDelete = 11078,
    kPageDelete = 11076,
};

// The three wizards of the cell manager.
enum class EWizard { Install, UpdateService, Delete };

// The page Next or Back leads to from a page of the wizard; 0 for a page
// the wizard has no neighbour for.
int WizardNextPage(EWizard wizard, int page);
int WizardPreviousPage(EWizard wizard, int page);
// The page's instruction line; empty for a page the wizard does not know.
std::wstring WizardInstructionText(EWizard wizard, int page);

// Every wizard opens on its upgrade page when the SENC's schema warning
// asks for it (a newer SENC; an older one when "ShowSchemaWarning" is on or
// the SENC is shared), else on its first working page.
bool WizardStartsOnUpgrade(const file::CFolderName& sencFolder);

// What the upgrade page shows: both versions, its four lines (empty for a
// SENC of this program's version), whether only Finish is offered (a newer
// SENC) and its instruction line.
struct SSencUpgradeState {
    int sencVersion = 0;
    int programVersion = 0;
    bool finishOnly = false;
    std::wstring instruction;
    std::wstring lines[4];
};
// sheetInstruction: the sheet's instruction line for the upgrade page.
SSencUpgradeState DescribeSencUpgrade(const file::CFolderName& sencFolder, const std::wstring& sheetInstruction);

} // namespace s57ui
