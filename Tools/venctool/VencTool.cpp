// venctool: the VENC side of the VPF importer without its windows, for tests
// and the demo. Commands:
//   venctool create VENC   make a new, empty VENC in an empty or missing
//                          folder, noted in the VENC's run log
//   venctool list VENC     the databases the VENC holds, one name a line
// Settings are those of ImportVpf, whose VENC work this tool does.
#include "venc/VencFolderName.h"
#include "venc/VencLog.h"

#include "ConsoleMonitor.h"
#include "ToolMain.h"

#include <env/Exception.h>
#include <file/FolderOperations.h>
#include <qvx/AppRegistry.h>
#include <vpf/Venc.h>

#include <plat/Text.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

using tools::CConsoleMonitor;

vpf::CVencFolderName VencArgument(const char* text)
{
    return vpf::CVencFolderName(file::CFolderName(plat::text::FromUtf8(text)).Absolute());
}

int Create(int argc, char** argv)
{
    if (argc != 1)
        return 2;
    vpf::CVencFolderName venc = VencArgument(argv[0]);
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

int List(int argc, char** argv)
{
    if (argc != 1)
        return 2;
    const vpf::CVencFolderName venc = VencArgument(argv[0]);
    if (!venc.IsValid())
        throw env::CExceptionUser(L"Not a valid DNC Chart Folder", venc.GetFolder().AsString(), L"VencTool", 57);
    const auto opened = std::make_shared<vpf::CVenc>(venc.GetFolder().AsString());
    vpf::CVenc::CDatabaseIterator databases(*opened);
    CConsoleMonitor monitor;
    while (databases.Next())
        monitor.Log(0, databases.Name());
    return 0;
}

constexpr const char* kUsage = "usage: venctool create VENC | list VENC\n";

} // namespace

int main(int argc, char** argv)
{
    const std::map<std::string, std::function<int(int, char**)>> commands = {
        {"create", Create},
        {"list", List},
    };
    return tools::RunTool("venctool", kUsage, argc, argv, [&] {
        if (argc < 2 || commands.count(argv[1]) == 0)
            return tools::kUsageError;
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportVpf");
        return commands.at(argv[1])(argc - 2, argv + 2);
    });
}
