/*
 * Holds the decisions of the VENC wizard apart from its windows: the order of the pages, their
 * prompts, what is said about a chosen folder, and whether the wizard may leave the folder page.
 * DescribeVencFolder serves the page while a folder is being chosen, and FindVencNext acts on the
 * choice, creating the VENC when needed and asking or reporting through the host's callbacks.
 */
#include "venc/VencWizardRules.h"

#include <env/Exception.h>
#include <file/FileFinder.h>
#include <file/VolumeInfo.h>
#include <vpf/Venc.h>

#include <memory>

namespace vpf {

namespace {

constexpr const wchar_t* kSheetUnit = L"Manage_WizSheet";
constexpr const wchar_t* kFindVencUnit = L"WizPage_Find_Venc";

std::wstring T(const wchar_t* text, const wchar_t* unit, int line)
{
    return env::TranslateText(text, unit, line);
}

} // namespace

// The action counts only on the choice page, where anything but kActionUpdate leads to the install
// branch. A result of 0 means that no page follows.
int VencWizardNextPage(int page, int action)
{
    switch (page) {
    case kPageFindVenc:
        return kPageChooseAction;
    case kPageChooseAction:
        return action == kActionUpdate ? kPageFindUpdates : kPageFindDatabase;
    case kPageFindDatabase:
        return kPageInstall;
    case kPageFindUpdates:
        return kPageUpdate;
    default:
        return 0;
    }
}

// Must stay the reverse of VencWizardNextPage. The action is not needed, as the two branches share
// no page after the choice: kPageUpdate goes back to kPageFindUpdates and then to
// kPageChooseAction.
int VencWizardPreviousPage(int page)
{
    switch (page) {
    case kPageChooseAction:
        return kPageFindVenc;
    case kPageFindDatabase:
    case kPageFindUpdates:
        return kPageChooseAction;
    case kPageInstall:
        return kPageFindDatabase;
    case kPageUpdate:
        return kPageFindUpdates;
    default:
        return 0;
    }
}

std::wstring VencWizardPrompt(int page, int action)
{
    switch (page) {
    case kPageFindVenc:
        return T(L"Press 'Next' to choose Update or Install", kSheetUnit, 120);
    case kPageFindDatabase:
        return T(L"Press 'Next' to begin the Installation", kSheetUnit, 123);
    case kPageChooseAction:
        return action == kActionUpdate ? T(L"Press 'Next' to choose an Update source", kSheetUnit, 126)
                                       : T(L"Press 'Next' to choose an Install source", kSheetUnit, 127);
    case kPageFindUpdates:
        return T(L"Press 'Next' to begin the Update", kSheetUnit, 130);
    case kPageInstall:
    case kPageUpdate:
        return T(L"Press 'Finish' to close the wizard", kSheetUnit, 134);
    default:
        return std::wstring();
    }
}

std::wstring DescribeExistingFolder(const std::wstring& folder, bool& nextAllowed)
{
    const CVencFolderName venc{file::CFolderName(folder)};
    std::wstring text;
    // A VENC is never an empty folder, so this test has to come before the listing below, which
    // would turn it away.
    if (venc.IsValid()) {
        text = T(L"\n\nDNC Chart Folder containing the following DNC databases:\n\n", kFindVencUnit, 300);
        const auto opened = std::make_shared<CVenc>(venc.GetFolder().AsString());
        CVenc::CDatabaseIterator databases(*opened);
        while (databases.Next())
            text += databases.Name() + L"\n";
        nextAllowed = true;
        return text;
    }
    file::CFileFinder listing(venc.GetFolder().Combine(L"*.*"), file::CFileFinder::Flags(0, 0), false);
    // One entry is enough to refuse the folder, matching the rule by which CVencFolderName::Create
    // refuses it.
    if (listing.Next()) {
        nextAllowed = false;
        return T(L"\n\nNot a valid DNC Chart Folder", kFindVencUnit, 312);
    }
    nextAllowed = true;
    return T(L"\n\nAn empty folder that could be made into a DNC Chart Folder", kFindVencUnit, 316);
}

SVencFolderState DescribeVencFolder(bool exists, const std::wstring& text, const std::wstring& folder)
{
    SVencFolderState state;
    if (exists) {
        state.description = file::CVolumeInfo(folder).GetDescription();
        // Appended to the volume's description; the texts added begin with two line breaks to
        // stand apart from it.
        state.description += DescribeExistingFolder(folder, state.nextAllowed);
    } else if (text.empty()) {
        // Nothing was typed, so nextAllowed keeps its initial value.
        state.description = T(L"Not a valid folder", kFindVencUnit, 325);
    } else {
        state.description = T(L"Press 'Next' to create an empty chart folder here", kFindVencUnit, 327);
        state.nextAllowed = true;
    }
    // The prompt is filled only when Next is allowed. The action passed for an existing folder has
    // no effect, since the prompt of kPageFindVenc does not depend on it.
    if (state.nextAllowed)
        state.prompt = exists ? VencWizardPrompt(kPageFindVenc, kActionInstall)
                              : T(L"Press 'Next' to create a new DNC Chart Folder", kFindVencUnit, 333);
    return state;
}

bool FindVencNext(const std::wstring& folder, bool existedBefore, const SFindVencNextHost& host)
{
    CVencFolderName venc{file::CFolderName(folder)};
    if (!venc.IsValid()) {
        bool create = true;
        if (existedBefore) {
            const std::wstring question =
                folder + T(L"\n\nDo you want to start using this folder for DNC Charts?", kFindVencUnit, 360);
            // A folder that was there before is used only after a yes; without an askYesNo
            // callback the answer counts as no. A folder that did not exist before is turned into
            // a VENC without a question.
            create = host.askYesNo && host.askYesNo(question);
        }
        if (create) {
            try {
                venc.Create();
            } catch (...) {
                // Called inside the handler, so the callback can still get at the current
                // exception, which is not passed to it.
                if (host.showError)
                    host.showError();
            }
        }
    }
    // The folder is looked at again rather than trusting the steps above: a refusal or a failed
    // Create gives false, yet if another program made the VENC in the meantime the result is true.
    return venc.IsValid();
}

} // namespace vpf
