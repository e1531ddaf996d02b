// What the importer's wizard decides, apart from its windows: the pages'
// order, the prompt line at the bottom of each page, what the Find VENC page
// says about a typed folder, and what its Next does with it.
#pragma once

#include "venc/VencFolderName.h"

#include <functional>
#include <string>

namespace vpf {

// The pages by their templates.
enum EVencPage : int {
    kPageInstall = 24003,
    kPageFindVenc = 24010,
    kPageFindDatabase = 24011,
    kPageChooseAction = 24014,
    kPageFindUpdates = 24015,
    kPageUpdate = 24016,
};

// The Choose Action page's choice.
enum EVencAction : int {
    kActionInstall = 0,
    kActionUpdate = 1,
};

// The page Next or Back leads to from a page; 0 for none (or an unknown
// page). Choose Action's Next follows the chosen action.
int VencWizardNextPage(int page, int action);
int VencWizardPreviousPage(int page);
// The page's prompt line, translated; empty for an unknown page.
std::wstring VencWizardPrompt(int page, int action);

// The Find VENC page's view of the typed folder.
struct SVencFolderState {
    std::wstring description;  // the folder description (plain text)
    std::wstring prompt;       // the prompt line
    bool nextAllowed = false;
};
// exists: the folder control reports that the typed folder exists; text is
// the control's text, folder the folder it names.
SVencFolderState DescribeVencFolder(bool exists, const std::wstring& text, const std::wstring& folder);
// The description's lines about an existing folder (after its volume line):
// the databases of a VENC, or whether the folder could become one.
std::wstring DescribeExistingFolder(const std::wstring& folder, bool& nextAllowed);

// Next on the Find VENC page once the folder control accepted the folder:
// a folder that is not a VENC is made one, after askYesNo agrees when the
// folder existed before (a folder just created is made one without asking);
// a failed creation goes to showError, called inside its catch. True when
// the folder is now a VENC.
struct SFindVencNextHost {
    std::function<bool(const std::wstring& question)> askYesNo;
    std::function<void()> showError;
};
bool FindVencNext(const std::wstring& folder, bool existedBefore, const SFindVencNextHost& host);

} // namespace vpf
