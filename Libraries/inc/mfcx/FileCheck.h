// The file-name control's rules, without windows: its three modes and the
// file dialog's flags they give, whether a typed file path can be used (and
// why not, in the words shown to the user), the offer to create a missing
// folder, the message inserts, the overwrite question and where the browse
// dialog starts. The control's state machine is FileCheckController.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace mfcx {

// The control's modes.
enum EFileNameMode : int { kFileOpen = 0, kFileSave = 1, kFileSaveAskOverwrite = 2 };

// The file dialog's flags (the system's values).
constexpr uint32_t kOfnOverwritePrompt = 0x2;
constexpr uint32_t kOfnHideReadOnly = 0x4;
constexpr uint32_t kOfnNoChangeDir = 0x8;
constexpr uint32_t kOfnPathMustExist = 0x800;
constexpr uint32_t kOfnFileMustExist = 0x1000;
constexpr uint32_t kOfnNoReadOnlyReturn = 0x8000;
constexpr uint32_t kOfnNoTestFileCreate = 0x10000;
// The flags of a mode.
uint32_t FileDialogFlags(int mode);

// A full path longer than this is refused.
constexpr size_t kFilePathLimit = 260;

// Drive types (the system's numbering) of the volume a path lies on.
enum EDriveType : int {
    kDriveUnknown = 0,
    kDriveNoRootDir = 1,
    kDriveRemovable = 2,
    kDriveFixed = 3,
    kDriveRemote = 4,
    kDriveCdRom = 5,
    kDriveRamDisk = 6,
};
// The type of the volume whose mount point holds the path; a path below a
// removable-media mount point whose medium is absent has no root.
int PathDriveType(const std::wstring& path);

struct SFileCheckOptions {
    // The dialog flags (FileDialogFlags).
    uint32_t flags = 0;
    bool emptyAllowed = false;
    // The create question may be asked (else nothing is shown).
    bool interactive = false;
    // Asks a Yes/No question (filled in); true for Yes. Without one the
    // question is answered No.
    std::function<bool(const std::wstring& question)> askYesNo;
    // Creates the folder and its missing parents; throws on failure. Without
    // one file::CFolderName::Create does it.
    std::function<void(const std::wstring& folder)> createFolder;
    // The drive type of a path; without one PathDriveType.
    std::function<int(const std::wstring& path)> driveType;
};

// The text as the rules read it: without white space at either end.
std::wstring TrimmedPathText(const std::wstring& text);

// The message for a typed text, empty when the file can be used. Its
// inserts: "%1" the text as typed, "%2" the drive, "%3" the folder, "%4" the
// file title, "%5" the extension (FillFileMessage). createdFolder (when
// given) tells whether the file's folder was made on the user's request.
std::wstring CheckFileName(const std::wstring& text, const SFileCheckOptions& options, bool* createdFolder = nullptr);

// The message with its inserts filled from the text: "%1" the text itself,
// "%2" to "%5" the parts of its full path.
std::wstring FillFileMessage(const std::wstring& message, const std::wstring& text);

// The question asked before an existing file is overwritten.
std::wstring OverwriteQuestion(const std::wstring& text);

// Where the browse dialog starts: the folder it opens in and the name it
// shows.
struct SBrowseStart {
    std::wstring folder;
    std::wstring file;
};
// The typed text when it names an existing file; with kOfnFileMustExist or
// kOfnPathMustExist the nearest existing folder above the typed one (at most
// 20 steps up; the documents folder once the path is shorter than 3
// characters) followed by the typed name; else the typed text.
SBrowseStart BrowseStart(const std::wstring& text, uint32_t flags, const std::wstring& documentsFolder);

} // namespace mfcx
