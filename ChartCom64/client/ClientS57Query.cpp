// The small client's S-57 catalogue observer and feature query commands:
//
//   chartcom_client s57observer SENC SENCTOOL FILE
//       registers a ChartCom.S57CatalogueObserver with a connected sink with
//       an S57Manager and counts OnChanged for OpenSenc, for the cell FILE
//       that SENCTOOL installs into the open SENC from another process
//       while this thread pumps its message loop, for CloseSenc and for an
//       open without a SENC folder
//   chartcom_client s57query SENC
//       lists the features of the harbour cell US5HA24M with a
//       ChartCom.S57FeatureQuery: without filters, through the LIGHTS class,
//       through a beacon's light, in an area, and the refusals
#include "client/ClientS57Query.h"

#include "client/ClientSupport.h"

#include <ChartCom64.h>

#include <plat/com/EventSink.h>
#include <plat/MessageLoop.h>
#include <plat/Process.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace plat::com;
using namespace chartcom_client;

// Holds two independent commands, one that counts the change events of an S57CatalogueObserver and
// one that lists the results of an S57FeatureQuery under different filters. The Run functions at
// the end copy their arguments into file-level variables, because the functions they hand to
// RunWithComponents take none. The observer part is a strict sequence of connecting, registering,
// changing the SENC and disconnecting, with waits that keep the message loop running. The query
// part sets a filter, reads the results and replaces the filter, so what a step prints depends on
// the filters left by the steps before it.
std::wstring g_observedSenc;
std::string g_sencTool;
std::string g_cellFile;

// --- the observer

bool ObserverPumpUntil(const std::function<bool()>& condition, uint32_t ms)
{
    // Returns whether the condition was met in time. With a condition that is never true it serves
    // as a plain wait during which this thread still handles its messages, which a sleep would not
    // do.
    return plat::thread::CMessageLoop::ForThisThread().PumpUntil(condition, ms);
}

// The sink is connected before the observer is registered, and the observer is registered before
// the first OpenSenc, so that no event of that call is missed.
void ObserveS57Manager()
{
    CComPtr<ILibrary> library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
    ThrowIfFailed(library->Construct());
    CComPtr<IS57CatalogueObserver> observer =
        Make<IS57CatalogueObserver>(L"ChartCom.S57CatalogueObserver", IID_IS57CatalogueObserver);
    std::printf("Register(null): %s; Unregister before Register: %s\n", Answer(observer->Register(nullptr)).c_str(),
                Answer(observer->Unregister()).c_str());
    CComPtr<CEventSink> sink;
    sink.Attach(CEventSink::Create(DIID__IS57CatalogueObserverEvents));
    int changes = 0;
    // The handler refers to the local counter, so the sink must be disconnected before this
    // function returns; the Unadvise near the end does that.
    sink->On(1, [&](const std::vector<const VARIANT*>&) {
        ++changes;
        return S_OK;
    });
    CComPtr<IConnectionPointContainer> container;
    ThrowIfFailed(observer->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(container.Out())));
    CComPtr<IConnectionPoint> point;
    ThrowIfFailed(container->FindConnectionPoint(DIID__IS57CatalogueObserverEvents, &point));
    uint32_t cookie = 0;
    // The cookie identifies this connection and is needed again to end it.
    ThrowIfFailed(point->Advise(sink.Get(), &cookie));
    CComPtr<IS57Manager> manager = Make<IS57Manager>(L"ChartCom.S57Manager", IID_IS57Manager);
    ThrowIfFailed(observer->Register(manager.Get()));

    ThrowIfFailedOn(manager->OpenSenc(library.Get(), CComBSTR(g_observedSenc)), g_observedSenc);
    std::printf("OnChanged after OpenSenc: %d\n", changes);
    // Set back so that the figure printed after the tool's run covers that run alone.
    changes = 0;
    // Always lasts the full 1200 ms. A cell installed before the baseline exists could be taken as
    // part of it and raise no event.
    ObserverPumpUntil([] { return false; }, 1200); // the store's watch takes its baseline

    plat::proc::StartInfo info;
    info.program = g_sencTool;
    info.arguments = {"cellfile", plat::text::ToUtf8(g_observedSenc), g_cellFile};
    info.captureOutput = true;
    plat::proc::CProcess tool = plat::proc::CProcess::Start(info);
    // Read to the end before waiting: a child process whose output pipe fills up blocks until
    // someone reads it, and would then never exit.
    const std::string output = tool.ReadAllOutput();
    // Yields -1 when there is no exit status within 300 seconds; as that is not 0, the tool's
    // output is printed below.
    const int status = tool.Wait(std::chrono::seconds(300)).value_or(-1);
    // The clock starts after the wait for the tool, so the time the tool itself took does not
    // count against the 3 seconds.
    const auto started = std::chrono::steady_clock::now();
    // Returns at the first event, or after 3 seconds without one.
    const bool seen = ObserverPumpUntil([&] { return changes > 0; }, 3000);
    const auto waited = std::chrono::steady_clock::now() - started;
    // Gives further events time to arrive, so that a change reported twice is printed as 2 and not
    // as 1.
    ObserverPumpUntil([] { return false; }, 1500); // nothing more comes
    const std::string cell = std::filesystem::path(g_cellFile).filename().string();
    std::printf("OnChanged after senctool cellfile %s in another process (status %d): %d, within 3 s: %s\n",
                cell.c_str(), status, changes, seen && waited < std::chrono::seconds(3) ? "yes" : "no");
    // The captured output is shown only for a failed run, where it may tell why no event came.
    if (status != 0)
        std::printf("%s", output.c_str());
    changes = 0;

    ThrowIfFailed(manager->CloseSenc());
    std::printf("OnChanged after CloseSenc: %d\n", changes);
    changes = 0;
    ThrowIfFailed(manager->OpenSencAndWVS(library.Get(), CComBSTR(L""), CComBSTR(L"")));
    std::printf("OnChanged after OpenSencAndWVS without a SENC folder: %d\n", changes);
    // From here the manager no longer has this observer, though the sink is still connected to it;
    // the next OpenSenc tries exactly that state.
    ThrowIfFailed(observer->Unregister());
    ThrowIfFailedOn(manager->OpenSenc(library.Get(), CComBSTR(g_observedSenc)), g_observedSenc);
    std::printf("OnChanged after Unregister and OpenSenc: %d\n", changes);
    ThrowIfFailed(point->Unadvise(cookie));
    // The cookie has just been used up, so the answer is printed rather than passed to
    // ThrowIfFailed.
    std::printf("Unadvise of that cookie again: %s\n", Answer(point->Unadvise(cookie)).c_str());
}

// --- the query

std::wstring g_querySenc;

// Only names the cell; it need not be in the SENC, as the use with GB5X01NE below shows.
CComPtr<IS57CellIdentifier> QueryCell(const wchar_t* name)
{
    CComPtr<IS57CellIdentifier> cell = Make<IS57CellIdentifier>(L"ChartCom.S57CellIdentifier", IID_IS57CellIdentifier);
    ThrowIfFailed(cell->Construct(PD_ENC, CComBSTR(name)));
    return cell;
}

// Builds a collection of a single class, as SetObjectFilter takes a collection even for one.
CComPtr<IS57ObjectClassCollection> QueryClasses(const wchar_t* acronym)
{
    CComPtr<IS57ObjectClassCollection> classes =
        Make<IS57ObjectClassCollection>(L"ChartCom.S57ObjectClassCollection", IID_IS57ObjectClassCollection);
    CComPtr<IS57ObjectClass> objectClass = Make<IS57ObjectClass>(L"ChartCom.S57ObjectClass", IID_IS57ObjectClass);
    ThrowIfFailed(objectClass->Construct(CComBSTR(acronym)));
    ThrowIfFailed(classes->Add(objectClass.Get()));
    return classes;
}

// The text has the form "US5HA24M-1-550 275512645 4226": the cell, then the three numbers of the
// feature's identifier. A text that FromString refuses throws.
CComPtr<IS57FeatureIdentifier> QueryFeature(const wchar_t* text)
{
    CComPtr<IS57FeatureIdentifier> id =
        Make<IS57FeatureIdentifier>(L"ChartCom.S57FeatureIdentifier", IID_IS57FeatureIdentifier);
    ThrowIfFailed(id->FromString(CComBSTR(text)));
    return id;
}

// Copies the collection into a vector so that callers can index and loop over it. Items are
// numbered from 1 up to and including the count; an empty collection gives an empty vector.
std::vector<CComPtr<IS57FeatureIdentifier>> QueryItems(IS57FeatureIdentifiers& ids)
{
    int32_t count = 0;
    ThrowIfFailed(ids.get_Count(&count));
    std::vector<CComPtr<IS57FeatureIdentifier>> items;
    for (int32_t i = 1; i <= count; ++i) {
        CComPtr<IS57FeatureIdentifier> id;
        ThrowIfFailed(ids.get_Item(CComVariant(i), &id));
        items.push_back(id);
    }
    return items;
}

// The text stands in for the identifier wherever two of them are compared, since separate
// collections may hold separate objects for the same feature.
std::string QueryIdText(IS57FeatureIdentifier& id)
{
    CComBSTR text;
    ThrowIfFailed(id.ToString(&text));
    return Text(text);
}

// The results' count and their object classes with their counts, or the
// count alone.
std::string QueryDescription(IS57Manager& manager, IS57FeatureQuery& query, bool byClass)
{
    // Reads the results anew, so the text reflects the filters set just before the call.
    CComPtr<IS57FeatureIdentifiers> results;
    ThrowIfFailed(query.get_Results(&results));
    const std::vector<CComPtr<IS57FeatureIdentifier>> items = QueryItems(*results.Get());
    std::string text = std::to_string(items.size()) + " features";
    if (!byClass)
        return text;
    // The map keeps the acronyms sorted, so the listing does not depend on the order of the
    // results.
    std::map<std::string, int> classes;
    for (const CComPtr<IS57FeatureIdentifier>& id : items) {
        CComPtr<IS57ObjectClass> objectClass;
        // The class comes from the manager, not from the identifier, so the manager's SENC must
        // still be open.
        ThrowIfFailed(manager.ObjectClass(id.Get(), &objectClass));
        CComBSTR acronym;
        ThrowIfFailed(objectClass->get_Acronym(&acronym));
        ++classes[Text(acronym)];
    }
    // The first class opens the bracket and later ones follow a comma: 2 BCNLAT and 3 LIGHTS give
    // "5 features (BCNLAT 2, LIGHTS 3)". Without results no bracket is opened, and none is closed.
    const char* separator = " (";
    for (const auto& [acronym, count] : classes) {
        text += separator + acronym + " " + std::to_string(count);
        separator = ", ";
    }
    return text + (classes.empty() ? "" : ")");
}

// One query object carries its filters from step to step, so a filter is emptied before the next
// kind is tried.
void QueryS57Features()
{
    CComPtr<ILibrary> library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
    ThrowIfFailed(library->Construct());
    CComPtr<IS57Manager> manager = Make<IS57Manager>(L"ChartCom.S57Manager", IID_IS57Manager);
    ThrowIfFailedOn(manager->OpenSenc(library.Get(), CComBSTR(g_querySenc)), g_querySenc);

    // A query of its own for the calls before Construct, so that they cannot affect the one used
    // below.
    CComPtr<IS57FeatureQuery> unbound = Make<IS57FeatureQuery>(L"ChartCom.S57FeatureQuery", IID_IS57FeatureQuery);
    CComPtr<IS57FeatureIdentifiers> none;
    std::printf("Results before Construct: %s; SetObjectFilter(null) before it: %s\n",
                Answer(unbound->get_Results(&none)).c_str(),
                Answer(unbound->SetObjectFilter(nullptr, VARIANT_TRUE)).c_str());

    CComPtr<IS57FeatureQuery> query = Make<IS57FeatureQuery>(L"ChartCom.S57FeatureQuery", IID_IS57FeatureQuery);
    ThrowIfFailed(query->Construct(manager.Get(), QueryCell(L"US5HA24M").Get()));
    // Tries to rebind the query to another cell. The listing that follows shows which cell it
    // really has.
    std::printf("Construct again: %s\n",
                Answer(query->Construct(manager.Get(), QueryCell(L"GB5X01NE").Get())).c_str());
    CComPtr<IS57FeatureIdentifiers> first, second;
    ThrowIfFailed(query->get_Results(&first));
    ThrowIfFailed(query->get_Results(&second));
    const auto a = QueryItems(*first.Get()), b = QueryItems(*second.Get());
    // The sizes are compared first, so the loop that reads both vectors at the same index stays
    // within b.
    bool equal = a.size() == b.size(), ordered = true;
    for (size_t i = 0; equal && i < a.size(); ++i)
        equal = QueryIdText(*a[i].Get()) == QueryIdText(*b[i].Get());
    // The strict comparison also reports a feature listed twice as out of order. Texts sort like
    // numbers only where these are padded to one width: unpadded, "9" comes after "10".
    for (size_t i = 1; i < a.size(); ++i)
        ordered = ordered && QueryIdText(*a[i - 1].Get()) < QueryIdText(*a[i].Get());
    // Both collections are still held here, so differing pointers do mean two objects and not a
    // reused address. The empty checks keep front and back from being called on an empty vector.
    std::printf("US5HA24M without filters: %zu features, first %s, last %s, in FOID order: %s; Results twice: "
                "new collections %s, equal contents %s\n",
                a.size(), a.empty() ? "none" : QueryIdText(*a.front().Get()).c_str(),
                a.empty() ? "none" : QueryIdText(*a.back().Get()).c_str(), ordered ? "yes" : "no",
                first.Get() != second.Get() ? "yes" : "no", equal ? "yes" : "no");

    ThrowIfFailed(query->SetObjectFilter(QueryClasses(L"LIGHTS").Get(), VARIANT_TRUE));
    std::printf("LIGHTS included: %s\n", QueryDescription(*manager.Get(), *query.Get(), true).c_str());
    // Replaces the filter above with its opposite; this count and the one for LIGHTS can be
    // checked against the unfiltered total.
    ThrowIfFailed(query->SetObjectFilter(QueryClasses(L"LIGHTS").Get(), VARIANT_FALSE));
    std::printf("LIGHTS excluded: %s\n", QueryDescription(*manager.Get(), *query.Get(), false).c_str());
    CComPtr<IS57ObjectClassCollection> noClasses =
        Make<IS57ObjectClassCollection>(L"ChartCom.S57ObjectClassCollection", IID_IS57ObjectClassCollection);
    // Excluding an empty set of classes excludes nothing, so the feature filters below are tried
    // without a class filter.
    ThrowIfFailed(query->SetObjectFilter(noClasses.Get(), VARIANT_FALSE));

    // The light of the beacon "Mala Channel Light 1" (GDAL's LNAM
    // 0226106BFD4E1082 under LNAM_REFS 0226106BFD451082).
    for (const wchar_t* cell : {L"US5HA24M", L"GB5X01NE"}) {
        // The query stays bound to US5HA24M while the light is named once in that cell and once in
        // another, which shows whether the cell's name plays a part in the match.
        CComPtr<IS57FeatureIdentifiers> light =
            Make<IS57FeatureIdentifiers>(L"ChartCom.S57FeatureIdentifiers", IID_IS57FeatureIdentifiers);
        // The three numbers are the LNAM_REFS value in decimal: 0x0226 is 550, 0x106BFD45 is
        // 275512645 and 0x1082 is 4226.
        ThrowIfFailed(light->Add(QueryFeature((std::wstring(cell) + L"-1-550 275512645 4226").c_str()).Get()));
        ThrowIfFailed(query->SetFeatureFilter(light.Get(), VARIANT_FALSE));
        // Must be read before the next SetFeatureFilter, which replaces the filter it describes.
        const std::string excluded = QueryDescription(*manager.Get(), *query.Get(), false);
        ThrowIfFailed(query->SetFeatureFilter(light.Get(), VARIANT_TRUE));
        CComPtr<IS57FeatureIdentifiers> kept;
        ThrowIfFailed(query->get_Results(&kept));
        std::string names;
        for (const CComPtr<IS57FeatureIdentifier>& id : QueryItems(*kept.Get()))
            names += " " + QueryIdText(*id.Get());
        std::printf("Light 550 275512645 4226 given in %s: excluded %s; included:%s\n",
                    plat::text::ToUtf8(cell).c_str(), excluded.c_str(), names.c_str());
    }
    CComPtr<IS57FeatureIdentifiers> noIds =
        Make<IS57FeatureIdentifiers>(L"ChartCom.S57FeatureIdentifiers", IID_IS57FeatureIdentifiers);
    // Clears the light's filter before the area is tried.
    ThrowIfFailed(query->SetFeatureFilter(noIds.Get(), VARIANT_FALSE));
    std::printf("An empty feature filter, excluded: %s\n",
                QueryDescription(*manager.Get(), *query.Get(), false).c_str());

    // The harbour light at 20.8875, -156.6880 lies inside this rectangle, while the sectored light
    // at 20.8689 lies south of its edge at 20.88.
    CComPtr<IGeoRect> rect = Make<IGeoRect>(L"ChartCom.GeoRect", IID_IGeoRect);
    ThrowIfFailed(rect->put_LatN(20.895));
    ThrowIfFailed(rect->put_LatS(20.88));
    ThrowIfFailed(rect->put_LonE(-156.68));
    ThrowIfFailed(rect->put_LonW(-156.695));
    ThrowIfFailed(query->SetAreaFilter(rect.Get()));
    std::printf("Area 20.895 20.88 -156.68 -156.695: %s\n", QueryDescription(*manager.Get(), *query.Get(), true).c_str());

    CComPtr<IS57FeatureQuery> elsewhere = Make<IS57FeatureQuery>(L"ChartCom.S57FeatureQuery", IID_IS57FeatureQuery);
    // Construct has to succeed even for a cell that the SENC lacks, and so does reading the
    // results; the absence should show only in the count.
    ThrowIfFailed(elsewhere->Construct(manager.Get(), QueryCell(L"GB5X01NE").Get()));
    std::printf("GB5X01NE, not in the SENC: %s\n", QueryDescription(*manager.Get(), *elsewhere.Get(), false).c_str());

    CComPtr<IS57ObjectClassCollection> classes = QueryClasses(L"LIGHTS");
    CComPtr<IS57ObjectClass> stored, again;
    // Both pointers are kept, so equal addresses mean that the collection handed out one object
    // twice.
    ThrowIfFailed(classes->get_Item(CComVariant(1), &stored));
    ThrowIfFailed(classes->get_Item(CComVariant(1), &again));
    // Positions start at 1, so 0 names no item.
    std::printf("S57ObjectClassCollection: Item(1) twice the same object: %s; Remove(1): %s; Remove(0): %s\n",
                stored.Get() == again.Get() ? "yes" : "no", Answer(classes->Remove(1)).c_str(),
                Answer(classes->Remove(0)).c_str());
}

} // namespace

namespace chartcom_client {

// The three variables must be filled before RunWithComponents, which runs the observer sequence
// that reads them.
int RunS57Observer(const char* senc, const char* sencTool, const char* cellFile)
{
    g_observedSenc = plat::text::FromUtf8(senc);
    g_sencTool = sencTool;
    g_cellFile = cellFile;
    return RunWithComponents(&ObserveS57Manager);
}

// Uses a SENC variable of its own, apart from the observer's, and sets it before the query
// sequence runs.
int RunS57Query(const char* senc)
{
    g_querySenc = plat::text::FromUtf8(senc);
    return RunWithComponents(&QueryS57Features);
}

} // namespace chartcom_client
