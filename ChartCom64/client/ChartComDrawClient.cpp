// A small client of the chart SDK that draws: it shows a raster chart of
// a store through ChartCom.RasManager and ChartCom.RasDraw onto a PNG
// surface of its own, as a client program draws into its window. It is
// apart from chartcom_client, which must not bring the drawing libraries
// in (that client checks that unloading the SDK keeps them loaded).
//
//   chartcom_drawclient rasdraw STORE CHART LEFT TOP WIDTH HEIGHT PNG
//       opens the store and the chart (given in lower case), prints what
//       the draw object answers and draws the rectangle of the chart to PNG
#include "client/ClientSupport.h"

#include <plat/gdi/DeviceContext.h>

#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <utility>

namespace {

using namespace plat::com;
using namespace chartcom_client;

struct SRasDrawArguments {
    std::string store, chart, png;
    int32_t left = 0, top = 0, width = 0, height = 0;
} g_rasDraw;

CComPtr<IPixelPoint> PixelAt(float x, float y)
{
    CComPtr<IPixelPoint> point = Make<IPixelPoint>(L"ChartCom.PixelPoint", IID_IPixelPoint);
    ThrowIfFailed(point->put_X(x));
    ThrowIfFailed(point->put_Y(y));
    return point;
}

std::string RectText(IRasDraw& draw)
{
    CComPtr<IPixelRect> rect;
    ThrowIfFailed(draw.GetRect(&rect));
    int32_t l = 0, t = 0, w = 0, h = 0;
    ThrowIfFailed(rect->get_Left(&l));
    ThrowIfFailed(rect->get_Top(&t));
    ThrowIfFailed(rect->get_Width(&w));
    ThrowIfFailed(rect->get_Height(&h));
    return std::to_string(l) + "," + std::to_string(t) + " " + std::to_string(w) + "x" + std::to_string(h);
}

void PrintRasDraw()
{
    const SRasDrawArguments& a = g_rasDraw;
    CComPtr<ILibrary> library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
    ThrowIfFailed(library->Construct());
    CComPtr<IRasDraw> draw = Make<IRasDraw>(L"ChartCom.RasDraw", IID_IRasDraw);
    double metres = 0;
    ThrowIfFailed(draw->get_PixelSizeMetres(&metres));
    std::printf("New RasDraw: rectangle %s, pixel size %g m\n", RectText(*draw.Get()).c_str(), metres);
    std::string steps;
    for (const int64_t percent : {100, 110, 0, -5, 100000}) {
        ThrowIfFailed(draw->put_Magnify(uint32_t(percent)));
        uint32_t read = 0;
        ThrowIfFailed(draw->get_Magnify(&read));
        steps += (steps.empty() ? "" : ", ") + std::to_string(percent) + " reads " + std::to_string(read);
    }
    ThrowIfFailed(draw->put_Magnify(100));
    std::printf("Magnify: %s\n", steps.c_str());

    CComPtr<IRasManager> manager = Make<IRasManager>(L"ChartCom.RasManager", IID_IRasManager);
    const std::wstring chart = plat::text::FromUtf8(a.chart);
    std::printf("OpenChart before the store is open: %s\n", Answer(draw->OpenChart(manager.Get(), CComBSTR(chart))).c_str());
    ThrowIfFailed(manager->OpenRasFolder(library.Get(), CComBSTR(plat::text::FromUtf8(a.store))));
    std::printf("OpenChart NONE: %s\n", Answer(draw->OpenChart(manager.Get(), CComBSTR(L"NONE"))).c_str());
    std::wstring lower = chart;
    for (wchar_t& c : lower)
        c = wchar_t(std::towlower(c));
    CComBSTR identifier;
    const HRESULT opened = draw->OpenChart(manager.Get(), CComBSTR(lower));
    ThrowIfFailed(draw->get_ChartIdentifier(&identifier));
    CComPtr<IPixelSize> size;
    ThrowIfFailed(draw->get_ChartSize(&size));
    int32_t width = 0, height = 0;
    ThrowIfFailed(size->get_Width(&width));
    ThrowIfFailed(size->get_Height(&height));
    ThrowIfFailed(draw->get_PixelSizeMetres(&metres));
    std::printf("OpenChart %s: %s, chart %s, %d x %d pixels, pixel size %.4f m\n", plat::text::ToUtf8(lower).c_str(),
                Answer(opened).c_str(), Text(identifier).c_str(), int(width), int(height), metres);

    CComPtr<IPixelRect> rect = Make<IPixelRect>(L"ChartCom.PixelRect", IID_IPixelRect);
    ThrowIfFailed(rect->put_Left(a.left));
    ThrowIfFailed(rect->put_Top(a.top));
    ThrowIfFailed(rect->put_Width(a.width));
    ThrowIfFailed(rect->put_Height(a.height));
    ThrowIfFailed(draw->SetRect(rect.Get()));
    // The idle decoding, one tile a call.
    VARIANT_BOOL busy = VARIANT_FALSE;
    int calls = 0;
    do {
        ThrowIfFailed(library->DoIdle(&busy));
        ++calls;
    } while (busy && calls < 100000);
    std::printf("Rectangle %s: DoIdle answered true %d times, then false\n", RectText(*draw.Get()).c_str(), calls - 1);

    auto dc = plat::gdi::DeviceContext::CreatePng(a.png, a.width, a.height);
    std::printf("Draw: %s\n", Answer(draw->Draw(dc->GetHandle())).c_str());
    dc->Close();
    CComPtr<IDisplayPalette> palette;
    ThrowIfFailed(draw->get_DisplayPalette(&palette));
    PrintPalette(*palette.Get());

    // Which panel lies under a pixel: the first one found from the last.
    for (const auto& [x, y] : {std::pair{a.left + 10.f, a.top + 10.f}, std::pair{a.left + a.width - 10.f,
                                                                               a.top + a.height - 10.f}}) {
        CComPtr<IRasPanelIdentifier> panel;
        ThrowIfFailed(draw->PanelAtPoint(PixelAt(x, y).Get(), &panel));
        CComPtr<IHorizontalDatum> datum;
        ThrowIfFailed(draw->HorizontalDatum(PixelAt(x, y).Get(), &datum));
        CComBSTR name;
        if (datum)
            ThrowIfFailed(datum->get_LocalDatumShortName(&name));
        CComPtr<IGeoPix> mapping;
        ThrowIfFailed(draw->GeoPix(PixelAt(x, y).Get(), &mapping));
        std::string where = "none";
        if (mapping) {
            CComPtr<IGeoPoint> position;
            ThrowIfFailed(mapping->GeoPointFromPixelPoint(PixelAt(x, y).Get(), &position));
            where = PointText(*position.Get(), 5);
        }
        std::printf("Pixel %g,%g: %s panel, %s, datum \"%s\"\n", double(x), double(y), panel ? "a" : "no",
                    where.c_str(), datum ? Text(name).c_str() : "none");
    }
    CComPtr<IRasPanelIdentifier> outside;
    ThrowIfFailed(draw->PanelAtPoint(PixelAt(-50, -50).Get(), &outside));
    std::printf("Pixel -50,-50: %s panel\n", outside ? "a" : "no");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 8 && std::strcmp(argv[1], "rasdraw") == 0) {
        g_rasDraw = SRasDrawArguments{argv[2], argv[3], argv[8], std::atoi(argv[4]), std::atoi(argv[5]),
                                      std::atoi(argv[6]), std::atoi(argv[7])};
        return RunWithComponents(&PrintRasDraw);
    }
    std::fprintf(stderr, "usage: chartcom_drawclient rasdraw STORE CHART LEFT TOP WIDTH HEIGHT PNG\n");
    return 2;
}
