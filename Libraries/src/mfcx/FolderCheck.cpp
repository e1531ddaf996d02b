#include <mfcx/FolderCheck.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileName.h>
#include <plat/Text.h>
#include <winx/ErrorText.h>

#include <cwctype>
#include <filesystem>
#include <system_error>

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

std::wstring TrimWhite(const std::wstring& text)
{
    size_t end = text.size();
    while (end > 0 && std::iswspace(wint_t(text[end - 1])))
        --end;
    size_t begin = 0;
    while (begin < end && std::iswspace(wint_t(text[begin])))
        ++begin;
    return text.substr(begin, end - begin);
}

// The path made absolute from the current folder, "." and ".." resolved by
// name; links are not followed.
std::wstring AbsolutePath(const std::wstring& text)
{
    std::filesystem::path path(text);
    if (path.is_relative()) {
        std::error_code ec;
        const std::filesystem::path current = std::filesystem::current_path(ec);
        if (!ec)
            path = current / path;
    }
    return path.lexically_normal().wstring();
}

// A folder below a removable-media mount point ("/media/<user>/<volume>/",
// "/run/media/<user>/<volume>/") whose volume folder is missing: the medium
// is not there.
bool IsOnMissingMedium(const std::wstring& path)
{
    for (const std::wstring prefix : {L"/media/", L"/run/media/"}) {
        if (path.rfind(prefix, 0) != 0)
            continue;
        const size_t user = path.find(L'/', prefix.size());
        if (user == std::wstring::npos)
            return false;
        const size_t volume = path.find(L'/', user + 1);
        const std::wstring volumeFolder = path.substr(0, volume);
        if (volumeFolder.size() <= user + 1)
            return false;
        std::error_code ec;
        return !std::filesystem::is_directory(std::filesystem::path(volumeFolder), ec);
    }
    return false;
}

} // namespace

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
    if (path.size() >= kFolderPathLimit)
        return TF(L"%1\nThis directory path is too long.\nUse a shorter name.", kTooLongLine);
    if (path.find_first_of(L"?*\n\t\r") != std::wstring::npos)
        return TF(L"%1\nThis directory path is not allowed.\nDo not use * or ? in directory names.", kNotAllowedLine);
    if (file::CFileName(path).Exists())
        return TF(L"%1\nThis path is a file, not a directory.\nPlease verify that the path is correct.", kIsFileLine);
    const file::CFolderName folder(path);
    if (folder.Exists())
        return {};
    if (IsOnMissingMedium(folder.AsString()))
        return TF(L"%1\nThe drive does not exist.\nPlease choose a directory on another drive.", kNoDriveLine);
    if (options.offerCreate != 1 || !options.interactive)
        return TF(L"%1\nThe directory does not exist.", kDoesNotExistLine);
    const std::wstring question = FillFolderMessage(
        TF(L"%1\nThe directory does not exist.\nDo you want to create it ?", kCreateQuestionLine), folder.AsString());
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
    if (created)
        *created = true;
    return {};
}

std::wstring ShortFolderError(const std::wstring& message)
{
    std::wstring out;
    for (size_t i = 0; i < message.size(); ++i) {
        if (message.compare(i, 2, L"%1") == 0) {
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

bool ShouldWarnOnLeaving(const SLeaveScene& s)
{
    return s.warnOnLeaving && s.targetExists && s.sameFrame && s.targetId != kCancelControlId &&
           s.targetId != kWizardBackId && !s.targetIsBrowseButton && s.continueModal && s.text != s.lastWarnedText;
}

} // namespace mfcx
