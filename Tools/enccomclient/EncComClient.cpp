// A client of ImportEnc's component server, written against its public
// header only: it creates "ImportEnc.Manager" over the session bus (the
// program started for it), points it at a SENC (made first when the folder
// is none), installs an exchange set and prints the job's events as they
// arrive. It ends 1, naming the file, when a call fails, no OnFinished
// comes, or a cell of the set is not in the SENC afterwards.
#include "ToolMain.h"

#include <ImportEncComProxies.h>

#include <plat/Text.h>
#include <plat/com/Client.h>
#include <plat/com/ComPtr.h>
#include <plat/com/ErrorInfo.h>
#include <plat/com/EventSink.h>
#include <plat/com/LocalServer.h>
#include <plat/com/Variant.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Drives one install command from start to exit status. main turns the two words into full paths
// and opens COM around Install, which creates the manager, opens the SENC, notes the cells the set
// lists, subscribes to events and only then starts the job. The job's end is learnt from an event
// handler that sets a flag the wait loop tests. After that the SENC's own files are searched for
// each noted cell, so success does not rest on the server's word alone. Failed calls go through
// Check, which prints them and lets the caller stop.
constexpr const char* kTool = "enccomclient";
constexpr const char* kUsage =
    "usage: enccomclient install SENC EXCHANGE_SET\n"
    "  Installs the exchange set into the SENC (made when the folder is none) through\n"
    "  ImportEnc's Manager on the session bus, printing the events.\n";
// How long an installation may take before the client gives up.
constexpr auto kJobLimit = std::chrono::minutes(20);

using plat::com::CComPtr;
using plat::com::HRESULT;

std::string Utf8(const std::wstring& text)
{
    return plat::text::ToUtf8(text);
}

// "<what> <file>: <the server's text> (0x...)", and false, for a failed call.
bool Check(HRESULT hr, const char* what, const std::wstring& file)
{
    // Any success code passes, not just S_OK.
    if (plat::com::SUCCEEDED(hr))
        return true;
    // The error information belongs to the latest failed call, so it is fetched before anything
    // else is called; without it the line still carries the code.
    const std::optional<plat::com::CErrorInfo> info = plat::com::GetErrorInfo();
    std::fprintf(stderr, "%s: %s %s: %s (0x%08x)\n", kTool, what, Utf8(file).c_str(),
                 info ? Utf8(info->description).c_str() : "no error information", static_cast<unsigned>(hr));
    return false;
}

std::wstring Text(const plat::com::VARIANT* value)
{
    // A null pointer or a value of another type gives an empty string, so the event handlers can
    // print whatever arrives.
    return value && value->vt == plat::com::VT_BSTR ? plat::com::FromBstr(value->bstrVal) : std::wstring();
}

// The names of the cells the set's catalogue lists, through EnumCells.
bool ListCells(IManager* manager, const std::wstring& set, std::vector<std::wstring>& names)
{
    CComPtr<ICells> cells;
    if (!Check(manager->EnumCells(plat::com::CComBSTR(std::wstring_view(set)), &cells), "listing the cells of",
               set))
        return false;
    int32_t count = 0;
    if (!Check(cells->get_Count(&count), "counting the cells of", set))
        return false;
    // The collection counts from 1: with a count of 3 the items asked for are 1, 2 and 3, and a
    // count of 0 leaves names as it was.
    for (int32_t i = 1; i <= count; ++i) {
        plat::com::CComVariant index(i);
        CComPtr<ICell> cell;
        plat::com::BSTR name = nullptr;
        if (!Check(cells->get_Item(index, &cell), "reading a cell of", set) ||
            !Check(cell->get_Name(&name), "reading a cell's name of", set))
            return false;
        // The name is copied into a wstring first, because the BSTR is the caller's to free and is
        // gone after the next line.
        names.push_back(plat::com::FromBstr(name));
        plat::com::SysFreeString(name);
    }
    return true;
}

int Install(const std::wstring& senc, const std::wstring& set)
{
    plat::com::GUID clsid;
    if (!Check(plat::com::CLSIDFromProgID(L"ImportEnc.Manager", &clsid), "finding ImportEnc.Manager for", senc))
        return 1;
    CComPtr<IManager> manager;
    if (!Check(plat::com::CoCreateInstance(clsid, nullptr, plat::com::CLSCTX_LOCAL_SERVER, IID_IManager,
                                           manager.Out()),
               "creating ImportEnc.Manager for", senc))
        return 1;
    const plat::com::CComBSTR sencText{std::wstring_view(senc)};
    plat::com::VARIANT_BOOL isSenc = plat::com::VARIANT_FALSE;
    if (!Check(manager->IsValidSencFolder(sencText, &isSenc), "testing", senc))
        return 1;
    // The folder is created only when the test said it is no SENC; an existing one goes straight
    // to put_SencFolder.
    if (isSenc == plat::com::VARIANT_FALSE && !Check(manager->CreateSencFolder(sencText), "creating", senc))
        return 1;
    if (!Check(manager->put_SencFolder(sencText), "opening", senc))
        return 1;
    // Read before the job starts: a set whose catalogue cannot be listed ends the run with nothing
    // installed, and the list is what the final search is held against.
    std::vector<std::wstring> cells;
    if (!ListCells(manager.Get(), set, cells))
        return 1;

    bool finished = false;
    plat::com::CEventSink* sink = plat::com::CEventSink::Create(DIID__IManagerEvents);
    sink->On(2, [](const std::vector<const plat::com::VARIANT*>& a) {
        std::printf("OnProgress(%d, %d, \"%s\")\n", a.at(0)->lVal, a.at(1)->lVal, Utf8(Text(a.at(2))).c_str());
        std::fflush(stdout);
        return plat::com::S_OK;
    });
    sink->On(1, [](const std::vector<const plat::com::VARIANT*>& a) {
        // The server's text may bring its own line end. "Done\r\n" loses "\n", then "\r", and
        // prints as "Done" with the single newline of the format.
        std::wstring text = Text(a.at(0));
        while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
            text.pop_back();
        std::printf("OnMessage: %s\n", Utf8(text).c_str());
        std::fflush(stdout);
        return plat::com::S_OK;
    });
    // The handler holds a reference to the local flag, which is the only thing that ends the wait
    // below early.
    sink->On(3, [&finished](const std::vector<const plat::com::VARIANT*>&) {
        std::printf("OnFinished\n");
        std::fflush(stdout);
        finished = true;
        return plat::com::S_OK;
    });
    CComPtr<plat::com::IConnectionPointContainer> container;
    CComPtr<plat::com::IConnectionPoint> point;
    uint32_t cookie = 0;
    // Each step needs the pointer the one before it filled, so the chain stops at the first
    // failure and prints one message.
    const bool advised =
        Check(manager->QueryInterface(plat::com::IID_IConnectionPointContainer,
                                      container.Out()),
              "asking for the events of", senc) &&
        Check(container->FindConnectionPoint(DIID__IManagerEvents, &point), "finding the events of", senc) &&
        Check(point->Advise(sink, &cookie), "advising the events of", senc);
    // Gives up this function's own reference on both outcomes. Once advised, the connection point
    // holds the sink, so the raw pointer is not used below this line.
    sink->Release();
    if (!advised)
        return 1;
    std::printf("Installing %s into %s\n", Utf8(set).c_str(), Utf8(senc).c_str());
    std::fflush(stdout);
    // Comes after Advise so that events sent early in the job, even a quick OnFinished, have a
    // receiver.
    if (!Check(manager->InstallTransmittal(plat::com::CComBSTR(std::wstring_view(set))), "installing", set))
        return 1;
    // A steady clock keeps the limit unaffected by changes to the system time.
    const auto end = std::chrono::steady_clock::now() + kJobLimit;
    // Both conditions are tested only between dispatch calls, so the wait can pass the limit by
    // the length of one call.
    while (!finished && std::chrono::steady_clock::now() < end)
        plat::com::DispatchLocalServerEvents(1000);
    if (!finished) {
        std::fprintf(stderr, "%s: no end of the installation of %s came\n", kTool, Utf8(set).c_str());
        return 1;
    }
    point->Unadvise(cookie);
    int result = 0;
    // A missing cell does not end the loop, so every one is named before the result of 1 is
    // returned. With no cells listed the result stays 0.
    for (const std::wstring& cell : cells) {
        const std::filesystem::path entry = std::filesystem::path(senc) / "cells";
        bool found = false;
        std::error_code ec;
        // Looks at any depth for the exact name, such as "US5HA24M.entry" for cell US5HA24M.
        // Through ec, a "cells" folder that cannot be opened gives an empty walk, and the cell
        // counts as not found instead of an exception ending the check.
        for (const auto& item : std::filesystem::recursive_directory_iterator(entry, ec))
            found = found || item.path().filename() == cell + L".entry";
        if (!found) {
            std::fprintf(stderr, "%s: %s of %s is not installed in %s\n", kTool, Utf8(cell).c_str(),
                         Utf8(set).c_str(), Utf8(senc).c_str());
            result = 1;
        }
    }
    if (result == 0)
        std::printf("%zu cell(s) of %s installed into %s\n", cells.size(), Utf8(set).c_str(), Utf8(senc).c_str());
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    return tools::RunCommands(kTool, kUsage, argc, argv,
                              {{"install", {{}, 2, 2, [](const tools::CCommandLine& words) {
                                                // The server takes folders named in full.
                                                const std::filesystem::path senc = tools::place::Absolute(words[0]);
                                                // Unlike the SENC, which may still have to be made,
                                                // the set must already be there.
                                                const std::filesystem::path set = tools::ExistingPath(words[1]);
                                                plat::com::CoInitialize();
                                                // Install's COM pointers are its locals, so they are
                                                // released when it returns, before CoUninitialize;
                                                // holding one in this lambda would break that order.
                                                const int result = Install(plat::text::FromUtf8(senc.string()),
                                                                           plat::text::FromUtf8(set.string()));
                                                plat::com::CoUninitialize();
                                                return result;
                                            }}}});
}
