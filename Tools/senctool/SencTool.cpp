// senctool: the SENC side of the ENC importer without its windows, for tests
// and the demo. Commands:
//   senctool create DIR      make a new, empty SENC in DIR (named in full)
//   senctool directory DIR   rebuild DIR's cell directory from its cell folders
//   senctool list PATH       what an exchange set (a folder, a zip, or a folder of volumes) holds
//   senctool catalogue DIR   write DIR/CATALOG.031 for the files below DIR
//   senctool hwid            store the S-63 hardware identifier read from
//                            standard input (never from the command line)
//   senctool import SENC PATH  install an exchange set (folder, volumes or zip)
//                            into SENC, printing the log and the result
//   senctool cellfile SENC FILE  install one base or update file of a cell
//   senctool update SENC PROVIDER  bring SENC up to date from the chart
//                            update service (NOAA, PRIMAR or AVCS, or the
//                            Manager's numbers 0, 1 and 2) named by the
//                            machine setting "Web"/"Nydra"; exits 0 only
//                            when the run succeeded
//   senctool service [URL [CAFILE]]  show, or set, the machine settings of
//                            the service: "Web"/"Nydra" (an https URL with
//                            a host) and "Web"/"CA file"; exits 1 naming
//                            the settings file when it cannot be written
//   senctool token           store the service's access token read from
//                            standard input (never from the command line)
// Settings are those of ImportEnc, whose SENC work this tool does.
#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>
#include <s57/store/SencMetaData.h>

#include <s63/S63Permit.h>

#include <s57/records/CellManifests.h>
#include "senc/ExchangeSetSource.h"
#include "senc/ChartUpdateRun.h"
#include "senc/InstallHelpers.h"
#include "senc/InstallWork.h"
#include "senc/ModelCellBuilder.h"

#include "ToolMain.h"

#include <nydrac/Http.h>
#include <plat/Registry.h>
#include <qvx/AppRegistry.h>
#include <qvx/ProfileLocalMachine.h>
#include <qvx/ProfilePrivate.h>
#include <plat/Text.h>
#include <qvx/ProgressMonitor.h>
#include <plat/MessageLoop.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace {

std::string Utf8Count(size_t count, const wchar_t* noun)
{
    return plat::text::ToUtf8(s57::install::Counted(static_cast<long long>(count), noun));
}

// What the import's result number says (InstallCellMap's completion).
const char* ImportResultText(int result)
{
    switch (result) {
    case 0:
        return "the import was stopped";
    case 1:
        return "the import finished and no cell failed";
    case 2:
        return "some cells failed";
    default:
        return "the import did not finish";
    }
}

// Writes every log line to standard output. A problem's context lines
// carry their values, so the file or request behind a failure is named.
class CConsoleMonitor : public qvx::CProgressMonitor {
public:
    void OnLog(CDestinationSet, const std::wstring& text) override
    {
        std::printf("%s\n", plat::text::ToUtf8(text).c_str());
    }
    void LogProblem(const env::CExceptionBase& e, const env::CContextTrail& trail) override
    {
        Log(1, e.GetProblem());
        Log(1, e.GetDetail());
        for (const env::CContextTrailEntry& entry : trail)
            Log(1, L"\t" + entry.description + (entry.value.empty() ? L"" : L" - " + entry.value));
    }
};

// One line of standard input without its line end; false when there is none.
bool ReadInputLine(std::string& line)
{
    char buffer[1024] = {};
    if (!std::fgets(buffer, sizeof buffer, stdin))
        return false;
    line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return true;
}

// A store folder typed on the command line; a relative one is taken from
// the current folder.
file::CFolderName FolderArgument(const std::string& text)
{
    if (text.empty())
        throw tools::CUsageError("an empty SENC folder was given");
    return file::CFolderName(plat::text::FromUtf8(text)).Absolute();
}

// A new SENC is made only where it was named in full: an empty or relative
// name would make one in whatever folder the tool happens to run in.
int Create(const tools::CCommandLine& words)
{
    if (words[0].empty() || words[0][0] != '/')
        throw tools::CUsageError("the SENC folder to create must be an absolute path, not \"" + words[0] + "\"");
    const file::CFolderName folder = FolderArgument(words[0]);
    s57::CSencFolderName(folder).Create();
    s57::WriteSchemeCertificates(folder);
    std::printf("Created SENC %s (%s, version %d)\n", words.Text(0),
                plat::text::ToUtf8(s57::DescribeSencType(s57::CSencMetaData(folder))).c_str(),
                s57::CSencMetaData(folder).GetVersionNumber());
    return 0;
}

int Directory(const tools::CCommandLine& words)
{
    const file::CFolderName folder = FolderArgument(words[0]);
    CConsoleMonitor monitor;
    s57::CanBeModified(folder, monitor);
    s57::CSencLockFile lock(s57::CSencFolderName(folder).GetMarkerFile().AsString(), true);
    const auto directory = s57::CCellDirectory::Create(folder, monitor);
    directory->Save();
    std::printf("Directory %s: %s, %zu unreadable\n", plat::text::ToUtf8(directory->GetPath().AsString()).c_str(),
                Utf8Count(directory->size(), L"cell").c_str(), directory->GetUnreadable().size());
    return 0;
}

void ListSource(s57::CExchangeSetSource& source)
{
    std::printf("%s\n", plat::text::ToUtf8(source.Describe()).c_str());
    CConsoleMonitor monitor;
    for (const s57::SCellIdentifier& id : source.GetCells(&monitor))
        std::printf("  %s 0x%04X\n", plat::text::ToUtf8(id.name).c_str(), id.productAndUsage);
}

[[noreturn]] void RefuseSource(const std::filesystem::path& path)
{
    throw env::CExceptionUser(L"Not a valid source of S57 data", plat::text::FromUtf8(path.string()), L"SencTool",
                              __LINE__);
}

int List(const tools::CCommandLine& words)
{
    const std::filesystem::path path = tools::ExistingPath(words[0]);
    if (std::filesystem::is_regular_file(path)) {
        s57::CZippedExchangeSetSource zipped{path};
        if (!zipped.IsValid())
            RefuseSource(path);
        ListSource(zipped.GetSource());
        return 0;
    }
    s57::CExchangeSetSource source{path};
    if (source.GetKind() != s57::CExchangeSetSource::kNone) {
        ListSource(source);
        return 0;
    }
    const s57::CExchangeSetVolumes volumes{path};
    if (volumes.Count() == 0)
        RefuseSource(path);
    std::printf("%s\n", Utf8Count(volumes.Count(), L"volume").c_str());
    for (const std::filesystem::path& volume : volumes.GetVolumes()) {
        std::printf("%s: ", volume.filename().string().c_str());
        s57::CExchangeSetSource v(volume);
        ListSource(v);
    }
    return 0;
}

int Catalogue(const tools::CCommandLine& words)
{
    const std::filesystem::path folder = tools::ExistingFolder(words[0]);
    CConsoleMonitor monitor;
    s57::WriteExchangeSetCatalogue(folder, monitor);
    std::printf("Wrote %s/CATALOG.031\n", words.Text(0));
    return 0;
}

int HardwareId(const tools::CCommandLine&)
{
    std::string hwId;
    if (!ReadInputLine(hwId))
        throw tools::CUsageError("no hardware identifier on standard input");
    s63::CAuthenticationSettings::WriteHardwareIdSetting(hwId);
    std::printf("S-63 hardware identifier stored\n");
    return 0;
}

int Import(const tools::CCommandLine& words)
{
    const file::CFolderName folder = FolderArgument(words[0]);
    const std::filesystem::path source = tools::ExistingPath(words[1]);
    CConsoleMonitor monitor;
    monitor.SetAskOnProblem(false);
    s57::CanBeModified(folder, monitor);
    s57::CSencLockFile lock(s57::CSencFolderName(folder).GetMarkerFile().AsString(), true);
    const auto settings = s57::CCellUpdateLogAndCheckSettings::FromProfile();
    const auto map = s57::MapTransmittal(source, folder, {}, monitor, settings);
    int result = -1;
    const auto import = s57::InstallCellMap(map, folder, s57::kDefaultEdgeTolerance, settings, monitor,
                                            [&](int r) { result = r; });
    plat::thread::CMessageLoop::ForThisThread().PumpUntil([&] { return import->IsFinished(); },
                                                          plat::thread::CMessageLoop::kInfinite);
    std::printf("Result %d: %s\n", result, ImportResultText(result));
    return result == 1 ? 0 : 1;
}

int CellFile(const tools::CCommandLine& words)
{
    const file::CFolderName folder = FolderArgument(words[0]);
    const std::filesystem::path cellFile = tools::ExistingFile(words[1]);
    CConsoleMonitor monitor;
    s57::CanBeModified(folder, monitor);
    s57::CSencLockFile lock(s57::CSencFolderName(folder).GetMarkerFile().AsString(), true);
    const auto outcome = s57::InstallCellFile(folder, cellFile, s57::kDefaultEdgeTolerance,
                                              s57::CCellUpdateLogAndCheckSettings::FromProfile(), monitor);
    s57::CCellDirectory::Create(folder, monitor)->Save();
    std::printf("Outcome %d %d %d %d\n", outcome[0], outcome[1], outcome[2], outcome[3]);
    return 0;
}

int Update(const tools::CCommandLine& words)
{
    const std::map<std::string, int> providers = {
        {"NOAA", s57::kProviderNoaa}, {"PRIMAR", s57::kProviderPrimar}, {"AVCS", s57::kProviderAvcs},
        {"0", s57::kProviderNoaa},    {"1", s57::kProviderPrimar},      {"2", s57::kProviderAvcs}};
    const auto provider = providers.find(plat::text::ToUtf8(plat::text::ToUpper(plat::text::FromUtf8(words[1]))));
    if (provider == providers.end())
        throw tools::CUsageError("unknown provider " + words[1] + " (NOAA, PRIMAR or AVCS)");
    s57::SChartUpdateOptions options;
    options.sencFolder = FolderArgument(words[0]);
    // A SENC that is not there ends the command with that failure alone,
    // before any service is asked and without the run's cancelled outcome.
    if (!s57::CSencFolderName(options.sencFolder).IsSenc())
        throw env::CExceptionUser(L"No S57 chart folder found", options.sencFolder.AsString(),
                                  tools::toolmain::kSourceFile, tools::toolmain::kGuardLine);
    options.provider = provider->second;
    // The windows' tolerance, so that the tool's cells are the wizards'.
    options.tolerance = s57::kDefaultEdgeTolerance;
    // Unconfigured machines contact nothing.
    options.baseUrl = qvx::CProfileLocalMachine(L"Web").GetString(L"Nydra", L"", false);
    if (options.baseUrl.empty()) {
        std::fprintf(stderr, "senctool: no chart update service configured (machine setting Web/Nydra)\n");
        return 1;
    }
    CConsoleMonitor monitor;
    monitor.SetAskOnProblem(false);
    const int outcome = s57::RunChartUpdate(options, monitor);
    std::printf("Outcome %d\n", outcome);
    // A cancelled (0) or failed (2) run is a failure of the tool.
    return outcome == s57::kOutcomeSucceeded ? 0 : 1;
}

// Both values are checked before either is kept, so a bad one changes
// nothing: the address must be an https URL naming a host (the requests
// carry the user's token), and the machine's settings must take the
// values (an ordinary user may read them but not write them).
int Service(const tools::CCommandLine& words)
{
    if (words.Count() >= 1) {
        if (words[0].empty())
            throw tools::CUsageError("an empty service address was given");
        bool https = false;
        try {
            const nydrac::CUrl url({plat::text::FromUtf8(words[0])});
            https = url.IsSecure() && !url.GetServer().empty();
        } catch (const env::CExceptionBase&) {
        }
        if (!https)
            throw tools::CUsageError("the service address must be an https URL with a host, not \"" + words[0] + "\"");
    }
    std::optional<file::CFileName> caFile;
    if (words.Count() == 2) {
        if (words[1].empty())
            throw tools::CUsageError("an empty CA file was given");
        caFile = file::CFileName(plat::text::FromUtf8(std::filesystem::absolute(words[1]).string()));
        if (!caFile->Exists())
            throw env::CExceptionUser(L"File not found", caFile->AsString(), L"SencTool", __LINE__);
    }
    if (words.Count() >= 1) {
        const std::wstring settings = plat::text::FromUtf8(plat::reg::HivePath(plat::reg::Hive::LocalMachine));
        const auto unwritable = [&] {
            return env::CExceptionUser(L"The service settings cannot be written",
                                       settings + L" cannot be written (the machine's settings need an "
                                                  L"administrator)",
                                       L"SencTool", __LINE__);
        };
        plat::reg::CKey key;
        if (plat::reg::CKey::Create(plat::reg::Hive::LocalMachine, qvx::GetMachineKeyPath() + L"\\Web",
                                    plat::reg::Access::All, key) != plat::reg::Error::Success)
            throw unwritable();
        if (key.SetString(L"Nydra", plat::text::FromUtf8(words[0])) != plat::reg::Error::Success ||
            (caFile && key.SetString(L"CA file", caFile->AsString()) != plat::reg::Error::Success))
            throw unwritable();
    }
    qvx::CProfileLocalMachine web(L"Web");
    std::printf("Nydra %s\nCA file %s\n", plat::text::ToUtf8(web.GetString(L"Nydra", L"", false)).c_str(),
                plat::text::ToUtf8(web.GetString(L"CA file", L"", false)).c_str());
    return 0;
}

int Token(const tools::CCommandLine&)
{
    std::string token;
    if (!ReadInputLine(token) || token.empty())
        throw tools::CUsageError("no access token on standard input");
    qvx::CProfilePrivate(L"Web").SetString(L"Access token", plat::text::FromUtf8(token));
    std::printf("Access token stored\n");
    return 0;
}

constexpr const char* kUsage = "usage: senctool create DIR | directory DIR | list PATH | catalogue DIR | hwid < HW_ID"
                               " | import SENC PATH | cellfile SENC FILE | update SENC PROVIDER"
                               " | service [URL [CAFILE]] | token < TOKEN\n";

} // namespace

int main(int argc, char** argv)
{
    return tools::RunCommands("senctool", kUsage, argc, argv,
                              {
                                  {"create", {{}, 1, 1, Create}},
                                  {"directory", {{}, 1, 1, Directory}},
                                  {"hwid", {{}, 0, 0, HardwareId}},
                                  {"list", {{}, 1, 1, List}},
                                  {"catalogue", {{}, 1, 1, Catalogue}},
                                  {"import", {{}, 2, 2, Import}},
                                  {"cellfile", {{}, 2, 2, CellFile}},
                                  {"update", {{}, 2, 2, Update}},
                                  {"service", {{}, 0, 2, Service}},
                                  {"token", {{}, 0, 0, Token}},
                              },
                              [] {
                                  qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportEnc");
                                  s57::UseModelCellBuilder();
                              });
}
