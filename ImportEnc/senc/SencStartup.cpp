/*
 * Makes the program's start-up decisions and does the SENC work that goes with them, leaving the
 * upgrade question and the progress display to callbacks. FindUnknownStartArgument takes the
 * options off the command line and lets ReadServerSwitches judge what is left. The folder
 * functions decide from a scene whether OK may be pressed, and create an empty SENC.
 * BuildMissingCellDirectory works under the SENC's lock: it settles the version, repairs
 * interrupted installs, then builds and saves the directory.
 */
#include "senc/SencStartup.h"

#include "senc/CellUpdater.h"
#include "senc/SencLog.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FolderOperations.h>
#include <qvx/CmdLine.h>
#include <qvx/ProgressMonitor.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/SencMetaData.h>
#include <winx/ErrorText.h>

#include <cwctype>

namespace s57ui {

namespace {

constexpr const wchar_t* kStartupUnit = L"ImportEnc.cpp";
constexpr const wchar_t* kFolderDlgUnit = L"SencFolderDlg.cpp";

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

const std::wstring& CreateHereText()
{
    // Translated once, the first time it is needed.
    static const std::wstring text =
        env::TranslateText(L"Press 'OK' to create an empty chart folder here", kFolderDlgUnit, 60);
    return text;
}

// Takes the current version first, whereas UpgradeQuestion takes the stored one first; both are
// int32_t, so a swapped call still compiles.
std::wstring VersionDetail(int32_t current, int32_t stored)
{
    return env::FormatNamedValue(L"nNewVersionNumber", env::IntToText(current)) + L" " +
           env::FormatNamedValue(L"nOldVersionNumber", env::IntToText(stored));
}

} // namespace

SServerSwitches ReadServerSwitches(const std::vector<std::wstring>& arguments)
{
    SServerSwitches switches;
    for (const std::wstring& argument : arguments) {
        if (argument.size() < 2 || (argument[0] != L'/' && argument[0] != L'-'))
            continue;
        std::wstring word = Lower(argument.substr(1));
        const std::wstring suffix = L"peruser";
        bool perUser = false;
        // "/RegisterPerUser" has 15 letters after the slash, loses 7 and becomes "register" with
        // perUser set. A bare "/PerUser" is not longer than the suffix, so it stays whole and
        // matches nothing.
        if (word.size() > suffix.size() && word.ends_with(suffix)) {
            perUser = true;
            word.resize(word.size() - suffix.size());
        }
        if (word == L"register" || word == L"regserver") {
            switches.registerServer = true;
            // The last register or unregister switch decides perUser: "/RegisterPerUser /Register"
            // ends with it false.
            switches.perUser = perUser;
        } else if (word == L"unregister" || word == L"unregserver") {
            switches.unregisterServer = true;
            switches.perUser = perUser;
        } else if (!perUser && (word == L"embedding" || word == L"automation")) {
            switches.embedding = true;
        }
    }
    return switches;
}

std::wstring FindUnknownStartArgument(const std::vector<std::wstring>& arguments)
{
    std::vector<std::wstring> tokens{L"ImportEnc"};
    tokens.insert(tokens.end(), arguments.begin(), arguments.end());
    // The options in the order the start takes them, each with its value.
    qvx::CCmdLine commandLine(std::move(tokens));
    // The values themselves are not used; the calls are made to take the options out of the token
    // list.
    std::wstring value;
    for (wchar_t letter : {L'm', L's', L'h'})
        commandLine.GetOption(value, letter);
    for (const std::wstring& left : commandLine.GetTokens()) {
        if (left == L"--version" || left == L"--help")
            continue;
        // Each leftover is read on its own, so a valid switch beside it cannot make an unknown one
        // pass.
        const SServerSwitches server = ReadServerSwitches({left});
        if (!server.registerServer && !server.unregisterServer && !server.embedding)
            return left;
    }
    return std::wstring();
}

SSencFolderStatus DecideSencFolderStatus(const SSencFolderScene& scene)
{
    if (!scene.folderExists) {
        // A path that is not on disk is offered for creation only if something was typed; with an
        // empty edit the control's message shows and OK stays off.
        if (!scene.typedText.empty() && scene.mayCreate)
            return {CreateHereText(), true};
        return {scene.controlMessage, false};
    }
    const s57::CSencFolderName senc{file::CFolderName(scene.folder)};
    if (!senc.IsSenc()) {
        if (scene.mayCreate)
            return {CreateHereText(), true};
        return {env::TranslateText(L"Not a valid folder", kFolderDlgUnit, 61), false};
    }
    // The metadata is read only once IsSenc has held. A read-only SENC still shows its
    // description; acceptReadOnly affects OK alone.
    const s57::CSencMetaData meta(senc.GetFolder());
    return {s57::DescribeSencType(meta), scene.acceptReadOnly || !meta.GetReadOnly()};
}

void CreateEmptySenc(const file::CFolderName& folder)
{
    env::CContextScope scope(L"Creating senc", folder.AsString(), kFolderDlgUnit, 120);
    const s57::CSencFolderName senc(folder);
    // Must come before the certificates folder is made, because Create refuses a folder that is
    // not empty.
    senc.Create();
    env::CContextScope certificates(L"Creating certificates", L"", kFolderDlgUnit, 124);
    file::CreateFolderPath(senc.GetCertificatesFolder());
    s57::WriteSchemeCertificates(senc.GetFolder());
}

void CheckStartupSenc(const s57::CSencFolderName& senc)
{
    if (!senc.IsSenc())
        throw env::CExceptionUser(L"Not a valid SENC", senc.GetFolder().AsString(), kStartupUnit, 218);
}

bool IsCellDirectoryMissing(const s57::CSencFolderName& senc)
{
    return !s57::GetSencDirectoryFileName(senc.GetFolder()).Exists();
}

std::wstring UpgradeQuestion(int32_t stored, int32_t current)
{
    // These two texts carry version numbers and are filled in before the joining below. In the
    // first, %1 is the stored version and %2 the current one; each text brings its own line feed.
    std::wstring first, third;
    FormatString2(first,
                  env::TranslateText(L"This SENC needs to be upgraded from version %1 to version %2 to use this "
                                     L"version of ImportEnc.exe.\n",
                                     kStartupUnit, 300),
                  env::IntToText(stored), env::IntToText(current));
    FormatString1(third,
                  env::TranslateText(L"If you upgrade this SENC, applications (such as Brisel) will need to support "
                                     L"a SENC version of %1 or greater in order to be able to use it.\n",
                                     kStartupUnit, 302),
                  env::IntToText(current));
    return first + env::TranslateText(L"To enable the upgrade, press Yes\n", kStartupUnit, 301) + third +
           env::TranslateText(L"You can find out the version of the SENC that each application supports by looking "
                              L"in the application's About Box.\n",
                              kStartupUnit, 303) +
           env::TranslateText(L"If you need to continue supporting older versions of applications that use this "
                              L"SENC, then you must use an older version of ImportEnc.exe to update the SENC.\n",
                              kStartupUnit, 304);
}

void BuildMissingCellDirectory(const s57::CSencFolderName& senc,
                               const std::function<qvx::CProgressMonitor&()>& showProgress,
                               const std::function<bool(int32_t stored, int32_t current)>& askUpgrade)
{
    env::CContextScope scope(L"Creating the cell directory", senc.GetFolder().AsString(), kStartupUnit, 240);
    // Held until the directory is saved, so no writer changes the cells
    // while it is built.
    s57::CSencLockFile lock(senc.GetMarkerFile().AsString(), true);
    // Read after the lock is taken, so that no other writer is changing the version compared
    // below.
    const s57::CSencMetaData meta(senc.GetFolder());
    qvx::CProgressMonitor& monitor = showProgress();
    // Opened before the version rule, so that the upgrade message sent to destinations 1 and 2
    // reaches this SENC's files.
    const CSencLog log(senc);

    const int32_t current = s57::GetCurrentSencVersion();
    const int32_t stored = meta.GetVersionNumber();
    // Equal versions, or metadata that wants no schema warning, pass without a question. With a
    // current version of 6, a stored 7 is refused and a stored 5 leads to askUpgrade.
    if (meta.ShouldShowSchemaWarning() && stored != current) {
        if (stored > current)
            throw env::CExceptionUser(
                env::TranslateText(L"This SENC requires a more recent version of ImportEnc", kStartupUnit, 260),
                VersionDetail(current, stored), kStartupUnit, 260);
        if (!askUpgrade(stored, current))
            throw env::CExceptionUser(
                env::TranslateText(L"Cannot upgrade SENC. Use an earlier version of ImportEnc", kStartupUnit, 270),
                VersionDetail(current, stored), kStartupUnit, 270);
        meta.SetVersionNumber(current);
        std::wstring text;
        // Here %1 is the current version and %2 the stored one, the reverse of UpgradeQuestion.
        FormatString2(text, env::TranslateText(L"SENC upgraded to version %1 from version %2", kStartupUnit, 265),
                      env::IntToText(current), env::IntToText(stored));
        monitor.Log(qvx::CLogger::CDestinationSet(0, 1, 2), text);
    }

    // The repair comes first because Create builds the directory from the cell folders, which a
    // killed install may have left half done.
    s57::RecoverInterruptedInstalls(senc.GetFolder(), {}, monitor);
    s57::CCellDirectory::Create(senc.GetFolder(), monitor)->Save();
    lock.Release();
}

} // namespace s57ui
