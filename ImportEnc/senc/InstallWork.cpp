/*
 * Installs exchange sets and single cell files without a wizard. For a set, MapTransmittal finds
 * out what the path holds and builds the cell map, and InstallCellMap starts an import on that
 * map, which goes on after the call returns. InstallCellFile bypasses the map and the import and
 * does its work on the calling thread before it returns. Neither route takes the SENC lock here;
 * the import expects its caller to hold it.
 */
#include "senc/InstallWork.h"

#include "senc/CellUpdater.h"
#include "senc/ExchangeSetSource.h"
#include "senc/InstallHelpers.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <qvx/lexical_cast.h>

#include <plat/Text.h>

#include <system_error>

namespace fs = std::filesystem;

namespace s57 {

namespace {

const wchar_t* const kInstallWorkUnit = L"InstallWork.cpp";

} // namespace

// Tries the path as one set, then as a folder with sets below it, then as a zip file; the first
// match decides both the kind and the authentication.
STransmittal FindTransmittal(const fs::path& path, const file::CFolderName& sencFolder)
{
    STransmittal found;
    const CExchangeSetSource single(path);
    if (single.GetKind() != CExchangeSetSource::kNone) {
        found.kind = ETransmittalKind::kSingleSet;
        found.authentication = s63::CAuthenticationSettings(single.IsS63(), single.IsUpdateMedia(), sencFolder);
        return found;
    }
    // With an error code the two file tests answer false for a missing or unreadable path instead
    // of throwing.
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        const CExchangeSetVolumes volumes(path);
        // One set in a subfolder is enough for kSeveralSets, whereas DescribeFolder gives a text
        // only from two sets on.
        if (volumes.Count() > 0) {
            found.kind = ETransmittalKind::kSeveralSets;
            found.authentication =
                s63::CAuthenticationSettings(volumes.AnyS63(), volumes.AnyUpdateMedia(), sencFolder);
            return found;
        }
    }
    if (fs::is_regular_file(path, ec)) {
        CZippedExchangeSetSource zipped(path);
        if (zipped.IsValid()) {
            found.kind = ETransmittalKind::kZippedSet;
            found.authentication = s63::CAuthenticationSettings(zipped.GetSource().IsS63(),
                                                                zipped.GetSource().IsUpdateMedia(), sencFolder);
        }
    }
    // With no match the result goes back as it was constructed; MapTransmittal turns the kind
    // kNone into an exception.
    return found;
}

std::shared_ptr<const CCellMap> MapTransmittal(const fs::path& path, const file::CFolderName& sencFolder,
                                               const std::set<std::wstring>& selection, qvx::CProgressMonitor& monitor,
                                               const CCellUpdateLogAndCheckSettings& settings)
{
    const STransmittal transmittal = FindTransmittal(path, sencFolder);
    if (transmittal.kind == ETransmittalKind::kNone)
        throw env::CExceptionUser(L"No transmittal found", install::TextOf(path), kInstallWorkUnit, 60);
    return std::make_shared<const CCellMap>(path, transmittal.authentication, selection, monitor, settings);
}

std::unique_ptr<CImportExchangeSet> InstallCellMap(std::shared_ptr<const CCellMap> cellMap,
                                                   const file::CFolderName& sencFolder, double tolerance,
                                                   const CCellUpdateLogAndCheckSettings& settings,
                                                   qvx::CProgressMonitor& monitor,
                                                   CImportExchangeSet::Completion completion, unsigned maxRunners)
{
    auto import = std::make_unique<CImportExchangeSet>(std::move(cellMap), sencFolder, 1, monitor);
    import->SetSettings(settings);
    import->SetLineSimplificationTolerance(tolerance);
    // Zero keeps the import's own limit, the number of processors. It has to be tested here
    // because SetMaxRunners would turn 0 into 1.
    if (maxRunners)
        import->SetMaxRunners(maxRunners);
    const env::CContextScope context(L"Installing transmittal", L"", kInstallWorkUnit, 80);
    import->Run(std::move(completion), nullptr);
    // For a map without cells the completion has already run by now. Otherwise the caller must
    // keep the returned object and pump this thread's messages until it does, since destroying the
    // import cancels its runners.
    return import;
}

SCellFileName ReadCellFileName(const fs::path& path)
{
    SCellFileName name;
    // Upper case comes before the check, so a file name in lower case is judged and stored in its
    // upper-case form.
    name.cellName = plat::text::ToUpper(install::TextOf(path.stem()));
    if (!IsValidCellName(name.cellName))
        throw env::CExceptionUser(L"Invalid cell name", name.cellName, kInstallWorkUnit, 92);
    const std::wstring extension = install::TextOf(path.extension());
    // The four characters include the dot: ".003" gives update 3, and ".abc" throws below. An
    // extension of another length is not read, and fileUpdate keeps its initial value.
    if (extension.size() == 4) {
        const std::wstring digits = extension.substr(1);
        // Update files are numbered in decimal: a text the general number
        // reading would take in another base (".0x1") is no update number.
        for (const wchar_t c : digits)
            if (c < L'0' || c > L'9')
                throw env::CExceptionUser(L"Invalid string to number conversion",
                                          digits + L" cannot be converted to unsigned short", kInstallWorkUnit, 101);
        // Three decimal digits make at most 999, so the value fits an unsigned short.
        name.fileUpdate = qvx::lexical_cast<unsigned short>(digits);
    }
    return name;
}

std::array<uint8_t, 4> InstallCellFile(const file::CFolderName& sencFolder, const fs::path& path, double tolerance,
                                       const CCellUpdateLogAndCheckSettings& settings, qvx::CProgressMonitor& monitor)
{
    // Read before the SENC is touched, so an invalid name or update number throws with nothing
    // changed.
    const SCellFileName name = ReadCellFileName(path);
    const uint16_t productAndUsage = ProductAndUsageOfCellFile(name.cellName, path, false);
    SUpdateRequest request;
    request.fileUpdate = name.fileUpdate;
    request.file = path;
    request.folder = path.parent_path();
    // Blank crcText: the file comes without a catalogue, so nothing to check.

    const env::CContextScope context(L"Installing cell", install::TextOf(path), kInstallWorkUnit, 119);
    monitor.AddOperations(3);
    // The file changes the SENC outside the import, so it puts right what a
    // killed install left itself.
    RecoverInterruptedInstalls(sencFolder, {}, monitor);
    // Must follow the recovery, so that the cell is loaded from folders already put right.
    const auto updater =
        CCellUpdater::LoadCell(sencFolder, SCellIdentifier(name.cellName, productAndUsage), monitor, settings, tolerance);
    updater->ApplyUpdates(request);
    // Starts at zero, so an entry that PersistCell does not set reads as 0.
    std::array<uint8_t, 4> outcome{0, 0, 0, 0};
    // PersistCell takes a cancel flag; this one is local and const, so nothing can raise it while
    // the cell is being written.
    const std::atomic<uint8_t> cancel{0};
    updater->PersistCell(outcome.data(), cancel);
    return outcome;
}

} // namespace s57
