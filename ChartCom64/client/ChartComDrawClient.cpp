// A small client of the chart SDK that draws: it shows a raster chart of
// a store through ChartCom.RasManager and ChartCom.RasDraw into pixels of
// its own, as a client program draws into its window, and writes them as
// PNG. Its device contexts are the public memory device contexts of the
// component layer, over its own buffers or over DIB sections the layer
// allocates; the PNG encoding is its own (cairo's encoder). It is apart
// from chartcom_client, which must not bring the drawing libraries in
// (that client checks that unloading the SDK keeps them loaded).
//
//   chartcom_drawclient rasdraw STORE CHART LEFT TOP WIDTH HEIGHT PNG [PALETTE]
//       opens the store and the chart (given in lower case), prints what
//       the draw object answers and draws the rectangle of the chart to PNG,
//       under the display palette PALETTE (a number, 0 day bright to 5
//       night unfiltered; the draw object's own when not given)
//   chartcom_drawclient s57draw SENC SHORELINE OUTDIR
//       opens the SENC with the shoreline file through ChartCom.S57Manager,
//       draws the harbour cell US5HA24M through ChartCom.S57Draw in day and
//       night, overscaled, with the graticule and a kilometre scale bar, and
//       the shoreline where no cell is drawn, into PNGs in OUTDIR, and
//       prints the layer events, the features and the depth at pixels
//   chartcom_drawclient s57vpf VENC SENC OUTDIR
//       gives ChartCom.S57Draw a VPFManager (made by its CLSID) before and
//       after it opens the VENC, draws the VENC's coastal library COA17D
//       alone, writes the VPF answers at its light of LIGHTSP.PFT row 1
//       into OUTDIR and prints what they hold, and draws the bay cell
//       US4MD81M of the SENC with and without the VPF manager, into PNGs
//       in OUTDIR
#include "client/ClientSupport.h"

#include "ToolMain.h"

#include <plat/com/EventSink.h>
#include <plat/com/MemoryDC.h>
#include <plat/com/Variant.h>

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

using namespace plat::com;
using namespace chartcom_client;

constexpr uint32_t kWhite = 0x00FFFFFFu;

// Writes 0x00RRGGBB pixels, rows top-down and 4 × width bytes apart, as PNG.
void WritePng(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height)
{
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels)), CAIRO_FORMAT_RGB24, width, height, width * 4);
    const cairo_status_t status = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS
                                      ? cairo_surface_write_to_png(surface, path.c_str())
                                      : cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path + ": " + cairo_status_to_string(status));
}

// A white picture in the client's own pixels and the memory device context
// over them, freed with the picture.
class CClientPicture {
public:
    CClientPicture(int32_t width, int32_t height)
        : m_width(width), m_height(height), m_pixels(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), kWhite)
    {
        m_dc = plat::com::CreateMemoryDC(m_pixels.data(), width, height, width * 4);
        if (!m_dc)
            throw std::runtime_error("cannot make a memory device context of " + std::to_string(width) + " x " +
                                     std::to_string(height) + " pixels");
    }
    ~CClientPicture() { plat::com::DeleteMemoryDC(m_dc); }
    CClientPicture(const CClientPicture&) = delete;
    CClientPicture& operator=(const CClientPicture&) = delete;

    uint32_t Handle() const { return m_dc; }
    // Every drawing done so far is in the pixels then.
    const std::vector<uint32_t>& Pixels()
    {
        plat::com::FlushMemoryDC(m_dc);
        return m_pixels;
    }
    void WritePng(const std::string& path) { ::WritePng(path, Pixels().data(), m_width, m_height); }

private:
    int32_t m_width, m_height;
    std::vector<uint32_t> m_pixels;
    uint32_t m_dc = 0;
};

// A white DIB section the component layer allocates, selected into a
// memory device context; the context and the section are freed with it.
class CSectionPicture {
public:
    CSectionPicture(int32_t width, int32_t height) : m_width(width), m_height(height)
    {
        void* bits = nullptr;
        m_section = plat::com::CreateDIBSection32(width, height, &bits);
        m_dc = m_section ? plat::com::SelectDIBSection(m_section) : 0;
        if (!m_dc) {
            plat::com::DeleteDIBSection(m_section);
            throw std::runtime_error("cannot make a DIB section of " + std::to_string(width) + " x " +
                                     std::to_string(height) + " pixels");
        }
        m_bits = static_cast<uint32_t*>(bits);
        std::fill_n(m_bits, size_t(width) * size_t(height), kWhite);
    }
    ~CSectionPicture()
    {
        plat::com::DeleteMemoryDC(m_dc);
        plat::com::DeleteDIBSection(m_section);
    }
    CSectionPicture(const CSectionPicture&) = delete;
    CSectionPicture& operator=(const CSectionPicture&) = delete;

    uint32_t Handle() const { return m_dc; }
    // A copy of the bits, every drawing done so far in them.
    std::vector<uint32_t> Pixels() const
    {
        plat::com::FlushMemoryDC(m_dc);
        return std::vector<uint32_t>(m_bits, m_bits + size_t(m_width) * size_t(m_height));
    }
    void WritePng(const std::string& path)
    {
        plat::com::FlushMemoryDC(m_dc);
        ::WritePng(path, m_bits, m_width, m_height);
    }

private:
    int32_t m_width, m_height;
    uint32_t m_section = 0;
    uint32_t m_dc = 0;
    uint32_t* m_bits = nullptr;
};

struct SRasDrawArguments {
    std::string store, chart, png;
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t palette = -1;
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
    ThrowIfFailedOn(manager->OpenRasFolder(library.Get(), CComBSTR(plat::text::FromUtf8(a.store))), a.store);
    std::printf("OpenChart NONE: %s\n", Answer(draw->OpenChart(manager.Get(), CComBSTR(L"NONE"))).c_str());
    std::wstring lower = chart;
    for (wchar_t& c : lower)
        c = wchar_t(std::towlower(c));
    CComBSTR identifier;
    // A chart the store does not hold ends the command, naming the chart
    // and the store, before any picture is written.
    ThrowIfFailedOn(draw->OpenChart(manager.Get(), CComBSTR(lower)), a.chart + " in " + a.store);
    ThrowIfFailed(draw->get_ChartIdentifier(&identifier));
    CComPtr<IPixelSize> size;
    ThrowIfFailed(draw->get_ChartSize(&size));
    int32_t width = 0, height = 0;
    ThrowIfFailed(size->get_Width(&width));
    ThrowIfFailed(size->get_Height(&height));
    ThrowIfFailed(draw->get_PixelSizeMetres(&metres));
    std::printf("OpenChart %s: S_OK, chart %s, %d x %d pixels, pixel size %.4f m\n", plat::text::ToUtf8(lower).c_str(),
                Text(identifier).c_str(), int(width), int(height), metres);

    CComPtr<IPixelRect> rect = Make<IPixelRect>(L"ChartCom.PixelRect", IID_IPixelRect);
    ThrowIfFailed(rect->put_Left(a.left));
    ThrowIfFailed(rect->put_Top(a.top));
    ThrowIfFailed(rect->put_Width(a.width));
    ThrowIfFailed(rect->put_Height(a.height));
    ThrowIfFailed(draw->SetRect(rect.Get()));
    if (a.palette >= 0) {
        CComPtr<IDisplayPalette> lighting;
        ThrowIfFailed(draw->get_DisplayPalette(&lighting));
        ThrowIfFailed(lighting->put_PalType(static_cast<PaletteType>(a.palette)));
    }
    // The idle decoding, one tile a call.
    VARIANT_BOOL busy = VARIANT_FALSE;
    int calls = 0;
    do {
        ThrowIfFailed(library->DoIdle(&busy));
        ++calls;
    } while (busy && calls < 100000);
    std::printf("Rectangle %s: DoIdle answered true %d times, then false\n", RectText(*draw.Get()).c_str(), calls - 1);

    CClientPicture picture(a.width, a.height);
    std::printf("Draw: %s\n", Answer(draw->Draw(picture.Handle())).c_str());
    picture.WritePng(a.png);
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

struct SS57DrawArguments {
    std::string senc, shoreline, out;
} g_s57Draw;

CComPtr<IGeoPoint> GeoAt(double lat, double lon)
{
    CComPtr<IGeoPoint> point = Make<IGeoPoint>(L"ChartCom.GeoPoint", IID_IGeoPoint);
    ThrowIfFailed(point->put_Lat(lat));
    ThrowIfFailed(point->put_Lon(lon));
    return point;
}

void S57View(IS57Draw& draw, double lat, double lon, int32_t scale)
{
    ThrowIfFailed(draw.SetDisplayScale(scale, nullptr));
    VARIANT_BOOL moved = VARIANT_FALSE;
    ThrowIfFailed(draw.SetPosition(GeoAt(lat, lon).Get(), nullptr, &moved));
}

void S57DrawPng(IS57Draw& draw, const std::string& name)
{
    const std::string path = g_s57Draw.out + "/" + name + ".png";
    CSectionPicture picture(1000, 700);
    std::printf("Draw %s: %s\n", path.c_str(), Answer(draw.Draw(picture.Handle())).c_str());
    picture.WritePng(path);
}

CComPtr<IS57ProductAndUsage> UsageOf(S57Product product, unsigned char usage)
{
    CComPtr<IS57ProductAndUsage> value =
        Make<IS57ProductAndUsage>(L"ChartCom.S57ProductAndUsage", IID_IS57ProductAndUsage);
    ThrowIfFailed(value->put_Product(product));
    ThrowIfFailed(value->put_IntendedUsage(usage));
    return value;
}

void PrintS57Draw()
{
    const SS57DrawArguments& a = g_s57Draw;
    CComPtr<ILibrary> library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
    ThrowIfFailed(library->Construct());
    CComPtr<IS57Draw> draw = Make<IS57Draw>(L"ChartCom.S57Draw", IID_IS57Draw);
    CClientPicture probe(8, 8);
    std::printf("Draw on a new S57Draw: %s\n", Answer(draw->Draw(probe.Handle())).c_str());
    CComPtr<IS57Manager> manager = Make<IS57Manager>(L"ChartCom.S57Manager", IID_IS57Manager);
    std::printf("SetManager before the SENC is open: %s\n", Answer(draw->SetManager(manager.Get())).c_str());
    ThrowIfFailedOn(manager->OpenSencAndWVS(library.Get(), CComBSTR(plat::text::FromUtf8(a.senc)),
                                            CComBSTR(plat::text::FromUtf8(a.shoreline))),
                    a.senc);
    std::printf("SetManager: %s\n", Answer(draw->SetManager(manager.Get())).c_str());
    CComPtr<IS57Manager> other = Make<IS57Manager>(L"ChartCom.S57Manager", IID_IS57Manager);
    std::printf("SetManager with another manager: %s\n", Answer(draw->SetManager(other.Get())).c_str());
    CComPtr<IPixelSize> size = Make<IPixelSize>(L"ChartCom.PixelSize", IID_IPixelSize);
    ThrowIfFailed(size->put_Width(1000));
    ThrowIfFailed(size->put_Height(700));
    ThrowIfFailed(draw->SetSize(size.Get()));

    // Layer events of the harbour's lights and buoys (display priority 6).
    int events = 0;
    CComPtr<CEventSink> sink;
    sink.Attach(CEventSink::Create(DIID__IS57DrawEvents));
    sink->On(1, [&events](const std::vector<const VARIANT*>& arguments) {
        ++events;
        if (arguments.size() == 4)
            std::printf("  OnDrawLayer action %d layer %d\n", int(arguments[1]->lVal), int(arguments[3]->bVal));
        return S_OK;
    });
    CComPtr<IConnectionPointContainer> container;
    ThrowIfFailed(draw->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(container.Out())));
    CComPtr<IConnectionPoint> point;
    ThrowIfFailed(container->FindConnectionPoint(DIID__IS57DrawEvents, &point));
    uint32_t cookie = 0;
    ThrowIfFailed(point->Advise(sink.Get(), &cookie));
    ThrowIfFailed(draw->SetDrawLayerCallback(CB_BeforeAndAfterS57Layer, UsageOf(::PD_ENC, 5).Get(), 6));

    S57View(*draw.Get(), 20.874576, -156.682, 15000);
    S57DrawPng(*draw.Get(), "US5HA24M_15k_day");
    std::printf("Layer events of that Draw: %d\n", events);
    ThrowIfFailed(point->Unadvise(cookie));
    point.Reset();
    CComPtr<IDisplayPalette> palette;
    ThrowIfFailed(draw->get_DisplayPalette(&palette));
    ThrowIfFailed(palette->put_PalType(PalNight));
    S57DrawPng(*draw.Get(), "US5HA24M_15k_night");
    ThrowIfFailed(palette->put_PalType(PalDayBright));
    ThrowIfFailed(draw->SetDisplayScale(5000, nullptr));
    S57DrawPng(*draw.Get(), "US5HA24M_5k_overscale");
    ThrowIfFailed(draw->SetDisplayScale(15000, nullptr));
    ThrowIfFailed(draw->put_DrawGrid(VARIANT_TRUE));
    ThrowIfFailed(draw->put_Scalebar(SBU_Kilometres));
    S57DrawPng(*draw.Get(), "US5HA24M_15k_graticule_km");
    ThrowIfFailed(draw->put_DrawGrid(VARIANT_FALSE));
    ThrowIfFailed(draw->put_Scalebar(SBU_NauticalMiles));

    // What lies under two pixels: a depth area off Lahaina, and land.
    for (const auto& [lat, lon] : {std::pair{20.874576, -156.705794}, std::pair{20.87998, -156.649213}}) {
        S57View(*draw.Get(), lat, lon, 15000);
        double depth = 0;
        VARIANT_BOOL found = VARIANT_FALSE;
        ThrowIfFailed(draw->DepthAtPoint(PixelAt(500, 350).Get(), &depth, &found));
        CComPtr<IS57DrawnFeatures> features;
        ThrowIfFailed(draw->FeaturesAtPoint(PixelAt(500, 350).Get(), &features));
        int32_t count = 0;
        ThrowIfFailed(features->get_Count(&count));
        std::printf("At %.6f,%.6f: %d drawn features, depth %s", lat, lon, int(count),
                    found ? std::to_string(depth).c_str() : "none");
        for (int32_t i = 1; i <= count; ++i) {
            CComPtr<IS57DrawnFeature> feature;
            ThrowIfFailed(features->get_Item(CComVariant(i), &feature));
            CComPtr<IS57FeatureIdentifier> id;
            ThrowIfFailed(feature->get_FeatureID(&id));
            CComBSTR text;
            ThrowIfFailed(id->ToString(&text));
            VARIANT_BOOL visible = VARIANT_FALSE;
            int32_t area = 0;
            ThrowIfFailed(feature->get_Visible(&visible));
            ThrowIfFailed(feature->get_DisplayPriorityArea(&area));
            std::printf("%s %s%s area priority %d", i == 1 ? ":" : ";", Text(text).c_str(), visible ? "" : " (hidden)",
                        int(area));
        }
        std::printf("\n");
    }

    // The bay cell's own usage left out: the shoreline file shows its land.
    S57View(*draw.Get(), 38.88, -76.2, 100000);
    S57DrawPng(*draw.Get(), "US4MD81M_100k_charted");
    CComPtr<IS57DisplaySettings> settings;
    ThrowIfFailed(draw->get_DisplaySettings(&settings));
    CComPtr<IS57ProductAndUsages> usages;
    ThrowIfFailed(settings->get_Usages(&usages));
    int32_t count = 0;
    ThrowIfFailed(usages->get_Count(&count));
    for (int32_t i = count - 1; i >= 0; --i) {
        CComPtr<IS57ProductAndUsage> usage;
        ThrowIfFailed(usages->get_Item(CComVariant(i + 1), &usage));
        S57Product product{};
        unsigned char value = 0;
        ThrowIfFailed(usage->get_Product(&product));
        ThrowIfFailed(usage->get_IntendedUsage(&value));
        if (product == ::PD_ENC && value == 4)
            ThrowIfFailed(usages->Remove(i));
    }
    S57DrawPng(*draw.Get(), "US4MD81M_100k_shoreline_only");
}

struct SS57VpfArguments {
    std::string venc, senc, out;
} g_s57Vpf;

// The picture of one Draw into a DIB section, also written to OUTDIR as
// NAME.png.
std::vector<uint32_t> S57VpfPicture(IS57Draw& draw, const std::string& name)
{
    CSectionPicture picture(800, 600);
    std::printf("Draw %s: %s\n", name.c_str(), Answer(draw.Draw(picture.Handle())).c_str());
    picture.WritePng(g_s57Vpf.out + "/" + name + ".png");
    return picture.Pixels();
}

// The pixels of two pictures of one size whose colours differ (the byte
// above the colour is not the picture's).
size_t S57VpfDifferences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += (a[i] & 0x00FFFFFFu) != (b[i] & 0x00FFFFFFu);
    return n;
}

// The texts of every element of that name, in document order.
std::vector<std::string> S57VpfElements(const std::string& xml, const std::string& name)
{
    std::vector<std::string> texts;
    const std::string open = "<" + name + ">", close = "</" + name + ">";
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at)) {
        at += open.size();
        texts.push_back(xml.substr(at, xml.find(close, at) - at));
    }
    return texts;
}

std::string S57VpfJoined(const std::vector<std::string>& texts)
{
    std::string joined;
    for (const std::string& text : texts)
        joined += (joined.empty() ? "" : " ") + text;
    return joined;
}

void S57VpfWrite(const std::string& name, const std::string& xml)
{
    std::ofstream(g_s57Vpf.out + "/" + name, std::ios::binary) << xml;
}

void PrintS57Vpf()
{
    const SS57VpfArguments& a = g_s57Vpf;
    CComPtr<ILibrary> library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
    ThrowIfFailed(library->Construct());
    CComPtr<IVPFManager> manager =
        MakeByClsid<IVPFManager>(CLSID_VPFManager, L"ChartCom.VPFManager", IID_IVPFManager);
    CComPtr<IS57Draw> draw = Make<IS57Draw>(L"ChartCom.S57Draw", IID_IS57Draw);
    CComPtr<IPixelSize> size = Make<IPixelSize>(L"ChartCom.PixelSize", IID_IPixelSize);
    ThrowIfFailed(size->put_Width(800));
    ThrowIfFailed(size->put_Height(600));
    ThrowIfFailed(draw->SetSize(size.Get()));
    std::printf("SetVPFManager(null): %s\n", Answer(draw->SetVPFManager(nullptr)).c_str());
    std::printf("SetVPFManager before OpenVenc: %s\n", Answer(draw->SetVPFManager(manager.Get())).c_str());
    CComPtr<IVPFManager> other =
        MakeByClsid<IVPFManager>(CLSID_VPFManager, L"ChartCom.VPFManager", IID_IVPFManager);
    std::printf("SetVPFManager with another manager: %s\n", Answer(draw->SetVPFManager(other.Get())).c_str());
    ThrowIfFailedOn(manager->OpenVenc(library.Get(), CComBSTR(plat::text::FromUtf8(a.venc))), a.venc);
    std::printf("OpenVenc: S_OK\n");

    // COA17D alone, off Annapolis.
    S57View(*draw.Get(), 38.0 + 58.0 / 60.0, -(76.0 + 29.0 / 60.0), 100000);
    S57VpfPicture(*draw.Get(), "COA17D_100k_alone");

    // The light of LIGHTSP.PFT row 1 at the middle of a Mercator view at
    // 96 dpi and 1:50,000, found through the draw object's GeoPix.
    ThrowIfFailed(draw->put_ProjectionType(S57Projection_Mercator));
    ThrowIfFailed(draw->put_PixelSizeMetres(0.0254 / 96));
    S57View(*draw.Get(), 39.335334777832, -76.1372222900391, 50000);
    S57VpfPicture(*draw.Get(), "COA17D_50k_light");
    CComPtr<IGeoPix> mapping;
    ThrowIfFailed(draw->get_GeoPix(&mapping));
    CComPtr<IPixelPoint> light;
    ThrowIfFailed(mapping->Point(GeoAt(39.335334777832, -76.1372222900391).Get(), &light));
    float x = 0, y = 0;
    ThrowIfFailed(light->get_X(&x));
    ThrowIfFailed(light->get_Y(&y));
    CComBSTR coverages, features;
    ThrowIfFailed(draw->VPFCoveragesAtPoint(light.Get(), &coverages));
    ThrowIfFailed(draw->VPFFeaturesAtPoint(light.Get(), &features));
    const std::string coverageXml = Text(coverages), featureXml = Text(features);
    S57VpfWrite("vpf_coverages_at_light.xml", coverageXml);
    S57VpfWrite("vpf_features_at_light.xml", featureXml);
    std::printf("The light at pixel %.1f,%.1f\n", double(x), double(y));
    std::printf("VPFCoveragesAtPoint: libraries %s, %zu coverages (%s)\n",
                S57VpfJoined(S57VpfElements(coverageXml, "Product")).c_str(),
                S57VpfElements(coverageXml, "Coverage").size(),
                S57VpfJoined(S57VpfElements(coverageXml, "Description")).c_str());
    const std::vector<std::string> tables = S57VpfElements(featureXml, "AttributeFileName");
    const std::vector<std::string> rows = S57VpfElements(featureXml, "AttributeID");
    std::string hits;
    for (size_t i = 0; i < tables.size() && i < rows.size(); ++i)
        hits += (hits.empty() ? "" : ", ") + tables[i] + " " + rows[i];
    std::printf("VPFFeaturesAtPoint: %zu features: %s\n", tables.size(), hits.c_str());

    // The bay cell of the SENC: no usage-3 layer entry, so no VPF over it.
    CComPtr<IS57Manager> senc = Make<IS57Manager>(L"ChartCom.S57Manager", IID_IS57Manager);
    ThrowIfFailedOn(senc->OpenSenc(library.Get(), CComBSTR(plat::text::FromUtf8(a.senc))), a.senc);
    CComPtr<IS57Draw> plain = Make<IS57Draw>(L"ChartCom.S57Draw", IID_IS57Draw);
    CComPtr<IS57Draw> withVpf = Make<IS57Draw>(L"ChartCom.S57Draw", IID_IS57Draw);
    for (IS57Draw* bay : {plain.Get(), withVpf.Get()}) {
        ThrowIfFailed(bay->SetSize(size.Get()));
        ThrowIfFailed(bay->SetManager(senc.Get()));
        S57View(*bay, 38.95, -76.45, 50000);
    }
    std::printf("SetVPFManager with a SENC drawn: %s\n", Answer(withVpf->SetVPFManager(manager.Get())).c_str());
    const auto without = S57VpfPicture(*plain.Get(), "US4MD81M_50k_without_vpf");
    const auto with = S57VpfPicture(*withVpf.Get(), "US4MD81M_50k_with_vpf");
    std::printf("US4MD81M with the VPF manager: %zu pixels differ from without\n", S57VpfDifferences(without, with));
}

constexpr const char* kUsage = "usage: chartcom_drawclient rasdraw STORE CHART LEFT TOP WIDTH HEIGHT PNG [PALETTE]\n"
                               "       chartcom_drawclient s57draw SENC SHORELINE OUTDIR\n"
                               "       chartcom_drawclient s57vpf VENC SENC OUTDIR\n";

// The rectangle's corner may lie off the chart; its size is a picture's.
constexpr int32_t kFarthestCorner = 1000000;
constexpr int32_t kLargestSide = 16384;

int RasDrawCommand(const tools::CCommandLine& words)
{
    using tools::ParseNumber;
    g_rasDraw = SRasDrawArguments{tools::ExistingFolder(words[0]).string(), words[1], words[6],
                                  ParseNumber<int32_t>(words[2], "LEFT", -kFarthestCorner, kFarthestCorner),
                                  ParseNumber<int32_t>(words[3], "TOP", -kFarthestCorner, kFarthestCorner),
                                  ParseNumber<int32_t>(words[4], "WIDTH", 1, kLargestSide),
                                  ParseNumber<int32_t>(words[5], "HEIGHT", 1, kLargestSide)};
    g_rasDraw.palette = words.Count() > 7 ? ParseNumber<int32_t>(words[7], "PALETTE", 0, 5) : -1;
    return RunWithComponents(&PrintRasDraw);
}

int S57DrawCommand(const tools::CCommandLine& words)
{
    // The places in the order given (a braced list is read in order); the
    // pictures' folder must be there before anything is drawn.
    g_s57Draw = SS57DrawArguments{tools::ExistingFolder(words[0]).string(), tools::ExistingFile(words[1]).string(),
                                  tools::ExistingFolder(words[2]).string()};
    return RunWithComponents(&PrintS57Draw);
}

int S57VpfCommand(const tools::CCommandLine& words)
{
    g_s57Vpf = SS57VpfArguments{tools::ExistingFolder(words[0]).string(), tools::ExistingFolder(words[1]).string(),
                                tools::ExistingFolder(words[2]).string()};
    return RunWithComponents(&PrintS57Vpf);
}

} // namespace

int main(int argc, char** argv)
{
    return tools::RunCommands("chartcom_drawclient", kUsage, argc, argv,
                              {
                                  {"rasdraw", {{}, 7, 8, RasDrawCommand}},
                                  {"s57draw", {{}, 3, 3, S57DrawCommand}},
                                  {"s57vpf", {{}, 3, 3, S57VpfCommand}},
                              });
}
