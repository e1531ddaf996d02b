// venctool: the VENC side of the VPF importer without its windows, for tests
// and the demo. Commands:
//   venctool create VENC   make a new, empty VENC in an empty or missing
//                          folder, noted in the VENC's run log
//   venctool list VENC     the databases the VENC holds, one name a line (a
//                          merge a kill stopped is put right first)
//   venctool install VENC SOURCE
//                          install the database at SOURCE (its root folder,
//                          or a zip of its zipped parts) into the VENC
//   venctool update VENC UPDATES
//                          apply the DNC update files of UPDATES (a folder
//                          or a zip) through the external updater
//   venctool updater [PATH]
//                          the external updater's path (the machine setting
//                          "Directories"/"DNC updater"), or set it
// Settings are those of ImportVpf, whose VENC work this tool does.
#include "venc/FindSource.h"
#include "venc/Install.h"
#include "venc/Update.h"
#include "venc/VencFolderName.h"
#include "venc/VencLog.h"

#include "ConsoleMonitor.h"
#include "ToolMain.h"

#include <env/Exception.h>
#include <file/FolderOperations.h>
#include <qvx/AppRegistry.h>
#include <qvx/ProfileLocalMachine.h>
#include <vpf/Venc.h>

#include <plat/Text.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using tools::CConsoleMonitor;

vpf::CVencFolderName VencArgument(const std::string& text)
{
    if (text.empty())
        throw tools::CUsageError("an empty VENC folder was given");
    return vpf::CVencFolderName(file::CFolderName(plat::text::FromUtf8(text)).Absolute());
}

int Create(const tools::CCommandLine& words)
{
    vpf::CVencFolderName venc = VencArgument(words[0]);
    // As the wizard does for a folder typed that does not exist yet.
    if (!venc.GetFolder().Exists())
        file::CreateFolderPath(venc.GetFolder());
    venc.Create();
    vpf::CVencLogs logs;
    logs.Enable(venc);
    CConsoleMonitor monitor;
    monitor.Log(qvx::CLogger::CDestinationSet(0, 1), L"Created DNC Chart Folder " + venc.GetFolder().AsString());
    return 0;
}

// The lines a recovery logs, kept for the VENC's run log.
class CRecoveryLines : public qvx::CLogger::CDestination {
public:
    void Write(const std::wstring& text) override { lines.push_back(text); }
    std::vector<std::wstring> lines;
};

int List(const tools::CCommandLine& words)
{
    const vpf::CVencFolderName venc = VencArgument(words[0]);
    if (!venc.IsValid())
        throw env::CExceptionUser(L"Not a valid DNC Chart Folder", venc.GetFolder().AsString(), L"VencTool", 57);
    // As a writer opening the VENC: a merge a kill stopped is put right
    // first, and what was put back goes to the VENC's run log.
    CRecoveryLines recovered;
    qvx::CLogger recovery;
    recovery.SetDestination(1, &recovered);
    vpf::CVencLogs logs;
    if (vpf::RecoverOnOpening(venc, &recovery)) {
        logs.Enable(venc);
        qvx::CLogger log;
        for (const std::wstring& line : recovered.lines)
            log.Log(1, line);
    }
    const auto opened = std::make_shared<vpf::CVenc>(venc.GetFolder().AsString());
    vpf::CVenc::CDatabaseIterator databases(*opened);
    CConsoleMonitor monitor;
    while (databases.Next())
        monitor.Log(0, databases.Name());
    return 0;
}

// A source folder, or the folder a zip was unpacked into (kept alive by
// unpacked while the work reads it); one that is not there is named.
file::CFolderName SourceFolder(const std::string& text, vpf::CZipCheck::Evaluation evaluate, bool install,
                               vpf::SZipResult& unpacked)
{
    const std::wstring path =
        file::CFolderName(plat::text::FromUtf8(tools::ExistingPath(text).string())).GetWithoutBackslash();
    if (!file::CFileName(path).Exists())
        return file::CFolderName(path);
    const std::atomic<bool> stop{false};
    unpacked = evaluate(file::CFileName(path), stop);
    if (!unpacked.ok)
        throw env::CExceptionUser(unpacked.message, path, L"VencTool", 90);
    const file::CFolderName root = unpacked.unpacked->GetPath();
    return install ? root.CombineFolder(unpacked.databaseFolder) : root;
}

// The job's steps as the work pages run them; 1 when there was nothing to do.
template <class Job>
int RunJob(CConsoleMonitor& monitor, Job& job, size_t count, const wchar_t* nothing, const wchar_t* action)
{
    if (count == 0) {
        monitor.Log(0, nothing);
        return 1;
    }
    monitor.Start(int(count), action);
    while (job.Step(monitor))
        monitor.Step(false);
    return 0;
}

int Install(const tools::CCommandLine& words)
{
    const vpf::CVencFolderName venc = VencArgument(words[0]);
    vpf::SZipResult unpacked;
    const file::CFolderName source = SourceFolder(words[1], vpf::CFindDatabaseZip::EvaluateZip, true, unpacked);
    const bool zipped = bool(unpacked.unpacked);
    const vpf::SDatabaseFolderView database = vpf::CheckDatabaseFolder(source, zipped, zipped ? &unpacked : nullptr);
    if (!database.valid) {
        // Named as the user gave it: the scratch folder a zip was unpacked
        // into is gone when this is read.
        if (database.fault) {
            const std::wstring damaged = vpf::kDamagedDatabaseProblem;
            throw env::CExceptionUser(database.description.rfind(damaged, 0) == 0 ? damaged : database.description,
                                      vpf::DescribeSourceFile(unpacked, database.fault->file) + L": " +
                                          database.fault->reason,
                                      L"VencTool", 104);
        }
        throw env::CExceptionUser(database.description,
                                  zipped ? vpf::DescribeSourceFile(unpacked, source.AsString()) : source.AsString(),
                                  L"VencTool", 104);
    }
    vpf::CVencLogs logs;
    if (venc.IsValid())
        logs.Enable(venc);
    CConsoleMonitor monitor;
    vpf::CInstall install(venc, source, database.databaseName);
    if (zipped)
        install.SetSourceName(unpacked.zip);
    return RunJob(monitor, install, install.GetLibraryCount(),
                  L"This folder does not contain any libraries that can be installed", L"Installing DNC libraries");
}

int Update(const tools::CCommandLine& words)
{
    const vpf::CVencFolderName venc = VencArgument(words[0]);
    vpf::SZipResult unpacked;
    const file::CFolderName updates = SourceFolder(words[1], vpf::CFindUpdatesZip::EvaluateZip, false, unpacked);
    vpf::CVencLogs logs;
    if (venc.IsValid())
        logs.Enable(venc);
    CConsoleMonitor monitor;
    vpf::CUpdate update(venc, updates);
    const int result = RunJob(monitor, update, update.GetLibraryCount(),
                              L"This folder does not contain any update files that can be used with this DNC chart "
                              L"folder",
                              L"Updating DNC libraries");
    return result != 0 || update.GetFailureCount() != 0 ? 1 : 0;
}

// The updater is kept only when it is a program that is there.
int Updater(const tools::CCommandLine& words)
{
    if (words.Count() == 1) {
        const std::wstring path = plat::text::FromUtf8(words[0]);
        if (path.empty() || path[0] != L'/')
            throw env::CExceptionUser(L"The updater's path must be absolute", path, L"VencTool", __LINE__);
        const std::filesystem::path program = tools::ExistingFile(words[0]);
        std::error_code failed;
        const std::filesystem::perms perms = std::filesystem::status(program, failed).permissions();
        if (failed || (perms & (std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                                std::filesystem::perms::others_exec)) == std::filesystem::perms::none)
            throw env::CExceptionUser(L"The updater is not a program", path, L"VencTool", __LINE__);
        qvx::CProfileLocalMachine(L"Directories").SetString(L"DNC updater", path);
    }
    CConsoleMonitor monitor;
    monitor.Log(0, vpf::DncUpdaterPath().AsString());
    return 0;
}

constexpr const char* kUsage =
    "usage: venctool create VENC | list VENC | install VENC SOURCE | update VENC UPDATES | updater [PATH]\n";

} // namespace

int main(int argc, char** argv)
{
    return tools::RunCommands("venctool", kUsage, argc, argv,
                              {
                                  {"create", {{}, 1, 1, Create}},
                                  {"list", {{}, 1, 1, List}},
                                  {"install", {{}, 2, 2, Install}},
                                  {"update", {{}, 2, 2, Update}},
                                  {"updater", {{}, 0, 1, Updater}},
                              },
                              [] { qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportVpf"); });
}
