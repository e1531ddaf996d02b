/*
 * Checks a typed folder path and creates the folder if the user agrees. CheckFolder returns an
 * empty text when the folder exists or was made, otherwise a message in which %1 may still stand
 * for the path. FillFolderMessage puts the folder in, while ShortFolderError removes the insert
 * for a shorter text. ShouldWarnOnLeaving decides from the focus change whether a warning is due.
 */
#include <mfcx/FolderCheck.h>

#include "PathText.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileName.h>
#include <plat/Text.h>
#include <winx/ErrorText.h>

namespace mfcx {

namespace {

constexpr const wchar_t* kFolderCtrlUnit = L"FolderNameCtrl.cpp";
constexpr int kRequiredLine = 412;
constexpr int kTooLongLine = 430;
constexpr int kNotAllowedLine = 436;
constexpr int kIsFileLine = 442;
constexpr int kCreateQuestionLine = 470;
constexpr int kCreateFailedLine = 478;
constexpr int kNotFoundLine = 484;
constexpr int kDoesNotExistLine = 490;
constexpr int kNoDriveLine = 496;

std::wstring TF(const wchar_t* text, int line)
{
    return env::TranslateText(text, kFolderCtrlUnit, line);
}

} // namespace

using pathtext::AbsolutePath;
using pathtext::IsOnMissingMedium;
using pathtext::TrimWhite;

std::wstring CheckFolder(const std::wstring& typed, const SFolderCheckOptions& options, bool* created)
{
    if (created)
        *created = false;
    const std::wstring text = TrimWhite(typed);
    if (text.empty())
        return options.emptyAllowed ? std::wstring()
                                    : TF(L"No directory has been specified\nA directory path is required.",
                                         kRequiredLine);
    const std::wstring path = AbsolutePath(text);
    // Measured on the absolute path; a path of exactly kFolderPathLimit characters is already too
    // long.
    if (path.size() >= kFolderPathLimit)
        return TF(L"%1\nThis directory path is too long.\nUse a shorter name.", kTooLongLine);
    if (path.find_first_of(L"?*\n\t\r") != std::wstring::npos)
        return TF(L"%1\nThis directory path is not allowed.\nDo not use * or ? in directory names.", kNotAllowedLine);
    if (file::CFileName(path).Exists())
        return TF(L"%1\nThis path is a file, not a directory.\nPlease verify that the path is correct.", kIsFileLine);
    const file::CFolderName folder(path);
    if (folder.Exists())
        return {};
    // Comes before the offer to create, so the user is not asked about a folder on a missing
    // medium.
    if (IsOnMissingMedium(folder.AsString()))
        return TF(L"%1\nThe drive does not exist.\nPlease choose a directory on another drive.", kNoDriveLine);
    // Only the value 1 offers creation; any other setting reports the missing folder.
    if (options.offerCreate != 1 || !options.interactive)
        return TF(L"%1\nThe directory does not exist.", kDoesNotExistLine);
    // Filled now because it is shown during the check; the returned messages are left for the
    // caller to fill.
    const std::wstring question = FillFolderMessage(
        TF(L"%1\nThe directory does not exist.\nDo you want to create it ?", kCreateQuestionLine), folder.AsString());
    // A missing callback counts as no.
    if (!options.askYesNo || !options.askYesNo(question))
        return TF(L"%1\nDirectory not found.\nPlease verify that the path is correct.", kNotFoundLine);
    try {
        if (options.createFolder)
            options.createFolder(folder.AsString());
        else
            folder.Create();
    } catch (const env::CExceptionBase&) {
        env::TakeContextTrail(env::ThreadContextTrail());
        return TF(L"%1\nFailed to create directory.", kCreateFailedLine);
    } catch (const std::exception&) {
        env::TakeContextTrail(env::ThreadContextTrail());
        return TF(L"%1\nFailed to create directory.", kCreateFailedLine);
    }
    // Reached only when creation threw nothing. A folder that existed before returns earlier and
    // leaves this false.
    if (created)
        *created = true;
    return {};
}

// Turns "%1\nThe directory does not exist." into "The directory does not exist." by dropping
// inserts and then outer line breaks; breaks between sentences stay.
std::wstring ShortFolderError(const std::wstring& message)
{
    std::wstring out;
    for (size_t i = 0; i < message.size(); ++i) {
        // Only a percent sign followed by 1 to 9 is dropped. One at the very end is copied, as the
        // length test keeps the look ahead inside the text.
        if (message[i] == L'%' && i + 1 < message.size() && message[i + 1] >= L'1' && message[i + 1] <= L'9') {
            ++i;
            continue;
        }
        out += message[i];
    }
    const size_t begin = out.find_first_not_of(L"\r\n");
    if (begin == std::wstring::npos)
        return {};
    const size_t end = out.find_last_not_of(L"\r\n");
    return out.substr(begin, end - begin + 1);
}

std::wstring FillFolderMessage(const std::wstring& message, const std::wstring& folder)
{
    std::wstring out;
    FormatString1(out, message, folder);
    return out;
}

// No warning when focus goes to Cancel, wizard Back or the browse button, or leaves the frame. A
// text equal to lastWarnedText does not warn again, so the caller has to record it after warning.
bool ShouldWarnOnLeaving(const SLeaveScene& s)
{
    return s.warnOnLeaving && s.targetExists && s.sameFrame && s.targetId != kCancelControlId &&
           s.targetId != kWizardBackId && !s.targetIsBrowseButton && s.continueModal && s.text != s.lastWarnedText;
}

} // namespace mfcx
