// A small client of the chart SDK, using only its public header and the
// component layer: reports the SDK's version line and, with a command,
// works with its objects as any client program would.
//
//   chartcom_client [library]        prints the version line
//   chartcom_client palette          creates a ChartCom.DisplayPalette and
//                                    prints its values, then changed ones
//   chartcom_client library          creates ChartCom.Library objects and
//                                    prints what Construct, DoIdle, Version
//                                    and the position formats answer, then
//                                    reads and shows a few positions
//   chartcom_client shapes           creates ChartCom.GeoLine, GeoArea,
//                                    GeoRect and pixel objects and prints
//                                    what they measure and store
//   chartcom_client s57values        creates the S-57 value objects and the
//                                    S-57 manager's initialisation data and
//                                    prints what they hold
//   chartcom_client s57manager SENC  opens the SENC with an S57Manager and a
//                                    constructed Library and prints its
//                                    products, the cells over Maui, two
//                                    cells' details, a light of the harbour
//                                    cell and the answer for a plain folder
//   chartcom_client s57observer SENC SENCTOOL FILE
//                                    counts a catalogue observer's events
//                                    (ClientS57Query.cpp)
//   chartcom_client s57query SENC    lists the harbour cell's features with
//                                    a feature query (ClientS57Query.cpp)
//   chartcom_client htmlgen SENC [PAGES]
//                                    the pick report of pixels of the
//                                    harbour cell through a
//                                    ChartCom.HTMLGenerator, its pages
//                                    written to PAGES (ClientHtmlGenerator.cpp)
//   chartcom_client classes          creates each of the SDK's 35 creatable
//                                    classes by its ProgID (by its CLSID
//                                    when it has none), plainly and with
//                                    an outer unknown
//   chartcom_client unload           creates a palette, lets the SDK be
//                                    unloaded and reports what stayed loaded
//   chartcom_client vpf DIR TOUCH    works with a VPFManager, its guide and a
//                                    VPFCatalogueObserver (ClientVpf.cpp)
//   chartcom_client raster DIR       opens the raster stores DIR/store and
//                                    DIR/noticed with ChartCom.RasManager and
//                                    prints what the manager and its records
//                                    answer, then starts DIR/bin/ImportBsb
//                                    twice (DIR/plain is a plain folder)
#include "client/ClientHtmlGenerator.h"
#include "client/ClientS57Query.h"
#include "client/ClientVpf.h"
#include "client/ClientSupport.h"

#include "ToolMain.h"

#include <ChartCom64.h>

#include <plat/com/Client.h>
#include <plat/com/ComPtr.h>
#include <plat/com/ErrorInfo.h>
#include <plat/Text.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <cstring>
#include <cstdlib>
#include <cwctype>
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>
#include <fstream>
#include <filesystem>
#include <iterator>

namespace {

using namespace plat::com;
using namespace chartcom_client;

// Works without the component layer: the library is opened by path, its version entry point is
// looked up by name and the text it returns is printed. A library that does not load or has no
// such entry point gives 1; a library that declines to be unloaded still gives 0, because the
// version line has been printed by then.
int PrintVersion(const char* path)
{
    // RTLD_NOW resolves the library's undefined symbols here, so an unresolved one makes this call
    // fail with a message instead of surfacing at the first call into the library. RTLD_LOCAL
    // keeps its symbols from being used to resolve libraries loaded later.
    void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        // dlerror describes the most recent failure of the dl functions, so it is read before
        // another of them is called.
        std::fprintf(stderr, "chartcom_client: Unable to load %s: %s\n", path, dlerror());
        return 1;
    }
    using VersionFn = const char* (*)();
    // dlsym returns an untyped address, and the cast must match the exported function: no
    // arguments and a C string as the result. A different signature there would not be noticed by
    // the compiler or by the loader.
    auto fn = reinterpret_cast<VersionFn>(dlsym(lib, "ChartComVersionLine"));
    if (!fn) {
        std::fprintf(stderr, "chartcom_client: %s has no version entry point\n", path);
        dlclose(lib);
        return 1;
    }
    // The text belongs to the library, so it is printed while the library is loaded and is not
    // freed here. puts adds the line's newline.
    std::puts(fn());
    // Asked as before unloading, the library gives back what it keeps; it
    // stays loaded until the process ends, as chartcom_register leaves it
    // (see RunWithComponents).
    if (auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(dlsym(lib, "DllCanUnloadNow"));
        canUnload && canUnload() != S_OK) {
        std::fprintf(stderr, "%s cannot be unloaded now\n", path);
        return 0;
    }
    return 0;
}

// The first print shows the values of a new palette, the second what the object made of the three
// puts. A put that fails ends the command through ThrowIfFailed, so the second print implies that
// 42, -1.0 and 1000.0 were accepted, in whatever form they then read back.
void Palette()
{
    CComPtr<IDisplayPalette> palette = Make<IDisplayPalette>(L"ChartCom.DisplayPalette", IID_IDisplayPalette);
    PrintPalette(*palette.Get());
    ThrowIfFailed(palette->put_PalType(static_cast<PaletteType>(42)));
    ThrowIfFailed(palette->put_Saturation(-1.0));
    ThrowIfFailed(palette->put_Luminance(1000.0));
    PrintPalette(*palette.Get());
}

// The position a point shows in the current settings.
std::string Shown(double lat, double lon)
{
    CComPtr<IGeoPoint> point = Make<IGeoPoint>(L"ChartCom.GeoPoint", IID_IGeoPoint);
    ThrowIfFailed(point->put_Lat(lat));
    ThrowIfFailed(point->put_Lon(lon));
    CComBSTR text;
    const HRESULT hr = point->get_FormattedPosition(&text);
    return FAILED(hr) ? Answer(hr) : Text(text);
}

// The order of the steps is the test: first the answers before Construct, then Construct twice,
// then the settings, and last the same formatting after the Library is released. Moving a step
// changes what its printed line means.
void PrintLibrary()
{
    CComPtr<ILibrary> library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
    VARIANT_BOOL busy = VARIANT_FALSE;
    CComBSTR version;
    // These two answers are printed and not checked, since a refusal before Construct is itself a
    // result to show. After Construct the same two calls go through ThrowIfFailed and their values
    // are printed.
    std::printf("DoIdle before Construct: %s\n", Answer(library->DoIdle(&busy)).c_str());
    std::printf("Version before Construct: %s\n", Answer(library->get_Version(&version)).c_str());
    std::printf("Construct: %s\n", Answer(library->Construct()).c_str());
    std::printf("Construct again: %s\n", Answer(library->Construct()).c_str());
    {
        // The second Library lives in a block of its own, so it is released before the first one
        // is asked again. DoIdle and Version below then also show that the first still answers
        // after the second has gone.
        CComPtr<ILibrary> second = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
        std::printf("Second Library: %s\n", Answer(second->Construct()).c_str());
    }
    ThrowIfFailed(library->DoIdle(&busy));
    std::printf("DoIdle: %s\n", busy ? "true" : "false");
    ThrowIfFailed(library->get_Version(&version));
    std::printf("Version: %s\n", Text(version).c_str());

    CComPtr<IGeoPointFormatter> formatter;
    ThrowIfFailed(library->get_GeoPointFormatter(&formatter));
    // The four variables start with values of their own, which the getters overwrite. A getter
    // that fails throws, so the printed line holds what the formatter reported and not these
    // starting values.
    LatLonFormat format = D_MM_SS_S;
    UniversalGridType grid = Grid_MGRS;
    VARIANT_BOOL universal = VARIANT_TRUE, national = VARIANT_TRUE;
    ThrowIfFailed(formatter->get_Format(&format));
    ThrowIfFailed(formatter->get_UniversalGrid(&grid));
    ThrowIfFailed(formatter->get_UseUniversalGrid(&universal));
    ThrowIfFailed(formatter->get_UseNationalGrid(&national));
    // The flags are printed as numbers: VARIANT_TRUE appears as -1 and VARIANT_FALSE as 0.
    std::printf("Format %d, UniversalGrid %d, UseUniversalGrid %d, UseNationalGrid %d\n", int(format), int(grid),
                int(universal), int(national));
    std::printf("50.5,-1.25: %s\n", Shown(50.5, -1.25).c_str());
    // The formatter is changed, while Shown makes a point that is never handed to it. The same
    // 50.5,-1.25 is therefore shown before and after the change, to make visible that the setting
    // reaches points made on their own.
    ThrowIfFailed(formatter->put_Format(D_MM_SS_SS));
    std::printf("50.5,-1.25 in D_MM_SS_SS: %s\n", Shown(50.5, -1.25).c_str());
    // The use of the universal grid is switched on and the grid chosen before the next two
    // positions are shown. Latitude 85 lies beyond 84 degrees north, where the UTM zones that MGRS
    // builds on end, so that line shows either another form of text or the failure as Shown
    // returns it.
    ThrowIfFailed(formatter->put_UseUniversalGrid(VARIANT_TRUE));
    ThrowIfFailed(formatter->put_UniversalGrid(Grid_MGRS));
    std::printf("50,3 in MGRS: %s\n", Shown(50, 3).c_str());
    std::printf("85,3 in MGRS: %s\n", Shown(85, 3).c_str());

    CComPtr<IGeoPoint> point = Make<IGeoPoint>(L"ChartCom.GeoPoint", IID_IGeoPoint);
    CComBSTR text;
    // The parse's answer is printed first and the position read from the same point afterwards. If
    // the parse is refused, LatLonString shows what the point still holds, not a result of this
    // text.
    std::printf("ParseMGRS 31 U DQ 00000 00000: %s\n",
                Answer(point->ParseMGRS(CComBSTR(L"31 U DQ 00000 00000"))).c_str());
    ThrowIfFailed(point->get_LatLonString(&text));
    std::printf("LatLonString: %s\n", Text(text).c_str());
    // This spelling differs from the one before by the space between zone and band. Its position
    // is not read back, so the next LatLonString belongs to the ParseUTM call that follows.
    std::printf("ParseMGRS 31U DQ 00000 00000: %s\n",
                Answer(point->ParseMGRS(CComBSTR(L"31U DQ 00000 00000"))).c_str());
    std::printf("ParseUTM E003 N 500000 0: %s\n", Answer(point->ParseUTM(CComBSTR(L"E003 N 500000 0"))).c_str());
    ThrowIfFailed(point->get_LatLonString(&text));
    std::printf("LatLonString: %s\n", Text(text).c_str());
    // Longitude 1000 is far outside -180 to 180, so the answer itself is what is printed. The next
    // read of the string comes after ParseLatLon and shows that call's position.
    std::printf("LatLonString 0,1000: %s\n", Answer(point->put_LatLonString(CComBSTR(L"0,1000"))).c_str());
    // In degrees, 50°30'N is 50 + 30/60 = 50.5 and 1°15'W is -(1 + 15/60) = -1.25, the position
    // formatted earlier from plain numbers.
    std::printf("ParseLatLon 50°30'N 1°15'W: %s\n",
                Answer(point->ParseLatLon(CComBSTR(L"50°30'N 1°15'W"))).c_str());
    ThrowIfFailed(point->get_LatLonString(&text));
    std::printf("LatLonString: %s\n", Text(text).c_str());

    CComPtr<IGeoPoints> points = Make<IGeoPoints>(L"ChartCom.GeoPoints", IID_IGeoPoints);
    ThrowIfFailed(points->Add(point.Get()));
    // Latitude 100 is beyond the pole, yet the call must succeed or the command ends here. The
    // collection then holds the point above as its first member and this one as its second.
    ThrowIfFailed(points->AddLatLon(100, 10));
    CComPtr<IGeoPoint> first;
    // The position is passed as the text "1" and not as a number, so the line also shows that a
    // string index is accepted. Comparing the two pointers below tells whether the collection
    // holds the very point that was added.
    ThrowIfFailed(points->get_Item(CComVariant(std::wstring_view(L"1")), &first));
    int32_t count = 0;
    // The count is read into a variable before the printf that also calls Remove(2). It therefore
    // tells the number before the removal, whichever argument the compiler evaluates first.
    ThrowIfFailed(points->get_Count(&count));
    std::printf("GeoPoints: %d, Item(\"1\") is the point added: %s, Remove(2): %s\n", int(count),
                first.Get() == point.Get() ? "yes" : "no", Answer(points->Remove(2)).c_str());

    // Without the core the settings are gone.
    library.Reset();
    std::printf("After the Library's release: %s\n", Shown(50, 3).c_str());
}

// One helper serves the three getters of a line that share the signature HRESULT(double*): both
// bearings and the length. The caller picks the getter through the member pointer, and a failure
// throws, so a returned number was really measured.
double Measured(HRESULT (IGeoLine::*getter)(double*), IGeoLine& line)
{
    double value = 0;
    ThrowIfFailed((line.*getter)(&value));
    return value;
}

// Length in metres to the millimetre, bearings to 10 microdegrees.
void PrintLine(const char* what, IGeoLine& line)
{
    // A type other than GL_GreatCircle is printed as GL_Rhumb, so the name in the output tells
    // these two apart but would not reveal a third value.
    GeoLineType type = GL_GreatCircle;
    ThrowIfFailed(line.get_LineType(&type));
    std::printf("%s: %s, %.5f and %.5f, %.3f m\n", what, type == GL_GreatCircle ? "GL_GreatCircle" : "GL_Rhumb",
                Measured(&IGeoLine::get_BearingStart, line), Measured(&IGeoLine::get_BearingEnd, line),
                Measured(&IGeoLine::get_LengthInMetres, line));
}

// The caller gets the reference to the new point and owns it. PrintLines relies on this: it keeps
// the pointer after handing the point to a line, then changes the point through it or compares it
// with what the line gives back.
CComPtr<IGeoPoint> PointAt(double lat, double lon)
{
    CComPtr<IGeoPoint> point = Make<IGeoPoint>(L"ChartCom.GeoPoint", IID_IGeoPoint);
    ThrowIfFailed(point->put_Lat(lat));
    ThrowIfFailed(point->put_Lon(lon));
    return point;
}

// One line object is reused from start to end, so each section works on what the section before
// left in it. The last print in particular shows the line that the rhumb turn of the
// CreateFromBearingAndLength loop produced.
void PrintLines()
{
    CComPtr<IGeoLine> line = Make<IGeoLine>(L"ChartCom.GeoLine", IID_IGeoLine);
    CComPtr<IGeoPoint> p1, p2;
    // The ends are read before anything is set, which shows what a new line holds.
    ThrowIfFailed(line->get_Point1(&p1));
    ThrowIfFailed(line->get_Point2(&p2));
    std::printf("New line: %s to %s\n", PointText(*p1.Get(), 1).c_str(), PointText(*p2.Get(), 1).c_str());
    PrintLine("New line", *line.Get());

    struct SLeg {
        const char* what;
        double lat1, lon1, lat2, lon2;
    };
    // The legs cover distinct cases: a quarter of the equator; two places on one parallel, where
    // the rhumb line keeps to the parallel and the great circle bends towards the pole; almost
    // opposite points; a crossing of 180 degrees (151.2 to -157.9 is 50.9 degrees eastward, not
    // 309.1 westward); a leg to the pole; and one across the equator.
    const SLeg legs[] = {
        {"0,0 to 0,90", 0, 0, 0, 90},           {"50,-10 to 50,10", 50, -10, 50, 10},
        {"51.5,-0.1 to 40.7,-74", 51.5, -0.1, 40.7, -74}, {"0,0 to 0.5,179.5", 0, 0, 0.5, 179.5},
        {"-33.9,151.2 to 21.3,-157.9", -33.9, 151.2, 21.3, -157.9}, {"60,10 to 90,10", 60, 10, 90, 10},
        {"10,-30 to -20,-10", 10, -30, -20, -10},
    };
    for (const SLeg& leg : legs) {
        ThrowIfFailed(line->SetPoint1(leg.lat1, leg.lon1));
        ThrowIfFailed(line->SetPoint2(leg.lat2, leg.lon2));
        // The ends stay as they are while the type changes, so the second print of a leg shows
        // that the same line measures anew for its new type and does not repeat the great circle's
        // figures.
        for (const GeoLineType type : {GL_GreatCircle, GL_Rhumb}) {
            ThrowIfFailed(line->put_LineType(type));
            PrintLine(leg.what, *line.Get());
        }
    }

    // A shared end moved along the equator, where a metre east is a metre longer.
    constexpr double kDegreesPerMetre = 180.0 / (3.14159265358979323846 * 6378137.0);
    CComPtr<IGeoPoint> end = PointAt(0, 90);
    ThrowIfFailed(line->SetPoint1(0, 0));
    // The line is given the client's own point. The moves below go through end and do not touch
    // the line, so a changed length means that the line reads the shared point again when it is
    // asked.
    ThrowIfFailed(line->put_Point2(end.Get()));
    ThrowIfFailed(line->put_LineType(GL_GreatCircle));
    const double before = Measured(&IGeoLine::get_LengthInMetres, *line.Get());
    // 0.003 m is about 0.000000027 degrees. Both moves start from 90 and not from each other, so
    // by1m compares with before for a move of exactly one metre.
    ThrowIfFailed(end->put_Lon(90 + 0.003 * kDegreesPerMetre));
    const double by3mm = Measured(&IGeoLine::get_LengthInMetres, *line.Get());
    ThrowIfFailed(end->put_Lon(90 + 1.0 * kDegreesPerMetre));
    const double by1m = Measured(&IGeoLine::get_LengthInMetres, *line.Get());
    // The 3 mm case compares the two doubles exactly: "unchanged" means the identical value came
    // back, not one that merely prints alike to the millimetre.
    std::printf("End moved by 3 mm: length %s; by 1 m: %+.3f m\n", by3mm == before ? "unchanged" : "changed",
                by1m - before);

    // Holding oldStart keeps the old point alive. Without that, a new object might get the freed
    // address and the pointer comparison below could call two different points the same.
    CComPtr<IGeoPoint> oldStart, newStart;
    ThrowIfFailed(line->get_Point1(&oldStart));
    ThrowIfFailed(line->SetPoint1(10, 20));
    ThrowIfFailed(line->get_Point1(&newStart));
    std::printf("SetPoint1 10,20: new object %s, old point %s, new point %s\n",
                newStart.Get() != oldStart.Get() ? "yes" : "no", PointText(*oldStart.Get(), 1).c_str(),
                PointText(*newStart.Get(), 1).c_str());
    std::printf("Point1 null: %s\n", Answer(line->put_Point1(nullptr)).c_str());

    // A new start is made for each type, so the pointer comparison in one turn cannot succeed
    // through a point left from the turn before. The bearing is given as -30, which is 330 degrees
    // on a compass, and the length is 1000 km.
    for (const GeoLineType type : {GL_GreatCircle, GL_Rhumb}) {
        CComPtr<IGeoPoint> start = PointAt(50.5, -1.25);
        std::printf("CreateFromBearingAndLength %d, 50.5,-1.25, -30, 1000000: %s\n", int(type),
                    Answer(line->CreateFromBearingAndLength(type, start.Get(), -30, 1000000)).c_str());
        CComPtr<IGeoPoint> first, second;
        ThrowIfFailed(line->get_Point1(&first));
        ThrowIfFailed(line->get_Point2(&second));
        std::printf("Point1 is the start: %s, Point2 %s\n", first.Get() == start.Get() ? "yes" : "no",
                    PointText(*second.Get(), 8).c_str());
        // Measures the line just made from a bearing and a length. Its start bearing and length
        // can be held against the -30 and 1000000 given above.
        PrintLine("Recomputed", *line.Get());
    }
    CComPtr<IGeoPoint> start = PointAt(0, 0);
    // The cast passes 2, a number that stands for neither of the two types used in the loop. The
    // answer is printed, and measuring the line afterwards shows what the call did to the line it
    // was made on.
    std::printf("CreateFromBearingAndLength 2: %s\n",
                Answer(line->CreateFromBearingAndLength(static_cast<GeoLineType>(2), start.Get(), 30, 1000)).c_str());
    PrintLine("Unchanged", *line.Get());
}

// Describes an area by three separate reads: its points as text, its corners as text and the count
// of its points collection. Printing the count beside the text shows whether the two views of the
// same points agree.
std::string Texts(IGeoArea& area)
{
    CComBSTR points, corners;
    ThrowIfFailed(area.get_PointsString(&points));
    ThrowIfFailed(area.get_RoundedCornersString(&corners));
    CComPtr<IGeoPoints> collection;
    ThrowIfFailed(area.get_Points(&collection));
    int32_t count = 0;
    ThrowIfFailed(collection->get_Count(&count));
    return std::to_string(count) + " points \"" + Text(points) + "\", corners \"" + Text(corners) + "\"";
}

void PrintAreas()
{
    CComPtr<IGeoArea> area = Make<IGeoArea>(L"ChartCom.GeoArea", IID_IGeoArea);
    GeoLineType type = GL_GreatCircle;
    ThrowIfFailed(area->get_LineType(&type));
    std::printf("New area: %s, %s\n", type == GL_Rhumb ? "GL_Rhumb" : "GL_GreatCircle", Texts(*area.Get()).c_str());
    // The collection of the first text, taken before the others are put.
    CComPtr<IGeoPoints> taken;
    // The first text is well formed; the others have a pair without a comma, a space after a comma
    // and a longitude of 1000. The answer is printed and not thrown, so a refused text does not
    // stop the loop, and Texts then shows what the area holds after it.
    for (const wchar_t* text : {L"50.5,-1.25 50.6,-1.3", L"50.5,-1.25 50.5 50.6,-1.3", L"50.5, -1.25 50.6,-1.3",
                                L"1,2 0,1000 3,4"}) {
        const HRESULT hr = area->put_PointsString(CComBSTR(text));
        std::printf("PointsString \"%s\": %s, %s\n", plat::text::ToUtf8(text).c_str(), Answer(hr).c_str(),
                    Texts(*area.Get()).c_str());
        // The pointer is empty in the first turn and filled from then on, so the collection kept
        // is the one after the first text. Its count after the loop shows whether the later texts
        // changed that same collection or left it behind.
        if (!taken)
            ThrowIfFailed(area->get_Points(&taken));
    }
    int32_t count = 0;
    ThrowIfFailed(taken->get_Count(&count));
    std::printf("Points taken after the first text: %d points\n", int(count));
    // The three words try a hexadecimal form, a leading zero and a word that is no number. The
    // text is read back through Texts, so the output shows how each was taken.
    ThrowIfFailed(area->put_RoundedCornersString(CComBSTR(L"0x10 010 abc")));
    std::printf("RoundedCornersString \"0x10 010 abc\": %s\n", Texts(*area.Get()).c_str());

    CComPtr<IGeoPoints> own = Make<IGeoPoints>(L"ChartCom.GeoPoints", IID_IGeoPoints);
    // The empty collection is put first and the point added afterwards through the client's
    // pointer. An area that holds this collection then reports 1 point; one that had copied it
    // would report 0.
    ThrowIfFailed(area->put_Points(own.Get()));
    ThrowIfFailed(own->AddLatLon(-10, 170));
    CComPtr<IGeoPoints> held;
    ThrowIfFailed(area->get_Points(&held));
    std::printf("Points put: the client's collection %s, %s\n", held.Get() == own.Get() ? "yes" : "no",
                Texts(*area.Get()).c_str());
}

void PrintRectAndPixels()
{
    CComPtr<IGeoRect> rect = Make<IGeoRect>(L"ChartCom.GeoRect", IID_IGeoRect);
    // Reads the four sides anew each time it is called. It refers to the rect variable itself, so
    // the same lambda shows the object before and after the puts.
    auto printRect = [&](const char* what) {
        double n = 0, s = 0, e = 0, w = 0;
        ThrowIfFailed(rect->get_LatN(&n));
        ThrowIfFailed(rect->get_LatS(&s));
        ThrowIfFailed(rect->get_LonE(&e));
        ThrowIfFailed(rect->get_LonW(&w));
        std::printf("%s: LatN %g, LatS %g, LonE %g, LonW %g\n", what, n, s, e, w);
    };
    printRect("New GeoRect");
    // 100 and 200 lie outside the ranges of latitude and longitude. Both puts must succeed for the
    // command to go on, and the print then shows the values as stored.
    ThrowIfFailed(rect->put_LatN(100));
    ThrowIfFailed(rect->put_LonW(200));
    printRect("LatN 100, LonW 200");

    CComPtr<IPixelPoint> point = Make<IPixelPoint>(L"ChartCom.PixelPoint", IID_IPixelPoint);
    CComPtr<IPixelRect> pixels = Make<IPixelRect>(L"ChartCom.PixelRect", IID_IPixelRect);
    CComPtr<IPixelSize> size = Make<IPixelSize>(L"ChartCom.PixelSize", IID_IPixelSize);
    // A pixel point has fractional coordinates, while the rectangle and the size hold whole
    // numbers, hence the two sets of variables. One print covers the three objects, so the sides
    // that were not changed can be compared as well.
    auto printPixels = [&](const char* what) {
        float x = 0, y = 0;
        int32_t left = 0, top = 0, width = 0, height = 0, sizeWidth = 0, sizeHeight = 0;
        ThrowIfFailed(point->get_X(&x));
        ThrowIfFailed(point->get_Y(&y));
        ThrowIfFailed(pixels->get_Left(&left));
        ThrowIfFailed(pixels->get_Top(&top));
        ThrowIfFailed(pixels->get_Width(&width));
        ThrowIfFailed(pixels->get_Height(&height));
        ThrowIfFailed(size->get_Width(&sizeWidth));
        ThrowIfFailed(size->get_Height(&sizeHeight));
        std::printf("%s: PixelPoint %g,%g; PixelRect %d,%d %dx%d; PixelSize %dx%d\n", what, double(x), double(y),
                    int(left), int(top), int(width), int(height), int(sizeWidth), int(sizeHeight));
    };
    printPixels("New pixels");
    // 12.375 and -0.5 can be held exactly in a float, so a difference in the printed value would
    // come from the object and not from rounding.
    ThrowIfFailed(point->put_X(12.375f));
    ThrowIfFailed(point->put_Y(-0.5f));
    // Negative widths are put on purpose and must be accepted, or the command ends here. Top and
    // the rectangle's height are left alone, so the second print shows that they keep their
    // values.
    ThrowIfFailed(pixels->put_Left(-3));
    ThrowIfFailed(pixels->put_Width(-5));
    ThrowIfFailed(size->put_Width(-5));
    ThrowIfFailed(size->put_Height(600));
    printPixels("Changed pixels");
}

void PrintShapes()
{
    PrintLines();
    PrintAreas();
    PrintRectAndPixels();
}

// --- The S-57 value objects

std::string Quoted(const CComBSTR& text) { return "\"" + Text(text) + "\""; }

// Gives the raw number and not yes or no: VARIANT_TRUE reads -1, and a flag stored as 1 reads 1.
// PrintInitialisationData depends on this difference.
std::string Flag(VARIANT_BOOL flag) { return std::to_string(int(flag)); }

// The value is padded with zeros to at least the digits asked for: Hex(255, 4) gives 0x00FF. The
// longest use here, 8 digits, needs 11 characters with the prefix and the terminator, so it fits
// the 16.
std::string Hex(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

void PrintCellIdentifier(const char* what, S57Product product, const wchar_t* name)
{
    CComPtr<IS57CellIdentifier> cell = Make<IS57CellIdentifier>(L"ChartCom.S57CellIdentifier", IID_IS57CellIdentifier);
    // A null name is passed on as a null BSTR, a different case from a string of no characters.
    // For a real name the temporary CComBSTR lives until Construct has returned, so the pointer is
    // valid for the whole call but not beyond it.
    ThrowIfFailed(cell->Construct(product, name ? static_cast<BSTR>(CComBSTR(name)) : nullptr));
    CComBSTR cellName;
    S57Product read = PD_Unknown;
    ThrowIfFailed(cell->get_CellName(&cellName));
    ThrowIfFailed(cell->get_Product(&read));
    std::printf("S57CellIdentifier %s: CellName %s, Product %d\n", what, Quoted(cellName).c_str(), int(read));
}

// Used before and after each change of the object. The usage comes back as an unsigned char and is
// converted to int, so it appears as a number and not as a character.
std::string ProductAndUsageText(IS57ProductAndUsage& value)
{
    S57Product product = PD_Unknown;
    unsigned char usage = 0;
    ThrowIfFailed(value.get_Product(&product));
    ThrowIfFailed(value.get_IntendedUsage(&usage));
    return "Product " + std::to_string(int(product)) + ", IntendedUsage " + std::to_string(int(usage));
}

// The acronym given is printed beside the one read back, so a change of case by the object would
// show, as with "wtwaxs". Construct has to succeed for an acronym that names no class too, since a
// failure would end the command before the remaining prints.
void PrintObjectClass(const wchar_t* acronym)
{
    CComPtr<IS57ObjectClass> objectClass = Make<IS57ObjectClass>(L"ChartCom.S57ObjectClass", IID_IS57ObjectClass);
    ThrowIfFailed(objectClass->Construct(CComBSTR(acronym)));
    CComBSTR read, description;
    S57Product product = PD_Unknown;
    VARIANT_BOOL enc = VARIANT_FALSE, ienc = VARIANT_FALSE;
    ThrowIfFailed(objectClass->get_Acronym(&read));
    ThrowIfFailed(objectClass->get_Description(&description));
    ThrowIfFailed(objectClass->get_Product(&product));
    ThrowIfFailed(objectClass->IsInProduct(PD_ENC, &enc));
    ThrowIfFailed(objectClass->IsInProduct(PD_IENC, &ienc));
    std::printf("S57ObjectClass %s: Acronym %s, Description %s, Product %d, IsInProduct(PD_ENC) %s, "
                "IsInProduct(PD_IENC) %s\n",
                plat::text::ToUtf8(acronym).c_str(), Quoted(read).c_str(), Quoted(description).c_str(), int(product),
                Flag(enc).c_str(), Flag(ienc).c_str());
}

// Returns a colour of its own for each call. PrintColours needs that, as it renames one of them
// later and watches where the new name appears.
CComPtr<IS57Colour> MakeColour(const wchar_t* name)
{
    CComPtr<IS57Colour> colour = Make<IS57Colour>(L"ChartCom.S57Colour", IID_IS57Colour);
    ThrowIfFailed(colour->put_Name(CComBSTR(name)));
    return colour;
}

std::string ColourName(IS57Colour& colour)
{
    CComBSTR name;
    ThrowIfFailed(colour.get_Name(&name));
    return Text(name);
}

void PrintColours()
{
    for (const wchar_t* name : {L"CHBLK", L"NOSUCH"})
        std::printf("S57Colour %s: Name %s\n", plat::text::ToUtf8(name).c_str(), ColourName(*MakeColour(name).Get()).c_str());
    CComPtr<IS57ColourValue> value = Make<IS57ColourValue>(L"ChartCom.S57ColourValue", IID_IS57ColourValue);
    // The three start at 1, so a 0 in the printed line is a value the object reported and not one
    // left from here.
    uint32_t day = 1, twilight = 1, night = 1;
    ThrowIfFailed(value->get_DayRGB(&day));
    ThrowIfFailed(value->get_TwilightRGB(&twilight));
    ThrowIfFailed(value->get_NightRGB(&night));
    std::printf("New S57ColourValue: DayRGB %s, TwilightRGB %s, NightRGB %s\n", Hex(day, 8).c_str(),
                Hex(twilight, 8).c_str(), Hex(night, 8).c_str());
    std::printf("S57ColourValue Construct null: %s\n", Answer(value->Construct(nullptr, 1, 2, 3)).c_str());
    CComPtr<IS57Colour> colour = MakeColour(L"DEPDW");
    // The three values set different bytes: FF, FF00 and FF0000. If two of the times of day were
    // exchanged on the way, the printed line would show it.
    ThrowIfFailed(value->Construct(colour.Get(), 0x000000FF, 0x0000FF00, 0x00FF0000));
    CComPtr<IS57Colour> held;
    ThrowIfFailed(value->get_Colour(&held));
    ThrowIfFailed(value->get_DayRGB(&day));
    ThrowIfFailed(value->get_TwilightRGB(&twilight));
    ThrowIfFailed(value->get_NightRGB(&night));
    std::printf("S57ColourValue Construct DEPDW: Colour is the colour given: %s, DayRGB %s, TwilightRGB %s, "
                "NightRGB %s\n",
                held.Get() == colour.Get() ? "yes" : "no", Hex(day, 8).c_str(), Hex(twilight, 8).c_str(),
                Hex(night, 8).c_str());
    CComPtr<IS57ColourValues> values = Make<IS57ColourValues>(L"ChartCom.S57ColourValues", IID_IS57ColourValues);
    std::printf("S57ColourValues Add null: %s, Add the colour value: %s\n", Answer(values->Add(nullptr)).c_str(),
                Answer(values->Add(value.Get())).c_str());
    // The colour is renamed through the client's pointer after its value has joined the
    // collection. The name is then read by the long way, collection to member to colour: LANDA
    // means the same colour object is held throughout, DEPDW would mean a copy was taken.
    ThrowIfFailed(colour->put_Name(CComBSTR(L"LANDA")));
    CComPtr<IS57ColourValue> member;
    ThrowIfFailed(values->get_Item(CComVariant(1), &member));
    CComPtr<IS57Colour> memberColour;
    ThrowIfFailed(member->get_Colour(&memberColour));
    std::printf("Colour renamed LANDA: the member's colour is named %s\n", ColourName(*memberColour.Get()).c_str());
}

void PrintProductsAndUsages()
{
    CComPtr<IS57ProductAndUsage> value =
        Make<IS57ProductAndUsage>(L"ChartCom.S57ProductAndUsage", IID_IS57ProductAndUsage);
    std::printf("New S57ProductAndUsage: %s\n", ProductAndUsageText(*value.Get()).c_str());
    ThrowIfFailed(value->put_Product(PD_PENC));
    ThrowIfFailed(value->put_IntendedUsage(3));
    std::printf("Product 20, IntendedUsage 3: %s\n", ProductAndUsageText(*value.Get()).c_str());
    // 300 does not fit into a byte: it would read back as 300 - 256 = 44 if it were stored in one,
    // and as 300 if it is kept whole.
    ThrowIfFailed(value->put_Product(static_cast<S57Product>(300)));
    std::printf("Product 300: %s\n", ProductAndUsageText(*value.Get()).c_str());

    CComPtr<IS57ProductAndUsages> usages =
        Make<IS57ProductAndUsages>(L"ChartCom.S57ProductAndUsages", IID_IS57ProductAndUsages);
    // Two overlay members are put in before RestoreDefault, so that its effect on existing members
    // can be seen. If it added to them, PD_AIO would count at least 2 below and the first member
    // would be one of these.
    for (int i = 0; i < 2; ++i) {
        CComPtr<IS57ProductAndUsage> member =
            Make<IS57ProductAndUsage>(L"ChartCom.S57ProductAndUsage", IID_IS57ProductAndUsage);
        ThrowIfFailed(member->put_Product(PD_AIO));
        ThrowIfFailed(usages->Add(member.Get()));
    }
    ThrowIfFailed(usages->RestoreDefault());
    int32_t count = 0;
    ThrowIfFailed(usages->get_Count(&count));
    // The members by kind: the overlay product is not drawn by default, the
    // AML products are switched on.
    std::string first, last, enc;
    int aio = 0, aml = 0;
    // Positions in these collections start at 1, so the loop runs up to and including count. With
    // an empty collection first and last would stay empty texts and the counters 0.
    for (int32_t i = 1; i <= count; ++i) {
        CComPtr<IS57ProductAndUsage> member;
        ThrowIfFailed(usages->get_Item(CComVariant(i), &member));
        S57Product product = PD_Unknown;
        unsigned char usage = 0;
        ThrowIfFailed(member->get_Product(&product));
        ThrowIfFailed(member->get_IntendedUsage(&usage));
        // Product and usage are packed into one number, the product above the low 8 bits that hold
        // the usage. Product 20 with usage 3 gives 20 * 256 + 3 = 5123, printed as 0x1403.
        const std::string value = Hex(unsigned(product) << 8 | usage, 4);
        if (i == 1)
            first = value;
        last = value;
        aio += product == PD_AIO ? 1 : 0;
        // The AML products lie in two separate number ranges, hence the two tests. The comparison
        // yields true or false, which adds 1 or 0.
        aml += (product >= PD_MFF && product <= PD_AMLV3_GEN) || (product >= PD_AMLV3_LND && product <= PD_AMLV3_MNI);
        if (product == PD_ENC)
            enc += " " + value;
    }
    std::printf("RestoreDefault on 2 members: %d members from %s to %s, PD_AIO %d, AML %d, ENC%s\n", int(count),
                first.c_str(), last.c_str(), aio, aml, enc.c_str());
}

// First shows the state of a new object, then what a few puts change. The object is not handed to
// a manager here, so the paths are stored and read back without a SENC being opened.
void PrintInitialisationData()
{
    CComPtr<IS57ManagerInitialisationData> data = Make<IS57ManagerInitialisationData>(
        L"ChartCom.S57ManagerInitialisationData", IID_IS57ManagerInitialisationData);
    CComBSTR senc, presLib, wvs;
    // Starts as VARIANT_TRUE, so a 0 in the output was reported by the object.
    VARIANT_BOOL readOnly = VARIANT_TRUE;
    ThrowIfFailed(data->get_SencPath(&senc));
    ThrowIfFailed(data->get_PresentationLibraryFileName(&presLib));
    ThrowIfFailed(data->get_WVSPath(&wvs));
    ThrowIfFailed(data->get_ReadOnly(&readOnly));
    CComPtr<IS57ColourValues> first, second;
    // Both results are held at once, which makes the pointer comparison meaningful: two live
    // objects cannot share an address.
    ThrowIfFailed(data->get_ColourValues(&first));
    ThrowIfFailed(data->get_ColourValues(&second));
    int32_t count = -1;
    ThrowIfFailed(first->get_Count(&count));
    std::printf("New S57ManagerInitialisationData: SencPath %s, PresentationLibraryFileName %s, WVSPath %s, "
                "ReadOnly %s, ColourValues %d, the same object twice: %s\n",
                Quoted(senc).c_str(), Quoted(presLib).c_str(), Quoted(wvs).c_str(), Flag(readOnly).c_str(),
                int(count), first.Get() == second.Get() ? "yes" : "no");
    // Puts a plain 1 and not VARIANT_TRUE. Flag then prints 1 if the value was kept as given and
    // -1 if it was turned into VARIANT_TRUE.
    ThrowIfFailed(data->put_ReadOnly(1));
    ThrowIfFailed(data->get_ReadOnly(&readOnly));
    // A path is put first so that the null put after it has something to replace. Reading the path
    // back tells whether null clears it or leaves /charts/senc/ in place.
    ThrowIfFailed(data->put_SencPath(CComBSTR(L"/charts/senc/")));
    ThrowIfFailed(data->put_SencPath(nullptr));
    ThrowIfFailed(data->get_SencPath(&senc));
    std::printf("ReadOnly put 1: %s; SencPath put null: %s; ColourValues put null: %s\n", Flag(readOnly).c_str(),
                Quoted(senc).c_str(), Answer(data->put_ColourValues(nullptr)).c_str());
}

void PrintS57Values()
{
    PrintCellIdentifier("PD_ENC us5ha24m", PD_ENC, L"us5ha24m");
    PrintCellIdentifier("PD_ENC null", PD_ENC, nullptr);
    PrintProductsAndUsages();
    PrintObjectClass(L"LIGHTS");
    PrintObjectClass(L"wtwaxs");
    PrintObjectClass(L"NOSUCH");
    PrintColours();
    PrintInitialisationData();
}

// --- The VPF feature set: made by its CLSID, as it has no ProgID.

std::string FeatureTypes(IVPFFeatureSet& set)
{
    std::string text;
    for (const auto& [type, name] : {std::pair{FT_Node, "Node"}, std::pair{FT_Text, "Text"},
                                     std::pair{FT_Edge, "Edge"}, std::pair{FT_Face, "Face"}}) {
        VARIANT_BOOL in = VARIANT_FALSE;
        ThrowIfFailed(set.Contains(type, &in));
        text += std::string(text.empty() ? "" : ", ") + name + " " + Flag(in);
    }
    return text;
}

// Takes a plain number so that a value without a name in the enumeration can be asked for as well,
// and repeats the number in the text.
std::string ContainsText(IVPFFeatureSet& set, int32_t type)
{
    VARIANT_BOOL in = VARIANT_FALSE;
    ThrowIfFailed(set.Contains(static_cast<VPFFeatureType>(type), &in));
    return "Contains(" + std::to_string(type) + ") " + Flag(in);
}

// One set is changed step by step, so each line depends on the steps before it. The failing lookup
// at the start is a result to print, not an error.
void PrintVpfFeatureSet()
{
    GUID clsid{};
    std::printf("CLSIDFromProgID ChartCom.VPFFeatureSet: %s\n",
                CLSIDFromProgID(L"ChartCom.VPFFeatureSet", &clsid) == S_OK ? "found" : "not found");
    CComPtr<IVPFFeatureSet> set;
    ThrowIfFailed(CoCreateInstance(CLSID_VPFFeatureSet, nullptr, CLSCTX_INPROC_SERVER, IID_IVPFFeatureSet, set.Out()));
    std::printf("New VPFFeatureSet: %s\n", FeatureTypes(*set.Get()).c_str());
    ThrowIfFailed(set->Add(FT_Face));
    std::printf("Add FT_Face: %s\n", FeatureTypes(*set.Get()).c_str());
    ThrowIfFailed(set->Remove(FT_Face));
    std::printf("Remove FT_Face: %s\n", FeatureTypes(*set.Get()).c_str());
    // Adds 7, then asks about 9 and the four named types; after the removal of 42 it asks about 9
    // again. Neither number equals 9, so a set that compared plain numbers would answer 0 both
    // times, and the two lines show how unnamed numbers are really treated.
    ThrowIfFailed(set->Add(static_cast<VPFFeatureType>(7)));
    std::printf("Add 7: %s, %s\n", ContainsText(*set.Get(), 9).c_str(), FeatureTypes(*set.Get()).c_str());
    ThrowIfFailed(set->Remove(static_cast<VPFFeatureType>(42)));
    std::printf("Remove 42: %s\n", ContainsText(*set.Get(), 9).c_str());
    CComPtr<IUnknown> inner;
    // The set made above serves as the outer object. COM requires that an aggregated object be
    // asked for IID_IUnknown, so that interface is requested; another one would make the call fail
    // for that reason and say nothing about aggregation.
    const HRESULT hr = CoCreateInstance(CLSID_VPFFeatureSet, set.Get(), CLSCTX_INPROC_SERVER, IID_IUnknown, inner.Out());
    std::printf("With an outer unknown: %s\n", hr == CLASS_E_NOAGGREGATION ? "CLASS_E_NOAGGREGATION" : Answer(hr).c_str());
}

// --- Every creatable class of the SDK, in the server's registration order:
// made by its version-independent ProgID (which names the same CLSID as
// the versioned one), or by its CLSID for the two classes without one, and
// made again with an outer unknown.
struct SCreatableClass {
    const char* name;
    const GUID* clsid;
    bool progId;
    bool aggregatable;
};

// The number printed before a class is its place in this table, so a row inserted in the middle
// shifts the numbers of the rows after it. The total in the last line follows the table's size by
// itself.
const SCreatableClass kCreatableClasses[] = {
    {"DisplayPalette", &CLSID_DisplayPalette, true, false},
    {"GeoPoints", &CLSID_GeoPoints, true, false},
    {"GeoArea", &CLSID_GeoArea, true, false},
    {"GeoPoint", &CLSID_GeoPoint, true, false},
    {"GeoLine", &CLSID_GeoLine, true, false},
    {"GeoRect", &CLSID_GeoRect, true, false},
    {"PixelRect", &CLSID_PixelRect, true, false},
    {"PixelPoint", &CLSID_PixelPoint, true, false},
    {"S57CellIdentifier", &CLSID_S57CellIdentifier, true, false},
    {"S57ColourValue", &CLSID_S57ColourValue, true, false},
    {"S57ManagerInitialisationData", &CLSID_S57ManagerInitialisationData, true, false},
    {"S57FeatureIdentifier", &CLSID_S57FeatureIdentifier, true, false},
    {"S57CellIdentifiers", &CLSID_S57CellIdentifiers, true, false},
    {"S57ObjectClass", &CLSID_S57ObjectClass, true, false},
    {"S57Manager", &CLSID_S57Manager, true, false},
    {"S57ProductAndUsage", &CLSID_S57ProductAndUsage, true, false},
    {"S57ColourValues", &CLSID_S57ColourValues, true, false},
    {"HTMLGenerator", &CLSID_HTMLGenerator, true, false},
    {"S57Draw", &CLSID_S57Draw, true, true},
    {"Library", &CLSID_Library, true, false},
    {"S57FeatureIdentifiers", &CLSID_S57FeatureIdentifiers, true, false},
    {"S57ProductAndUsages", &CLSID_S57ProductAndUsages, true, false},
    {"PixelSize", &CLSID_PixelSize, true, false},
    {"RasChartPanelIdentifier", &CLSID_RasChartPanelIdentifier, true, false},
    {"RasManager", &CLSID_RasManager, true, false},
    {"RasCatalogueObserver", &CLSID_RasCatalogueObserver, true, true},
    {"RasDraw", &CLSID_RasDraw, true, true},
    {"RouteCheck", &CLSID_RouteCheck, true, false},
    {"S57CatalogueObserver", &CLSID_S57CatalogueObserver, true, true},
    {"S57Colour", &CLSID_S57Colour, true, false},
    {"VPFManager", &CLSID_VPFManager, false, false},
    {"S57ObjectClassCollection", &CLSID_S57ObjectClassCollection, true, false},
    {"S57FeatureQuery", &CLSID_S57FeatureQuery, true, false},
    {"VPFCatalogueObserver", &CLSID_VPFCatalogueObserver, true, true},
    {"VPFFeatureSet", &CLSID_VPFFeatureSet, false, false},
};

// How the class's CLSID is found: "ChartCom.<Class>" when both ProgIDs name
// the class's CLSID, "CLSID" when the class has neither, else what failed.
std::string CreatableClassId(const SCreatableClass& c)
{
    // For GeoLine the two names looked up are ChartCom.GeoLine and ChartCom.GeoLine.3. The suffix
    // is fixed here, so it has to follow the version under which the classes are registered.
    const std::wstring independent = L"ChartCom." + plat::text::FromUtf8(c.name);
    GUID byName{}, byVersion{};
    const HRESULT a = CLSIDFromProgID(independent.c_str(), &byName);
    const HRESULT b = CLSIDFromProgID((independent + L".3").c_str(), &byVersion);
    // For a class without a ProgID both lookups must fail. One that succeeds is reported in the
    // text, so an unexpected registration shows up in the output.
    if (!c.progId)
        return a != S_OK && b != S_OK ? "CLSID" : "CLSID, yet a ProgID is registered";
    if (a != S_OK || b != S_OK)
        return "ChartCom." + std::string(c.name) + " not found";
    // Finding the names is not enough: each must lead to the class's own CLSID, otherwise a client
    // using the name would get another class.
    if (!SameGuid(byName, *c.clsid) || !SameGuid(byVersion, *c.clsid))
        return "ChartCom." + std::string(c.name) + " naming another CLSID";
    return "ChartCom." + std::string(c.name);
}

std::string AggregationAnswer(HRESULT hr)
{
    return hr == CLASS_E_NOAGGREGATION ? "CLASS_E_NOAGGREGATION" : Answer(hr);
}

// Creates each class twice, once plainly and once with an outer object, and prints both answers. A
// failure is printed and the loop goes on, so one class that cannot be made does not hide the
// rest. The Library among them is made but not constructed.
void PrintCreatableClasses()
{
    // One palette serves as the outer unknown for the whole table and outlives the loop, because
    // an aggregated object may use its outer object for as long as it lives.
    CComPtr<IDisplayPalette> outer = Make<IDisplayPalette>(L"ChartCom.DisplayPalette", IID_IDisplayPalette);
    int made = 0, index = 0;
    for (const SCreatableClass& c : kCreatableClasses) {
        CComPtr<IDispatch> object;
        // Asks for IDispatch, so the answer S_OK also says that the class can be used by scripting
        // clients. The object is released at the end of its turn, so the objects do not pile up.
        const HRESULT hr = CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.Out());
        CComPtr<IUnknown> inner;
        // IID_IUnknown is the interface COM allows when an outer object is given. This keeps a
        // refusal attributable to the class and not to the request.
        const HRESULT aggregated =
            CoCreateInstance(*c.clsid, outer.Get(), CLSCTX_INPROC_SERVER, IID_IUnknown, inner.Out());
        // Counts exact S_OK with an object in hand; another success code or a null pointer does
        // not count. The attempt with the outer unknown has no part in the total.
        made += hr == S_OK && object;
        std::printf("%2d %s by %s: %s; with an outer unknown: %s\n", ++index, c.name, CreatableClassId(c).c_str(),
                    Answer(hr).c_str(), AggregationAnswer(aggregated).c_str());
    }
    std::printf("Made %d of %zu classes\n", made, std::size(kCreatableClasses));
}

// The SENC folder the s57manager command opens.
std::wstring g_sencFolder;

// The names keep the order of the collection, separated by single spaces; an empty collection
// gives an empty text.
std::string S57CellNames(IS57CellIdentifiers& cells)
{
    int32_t count = 0;
    ThrowIfFailed(cells.get_Count(&count));
    std::string names;
    for (int32_t i = 1; i <= count; ++i) {
        CComPtr<IS57CellIdentifier> cell;
        ThrowIfFailed(cells.get_Item(CComVariant(i), &cell));
        CComBSTR name;
        ThrowIfFailed(cell->get_CellName(&name));
        names += (i > 1 ? " " : "") + Text(name);
    }
    return names;
}

CComPtr<IS57CellIdentifier> S57Cell(const wchar_t* name)
{
    CComPtr<IS57CellIdentifier> cell = Make<IS57CellIdentifier>(L"ChartCom.S57CellIdentifier", IID_IS57CellIdentifier);
    ThrowIfFailed(cell->Construct(PD_ENC, CComBSTR(name)));
    return cell;
}

// A cell the manager cannot describe is a result: its answer is printed and the function returns,
// so the cells asked for after it still get their line. Once the information is there, a failing
// getter throws.
void PrintS57CellInfo(IS57Manager& manager, const wchar_t* name)
{
    CComPtr<IS57CellInfo> info;
    const HRESULT hr = manager.CellInfo(S57Cell(name).Get(), &info);
    if (FAILED(hr)) {
        std::printf("CellInfo %s: %s\n", plat::text::ToUtf8(name).c_str(), Answer(hr).c_str());
        return;
    }
    int32_t edition = 0, update = 0, scale = 0;
    CComBSTR vertical, sounding, agency, longName;
    ThrowIfFailed(info->get_Edition(&edition));
    ThrowIfFailed(info->get_LatestUpdate(&update));
    ThrowIfFailed(info->get_CompilationScale(&scale));
    ThrowIfFailed(info->get_VerticalDatum(&vertical));
    ThrowIfFailed(info->get_SoundingDatum(&sounding));
    ThrowIfFailed(info->get_Agency(&agency));
    ThrowIfFailed(info->get_LongFileName(&longName));
    std::printf("CellInfo %s: edition %d, update %d, scale 1:%d, datums \"%s\" and \"%s\", agency \"%s\", \"%s\"\n",
                plat::text::ToUtf8(name).c_str(), int(edition), int(update), int(scale), Text(vertical).c_str(),
                Text(sounding).c_str(), Text(agency).c_str(), Text(longName).c_str());
}

// The Library must be constructed first, as OpenSenc is given it. The queries on the open SENC
// come next, and the calls that point the manager elsewhere come last, so that they cannot disturb
// the answers above them.
void PrintS57Manager()
{
    CComPtr<ILibrary> library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
    ThrowIfFailed(library->Construct());
    CComPtr<IS57Manager> manager = Make<IS57Manager>(L"ChartCom.S57Manager", IID_IS57Manager);
    // The result is kept, so that a failure can be reported with the folder's name and a success
    // printed as it came back, including a success code other than S_OK.
    const HRESULT opened = manager->OpenSenc(library.Get(), CComBSTR(g_sencFolder));
    ThrowIfFailedOn(opened, g_sencFolder);
    std::printf("OpenSenc: %s\n", Answer(opened).c_str());

    CComPtr<IS57ProductAndUsages> installed;
    ThrowIfFailed(manager->get_InstalledProducts(&installed));
    int32_t count = 0;
    ThrowIfFailed(installed->get_Count(&count));
    std::string products;
    for (int32_t i = 1; i <= count; ++i) {
        CComPtr<IS57ProductAndUsage> item;
        ThrowIfFailed(installed->get_Item(CComVariant(i), &item));
        S57Product product = PD_Unknown;
        unsigned char usage = 0;
        ThrowIfFailed(item->get_Product(&product));
        ThrowIfFailed(item->get_IntendedUsage(&usage));
        // Packed as in PrintProductsAndUsages, product above usage, so that the two outputs can be
        // compared directly.
        products += " " + Hex(unsigned(product) << 8 | usage, 4);
    }
    std::printf("InstalledProducts:%s\n", products.c_str());

    CComPtr<IS57ProductAndUsages> usages = Make<IS57ProductAndUsages>(L"ChartCom.S57ProductAndUsages",
                                                                      IID_IS57ProductAndUsages);
    CComPtr<IS57ProductAndUsage> usage = Make<IS57ProductAndUsage>(L"ChartCom.S57ProductAndUsage",
                                                                   IID_IS57ProductAndUsage);
    // PD_ENC with usage 5 is the combination the line below prints as 0x0105.
    ThrowIfFailed(usage->put_Product(PD_ENC));
    ThrowIfFailed(usage->put_IntendedUsage(5));
    ThrowIfFailed(usages->Add(usage.Get()));
    CComPtr<IGeoRect> maui = Make<IGeoRect>(L"ChartCom.GeoRect", IID_IGeoRect);
    // West longitudes are negative, so the western side, -157.0, is the smaller number and the
    // eastern one -155.9. Exchanged, they would describe a rectangle that runs the other way.
    ThrowIfFailed(maui->put_LatN(21.2));
    ThrowIfFailed(maui->put_LatS(20.5));
    ThrowIfFailed(maui->put_LonE(-155.9));
    ThrowIfFailed(maui->put_LonW(-157.0));
    CComPtr<IS57CellIdentifiers> cells;
    ThrowIfFailed(manager->Cells(usages.Get(), maui.Get(), &cells));
    // The names are taken before the second query, and that query gets a pointer of its own, so
    // the refusal of a null rectangle cannot affect the list printed beside it.
    const std::string names = S57CellNames(*cells.Get());
    CComPtr<IS57CellIdentifiers> none;
    std::printf("Cells of 0x0105 over Maui: %s; with a null rectangle: %s\n", names.c_str(),
                Answer(manager->Cells(usages.Get(), nullptr, &none)).c_str());
    PrintS57CellInfo(*manager.Get(), L"US5HA24M");
    PrintS57CellInfo(*manager.Get(), L"US4MD81M");
    PrintS57CellInfo(*manager.Get(), L"GB5X01NE");

    // A light of the harbour: GDAL's LNAM 0226106BFD4E1082.
    CComPtr<IS57FeatureIdentifier> id = Make<IS57FeatureIdentifier>(L"ChartCom.S57FeatureIdentifier",
                                                                     IID_IS57FeatureIdentifier);
    // The last three numbers are the parts of the LNAM in decimal: hexadecimal 0226 is 550,
    // 106BFD4E is 275512654 and 1082 is 4226. To look up another feature, convert its LNAM in the
    // same way.
    ThrowIfFailed(id->FromString(CComBSTR(L"US5HA24M-1-550 275512654 4226")));
    CComBSTR idText;
    ThrowIfFailed(id->ToString(&idText));
    CComPtr<IS57FeaturePoint> point;
    // The call can succeed and still give no object. That case is told by the null pointer and
    // printed as not found, while a failing call throws.
    ThrowIfFailed(manager->FeatureInfoPoint(id.Get(), &point));
    if (point) {
        CComPtr<IS57FeatureInfo> info;
        ThrowIfFailed(point->get_FeatureInfo(&info));
        CComPtr<IS57ObjectClass> objectClass;
        ThrowIfFailed(info->get_ObjectClass(&objectClass));
        CComBSTR acronym;
        ThrowIfFailed(objectClass->get_Acronym(&acronym));
        CComPtr<IGeoPoint> position;
        ThrowIfFailed(point->get_Point(&position));
        double lat = 0, lon = 0;
        ThrowIfFailed(position->get_Lat(&lat));
        ThrowIfFailed(position->get_Lon(&lon));
        std::printf("Feature %s: %s at %.7f %.7f\n", Text(idText).c_str(), Text(acronym).c_str(), lat, lon);
    } else {
        std::printf("Feature %s: not found\n", Text(idText).c_str());
    }
    // The same form of text with 300 in the second place, a number too large for a byte. The
    // answer alone is printed; the identifier is not used again.
    std::printf("FromString \"US5HA24M-300-1 1 1\": %s\n",
                Answer(id->FromString(CComBSTR(L"US5HA24M-300-1 1 1"))).c_str());
    // Asks the manager, whose SENC is open, to open the parent folder, and prints the answer. The
    // next call has its meaning from coming after this one, so the two must stay together and in
    // this order.
    std::printf("OpenSenc on its parent folder: %s\n",
                Answer(manager->OpenSenc(library.Get(), CComBSTR(g_sencFolder + L"/.."))).c_str());
    std::printf("RunInstallApplication after it: %s\n",
                Answer(manager->RunInstallApplication(CComBSTR(g_sencFolder))).c_str());
}

// --- route check

// A route of the waypoints (latitude, longitude in degrees).
CComPtr<IGeoPoints> RoutePoints(std::initializer_list<std::pair<double, double>> waypoints)
{
    CComPtr<IGeoPoints> points = Make<IGeoPoints>(L"ChartCom.GeoPoints", IID_IGeoPoints);
    for (const auto& [lat, lon] : waypoints)
        ThrowIfFailed(points->AddLatLon(lat, lon));
    return points;
}

// The answer of a check, or the failure.
void PrintRouteCheck(const char* what, IRouteCheck& route, IGeoPoints* points, GeoLineType type, IS57Manager* manager,
                     double safetyDistance = 300.0)
{
    // On success the text is printed as it stands after the answer, with no newline added. On a
    // failure the answer alone is printed, so a refused check does not end the run.
    CComBSTR xml;
    const HRESULT hr = route.Check(points, type, 10.0, safetyDistance, manager, &xml);
    if (FAILED(hr)) {
        std::printf("%s: %s\n", what, Answer(hr).c_str());
        return;
    }
    std::printf("%s: %s\n%s", what, Answer(hr).c_str(), Text(xml).c_str());
}

// The route check's refusals and the answer of a manager without a SENC;
// with a SENC folder, a route from open water south of US5HA24M's coverage
// into Lahaina harbour and a leg across 180 degrees in AA3MSPAN, each as
// great circles and as rhumb lines, and a leg into the boat basin past its
// range beacons with a safety distance of 150 m.
void PrintRouteChecks()
{
    CComPtr<ILibrary> library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
    ThrowIfFailed(library->Construct());
    // This manager has no SENC open until the OpenSenc below. The six checks before that line
    // depend on it: the last of them shows the answer of exactly such a manager.
    CComPtr<IS57Manager> manager = Make<IS57Manager>(L"ChartCom.S57Manager", IID_IS57Manager);
    CComPtr<IRouteCheck> route = Make<IRouteCheck>(L"ChartCom.RouteCheck", IID_IRouteCheck);
    // Two waypoints 0.01 degrees of latitude apart, about 0.6 nautical miles. They are an ordinary
    // route, so that in the checks using them the null manager, the line type or the unopened SENC
    // is what differs.
    const CComPtr<IGeoPoints> two = RoutePoints({{20.80, -156.684}, {20.81, -156.684}});
    PrintRouteCheck("Null GeoPoints", *route.Get(), nullptr, GL_GreatCircle, manager.Get());
    PrintRouteCheck("Null manager", *route.Get(), two.Get(), GL_GreatCircle, nullptr);
    PrintRouteCheck("No waypoints", *route.Get(), RoutePoints({}).Get(), GL_GreatCircle, manager.Get());
    PrintRouteCheck("One waypoint", *route.Get(), RoutePoints({{20.8, -156.684}}).Get(), GL_GreatCircle,
                    manager.Get());
    PrintRouteCheck("LineType 2", *route.Get(), two.Get(), static_cast<GeoLineType>(2), manager.Get());
    PrintRouteCheck("No SENC open", *route.Get(), two.Get(), GL_GreatCircle, manager.Get());
    // Without a folder the command ends here, successfully, after the checks that need no charts.
    if (g_sencFolder.empty())
        return;
    const HRESULT opened = manager->OpenSenc(library.Get(), CComBSTR(g_sencFolder));
    ThrowIfFailedOn(opened, g_sencFolder);
    std::printf("OpenSenc: %s\n", Answer(opened).c_str());
    // The first leg runs 0.12 degrees north, about 7.2 nautical miles, and the second turns west
    // by 0.006 degrees. The same collection is checked with both line types, so a difference
    // between the two outputs comes from the type.
    const CComPtr<IGeoPoints> harbour = RoutePoints({{20.78, -156.684}, {20.90, -156.684}, {20.90, -156.69}});
    PrintRouteCheck("Into the harbour, great circles", *route.Get(), harbour.Get(), GL_GreatCircle, manager.Get());
    PrintRouteCheck("Into the harbour, rhumb lines", *route.Get(), harbour.Get(), GL_Rhumb, manager.Get());
    // From 179 to -179 the short way is 2 degrees across the date line. A check that simply
    // subtracted the longitudes would go 358 degrees round the other way.
    const CComPtr<IGeoPoints> dateLine = RoutePoints({{0.0, 179.0}, {0.0, -179.0}});
    PrintRouteCheck("Across 180 degrees", *route.Get(), dateLine.Get(), GL_GreatCircle, manager.Get());
    // A leg of 0.014 degrees due north, about 1.5 km. The safety distance is halved from the
    // default of 300 m for this check alone.
    const CComPtr<IGeoPoints> basin = RoutePoints({{20.8660, -156.6795}, {20.8800, -156.6795}});
    PrintRouteCheck("Into the boat basin, 150 m", *route.Get(), basin.Get(), GL_GreatCircle, manager.Get(), 150.0);
}

// --- raster

std::string g_rasterDir;

std::wstring RasterPath(const char* name)
{
    return plat::text::FromUtf8(g_rasterDir + "/" + name);
}

std::string AnswerWithInterface(HRESULT hr)
{
    return Answer(hr, true);
}

// Prints the number itself with one decimal and does not turn it into a calendar date: 36526 gives
// "36526.0".
std::string Dated(double date)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", date);
    return text;
}

// The names are sorted, so the output does not depend on the order in which the manager finds the
// panels. Just the chart's identifier is kept, so a chart with two panels in the result appears
// twice.
std::vector<std::string> PanelList(IRasChartPanelIdentifiers& panels)
{
    std::vector<std::string> found;
    int32_t count = 0;
    ThrowIfFailed(panels.get_Count(&count));
    for (int32_t i = 1; i <= count; ++i) {
        CComPtr<IRasChartPanelIdentifier> id;
        ThrowIfFailed(panels.get_Item(CComVariant(i), &id));
        CComBSTR chart;
        ThrowIfFailed(id->get_ChartIdentifier(&chart));
        found.push_back(Text(chart));
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string Joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : " ") + item;
    return text.empty() ? "none" : text;
}

// Goes from the chart to its panels, takes the one at the position, counted from 1, and builds a
// new identifier from the chart name and that panel. An unknown chart or a position past the last
// panel throws, so the callers name charts that the store must hold.
CComPtr<IRasChartPanelIdentifier> PanelOf(IRasManager& manager, const wchar_t* chart, int32_t position)
{
    CComPtr<IRasChartInfo> info;
    ThrowIfFailed(manager.ChartInfo(CComBSTR(chart), &info));
    CComPtr<IRasPanelIdentifiers> panels;
    ThrowIfFailed(info->get_PanelIdentifiers(&panels));
    CComPtr<IRasPanelIdentifier> panel;
    ThrowIfFailed(panels->get_Item(CComVariant(position), &panel));
    CComPtr<IRasChartPanelIdentifier> id = Make<IRasChartPanelIdentifier>(L"ChartCom.RasChartPanelIdentifier",
                                                                          IID_IRasChartPanelIdentifier);
    ThrowIfFailed(id->Construct(CComBSTR(chart), panel.Get()));
    return id;
}

// Prints one line from many reads of a single panel. The outline is read point by point to work
// out a position inside it for PointInPanel.
void PrintPanel(IRasManager& manager, const wchar_t* chart, int32_t position)
{
    CComPtr<IRasPanelInfo> panel;
    ThrowIfFailed(manager.PanelInfo(PanelOf(manager, chart, position).Get(), &panel));
    int32_t scale = 0, count = 0;
    ThrowIfFailed(panel->get_Scale(&scale));
    CComPtr<IGeoArea> area;
    ThrowIfFailed(panel->get_GeoArea(&area));
    GeoLineType type = GL_GreatCircle;
    ThrowIfFailed(area->get_LineType(&type));
    CComPtr<IGeoPoints> points;
    ThrowIfFailed(area->get_Points(&points));
    ThrowIfFailed(points->get_Count(&count));
    CComPtr<IPixelPoints> pixels;
    ThrowIfFailed(panel->get_PixelPoints(&pixels));
    int32_t pixelCount = 0;
    ThrowIfFailed(pixels->get_Count(&pixelCount));
    CComPtr<IPixelPoint> pixel;
    // Positions start at 1, so count + 1 is the first one past the end. Its answer is kept for
    // printing and not thrown.
    const HRESULT pastEnd = pixels->get_Item(CComVariant(pixelCount + 1), &pixel);
    // The outline's middle lies inside, the equator's prime meridian not.
    double n = -90, s = 90, e = -180, w = 180;
    for (int32_t i = 1; i <= count; ++i) {
        CComPtr<IGeoPoint> p;
        ThrowIfFailed(points->get_Item(CComVariant(i), &p));
        double lat = 0, lon = 0;
        ThrowIfFailed(p->get_Lat(&lat));
        ThrowIfFailed(p->get_Lon(&lon));
        n = std::max(n, lat), s = std::min(s, lat), e = std::max(e, lon), w = std::min(w, lon);
    }
    // Each flag starts at the opposite of the answer hoped for, no for the middle and yes for 0,0,
    // so a value left unwritten could not pass for the right answer.
    VARIANT_BOOL middle = VARIANT_FALSE, origin = VARIANT_TRUE;
    ThrowIfFailed(panel->PointInPanel((n + s) / 2, (e + w) / 2, &middle));
    ThrowIfFailed(panel->PointInPanel(0, 0, &origin));
    CComPtr<IGeoHorizontalDatumInfo> datum;
    ThrowIfFailed(panel->get_HorizontalDatumInfo(&datum));
    CComBSTR code, shortText, longText;
    ThrowIfFailed(datum->get_Code(&code));
    ThrowIfFailed(datum->get_ShortDescription(&shortText));
    ThrowIfFailed(datum->get_LongDescription(&longText));
    std::printf("%s panel %d: scale %d, GeoArea %s with %d points, PixelPoints %d (Item past the end %s), "
                "PointInPanel middle %s, 0,0 %s, datum \"%s\", \"%s\", \"%s\"\n",
                plat::text::ToUtf8(chart).c_str(), int(position), int(scale),
                type == GL_Rhumb ? "GL_Rhumb" : "GL_GreatCircle", int(count), int(pixelCount),
                Answer(pastEnd).c_str(), middle ? "yes" : "no", origin ? "yes" : "no", Text(code).c_str(),
                Text(shortText).c_str(), Text(longText).c_str());
}

// The shift is set first and the panel information fetched after it, so that what is printed is
// the state after the call. The answer is printed and not thrown, because a chart may decline the
// shift, and the fields then show why and what is stored. 0.001 degrees of latitude is about 111
// m.
void PrintShift(IRasManager& manager, const wchar_t* chart)
{
    CComPtr<IGeoPoint> shift = PointAt(0.001, 0);
    CComPtr<IRasChartPanelIdentifier> id = PanelOf(manager, chart, 1);
    const HRESULT hr = manager.SetManualWGS84Shift(id.Get(), shift.Get(), VARIANT_TRUE);
    CComPtr<IRasPanelInfo> panel;
    ThrowIfFailed(manager.PanelInfo(id.Get(), &panel));
    VARIANT_BOOL may = VARIANT_FALSE, isSet = VARIANT_FALSE;
    ThrowIfFailed(panel->get_ManualWGS84ShiftCanBeModified(&may));
    ThrowIfFailed(panel->get_ManualWGS84ShiftIsSet(&isSet));
    CComPtr<IGeoPoint> stored;
    ThrowIfFailed(panel->get_ManualWGS84Shift(&stored));
    std::printf("SetManualWGS84Shift %s +0.001: %s, may be modified %s, set %s, shift %s\n",
                plat::text::ToUtf8(chart).c_str(), Answer(hr).c_str(), may ? "yes" : "no", isSet ? "yes" : "no",
                PointText(*stored.Get(), 4).c_str());
}

// Reads the notices through the collection's enumerator, as a scripting language's for-each loop
// would, and not by count and position. The notices keep the order in which they are enumerated.
std::string NoticesText(IRasNoticesToMariners& notices)
{
    CComPtr<IUnknown> unknown;
    ThrowIfFailed(notices.get__NewEnum(&unknown));
    CComPtr<IEnumVARIANT> enumerator;
    ThrowIfFailed(unknown->QueryInterface(IID_IEnumVARIANT, enumerator.Out()));
    std::vector<std::string> seen;
    VARIANT item;
    uint32_t fetched = 0;
    // Next gives S_OK while it delivers the one item asked for and another code at the end, which
    // stops the loop.
    while (enumerator->Next(1, &item, &fetched) == S_OK) {
        CComPtr<IRasNoticeToMariners> notice;
        // The notice gets a reference of its own here, before the variant is cleared. Cleared
        // first, the variant would give up the reference it holds and the pointer in it could no
        // longer be used.
        ThrowIfFailed(item.pdispVal->QueryInterface(IID_IRasNoticeToMariners, notice.Out()));
        VariantClear(&item);
        CComPtr<IRasNoticeToMarinersNumber> number;
        ThrowIfFailed(notice->get_Number(&number));
        CComBSTR numberText, text;
        ThrowIfFailed(number->ToString(&numberText));
        ThrowIfFailed(notice->get_Text(&text));
        seen.push_back("\"" + Text(numberText) + "\" " + Text(text));
    }
    std::string joined;
    for (const std::string& notice : seen)
        joined += (joined.empty() ? "" : ", ") + notice;
    return joined.empty() ? "none" : joined;
}

// The lines depend on the state the manager has reached: nothing opened, a plain folder tried, the
// store opened, the importer running, and the plain folder tried again. New checks belong in the
// part whose state they need.
void PrintRaster()
{
    CComPtr<ILibrary> library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
    ThrowIfFailed(library->Construct());
    CComPtr<IRasManager> manager = Make<IRasManager>(L"ChartCom.RasManager", IID_IRasManager);
    const CComBSTR store(RasterPath("store")), plain(RasterPath("plain")), bin(RasterPath("bin"));

    // Before any open.
    CComPtr<IRasCharts> charts;
    std::printf("Charts before any open: %s\n", AnswerWithInterface(manager->get_Charts(&charts)).c_str());
    CComPtr<IRasChartPanelIdentifiers> panels;
    std::printf("PanelsInGeoRect(null) before any open: %s\n",
                Answer(manager->PanelsInGeoRect(nullptr, 0, -1, &panels)).c_str());
    // The answer for a folder that is no store is printed. The charts are then asked for again, to
    // show whether the attempt altered the answer given before any open.
    std::printf("OpenRasFolder plain: %s\n", AnswerWithInterface(manager->OpenRasFolder(library.Get(), plain)).c_str());
    std::printf("Charts: %s\n", AnswerWithInterface(manager->get_Charts(&charts)).c_str());

    // The store is the folder the command works on: one that does not
    // open ends the command naming it.
    ThrowIfFailedOn(manager->OpenRasFolder(library.Get(), store), RasterPath("store"));
    std::printf("OpenRasFolder store: S_OK\n");
    ThrowIfFailed(manager->get_Charts(&charts));
    int32_t count = 0;
    ThrowIfFailed(charts->get_Count(&count));
    std::vector<std::string> numbers;
    for (int32_t i = 1; i <= count; ++i) {
        CComBSTR number;
        ThrowIfFailed(charts->get_Item(CComVariant(i), &number));
        numbers.push_back(Text(number));
    }
    BSTR none = nullptr;
    // Both neighbours of the valid range 1 to Count are tried. The cast makes the 0 an int32_t,
    // the type of the other positions.
    std::printf("Charts: %s; Item(0) %s, Item(Count + 1) %s\n", Joined(numbers).c_str(),
                Answer(charts->get_Item(CComVariant(int32_t(0)), &none)).c_str(),
                Answer(charts->get_Item(CComVariant(count + 1), &none)).c_str());

    CComPtr<IRasChartInfo> info;
    // The chart is asked for in small letters and its number printed as the record gives it, which
    // shows the spelling the store uses.
    ThrowIfFailed(manager->ChartInfo(CComBSTR(L"b2"), &info));
    CComBSTR number;
    ThrowIfFailed(info->get_Number(&number));
    CComPtr<IRasDiscIdentity> first, second;
    // Both results stay held, so different pointers prove two objects and not one address used
    // twice in turn.
    ThrowIfFailed(info->get_InstallationCD(&first));
    ThrowIfFailed(info->get_InstallationCD(&second));
    std::printf("ChartInfo b2: %s; InstallationCD read twice: %s\n", Text(number).c_str(),
                first.Get() != second.Get() ? "two objects" : "one object");
    CComPtr<IRasChartInfo> bare;
    ThrowIfFailed(manager->ChartInfo(CComBSTR(L"h1"), &bare));
    double date = 0;
    ThrowIfFailed(bare->get_EditionDate(&date));
    std::printf("ChartInfo h1: EditionDate %s\n", Dated(date).c_str());
    CComPtr<IRasChartInfo> missing;
    std::printf("ChartInfo none: %s\n", Answer(manager->ChartInfo(CComBSTR(L"NONE"), &missing)).c_str());

    // The identifier is built from the name in small letters. Its chart name is read back and the
    // manager asked for the panel, so one line shows both how the name is kept and whether it is
    // found.
    CComPtr<IRasChartPanelIdentifier> inset = PanelOf(*manager.Get(), L"d1", 2);
    CComBSTR insetChart;
    ThrowIfFailed(inset->get_ChartIdentifier(&insetChart));
    CComPtr<IRasPanelInfo> insetPanel;
    std::printf("PanelInfo of Construct(\"d1\", its second panel): %s, chart %s\n",
                Answer(manager->PanelInfo(inset.Get(), &insetPanel)).c_str(), Text(insetChart).c_str());
    PrintPanel(*manager.Get(), L"A1", 1);
    PrintPanel(*manager.Get(), L"D1", 2);

    CComPtr<IGeoRect> rect = Make<IGeoRect>(L"ChartCom.GeoRect", IID_IGeoRect);
    ThrowIfFailed(rect->put_LatN(60));
    ThrowIfFailed(rect->put_LatS(0));
    ThrowIfFailed(rect->put_LonE(120));
    ThrowIfFailed(rect->put_LonW(-10));
    // The same rectangle is asked for with two pairs of scale limits, so a difference between the
    // two lists comes from the limits alone. The pointer is emptied in each turn before it
    // receives the next list.
    for (const auto& [scaleMin, scaleMax] : {std::pair{0, -1}, std::pair{-1, -1}}) {
        panels.Reset();
        ThrowIfFailed(manager->PanelsInGeoRect(rect.Get(), scaleMin, scaleMax, &panels));
        std::printf("PanelsInGeoRect 0..60N 10W..120E, scales %d to %d: %s\n", scaleMin, scaleMax,
                    Joined(PanelList(*panels.Get())).c_str());
    }
    panels.Reset();
    ThrowIfFailed(manager->PanelsAtPoint(-30, 20, 0, -1, &panels));
    std::printf("PanelsAtPoint -30,20: %s\n", Joined(PanelList(*panels.Get())).c_str());

    PrintShift(*manager.Get(), L"S1");
    PrintShift(*manager.Get(), L"A1");

    CComPtr<IRasNoticesToMariners> notices;
    ThrowIfFailed(manager->get_GeneralNoticesToMariners(&notices));
    ThrowIfFailed(manager->get_NoticesToMarinersLatestUpdate(&date));
    std::printf("General notices: %s, latest update %s\n", NoticesText(*notices.Get()).c_str(), Dated(date).c_str());
    {
        // A second manager with its own folder works beside the first in this block and is
        // released at its end. The first manager is used again below, with its store still open.
        CComPtr<IRasManager> noticed = Make<IRasManager>(L"ChartCom.RasManager", IID_IRasManager);
        ThrowIfFailed(noticed->OpenRasFolder(library.Get(), CComBSTR(RasterPath("noticed"))));
        notices.Reset();
        ThrowIfFailed(noticed->get_GeneralNoticesToMariners(&notices));
        ThrowIfFailed(noticed->get_NoticesToMarinersLatestUpdate(&date));
        std::printf("General notices of the noticed store: %s, latest update %s\n", NoticesText(*notices.Get()).c_str(),
                    Dated(date).c_str());
    }

    // The importer: started once with the store as its own argument, then
    // refused while it runs.
    const std::filesystem::path binDir(g_rasterDir + "/bin");
    // The order matters from here on: the first start must be running for the second request to be
    // a request while it runs, and the arguments are read before their file is removed.
    std::printf("RunInstallApplicationBSB: %s\n", Answer(manager->RunInstallApplicationBSB(bin)).c_str());
    std::printf("Arguments: %s\n", Joined(ArgumentsWritten(binDir / "args.txt")).c_str());
    // Removing the file turns it into a sign for the second request: if it exists again
    // afterwards, another importer was started and wrote it.
    std::filesystem::remove(binDir / "args.txt");
    std::printf("RunInstallApplicationBSB while it runs: %s\n", Answer(manager->RunInstallApplicationBSB(bin)).c_str());
    // Gives a wrongly started importer time to write its file. Checked at once, the file could
    // still be absent although a second process had begun.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::printf("Started again: %s\n", std::filesystem::exists(binDir / "args.txt") ? "yes" : "no");
    // Comes after the check above, because letting the first importer go earlier would spoil the
    // test of a request made while it runs.
    ReleaseStub(binDir);

    // A failed open keeps the store open but starts no importer.
    std::printf("OpenRasFolder plain again: %s\n", Answer(manager->OpenRasFolder(library.Get(), plain)).c_str());
    charts.Reset();
    std::printf("Charts: %s\n", Answer(manager->get_Charts(&charts)).c_str());
    std::printf("RunInstallApplicationBSB: %s\n", AnswerWithInterface(manager->RunInstallApplicationBSB(bin)).c_str());
}

// Whether a shared library is in the process, without loading it.
bool IsLoaded(const char* file)
{
    // RTLD_NOLOAD gives a handle just when the library is already in the process and otherwise
    // null, so asking does not change the answer. A handle obtained this way counts as a further
    // reference, which the dlclose gives back; kept, it would hold the library in memory.
    void* handle = dlopen(file, RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// A palette made and released, for the SDK to be unloaded after it.
void MakePalette()
{
    // The palette is released when the function returns, before control is back in
    // RunWithComponents. A reference that lived longer would keep the SDK in use.
    CComPtr<IDisplayPalette> palette = Make<IDisplayPalette>(L"ChartCom.DisplayPalette", IID_IDisplayPalette);
}

int Unload()
{
    // The check for the library comes after the component run has ended, as the SDK is in use
    // during it. The result of the run is returned, so a library that stayed loaded is printed but
    // does not change the exit code.
    const int result = RunWithComponents(&MakePalette, true);
    std::printf("SDK loaded after unloading: %s\n", IsLoaded(QV_CHARTCOM_PATH) ? "yes" : "no");
    return result;
}

// Printed text, separate from the command table: a command added to kCommands has to be added here
// by hand as well.
constexpr const char* kUsage =
    "usage: chartcom_client [LIBRARY] | palette | library | shapes | s57values | vpffeatureset | classes\n"
    "       | s57manager SENC | s57observer SENC SENCTOOL FILE | s57query SENC | routecheck [SENC]\n"
    "       | htmlgen SENC [PAGES] | vpf DIR TOUCH | unload | raster DIR\n";

// The version line's library is named by a path or a shared-library file
// name; any other word is a command without its arguments, or none.
bool NamesLibrary(const char* text)
{
    const std::string_view name(text);
    return name.find('/') != std::string_view::npos || name.ends_with(".so") ||
           name.find(".so.") != std::string_view::npos;
}

// A command of the component layer alone, or on the SENC folder named.
tools::SCommand WithComponents(void (*command)())
{
    return {{}, 0, 0, [command](const tools::CCommandLine&) { return RunWithComponents(command); }};
}

// The folder is checked and stored before the component layer starts, so that the command finds it
// in g_sencFolder. With no word given the folder stays empty, which routecheck allows and
// PrintRouteChecks tests.
int OnSenc(const tools::CCommandLine& words, void (*command)())
{
    if (words.Count() > 0)
        g_sencFolder = plat::text::FromUtf8(tools::ExistingFolder(words[0]).string());
    return RunWithComponents(command);
}

// The two numbers of an entry are the fewest and the most words that may follow the command: 1 and
// 2 for htmlgen, whose second word may be left out. The handlers read words by position, so the
// lower number must cover the positions they read without checking Count.
const std::map<std::string, tools::SCommand> kCommands = {
    {"palette", WithComponents(&Palette)},
    {"library", WithComponents(&PrintLibrary)},
    {"shapes", WithComponents(&PrintShapes)},
    {"s57values", WithComponents(&PrintS57Values)},
    {"vpffeatureset", WithComponents(&PrintVpfFeatureSet)},
    {"classes", WithComponents(&PrintCreatableClasses)},
    {"s57manager", {{}, 1, 1, [](const tools::CCommandLine& words) { return OnSenc(words, &PrintS57Manager); }}},
    // The places are checked in the order given, so that a failure names
    // the first one that is wrong.
    {"s57observer", {{}, 3, 3, [](const tools::CCommandLine& words) {
                         const std::filesystem::path senc = tools::ExistingFolder(words[0]);
                         const std::filesystem::path senctool = tools::ExistingFile(words[1]);
                         const std::filesystem::path file = tools::ExistingFile(words[2]);
                         // The three paths are named variables, so the character pointers stay
                         // valid until the call has returned.
                         return RunS57Observer(senc.c_str(), senctool.c_str(), file.c_str());
                     }}},
    {"s57query", {{}, 1, 1, [](const tools::CCommandLine& words) {
                      return RunS57Query(tools::ExistingFolder(words[0]).c_str());
                  }}},
    {"routecheck", {{}, 0, 1, [](const tools::CCommandLine& words) { return OnSenc(words, &PrintRouteChecks); }}},
    {"htmlgen", {{}, 1, 2, [](const tools::CCommandLine& words) {
                     // An absent second word is passed on as a null pointer. The temporary path
                     // made from the first word lives until the call is over, so its pointer can
                     // be used throughout it.
                     return RunHtmlGenerator(tools::ExistingFolder(words[0]).c_str(),
                                             words.Count() > 1 ? words.Text(1) : nullptr);
                 }}},
    {"vpf", {{}, 2, 2, [](const tools::CCommandLine& words) {
                 const std::filesystem::path folder = tools::ExistingFolder(words[0]);
                 const std::filesystem::path touch = tools::ExistingFile(words[1]);
                 return RunVpf(folder.c_str(), touch.c_str());
             }}},
    {"unload", {{}, 0, 0, [](const tools::CCommandLine&) { return Unload(); }}},
    {"raster", {{}, 1, 1, [](const tools::CCommandLine& words) {
                    // The folder is stored before the component layer starts, as PrintRaster reads
                    // it through g_rasterDir.
                    g_rasterDir = tools::ExistingFolder(words[0]).string();
                    return RunWithComponents(&PrintRaster);
                }}},
};

// A library is recognised when it is the sole argument. Followed by further words it goes to the
// command table like an unknown command. With no argument the path built into the program is used.
int ChartComClientCommand(int argc, char** argv)
{
    // With no command, or a library named, the version line.
    if (argc == 1 || (argc == 2 && NamesLibrary(argv[1])))
        return PrintVersion(argc > 1 ? argv[1] : QV_CHARTCOM_PATH);
    return tools::RunCommand(argc, argv, kCommands);
}

} // namespace

int main(int argc, char** argv)
{
    // The work runs inside the lambda, so that RunTool surrounds it and gets the program's name
    // and the usage text. The captured references to argc and argv remain valid, because main does
    // not return before RunTool does.
    return tools::RunTool("chartcom_client", kUsage, argc, argv, [&] { return ChartComClientCommand(argc, argv); });
}
