/*
 * Checks a typed file path and words the messages around it. CheckFileName returns an empty text
 * when the path is accepted, otherwise a message that still holds its inserts, which
 * FillFileMessage replaces in a separate step. It runs from tests on the text alone to tests on
 * the disk, and may ask the user and make a missing folder on the way. FileDialogFlags turns a
 * mode into the flags that steer CheckFileName and BrowseStart.
 */
#include <mfcx/FileCheck.h>

#include "PathText.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileName.h>
#include <file/VolumeInfo.h>
#include <plat/Text.h>
#include <winx/ErrorText.h>

#include <exception>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace mfcx {

namespace {

constexpr const wchar_t* kFileCtrlUnit = L"FileNameCtrl.cpp";
constexpr int kFileNotFoundLine = 236;
constexpr int kFileTooLongLine = 247;
constexpr int kFileNotAllowedLine = 253;
constexpr int kFileNoNameLine = 259;
constexpr int kFileIsDirectoryLine = 265;
constexpr int kFileReadOnlyLine = 274;
constexpr int kFileNoDriveLine = 296;
constexpr int kFileNoDirectoryLine = 305;
constexpr int kFileCreateQuestionLine = 311;
constexpr int kFileCreateFailedLine = 319;
constexpr int kFileOverwriteLine = 372;
// How far the browse dialog's start walks up to an existing folder.
constexpr int kBrowseWalkLimit = 20;

std::wstring FileText(const wchar_t* text, int line)
{
    return env::TranslateText(text, kFileCtrlUnit, line);
}

std::wstring FileNotFound()
{
    return FileText(L"%1\nFile not found.\nPlease verify that the path and filename are correct.", kFileNotFoundLine);
}

// A file made and removed again at the path: whether one can be written.
bool CanCreateTestFile(const std::wstring& path)
{
    const std::string native = plat::text::ToUtf8(path);
    // O_EXCL makes the call fail when something already exists at the path, so an existing file is
    // neither opened nor deleted by the unlink below.
    const int fd = ::open(native.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(native.c_str());
    return true;
}

// The missing folder made on request; false when that failed.
bool CreateFolderOnRequest(const std::wstring& folder, const SFileCheckOptions& options)
{
    try {
        // A callback, when given, replaces the direct creation.
        if (options.createFolder)
            options.createFolder(folder);
        else
            file::CFolderName(folder).Create();
        return true;
    } catch (const env::CExceptionBase&) {
    } catch (const std::exception&) {
    }
    // Reached only after an exception, because success returns inside the try block. The trail
    // taken from the thread is discarded.
    env::TakeContextTrail(env::ThreadContextTrail());
    return false;
}

} // namespace

std::wstring TrimmedPathText(const std::wstring& text)
{
    return pathtext::TrimWhite(text);
}

// Opening demands an existing file; the other modes refuse read-only files and switch off the test
// file. With flags from here CheckFileName therefore never gets as far as CanCreateTestFile.
uint32_t FileDialogFlags(int mode)
{
    uint32_t flags = kOfnHideReadOnly | kOfnNoChangeDir;
    if (mode == kFileOpen)
        return flags | kOfnFileMustExist;
    flags |= kOfnNoReadOnlyReturn | kOfnNoTestFileCreate;
    if (mode == kFileSaveAskOverwrite)
        flags |= kOfnOverwritePrompt;
    return flags;
}

int PathDriveType(const std::wstring& path)
{
    // Tested first, so a path on a missing medium is answered without asking for its drive type.
    if (pathtext::IsOnMissingMedium(path))
        return kDriveNoRootDir;
    return static_cast<int>(file::GetDriveType(path));
}

std::wstring CheckFileName(const std::wstring& typed, const SFileCheckOptions& options, bool* createdFolder)
{
    // Reset on every call, so the caller sees true only for a folder made by this call.
    if (createdFolder)
        *createdFolder = false;
    const std::wstring text = pathtext::TrimWhite(typed);
    if (text.empty())
        return options.emptyAllowed ? std::wstring() : FileNotFound();
    // Without drive letters a text ending in ':' is a name like any other.
    const std::wstring path = pathtext::AbsolutePath(text);
    // The limit applies to the absolute path, so a short relative name in a deep folder can fail.
    // A path of exactly kFilePathLimit characters passes.
    if (path.size() > kFilePathLimit)
        return FileText(L"%1\nThis file path is too long.\nUse a shorter name.", kFileTooLongLine);
    if (path.find_first_of(L"?*\n\t\r") != std::wstring::npos)
        return FileText(L"%1\nThis file path is not allowed.\nDo not use * or ? in file or directory names.",
                        kFileNotAllowedLine);
    const file::CFileName name(path);
    if (name.GetTitle().empty())
        return FileText(L"%1\nThere is no filename.\nPlease enter a filename after the drive and directory.",
                        kFileNoNameLine);
    // With an error code the directory test answers false on a failed lookup and does not throw.
    std::error_code ec;
    if (std::filesystem::is_directory(std::filesystem::path(path), ec))
        return FileText(L"%1\nThis path already exists but it is a directory, not a file.\n"
                        L"Please enter a path that is not a directory.",
                        kFileIsDirectoryLine);
    // An existing file ends the check here; the folder and test file steps below concern new files
    // only.
    if (name.Exists()) {
        if ((options.flags & kOfnNoReadOnlyReturn) && name.IsReadOnly())
            return FileText(L"%1\nThis file exists with read only attributes.\nPlease choose a writable file.",
                            kFileReadOnlyLine);
        return {};
    }
    if (options.flags & kOfnFileMustExist)
        return FileNotFound();

    const file::CFolderName folder(name.GetFolder());
    if (!folder.Exists()) {
        const int drive = options.driveType ? options.driveType(folder.AsString()) : PathDriveType(folder.AsString());
        // Drive types outside the range from removable to RAM disk count as no drive, which covers
        // the kDriveNoRootDir that PathDriveType gives for a missing medium.
        if (drive < kDriveRemovable || drive > kDriveRamDisk)
            return FileText(L"%1\nThe drive does not exist.\nPlease choose a file on another drive.", kFileNoDriveLine);
        const std::wstring missing = FileText(L"%2%3\nThe directory does not exist.", kFileNoDirectoryLine);
        // Nobody can be asked in a check that is not interactive, so the missing folder is an
        // error at once.
        if ((options.flags & kOfnPathMustExist) || !options.interactive)
            return missing;
        std::wstring question;
        // Filled here because the user sees it during the check; the returned messages keep their
        // inserts.
        FormatString1(question,
                      FileText(L"%1\nThe directory does not exist.\nDo you want to create it ?", kFileCreateQuestionLine),
                      folder.AsString());
        // Having no callback to ask counts as the answer no.
        if (!options.askYesNo || !options.askYesNo(question))
            return FileNotFound();
        if (!CreateFolderOnRequest(folder.AsString(), options))
            return FileText(L"%2%3\nFailed to create directory.", kFileCreateFailedLine);
        if (createdFolder)
            *createdFolder = true;
    }
    if (!(options.flags & kOfnNoTestFileCreate) && !CanCreateTestFile(path))
        return FileNotFound();
    return {};
}

// Fills %1 with the trimmed text, %2 with the drive, %3 with the folder, %4 with the title and %5
// with the extension.
std::wstring FillFileMessage(const std::wstring& message, const std::wstring& typed)
{
    const std::wstring text = pathtext::TrimWhite(typed);
    const std::wstring path = text.empty() ? text : pathtext::AbsolutePath(text);
    const auto [drive, folder] = file::SplitDriveAndFolder(path);
    const auto [title, extension] = file::SplitNameAndExtension(path);
    // The fifth insert goes in between the pieces the first four fill.
    std::wstring out;
    size_t start = 0;
    for (;;) {
        // For "a%5b" the first round adds "a" and the extension, and the second finds no further
        // %5, adds "b" and returns. The extension is added as plain text, so a percent sign in it
        // is not taken for an insert by this function.
        const size_t at = message.find(L"%5", start);
        std::wstring piece;
        FormatString4(piece, message.substr(start, at == std::wstring::npos ? std::wstring::npos : at - start), text,
                      drive, folder, title);
        out += piece;
        if (at == std::wstring::npos)
            return out;
        out += extension;
        start = at + 2;
    }
}

std::wstring OverwriteQuestion(const std::wstring& text)
{
    std::wstring out;
    FormatString1(out,
                  FileText(L"%1\n\nThis file already exists. Are you sure you want to overwrite it?", kFileOverwriteLine),
                  text);
    return out;
}

// Chooses the folder and name a browse dialog opens with. The typed text is kept when the file
// exists or when the flags do not demand an existing file or path; otherwise the nearest existing
// parent folder is searched.
SBrowseStart BrowseStart(const std::wstring& typed, uint32_t flags, const std::wstring& documentsFolder)
{
    const std::wstring text = pathtext::TrimWhite(typed);
    const file::CFileName name(text);
    if (!text.empty() && name.Exists())
        return {name.GetFolder(), text};
    if (!(flags & (kOfnFileMustExist | kOfnPathMustExist)))
        return {name.GetFolder(), text};
    const file::CFileName full(text.empty() ? text : pathtext::AbsolutePath(text));
    file::CFolderName folder(full.GetFolder());
    bool found = false;
    // Tests at most 21 folders, the typed one and 20 parents, and stops at a text shorter than
    // three characters. A bare "/" is therefore not accepted as a start and the documents folder
    // is used.
    for (int step = 0; step <= kBrowseWalkLimit && folder.AsString().size() >= 3; ++step) {
        if (folder.Exists()) {
            found = true;
            break;
        }
        folder = folder.GetParent();
    }
    if (!found)
        folder = file::CFolderName(documentsFolder);
    // The name moves to the folder found: /data/gone/x.txt with only /data present starts in /data
    // with x.txt.
    return {folder.AsString(), folder.Combine(full.GetNameAndExtension())};
}

} // namespace mfcx
