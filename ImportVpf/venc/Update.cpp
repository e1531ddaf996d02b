/*
 * Pairs the libraries of the installed databases with update files and runs an external program
 * once for each pair. The constructor makes its checks, takes the writer lock and fills two
 * parallel lists; each Step then works off one entry through RunPatchApplication, and the Step
 * that finds none left releases the lock. The caller repeats Step until it returns false, and the
 * lock is held between the steps as well.
 */
#include "venc/Update.h"

#include "venc/Install.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/CaseBlindName.h>
#include <file/FileFinder.h>
#include <file/SpecialFolder.h>
#include <plat/Process.h>
#include <plat/Text.h>
#include <qvx/ProfileLocalMachine.h>

#include <chrono>
#include <cstring>

#include <sys/stat.h>

namespace vpf {

namespace {

constexpr const wchar_t* kUpdateUnit = L"Update.cpp";
constexpr int kProgramFolderKind = 4;
// The longest one read or wait blocks before the pump gets its turn, so a larger value makes a
// window slower to respond while an updater is silent.
constexpr std::chrono::milliseconds kSlice(100);

// Why the file may not be run as the updater; empty when it may.
std::wstring UpdaterRefusal(const file::CFileName& updater)
{
    const std::string path = plat::text::ToUtf8(updater.AsString());
    struct stat info {};
    // The tests depend on their order: the empty test guards path[0], and stat must have filled
    // info before its mode is read. A relative path is refused even when the file exists.
    if (path.empty() || path[0] != '/' || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0)
        return L"Unable to find the updater application";
    // Mode 0755 passes both tests, 0644 has already failed above for want of an execute bit, and
    // 0775 is refused here because the group may write.
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return L"The updater application can be changed by other users";
    return std::wstring();
}

} // namespace

file::CFileName DncUpdaterPath()
{
    const std::wstring configured = qvx::CProfileLocalMachine(L"Directories").GetString(L"DNC updater", L"", false);
    if (!configured.empty())
        return file::CFileName(configured);
    return file::CFileName(file::GetSpecialFolder(kProgramFolderKind).Combine(L"patch"));
}

// Whatever can be refused without the lock is checked before it is taken. The listing comes after
// the lock and the recovery, so that a database just put back is listed too. If a later step
// throws, the m_lock member is destroyed with the other members.
CUpdate::CUpdate(const CVencFolderName& venc, const file::CFolderName& updates, const file::CFileName& updater)
    : m_updater(updater)
{
    env::CContextScope scope(L"Updating DNC chart data", updates.AsString(), kUpdateUnit, 40);
    {
        env::CContextScope checking(L"Checking destination", venc.GetFolder().AsString(), kUpdateUnit, 42);
        if (!venc.IsValid())
            throw env::CExceptionUser(L"Not a valid DNC chart folder", venc.GetFolder().AsString(), kUpdateUnit, 44);
    }
    {
        env::CContextScope checking(L"Checking for update application", m_updater.GetFolderName().AsString(),
                                    kUpdateUnit, 47);
        const std::wstring refusal = UpdaterRefusal(m_updater);
        if (!refusal.empty())
            throw env::CExceptionUser(refusal, m_updater.AsString(), kUpdateUnit, 51);
    }
    {
        env::CContextScope checking(L"Checking source", updates.AsString(), kUpdateUnit, 54);
        file::CFileFinder files(updates.Combine(L"*.rtp"), file::CFileFinder::FilesOnlyFlags(), false);
        // Shows only that some update file exists, not that it fits an installed library. The
        // lists may still end up empty, and then the first Step completes the update.
        if (!files.Next())
            throw env::CExceptionUser(L"No update files (*.rtp) found", updates.AsString(), kUpdateUnit, 57);
    }
    {
        env::CContextScope locking(L"Locking the DNC chart folder", venc.GetFolder().AsString(), kUpdateUnit, 60);
        try {
            m_lock = std::make_unique<CXencLockFile>(venc.GetMarkerFile(), false, L"VENC");
        } catch (const env::CExceptionBase&) {
            throw env::CExceptionUser(L"Unable to lock the DNC chart folder", L"", kUpdateUnit, 64);
        }
        // The updater works on the installed databases: one a killed
        // installation left aside is put back first.
        qvx::CLogger log;
        RecoverInterruptedInstall(venc, &log);
    }
    file::CFileFinder databases(venc.GetDatabaseFolder().Combine(L"*.*"), file::CFileFinder::DefaultFlags(), false);
    while (databases.Next()) {
        // Two levels are walked, databases and then their libraries: "database/DNC17/LIB1/" looks
        // for "LIB1.rtp" in the updates folder and also accepts "lib1.RTP".
        file::CFileFinder libraries(file::CFolderName(databases.GetPath()).Combine(L"*.*"),
                                    file::CFileFinder::DefaultFlags(), false);
        while (libraries.Next()) {
            // The update file as the system's file names compare: without
            // regard to case.
            const std::wstring update = file::FindFileCaseBlind(updates.Combine(libraries.GetName() + L".rtp"));
            if (file::CFileName(update).Exists()) {
                // Both lists grow together, so one index names a library and its update file. A
                // library without an update file enters neither.
                m_libraries.push_back(file::CFolderName(libraries.GetPath()).GetWithoutBackslash());
                m_updates.push_back(update);
            }
        }
    }
}

CUpdate::~CUpdate() = default;

// With two libraries the calls return true, true, false, and false again from then on. A failed
// updater is counted and the cursor moves on, but an updater that cannot be started throws before
// the cursor moves, so another call would try the same library again.
bool CUpdate::Step(qvx::CLogger& logger)
{
    if (m_cursor >= m_libraries.size()) {
        if (m_finished)
            return false;
        // The last updater has ended by now, since RunPatchApplication waits for its process
        // before it returns.
        m_lock->Release();
        logger.Log(0, L"Finished");
        m_finished = true;
        return false;
    }
    env::CContextScope scope(L"Updating DNC data", env::FormatNamedValue(L"_sExeName", m_updater.AsString()),
                             kUpdateUnit, 100);
    const std::wstring& library = m_libraries[m_cursor];
    logger.Log(0, L"Updating Library: " + library.substr(0, library.find_last_of(L"/\\")));
    if (!RunPatchApplication(m_updater, library, m_updates[m_cursor], logger, m_pump))
        ++m_failures;
    ++m_cursor;
    return true;
}

bool RunPatchApplication(const file::CFileName& updater, const std::wstring& library, const std::wstring& update,
                         qvx::CLogger& logger, const std::function<void()>& pump)
{
    env::CContextScope scope(L"Spawning patch application", updater.AsString(), kUpdateUnit, 130);
    plat::proc::StartInfo info;
    info.program = plat::text::ToUtf8(updater.AsString());
    info.arguments = {plat::text::ToUtf8(library), plat::text::ToUtf8(update)};
    info.captureOutput = true;
    info.pipeInput = true;
    plat::proc::CProcess process;
    try {
        process = plat::proc::CProcess::Start(info);
    } catch (const plat::proc::CProcessError& e) {
        throw env::CExceptionUser(L"Unable to start " + updater.AsString(), plat::text::FromUtf8(std::strerror(e.Error())),
                                  kUpdateUnit, 142);
    }
    // An updater that reads its input meets the end at once instead of waiting for an answer
    // nobody will type.
    process.CloseInput();
    // Everything the updater prints, to the end of its output, while the
    // window keeps being served.
    std::string report;
    char block[4096];
    while (true) {
        // No value means the slice passed without output, 0 means the output has ended, and any
        // other number is the count of bytes now in the block. A report of 5000 bytes therefore
        // takes at least two reads.
        const std::optional<size_t> read = process.ReadOutputFor(block, sizeof block, kSlice);
        if (!read) {
            if (pump)
                pump();
            continue;
        }
        if (*read == 0)
            break;
        report.append(block, *read);
    }
    // The wait follows the reading because an updater blocked on a full pipe would never exit. It
    // is still needed after the end of output, as a process can close its output and run on.
    while (!process.Wait(kSlice)) {
        if (pump)
            pump();
    }
    // Logged before the exit code is looked at, so that a failed update leaves its report in the
    // log as well.
    logger.Log(1, plat::text::FromAnsi(report));
    if (process.ExitCode() == 0)
        return true;
    logger.Log(qvx::CLogger::CDestinationSet(0, 1),
               L"Update of " + library + L" failed (exit status " + std::to_wstring(process.ExitCode()) + L")");
    return false;
}

} // namespace vpf
