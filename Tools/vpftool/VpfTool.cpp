// vpftool: a headless test and demonstration tool of the SDK's VPF reading.
//   vpftool table FILE    the table's header: description, narrative table,
//                         each column's definition parts, rows, record length
//   vpftool index FILE    a thematic index: key kind, id width, entries, ids
//   vpftool topo FOLDER   a primitives folder's topology: edges accepted,
//                         faces assembled, inner rings kept and dropped
//   vpftool library DATABASE NAME
//                         the database's name and one library of it: its
//                         product, usage scale, scale class, extent,
//                         coverages and tiles
//   vpftool features COVERAGE
//                         the features of a coverage folder over every tile:
//                         the count of each feature table, then the total
//   vpftool cgm FILE      a CGM symbol file: its elements by name with their
//                         parameter sizes, then the metafile settings; for a
//                         file outside the symbol set's subset, the elements
//                         up to the one refused and the reason
//   vpftool cgm FILE --png OUT
//                         draws the file at 96 dots per inch on white into a
//                         PNG: a line style (with the symbols it names from
//                         the file's folder) along a polyline with a sharp
//                         vertex, else the symbol filling its VDC extent
//   vpftool venc FOLDER   a VENC's databases: each database folder's name
//                         and the name its header table gives
//   vpftool guide FOLDER  a VENC's iteration guide with the default use
//                         flags: databases, libraries, coverages
//   vpftool walk FOLDER [--rect N,S,E,W] [--scale DENOMINATOR] [--zoom Z]
//                [--types MASK] [--class SCALECLASS] [--all] [--coverages]
//                         the VENC traversal through the default guide (every
//                         coverage used with --all): the libraries entered,
//                         the features of each coverage and of each type;
//                         with --coverages the coverage traversal instead.
//                         Defaults: the whole world, 1:0, zoom 1, all four
//                         types (mask 15), any scale class
//   vpftool items FOLDER [--centre LAT,LON] [--scale DENOMINATOR]
//                [--size WIDTHxHEIGHT] [--dpi DOTS] [--deep METRES]
//                [--simplified] [--class SCALECLASS] [-o PNG]
//                         the drawing list of a Mercator view (default
//                         38 58 N 76 29 W, 1:100,000, 1024 x 768, 96 dots
//                         per inch) with the built-in symbol set: the items
//                         of each bucket by kind, painted into the PNG
//   vpftool draw FOLDER [the same options] -o PNG
//                         the VPF chart draw of the view, scale class by
//                         scale class, into the PNG
//   vpftool hits FOLDER --at X,Y [the same options]
//                         the features drawn at the pixel, topmost first,
//                         with their buckets, then the coverages there
// File names are matched without regard to case where the exact name is
// absent, as the reader does on VPF media.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <iterator>
#include <string>
#include <vector>

#include "ToolMain.h"

#include <env/Exception.h>
#include <plat/Path.h>
#include <plat/Text.h>
#include <plat/gdi/Graphics.h>
#include <vpf/Coverage.h>
#include <vpf/Database.h>
#include <vpf/Feature.h>
#include <vpf/Library.h>
#include <vpf/Cache.h>
#include <vpf/CgmBaseFile.h>
#include <vpf/CgmLine.h>
#include <vpf/CgmLineStyleDef.h>
#include <vpf/CgmSymbol.h>
#include <vpf/IteratorGuide.h>
#include <vpf/PrimitivesFolder.h>
#include <vpf/Table.h>
#include <vpf/ThematicIndex.h>
#include <vpf/Venc.h>

#include "VpfToolView.h"

namespace {

// Turns the reader's wide text into UTF-8 for printf's %s. The result is a temporary, so its
// c_str() may be used only inside the expression that makes it, as the calls below do.
std::string Narrow(const std::wstring& text)
{
    return plat::text::ToUtf8(text);
}

// Failure is tested at two points. With no columns there is nothing to show, so the command stops
// before it prints to stdout. A problem met with columns present is reported only after the header
// has been printed, so whoever reads the output still gets what could be read, and the exit code
// is 1 in both cases.
int PrintTable(const char* file)
{
    const vpf::CTable table(plat::text::FromUtf8(file), nullptr);
    if (table.ColumnCount() == 0) {
        if (table.Problem().empty())
            std::fprintf(stderr, "vpftool: %s is not a readable VPF table\n", file);
        else
            std::fprintf(stderr, "vpftool: %s: %s\n", file, Narrow(table.Problem()).c_str());
        return 1;
    }
    std::printf("Description: %s\n", Narrow(table.Description()).c_str());
    std::printf("Narrative table: %s\n", table.NarrativeTable().empty() ? "-" : Narrow(table.NarrativeTable()).c_str());
    std::printf("Columns: %d\n", table.ColumnCount());
    // Columns are numbered from 1, so the loop runs up to and including ColumnCount(); a table of
    // three columns gives 1, 2 and 3.
    for (int c = 1; c <= table.ColumnCount(); ++c) {
        const vpf::CTable::CColumn& col = table.Column(c);
        // A variable-count column has no number to print, so FixedCount() is asked only of the
        // others and the star stands in for the rest.
        const std::string count = col.IsVariableCount() ? std::string("*") : std::to_string(col.FixedCount());
        std::printf("  %d %s type=%c count=%s key=%s description=\"%s\" vdt=%s index=%s narrative=%s size=%lld\n", c,
                    col.Name().c_str(), col.Type(), count.c_str(), Narrow(col.Field(2)).c_str(),
                    Narrow(col.Field(3)).c_str(), Narrow(col.Field(4)).c_str(), Narrow(col.Field(5)).c_str(),
                    Narrow(col.Field(6)).c_str(), static_cast<long long>(col.FixedSize()));
    }
    std::printf("Rows: %d\n", table.RowCount());
    // A length above 0 is one length shared by the records. Otherwise the records differ in length
    // and the text tells how they are located: through an index built in memory or through the
    // table's index file.
    std::printf("Record length: %d%s\n", table.RecordLength(),
                table.RecordLength() > 0 ? "" : table.IsIndexedInMemory() ? " (indexed in memory)" : " (index file)");
    if (!table.Problem().empty()) {
        std::fprintf(stderr, "vpftool: %s: %s\n", file, Narrow(table.Problem()).c_str());
        return 1;
    }
    return 0;
}

int PrintIndex(const char* file)
{
    const auto index = vpf::CThematicIndex::Open(plat::text::FromUtf8(file), nullptr);
    // No entries is the sign of failure here, so a file that opens but holds no entry is reported
    // in the same way as one that cannot be read. The key and id details below are asked for only
    // after this test.
    if (index->EntryCount() == 0) {
        std::fprintf(stderr, "vpftool: %s is not a usable thematic index\n", file);
        return 1;
    }
    // The key kind is cast to int and used directly as the subscript, so these texts must stay in
    // the order of the key kind values, and a new kind needs its text here before it can be
    // printed.
    static const char* const kKinds[] = {"I (32-bit integer)", "T (text)", "S (16-bit integer)", "F (32-bit float)",
                                         "R (64-bit float)"};
    std::printf("Key: %s, %d bytes\n", kKinds[static_cast<int>(index->GetKeyKind())], index->KeySize());
    std::printf("Ids: %d bytes\n", index->IdWidth());
    std::printf("Sorted: %s\n", index->IsSorted() ? "yes" : "no");
    // The totals come from two different calls. EntryIds() gives the ids that belong to an entry,
    // wherever they are kept, while a stored count of 0 marks an entry whose one id sits in the
    // offset field. An entry of the second sort therefore raises `single`, although its stored
    // count adds nothing.
    long long ids = 0, single = 0;
    for (int32_t e = 0; e < index->EntryCount(); ++e) {
        ids += static_cast<long long>(index->EntryIds(e).size());
        single += index->StoredIdCount(e) == 0;
    }
    std::printf("Entries: %d (%lld with a single id in the offset field)\n", index->EntryCount(), single);
    std::printf("Ids in all: %lld\n", ids);
    return 0;
}

// Tests each edge and face of one primitives folder by asking the folder to build it, and counts
// the outcomes. WatchProblems is attached to the cache before anything is read through it, and the
// exit code passes through WithProblems at the end; the other commands that read through a cache
// keep the same two ends.
int PrintTopology(const char* folderPath)
{
    auto cache = std::make_shared<vpf::CCache>(20);
    vpftool::WatchProblems(*cache);
    vc::CRefPtr<vpf::CPrimitivesFolder> folder(new vpf::CPrimitivesFolder(-1, plat::text::FromUtf8(folderPath), cache));
    vpf::CTable* edg = folder->GetTable(L"edg");
    vpf::CTable* fac = folder->GetTable(L"fac");
    // Both tables are needed, since their row counts bound the two loops below; a folder that
    // lacks either one is refused before any counting.
    if (!edg || !fac) {
        std::fprintf(stderr, "vpftool: %s has no edge or face table\n", folderPath);
        return 1;
    }
    // The order is north, south, east, west, the same as --rect uses. The whole world is given so
    // that no edge or face is left out because of its position.
    const pvc::CGeoRect world(pvc::Units90, -pvc::Units90, pvc::Units180, -pvc::Units180);
    // Edge ids run from 1 to the row count. The comparison with nullptr gives 0 or 1, so each edge
    // the folder hands back adds one, and the difference from the row count is the number refused.
    int accepted = 0;
    for (int32_t id = 1; id <= edg->RowCount(); ++id)
        accepted += folder->GetEdge(id, world, true) != nullptr;
    int assembled = 0, dropped = 0, droppedInner = 0;
    size_t inner = 0;
    // Starts at 2 because face 1 is the universe face, which is not assembled. With 10 rows, 9
    // faces are tried, so assembled and dropped add up to 9 and not to the 10 rows printed.
    for (int32_t id = 2; id <= fac->RowCount(); ++id) {
        const auto face = folder->AssembleFace(id, world);
        if (!face) {
            ++dropped;
            continue;
        }
        ++assembled;
        inner += face->inner.size();
        // Rings dropped from a face that was itself assembled. The rings of a face that was
        // dropped whole are in neither ring count, since the loop has moved on by then.
        droppedInner += face->droppedInner;
    }
    std::printf("Edges: %d of %d accepted\n", accepted, edg->RowCount());
    std::printf("Faces: %d rows, %d assembled, %d dropped (face 1 is the universe face)\n", fac->RowCount(),
                assembled, dropped);
    std::printf("Inner rings: %zu kept, %d dropped\n", inner, droppedInner);
    return vpftool::WithProblems(0);
}

// Writes the edges in the order --rect takes them. %g drops trailing zeros, so edges of 90, -90,
// 180 and -180 give "N 90, S -90, E 180, W -180". Four %g numbers of at most 13 characters and the
// letters between them stay well inside the buffer.
std::string RectText(const pvc::CGeoRect& rect)
{
    char text[128];
    std::snprintf(text, sizeof text, "N %g, S %g, E %g, W %g", rect.LatN(), rect.LatS(), rect.LonE(), rect.LonW());
    return text;
}

// Walks the database's libraries until one has the wanted name, prints it and returns from inside
// the loop, so a second entry with the same name would not be reached. Falling out of the loop
// means that no name matched.
int PrintLibrary(const char* databasePath, const char* name)
{
    auto cache = std::make_shared<vpf::CCache>(20);
    vpftool::WatchProblems(*cache);
    vc::CRefPtr<vpf::CDatabase> database(new vpf::CDatabase(plat::text::FromUtf8(databasePath), cache));
    std::printf("Database: %s\n", Narrow(database->DatabaseName()).c_str());
    uint8_t referenceFlag = 0;
    vpf::CDatabase::CLibraryIterator libraries(database.get(), &referenceFlag);
    // Both sides of the comparison are lower-cased, so the name can be typed in either case. The
    // name is compared before Current() is called, so the library object is asked for only once
    // the entry is known to be the wanted one.
    const std::wstring wanted = plat::text::ToLower(plat::text::FromUtf8(name));
    while (libraries.Next()) {
        if (plat::text::ToLower(libraries.CurrentName()) != wanted)
            continue;
        vpf::CLibrary* library = libraries.Current();
        // The name was found in the list, but no library object came with it. That is a different
        // failure from an unknown name, and it gets its own message.
        if (!library) {
            std::fprintf(stderr, "vpftool: the library attribute row of %s cannot be read\n", name);
            return 1;
        }
        std::printf("Library: %s (row %d)\n", Narrow(library->Name()).c_str(), libraries.Row());
        std::printf("Folder: %s\n", Narrow(library->Folder()).c_str());
        std::printf("Product: %d \"%s\"\n", static_cast<int>(library->ProductType()),
                    Narrow(vpf::ProductName(library->ProductType())).c_str());
        std::printf("Usage scale: %d\n", library->UsageScale());
        std::printf("Scale class: %d\n", library->ScaleClass());
        std::printf("Extent: %s\n", RectText(library->Extent()).c_str());
        vpf::CLibrary::CCoverageIterator coverages(library);
        while (coverages.Next())
            std::printf("Coverage: %s \"%s\" level %d\n", Narrow(coverages.Name()).c_str(),
                        Narrow(coverages.Description()).c_str(), coverages.Level());
        for (const vpf::CLibrary::STile& tile : library->Tiles())
            std::printf("Tile: %d %s %s\n", tile.id, Narrow(tile.name).c_str(), RectText(tile.rect).c_str());
        return vpftool::WithProblems(0);
    }
    std::fprintf(stderr, "vpftool: %s lists no library %s\n", databasePath, name);
    return 1;
}

// The coverage folder's parent is the library folder, and its parent the
// database folder.
int PrintFeatures(const char* coveragePath)
{
    // The path is taken apart as text to find the library and the database. With a trailing slash,
    // "lib/cov/" has an empty last part, which would be taken for the coverage name; parent_path()
    // turns it into "lib/cov" first.
    std::filesystem::path path(coveragePath);
    if (!path.has_filename())
        path = path.parent_path();
    const std::filesystem::path libraryPath = path.parent_path();
    // Two named levels are needed. "cov" alone has an empty parent, and "/cov" has the root as its
    // parent, whose filename is empty, so both are refused. "lib/cov" passes, and the database
    // folder is then the empty path, relative to the current folder.
    if (path.filename().empty() || libraryPath.filename().empty()) {
        std::fprintf(stderr, "vpftool: %s is not a coverage folder of a library\n", coveragePath);
        return 1;
    }
    // Matched without regard to case, as the reader matches the names below.
    tools::ExistingFolder(vpf::ResolvePathCase(path.string()));
    auto cache = std::make_shared<vpf::CCache>(20);
    vpftool::WatchProblems(*cache);
    // The library is built straight from its folder and name, without going through a database and
    // its list of libraries. The extent is therefore not looked up, and the whole world is given
    // in its place.
    vc::CRefPtr<vpf::CLibrary> library(new vpf::CLibrary(plat::text::FromUtf8(libraryPath.parent_path().string()),
                                                         plat::text::FromUtf8(libraryPath.filename().string()),
                                                         pvc::CGeoRect::WholeWorld(), cache));
    vc::CRefPtr<vpf::CCoverage> coverage(
        new vpf::CCoverage(library.get(), plat::text::FromUtf8(path.filename().string()), cache));
    // Keyed by table name, so the features of one table met in several tile folders add up in one
    // line, and the lines come out sorted by name and not in the order of the walk.
    std::map<std::wstring, long long> counts;
    long long total = 0;
    int folders = 0;
    // The results are printed only after this block, so a traversal that throws part of the way
    // gives its message and exit code 1 and no partial counts that could be taken for complete
    // ones.
    try {
        vpf::CCoverage::CFolderIterator walk(coverage.get(), pvc::CGeoRect::WholeWorld());
        while (walk.Next()) {
            ++folders;
            // set() turns on every bit of the type set, so features of all types are visited; a
            // default set has no bit on.
            vpf::CPrimitivesFolder::CFeatureIterator features(walk.Current(), pvc::CGeoRect::WholeWorld(),
                                                              vpf::FeatureTypeSet().set());
            while (features.Next()) {
                ++counts[features.Current()->TableName()];
                ++total;
            }
        }
    } catch (const env::CExceptionBase& e) {
        std::fprintf(stderr, "vpftool: %s: %s\n", coveragePath, Narrow(e.GetProblem()).c_str());
        return 1;
    }
    std::printf("Folders: %d\n", folders);
    for (const auto& [table, count] : counts)
        std::printf("%s %lld\n", Narrow(table).c_str(), count);
    std::printf("Features: %lld\n", total);
    return vpftool::WithProblems(0);
}

// Elements are numbered from 0. PrintCgm names the element it stopped at by the same numbering, so
// the two must change together.
void PrintCgmElements(const vpf::CCgmBaseFile& cgm)
{
    std::printf("Elements: %zu\n", cgm.Elements().size());
    for (size_t i = 0; i < cgm.Elements().size(); ++i) {
        const vpf::SCgmElement& e = cgm.Elements()[i];
        std::printf("  %zu %s (%d/%d) %zu bytes\n", i, Narrow(vpf::CgmElementName(e.Code())).c_str(), e.elementClass,
                    e.elementId, e.parameters.size());
    }
}

// The constructor parses the whole file and throws at an element it refuses, so the settings are
// printed only for a file that was accepted in full. The handler then parses again just to show
// how far the reading got.
int PrintCgm(const char* file)
{
    try {
        const vpf::CCgmBaseFile cgm(plat::text::FromUtf8(file));
        std::printf("Name: %s\n", Narrow(cgm.Name()).c_str());
        PrintCgmElements(cgm);
        const vpf::SCgmExtent& x = cgm.VdcExtent();
        std::printf("Real precision: %d\n", cgm.RealPrecision());
        std::printf("Colour index precision: %d\n", cgm.ColourIndexPrecision());
        std::printf("Colour model: %d\n", cgm.ColourModel());
        std::printf("Colour selection mode: %d\n", cgm.ColourSelectionMode());
        std::printf("Maximum colour index: %u\n", cgm.MaximumColourIndex());
        std::printf("Scale factor: %g mm per VDC unit\n", cgm.ScaleFactor());
        std::printf("Background colour: 0x%08X\n", cgm.BackgroundColour());
        std::printf("VDC extent: %g, %g, %g, %g\n", x.x, x.y, x.width, x.height);
        std::printf("Body start: %d\n", cgm.BodyStart());
        std::printf("Picture end: %d\n", cgm.PictureEnd());
        return 0;
    } catch (const env::CExceptionBase& e) {
        // Where it stopped: the bytes parsed again up to the refused element.
        std::ifstream in(file, std::ios::binary);
        // A file that cannot be opened gives an empty vector here and not a second error; the
        // message printed below is still the one from the first exception.
        const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        // Made empty and filled by Parse(), since an object whose constructor throws is gone and
        // its elements with it. This one outlives the exception and keeps the elements read up to
        // that point.
        vpf::CCgmBaseFile partial;
        try {
            // Expected to throw the same complaint again. The inner handler drops it on purpose,
            // because `e` already holds the problem and its detail.
            partial.Parse(bytes.data(), bytes.size(), plat::text::FromUtf8(file));
        } catch (const env::CExceptionBase&) {
        }
        PrintCgmElements(partial);
        std::fprintf(stderr, "vpftool: %s: %s", file, Narrow(e.GetProblem()).c_str());
        if (!e.GetDetail().empty())
            std::fprintf(stderr, " (%s)", Narrow(e.GetDetail()).c_str());
        // The refused element is the last one in the list, so its number is the size less 1: with
        // five elements listed, the message says "at element 4". When nothing was read there is no
        // element to name, and subtracting from a size of 0 would wrap round.
        if (!partial.Elements().empty())
            std::fprintf(stderr, " at element %zu, %s", partial.Elements().size() - 1,
                         Narrow(vpf::CgmElementName(partial.LastCode())).c_str());
        std::fprintf(stderr, "\n");
        return 1;
    }
}

constexpr int kCgmDpi = 96;
// The longest side in pixels that DrawCgm will make a bitmap for. At 4 bytes a pixel, an image of
// 4096 by 4096 already takes 64 MiB, and the extent that sets the size comes from the file.
constexpr int kCgmMaxSide = 4096;

void PrintCgmFailure(const char* file, const env::CExceptionBase& e)
{
    std::fprintf(stderr, "vpftool: %s: %s", file, Narrow(e.GetProblem()).c_str());
    if (!e.GetDetail().empty())
        std::fprintf(stderr, " (%s)", Narrow(e.GetDetail()).c_str());
    std::fprintf(stderr, "\n");
}

// The symbols a line style names, read from the folder of its file.
vpf::CgmSymbolMap LoadNamedSymbols(const vpf::CCgmBaseFile& cgm, const std::wstring& path)
{
    // Keyed by the symbol number, and the map owns the symbols. It is filled before the CCgmLine
    // is built, because that takes the finished map.
    vpf::CgmSymbolMap symbols;
    const std::wstring folder = plat::path::FolderOf(path);
    const vpf::CCgmLineStyleDef definitions(cgm);
    for (const auto& c : definitions.Components())
        for (const auto& e : c.elements) {
            // Only elements of type 2 name a symbol file in symbolDefinition; the others have
            // nothing to load.
            if (e.elementType != 2)
                continue;
            int result = 0;
            // The number is the text before the first dot: "12.cgm" gives "12" and then 12.
            // Without a dot, find() returns npos and substr() takes the whole text.
            const int number = vpf::CCgmLine::ParseNumberNarrow(
                e.symbolDefinition.substr(0, e.symbolDefinition.find('.')).c_str(), 0, result);
            // The order of the tests matters: the sign is checked before the number is cast to
            // unsigned for the lookup, or a negative one would turn into a large key. A number
            // already loaded is skipped, so a symbol used by several elements is read once.
            if (result != vpf::CCgmLine::E_Read || number < 0 || symbols.count(unsigned(number)))
                continue;
            const std::string file =
                vpf::ResolvePathCase(Narrow(folder) + Narrow(plat::text::FromAnsi(e.symbolDefinition)));
            // A symbol file that is not there leaves the number out, so the
            // line style names the definition it cannot find.
            std::error_code missing;
            // The overload with an error code is used so that a missing file gives false and no
            // exception.
            if (!std::filesystem::is_regular_file(file, missing))
                continue;
            // Unlike a missing file, one that is there but refused by the parser throws out of
            // this function. DrawCgm catches it, and no picture is written.
            const vpf::CCgmBaseFile symbol(plat::text::FromUtf8(file));
            symbols[unsigned(number)] = std::make_unique<vpf::CCgmSymbol>(symbol);
        }
    return symbols;
}

int DrawCgm(const char* file, const char* out)
{
    try {
        const std::wstring path = plat::text::FromUtf8(file);
        const vpf::CCgmBaseFile cgm(path);
        // Declared outside the two branches, since each picks its own size, while the size report
        // and the saving after them are shared. The Graphics objects live inside the branches and
        // so are gone before the bitmap is saved.
        std::unique_ptr<plat::gdi::Bitmap> bitmap;
        if (vpf::CCgmLine::IsLineStyle(cgm)) {
            // Declared before `line`, which is built from it, so it is also destroyed after it.
            const vpf::CgmSymbolMap symbols = LoadNamedSymbols(cgm, path);
            const vpf::CCgmLine line(cgm, symbols);
            bitmap = std::make_unique<plat::gdi::Bitmap>(480, 200, plat::gdi::PixelFormat::Argb32);
            plat::gdi::Graphics graphics(*bitmap);
            graphics.Clear(0xFFFFFFFFu);
            // A long run to the right, then a turn back at (440, 150) that leaves an angle of
            // about 25 degrees, and a last segment only some 22 pixels long. This shows how a
            // style copes with a sharp corner and with a piece too short for much of its pattern.
            // The count passed to Draw must match the number of points.
            const plat::gdi::PointF points[] = {{40, 150}, {440, 150}, {200, 40}, {180, 50}};
            line.Draw(graphics, points, 4, kCgmDpi);
            std::printf("Line style: %zu components, %zu elements, %zu symbols\n", line.Components().size(),
                        line.Elements().size(), line.SymbolRefs().size());
        } else {
            const vpf::CCgmSymbol symbol(cgm);
            const vpf::SCgmExtent& x = symbol.VdcExtent();
            // Pixels per VDC unit: millimetres per unit, divided by 25.4 millimetres an inch,
            // times dots an inch. A scale of 0.01 gives about 0.0378, so an extent 2000 units wide
            // comes to 75.6 pixels and an image 76 wide.
            const double k = symbol.Scale() / 25.4 * kCgmDpi;
            // The extent may run backwards, with a negative width or height; only its size matters
            // for the image.
            const double width = std::fabs(x.width) * k, height = std::fabs(x.height) * k;
            // Written as the negation of what is wanted, so that a NaN, which fails every
            // comparison, is refused as well. It also has to come before the casts to int below,
            // which are defined only for values that fit.
            if (!(width >= 1 && height >= 1 && width <= kCgmMaxSide && height <= kCgmMaxSide)) {
                std::fprintf(stderr, "vpftool: %s: the extent gives %g x %g pixels, outside 1 to %d\n", file, width,
                             height, kCgmMaxSide);
                return 1;
            }
            // Rounded up so that a fraction of a pixel at the right or bottom edge still has room.
            bitmap = std::make_unique<plat::gdi::Bitmap>(int(std::ceil(width)), int(std::ceil(height)),
                                                         plat::gdi::PixelFormat::Argb32);
            plat::gdi::Graphics graphics(*bitmap);
            graphics.Clear(0xFFFFFFFFu);
            // The extent's left and top edges at the image's.
            const double left = std::min(x.x, x.x + x.width), top = std::max(x.y, x.y + x.height);
            // The position is where the VDC origin falls in the image. VDC y grows upwards and
            // image y downwards, hence the minus for left only. With an extent from -1000 to 1000
            // both ways and k at 0.0378, left is -1000 and top 1000, which puts the origin at
            // (37.8, 37.8), the middle of the image.
            symbol.Draw(graphics, {float(-left * k), float(top * k)}, 0, kCgmDpi);
            std::printf("Symbol: %zu commands, %zu pens, %zu brushes\n", symbol.Commands().size(),
                        symbol.Pens().size(), symbol.BrushCount());
        }
        std::printf("Picture: %d x %d\n", bitmap->Width(), bitmap->Height());
        if (bitmap->SavePng(out) != plat::gdi::Status::Ok) {
            std::fprintf(stderr, "vpftool: %s cannot be written\n", out);
            return 1;
        }
        return 0;
    } catch (const env::CExceptionBase& e) {
        PrintCgmFailure(file, e);
        return 1;
    }
}

// Prints two names for each database because they come from different places, the folder and the
// header table, and need not agree. The folder is tested before CVenc is built on it, so that a
// wrong path gets a plain message.
int PrintVenc(const char* folderPath)
{
    const std::wstring folder = plat::text::FromUtf8(folderPath);
    if (!vpf::CVenc::IsVencFolder(folder)) {
        std::fprintf(stderr, "vpftool: %s is not a VENC (no readable quarvane.venc)\n", folderPath);
        return 1;
    }
    const vpf::CVenc venc(folder);
    vpftool::WatchProblems(*venc.Cache());
    std::printf("VENC: %s\n", Narrow(venc.Folder()).c_str());
    int count = 0;
    for (vpf::CVenc::CDatabaseIterator databases(venc); databases.Next(); ++count) {
        const vpf::CDatabase* database = databases.Database();
        std::printf("Database: %s \"%s\"\n", Narrow(databases.Name()).c_str(),
                    Narrow(database->DatabaseName()).c_str());
    }
    std::printf("Databases: %d\n", count);
    return vpftool::WithProblems(0);
}

const char* UseText(bool used)
{
    return used ? "used" : "off";
}

// Prints the guide as the default policy leaves it, without changing a flag. Items that are off
// are listed too, so the output shows what a walk would pass over as well as what it would enter.
// Walk with --all starts from the same guide.
int PrintGuide(const char* folderPath)
{
    const std::wstring folder = plat::text::FromUtf8(folderPath);
    if (!vpf::CVenc::IsVencFolder(folder)) {
        std::fprintf(stderr, "vpftool: %s is not a VENC (no readable quarvane.venc)\n", folderPath);
        return 1;
    }
    const auto venc = std::make_shared<vpf::CVenc>(folder);
    vpftool::WatchProblems(*venc->Cache());
    const vpf::CIteratorGuide guide(*venc, vpf::CUsePolicy());
    for (const auto& [databaseName, database] : guide.Databases()) {
        std::printf("Database: %s %s, %zu libraries\n", Narrow(databaseName).c_str(), UseText(database.IsUsed()),
                    database.Libraries().size());
        for (const auto& [libraryName, library] : database.Libraries()) {
            std::printf("  Library: %s %s, %zu coverages, extent %s\n", Narrow(libraryName).c_str(),
                        UseText(library.IsUsed()), library.Coverages().size(),
                        RectText(library.Object()->Extent()).c_str());
            for (const auto& [coverageName, coverage] : library.Coverages())
                std::printf("    Coverage: %s \"%s\" level %d %s\n", Narrow(coverageName).c_str(),
                            Narrow(coverage.Description()).c_str(), coverage.Level(), UseText(coverage.IsUsed()));
        }
    }
    std::printf("Databases: %zu\n", guide.Databases().size());
    return vpftool::WithProblems(0);
}

struct SWalkOptions {
    pvc::CGeoRect rect = pvc::CGeoRect::WholeWorld();
    uint32_t scale = 0;
    double zoom = 1.0;
    // One bit for each feature type, so 15, which is 1 + 2 + 4 + 8, asks for all four and 0 for
    // none.
    unsigned long types = 15;
    int32_t scaleClass = vpf::CVencFeatureIterator::kAnyScaleClass;
    bool all = false;
    bool coverages = false;
};

// Options after the folder; false with a message for a bad one.
bool ParseWalkOptions(int argc, char** argv, SWalkOptions& options)
{
    // The first three places hold the program, the command and the folder, in the order Reading()
    // lays them out, so options start at 3.
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        // An option that needs a value but stands last matches none of the branches below and ends
        // in the message for an unknown option.
        const bool hasValue = i + 1 < argc;
        char* end = nullptr;
        if (option == "--all") {
            options.all = true;
        } else if (option == "--coverages") {
            options.coverages = true;
        } else if (option == "--rect" && hasValue) {
            double n, s, e, w;
            // Catches anything after the fourth number: "10,0,20,5x" makes sscanf return 5 instead
            // of 4, so the text is refused.
            char tail;
            // N must not be below S, and the negated comparisons refuse NaN too. No order is asked
            // of E and W, so "10,-10,-170,170", a rectangle across the 180th meridian, is
            // accepted.
            if (std::sscanf(argv[++i], "%lf,%lf,%lf,%lf%c", &n, &s, &e, &w, &tail) != 4 || !(n >= s) ||
                !(n <= 90 && s >= -90 && e <= 180 && e >= -180 && w <= 180 && w >= -180)) {
                std::fprintf(stderr, "vpftool: --rect wants N,S,E,W in degrees, not %s\n", argv[i]);
                return false;
            }
            options.rect = pvc::CGeoRect(pvc::LatToUnits(n), pvc::LatToUnits(s), pvc::LonToUnits(e),
                                         pvc::LonToUnits(w));
        } else if (option == "--scale" && hasValue) {
            const unsigned long long scale = std::strtoull(argv[++i], &end, 10);
            // The end pointer shows text that is empty or has something after the digits. A minus
            // sign is tested for separately, since strtoull accepts it and wraps the value round.
            // A number too large for strtoull comes back as its maximum, which the limit of 32
            // bits refuses.
            if (*end != '\0' || end == argv[i] || scale > 0xFFFFFFFFull || argv[i][0] == '-') {
                std::fprintf(stderr, "vpftool: --scale wants a scale denominator, not %s\n", argv[i]);
                return false;
            }
            options.scale = static_cast<uint32_t>(scale);
        } else if (option == "--zoom" && hasValue) {
            options.zoom = std::strtod(argv[++i], &end);
            // strtod also reads "inf" and "nan", and gives infinity for a number too large such as
            // 1e999; isfinite() refuses all three.
            if (*end != '\0' || end == argv[i] || !std::isfinite(options.zoom)) {
                std::fprintf(stderr, "vpftool: --zoom wants a number, not %s\n", argv[i]);
                return false;
            }
        } else if (option == "--types" && hasValue) {
            options.types = std::strtoul(argv[++i], &end, 10);
            // The upper limit also stops a negative number: strtoul turns "-1" into its largest
            // value, far above 15.
            if (*end != '\0' || end == argv[i] || options.types > 15) {
                std::fprintf(stderr, "vpftool: --types wants a mask of 0 to 15, not %s\n", argv[i]);
                return false;
            }
        } else if (option == "--class" && hasValue) {
            if (!vpftool::ParseScaleClass(argv[++i], options.scaleClass))
                return false;
        } else {
            std::fprintf(stderr, "vpftool: unknown walk option %s\n", option.c_str());
            return false;
        }
    }
    return true;
}

// Exit codes are kept apart: 2 for options that cannot be read, 1 for a folder that is no VENC or
// a traversal that threw. The options are read first, so a mistyped one is reported before the
// VENC is opened.
int Walk(int argc, char** argv)
{
    SWalkOptions options;
    if (!ParseWalkOptions(argc, argv, options))
        return 2;
    const std::wstring folder = plat::text::FromUtf8(argv[2]);
    if (!vpf::CVenc::IsVencFolder(folder)) {
        std::fprintf(stderr, "vpftool: %s is not a VENC (no readable quarvane.venc)\n", argv[2]);
        return 1;
    }
    const auto venc = std::make_shared<vpf::CVenc>(folder);
    vpftool::WatchProblems(*venc->Cache());
    vpf::CIteratorGuide guide(*venc, vpf::CUsePolicy());
    // The loops bind by reference, so the flags change in the guide that the iterators below are
    // given; with copies --all would have no effect. It must come before either iterator is made.
    if (options.all)
        for (auto& [databaseName, database] : guide.Databases())
            for (auto& [libraryName, library] : database.Libraries())
                for (auto& [coverageName, coverage] : library.Coverages())
                    coverage.SetUsed(true);
    try {
        // The coverage traversal takes the rectangle, scale and zoom, but neither the type mask
        // nor the scale class, so --types and --class make no difference with --coverages.
        if (options.coverages) {
            int count = 0;
            for (vpf::CVencCoverageIterator walk(*venc, options.rect, guide, options.scale, options.zoom);
                 walk.Next(); ++count)
                std::printf("Coverage: %s/%s \"%s\"\n", Narrow(walk.Library()->Name()).c_str(),
                            Narrow(walk.Coverage()->Name()).c_str(), Narrow(walk.Description()).c_str());
            std::printf("Coverages: %d\n", count);
            return vpftool::WithProblems(0);
        }
        // Subscripted by the feature type's value, as byType is, so the order must follow that of
        // the types.
        static const char* const kTypeNames[] = {"node", "text", "edge", "face"};
        // A list and not a map, to keep the coverages in the order the traversal meets them, which
        // is part of what the command shows.
        std::vector<std::pair<std::string, long long>> coverages;
        long long byType[vpf::kFeatureTypeCount] = {};
        long long total = 0;
        // The callback prints a library's name while the walk is under way, whereas the counts
        // wait until it ends. The library lines therefore come first, and they remain in the
        // output even if the walk throws later.
        vpf::CVencFeatureIterator walk(
            *venc, options.rect, guide, vpf::FeatureTypeSet(options.types), options.scale, options.zoom,
            [](vpf::CLibrary* library) { std::printf("Library: %s\n", Narrow(library->Name()).c_str()); },
            options.scaleClass);
        while (walk.Next()) {
            const vpf::CFeature* feature = walk.Current();
            const std::string coverage =
                Narrow(feature->Coverage()->Library()->Name() + L"/" + feature->Coverage()->Name());
            // Only the last entry is compared, so a run of features from one coverage shares a
            // line. If the walk left a coverage and came back to it, that coverage would get a
            // second line: A, A, B, A gives A 2, B 1, A 1.
            if (coverages.empty() || coverages.back().first != coverage)
                coverages.emplace_back(coverage, 0);
            ++coverages.back().second;
            ++byType[feature->GetType()];
            ++total;
        }
        for (const auto& [coverage, count] : coverages)
            std::printf("Coverage: %s %lld\n", coverage.c_str(), count);
        for (int t = 0; t < vpf::kFeatureTypeCount; ++t)
            std::printf("Type: %s %lld\n", kTypeNames[t], byType[t]);
        std::printf("Features: %lld\n", total);
        return vpftool::WithProblems(0);
    } catch (const env::CExceptionBase& e) {
        std::fprintf(stderr, "vpftool: %s: %s\n", argv[2], Narrow(e.GetProblem()).c_str());
        return 1;
    }
}

constexpr const char* kVpfToolUsage =
    "usage: vpftool table FILE | vpftool index FILE | vpftool topo FOLDER | "
    "vpftool library DATABASE NAME | vpftool cgm FILE [--png OUT] | vpftool venc FOLDER | "
    "vpftool features COVERAGE | vpftool guide FOLDER | vpftool walk FOLDER [--rect N,S,E,W] "
    "[--scale DENOMINATOR] [--zoom Z] [--types MASK] [--class SCALECLASS] [--all] [--coverages] | "
    "vpftool items FOLDER [--centre LAT,LON] [--scale DENOMINATOR] [--size WIDTHxHEIGHT] [--dpi DOTS] "
    "[--deep METRES] [--simplified] [--class SCALECLASS] [-o PNG] | vpftool draw FOLDER ... -o PNG | "
    "vpftool hits FOLDER --at X,Y ...\n";

// A command whose reader takes its own words as "vpftool COMMAND WORD...
// OPTIONS...": it is given them in that order, the options as they were
// given, whichever place they had on the command line.
tools::SCommand Reading(int (*reader)(int, char**), std::vector<tools::SOption> options)
{
    return {std::move(options), 1, 1, [reader](const tools::CCommandLine& words) {
                // "command" only fills the place of the command's name, so that the folder lands
                // at argv[2] and the options start at argv[3], where the readers look. "vpftool
                // walk --zoom 2 F" thus reaches Walk as vpftool, command, F, --zoom, 2.
                std::vector<std::string> texts = {"command"};
                texts.insert(texts.end(), words.Words().begin(), words.Words().end());
                texts.insert(texts.end(), words.GivenOptions().begin(), words.GivenOptions().end());
                // Holds the argument array for the reader, so it has to live until the call below
                // returns.
                tools::CArgumentVector argv("vpftool", texts);
                return reader(argv.Count(), argv.Values());
            }};
}

tools::SCommand OnePath(int (*command)(const char*))
{
    // Takes exactly one word and no options. The function pointer is captured by value, since the
    // lambda is called after OnePath has returned.
    return {{}, 1, 1, [command](const tools::CCommandLine& words) { return command(words.Text(0)); }};
}

// `true` marks an option followed by a value. The list has to agree with ParseWalkOptions: an
// option added there must be declared here too, with the same need for a value.
const std::vector<tools::SOption> kWalkOptions = {{"--rect", true},  {"--scale", true}, {"--zoom", true},
                                                  {"--types", true}, {"--class", true}, {"--all"},
                                                  {"--coverages"}};
// One list serves items, draw and hits, so an option meant for one of them, such as --at, is
// declared for all three; what each does with it is settled in its own reader.
const std::vector<tools::SOption> kViewOptions = {{"--centre", true}, {"--scale", true}, {"--size", true},
                                                  {"--dpi", true},    {"--deep", true},  {"--simplified"},
                                                  {"--class", true},  {"--at", true},    {"-o", true}};

} // namespace

// Each entry gives a command's options, its least and greatest number of words, and the function
// to run. A command's own code can therefore use its words without counting them, as `library`
// does with its two.
int main(int argc, char** argv)
{
    return tools::RunCommands(
        "vpftool", kVpfToolUsage, argc, argv,
        {
            {"table", OnePath(PrintTable)},
            {"index", OnePath(PrintIndex)},
            {"topo", OnePath(PrintTopology)},
            {"library", {{}, 2, 2, [](const tools::CCommandLine& words) {
                             return PrintLibrary(words.Text(0), words.Text(1));
                         }}},
            {"cgm", {{{"--png", true}}, 1, 1, [](const tools::CCommandLine& words) {
                         // The optional is a local of the lambda, so the pointer from c_str()
                         // stays valid until DrawCgm returns. Without --png the same file is
                         // listed as text instead.
                         const std::optional<std::string> png = words.Value("--png");
                         return png ? DrawCgm(words.Text(0), png->c_str()) : PrintCgm(words.Text(0));
                     }}},
            {"venc", OnePath(PrintVenc)},
            {"features", OnePath(PrintFeatures)},
            {"guide", OnePath(PrintGuide)},
            {"walk", Reading(Walk, kWalkOptions)},
            {"items", Reading(vpftool::PrintItems, kViewOptions)},
            {"draw", Reading(vpftool::DrawView, kViewOptions)},
            {"hits", Reading(vpftool::PrintHits, kViewOptions)},
        });
}
