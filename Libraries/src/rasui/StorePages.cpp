/*
 * Works out what the store wizard pages say and which buttons they offer, without touching a
 * window. Each function wraps the folder path in a store name, asks whether it is a store and
 * reads the store's metadata for its read-only flag or version. The answers go back as plain state
 * structures with translated texts. Only StoreFolderNext changes anything on disk, by creating a
 * store after the user agrees; its questions and errors go through callbacks.
 */
#include <rasui/StorePages.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/VolumeInfo.h>
#include <ras/RencFolderName.h>
#include <ras/RencMetaData.h>
#include <winx/ErrorText.h>

namespace rasui {

namespace {

// The texts' lines in their units, as translators know them.
constexpr int kReadOnlyLine = 120;
constexpr int kUsedLine = 121;
constexpr int kPressNextUpdateLine = 122;
constexpr int kNotUsedLine = 123;
constexpr int kPressNextEnableLine = 124;
constexpr int kStartUsingLine = 140;
constexpr int kPressNextUpgradeLine = 100;
constexpr int kPressFinishLine = 101;
constexpr int kAboutToUpgradeLine = 102;
constexpr int kUpToDateAppsLine = 103;
constexpr int kAboutBoxLine = 104;
constexpr int kLaterVersionLine = 105;
constexpr int kNewerProgramLine = 106;

std::wstring T(const wchar_t* text, const std::wstring& unit, int line)
{
    return env::TranslateText(text, unit.c_str(), line);
}

ras::CRencFolderName Store(const std::wstring& folder)
{
    return ras::CRencFolderName(file::CFolderName(folder));
}

} // namespace

// An empty path or a folder that is not a store gives no warning; the metadata is read only after
// both tests pass.
bool StoreShowsSchemaWarning(const std::wstring& storeFolder)
{
    if (storeFolder.empty())
        return false;
    const ras::CRencFolderName store = Store(storeFolder);
    if (!store.IsRenc())
        return false;
    return ras::CRencMetaData(store.GetMetaDataFile().AsString()).ShouldShowSchemaWarning();
}

// There are three outcomes: a read-only store gets a verdict alone, a writable store gets a
// verdict and an update prompt, and any other folder gets a verdict and an offer to enable it. The
// last two enable Next.
SStoreFolderState DescribeStoreFolder(const std::wstring& folder, const SStorePageTexts& texts)
{
    SStoreFolderState state;
    state.volumeLine = file::CVolumeInfo(folder).GetDescription();
    const ras::CRencFolderName store = Store(folder);
    // The volume is described for an empty path too, but an empty path never counts as a store, so
    // it takes the "not currently used" branch.
    state.isStore = !folder.empty() && store.IsRenc();
    if (state.isStore) {
        state.readOnly = ras::CRencMetaData(store.GetMetaDataFile().AsString()).GetReadOnly();
        if (state.readOnly) {
            state.verdictLine = T(L"This folder contains read-only Raster Charts and cannot be updated",
                                  texts.findRencUnit, kReadOnlyLine);
        } else {
            state.verdictLine = T(L"This folder is used for Raster Charts", texts.findRencUnit, kUsedLine);
            state.promptLine =
                T(L"Press Next to update the charts in this folder", texts.findRencUnit, kPressNextUpdateLine);
            state.nextEnabled = true;
        }
    } else {
        state.verdictLine = T(L"This folder is not currently used for Raster Charts", texts.findRencUnit, kNotUsedLine);
        state.promptLine =
            T(L"Press Next to enable it as a Raster Chart Folder", texts.findRencUnit, kPressNextEnableLine);
        state.nextEnabled = true;
    }
    // Joins both texts for pages that show them in one control. A read-only store has no prompt,
    // so the blank line between them is left out.
    state.stateText = state.promptLine.empty() ? state.verdictLine : state.verdictLine + L"\n\n" + state.promptLine;
    return state;
}

// Returns true only if the folder is a writable store at the end, whether it was one before or has
// just been created.
bool StoreFolderNext(const std::wstring& folder, const SStorePageTexts& texts, const SStoreFolderNextHost& host)
{
    const ras::CRencFolderName store = Store(folder);
    if (!store.IsRenc()) {
        const std::wstring question =
            folder + L"\n\n" +
            T(L"Do you want to start using this folder for Raster Charts?", texts.findRencUnit, kStartUsingLine);
        // A host without askYesNo counts as a "no", so nothing is created.
        if (host.askYesNo && host.askYesNo(question)) {
            try {
                store.Create();
            } catch (const env::CExceptionBase&) {
                // Called inside the handler, so the callback can rethrow the current exception to
                // get at its details.
                if (host.showError)
                    host.showError();
            }
        }
    }
    // The folder is asked again instead of trusting the steps above: a refusal and a failed
    // creation both end here with false.
    if (!store.IsRenc())
        return false;
    return !ras::CRencMetaData(store.GetMetaDataFile().AsString()).GetReadOnly();
}

// Unlike StoreFolderNext, this neither asks nor creates.
bool IsWritableStore(const std::wstring& folder)
{
    if (folder.empty())
        return false;
    const ras::CRencFolderName store = Store(folder);
    return store.IsRenc() && !ras::CRencMetaData(store.GetMetaDataFile().AsString()).GetReadOnly();
}

// Compares the store's version with the one this software supports. For example, store 3 with
// software 5 announces an upgrade from 3 to 5 and offers Next, while store 7 with software 5
// offers Finish and asks for a newer program. Equal versions offer Next and leave all three lines
// as constructed.
SUpgradeState DescribeUpgrade(const std::wstring& storeFolder, bool findRencExists, const SStorePageTexts& texts)
{
    SUpgradeState state;
    const ras::CRencFolderName store = Store(storeFolder);
    state.storeVersion = ras::CRencMetaData(store.GetMetaDataFile().AsString()).GetVersionNumber();
    state.softwareVersion = ras::CRencMetaData::GetCurrentVersion();
    const bool newer = state.storeVersion > state.softwareVersion;
    state.back = findRencExists;
    // Finish and Next exclude each other: a store newer than the software cannot go on to the
    // upgrade.
    state.finish = newer;
    state.next = !newer;
    state.bottomLine = newer ? T(L"Press 'Finish' to close the wizard", texts.upgradeUnit, kPressFinishLine)
                             : T(L"Press 'Next' to continue with the upgrade", texts.upgradeUnit, kPressNextUpgradeLine);
    const std::wstring store_ = std::to_wstring(state.storeVersion), ours = std::to_wstring(state.softwareVersion);
    if (state.storeVersion < state.softwareVersion) {
        // Fills %1 with the store's version and %2 with the software's. A caller's own text must
        // keep the placeholders in that order.
        FormatString2(state.lines[0],
                      T(texts.aboutToUpgrade
                            ? texts.aboutToUpgrade
                            : L"About to upgrade this Raster Chart folder from version %1 to version %2.",
                        texts.upgradeUnit, kAboutToUpgradeLine),
                      store_, ours);
        state.lines[1] = T(L"You will need to use correspondingly up to date versions of Quarvane chart applications "
                           L"such as Brisel.",
                           texts.upgradeUnit, kUpToDateAppsLine);
        state.lines[2] = T(L"The supported Raster chart folder version number is in the application's About Box.",
                           texts.upgradeUnit, kAboutBoxLine);
    } else if (newer) {
        // Here %2 is the program's name, not a version. The second line stays unset, which leaves
        // a gap before the advice in the third.
        FormatString2(state.lines[0],
                      T(L"This Raster chart folder (version %1) has been created using a later version of %2.",
                        texts.upgradeUnit, kLaterVersionLine),
                      store_, texts.programName);
        FormatString1(state.lines[2],
                      T(L"You must use a newer version of %1 to update charts.", texts.upgradeUnit, kNewerProgramLine),
                      texts.programName);
    }
    return state;
}

} // namespace rasui
