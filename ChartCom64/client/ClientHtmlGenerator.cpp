// The small client's pick report command:
//
//   chartcom_client htmlgen SENC [PAGES]
//       opens the SENC with an S57Manager, shows the harbour cell US5HA24M
//       with an S57Draw and asks a ChartCom.HTMLGenerator for the pages of
//       pixels of that drawing: the refusals of a new generator, a pick at
//       a light and at a sectored light (their pixels found through the
//       draw's GeoPix from GDAL's positions of the LIGHTS features), the
//       rounding of a pixel, pixels off the surface and on open water, the
//       answers of ProcessEvent, and the temporary page files before, while
//       and after the generator lives (counted in the "FeaturePages"
//       folders of the user's data folder); with PAGES, the front pages of
//       the picks and the astro page of the first are written there
//
// GDAL's reading of the harbour cell (ogrinfo -ro -q US5HA24M.000 LIGHTS):
//   FIDN 275512645: POINT (-156.6879589 20.8875207), LITCHR 2, COLOUR 4,
//     SIGPER 4, HEIGHT 3, on the beacon "Mala Channel Light 1";
//   FIDN 1184230191: POINT (-156.6778451 20.8688794), SECTR1 333, SECTR2 142,
//     VALNMR 7, HEIGHT 13.4.
#include "client/ClientHtmlGenerator.h"

#include "client/ClientSupport.h"

#include <ChartCom64.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace plat::com;
using namespace chartcom_client;

// Runs one HTMLGenerator through a series of picks on a single S57Draw and prints its answers.
// RunHtmlGenerator leaves its arguments in the two variables below, because the function handed to
// RunWithComponents takes none, and ShowPickReport and WritePage read them there. A pick goes from
// a latitude and longitude through HtmlView and HtmlPixelOf to S57PropertiesAtPoint; the resulting
// pages are then fetched by name and searched as markup. The pages follow the latest pick, so they
// have to be read before the next one is made.
std::wstring g_htmlSenc;
// Empty when no folder was given, which turns WritePage into a no-op.
std::filesystem::path g_htmlPages;

// Writes the page into the pages folder, when one was given.
void WritePage(const std::wstring& page, const char* name)
{
    if (g_htmlPages.empty())
        return;
    // Does nothing when the folder already exists, so it can be called again for later pages.
    std::filesystem::create_directories(g_htmlPages);
    // Opening the stream truncates a page left by an earlier run, and the temporary closes it at
    // the end of the statement.
    std::ofstream(g_htmlPages / name, std::ios::binary) << plat::text::ToUtf8(page);
}

// Decimal degrees with west negative. GDAL prints a POINT as longitude then latitude; the pairs
// here are the other way round, as HtmlGeo takes them.
constexpr double kHarbourLightLat = 20.8875207, kHarbourLightLon = -156.6879589;
constexpr double kSectorLightLat = 20.8688794, kSectorLightLon = -156.6778451;
constexpr double kOpenWaterLat = 20.874576, kOpenWaterLon = -156.705794;

// Takes fractions of a pixel, which the rounding checks in ShowPickReport depend on. The caller
// must hold the returned pointer, or use it within one full expression, for Get() to stay valid.
CComPtr<IPixelPoint> HtmlPixel(float x, float y)
{
    CComPtr<IPixelPoint> point = Make<IPixelPoint>(L"ChartCom.PixelPoint", IID_IPixelPoint);
    ThrowIfFailed(point->put_X(x));
    ThrowIfFailed(point->put_Y(y));
    return point;
}

CComPtr<IGeoPoint> HtmlGeo(double lat, double lon)
{
    CComPtr<IGeoPoint> point = Make<IGeoPoint>(L"ChartCom.GeoPoint", IID_IGeoPoint);
    ThrowIfFailed(point->put_Lat(lat));
    ThrowIfFailed(point->put_Lon(lon));
    return point;
}

// Centres the 800 x 600 view at 1:8000 a little north-east of the position.
void HtmlView(IS57Draw& draw, double lat, double lon)
{
    // The caller has already set the drawing surface to 800 x 600. The scale fixes how far the
    // offset below reaches: 0.001 degree of latitude is about 111 m, or about 14 mm at 1:8000, so
    // the position stays in view without lying at the centre.
    ThrowIfFailed(draw.SetDisplayScale(8000, nullptr));
    VARIANT_BOOL moved = VARIANT_FALSE;
    // Only the result code is checked; moved merely receives the out value.
    ThrowIfFailed(draw.SetPosition(HtmlGeo(lat + 0.001, lon + 0.001).Get(), nullptr, &moved));
}

// Asks the draw for its GeoPix on every call, so the pixel belongs to the view as it is now. Call
// HtmlView first: a pixel computed before the view moves would point at another place afterwards.
CComPtr<IPixelPoint> HtmlPixelOf(IS57Draw& draw, double lat, double lon)
{
    CComPtr<IGeoPix> view;
    ThrowIfFailed(draw.get_GeoPix(&view));
    CComPtr<IPixelPoint> pixel;
    ThrowIfFailed(view->Point(HtmlGeo(lat, lon).Get(), &pixel));
    return pixel;
}

// Fetches a page by the generator's own name for it, such as "home" or "astro". A failing call
// throws, so this is only for use after a successful pick; the checks of refusals call HTML
// directly.
std::wstring HtmlPage(IHTMLGenerator& generator, const wchar_t* url)
{
    CComBSTR html;
    ThrowIfFailed(generator.HTML(CComBSTR(url), &html));
    return html.Text();
}

const char* YesNo(bool value) { return value ? "yes" : "no"; }

// An exact, case-sensitive search of the markup, so the text must be spelled as the page has it,
// entities included: "Fl&nbsp;G&nbsp;4.0s", not "Fl G 4.0s".
bool Has(const std::wstring& page, const std::wstring& text) { return page.find(text) != std::wstring::npos; }

// The file of the first img element of a page ("file://" URL, percent-decoded).
std::filesystem::path HtmlImageFile(const std::wstring& page)
{
    const size_t img = page.find(L"<img");
    if (img == std::wstring::npos)
        return {};
    const std::wstring scheme = L"file://";
    const size_t start = page.find(scheme, img);
    if (start == std::wstring::npos)
        return {};
    const size_t end = page.find_first_of(L"'\"", start);
    // Converted to UTF-8 before decoding because a percent escape stands for one byte, not one
    // character: %C3%A9 must become two bytes that together form a single letter.
    const std::string url = plat::text::ToUtf8(page.substr(start + scheme.size(), end - start - scheme.size()));
    std::string path;
    for (size_t i = 0; i < url.size(); ++i) {
        // The bound makes sure that two characters follow the percent sign; a percent sign nearer
        // the end is copied as it stands.
        if (url[i] == '%' && i + 2 < url.size()) {
            path.push_back(char(std::strtol(url.substr(i + 1, 2).c_str(), nullptr, 16)));
            // Skips the two hex digits; the loop's own step passes the percent sign.
            i += 2;
        } else {
            path.push_back(url[i]);
        }
    }
    return path;
}

// The files in the pages' private folders below the user's data folder.
size_t TemporaryPageFiles()
{
    // Counts whatever lies there, including page files of other running processes, so the figures
    // mean something in comparison with one another rather than alone.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // An XDG_DATA_HOME that is set but empty counts as unset, and the folder falls back to
    // .local/share below HOME. With neither, the root is empty, the walk fails at once and the
    // count is 0.
    const std::filesystem::path root = dataHome && *dataHome ? std::filesystem::path(dataHome)
                                       : home                ? std::filesystem::path(home) / ".local/share"
                                                             : std::filesystem::path();
    size_t files = 0;
    std::error_code failed;
    // The error_code overloads keep a missing or unreadable folder from throwing; the walk just
    // ends with the files counted so far.
    for (std::filesystem::recursive_directory_iterator it(root, failed), end; !failed && it != end;
         it.increment(failed)) {
        if (!it->is_regular_file())
            continue;
        // rfind with position 0 tests for a prefix, so a folder name with a suffix after
        // "FeaturePages" matches too. The break counts a file once even if several parts of its
        // path match.
        for (const auto& part : it->path())
            if (part.string().rfind("FeaturePages", 0) == 0) {
                ++files;
                break;
            }
    }
    return files;
}

// The pick's position as the astro page writes it ("At the same time at ...").
std::string PickPosition(IHTMLGenerator& generator)
{
    // Needs a pick to have succeeded, since HtmlPage throws otherwise. An empty result means that
    // the page lacks the sentence, which the caller has to tell apart from a match.
    const std::wstring page = HtmlPage(generator, L"astro");
    const std::wstring lead = L"At the same time at ";
    const size_t at = page.find(lead);
    if (at == std::wstring::npos)
        return {};
    // Takes the text between the lead and the next tag.
    std::string text = plat::text::ToUtf8(page.substr(at + lead.size(), page.find(L'<', at) - at - lead.size()));
    // Turns the escaped minute and second marks back into characters for printing:
    // 53&#39;15.07&quot;N becomes 53'15.07"N. Searching from the start again terminates, because
    // neither replacement contains an entity.
    for (const auto& [entity, character] : {std::pair{"&#39;", "'"}, std::pair{"&quot;", "\""}})
        for (size_t i = text.find(entity); i != std::string::npos; i = text.find(entity))
            text.replace(i, std::strlen(entity), character);
    return text;
}

// The steps share one generator and one draw, and their order matters: refusals before any pick,
// file counts around the generator's life, and a view set before the pixels that are computed from
// it.
void ShowPickReport()
{
    CComPtr<ILibrary> library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
    // OpenSenc below is given this library, so it is constructed first.
    ThrowIfFailed(library->Construct());
    CComPtr<IHTMLGenerator> generator = Make<IHTMLGenerator>(L"ChartCom.HTMLGenerator", IID_IHTMLGenerator);
    HTMLAction action = SHA_DoNothing;
    CComBSTR html;
    std::printf("ProcessEvent on a new HTMLGenerator: %s\n",
                Answer(generator->ProcessEvent(CComBSTR(L"gohome"), &action), true).c_str());
    std::printf("HTML on a new HTMLGenerator: %s\n", Answer(generator->HTML(CComBSTR(L"home"), &html), true).c_str());
    std::printf("HTML with a null out pointer: %s\n",
                Answer(generator->HTML(CComBSTR(L"home"), nullptr), true).c_str());

    CComPtr<IS57Manager> manager = Make<IS57Manager>(L"ChartCom.S57Manager", IID_IS57Manager);
    ThrowIfFailedOn(manager->OpenSenc(library.Get(), CComBSTR(g_htmlSenc)), g_htmlSenc);
    CComPtr<IS57Draw> draw = Make<IS57Draw>(L"ChartCom.S57Draw", IID_IS57Draw);
    // The draw gets its manager, with the SENC already open, and its size before HtmlView
    // positions it.
    ThrowIfFailed(draw->SetManager(manager.Get()));
    CComPtr<IPixelSize> size = Make<IPixelSize>(L"ChartCom.PixelSize", IID_IPixelSize);
    ThrowIfFailed(size->put_Width(800));
    ThrowIfFailed(size->put_Height(600));
    ThrowIfFailed(draw->SetSize(size.Get()));
    HtmlView(*draw.Get(), kHarbourLightLat, kHarbourLightLon);
    std::printf("S57PropertiesAtPoint with a null S57Draw: %s\n",
                Answer(generator->S57PropertiesAtPoint(nullptr, HtmlPixel(1, 1).Get()), true).c_str());
    std::printf("S57PropertiesAtPoint with a null PixelPoint: %s\n",
                Answer(generator->S57PropertiesAtPoint(draw.Get(), nullptr), true).c_str());

    // The baseline for the later counts, taken while no pick has succeeded yet.
    std::printf("Temporary page files before the first pick: %zu\n", TemporaryPageFiles());
    std::printf("At the light 550 275512645 4226 (GDAL: %.7f,%.7f): %s\n", kHarbourLightLat, kHarbourLightLon,
                Answer(generator->S57PropertiesAtPoint(
                           draw.Get(), HtmlPixelOf(*draw.Get(), kHarbourLightLat, kHarbourLightLon).Get()))
                    .c_str());
    const std::wstring front = HtmlPage(*generator.Get(), L"home");
    // Only the path is taken here; whether the file exists is tested below, while the generator
    // still lives.
    const std::filesystem::path picture = HtmlImageFile(front);
    WritePage(front, "light_home.html");
    WritePage(HtmlPage(*generator.Get(), L"astro"), "light_astro.html");
    // The beacon is looked for by its name, the light by the class number in its link.
    std::printf("  home lists the beacon \"Mala Channel Light 1\": %s; the light (LIGHTS): %s\n",
                YesNo(Has(front, L"Mala Channel Light 1")), YesNo(Has(front, L"clickevent:objclass:75,")));
    std::printf("  the light's description \"Fl G 4.0s\", the chart's text beside it: %s; its rhythm picture "
                "(img) is a file: %s\n",
                YesNo(Has(front, L"Fl&nbsp;G&nbsp;4.0s")), YesNo(std::filesystem::is_regular_file(picture)));
    // The expected text follows from GDAL's position: 0.8875207 degree is 53.25124 minutes, and
    // 0.25124 minute is 15.07 seconds; likewise 0.6879589 degree of longitude gives 41 minutes
    // 16.65 seconds.
    std::printf("  its height in metres \"3 m\": %s; the beacon's position by the position formats' entry 2 "
                "(degrees, minutes and seconds to 2 decimals): %s\n",
                YesNo(Has(front, L"Height</a> : 3 m<")),
                YesNo(Has(front, L"20\u00B053&#39;15.07&quot;N 156\u00B041&#39;16.65&quot;W WGS84")));
    std::printf("Temporary page files while the pages are shown: more than 0: %s\n",
                YesNo(TemporaryPageFiles() > 0));

    // Rounding half away from zero: (10.5, 20.4) is the pixel (11, 20).
    ThrowIfFailed(generator->S57PropertiesAtPoint(draw.Get(), HtmlPixel(11, 20).Get()));
    // The position on the astro page shows which pixel the generator really looked up.
    const std::string at11 = PickPosition(*generator.Get());
    ThrowIfFailed(generator->S57PropertiesAtPoint(draw.Get(), HtmlPixel(10, 20).Get()));
    const std::string at10 = PickPosition(*generator.Get());
    ThrowIfFailed(generator->S57PropertiesAtPoint(draw.Get(), HtmlPixel(10.5f, 20.4f).Get()));
    const std::string rounded = PickPosition(*generator.Get());
    // An empty at11 would equal an equally empty rounded, so it is ruled out first. The comparison
    // with at10 shows that neighbouring pixels give different texts; without that, the match with
    // at11 would prove nothing.
    std::printf("(10.5, 20.4) is looked up as (11, 20): %s (%s), not as (10, 20): %s\n",
                YesNo(!at11.empty() && rounded == at11), rounded.c_str(), YesNo(at10 != rounded));
    // -0.4 rounds to 0, the first column of the surface, while -0.5 rounds away from zero to -1,
    // just left of it.
    std::printf("(-0.4, 5): %s; (-0.5, 5), looked up as (-1, 5): %s\n",
                Answer(generator->S57PropertiesAtPoint(draw.Get(), HtmlPixel(-0.4f, 5).Get())).c_str(),
                Answer(generator->S57PropertiesAtPoint(draw.Get(), HtmlPixel(-0.5f, 5).Get()), true).c_str());

    // The rounding checks moved the pick elsewhere. It goes back to the light here because the
    // beacon check and the feature handle below are read from this pick's home page.
    ThrowIfFailed(generator->S57PropertiesAtPoint(
        draw.Get(), HtmlPixelOf(*draw.Get(), kHarbourLightLat, kHarbourLightLon).Get()));
    std::printf("(5000, 5000): %s; home still lists the beacon: %s\n",
                Answer(generator->S57PropertiesAtPoint(draw.Get(), HtmlPixel(5000, 5000).Get()), true).c_str(),
                YesNo(Has(HtmlPage(*generator.Get(), L"home"), L"Mala Channel Light 1")));

    // The events, with the light's identifier text where a feature is named
    // and, where a record of the pick is named, the handle of the first
    // feature link of the front page.
    const std::wstring light = L"US5HA24M-1-550 0275512645 04226";
    const std::wstring home = HtmlPage(*generator.Get(), L"home");
    const std::wstring link = L"clickevent:feature:,";
    const size_t handleAt = home.find(link);
    // Collects the digits straight after the link's prefix: "clickevent:feature:,17'" gives 17.
    // Without such a link the handle is empty and the events built with it end in a bare comma.
    const std::wstring handle = handleAt == std::wstring::npos
                                    ? std::wstring()
                                    : home.substr(handleAt + link.size(),
                                                  home.find_first_not_of(L"0123456789", handleAt + link.size()) -
                                                      handleAt - link.size());
    // The two shellexecute events name files that are not among the pages' own, one by an absolute
    // path and one by climbing out with "..".
    const std::vector<std::wstring> events = {L"gohome",
                                              L"goback",
                                              L"highlight:" + light,
                                              L"unhighlight:",
                                              L"morefeatures:," + handle,
                                              L"showinvisible:1",
                                              L"showinvisible:0",
                                              L"https://example.org/",
                                              L"shellexecute:/bin/sh",
                                              L"shellexecute:../../../../etc/passwd," + handle,
                                              L""};
    std::string line = "ProcessEvent:";
    bool forward = false;
    for (const std::wstring& event : events) {
        // An event that returns a failure code ends the whole run; an event that is merely not
        // acted on shows up in the action number instead.
        ThrowIfFailed(generator->ProcessEvent(CComBSTR(event), &action));
        forward |= action == SHA_GoForward;
        std::string shown = plat::text::ToUtf8(event);
        // Prints a placeholder for the handle, so the line does not depend on its value: with
        // handle 17, "morefeatures:,17" is shown as "morefeatures:,<handle>".
        if (!handle.empty() && shown.size() > handle.size() &&
            shown.compare(shown.size() - handle.size(), handle.size(), plat::text::ToUtf8(handle)) == 0)
            shown.replace(shown.size() - handle.size(), handle.size(), "<handle>");
        line += " \"" + shown + "\" " + std::to_string(int(action)) + ",";
    }
    // A null string is a separate case from the empty one at the end of the list.
    ThrowIfFailed(generator->ProcessEvent(nullptr, &action));
    forward |= action == SHA_GoForward;
    std::printf("%s null %d; SHA_GoForward from none of them: %s\n", line.c_str(), int(action), YesNo(!forward));

    // The view has to move before the pixel is computed, as HtmlPixelOf reads the present view.
    HtmlView(*draw.Get(), kSectorLightLat, kSectorLightLon);
    std::printf("At the sectored light 550 1184230191 103 (GDAL: %.7f,%.7f): %s\n", kSectorLightLat,
                kSectorLightLon,
                Answer(generator->S57PropertiesAtPoint(
                           draw.Get(), HtmlPixelOf(*draw.Get(), kSectorLightLat, kSectorLightLon).Get()))
                    .c_str());
    const std::wstring sectored = HtmlPage(*generator.Get(), L"home");
    WritePage(sectored, "sectored_light_home.html");
    // Both sector limits are sought as one piece of markup, so 333 and 142 standing apart
    // elsewhere on the page would not count.
    std::printf("  sector in whole degrees \"333\u00B0 to 142\u00B0\": %s; height \"13.4 m\": %s; "
                "range in nautical miles \"7 nM\": %s\n",
                YesNo(Has(sectored, L"333\u00B0</a> to <a href='clickevent:attr:137,1'>142\u00B0</a>")),
                YesNo(Has(sectored, L"13.4 m")), YesNo(Has(sectored, L": 7 nM<")));

    HtmlView(*draw.Get(), kOpenWaterLat, kOpenWaterLon);
    std::printf("On open water off Lahaina (%.6f,%.6f): %s\n", kOpenWaterLat, kOpenWaterLon,
                Answer(generator->S57PropertiesAtPoint(
                           draw.Get(), HtmlPixelOf(*draw.Get(), kOpenWaterLat, kOpenWaterLon).Get()))
                    .c_str());
    const std::wstring water = HtmlPage(*generator.Get(), L"home");
    WritePage(water, "open_water_home.html");
    // The beacon's name serves as a counter-check: a page left over from the pick at the harbour
    // light would still contain it.
    std::printf("  home shows the depth area from 36.5 m: %s; the beacon: %s\n",
                YesNo(Has(water, L"<b>Depth</b></a> between <a href='clickevent:attr:87,1'>36.5&nbsp;m</a>")),
                YesNo(Has(water, L"Mala Channel Light 1")));

    // Released by hand, because the pointer would otherwise keep the generator alive to the end of
    // the function and the count below would still see it living.
    generator.Reset();
    std::printf("Temporary page files after the generator's release: %zu\n", TemporaryPageFiles());
}

} // namespace

namespace chartcom_client {

// Both variables must be set before RunWithComponents, which runs the report. A null pages becomes
// an empty path, and then no page is written.
int RunHtmlGenerator(const char* senc, const char* pages)
{
    g_htmlSenc = plat::text::FromUtf8(senc);
    g_htmlPages = pages ? std::filesystem::path(pages) : std::filesystem::path();
    return RunWithComponents(&ShowPickReport);
}

} // namespace chartcom_client
