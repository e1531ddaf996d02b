// The folder-name control's rules, without windows: whether a typed folder
// can be used (and why not, in the words shown to the user), the offer to
// create a missing one, the short error, the warning when the user leaves
// the field, and the control's state machine (PathCheckController.h).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace mfcx {

// An absolute path this long or longer is refused.
constexpr size_t kFolderPathLimit = 250;
// The posted copies of the state texts and of the description are cut here.
constexpr size_t kPostedTextLimit = 260;
constexpr size_t kDescriptionLimit = 26000;

struct SFolderCheckOptions {
    bool emptyAllowed = false;
    // 1: a missing folder whose volume exists may be created on request.
    int offerCreate = 0;
    // The question may be asked (else nothing is shown).
    bool interactive = false;
    // Asks a Yes/No question (the message with its folder filled in); true
    // for Yes. Without one the question is answered No.
    std::function<bool(const std::wstring& question)> askYesNo;
    // Creates the folder and its missing parents; throws on failure. Without
    // one file::CFolderName::Create does it.
    std::function<void(const std::wstring& folder)> createFolder;
};

// The message for a typed text, empty when the folder can be used. "%1"
// stands for the folder. created (when given) tells whether the folder was
// made on the user's request.
std::wstring CheckFolder(const std::wstring& text, const SFolderCheckOptions& options, bool* created = nullptr);

// The message without its inserts ("%1" to "%9") and without leading and
// trailing line breaks; empty for a message that only names its path.
std::wstring ShortFolderError(const std::wstring& message);
// The message with "%1" filled in.
std::wstring FillFolderMessage(const std::wstring& message, const std::wstring& folder);

// Where the focus goes when it leaves the field.
struct SLeaveScene {
    bool warnOnLeaving = true;
    bool targetExists = true;
    bool sameFrame = true;      // the new focus lies in the control's frame window
    int targetId = 0;           // its control id
    bool targetIsBrowseButton = false;
    bool continueModal = true;  // the frame's modal loop goes on
    std::wstring text;          // the field's text now
    std::wstring lastWarnedText;
};
// Cancel (2) and the wizard's Back button (0x3023) never warn.
constexpr int kCancelControlId = 2;
constexpr int kWizardBackId = 0x3023;
// True when leaving the field shows the warning box.
bool ShouldWarnOnLeaving(const SLeaveScene& scene);

} // namespace mfcx
