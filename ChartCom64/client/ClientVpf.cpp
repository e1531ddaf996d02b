// The small client's VPF manager command:
//
//   chartcom_client vpf DIR TOUCH
//       works with a VPFManager made by its CLSID (it has no ProgID) on the
//       VENCs DIR/venc and DIR/venc2 (DIR/plain is a plain folder): the
//       opens and their refusals, the iterator guide's tree and Use flags,
//       a VPFCatalogueObserver's events while another process (TOUCH, a
//       program that sets the modification time of the file it is given,
//       as the importer does when a run completes) touches the store and
//       this thread pumps its message loop, a second OpenVenc, and the
//       importer start with DIR/bin/ImportVpf (a stand-in that writes its
//       arguments to args.txt beside itself and waits for a "release"
//       file)
#include "client/ClientVpf.h"

#include "client/ClientSupport.h"

#include <ChartCom64.h>

#include <plat/com/EventSink.h>
#include <plat/MessageLoop.h>
#include <plat/Process.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace plat::com;
using namespace chartcom_client;

// RunWithComponents takes a plain function pointer without arguments, so RunVpf puts the command
// line's two values here before it starts PrintVpf; the helpers below read them and nothing else
// writes them.
std::string g_vpfDir;
std::string g_touchProgram;

// The result has no trailing separator; a caller that wants one appends it, as PrintVpf does for
// the second open of venc.
std::wstring VpfPath(const char* name) { return plat::text::FromUtf8(g_vpfDir + "/" + name); }

// Returns early once the condition holds. A condition that is never true turns the call into a
// wait of fixed length during which messages are still handled, which a plain sleep would not do.
bool VpfPumpUntil(const std::function<bool()>& condition, uint32_t ms)
{
    return plat::thread::CMessageLoop::ForThisThread().PumpUntil(condition, ms);
}

// Another process touches the VENC's marker.
int TouchFromAnotherProcess(const char* venc)
{
    plat::proc::StartInfo info;
    info.program = g_touchProgram;
    info.arguments = {"-E", "touch", g_vpfDir + "/" + venc + "/quarvane.venc"};
    plat::proc::CProcess touch = plat::proc::CProcess::Start(info);
    // Blocks until the program has ended, for at most 60 s. When the wait yields no exit status
    // the result is -1, which ExpectTouchEvents prints rather than ending the command.
    return touch.Wait(std::chrono::seconds(60)).value_or(-1);
}

// A template because the database, library and coverage use objects are separate interfaces that
// each offer get_Name.
template <class Itf>
std::string UseName(Itf& use)
{
    CComBSTR name;
    ThrowIfFailed(use.get_Name(&name));
    return Text(name);
}

// Gives the raw VARIANT_BOOL widened to int, so VARIANT_TRUE prints as -1 and not as 1. PrintVpf
// relies on this to show which value a put really left behind.
template <class Itf>
int UseFlag(Itf& use)
{
    VARIANT_BOOL used = 0;
    ThrowIfFailed(use.get_Use(&used));
    return used;
}

// Items count from 1. The guide must hold a database with at least one library, otherwise the
// failing get_Item throws.
CComPtr<IVPFIteratorGuide_LibraryUse> FirstLibrary(IVPFIteratorGuide& guide)
{
    CComPtr<IVPFIteratorGuide_DatabaseUse> database;
    ThrowIfFailed(guide.get_Item(CComVariant(int32_t(1)), &database));
    CComPtr<IVPFIteratorGuide_LibraryUse> library;
    ThrowIfFailed(database->get_Item(CComVariant(int32_t(1)), &library));
    return library;
}

// Looks only in the first library of the first database and compares names exactly. Each call
// fetches use objects anew, which lets callers compare a flag seen through an older object with
// the same flag seen through a fresh one. No match gives a null pointer, and the callers
// dereference the result at once, so the names they ask for must exist in the store.
CComPtr<IVPFIteratorGuide_CoverageUse> CoverageNamed(IVPFIteratorGuide& guide, const std::string& name)
{
    CComPtr<IVPFIteratorGuide_LibraryUse> library = FirstLibrary(guide);
    int32_t count = 0;
    ThrowIfFailed(library->get_Count(&count));
    for (int32_t i = 1; i <= count; ++i) {
        CComPtr<IVPFIteratorGuide_CoverageUse> coverage;
        ThrowIfFailed(library->get_Item(CComVariant(i), &coverage));
        if (UseName(*coverage.Get()) == name)
            return coverage;
    }
    return {};
}

// Walks three levels, databases, libraries and coverages, each indexed from 1 up to and including
// its count. Any failing getter throws and so cuts the printed tree short.
void PrintGuide(IVPFIteratorGuide& guide)
{
    int32_t databases = 0;
    ThrowIfFailed(guide.get_Count(&databases));
    for (int32_t d = 1; d <= databases; ++d) {
        CComPtr<IVPFIteratorGuide_DatabaseUse> database;
        ThrowIfFailed(guide.get_Item(CComVariant(d), &database));
        int32_t libraries = 0;
        ThrowIfFailed(database->get_Count(&libraries));
        std::printf("Database %d: %s, Use %d, %d libraries\n", int(d), UseName(*database.Get()).c_str(),
                    UseFlag(*database.Get()), int(libraries));
        for (int32_t l = 1; l <= libraries; ++l) {
            CComPtr<IVPFIteratorGuide_LibraryUse> library;
            ThrowIfFailed(database->get_Item(CComVariant(l), &library));
            CComPtr<IGeoRect> extent;
            ThrowIfFailed(library->get_Extent(&extent));
            double n = 0, s = 0, e = 0, w = 0;
            ThrowIfFailed(extent->get_LatN(&n));
            ThrowIfFailed(extent->get_LatS(&s));
            ThrowIfFailed(extent->get_LonE(&e));
            ThrowIfFailed(extent->get_LonW(&w));
            int32_t coverages = 0;
            ThrowIfFailed(library->get_Count(&coverages));
            std::printf("  Library %d: %s, Use %d, Extent N %g, S %g, E %g, W %g, %d coverages\n", int(l),
                        UseName(*library.Get()).c_str(), UseFlag(*library.Get()), n, s, e, w, int(coverages));
            for (int32_t c = 1; c <= coverages; ++c) {
                CComPtr<IVPFIteratorGuide_CoverageUse> coverage;
                ThrowIfFailed(library->get_Item(CComVariant(c), &coverage));
                CComBSTR description;
                ThrowIfFailed(coverage->get_Description(&description));
                int32_t level = 0;
                ThrowIfFailed(coverage->get_TopologicalLevel(&level));
                std::printf("    %s \"%s\", Use %d, level %d\n", UseName(*coverage.Get()).c_str(),
                            Text(description).c_str(), UseFlag(*coverage.Get()), int(level));
            }
        }
    }
}

// The names an enumerator of the library hands out.
std::string EnumeratedNames(IVPFIteratorGuide_LibraryUse& library)
{
    CComPtr<IUnknown> unknown;
    ThrowIfFailed(library.get__NewEnum(&unknown));
    CComPtr<IEnumVARIANT> items;
    // _NewEnum hands out a bare IUnknown, so the enumerator interface has to be asked for before
    // items can be fetched.
    ThrowIfFailed(unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(items.Out())));
    std::string names;
    VARIANT item;
    uint32_t fetched = 0;
    // Fetches one item at a time and stops at the first answer other than S_OK, so an error ends
    // the list just as its real end does.
    while (items->Next(1, &item, &fetched) == S_OK) {
        CComPtr<IVPFIteratorGuide_CoverageUse> coverage;
        ThrowIfFailed(item.pdispVal->QueryInterface(IID_IVPFIteratorGuide_CoverageUse,
                                                    reinterpret_cast<void**>(coverage.Out())));
        // Cleared only after QueryInterface has given the coverage pointer its own reference; the
        // variant's reference may go now, and the object stays valid for UseName.
        VariantClear(&item);
        names += (names.empty() ? "" : " ") + UseName(*coverage.Get());
    }
    return names;
}

// One connection of a sink to an observer. The event handler keeps a reference to this struct, so
// it must neither move nor go out of scope while connected; PrintVpf unadvises both of its sinks
// before it returns.
struct SVpfSink {
    CComPtr<CEventSink> sink;
    CComPtr<IConnectionPoint> point;
    uint32_t cookie = 0;
    int changes = 0;
    // Optional action run inside the event handler, after the count has been raised; left empty,
    // the handler only counts.
    std::function<void()> act;
};

void ConnectVpfSink(IVPFCatalogueObserver& observer, SVpfSink& sink)
{
    sink.sink.Attach(CEventSink::Create(DIID__IVPFCatalogueObserverEvents));
    // Handles the event with dispatch ID 1, reported as OnChanged in the output. Counting comes
    // before the action, so an event whose action unregisters the observer is still counted.
    sink.sink->On(1, [&sink](const std::vector<const VARIANT*>&) {
        ++sink.changes;
        if (sink.act)
            sink.act();
        return S_OK;
    });
    CComPtr<IConnectionPointContainer> container;
    ThrowIfFailed(observer.QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(container.Out())));
    ThrowIfFailed(container->FindConnectionPoint(DIID__IVPFCatalogueObserverEvents, &sink.point));
    // The connection point and the cookie are both kept in the struct because Unadvise needs the
    // pair later.
    ThrowIfFailed(sink.point->Advise(sink.sink.Get(), &sink.cookie));
}

// Touches the VENC from another process and counts the events that come
// within 4 s, then waits to see that no other follows.
void ExpectTouchEvents(const char* what, const char* venc, SVpfSink& sink)
{
    // Reset before the first wait, so an event arriving early, left over from an earlier step,
    // shows up in the printed count too.
    sink.changes = 0;
    VpfPumpUntil([] { return false; }, 1200); // the marker watch takes its baseline
    const int status = TouchFromAnotherProcess(venc);
    // Ends at the first event. When none comes the full 4 s pass, and the whole check then takes
    // 1.2 + 4 + 1.5 = 6.7 s plus the time of the touch.
    VpfPumpUntil([&] { return sink.changes > 0; }, 4000);
    VpfPumpUntil([] { return false; }, 1500);
    std::printf("%s (touch status %d): OnChanged %d\n", what, status, sink.changes);
}

// Makes a manager of its own, so that the first start is tried on one that has never opened a
// VENC, whatever PrintVpf did with its managers.
void PrintInstaller(ILibrary& library)
{
    CComPtr<IVPFManager> manager =
        MakeByClsid<IVPFManager>(CLSID_VPFManager, L"ChartCom.VPFManager", IID_IVPFManager);
    const CComBSTR bin(VpfPath("bin")), plain(VpfPath("plain"));
    std::printf("RunInstallApplication before OpenVenc: %s\n", Answer(manager->RunInstallApplication(bin)).c_str());
    ThrowIfFailed(manager->OpenVenc(&library, CComBSTR(VpfPath("venc"))));
    std::printf("RunInstallApplication of a folder without it: %s\n",
                Answer(manager->RunInstallApplication(plain)).c_str());
    std::printf("RunInstallApplication: %s\n", Answer(manager->RunInstallApplication(bin)).c_str());
    const std::filesystem::path binDir(g_vpfDir + "/bin");
    std::string arguments;
    for (const std::string& argument : ArgumentsWritten(binDir / "args.txt"))
        arguments += " " + argument;
    std::printf("Arguments:%s\n", arguments.c_str());
    std::filesystem::remove(binDir / "args.txt");
    std::printf("RunInstallApplication while it runs: %s\n", Answer(manager->RunInstallApplication(bin)).c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::printf("Started again: %s\n", std::filesystem::exists(binDir / "args.txt") ? "yes" : "no");
    ReleaseStub(binDir);

    ThrowIfFailed(manager->CloseVenc());
    std::printf("RunInstallApplication after CloseVenc: %s\n", Answer(manager->RunInstallApplication(bin)).c_str());
    // Opens a VENC again first, so that the next two lines show what opening a plain folder does
    // to a manager that already had one open.
    ThrowIfFailed(manager->OpenVenc(&library, CComBSTR(VpfPath("venc"))));
    std::printf("OpenVenc plain again: %s\n", Answer(manager->OpenVenc(&library, plain)).c_str());
    std::printf("RunInstallApplication after it: %s\n", Answer(manager->RunInstallApplication(bin)).c_str());
}

// The steps build on each other: the same manager, guide, observer and use objects are carried
// from one to the next, so moving a step changes what the later ones print.
void PrintVpf()
{
    GUID clsid{};
    std::printf("CLSIDFromProgID ChartCom.VPFManager: %s\n",
                CLSIDFromProgID(L"ChartCom.VPFManager", &clsid) == S_OK ? "found" : "not found");
    CComPtr<ILibrary> library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
    ThrowIfFailed(library->Construct());
    CComPtr<IVPFManager> manager =
        MakeByClsid<IVPFManager>(CLSID_VPFManager, L"ChartCom.VPFManager", IID_IVPFManager);
    CComPtr<IVPFCatalogueObserver> observer =
        Make<IVPFCatalogueObserver>(L"ChartCom.VPFCatalogueObserver", IID_IVPFCatalogueObserver);
    SVpfSink sink;
    ConnectVpfSink(*observer.Get(), sink);
    std::printf("Register before any OpenVenc: %s\n", Answer(observer->Register(manager.Get()), true).c_str());

    const CComBSTR venc(VpfPath("venc")), plain(VpfPath("plain"));
    std::printf("OpenVenc with a null library: %s\n", Answer(manager->OpenVenc(nullptr, venc)).c_str());
    std::printf("OpenVenc plain: %s\n", Answer(manager->OpenVenc(library.Get(), plain), true).c_str());
    CComPtr<IVPFIteratorGuide> guide, again;
    ThrowIfFailed(manager->get_IteratorGuide(&guide));
    ThrowIfFailed(manager->get_IteratorGuide(&again));
    // Starts at -1, a value no real count has, so a getter that succeeds without writing its
    // result would be noticed.
    int32_t count = -1;
    ThrowIfFailed(guide->get_Count(&count));
    std::printf("IteratorGuide twice: %s; Count %d\n", guide.Get() == again.Get() ? "one object" : "two objects",
                int(count));
    std::printf("OpenVenc without the separator: %s\n", Answer(manager->OpenVenc(library.Get(), venc)).c_str());
    std::printf("OpenVenc with it: %s\n",
                Answer(manager->OpenVenc(library.Get(), CComBSTR(VpfPath("venc") + L"/"))).c_str());
    // This guide was fetched before any VENC was opened and is not fetched again, so the tree
    // printed here shows that it follows the manager's later opens.
    PrintGuide(*guide.Get());

    CComPtr<IVPFIteratorGuide_LibraryUse> first = FirstLibrary(*guide.Get());
    int32_t coverages = 0;
    ThrowIfFailed(first->get_Count(&coverages));
    CComPtr<IVPFIteratorGuide_CoverageUse> item;
    std::printf("Item 0: %s; Item Count + 1: %s; Item \"abc\": %s\n",
                Answer(first->get_Item(CComVariant(int32_t(0)), &item)).c_str(),
                Answer(first->get_Item(CComVariant(coverages + 1), &item)).c_str(),
                Answer(first->get_Item(CComVariant(L"abc"), &item)).c_str());
    // Unlike the three answers above, which are only printed, an index given as text has to
    // succeed here.
    ThrowIfFailed(first->get_Item(CComVariant(L"2"), &item));
    std::printf("Item \"2\": %s; _NewEnum: %s\n", UseName(*item.Get()).c_str(), EnumeratedNames(*first.Get()).c_str());
    CComPtr<IVPFIteratorGuide_CoverageUse> lim = CoverageNamed(*guide.Get(), "lim");
    // VARIANT_TRUE is -1, but C++ callers may well pass 1. Both are put, and each is read back
    // through this object and through a newly fetched one, to show what is stored and whether the
    // objects share it.
    for (const VARIANT_BOOL value : {VARIANT_BOOL(1), VARIANT_BOOL(-1)}) {
        ThrowIfFailed(lim->put_Use(value));
        std::printf("Use put %d on lim reads %d here and %d through another use object\n", int(value),
                    UseFlag(*lim.Get()), UseFlag(*CoverageNamed(*guide.Get(), "lim").Get()));
    }
    ThrowIfFailed(lim->put_Use(VARIANT_FALSE));

    // The observer: registered twice, told once per change.
    std::printf("Register: %s; again: %s\n", Answer(observer->Register(manager.Get())).c_str(),
                Answer(observer->Register(manager.Get())).c_str());
    CComPtr<IVPFIteratorGuide_CoverageUse> hyd = CoverageNamed(*guide.Get(), "hyd");
    ThrowIfFailed(hyd->put_Use(VARIANT_FALSE));
    ExpectTouchEvents("Use false on hyd, the store touched", "venc", sink);
    std::printf("hyd Use after the rebuild: %d, through a new use object: %d\n", UseFlag(*hyd.Get()),
                UseFlag(*CoverageNamed(*guide.Get(), "hyd").Get()));

    // A second OpenVenc: the old guide state publishes the takeover once;
    // the observer stays with it until it registers again.
    sink.changes = 0;
    // Kept in a variable because the order in which printf's arguments are evaluated is
    // unspecified; the count must be read after the open. No messages are pumped in between by
    // this code, so it covers events delivered during the call itself.
    const std::string opened = Answer(manager->OpenVenc(library.Get(), CComBSTR(VpfPath("venc2"))));
    std::printf("OpenVenc venc2: %s, OnChanged %d\n", opened.c_str(), sink.changes);
    std::printf("hyd Use through the old use object: %d, through a new one: %d\n", UseFlag(*hyd.Get()),
                UseFlag(*CoverageNamed(*guide.Get(), "hyd").Get()));
    ExpectTouchEvents("venc2 touched", "venc2", sink);
    ThrowIfFailed(observer->Register(manager.Get()));
    ExpectTouchEvents("Registered again, venc2 touched", "venc2", sink);

    // A sink that unregisters the observer inside its handler.
    SVpfSink leaving;
    ConnectVpfSink(*observer.Get(), leaving);
    // Calls back into the observer while it is still delivering the event, the case this step is
    // about.
    leaving.act = [&] { observer->Unregister(); };
    // ExpectTouchEvents resets only the sink it is given, so the other one is reset by hand.
    sink.changes = 0;
    ExpectTouchEvents("A sink unregistering in its handler, venc2 touched", "venc2", leaving);
    std::printf("The other sink: OnChanged %d\n", sink.changes);
    ExpectTouchEvents("Touched again", "venc2", leaving);

    // A second manager takes the observer.
    CComPtr<IVPFManager> other =
        MakeByClsid<IVPFManager>(CLSID_VPFManager, L"ChartCom.VPFManager", IID_IVPFManager);
    ThrowIfFailed(other->OpenVenc(library.Get(), venc));
    // The handler above left the observer unregistered, so it first joins the first manager again.
    // That manager has venc2 open and the second has venc, so the two touches below tell which of
    // them the observer follows.
    ThrowIfFailed(observer->Register(manager.Get()));
    ThrowIfFailed(observer->Register(other.Get()));
    ExpectTouchEvents("Registered with a second manager, venc2 touched", "venc2", sink);
    ExpectTouchEvents("venc touched", "venc", sink);

    ThrowIfFailed(manager->CloseVenc());
    // Taken in a statement of its own so that the second close is certain to come before the
    // Register in the printf below.
    const std::string closed = Answer(manager->CloseVenc());
    std::printf("CloseVenc twice: %s; Register after it: %s\n", closed.c_str(),
                Answer(observer->Register(manager.Get())).c_str());
    ThrowIfFailed(guide->get_Count(&count));
    std::printf("The guide after CloseVenc: Count %d\n", int(count));
    ThrowIfFailed(observer->Unregister());
    // Both handlers refer to local structs, so the connections are cut before these go out of
    // scope.
    leaving.point->Unadvise(leaving.cookie);
    sink.point->Unadvise(sink.cookie);

    PrintInstaller(*library.Get());
}

} // namespace

namespace chartcom_client {

// Returns 0 once the command has run through; failures leave as exceptions.
int RunVpf(const char* dir, const char* touchProgram)
{
    g_vpfDir = dir;
    g_touchProgram = touchProgram;
    return RunWithComponents(&PrintVpf);
}

} // namespace chartcom_client
