// vpftool's commands on a view of a VENC: the drawing list of a Mercator
// view built with the SDK's built-in symbol set, its items by kind and
// bucket, painted straight into a PNG.
#include "VpfToolView.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include <SymbolSet/ScopedSymbologyFolder.h>
#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <qvx/Logger.h>
#include <pvc/Distance.h>
#include <pvc/GeoPoint.h>
#include <vc/GeoPix_MercatorWGS84.h>
#include <vpf/Cache.h>
#include <vpf/Coverage.h>
#include <vpf/Database.h>
#include <vpf/DisplaySettings.h>
#include <vpf/ChartDraw.h>
#include <vpf/DrawingList.h>
#include <vpf/IteratorGuide.h>
#include <vpf/Library.h>
#include <vpf/PrimitivesFolder.h>
#include <vpf/Venc.h>

namespace vpftool {

namespace {

// Messages and printed names go through here, because the SDK hands out wide strings while printf
// and fprintf here write narrow ones.
std::string ViewNarrow(const std::wstring& text)
{
    return plat::text::ToUtf8(text);
}

// "X,Y" of whole pixels, each a decimal number of int range and nothing more.
bool ParseViewPixel(const char* text, int& x, int& y)
{
    // Reads one number and moves at past it, so the caller can go on at the comma or the end. On
    // failure at stays put, but x may already be set when y turns out bad, so neither is to be
    // used after false.
    const auto whole = [](const char*& at, int& value) {
        // strtoll skips leading blanks by itself; testing the first character keeps "12, 34" from
        // passing. A lone sign passes this test and is refused below, where end has not moved.
        if (!std::isdigit(static_cast<unsigned char>(*at)) && *at != '-' && *at != '+')
            return false;
        char* end = nullptr;
        errno = 0;
        const long long parsed = std::strtoll(at, &end, 10);
        // long long is wider than int here, so a value such as 3000000000 parses and is then
        // refused by range instead of being cut down by the cast. ERANGE covers numbers too long
        // even for long long.
        if (end == at || errno == ERANGE || parsed < std::numeric_limits<int>::min() ||
            parsed > std::numeric_limits<int>::max())
            return false;
        value = static_cast<int>(parsed);
        at = end;
        return true;
    };
    const char* at = text;
    // For "12,34" the first call stops at the comma, the increment steps over it and the second
    // call reads 34. The order of the tests matters, since a failed one ends the parse before at
    // is read again.
    if (!whole(at, x) || *at++ != ',' || !whole(at, y))
        return false;
    // Text left after the second number, as in "12,34px", makes the whole argument bad.
    return *at == '\0';
}

// Options after the folder; false with a message for a bad one.
bool ParseViewOptions(int argc, char** argv, SViewOptions& o)
{
    // The program, the command and the folder take argv[0] to argv[2], so options start at 3.
    // Fields are written as options are met: a repeated option overrides the earlier one, and
    // after false the struct may be partly changed.
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        // An option given last without its value fails its own branch and ends up in the final
        // else, reported as unknown. This check is also what lets the branches use argv[++i]
        // without running off the array.
        const bool hasValue = i + 1 < argc;
        char* end = nullptr;
        char tail;
        if (option == "--centre" && hasValue) {
            // The extra %c matches only if something follows the second number, which makes the
            // result 3 instead of 2. The limits are written as negated comparisons so that NaN,
            // for which every comparison is false, is refused too.
            if (std::sscanf(argv[++i], "%lf,%lf%c", &o.lat, &o.lon, &tail) != 2 || !(std::fabs(o.lat) <= 85) ||
                !(std::fabs(o.lon) <= 180)) {
                std::fprintf(stderr, "vpftool: --centre wants LAT,LON in degrees, not %s\n", argv[i]);
                return false;
            }
        } else if (option == "--scale" && hasValue) {
            const unsigned long long scale = std::strtoull(argv[++i], &end, 10);
            // strtoull accepts a minus sign and wraps the value round, hence the separate look at
            // the first character. Zero is refused, and the upper limit is what fits the uint32_t
            // field.
            if (*end != '\0' || end == argv[i] || scale == 0 || scale > 0xFFFFFFFFull || argv[i][0] == '-') {
                std::fprintf(stderr, "vpftool: --scale wants a scale denominator, not %s\n", argv[i]);
                return false;
            }
            o.scale = static_cast<uint32_t>(scale);
        } else if (option == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d%c", &o.width, &o.height, &tail) != 2 || o.width < 1 ||
                o.height < 1 || o.width > 8192 || o.height > 8192) {
                std::fprintf(stderr, "vpftool: --size wants WIDTHxHEIGHT of 1 to 8192 pixels, not %s\n", argv[i]);
                return false;
            }
        } else if (option == "--dpi" && hasValue) {
            o.dpi = std::strtod(argv[++i], &end);
            // As with the centre, the negated range test also turns away NaN. MakeView divides by
            // this value, so it must not be zero.
            if (*end != '\0' || end == argv[i] || !(o.dpi >= 10 && o.dpi <= 2400)) {
                std::fprintf(stderr, "vpftool: --dpi wants 10 to 2400 dots per inch, not %s\n", argv[i]);
                return false;
            }
        } else if (option == "--deep" && hasValue) {
            o.deepContour = std::strtod(argv[++i], &end);
            if (*end != '\0' || end == argv[i] || !std::isfinite(o.deepContour)) {
                std::fprintf(stderr, "vpftool: --deep wants a contour in metres, not %s\n", argv[i]);
                return false;
            }
        } else if (option == "--simplified") {
            o.simplified = true;
        } else if (option == "--class" && hasValue) {
            if (!vpftool::ParseScaleClass(argv[++i], o.scaleClass))
                return false;
        } else if (option == "--at" && hasValue) {
            // Only the form is checked here. Whether the pixel lies in the picture depends on the
            // size, and --size may still follow, so PrintHits tests that after all options are
            // read.
            if (!ParseViewPixel(argv[++i], o.atX, o.atY)) {
                std::fprintf(stderr, "vpftool: --at wants X,Y in pixels, not %s\n", argv[i]);
                return false;
            }
            o.hasAt = true;
        } else if (option == "-o" && hasValue) {
            o.png = argv[++i];
        } else {
            std::fprintf(stderr, "vpftool: unknown view option %s\n", option.c_str());
            return false;
        }
    }
    return true;
}

// The failure of a command on the folder, its trail dropped.
int ViewFailure(const char* folder, const env::CExceptionBase& e)
{
    env::TakeContextTrail(env::ThreadContextTrail());
    std::fprintf(stderr, "vpftool: %s: %s\n", folder, ViewNarrow(e.GetProblem()).c_str());
    return 1;
}

// Writes the PNG; false with a message when it cannot.
bool ClosePicture(plat::gdi::DeviceContext& dc, const std::string& png)
{
    // The status of Close decides whether the picture counts as written, so the path is printed
    // only after it. Both drawing commands must come through here before they report success.
    if (dc.Close() != plat::gdi::Status::Ok) {
        std::fprintf(stderr, "vpftool: cannot write %s\n", png.c_str());
        return false;
    }
    std::printf("Picture: %s\n", png.c_str());
    return true;
}

} // namespace

namespace {

// Passes each problem on to standard error at once and counts it; WithProblems reads the count
// afterwards to settle the exit code.
class CProblemDestination : public qvx::CLogger::CDestination {
public:
    void Write(const std::wstring& text) override
    {
        std::fprintf(stderr, "vpftool: %s\n", ViewNarrow(text).c_str());
        ++m_written;
    }
    int Written() const { return m_written; }

private:
    int m_written = 0;
};

// The logger holds the address of destination, so the order of the members matters: destination is
// built first and destroyed last, and the logger never outlives what it points to.
struct SProblemLog {
    SProblemLog() { logger.SetDestination(vpf::CCache::kProblemLogDestination, &destination); }
    CProblemDestination destination;
    qvx::CLogger logger;
};

SProblemLog& ProblemLog()
{
    // Built on first use and kept until the program exits, so the logger pointer given to a cache
    // stays valid however long the cache lives within the run. All caches share this one log and
    // its count.
    static SProblemLog log;
    return log;
}

} // namespace

vpf::CCache& WatchProblems(vpf::CCache& cache)
{
    // To be called before the VENC is read for drawing, since problems met earlier would not reach
    // the log or the count.
    cache.SetProblemLogger(&ProblemLog().logger);
    return cache;
}

int WithProblems(int result)
{
    // Only a success is changed: 0 becomes 1 when at least one problem was written, while 1 and 2
    // pass through. It has to be called after the work is done, as the count is read at that
    // moment.
    return result == 0 && ProblemLog().destination.Written() > 0 ? 1 : result;
}

bool ParseScaleClass(const char* text, int32_t& scaleClass)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // A number too large for long comes back as the limit of long and so falls outside -1 to 5
    // like other bad values. Empty text leaves end at text and is refused as well.
    if (*end != '\0' || end == text || value < -1 || value > 5) {
        std::fprintf(stderr, "vpftool: --class wants a scale class of 0 to 5 (-1 for any), not %s\n", text);
        return false;
    }
    scaleClass = static_cast<int32_t>(value);
    return true;
}

bool ParseView(int argc, char** argv, SViewOptions& options)
{
    return ParseViewOptions(argc, argv, options);
}

std::unique_ptr<vc::CGeoPix_MercatorWGS84> MakeView(const SViewOptions& o)
{
    // All three commands take their view from here, so the same options give the same picture area
    // in each of them.
    auto view = std::make_unique<vc::CGeoPix_MercatorWGS84>();
    view->SetSize(plat::gdi::Size{o.width, o.height});
    // An inch is 0.0254 m, so 96 dpi gives pixels of about 0.000265 m. At 1:100000 such a pixel
    // covers about 26.5 m on the ground.
    view->SetPixelSizeMetres(pvc::CDistance::Metres(0.0254 / o.dpi));
    view->SetDisplayScale(o.scale, plat::gdi::Point{-1, -1});
    view->SetPosition(pvc::CGeoPoint(o.lat, o.lon), plat::gdi::Point{-1, -1});
    return view;
}

vpf::CDisplaySettings MakeSettings(const SViewOptions& o)
{
    vpf::CDisplaySettings settings;
    settings.SetSimplifiedSymbols(o.simplified);
    // A negative contour, such as the -1 that SViewOptions starts with, leaves the value the
    // settings already have. Zero is a real contour and is set.
    if (o.deepContour >= 0)
        settings.SetDeepContourMetres(pvc::CDistance::Metres(o.deepContour));
    return settings;
}

void PrepareGraphics(plat::gdi::Graphics& graphics)
{
    graphics.SetSmoothingMode(plat::gdi::SmoothingMode::AntiAlias);
    graphics.SetTextRenderingHint(plat::gdi::TextRenderingHint::ClearTypeGridFit);
    graphics.SetPageUnit(plat::gdi::Unit::Pixel);
}

int PrintItems(int argc, char** argv)
{
    // The steps run from cheap to costly: options first (2 when bad), then the folder test (1),
    // and only then is the VENC opened inside the try block.
    SViewOptions o;
    if (!ParseView(argc, argv, o))
        return 2;
    const std::wstring folder = plat::text::FromUtf8(argv[2]);
    if (!vpf::CVenc::IsVencFolder(folder)) {
        std::fprintf(stderr, "vpftool: %s is not a VENC (no readable quarvane.venc)\n", argv[2]);
        return 1;
    }
    try {
        const auto venc = std::make_shared<vpf::CVenc>(folder);
        WatchProblems(*venc->Cache());
        const vpf::CIteratorGuide guide(*venc, vpf::CUsePolicy());
        // The list below is given a raw pointer to the presentation library, so symbols has to be
        // declared before it and thus be destroyed after it.
        const vpf::CScopedSymbologyFolder symbols;
        const auto view = MakeView(o);
        const vpf::CDisplaySettings settings = MakeSettings(o);
        vpf::CDrawingList list;
        list.SetPresentationLibrary(symbols.PresentationLibrary().get());
        // The walk picks the features by extent, scale and scale class. Its callback holds list by
        // reference, so list must be declared before walk and outlive it. The callback prints the
        // library's name and tells the list about it.
        vpf::CVencFeatureIterator walk(
            *venc, view->Extent(), guide, vpf::FeatureTypeSet(15), view->DisplayScale(),
            settings.CompilationScaleZoomFactor(),
            [&list](vpf::CLibrary* library) {
                std::printf("Library: %s (scale class %d)\n", ViewNarrow(library->Name()).c_str(),
                            library->ScaleClass());
                vpf::CDrawingList::EnterLibrary(list, *library);
            },
            o.scaleClass);
        // The view and the settings go into the list before the first feature is added by the loop
        // below.
        list.Prepare(false, *view, settings);
        long long features = 0;
        while (walk.Next()) {
            // A feature for which the call returns false is left out of the count and the walk
            // goes on, so one bad feature does not end the listing.
            if (vpf::AddFeatureOrReport(list, *walk.Current(), *venc->Cache()))
                ++features;
        }
        for (int b = 0; b < vpf::CDrawingList::kBucketCount; ++b) {
            const vpf::CDrawingList::SBucket& bucket = list.Bucket(b);
            const size_t counts[] = {bucket.areas.Size(), bucket.lines.Size(), bucket.soundings.Size(),
                                     bucket.points.Size(), bucket.texts.Size()};
            // Buckets without items are skipped, so the numbers printed need not follow on from
            // each other.
            if (counts[0] + counts[1] + counts[2] + counts[3] + counts[4] == 0)
                continue;
            std::printf("Bucket %d: areas %zu, lines %zu, soundings %zu, points %zu, texts %zu\n", b, counts[0],
                        counts[1], counts[2], counts[3], counts[4]);
        }
        std::printf("Features: %lld\n", features);
        std::printf("Items: areas %zu, lines %zu, soundings %zu, points %zu, texts %zu\n", list.AreaCount(),
                    list.LineCount(), list.SoundingCount(), list.PointCount(), list.TextCount());
        std::printf("Projected faces: %zu\n", list.ProjectedFaceCount());
        // The picture is optional here, unlike in DrawView. The counts are printed before it, so
        // they are there even when the PNG cannot be made.
        if (!o.png.empty()) {
            auto dc = plat::gdi::DeviceContext::CreatePng(o.png, o.width, o.height);
            if (!dc) {
                std::fprintf(stderr, "vpftool: cannot write %s\n", o.png.c_str());
                return 1;
            }
            {
                // The inner block ends the Graphics before ClosePicture closes the device context
                // it draws on.
                plat::gdi::Graphics graphics(*dc);
                PrepareGraphics(graphics);
                // The background is filled with opaque white before the list is drawn, as drawing
                // afterwards would cover nothing but leave gaps unfilled.
                graphics.Clear(0xFFFFFFFFu);
                list.Draw(graphics);
            }
            if (!ClosePicture(*dc, o.png))
                return 1;
        }
        return WithProblems(0);
    } catch (const env::CExceptionBase& e) {
        return ViewFailure(argv[2], e);
    }
}

namespace {

// The VENC of the folder in a chart draw with the built-in symbol set; null
// with a message when the folder is no VENC.
struct SViewDraw {
    vpf::CScopedSymbologyFolder symbols;
    vpf::CChartDraw draw{std::make_unique<vpf::CDrawingList>()};
};

// Shared by DrawView and PrintHits. A null result means that the message is already printed and
// the caller need only return 1; errors from the SDK come out as exceptions, so the call belongs
// inside the caller's try block.
std::unique_ptr<SViewDraw> OpenViewDraw(const char* folderArg, const SViewOptions& o)
{
    const std::wstring folder = plat::text::FromUtf8(folderArg);
    if (!vpf::CVenc::IsVencFolder(folder)) {
        std::fprintf(stderr, "vpftool: %s is not a VENC (no readable quarvane.venc)\n", folderArg);
        return nullptr;
    }
    auto opened = std::make_unique<SViewDraw>();
    opened->draw.SetPresentationLibrary(opened->symbols.PresentationLibrary());
    const auto venc = std::make_shared<vpf::CVenc>(folder);
    // The problem logger is attached before the draw gets the VENC, so problems met from then on
    // are counted.
    WatchProblems(*venc->Cache());
    opened->draw.SetVenc(venc);
    opened->draw.SetDisplaySettings(MakeSettings(o));
    return opened;
}

} // namespace

namespace {

// Which libraries of the VENC the view draws, and why each other one is
// left out, as the traversal decides (extent, usage scale times the zoom
// factor against the display scale, scale class); the count drawn.
int ReportLibraries(const vpf::CVenc& venc, const geo::CGeoPix& view, double zoom, int32_t scaleClass)
{
    // A library whose folder exists counts as seen, whether drawn or not; one that is merely
    // listed counts as absent. No library counts as both.
    int drawn = 0, seen = 0, absent = 0;
    uint8_t referenceFlag = 0;
    vpf::CVenc::CDatabaseIterator databases(venc);
    while (databases.Next()) {
        vpf::CDatabase* database = databases.Database();
        if (!database)
            continue;
        vpf::CDatabase::CLibraryIterator libraries(database, &referenceFlag);
        while (libraries.Next()) {
            vpf::CLibrary* library = libraries.Current();
            if (!library)
                continue;
            // A database spread over several media lists libraries that
            // another one holds.
            std::error_code error;
            // The overload with an error code does not throw: a folder that cannot be examined
            // gives false and is counted as absent like a missing one.
            if (!std::filesystem::is_directory(vpf::ResolvePathCase(ViewNarrow(library->Folder())), error)) {
                ++absent;
                continue;
            }
            ++seen;
            const std::string name = ViewNarrow(databases.Name() + L"/" + library->Name());
            const double usage = static_cast<double>(library->UsageScale());
            std::string why;
            // The tests run in a fixed order and the first that fails gives the reason, so a
            // library of the wrong class that also lies outside the view is reported for its
            // class. An empty why at the end means drawn.
            if (scaleClass >= 0 && library->ScaleClass() != scaleClass)
                why = "not of scale class " + std::to_string(scaleClass);
            else if (!library->Extent().Intersects(view.Extent()))
                why = "outside the view";
            else if (usage * zoom < static_cast<double>(view.DisplayScale()))
            {
                char text[200];
                std::snprintf(text, sizeof text,
                              "the view's scale 1:%u is smaller than its usage scale allows (1:%d times the zoom "
                              "factor %g, down to 1:%.0f)",
                              view.DisplayScale(), library->UsageScale(), zoom, usage * zoom);
                why = text;
            }
            std::printf("Library %s (scale class %d, usage scale 1:%d): %s\n", name.c_str(), library->ScaleClass(),
                        library->UsageScale(), why.empty() ? "drawn" : ("not drawn, " + why).c_str());
            if (why.empty())
                ++drawn;
        }
    }
    if (absent > 0)
        std::printf("Libraries listed but not installed: %d\n", absent);
    if (drawn == 0)
        std::printf(seen == 0 ? "Nothing drawn: the VENC holds no library\n"
                              : "Nothing drawn: no library of the VENC is drawn in this view\n");
    return drawn;
}

} // namespace

int DrawView(int argc, char** argv)
{
    SViewOptions o;
    if (!ParseView(argc, argv, o))
        return 2;
    // Refused before the VENC is opened, since this command has no other product than the picture.
    if (o.png.empty()) {
        std::fprintf(stderr, "vpftool: draw wants -o PNG\n");
        return 2;
    }
    try {
        const auto opened = OpenViewDraw(argv[2], o);
        if (!opened)
            return 1;
        const auto view = MakeView(o);
        auto dc = plat::gdi::DeviceContext::CreatePng(o.png, o.width, o.height);
        if (!dc) {
            std::fprintf(stderr, "vpftool: cannot write %s\n", o.png.c_str());
            return 1;
        }
        // Scale class by scale class, so larger scales paint over smaller.
        bool failed = false;
        for (int32_t c = 0; c <= 5; ++c) {
            // With -1 all six classes get their pass; with 3 only the pass for class 3 runs. Every
            // pass paints onto the same device context.
            if (o.scaleClass >= 0 && c != o.scaleClass)
                continue;
            opened->draw.Draw(*dc, *view, c);
            // The list is fetched again after each Draw, so the counts printed belong to the class
            // just drawn.
            const vpf::CDrawingList& list = *opened->draw.DrawingList();
            if (!list.Empty())
                std::printf("Scale class %d: areas %zu, lines %zu, soundings %zu, points %zu, texts %zu\n", c,
                            list.AreaCount(), list.LineCount(), list.SoundingCount(), list.PointCount(),
                            list.TextCount());
            // An error in one class does not stop the others: the rest are still drawn and the PNG
            // is still written, but the command ends with 1.
            if (!opened->draw.LastError().empty()) {
                std::printf("Error: %s\n", ViewNarrow(opened->draw.LastError()).c_str());
                failed = true;
            }
        }
        // The zoom factor is taken from the draw's own settings, so the report applies the value
        // that the drawing used. The count it returns is not needed here, and a view without
        // libraries is no failure.
        ReportLibraries(*opened->draw.Venc(), *view, opened->draw.DisplaySettings().CompilationScaleZoomFactor(),
                        o.scaleClass);
        if (!ClosePicture(*dc, o.png))
            return 1;
        return WithProblems(failed ? 1 : 0);
    } catch (const env::CExceptionBase& e) {
        return ViewFailure(argv[2], e);
    }
}

int PrintHits(int argc, char** argv)
{
    SViewOptions o;
    if (!ParseView(argc, argv, o))
        return 2;
    if (!o.hasAt) {
        std::fprintf(stderr, "vpftool: hits wants --at X,Y\n");
        return 2;
    }
    // The last valid pixel is one below the size: with 1024x768 that is 1023,767, and 1024,0 is
    // refused.
    if (o.atX < 0 || o.atY < 0 || o.atX >= o.width || o.atY >= o.height) {
        std::fprintf(stderr, "vpftool: --at %d,%d is outside the %dx%d picture\n", o.atX, o.atY, o.width, o.height);
        return 2;
    }
    try {
        const auto opened = OpenViewDraw(argv[2], o);
        if (!opened)
            return 1;
        const auto view = MakeView(o);
        // The rectangle's right and bottom are one past its left and top, which makes it one pixel
        // wide and high.
        const plat::gdi::RectL pixel{o.atX, o.atY, o.atX + 1, o.atY + 1};
        vpf::CFeatureHitList hits;
        opened->draw.FeaturesAtPoint(hits, pixel, *view);
        int count = 0;
        for (vpf::CFeatureHitList::CIterator it(hits); it.Next(); ++count) {
            const vpf::CFeature& f = *it.Feature();
            // A feature may come without a coverage, and its name is then printed as empty. The
            // four priorities are printed for every hit.
            std::printf("Hit: %s/%s row %d %s point %d text %d line %d area %d\n",
                        ViewNarrow(f.Coverage() ? f.Coverage()->Name() : std::wstring()).c_str(),
                        ViewNarrow(f.TableName()).c_str(), f.Id(), ViewNarrow(f.FeatureCode()).c_str(),
                        it.PointDisplayPriority(), it.TextDisplayPriority(), it.LineDisplayPriority(),
                        it.AreaDisplayPriority());
        }
        std::printf("Hits: %d\n", count);
        // Hits found before a failure are still printed, and the coverages are still asked for;
        // the failure only shows in its line and in the exit code of 1.
        const bool failed = hits.HasFailure();
        if (failed)
            std::printf("Failure: %s\n", ViewNarrow(hits.Failure().problem).c_str());
        vpf::SCoveragesAtPoint coverages;
        opened->draw.CoveragesAtPoint(coverages, pixel, *view);
        for (const auto& library : coverages.libraries)
            for (const auto& coverage : library.coverages)
                std::printf("Coverage: %s/%s \"%s\"\n", ViewNarrow(library.library->Name()).c_str(),
                            ViewNarrow(coverage.coverage->Name()).c_str(), ViewNarrow(coverage.description).c_str());
        return WithProblems(failed ? 1 : 0);
    } catch (const env::CExceptionBase& e) {
        return ViewFailure(argv[2], e);
    }
}

} // namespace vpftool
