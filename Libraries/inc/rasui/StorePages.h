// What the raster importers' store pages decide, apart from their windows:
// the store-folder page (choose or create the raster chart store) and the
// upgrade page (the store will be upgraded, or is too new to update). Both
// importers show these pages; each passes its own texts' unit names and its
// program name.
#pragma once

#include <functional>
#include <string>

namespace rasui {

struct SStorePageTexts {
    // Units the pages' texts are translated under.
    std::wstring findRencUnit;  // "ImportBsb_WizPage_FindRenc"
    std::wstring upgradeUnit;   // "ImportBsb_WizPage_Upgrade"
    // The program named in the newer-store lines ("ImportBsb").
    std::wstring programName;
    // The older-store line with %1 the store's version and %2 ours; null
    // for "About to upgrade this Raster Chart folder from version %1 to
    // version %2.".
    const wchar_t* aboutToUpgrade = nullptr;
    // The folder page's template, and whether it shows what Next does on a
    // line of its own (under the verdict when false).
    int folderPageTemplate = 26170;
    bool separatePromptLine = false;
    // Seconds after a volume arrives or goes before the folder page looks
    // again at its folder; 0 leaves such changes to the folder control.
    double deviceChangeRecheck = 0.0;
};

// The store-folder page's description of a typed folder.
struct SStoreFolderState {
    std::wstring volumeLine;  // the volume's one-line description
    std::wstring stateText;   // the store state (two lines)
    std::wstring verdictLine; // the state's first line: what the folder is
    std::wstring promptLine;  // its second: what Next does (empty without Next)
    bool isStore = false;
    bool readOnly = false;
    bool nextEnabled = false;
};
SStoreFolderState DescribeStoreFolder(const std::wstring& folder, const SStorePageTexts& texts);

// The store-folder page's Next once the folder control accepted the folder.
// A folder that is not a store is offered as a new store (askYesNo gets the
// question; Yes creates it, a failure goes to showError and the page
// stays). True when the wizard goes on: the folder is a store that is not
// read-only.
struct SStoreFolderNextHost {
    std::function<bool(const std::wstring& question)> askYesNo;
    std::function<void()> showError;  // called inside the catch of a failed creation
};
bool StoreFolderNext(const std::wstring& folder, const SStorePageTexts& texts, const SStoreFolderNextHost& host);

// The upgrade page for a store.
struct SUpgradeState {
    int storeVersion = 0;
    int softwareVersion = 0;
    bool back = false;
    bool next = false;
    bool finish = false;
    std::wstring bottomLine;
    std::wstring lines[3];
};
// findRencExists: the wizard began on the store-folder page (Back leads
// there).
SUpgradeState DescribeUpgrade(const std::wstring& storeFolder, bool findRencExists, const SStorePageTexts& texts);

// Whether the folder is a store the wizard may write into: a store that is
// not read-only; false for an empty path.
bool IsWritableStore(const std::wstring& folder);

// Whether the store's metadata asks for the schema warning (a store of
// another schema version); false for a folder that is not a store.
bool StoreShowsSchemaWarning(const std::wstring& storeFolder);

} // namespace rasui
