// Sample S-57 cells loaded into memory with their update files applied, and
// the depth and land areas of a harbour cell drawn through a Mercator view.
#include "S57Demo.h"

#include "S57BuildDemo.h"

#include <s57/records/BaseFile.h>
#include <s57/records/BaseFileUpdater.h>
#include <s57/records/ByteSink.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/records/DataRecord.h>
#include <s57/model/Vector_Areas.h>
#include <s57/model/Vector_Point.h>

#include <iso8211/DataDescriptiveField.h>
#include <iso8211/DataDescriptiveRecord.h>
#include <iso8211/Iso8211.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Brush.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/Pen.h>
#include <pvc/Distance.h>
#include <pvc/GeoPoint.h>
#include <vc/Edge.h>
#include <vc/GeoPix_MercatorWGS84.h>
#include <vc/Node.h>

#include <env/Exception.h>
#include <plat/Text.h>
#include <qvx/Logger.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace qvdemo {
namespace {

// Counts the technical log's lines instead of printing them.
class CS57DemoCountingLogger : public qvx::CLogger {
public:
    void OnLog(CDestinationSet, const std::wstring&) override { ++lines; }
    int lines = 0;
};

// A file that can't be opened gives an empty vector, not an exception.
std::vector<uint8_t> S57DemoReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The update files .001, .002, ... beside a base file, in order, up to the
// first missing number.
std::vector<fs::path> S57DemoUpdateFiles(const fs::path& base)
{
    std::vector<fs::path> updates;
    for (int n = 1; n < 1000; ++n) {
        char ext[8];
        std::snprintf(ext, sizeof ext, ".%03d", n);
        // Only the extension changes: US5HA24M.000 leads to US5HA24M.001 in the same folder.
        fs::path p = base;
        p.replace_extension(ext);
        // Updates build on one another, so nothing after a gap can be applied.
        if (!fs::exists(p))
            break;
        updates.push_back(p);
    }
    return updates;
}

// Loads the base file, applies its updates in order and prints one summary line. An update that is
// refused ends the sequence but not the load: the caller still gets the cell. Errors while opening
// the base file itself go to the caller.
std::unique_ptr<s57::CBaseFile> S57DemoCell(const fs::path& path)
{
    const std::string name = path.stem().string();
    auto loaded = std::make_unique<s57::CBaseFile>(path.wstring(), true);
    s57::CBaseFile& base = *loaded;
    // Read now because applying updates moves the number on; the summary shows both.
    const uint32_t baseUpdate = base.GetUpdateNumber();
    CS57DemoCountingLogger log;
    int applied = 0, records = 0, invalid = 0;
    std::string refused;
    for (const auto& update : S57DemoUpdateFiles(path)) {
        const auto bytes = S57DemoReadBytes(update);
        // One updater per file, so its counters cover that file alone and are summed below.
        s57::CBaseFileUpdater updater(base, log, true, false);
        try {
            updater.Apply(bytes.data(), static_cast<uint32_t>(bytes.size()));
        } catch (const env::CExceptionBase& e) {
            refused = update.extension().string() + " refused: " + plat::text::ToUtf8(env::FormatException(e));
            // Keeps the message on one output line.
            std::replace(refused.begin(), refused.end(), '\n', ' ');
            break;
        }
        // Reached only after a successful Apply, so a refused file adds nothing to the totals.
        ++applied;
        records += updater.m_nUpdateRecords;
        invalid += updater.m_nInvalidUpdates;
    }
    const auto c = base.CountRecords();
    std::printf("%-8s edition %u update %u->%u (%d file(s), %d record(s), %d invalid): %zu features, %zu vectors "
                "(%u isolated nodes, %u connected nodes, %u edges)\n",
                name.c_str(), base.GetEditionNumber(), baseUpdate, base.GetUpdateNumber(), applied, records,
                invalid, base.GetFeatures().size(), base.GetVectors().size(), c[4], c[5], c[6]);
    if (!refused.empty())
        std::printf("         %s\n", refused.c_str());
    return loaded;
}

// The records of a cell as written out, read back field by field.
struct SS57DemoImage {
    // The descriptive record and the data records are constructed over this memory. It is declared
    // first so that it is destroyed last.
    std::vector<uint8_t> bytes;
    std::unique_ptr<iso8211::CDataDescriptiveRecord> ddr;
    std::vector<std::unique_ptr<s57::CDataRecord>> vectors, features;
    // The divisor that turns stored integer coordinates into degrees; this value stays when no
    // DSPM field supplies one.
    uint32_t comf = 10000000;
};

bool S57DemoHasField(const s57::CDataRecord& r, const char* tag)
{
    uint32_t count = 0;
    return r.GetFieldCount(count, tag) == iso8211::kStatusValid && count > 0;
}

// Writes the cell to memory and walks the result: the descriptive record first, then the data
// records end to end, each found by adding the length of the one before. Returns null when the
// field descriptions can't be read.
std::unique_ptr<SS57DemoImage> S57DemoReadImage(s57::CBaseFile& base, qvx::CLogger& log)
{
    auto image = std::make_unique<SS57DemoImage>();
    s57::CMemorySink sink;
    base.Write(sink, 0, log);
    image->bytes = std::move(sink.GetBytes());
    image->ddr = std::make_unique<iso8211::CDataDescriptiveRecord>(image->bytes.data(), image->bytes.size());
    if (!image->ddr->CreateDataDescriptions())
        return nullptr;
    uint32_t offset = 0;
    // The first data record starts where the descriptive record ends.
    image->ddr->GetRecordLength(offset);
    while (offset < image->bytes.size()) {
        auto r = std::make_unique<s57::CDataRecord>(image->bytes.data() + offset, image->bytes.size() - offset,
                                                    *image->ddr);
        uint32_t length = 0;
        // A zero length would never advance the offset, so the loop stops and keeps what it has
        // read.
        if (!r->GetRecordLength(length) || length == 0)
            break;
        offset += length;
        // The factor is only stored here and applied after the whole image is read, so the place
        // of this record among the others doesn't matter.
        if (S57DemoHasField(*r, "DSPM"))
            r->GetUInt32(image->comf, "DSPM", 0, "COMF", 0);
        // Records with neither a VRID nor an FRID field are discarded at the end of the pass.
        if (S57DemoHasField(*r, "VRID"))
            image->vectors.push_back(std::move(r));
        else if (S57DemoHasField(*r, "FRID"))
            image->features.push_back(std::move(r));
    }
    return image;
}

bool S57DemoSubfield(const s57::CFieldIterator& it, const char* subfield, const uint8_t*& p, uint32_t& n, int& kind)
{
    return it.GetSubfieldData(p, n, kind, subfield) == iso8211::kStatusValid;
}

// Gives the same number for both encodings: the text digit '2' and the binary byte 2 both return
// 2. A missing subfield returns 0.
uint8_t S57DemoByte(const s57::CFieldIterator& it, const char* subfield)
{
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    int kind = 0;
    if (!S57DemoSubfield(it, subfield, p, n, kind) || n < 1)
        return 0;
    return kind == iso8211::kKindText ? static_cast<uint8_t>(p[0] - '0') : p[0];
}

// Reads a four-byte little-endian signed value; any other length gives 0.
int32_t S57DemoInt(const s57::CFieldIterator& it, const char* subfield)
{
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    int kind = 0;
    if (!S57DemoSubfield(it, subfield, p, n, kind) || n != 4)
        return 0;
    // The top byte is widened to unsigned first, as shifting it as an int could run into the sign
    // bit. Bytes 00 61 71 E7 make 0xE7716100, which is -412000000, or -41.2 degrees at a factor of
    // 10000000.
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24);
}

// A NAME is one byte of record type followed by the little-endian RCID: 82 05 01 00 00 is type
// 130, RCID 261. Callers must have checked that it is five bytes long.
uint32_t S57DemoNameRcid(const uint8_t* p) { return p[1] | p[2] << 8 | p[3] << 16 | uint32_t{p[4]} << 24; }

uint32_t S57DemoRcid(const s57::CDataRecord& r, const char* tag)
{
    uint32_t rcid = 0;
    r.GetUInt32(rcid, tag, 0, "RCID", 0);
    return rcid;
}

// Nodes and edges of the cell by RCID.
struct SS57DemoTopology {
    std::map<uint32_t, vc::CRefPtr<vc::CNode>> nodes;
    std::map<uint32_t, vc::CRefPtr<vc::CEdge>> edges;
};

// Runs over the vectors twice, since edges look up their end nodes in the map and may be stored
// before them.
SS57DemoTopology S57DemoTopology(const SS57DemoImage& cell)
{
    SS57DemoTopology t;
    for (const auto& v : cell.vectors) {
        uint8_t rcnm = 0;
        v->GetByte(rcnm, "VRID", 0, "RCNM", 0);
        // 110 is an isolated node and 120 a connected node.
        if (rcnm != 110 && rcnm != 120)
            continue;
        s57::CFieldIterator it(*v, "SG2D");
        if (it.Next())
            t.nodes[S57DemoRcid(*v, "VRID")] =
                new vc::CNode(s57::VectorPosition(S57DemoInt(it, "YCOO"), S57DemoInt(it, "XCOO"), cell.comf));
    }
    for (const auto& v : cell.vectors) {
        uint8_t rcnm = 0;
        v->GetByte(rcnm, "VRID", 0, "RCNM", 0);
        // 130 is an edge.
        if (rcnm != 130)
            continue;
        // Holds only the points between the end nodes, so it is empty for an edge that runs
        // straight from node to node.
        std::vector<pvc::CGeoPos> interior;
        for (s57::CFieldIterator it(*v, "SG2D"); it.Next();)
            interior.push_back(s57::VectorPosition(S57DemoInt(it, "YCOO"), S57DemoInt(it, "XCOO"), cell.comf));
        vc::CNode* ends[2] = {nullptr, nullptr};
        for (s57::CFieldIterator it(*v, "VRPT"); it.Next();) {
            const uint8_t* name = nullptr;
            uint32_t n = 0;
            int kind = 0;
            const uint8_t topi = S57DemoByte(it, "TOPI");
            // TOPI 1 marks the beginning node and 2 the end node, which is the slot number plus
            // one. The range test also protects the array index from the 0 returned for a missing
            // subfield.
            if (!S57DemoSubfield(it, "NAME", name, n, kind) || n != 5 || topi < 1 || topi > 2)
                continue;
            const auto node = t.nodes.find(S57DemoNameRcid(name));
            if (node != t.nodes.end())
                ends[topi - 1] = node->second.get();
        }
        // An edge without both ends is left out, and an area that refers to it is then not built.
        if (ends[0] && ends[1])
            t.edges[S57DemoRcid(*v, "VRID")] = new vc::CEdge(std::move(interior), ends[0], ends[1]);
    }
    return t;
}

struct SS57DemoArea {
    vc::CRefPtr<s57::CVector_Areas> areas;
    // Opaque colour as 0xAARRGGBB.
    uint32_t colour;
    // Shallow limit in metres, used to order the depth areas; land carries 0 and is not sorted by
    // it.
    double depth;
};

// The area of one feature from its edges, or null when an edge is missing.
vc::CRefPtr<s57::CVector_Areas> S57DemoBuildArea(const s57::CDataRecord& f, const SS57DemoTopology& t,
                                                 qvx::CLogger& log)
{
    // Borrowed pointers: the topology's maps hold the references.
    std::vector<vc::CEdge*> edges;
    std::vector<uint8_t> flags;
    for (s57::CFieldIterator it(f, "FSPT"); it.Next();) {
        const uint8_t* name = nullptr;
        uint32_t n = 0;
        int kind = 0;
        if (!S57DemoSubfield(it, "NAME", name, n, kind) || n != 5)
            return nullptr;
        const auto edge = t.edges.find(S57DemoNameRcid(name));
        // One missing edge would leave the boundary open, so the whole area is given up.
        if (edge == t.edges.end())
            return nullptr;
        edges.push_back(edge->second.get());
        // Packs three two-bit codes: ORNT in bits 0-1, MASK in bits 2-3, USAG in bits 4-5. ORNT 2,
        // MASK 1 and USAG 3 give 2 + 4 + 48 = 54. A MASK of 255 is cut down to 3.
        flags.push_back(static_cast<uint8_t>((S57DemoByte(it, "ORNT") & 3) | (S57DemoByte(it, "MASK") & 3) << 2 |
                                             (S57DemoByte(it, "USAG") & 3) << 4));
    }
    if (edges.empty())
        return nullptr;
    s57::SAreaBuildSettings settings;
    settings.logger = &log;
    return vc::CRefPtr<s57::CVector_Areas>(new s57::CVector_Areas(edges, flags, settings));
}

// The shallow limit (DRVAL1) of a depth area in metres; 0 when absent.
double S57DemoShallowLimit(const s57::CDataRecord& f, s57::AttributeCode drval1)
{
    for (s57::CFieldIterator it(f, "ATTF"); it.Next();) {
        uint16_t code = 0;
        std::wstring value;
        // A value that doesn't start with a number also comes out as 0.
        if (it.GetAttribute(code, value) == iso8211::kStatusValid && code == drval1)
            return std::wcstod(value.c_str(), nullptr);
    }
    return 0;
}

// Chart-like fill of a depth area by its shallow limit.
uint32_t S57DemoDepthColour(double depth)
{
    // Each limit belongs to the deeper band: 5 m is not below 5 and gets 0xFFA8D0F0. Negative
    // limits, for ground that dries, get the green.
    return depth < 0 ? 0xFF98C8A0 : depth < 5 ? 0xFF70B0E8 : depth < 10 ? 0xFFA8D0F0 : depth < 20 ? 0xFFD0E6F8
                                                                                                  : 0xFFF0F8FE;
}

// The depth and land areas of a cell drawn through a Mercator view that
// fits them, to <out>/<name>_areas.png.
void S57DemoDrawAreas(s57::CBaseFile& base, const fs::path& out)
{
    using namespace plat::gdi;
    std::string name = base.GetDataSetName();
    // Cuts "US5HA24M.000" to "US5HA24M"; without a dot, find returns npos and the name stays
    // whole.
    name = name.substr(0, name.find('.'));
    CS57DemoCountingLogger log;
    const auto image = S57DemoReadImage(base, log);
    if (!image) {
        std::printf("%s: no picture (records not readable)\n", name.c_str());
        return;
    }
    // Has to live until the drawing is done, as the faces below are traced along its edges.
    const SS57DemoTopology topology = S57DemoTopology(*image);
    const auto depare = s57::CObjectClass::FromAcronym(L"DEPARE");
    const auto lndare = s57::CObjectClass::FromAcronym(L"LNDARE");
    const auto drval1 = s57::CAttribute::FromAcronym(L"DRVAL1");
    std::vector<SS57DemoArea> depths, land;
    pvc::CGeoRect all;
    size_t faces = 0;
    for (const auto& f : image->features) {
        uint8_t prim = 0;
        uint16_t objl = 0;
        f->GetByte(prim, "FRID", 0, "PRIM", 0);
        f->GetUInt16(objl, "FRID", 0, "OBJL", 0);
        // PRIM 3 is an area; points and lines of these classes are skipped.
        if (prim != 3 || (objl != depare && objl != lndare))
            continue;
        auto areas = S57DemoBuildArea(*f, topology, log);
        if (!areas || areas->Faces().empty())
            continue;
        // The first area replaces the empty rectangle, so that its initial values never enter the
        // union.
        all = all.IsEmpty() ? areas->Bounds() : all.Union(areas->Bounds());
        faces += areas->Faces().size();
        if (objl == depare) {
            const double depth = S57DemoShallowLimit(*f, drval1);
            depths.push_back({areas, S57DemoDepthColour(depth), depth});
        } else {
            land.push_back({areas, 0xFFD8C890, 0});
        }
    }
    if (all.IsEmpty()) {
        std::printf("%s: no depth or land areas to draw\n", name.c_str());
        return;
    }

    // Each face is filled whole, holes included: the deepest areas first,
    // so that the shallower areas and the land in their holes cover them.
    std::vector<const SS57DemoArea*> order;
    for (const auto* layer : {&depths, &land})
        for (const auto& a : *layer)
            order.push_back(&a);
    // Only the depth part is sorted, so land stays last and is painted on top. Limits of 5, 20 and
    // 0 m are drawn as 20, 5, 0, then land; equal limits keep their file order.
    std::stable_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(depths.size()),
                     [](const SS57DemoArea* a, const SS57DemoArea* b) { return a->depth > b->depth; });

    const int size = 1200, margin = 12;
    vc::CGeoPix_MercatorWGS84 view;
    view.SetSize(Size{size, size});
    const plat::gdi::Point centre{size / 2, size / 2};
    // The bounds are in units of 1e-7 degree, so half of 1e-7 times the sum is the middle in
    // degrees. Converting before adding matters: 1750000000 + 1760000000 is beyond 32 bits, yet
    // gives 175.5.
    const pvc::CGeoPoint middle((double(all.latN) + all.latS) * 0.5e-7, (double(all.lonE) + all.lonW) * 0.5e-7);
    // A screen of 0.28 mm pixels; the display scale fits the areas' bounds:
    // measured at a trial scale, then set in proportion.
    view.SetPixelSizeMetres(pvc::CDistance::Metres(0.00028));
    double scale = 50000;
    // The first pass measures at 1:50000, the second applies the corrected scale. An extent of
    // 2352 pixels has to shrink to 1200 - 24 = 1176, so the scale becomes 1:100000.
    for (int pass = 0; pass < 2; ++pass) {
        view.SetDisplayScale(static_cast<uint32_t>(std::lround(scale)), centre);
        // Set again after each change of scale, so that the middle of the areas is at the centre
        // of the picture when the corners are measured.
        view.SetPosition(middle, centre);
        PointF sw{}, ne{};
        view.PointPos(sw, pvc::CGeoPos(all.latS, all.lonW));
        view.PointPos(ne, pvc::CGeoPos(all.latN, all.lonE));
        const double extent = std::max(std::fabs(ne.X - sw.X), std::fabs(ne.Y - sw.Y));
        // Bounds without extent keep the scale; multiplying by 0 would destroy it.
        if (extent > 0)
            scale *= extent / (size - 2 * margin);
    }

    Bitmap bitmap(size, size, PixelFormat::Rgb32);
    {
        // The inner scope ends the graphics object before the bitmap is saved.
        Graphics g(bitmap);
        g.SetSmoothingMode(SmoothingMode::AntiAlias);
        g.Clear(0xFFFFFFFF);
        for (const SS57DemoArea* a : order)
                for (const auto& face : a->areas->Faces()) {
                    // Collects one polygon per face by walking its runs in order, each a stretch
                    // of positions along one edge.
                    std::vector<PointF> points;
                    for (const auto& r : face->Runs()) {
                        const int n = r.edge->PositionCount();
                        for (int k = 0; k < r.AbsCount(); ++k) {
                            PointF p{};
                            // The index wraps round the edge's n positions in either direction.
                            // With n = 10, four steps forwards from 8 visit 8, 9, 0, 1, and
                            // backwards from 1 visit 1, 0, 9, 8. Adding n is needed because -1 %
                            // 10 is -1 in C++.
                            view.PointPos(p, r.edge->PositionAt(((r.start + (r.Forwards() ? k : -k)) % n + n) % n));
                            points.push_back(p);
                        }
                    }
                    if (points.size() < 3)
                        continue;
                    // Filled before it is outlined, or the fill would hide the inner half of the
                    // line.
                    g.FillPolygon(SolidBrush(a->colour), points.data(), static_cast<int>(points.size()));
                    g.DrawPolygon(Pen(0xFF808080, 1.0f), points.data(), static_cast<int>(points.size()));
                }
    }
    const fs::path png = out / (name + "_areas.png");
    const bool saved = bitmap.SavePng(png.string()) == Status::Ok;
    std::printf("%s: %zu depth areas and %zu land areas (%zu faces) drawn in Mercator at 1:%u, %s %s\n",
                name.c_str(), depths.size(), land.size(), faces, view.DisplayScale(), saved ? "to" : "NOT written to",
                png.string().c_str());
}

} // namespace

void S57CellsDemo(const fs::path& data, const fs::path& out)
{
    std::printf("\n== S-57 cells with their updates applied, built into cells\n");
    std::vector<fs::path> cells;
    const fs::path root = data / "s57";
    // The iterator throws on a missing folder; with this test, the cell list just stays empty.
    if (fs::exists(root))
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file() && e.path().extension() == ".000")
                cells.push_back(e.path());
    // Sorted by file name alone, so the folders the cells lie in don't affect the order.
    std::sort(cells.begin(), cells.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    // Only this one cell is kept for the picture; the others are freed at the end of their pass.
    std::unique_ptr<s57::CBaseFile> harbour;
    for (const auto& cell : cells) {
        // Inside the loop, so that a cell that fails to load doesn't stop the ones after it.
        try {
            auto base = S57DemoCell(cell);
            S57BuildCellDemo(*base, cell.stem().string());
            // The move leaves base null, so it must stay the last use in the pass.
            if (cell.stem() == "US5HA24M")
                harbour = std::move(base);
        } catch (const env::CExceptionBase& e) {
            std::printf("%s not loaded: %s\n", cell.filename().string().c_str(),
                        plat::text::ToUtf8(env::FormatException(e)).c_str());
        }
    }
    // Null when the harbour cell was not found or failed to load; then there is no picture and no
    // message about it.
    if (harbour) {
        try {
            S57DemoDrawAreas(*harbour, out);
        } catch (const env::CExceptionBase& e) {
            std::printf("no picture: %s\n", plat::text::ToUtf8(env::FormatException(e)).c_str());
        }
    }
}

} // namespace qvdemo
