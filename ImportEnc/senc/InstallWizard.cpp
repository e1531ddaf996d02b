/*
 * Describes a chosen folder or zip file in one line, condenses the path controls' reports into a
 * source kind from 0 to 3, and runs the install for that kind. OnReport takes scan results in the
 * form the Describe functions return, where an empty text means that no set was found. Start
 * switches on SourceKind's number and keeps the lock, the run log and the import in members,
 * because cells may still be installing when it returns. Finish has to follow every completion, a
 * failed one too, since it releases the lock and the log.
 */
#include "senc/InstallWizard.h"

#include "senc/CellMap.h"
#include "senc/ExchangeSetSource.h"

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <file/VolumeDevice.h>
#include <qvx/ProfilePrivate.h>
#include <qvx/ProgressMonitor.h>
#include <s57/store/SencMetaData.h>
#include <s63/S63Permit.h>

#include <plat/Text.h>

#include <set>

namespace s57ui {

namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kBeginUnit = L"ImportEnc_WizPage_Begin.cpp";
constexpr const wchar_t* kInstallUnit = L"ImportEnc_WizPage_Install.cpp";
// Read and Write find the stored values by this section and these keys, so renaming one loses the
// choice a user has already saved.
constexpr const wchar_t* kSettingsSection = L"Install settings";
constexpr const wchar_t* kPauseOnError = L"Pause on error";
constexpr const wchar_t* kEjectAfterUse = L"Eject CD after use";

// Goes through UTF-8 bytes instead of the path's own wide conversion, which depends on the C
// locale and can throw for names beyond ASCII.
fs::path PathOf(const std::wstring& text)
{
    return fs::path(plat::text::ToUtf8(text));
}

bool Holds(const std::wstring& text, const wchar_t* word)
{
    return text.find(word) != std::wstring::npos;
}

} // namespace

std::wstring DescribeExchangeSetChoice(const std::wstring& producer, const std::wstring& kind, bool multiple,
                                       bool commercial)
{
    std::wstring text;
    // The blanks around the second text are part of it, so a translation must keep them. Producer
    // P and kind K with both flags set give "Multiple Exchange Sets from P K (Commercial)".
    if (multiple)
        text = env::TranslateText(L"Multiple", kBeginUnit, 300) +
               env::TranslateText(L" Exchange Sets from ", kBeginUnit, 301);
    text += producer + L" " + kind;
    if (commercial)
        text += L" (" + env::TranslateText(L"Commercial", kBeginUnit, 302) + L")";
    return text;
}

std::wstring DescribeFolder(const file::CFolderName& folder, const std::atomic<bool>& stop)
{
    // The source classes take no stop flag, so it can only be tested between their constructions;
    // a search already begun runs to its end.
    if (stop)
        return std::wstring();
    const fs::path path = PathOf(folder.GetWithoutBackslash());
    s57::CExchangeSetSource source(path);
    // The folder itself is tried first: if it is a set, the folders below it are not searched.
    if (source.GetKind() != s57::CExchangeSetSource::kNone)
        return DescribeExchangeSetChoice(source.GetProducerText(), source.GetKindText(), false, source.IsS63());
    if (stop)
        return std::wstring();
    const s57::CExchangeSetVolumes volumes(path);
    // A single set below the folder gives an empty text, the same answer as none at all.
    if (volumes.Count() < 2)
        return std::wstring();
    // The first set speaks for all of them: producer, kind and the commercial mark are taken from
    // it, and the others are not opened here.
    s57::CExchangeSetSource first(volumes.First());
    return DescribeExchangeSetChoice(first.GetProducerText(), first.GetKindText(), true, first.IsS63());
}

std::wstring DescribeZip(const file::CFileName& file, const std::atomic<bool>& stop)
{
    if (stop)
        return std::wstring();
    s57::CZippedExchangeSetSource zip(PathOf(file.AsString()));
    // Validity is tested before GetSource is called, and stop once more because opening the
    // archive may have taken a while.
    if (stop || !zip.IsValid())
        return std::wstring();
    s57::CExchangeSetSource& source = zip.GetSource();
    return DescribeExchangeSetChoice(source.GetProducerText(), source.GetKindText(), false, source.IsS63());
}

// ---------------------------------------------------------------------------

void CBeginChoice::OnReport(bool zip, int kind, const std::wstring* text, bool fieldEmpty)
{
    SPathState& state = zip ? m_zip : m_folder;
    // Comes before the switch, so with an empty field neither the kind nor the text of a late
    // report counts, and the flags of an earlier path go as well.
    if (fieldEmpty) {
        state = SPathState();
        return;
    }
    switch (kind) {
    case kNote:
        // Only usable is withdrawn here. The multiple flag keeps its earlier value, which
        // SourceKind does not look at while usable is false.
        state.usable = false;
        state.volumeLine = text ? *text : std::wstring();
        state.descriptionLine.clear();
        break;
    case kScanStarted:
        // A valid path: the note on an earlier one ("File not found.") goes;
        // a folder's scan reports its own volume line.
        state.usable = false;
        state.volumeLine.clear();
        state.descriptionLine = env::TranslateText(L"Scanning...", kBeginUnit, 320);
        break;
    case kScanPath:
        state.volumeLine = text ? *text : std::wstring();
        break;
    case kScanResult:
        // A null text and an empty one both mean that the scan found nothing.
        if (!text || text->empty()) {
            state.usable = false;
            state.descriptionLine =
                zip ? env::TranslateText(L"Not a Zip Archive containing an Exchange Set", kBeginUnit, 331)
                    : env::TranslateText(L"Not an Exchange Set", kBeginUnit, 330);
        } else {
            state.usable = true;
            state.commercial = Holds(*text, L"Commercial");
            if (!zip)
                state.multiple = Holds(*text, L"Multiple");
            state.descriptionLine = *text;
        }
        break;
    default:
        break;
    }
}

std::wstring CBeginChoice::Instruction(const std::wstring& sheetInstruction) const
{
    if (NextEnabled())
        return sheetInstruction;
    return m_zipChosen ? env::TranslateText(L"Select a Compressed Exchange Set", kBeginUnit, 350)
                       : env::TranslateText(L"Select an Exchange Set", kBeginUnit, 352);
}

// The number is what Start switches on. With the folder chosen, a usable path holding several sets
// gives 1; with the zip chosen, the folder's state does not matter. A 3 ends in Start's default
// case, which throws.
int CBeginChoice::SourceKind() const
{
    if (m_zipChosen)
        return m_zip.usable ? 2 : 3;
    if (!m_folder.usable)
        return 3;
    return m_folder.multiple ? 1 : 0;
}

// ---------------------------------------------------------------------------

SInstallSettings SInstallSettings::Read()
{
    qvx::CProfilePrivate profile(kSettingsSection);
    SInstallSettings settings;
    settings.pauseOnError = profile.GetBool(kPauseOnError, false, true);
    settings.ejectAfterUse = profile.GetBool(kEjectAfterUse, true, true);
    return settings;
}

void SInstallSettings::Write() const
{
    qvx::CProfilePrivate profile(kSettingsSection);
    profile.SetBool(kPauseOnError, pauseOnError);
    profile.SetBool(kEjectAfterUse, ejectAfterUse);
}

// ---------------------------------------------------------------------------

CExchangeSetInstall::~CExchangeSetInstall() = default;

void CExchangeSetInstall::Start(const file::CFolderName& sencFolder, int sourceKind, const fs::path& source,
                                bool pauseOnError, std::function<void(int result)> finished)
{
    m_running = true;
    // Dropping an earlier import cancels and joins any runners it still has, and GetImport returns
    // null until the new import is created.
    m_import.reset();
    try {
        env::Guarded(kInstallUnit, 200, [&] {
            const env::CContextScope scope(L"Installing exchange set", L"", kInstallUnit, 202);
            m_monitor.SetAskOnProblem(pauseOnError);
            const s57::CSencFolderName senc(sencFolder);
            // Lock and log are members, not locals, because the runners work on after Start has
            // returned. The lock is taken before the log is opened and the SENC is checked.
            m_lock = std::make_shared<s57::CSencLockFile>(senc.GetMarkerFile().AsString(), true);
            m_log = std::make_shared<CSencLog>(sencFolder);
            s57::CanBeModified(sencFolder, m_monitor);
            s63::CAuthenticationSettings authentication;
            switch (sourceKind) {
            case 0: {
                // The set object only supplies the two flags the authentication needs and ends
                // with this case; the cell map is given the path itself.
                const s57::CExchangeSetSource set(source);
                authentication = s63::CAuthenticationSettings(set.IsS63(), set.IsUpdateMedia(), sencFolder);
                break;
            }
            case 1: {
                const s57::CExchangeSetVolumes volumes(source);
                // One protected set is enough: if one of three sets is S63, the whole run is
                // authenticated as S63.
                authentication =
                    s63::CAuthenticationSettings(volumes.AnyS63(), volumes.AnyUpdateMedia(), sencFolder);
                break;
            }
            case 2: {
                s57::CZippedExchangeSetSource zip(source);
                authentication = s63::CAuthenticationSettings(zip.GetSource().IsS63(),
                                                              zip.GetSource().IsUpdateMedia(), sencFolder);
                break;
            }
            default:
                throw env::CExceptionUser(L"No exchange set chosen", L"", kInstallUnit, 230);
            }
            const auto settings = s57::CCellUpdateLogAndCheckSettings::FromProfile();
            auto map = std::make_shared<const s57::CCellMap>(source, authentication, std::set<std::wstring>{},
                                                             m_monitor, settings);
            m_import = std::make_shared<s57::CImportExchangeSet>(map, sencFolder, 1, m_monitor);
            m_import->SetSettings(settings);
            // The import keeps its own edge tolerance, as the update
            // wizard's does: a cell installed from a window has one
            // geometry, whichever wizard installed it.
            if (m_maxRunners)
                m_import->SetMaxRunners(m_maxRunners);
            // The completion is copied, not moved, so the handler below can still call it if Run
            // throws. The empty message function loses nothing from the log, as the import sends
            // each text to the monitor first. With no cells in the map, the completion runs inside
            // this call.
            m_import->Run(finished, [](const std::wstring&) {});
        });
    } catch (const env::CExceptionBase& e) {
        // No further operation of the run follows.
        m_monitor.HandleException(e, false);
        // Runs before Start returns, so the caller must be ready for it by then. The lock, the log
        // and the running flag stay as they are until Finish.
        if (finished)
            finished(0);
    }
}

void CExchangeSetInstall::Finish(int /*result*/, bool eject, const fs::path& source)
{
    // A finished run ends its bars, whatever became of its cells.
    m_monitor.CompleteAll();
    m_ejected = false;
    if (eject && !source.empty()) {
        // Only an optical disc is ever opened; another drive is left alone.
        const fs::path folder = fs::is_directory(source) ? source : source.parent_path();
        CRemovableDrive drive(file::CFolderName(plat::text::FromUtf8(folder.string())));
        m_ejected = drive.Eject();
    }
    // The import is kept, so its counts can still be read through GetImport until the next Start.
    m_running = false;
    m_lock.reset();
    m_log.reset();
}

} // namespace s57ui
