#include "senc/CellUpdater.h"

#include "senc/InstallHelpers.h"
#include "senc/UpdaterSideStep.h"

#include <file/CaseBlindName.h>
#include <file/FolderListing.h>
#include <s57/records/BaseFileUpdater.h>
#include <s57/records/ByteSink.h>
#include <s57/records/DataRecord.h>
#include <s57/records/DataSetGeneralInformationRecord.h>
#include <s57/build/EdgeToleranceRetry.h>
#include <s57/catalogue/ProductAndUsage.h>
#include <s57/store/SencFolderName.h>
#include <s57/model/Vector_Areas.h>

#include <qvx/Logger.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileMapping.h>
#include <file/WorkingFolder.h>
#include <iso8211/DataDescriptiveRecord.h>
#include <iso8211/DataRecord.h>
#include <qvx/ProgressMonitor.h>

#include <plat/File.h>
#include <plat/Text.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace s57 {

namespace fs = std::filesystem;

namespace {

const wchar_t* const kCellUpdaterUnit = L"CellUpdater";

std::mutex& CellBuilderMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<CCellBuilder>& CellBuilderSlot()
{
    static std::shared_ptr<CCellBuilder> builder;
    return builder;
}

// Keeps what is logged on a side step, for the calling thread to log.
class CUpdaterHeldLog : public qvx::CLogger {
public:
    CUpdaterHeldLog() : CLogger(SNoDestinations{}) {}
    void OnLog(CDestinationSet destinations, const std::wstring& text) override
    {
        m_lines.emplace_back(destinations, text);
    }
    std::vector<std::pair<CDestinationSet, std::wstring>> m_lines;
};

// The working entry of a cell whose install is not committed yet.
const wchar_t* const kUpdaterStagedEntryExtension = L".entry.new";

std::atomic<uint64_t> g_updaterInstallSteps{0};

std::mutex& InstallStepHookMutex()
{
    static std::mutex m;
    return m;
}

std::function<void(uint64_t)>& InstallStepHookSlot()
{
    static std::function<void(uint64_t)> hook;
    return hook;
}

// Counts a step of an install that changes a file on the disk; the tests'
// hook sees it before it is taken.
void TakeInstallStep()
{
    const uint64_t step = ++g_updaterInstallSteps;
    std::function<void(uint64_t)> hook;
    {
        std::lock_guard<std::mutex> lock(InstallStepHookMutex());
        hook = InstallStepHookSlot();
    }
    if (hook)
        hook(step);
}

file::CFileName UpdaterFileNameOf(const fs::path& path)
{
    return file::CFileName(plat::text::FromUtf8(path.string()));
}

file::CFolderName UpdaterFolderNameOf(const fs::path& path)
{
    return file::CFolderName(plat::text::FromUtf8(path.string()));
}

// The DSID values that decide what a file is.
struct SUpdaterDsid {
    uint8_t expp = 0;
    uint32_t edtn = 0;
    uint32_t updn = 0;
    pvc::CDateTime isdt;
    // The product as the cell files' reading takes it (PRSP, an AML
    // product from PSDN) and INTU; 0 when missing.
    uint8_t product = 0;
    uint8_t usage = 0;
};

SUpdaterDsid ReadUpdaterDsid(const uint8_t* bytes, size_t size, const std::wstring& fileName)
{
    iso8211::CDataDescriptiveRecord ddr(bytes, size);
    uint32_t ddrLength = 0;
    if (!ddr.CreateDataDescriptions() || !ddr.GetRecordLength(ddrLength) || ddrLength >= size)
        throw env::CExceptionUser(L"Not an S-57 file", fileName, kCellUpdaterUnit, 80);
    const CDataSetGeneralInformationRecord dsid(bytes + ddrLength, size - ddrLength, ddr);
    SUpdaterDsid values;
    if (dsid.GetExchangePurpose(values.expp) != iso8211::kStatusValid ||
        dsid.GetEditionNumber(values.edtn) != iso8211::kStatusValid ||
        dsid.GetUpdateNumber(values.updn) != iso8211::kStatusValid)
        throw env::CExceptionUser(L"Failed to read the data set identification of the file", fileName,
                                  kCellUpdaterUnit, 87);
    dsid.GetIssueDate(values.isdt);
    if (dsid.GetProductSpecification(values.product) == iso8211::kStatusValid && values.product == PD_AMLV3_GEN) {
        std::wstring psdn;
        if (dsid.GetSubfieldText(psdn, "DSID", 0, "PSDN", 0) == iso8211::kStatusValid)
            values.product = AmlProductFromPsdn(psdn);
    }
    dsid.GetIntendedUsage(values.usage);
    return values;
}

// What a new base's DSID says against where the cell is stored, for the
// user at import: a band the chart display never draws (a survey file of
// another product, stored under its product), and a cell stored under the
// usage and product of its name whose DSID gives others. Where the cell is
// stored does not change.
void TellStoredBandAgainstDsid(qvx::CLogger& log, const SCellIdentifier& id, const SUpdaterDsid& dsid)
{
    const SProductAndUsage stored = SProductAndUsage::FromValue(id.productAndUsage);
    const std::vector<SProductAndUsage>& drawn = GetProductUsageTable().AllBands();
    if (std::find(drawn.begin(), drawn.end(), stored) == drawn.end()) {
        log.Log(0, install::FormatText(L"%ls will not be drawn: its DSID gives product %d and intended usage %d, "
                                       L"which the chart display does not draw as an ENC; it is stored all the same",
                                       id.name.c_str(), int(dsid.product), int(dsid.usage)));
        return;
    }
    const bool byName = stored.product == PD_ENC && stored.usage == UsageFromCellName(id.name);
    if (!byName)
        return;
    if (dsid.usage != 0 && dsid.usage != stored.usage)
        log.Log(0, install::FormatText(L"%ls: the intended usage of its name (%d) and of its DSID (%d) disagree; it "
                                       L"is stored and drawn under usage %d, as its name says",
                                       id.name.c_str(), int(stored.usage), int(dsid.usage), int(stored.usage)));
    if (dsid.product != 0 && dsid.product != PD_ENC)
        log.Log(0, install::FormatText(L"%ls: its DSID gives product %d, not ENC; it is stored and drawn as an ENC, as "
                                       L"its name says",
                                       id.name.c_str(), int(dsid.product)));
}

std::vector<uint8_t> ReadUpdaterFile(const fs::path& path)
{
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec))
        throw env::CExceptionUser(L"Could not find the update file in the transmittal", install::TextOf(path),
                                  kCellUpdaterUnit, 96);
    try {
        plat::fs::CFile f(path.string(), plat::fs::Access::Read, plat::fs::Share::DenyWrite);
        std::vector<uint8_t> bytes(static_cast<size_t>(f.Size()));
        size_t done = 0;
        while (done < bytes.size()) {
            const size_t n = f.Read(bytes.data() + done, bytes.size() - done);
            if (n == 0)
                break;
            done += n;
        }
        bytes.resize(done);
        return bytes;
    } catch (const plat::fs::CFileError&) {
        throw env::CExceptionUser(L"Could not find the update file in the transmittal", install::TextOf(path),
                                  kCellUpdaterUnit, 111);
    }
}

// The bytes of one file a request hands the updater: those the source
// reader gave, or the file itself mapped read-only (no copy, no fresh memory
// to fill). The file stays open, denying writers, while its bytes are used.
// A file whose view cannot be made, or whose pages cannot all be brought in,
// is read as before, so that a failure is reported as a read's.
class CUpdaterBytes {
public:
    explicit CUpdaterBytes(std::vector<uint8_t> bytes) : m_owned(std::move(bytes)) {}
    explicit CUpdaterBytes(const fs::path& path)
    {
        if (!MapFile(path)) {
            m_mapping.reset();
            m_owned = ReadUpdaterFile(path);
        }
    }
    CUpdaterBytes(const CUpdaterBytes&) = delete;
    CUpdaterBytes& operator=(const CUpdaterBytes&) = delete;

    const uint8_t* Data() const
    {
        return m_mapping ? static_cast<const uint8_t*>(m_mapping->GetView()) : m_owned.data();
    }
    size_t Size() const { return m_mapping ? static_cast<size_t>(m_mapping->GetSize()) : m_owned.size(); }

private:
    bool MapFile(const fs::path& path)
    {
        std::error_code ec;
        if (path.empty() || !fs::is_regular_file(path, ec))
            return false;
        // The mapping opens the file denying writers; a name it cannot take
        // back to the same path fails to open and is read as before.
        m_mapping = std::make_unique<file::CFileMapping>();
        std::wstring error;
        if (!m_mapping->OpenInternal(error, plat::text::FromUtf8(path.string()), false, 0, false) ||
            !m_mapping->GetView())
            return false;
#ifdef MADV_POPULATE_READ
        // Every page is read now, where a failure can still fall back to
        // reading the file, and not later by whoever touches it first.
        return ::madvise(const_cast<void*>(m_mapping->GetView()), static_cast<size_t>(m_mapping->GetSize()),
                         MADV_POPULATE_READ) == 0;
#else
        return false;
#endif
    }

    std::unique_ptr<file::CFileMapping> m_mapping;
    std::vector<uint8_t> m_owned;
};

// Written and flushed to the disk, so a later move publishes complete bytes.
plat::fs::CFile CreateUpdaterFile(const file::CFileName& path)
{
    return plat::fs::CFile(plat::text::ToUtf8(path.AsString()), plat::fs::Access::Write,
                           plat::fs::Share::DenyWrite, plat::fs::Disposition::CreateAlways);
}

void WriteUpdaterBytes(plat::fs::CFile& f, const std::vector<uint8_t>& bytes)
{
    if (!bytes.empty())
        f.Write(bytes.data(), bytes.size());
    f.Flush();
}

// Runs step(i) for every i below count side by side, a few at a time, each
// on a thread of its own (each waits for the disk). A failure is thrown in
// the order of i once the steps started with it have ended.
template <class Step>
void RunSideBySide(size_t count, const Step& step)
{
    constexpr size_t kStepsAtOnce = 8;
    for (size_t first = 0; first < count; first += kStepsAtOnce) {
        const size_t end = std::min(count, first + kStepsAtOnce);
        std::vector<std::unique_ptr<CUpdaterSideStep>> beside;
        for (size_t i = first + 1; i < end; ++i)
            beside.push_back(std::make_unique<CUpdaterSideStep>([&step, i] { step(i); }));
        CCarriedFailure failure;
        try {
            step(first);
        } catch (...) {
            failure.Catch();
        }
        for (const auto& step : beside) {
            try {
                step->Wait();
            } catch (...) {
                if (!failure.Has())
                    failure.Catch();
            }
        }
        failure.ThrowIfAny();
    }
}

using FileMoves = std::vector<std::pair<file::CFileName, file::CFileName>>;

// Forces a file (or folder) to be moved to the disk: one that cannot be fails
// its move, which is not tried again (a failed flush need not fail a second
// time, with the data still lost).
void FlushBeforeMove(const file::CFileName& from, const file::CFileName& to)
{
    try {
        plat::fs::FlushToDisk(plat::text::ToUtf8(from.AsString()));
    } catch (const plat::fs::CFileError&) {
        throw env::CExceptionUser(L"Failed to move file", from.AsString() + L" to " + to.AsString(), kCellUpdaterUnit,
                                  290);
    }
}

// Forces the files (or folders) to be moved to the disk, side by side, before
// they are moved.
void FlushBeforeMoving(const FileMoves& moves)
{
    RunSideBySide(moves.size(), [&moves](size_t i) { FlushBeforeMove(moves[i].first, moves[i].second); });
}

// Forces the entries of the folders files were moved between to the disk,
// side by side, once a batch of unflushed moves has ended.
void FlushFoldersAfterMoving(const std::vector<file::CFolderName>& folders)
{
    RunSideBySide(folders.size(), [&folders](size_t i) {
        try {
            plat::fs::FlushFolder(plat::text::ToUtf8(folders[i].GetWithoutBackslash()));
        } catch (const plat::fs::CFileError&) {
            throw env::CExceptionUser(L"Failed to move file", folders[i].GetWithoutBackslash(), kCellUpdaterUnit, 304);
        }
    });
}

// Runs work beside the step, then waits for the step: the step's failure
// comes first, as it would have had the step run before the work.
template <class Work>
void RunBesideStep(CUpdaterSideStep& step, Work&& work)
{
    try {
        work();
    } catch (...) {
        step.Wait();
        throw;
    }
    step.Wait();
}

// A plain file name: no folder part, no "..", no control characters.
bool IsPlainAuxiliaryName(const std::wstring& name)
{
    if (name.empty() || name == L"." || name == L"..")
        return false;
    for (wchar_t c : name)
        if (c == L'/' || c == L'\\' || c == L':' || c < 0x20)
            return false;
    return name.find(L"..") == std::wstring::npos;
}

// True when the path is itself a regular file (a link is not followed)
// whose real place is directly in the folder.
bool IsFileOfFolder(const fs::path& path, const fs::path& folder)
{
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(path, ec)) || ec)
        return false;
    const fs::path real = fs::canonical(path, ec);
    if (ec)
        return false;
    const fs::path root = fs::canonical(folder, ec);
    return !ec && real.parent_path() == root;
}

// The entry of a folder matching the name ignoring case (exact name first).
fs::path FindAuxiliaryFile(const fs::path& folder, const std::wstring& name)
{
    return file::FindCaseBlind(folder, name);
}

// The live ".current" kept as the working ".previous": a second name for the
// same file where the file system allows, else a copy forced to the disk.
void StagePreviousFile(const file::CFileName& current, const file::CFileName& previous)
{
    const std::string from = plat::text::ToUtf8(current.AsString());
    const std::string to = plat::text::ToUtf8(previous.AsString());
    TakeInstallStep();
    ::unlink(to.c_str());
    if (::link(from.c_str(), to.c_str()) == 0)
        return;
    std::error_code ec;
    fs::copy_file(fs::path(from), fs::path(to), fs::copy_options::overwrite_existing, ec);
    try {
        if (ec)
            throw plat::fs::CFileError(ec.value(), to, "Copying");
        plat::fs::FlushToDisk(to);
    } catch (const plat::fs::CFileError&) {
        throw env::CExceptionUser(L"Failed to move file", current.AsString() + L" to " + previous.AsString(),
                                  kCellUpdaterUnit, 372);
    }
}

// Moves a committed working cell folder's files into the live cell folder,
// ".entry" last, and removes the working folder. Each step can be taken
// again after a kill: a file moved is gone from the working folder, and the
// working "auxillary/" folder is there until it replaced the live one.
void RollForwardStagedCell(const fs::path& staged, const fs::path& live)
{
    std::error_code ec;
    FileMoves moves;
    fs::path entry;
    for (const auto& item : file::ListFolder(staged, ec)) {
        std::error_code typeError;
        if (!item.is_regular_file(typeError))
            continue;
        const fs::path& path = item.path();
        if (path.extension() == ".new")
            continue;
        if (path.extension() == ".entry")
            entry = path;
        else
            moves.emplace_back(UpdaterFileNameOf(path), UpdaterFileNameOf(live / path.filename()));
    }
    // A folder that cannot be listed is left whole for the next recovery:
    // removed, the committed cell would be lost.
    if (ec)
        throw plat::fs::CFileError(ec.value(), staged.string(), "Listing");
    // Sorted, so the steps come in the same order on every run.
    std::sort(moves.begin(), moves.end(),
              [](const auto& a, const auto& b) { return a.first.AsString() < b.first.AsString(); });
    const std::vector<file::CFolderName> folders{UpdaterFolderNameOf(live), UpdaterFolderNameOf(staged)};
    fs::create_directories(live, ec);
    if (!moves.empty()) {
        RunSideBySide(moves.size(), [&moves](size_t i) {
            TakeInstallStep();
            file::MoveFileUnflushedWithRetry(moves[i].first, moves[i].second);
        });
        FlushFoldersAfterMoving(folders);
    }

    const fs::path stagedAux = staged / "auxillary";
    const fs::path liveAux = live / "auxillary";
    if (fs::is_directory(stagedAux, ec)) {
        TakeInstallStep();
        file::RemoveTree(liveAux, ec);
        if (!fs::exists(liveAux, ec)) {
            // The copies are on the disk already: their folder goes in whole,
            // one move for all of them.
            TakeInstallStep();
            file::MoveFileUnflushedWithRetry(UpdaterFileNameOf(stagedAux), UpdaterFileNameOf(liveAux));
            FlushFoldersAfterMoving(folders);
        } else {
            fs::create_directories(liveAux, ec);
            moves.clear();
            for (const auto& item : file::ListFolder(stagedAux, ec))
                moves.emplace_back(UpdaterFileNameOf(item.path()), UpdaterFileNameOf(liveAux / item.path().filename()));
            RunSideBySide(moves.size(), [&moves](size_t i) {
                TakeInstallStep();
                file::MoveFileWithRetry(moves[i].first, moves[i].second);
            });
            fs::remove(stagedAux, ec);
        }
    }

    if (!entry.empty()) {
        TakeInstallStep();
        file::MoveFileUnflushedWithRetry(UpdaterFileNameOf(entry), UpdaterFileNameOf(live / entry.filename()));
        FlushFoldersAfterMoving(folders);
    }
    TakeInstallStep();
    file::RemoveTree(staged, ec);
}

// Removes the empty folders from `folder` up to, not including, `root`.
void RemoveEmptyWorkingFolders(fs::path folder, const fs::path& root)
{
    std::error_code ec;
    while (!folder.empty() && folder != root && folder.has_parent_path() && file::IsEmptyFolder(folder, ec) && !ec) {
        if (!fs::remove(folder, ec))
            return;
        folder = folder.parent_path();
    }
}

// Whether a working cell folder holds a committed install: its ".entry".
// One that cannot be listed counts as committed, so that it is kept.
bool IsCommittedWorkingCell(const fs::path& folder)
{
    std::error_code ec;
    for (const auto& item : file::ListFolder(folder, ec)) {
        std::error_code typeError;
        if (item.path().extension() == ".entry" && item.is_regular_file(typeError))
            return true;
    }
    return static_cast<bool>(ec);
}

// The names still in a committed working cell folder (its "auxillary/"
// folder by its own name), sorted; empty when the folder is gone.
std::wstring LeftInWorkingCell(const fs::path& staged)
{
    std::vector<std::wstring> names;
    std::error_code ec;
    for (const auto& item : file::ListFolder(staged, ec))
        names.push_back(plat::text::FromUtf8(item.path().filename().string()));
    std::sort(names.begin(), names.end());
    std::wstring text;
    for (const std::wstring& name : names)
        text += (text.empty() ? L"" : L", ") + name;
    return text;
}

// What a failure of a committed install's last steps was, in a line.
std::wstring RollForwardFailureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const env::CExceptionBase& e) {
        const std::wstring detail = e.GetDetail();
        return detail.empty() ? e.GetProblem() : e.GetProblem() + L": " + detail;
    } catch (const std::bad_alloc&) {
        return L"memory ran out";
    } catch (const plat::fs::CFileError& e) {
        return plat::text::FromUtf8(e.what());
    } catch (...) {
        return L"an unexpected failure";
    }
}

// Moves a committed cell's files into place and removes its working folders.
// The cell is installed already: a failure is handed back, never thrown.
std::exception_ptr TryRollForwardStagedCell(const fs::path& staged, const fs::path& live,
                                            const fs::path& workingRoot) noexcept
{
    try {
        RollForwardStagedCell(staged, live);
        RemoveEmptyWorkingFolders(staged.parent_path(), workingRoot);
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

// The commit's own flush of the working folder, then the roll forward.
std::exception_ptr TryFlushFoldersThenRollForward(const std::vector<file::CFolderName>& folders,
                                                  const fs::path& staged, const fs::path& live,
                                                  const fs::path& workingRoot) noexcept
{
    try {
        FlushFoldersAfterMoving(folders);
    } catch (...) {
        return std::current_exception();
    }
    return TryRollForwardStagedCell(staged, live, workingRoot);
}

} // namespace

void RemoveUncommittedWorkingCell(const file::CFolderName& sencFolder, const SCellIdentifier& id) noexcept
{
    try {
        const fs::path folder = install::PathOf(GetSencWorkingCellFolder(sencFolder, id).GetWithoutBackslash());
        std::error_code ec;
        if (!fs::is_directory(folder, ec) || IsCommittedWorkingCell(folder))
            return;
        file::RemoveTree(folder, ec);
        RemoveEmptyWorkingFolders(folder.parent_path(),
                                  install::PathOf(CSencFolderName(sencFolder).GetWorkingFolder().GetWithoutBackslash()));
    } catch (...) {
        // No memory for the names: the next import's recovery removes it.
    }
}

bool UpdateMayAddAuxiliaryNames(const uint8_t* bytes, size_t size)
{
    iso8211::CDataDescriptiveRecord ddr(bytes, size);
    uint32_t ddrLength = 0;
    if (!ddr.CreateDataDescriptions() || !ddr.GetRecordLength(ddrLength) || ddrLength == 0)
        return true;
    for (size_t offset = ddrLength; offset < size;) {
        const CDataRecord record(bytes + offset, size - offset, ddr);
        uint32_t length = 0;
        if (!record.IsValid() || !record.GetRecordLength(length) || length == 0)
            return true;
        for (const char* tag : {"ATTF", "NATF"}) {
            CFieldIterator group(record, tag);
            while (group.Next()) {
                uint16_t code = 0;
                if (record.GetUInt16(code, tag, group.GetOccurrence(), "ATTL", group.GetGroup()) !=
                        iso8211::kStatusValid ||
                    code == 120 || code == 158 || code == 304)
                    return true;
            }
        }
        offset += length;
    }
    return false;
}

void SetCellBuilder(std::shared_ptr<CCellBuilder> builder)
{
    std::lock_guard<std::mutex> lock(CellBuilderMutex());
    CellBuilderSlot() = std::move(builder);
}

std::shared_ptr<CCellBuilder> GetCellBuilder()
{
    std::lock_guard<std::mutex> lock(CellBuilderMutex());
    return CellBuilderSlot();
}

CCellUpdater::CCellUpdater(const file::CFolderName& sencFolder, const CSourceReader* reader, const SCellEntry* entry,
                           const SCellIdentifier& id, qvx::CProgressMonitor& monitor, int nUpdates,
                           const CCellUpdateLogAndCheckSettings& settings, bool buildCatalyst, double tolerance)
    : m_senc(sencFolder), m_reader(reader), m_entry(entry), m_id(id), m_monitor(monitor), m_nUpdates(nUpdates),
      m_settings(settings), m_buildCatalyst(buildCatalyst), m_tolerance(tolerance)
{
    if (!IsValidCellName(m_id.name))
        throw env::CExceptionUser(L"Invalid cell name", m_id.name, kCellUpdaterUnit, 170);
    const std::wstring text = L"Loading " + m_id.name + L" in preparation for updating";
    m_monitor.Start(1, text);
    m_monitor.Log(2, text);

    const file::CFolderName cellFolder = GetSencCellFolder(m_senc, m_id);
    const file::CFileName basePath(cellFolder.Combine(m_id.name + L".base"));
    if (basePath.Exists())
        m_base = std::make_unique<CBaseFile>(basePath.AsString(), true);
    else
        m_newCell = true;
    const file::CFileName entryPath = GetSencEntryFileName(m_senc, m_id);
    if (entryPath.Exists())
        m_previousEntry = CCellDirectoryEntry::ReadEntryFile(entryPath);
}

std::unique_ptr<CCellUpdater> CCellUpdater::LoadCell(const file::CFolderName& sencFolder, const SCellIdentifier& id,
                                                     qvx::CProgressMonitor& monitor,
                                                     const CCellUpdateLogAndCheckSettings& settings, double tolerance)
{
    return std::make_unique<CCellUpdater>(sencFolder, nullptr, nullptr, id, monitor, 1, settings, true, tolerance);
}

void CCellUpdater::ApplyUpdates(const SUpdateRequest& request)
{
    const env::CContextScope scope(install::FormatText(L"Applying %ls %03d", m_id.name.c_str(), request.fileUpdate),
                                   install::TextOf(request.file), kCellUpdaterUnit, 200);
    if (m_nRequests++ == 0)
        m_monitor.Start(m_nUpdates, L"Updating cell " + m_id.name);
    if (m_withdrawn) {
        m_monitor.Step(false);
        return;
    }

    std::unique_ptr<CUpdaterBytes> file;
    if (m_reader && m_entry) {
        SLoadedFile loaded = m_reader->Load(request, *m_entry, m_monitor);
        file = std::make_unique<CUpdaterBytes>(std::move(loaded.bytes));
        if (!loaded.permitExpiry.IsNull())
            m_permitExpiry = loaded.permitExpiry;
    } else {
        file = std::make_unique<CUpdaterBytes>(request.file);
    }
    const uint8_t* const bytes = file->Data();
    const size_t size = file->Size();
    const std::wstring fileName = install::TextOf(request.file.filename());
    const SUpdaterDsid dsid = ReadUpdaterDsid(bytes, size, fileName);
    const uint32_t edition = m_base ? m_base->GetEditionNumber() : 0;
    const uint32_t update = m_base ? m_base->GetUpdateNumber() : 0;
    const bool installed = m_base && (dsid.edtn < edition || (dsid.edtn == edition && dsid.updn <= update));
    // Whether the base may have been given an auxiliary file name it did
    // not have; only a new base or an update can.
    bool mayAddNames = false;
    const auto skip = [&] {
        m_skipped = true;
        if (m_settings.m_logNonUpdates)
            m_monitor.Log(0, install::FormatText(L"Skipping %ls %03d: already installed", m_id.name.c_str(),
                                           request.fileUpdate));
    };

    if (dsid.expp == 1) {
        if (installed) {
            skip();
        } else {
            m_base = std::make_unique<CBaseFile>(bytes, size, true);
            TellStoredBandAgainstDsid(m_monitor, m_id, dsid);
            mayAddNames = true;
            m_history.clear();
            m_baseIssueDate = dsid.isdt;
            if (!request.longName.empty())
                m_longName = request.longName;
            m_applied = true;
        }
    } else if (dsid.edtn == 0) {
        m_withdrawn = true;
        m_monitor.Log(0, install::FormatText(L"Cell %ls withdrawn", m_id.name.c_str()));
    } else if (!m_base) {
        const bool updateMedia = m_entry && m_entry->source && m_entry->source->IsUpdateMedia();
        throw env::CExceptionUser(L"No base cell installed for " + m_id.name,
                                  updateMedia ? L"Install the cell from its base media first" : L"",
                                  kCellUpdaterUnit, 250);
    } else if (installed) {
        skip();
    } else if (uint64_t(dsid.edtn) == uint64_t(edition) + 1) {
        m_monitor.Log(0, install::FormatText(L"New edition %d of %ls announced", int(dsid.edtn), m_id.name.c_str()));
    } else {
        m_monitor.Log(0, install::FormatText(L"Applying %ls %03d", m_id.name.c_str(), request.fileUpdate));
        CBaseFileUpdater updater(*m_base, m_monitor, true, false);
        updater.Apply(bytes, static_cast<uint32_t>(size));
        m_nUpdateRecords += updater.m_nUpdateRecords;
        m_nInvalidRecords += updater.m_nInvalidUpdates;
        if (!m_history.empty() && m_history.back().edition != int32_t(dsid.edtn))
            m_history.clear();
        m_history.push_back({int32_t(dsid.edtn), int32_t(dsid.updn), updater.m_connectedNodeIds, updater.m_edgeIds});
        m_applied = true;
        mayAddNames = UpdateMayAddAuxiliaryNames(bytes, size);
    }

    // The file's bytes are not used past here: their view is taken down
    // (which stops every thread of the process a moment) and the file
    // closed beside the rest of the install.
    m_releases.push_back(std::make_unique<CUpdaterSideStep>(
        [bytes = std::shared_ptr<CUpdaterBytes>(std::move(file))]() mutable { bytes.reset(); }));

    // Each name the base has is taken from the folder of the latest request.
    // Once the base was read for a folder, a request from the same folder
    // that gave it no new name can only have taken names away, which stay
    // listed: the list is as it was.
    if (m_base && (mayAddNames || m_auxiliaryNamesFolder != request.folder)) {
        std::set<std::wstring> names;
        m_base->GetAuxiliaryFileNames(names);
        for (const std::wstring& name : names)
            m_auxiliaryFiles[name] = request.folder;
        m_auxiliaryNamesFolder = request.folder;
    }
    m_monitor.Step(false);
    if (m_nRequests == m_nUpdates)
        m_monitor.Log(2, L"Updated cell " + m_id.name);
}

void CCellUpdater::WriteWithdrawnEntry()
{
    CCellDirectoryEntry entry = m_previousEntry ? *m_previousEntry : CCellDirectoryEntry();
    entry.identifier = m_id;
    entry.SetFlag(CCellDirectoryEntry::kFlagWithdrawn, true);
    const file::CFolderName cellFolder = GetSencCellFolder(m_senc, m_id);
    if (!cellFolder.Exists())
        return; // nothing installed: nothing to mark
    const file::CFolderName working = GetSencWorkingCellFolder(m_senc, m_id);
    if (working.Exists())
        working.Delete();
    working.Create();
    // Committed like an install of the entry alone.
    const file::CFileName staged(working.Combine(m_id.name + kUpdaterStagedEntryExtension));
    entry.WriteWorkingEntryFile(staged);
    FlushBeforeMove(staged, GetSencEntryFileName(m_senc, m_id));
    const std::vector<file::CFolderName> folders{working};
    FlushFoldersAfterMoving(folders);
    const SInstallPaths paths = InstallPaths();
    TakeInstallStep();
    file::MoveFileUnflushedWithRetry(staged, file::CFileName(working.Combine(m_id.name + L".entry")));
    CompleteCommittedInstall(paths,
                             TryFlushFoldersThenRollForward(folders, paths.staged, paths.live, paths.workingRoot));
}

CCellUpdater::SInstallPaths CCellUpdater::InstallPaths() const
{
    return SInstallPaths{install::PathOf(GetSencWorkingCellFolder(m_senc, m_id).GetWithoutBackslash()),
                         install::PathOf(GetSencCellFolder(m_senc, m_id).GetWithoutBackslash()),
                         install::PathOf(CSencFolderName(m_senc).GetWorkingFolder().GetWithoutBackslash())};
}

void CCellUpdater::CompleteCommittedInstall(const SInstallPaths& paths, std::exception_ptr failure) noexcept
{
    // The moves themselves were tried again already; what failed for want
    // of memory or of a moment of the disk may pass once the cell's memory
    // is let go of, so the whole roll forward is tried again a little later.
    constexpr int kRollForwardRetries = 2;
    for (int retry = 0; failure && retry < kRollForwardRetries; ++retry) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200 * (retry + 1)));
        failure = TryRollForwardStagedCell(paths.staged, paths.live, paths.workingRoot);
    }
    if (!failure)
        return;
    // Left for the recovery of interrupted installs, which the next import
    // of this SENC begins with.
    try {
        m_monitor.Log(0, install::FormatText(L"Installed %ls, but not all of its files could be moved into place (%ls): "
                                             L"%ls left in %ls for the next import to complete",
                                             m_id.name.c_str(), RollForwardFailureText(failure).c_str(),
                                             LeftInWorkingCell(paths.staged).c_str(),
                                             install::TextOf(paths.staged).c_str()));
    } catch (...) {
        // Memory ran out for the report as well: the recovery still finds
        // the committed working folder.
    }
}

void CCellUpdater::PersistCell(uint8_t outcome[4], const std::atomic<uint8_t>& cancel)
{
    if (m_withdrawn) {
        WriteWithdrawnEntry();
        outcome[2] = 1;
        return;
    }
    if (!m_applied) {
        // Up to date only when the live files agree: a run stopped inside
        // its commit can leave a newer ".base" beside an older entry.
        const bool entryMatches = m_previousEntry && m_base &&
                                  uint32_t(m_previousEntry->edition) == m_base->GetEditionNumber() &&
                                  uint32_t(m_previousEntry->updateNumber) == m_base->GetUpdateNumber();
        if (GetSencCurrentFileName(m_senc, m_id).Exists() && (entryMatches || !m_base)) {
            outcome[1] = m_skipped ? 1 : 0;
            return;
        }
        if (!m_base)
            throw env::CExceptionUser(L"No base cell installed for " + m_id.name, L"", kCellUpdaterUnit, 300);
        m_monitor.Log(0, L"Regenerating the cell file");
    }
    if (!m_base)
        throw env::CExceptionUser(L"No base cell installed for " + m_id.name, L"", kCellUpdaterUnit, 304);
    const std::shared_ptr<CCellBuilder> builder = GetCellBuilder();
    if (!builder)
        throw env::CExceptionUser(L"Cell building is not available", m_id.name, kCellUpdaterUnit, 307);

    m_monitor.Log(2, L"Persisting cell " + m_id.name);
    const file::CFolderName working = GetSencWorkingCellFolder(m_senc, m_id);
    // What a killed earlier run left here is not ours to publish.
    if (working.Exists())
        working.Delete();
    GetSencWorkingAuxFolder(m_senc, m_id).Create();

    CMemorySink sink;
    m_base->Write(sink, 1, m_monitor);
    // The merged base goes to disk while the cell is built from it, and the
    // auxiliary files are copied after it. The base file is made first,
    // here, so that a folder that takes no file fails before the build does
    // anything. What the copy found missing is logged, and its failure
    // thrown, once the cell's files are written, where a copy made then
    // would have done so.
    plat::fs::CFile baseFile = CreateUpdaterFile(file::CFileName(working.Combine(m_id.name + L".base")));
    std::vector<std::wstring> missingAuxiliaryFiles;
    CUpdaterHeldLog auxiliaryLog;
    CCarriedFailure auxiliaryFailure;
    std::unique_ptr<CBuiltCell> cell;
    {
        CUpdaterSideStep baseWrite([&] {
            WriteUpdaterBytes(baseFile, sink.GetBytes());
            baseFile.Close();
            try {
                CopyAuxiliaryFiles(missingAuxiliaryFiles, auxiliaryLog);
            } catch (...) {
                auxiliaryFailure.Catch();
            }
        });
        RunBesideStep(baseWrite, [&] { cell = BuildCell(*builder, sink.GetBytes(), cancel); });
    }
    if (!cell || cancel.load())
        return;
    // The merged base is not needed past the build: it is freed while the
    // cell's files are written and moved into place.
    CUpdaterSideStep baseRelease([this] { m_base.reset(); });
    WriteWorkingFiles(*cell);
    for (const std::wstring& name : missingAuxiliaryFiles)
        m_monitor.Log(2, install::FormatText(L"Auxiliary file %ls not found", name.c_str()));
    for (const auto& [destinations, text] : auxiliaryLog.m_lines)
        m_monitor.Log(destinations, text);
    auxiliaryFailure.ThrowIfAny();
    // Made before the commit, so that nothing after it needs memory it
    // might not get.
    const SInstallPaths paths = InstallPaths();
    std::exception_ptr rollForwardFailure;
    {
        // The built cell is freed while its files are moved into place.
        CUpdaterSideStep release([&cell] { cell.reset(); });
        rollForwardFailure = Commit();
        // Once committed the cell is installed, whatever fails from here on.
        outcome[0] = 1;
        outcome[1] = m_skipped ? 1 : 0;
        outcome[3] = m_newCell ? 1 : 0;
        try {
            release.Wait();
        } catch (...) {
        }
    }
    try {
        baseRelease.Wait();
    } catch (...) {
    }
    // The files read are let go of before the install counts as done.
    m_releases.clear();
    CompleteCommittedInstall(paths, rollForwardFailure);

    try {
        m_monitor.Log(0, install::Counted(m_nUpdateRecords, L"cell update") + L" (of which " +
                             std::to_wstring(m_nInvalidRecords) +
                             (m_nInvalidRecords == 1 ? L" was invalid)" : L" were invalid)"));
    } catch (...) {
    }
}

std::unique_ptr<CBuiltCell> CCellUpdater::BuildCell(CCellBuilder& builder, const std::vector<uint8_t>& image,
                                                    const std::atomic<uint8_t>& cancel)
{
    SCellBuildInput input{image, m_monitor, cancel, m_settings, m_id.name, m_tolerance, m_buildCatalyst};
    const file::CFileName catalystPath(GetSencCellFolder(m_senc, m_id).Combine(m_id.name + L".catalyst"));
    if (catalystPath.Exists()) {
        try {
            const std::vector<uint8_t> catalyst = ReadUpdaterFile(install::PathOf(catalystPath.AsString()));
            return builder.Build(input, &catalyst, m_history);
        } catch (const env::CExceptionCancel&) {
            throw;
        } catch (const env::CExceptionBase& e) {
            m_monitor.Log(0, L"Failed to use catalyst file");
            if (m_settings.m_logTechnical)
                m_monitor.Log(2, L"Failed to use catalyst file: " + env::FormatException(e));
        }
        if (cancel.load())
            return nullptr;
    }

    int tries = 0;
    return BuildWithEdgeToleranceLadder(
        m_tolerance,
        [&](double t) -> std::unique_ptr<CBuiltCell> {
            if (cancel.load())
                return nullptr;
            input.tolerance = t;
            return builder.Build(input, nullptr, {});
        },
        [&](double failed) {
            ++tries;
            if (!m_settings.m_logTechnical)
                return;
            m_monitor.Log(2, install::FormatText(L"Retrying loading cell with reduced edge tolerance of %g", failed / 10));
            if (NextEdgeTolerance(failed) == 0) {
                m_monitor.Log(2, L"Failed to use edge tolerance: " +
                                     install::FormatText(L"m_dTolerance(%g) nNumTries(%d)", m_tolerance, tries));
                m_monitor.Log(2, L"Retrying loading cell with zero edge tolerance");
            }
        });
}

void CCellUpdater::WriteWorkingFiles(CBuiltCell& cell)
{
    const file::CFolderName working = GetSencWorkingCellFolder(m_senc, m_id);
    CCellDirectoryEntry entry;
    cell.FillEntry(entry);
    entry.identifier = m_id;
    entry.lastChangeDate = pvc::CDateTime::Now();
    entry.baseIssueDate = m_baseIssueDate;
    if (entry.baseIssueDate.IsNull() && m_previousEntry)
        entry.baseIssueDate = m_previousEntry->baseIssueDate;
    entry.longName = m_longName;
    if (entry.longName.empty() && m_previousEntry)
        entry.longName = m_previousEntry->longName;
    entry.permitExpiry = m_permitExpiry;
    if (entry.permitExpiry.IsNull() && m_previousEntry)
        entry.permitExpiry = m_previousEntry->permitExpiry;
    entry.flags = 0;

    // The cell file, then the coverage file of the reduced cell, are written
    // while the catalyst and the entry are, which are data of their own. A
    // failure is reported as the files' order has it: cell file, catalyst,
    // entry, coverage file.
    const bool withCoverage = m_id.Product() != 25;
    CCarriedFailure coverageFailure;
    CUpdaterSideStep cellFiles([&] {
        cell.WriteFile(file::CFileName(working.Combine(m_id.name + L".current")));
        if (!withCoverage)
            return;
        try {
            cell.ReduceToCoverage();
            cell.WriteFile(file::CFileName(working.Combine(m_id.name + L".coverage")));
        } catch (...) {
            coverageFailure.Catch();
        }
    });
    RunBesideStep(cellFiles, [&] {
        const file::CFileName catalyst(working.Combine(m_id.name + L".catalyst"));
        cell.WriteCatalyst(catalyst);
        // Forced to the disk here, while the cell file is still being
        // written, so that the commit finds it there already; a failure is
        // the commit's own.
        if (catalyst.Exists())
            FlushBeforeMove(catalyst,
                            file::CFileName(GetSencCellFolder(m_senc, m_id).Combine(m_id.name + L".catalyst")));
        // Forced to the disk by the commit, with the other working files,
        // before it takes the name that commits the install.
        entry.WriteWorkingEntryFile(file::CFileName(working.Combine(m_id.name + kUpdaterStagedEntryExtension)));
    });
    coverageFailure.ThrowIfAny();
}

void CCellUpdater::CopyAuxiliaryFiles(std::vector<std::wstring>& missing, qvx::CLogger& held) const
{
    const fs::path target = install::PathOf(GetSencWorkingAuxFolder(m_senc, m_id).AsString());
    for (const auto& [name, folder] : m_auxiliaryFiles) {
        const fs::path found = IsPlainAuxiliaryName(name) ? FindAuxiliaryFile(folder, name) : fs::path();
        std::error_code ec;
        if (found.empty() || !fs::exists(fs::symlink_status(found, ec))) {
            missing.push_back(name);
            continue;
        }
        // The set is outside data: a link (to a file of the set or not), a
        // device or a folder under a text file's name is not copied into the
        // SENC, where pages would show what it leads to.
        if (!IsFileOfFolder(found, folder)) {
            held.Log(qvx::CLogger::CDestinationSet(0, 2),
                     install::FormatText(L"Auxiliary file %ls is not a plain file of the exchange set, skipped",
                                         install::TextOf(found).c_str()));
            continue;
        }
        // A file the catalogue gives a CRC for is checked as a cell file is.
        if (m_reader)
            m_reader->CheckListedFile(found, held);
        const fs::path copy = target / found.filename();
        fs::copy_file(found, copy, fs::copy_options::overwrite_existing, ec);
        if (ec)
            throw env::CExceptionUser(L"Failed to copy auxiliary file", install::TextOf(found), kCellUpdaterUnit, 420);
        // On the disk now, so that the commit's move of it has nothing to
        // wait for.
        try {
            plat::fs::CFile(copy.string(), plat::fs::Access::Read, plat::fs::Share::DenyNone,
                            plat::fs::Disposition::OpenExisting)
                .Flush();
        } catch (const plat::fs::CFileError&) {
            throw env::CExceptionUser(L"Failed to copy auxiliary file", install::TextOf(found), kCellUpdaterUnit, 427);
        }
    }
}

std::exception_ptr CCellUpdater::Commit()
{
    const file::CFolderName working = GetSencWorkingCellFolder(m_senc, m_id);
    const file::CFolderName workingAux = GetSencWorkingAuxFolder(m_senc, m_id);
    const file::CFolderName live = GetSencCellFolder(m_senc, m_id);

    // Every working file (and the auxiliary folder) is forced to the disk,
    // side by side, and the working folder after them, before the entry
    // takes its name, which commits the install; the live cell is untouched
    // until then.
    FileMoves flushed;
    for (const wchar_t* extension : {L".base", L".current", L".catalyst", L".coverage", kUpdaterStagedEntryExtension}) {
        const file::CFileName from(working.Combine(m_id.name + extension));
        if (from.Exists())
            flushed.emplace_back(from, file::CFileName(live.Combine(m_id.name + extension)));
    }
    const file::CFileName stagedEntry(working.Combine(m_id.name + kUpdaterStagedEntryExtension));
    const file::CFileName committedEntry(working.Combine(m_id.name + L".entry"));
    std::error_code ec;
    if (fs::is_directory(install::PathOf(workingAux.GetWithoutBackslash()), ec))
        flushed.emplace_back(file::CFileName(workingAux.GetWithoutBackslash()),
                             file::CFileName(GetSencCellAuxFolder(m_senc, m_id).GetWithoutBackslash()));
    FlushBeforeMoving(flushed);
    const file::CFileName current = GetSencCurrentFileName(m_senc, m_id);
    if (current.Exists())
        StagePreviousFile(current, file::CFileName(working.Combine(m_id.name + L".previous")));
    const std::vector<file::CFolderName> folders{working};
    FlushFoldersAfterMoving(folders);
    const SInstallPaths paths = InstallPaths();
    TakeInstallStep();
    file::MoveFileUnflushedWithRetry(stagedEntry, committedEntry);
    return TryFlushFoldersThenRollForward(folders, paths.staged, paths.live, paths.workingRoot);
}

void RecoverInterruptedInstalls(const file::CFolderName& sencFolder, const fs::path& keep, qvx::CLogger& logger)
{
    const CSencFolderName senc(sencFolder);
    const fs::path working = install::PathOf(senc.GetWorkingFolder().GetWithoutBackslash());
    const fs::path cells = install::PathOf(senc.GetCellsFolder().GetWithoutBackslash());
    std::error_code ec;
    if (!fs::is_directory(working, ec))
        return;
    const auto foldersIn = [](const fs::path& folder) {
        std::vector<fs::path> found;
        std::error_code listError;
        for (const auto& item : file::ListFolder(folder, listError)) {
            std::error_code typeError;
            if (item.is_directory(typeError) && !item.is_symlink(typeError))
                found.push_back(item.path());
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    // The directory file's temporaries of a killed save.
    for (const auto& item : file::ListFolder(working, ec)) {
        const std::string name = item.path().filename().string();
        std::error_code typeError;
        if (item.is_regular_file(typeError) && name.rfind("Quarvane_", 0) == 0 && item.path().extension() == ".tmp")
            fs::remove(item.path(), typeError);
    }
    // working/<product>/<usage>/<CELL>/ are cells being installed;
    // working/zip_<id>/ are extracted zipped exchange sets.
    for (const fs::path& top : foldersIn(working)) {
        std::error_code same;
        if (!keep.empty() && fs::equivalent(top, keep, same))
            continue;
        if (top.filename().string().rfind("zip_", 0) == 0) {
            file::RemoveTree(top, ec);
            logger.Log(2, L"Removed the extracted exchange set " + plat::text::FromUtf8(top.filename().string()) +
                              L" of an interrupted import");
            continue;
        }
        for (const fs::path& usage : foldersIn(top)) {
            for (const fs::path& cell : foldersIn(usage)) {
                const std::wstring name = plat::text::FromUtf8(cell.filename().string());
                if (IsCommittedWorkingCell(cell)) {
                    RollForwardStagedCell(cell, cells / top.filename() / usage.filename() / cell.filename());
                    logger.Log(0, L"Completed the interrupted install of " + name);
                } else {
                    file::RemoveTree(cell, ec);
                    logger.Log(2, L"Removed the unfinished install of " + name);
                }
            }
            RemoveEmptyWorkingFolders(usage, working);
        }
        RemoveEmptyWorkingFolders(top, working);
    }
}

uint64_t GetInstallStepCount()
{
    return g_updaterInstallSteps.load();
}

void SetInstallStepHook(std::function<void(uint64_t)> hook)
{
    std::lock_guard<std::mutex> lock(InstallStepHookMutex());
    InstallStepHookSlot() = std::move(hook);
}

} // namespace s57
