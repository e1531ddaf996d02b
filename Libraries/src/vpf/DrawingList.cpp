/*
 * Turns features into projected symbol items, keeps them in priority buckets, paints them and
 * finds which lie at a rectangle. The order of calls is Prepare, EnterLibrary for a library,
 * AddFeature for its features, then Draw or a CHitIterator. The symbology gives each feature its
 * symbols, and each symbol that can be placed becomes an item in the bucket of its priority. Draw
 * goes from the lowest bucket up, the hit iterator from the highest down. Emptied nodes go to a
 * pool shared by the lists of the process, guarded by one lock, and are freed with the last list.
 */
#include <vpf/DrawingList.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <numbers>

#include <env/ContextScope.h>
#include <geo/GeoPix.h>
#include <plat/gdi/GraphicsPath.h>
#include <plat/gdi/Region.h>
#include <pvc/Brg.h>
#include <pvc/Distance.h>
#include <pvc/GeoRect.h>
#include <vc/GeoPix_Edge_Line.h>
#include <vc/GeoPix_Face_Area.h>
#include <vpf/AttributeTest.h>
#include <vpf/Library.h>
#include <vpf/PresentationLibrary.h>
#include <vpf/Table.h>
#include <vpf/TableValues.h>

namespace vpf {

namespace {

const wchar_t* const kDrawingListUnit = L"DrawingList";
constexpr int kDrawingListLineAddFeature = 212;
// Soundings from this attribute are shown with their sign turned, 3 as -3.
const char* const kSignTurnedAttribute = "hdh";

// The nodes of one kind that cleared lists gave back.
template <class T>
struct TDrawingFreeList {
    T* head = nullptr;
    size_t size = 0;

    // Puts a whole chain on in constant time. The node last must end the chain that starts at
    // first, and count must be its length, since neither is checked here.
    void Push(T* first, T* last, size_t count)
    {
        last->next = head;
        head = first;
        size += count;
    }
    T* Pop()
    {
        T* node = head;
        if (node) {
            head = node->next;
            node->next = nullptr;
            --size;
        }
        return node;
    }
    void Free()
    {
        while (T* node = Pop())
            delete node;
    }
};

// Shared by every drawing list of the process; one lock guards the count
// and the free lists.
struct SDrawingListPool {
    std::mutex lock;
    int instances = 0;
    TDrawingFreeList<CDrawingList::SAreaItem> areas;
    TDrawingFreeList<CDrawingList::SLineItem> lines;
    TDrawingFreeList<CDrawingList::SPointItem> points;
    TDrawingFreeList<CDrawingList::STextItem> texts;
    TDrawingFreeList<CDrawingList::SSoundingItem> soundings;
    TDrawingFreeList<CDrawingList::SProjectedFace> faces;

    TDrawingFreeList<CDrawingList::SAreaItem>& Of(CDrawingList::SAreaItem*) { return areas; }
    TDrawingFreeList<CDrawingList::SLineItem>& Of(CDrawingList::SLineItem*) { return lines; }
    TDrawingFreeList<CDrawingList::SPointItem>& Of(CDrawingList::SPointItem*) { return points; }
    TDrawingFreeList<CDrawingList::STextItem>& Of(CDrawingList::STextItem*) { return texts; }
    TDrawingFreeList<CDrawingList::SSoundingItem>& Of(CDrawingList::SSoundingItem*) { return soundings; }
    TDrawingFreeList<CDrawingList::SProjectedFace>& Of(CDrawingList::SProjectedFace*) { return faces; }
};

SDrawingListPool& DrawingListPool()
{
    static SDrawingListPool pool;
    return pool;
}

// A recycled node, emptied (its vectors and texts keep their storage), or
// a new one.
template <class T>
T* TakeNode()
{
    SDrawingListPool& pool = DrawingListPool();
    T* node = nullptr;
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        node = pool.Of(static_cast<T*>(nullptr)).Pop();
    }
    return node ? node : new T;
}

// The EmptyNode overloads bring a node back to a blank state but leave next alone, because
// GiveBack is still walking the chain through it. A field added to an item must be reset here too,
// or its old value turns up in a later item.
void EmptyNode(CDrawingList::SAreaItem& item)
{
    item.symbol = {};
    item.dotsPerInch = 0;
    item.face = nullptr;
}
void EmptyNode(CDrawingList::SLineItem& item)
{
    item.symbol = {};
    item.dotsPerInch = 0;
    item.lines.Clear();
}
void EmptyNode(CDrawingList::SPointItem& item)
{
    item.symbol = nullptr;
    item.dotsPerInch = 0;
    item.rotation = 0;
    item.position = {};
}
void EmptyLabel(STextLabelItem& label)
{
    label.text.clear();
    label.bold = false;
    label.fontSize = 10;
    label.horzAlign = label.vertAlign = 0;
    label.offset = label.position = {};
    label.colour = 0xFF000000u;
}
void EmptyNode(CDrawingList::STextItem& item) { EmptyLabel(item.label); }
void EmptyNode(CDrawingList::SSoundingItem& item)
{
    item.label.text.clear();
    item.label.fontSize = 10;
    item.label.offset = item.label.position = {};
    item.label.colour = 0xFF000000u;
}
// Releases the ring, so a pooled node does not keep chart data alive.
void EmptyNode(CDrawingList::SProjectedFace& face)
{
    face.face = nullptr;
    face.polygons.Clear();
    face.excluded.Clear();
}

// Empties the nodes of a list and hands them to the free list.
template <class T>
void GiveBack(CDrawingList::TItemList<T>& list)
{
    if (!list.head)
        return;
    size_t count = 0;
    // Emptied before the lock is taken, which is then held only for linking the chain into the
    // pool.
    for (T* node = list.head; node; node = node->next) {
        EmptyNode(*node);
        ++count;
    }
    SDrawingListPool& pool = DrawingListPool();
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        pool.Of(static_cast<T*>(nullptr)).Push(list.head, list.tail, count);
    }
    list.head = list.tail = nullptr;
}

template <class T>
void GiveBackOne(T* node)
{
    CDrawingList::TItemList<T> list;
    list.Append(node);
    GiveBack(list);
}

// The right and bottom sides do not belong to a rectangle: 0 to 10 and 10 to 20 do not meet, 0 to
// 11 and 10 to 20 do. An empty rectangle meets nothing.
bool RectsMeet(const plat::gdi::RectL& a, const plat::gdi::RectL& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

plat::gdi::RectF ToRectF(const plat::gdi::RectL& r)
{
    // In 64 bits: the width of a rectangle of ints need not be an int.
    return {float(r.left), float(r.top), float(int64_t(r.right) - r.left), float(int64_t(r.bottom) - r.top)};
}

void UniteBox(plat::gdi::RectL& box, bool& haveBox, const plat::gdi::RectL& other)
{
    // The first box is copied, not united with the unset one, which would pull in whatever corners
    // box held.
    if (!haveBox) {
        box = other;
        haveBox = true;
        return;
    }
    box.left = std::min(box.left, other.left);
    box.top = std::min(box.top, other.top);
    box.right = std::max(box.right, other.right);
    box.bottom = std::max(box.bottom, other.bottom);
}

int LabelFontSize(int dotsPerInch)
{
    // In whole pixels, rounded down: 96 dots per inch gives 960 / 100 = 9, 300 gives 30.
    return dotsPerInch * 10 / 100;
}

} // namespace

CDrawingList::CDrawingList() : m_buckets(kBucketCount)
{
    SDrawingListPool& pool = DrawingListPool();
    std::lock_guard<std::mutex> guard(pool.lock);
    ++pool.instances;
}

CDrawingList::~CDrawingList()
{
    // The nodes must reach the pool before the count drops: the last list then frees them along
    // with the label fonts. While another list exists, the nodes stay in the pool for reuse.
    Clear();
    SDrawingListPool& pool = DrawingListPool();
    std::lock_guard<std::mutex> guard(pool.lock);
    if (--pool.instances == 0) {
        pool.areas.Free();
        pool.lines.Free();
        pool.points.Free();
        pool.texts.Free();
        pool.soundings.Free();
        pool.faces.Free();
        ReleaseLabelFonts();
    }
}

std::vector<size_t> CDrawingList::FreeListSizes()
{
    SDrawingListPool& pool = DrawingListPool();
    std::lock_guard<std::mutex> guard(pool.lock);
    return {pool.areas.size, pool.lines.size, pool.points.size, pool.texts.size, pool.soundings.size,
            pool.faces.size};
}

int CDrawingList::InstanceCount()
{
    SDrawingListPool& pool = DrawingListPool();
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.instances;
}

void CDrawingList::SetPresentationLibrary(const CPresentationLibrary* library)
{
    if (library == m_library)
        return;
    // The items name symbols of the library they were made with.
    Clear();
    m_library = library;
    // AddFeature does nothing until Prepare sets the symbology of the new library.
    m_symbology = nullptr;
}

// Starts a new filling. The view and settings are kept by address and must outlive the adding of
// features. A pixel of 0.00025 m gives 101.6, cut to 101 dots per inch; a view without a pixel
// size gives 0.
void CDrawingList::Prepare(bool recordHits, const geo::CGeoPix& view, const CDisplaySettings& settings)
{
    Clear();
    m_view = &view;
    m_settings = &settings;
    m_recordHits = recordHits;
    const double pixelMetres = view.PixelSizeMetres().GetMetres();
    m_dotsPerInch = pixelMetres > 0 ? static_cast<int>(0.0254 / pixelMetres) : 0;
    // Serves until EnterLibrary picks the symbology for the library's own product type.
    m_symbology = m_library ? &m_library->Symbology(kStartProduct, false) : nullptr;
    m_priorityOffset = 0;
    m_tileLatitudes.clear();
    m_tileLongitudes.clear();
}

void CDrawingList::EnterLibrary(CDrawingList& list, CLibrary& library)
{
    const bool simplified = list.m_settings && list.m_settings->SimplifiedSymbols();
    if (list.m_library)
        list.m_symbology = &list.m_library->Symbology(library.ProductType(), simplified);
    // Moves a library's items up 10 buckets per scale class: priority 7 in class 2 asks for bucket
    // 27, which BucketOf holds to the last bucket if there are fewer.
    list.m_priorityOffset = 10 * library.ScaleClass();
    list.m_tileLatitudes.clear();
    list.m_tileLongitudes.clear();
    for (const CLibrary::STile& tile : library.Tiles()) {
        if (tile.rect.IsEmpty())
            continue;
        list.m_tileLatitudes.insert(list.m_tileLatitudes.end(), {tile.rect.latN, tile.rect.latS});
        list.m_tileLongitudes.insert(list.m_tileLongitudes.end(), {tile.rect.lonE, tile.rect.lonW});
    }
}

// Tells whether an edge runs along the side of a tile: it must keep to one latitude or longitude,
// and that line must be a tile's. With a tile side at 1010, an edge from latitude 1000 to 985
// passes, being 15 units high and 10 away; one from 1000 to 970 is too tall.
bool CDrawingList::IsTileBoundary(const vc::CEdge& edge) const
{
    if (m_tileLatitudes.empty())
        return false;
    // Tile rectangles and edge coordinates come from the same single
    // precision values; a few units allow for their rounding.
    constexpr int64_t kTolerance = 20;
    const auto near = [](const std::vector<int32_t>& lines, int32_t a, int32_t b) {
        if (std::llabs(int64_t{a} - b) > kTolerance)
            return false;
        return std::any_of(lines.begin(), lines.end(),
                           [a](int32_t line) { return std::llabs(int64_t{a} - line) <= kTolerance; });
    };
    const pvc::CGeoRect& rect = edge.BoundingRect();
    if (rect.IsEmpty())
        return false;
    return near(m_tileLatitudes, rect.latN, rect.latS) || near(m_tileLongitudes, rect.lonE, rect.lonW);
}

// Gives the nodes back and drops the references to features and faces. The face nodes go before
// the area items that point at them, which works because emptying an item does not read its face.
void CDrawingList::Clear()
{
    m_feature = nullptr;
    m_itemFeatures.clear();
    m_hitRecords.clear();
    m_faceCache = {};
    for (SProjectedFace* face = m_faceList.head; face; face = face->next)
        face->face = nullptr;
    GiveBack(m_faceList);
    for (SBucket& bucket : m_buckets) {
        GiveBack(bucket.areas);
        GiveBack(bucket.lines);
        GiveBack(bucket.points);
        GiveBack(bucket.texts);
        GiveBack(bucket.soundings);
    }
}

int CDrawingList::BucketOf(int priority, int offset)
{
    // A priority outside the range goes to the first or last bucket instead of being lost.
    return std::clamp(priority + offset, 0, kBucketCount - 1);
}

bool CDrawingList::SideTakesSymbols(int32_t side, int dotsPerInch)
{
    // More than a fifth of an inch: at 100 dots per inch 21 pixels pass and 20 do not.
    return int64_t{side} * 5 > dotsPerInch;
}

// The arguments list and kind belong together: one names the bucket's list, the other the field of
// the hit record that gets the bucket number.
template <class T>
void CDrawingList::AppendItem(TItemList<T> SBucket::*list, T* item, int bucket, int8_t SHitRecord::*kind)
{
    (m_buckets[static_cast<size_t>(bucket)].*list).Append(item);
    if (m_recordHits)
        RecordHit(item, bucket, kind);
}

// Links the item's address to its feature and notes the bucket under its kind. Both maps hold a
// reference, so the feature outlives the walk that produced it. A later item of the same kind
// overwrites the bucket, and the number is stored in 8 bits, so it must not go above 127.
void CDrawingList::RecordHit(const void* item, int bucket, int8_t SHitRecord::*kind)
{
    if (!m_feature)
        return;
    m_itemFeatures.emplace(item, vc::CRefPtr<CFeature>(m_feature));
    auto [entry, inserted] = m_hitRecords.try_emplace(m_feature);
    if (inserted)
        entry->second.feature = vc::CRefPtr<CFeature>(m_feature);
    entry->second.record.*kind = static_cast<int8_t>(bucket);
}

void CDrawingList::AddFeature(CFeature& feature)
{
    if (!m_view || !m_settings || !m_symbology)
        return;
    env::CContextScope scope(L"Adding feature", std::wstring(), kDrawingListUnit, kDrawingListLineAddFeature);
    // Clears m_feature on every way out, an exception included, so that no pointer to a finished
    // feature stays behind.
    struct SForget {
        CFeature*& feature;
        ~SForget() { feature = nullptr; }
    } forget{m_feature};
    m_feature = &feature;
    switch (feature.GetType()) {
    case FT_Node: AddNode(static_cast<CFeature_Node&>(feature)); break;
    case FT_Text: AddText(static_cast<CFeature_Text&>(feature)); break;
    case FT_Edge: AddEdge(static_cast<CFeature_Edge&>(feature)); break;
    case FT_Face: AddFace(static_cast<CFeature_Face&>(feature)); break;
    default: break;
    }
}

float CDrawingList::Bearing(const std::string& orientation) const
{
    if (orientation.empty() || !m_feature)
        return 0;
    // Only the low 16 bits count, read as signed: 270 stays 270, 65535 becomes -1.
    return static_cast<float>(static_cast<int16_t>(m_feature->AttributeRow().ReadInt(orientation)));
}

// Without an orientation attribute a symbol keeps rotation 0; with one, its bearing is carried
// through the projection to a direction on the screen.
void CDrawingList::AddNode(CFeature_Node& node)
{
    CSymbology::SPointSymbols symbols;
    m_symbology->GetPointSymbols(symbols, node, *m_settings);
    for (const CSymbology::SPointSymbol* symbol : symbols.points) {
        plat::gdi::PointF pixel;
        float rotation = 0;
        bool inView = false;
        if (!symbol->orientation.empty()) {
            pvc::CBrg screen;
            pvc::CDistance pixelLength;
            inView = m_view->PointExPos(pixel, screen, pixelLength, node.Position(),
                                        pvc::CBrg(Bearing(symbol->orientation)));
            rotation = static_cast<float>(screen.Degrees());
        } else {
            inView = m_view->PointPos(pixel, node.Position());
        }
        // The symbols share the node's position, so when one is out of view the rest are too.
        if (!inView)
            break;
        SPointItem* item = TakeNode<SPointItem>();
        item->symbol = symbol->symbol;
        item->dotsPerInch = m_dotsPerInch;
        item->rotation = rotation;
        item->position = pixel;
        AppendItem(&SBucket::points, item, BucketOf(symbol->priority, m_priorityOffset), &SHitRecord::point);
    }
    AddLabels(symbols.labels, node.Position(), true);
}

// The text is placed at the first position of its edge; a text without an edge, or with that
// position out of view, is left out.
void CDrawingList::AddText(CFeature_Text& text)
{
    const vc::CEdge* shape = text.Edge();
    if (!shape)
        return;
    vc::CEdge::CPositionIterator positions(*shape, true);
    plat::gdi::PointF pixel;
    if (!positions.Next() || !m_view->PointPos(pixel, positions.Position()))
        return;
    STextItem* item = TakeNode<STextItem>();
    item->label.text = text.Text();
    item->label.fontSize = LabelFontSize(m_dotsPerInch);
    item->label.position = pixel;
    AppendItem(&SBucket::texts, item, BucketOf(kTextFeaturePriority, m_priorityOffset), &SHitRecord::text);
}

// Sets box and returns true only when the edge has a part to draw; otherwise box is untouched.
// Each call projects the edge into an item of its own, so two symbols on one edge hold two copies
// of the line.
bool CDrawingList::AddEdgeLine(const CSymbology::SSymbolRef& symbol, const vc::CEdge& edge, plat::gdi::RectL& box)
{
    SLineItem* item = TakeNode<SLineItem>();
    vc::CGeoPix_Edge_Line line(edge, true);
    if (!m_view->ProjectVectorChartLine(item->lines, line) || item->lines.m_points.empty()) {
        // The node is in no bucket yet, so Clear would not reach it.
        GiveBackOne(item);
        return false;
    }
    item->symbol = symbol;
    item->dotsPerInch = m_dotsPerInch;
    const plat::gdi::RectF bounds = item->lines.BoundingRect();
    // Half the width and 2 pixels to spare, the same reach as in the hit test: width 5 gives 2 + 2
    // = 4.
    const int32_t reach = LineWidthFromDotsPerInch(symbol, m_dotsPerInch) / 2 + 2;
    box = {static_cast<int32_t>(bounds.X) - reach, static_cast<int32_t>(bounds.Y) - reach,
           static_cast<int32_t>(bounds.X + bounds.Width) + reach + 1,
           static_cast<int32_t>(bounds.Y + bounds.Height) + reach + 1};
    AppendItem(&SBucket::lines, item, BucketOf(symbol.priority, m_priorityOffset), &SHitRecord::line);
    return true;
}

void CDrawingList::AddEdge(CFeature_Edge& feature)
{
    const vc::CEdge* edge = feature.Edge();
    if (!edge)
        return;
    CSymbology::SLineSymbols symbols;
    m_symbology->GetLineSymbols(symbols, feature, *m_settings);
    plat::gdi::RectL box;
    bool haveBox = false;
    for (const CSymbology::SSymbolRef* symbol : symbols.lines) {
        plat::gdi::RectL lineBox;
        // The projection does not depend on the symbol, so a failure would repeat for the others.
        if (!AddEdgeLine(*symbol, *edge, lineBox))
            break;
        if (!haveBox) {
            box = lineBox;
            haveBox = true;
        }
    }
    if (symbols.points.Empty() && symbols.labels.Empty())
        return;
    // Points and labels need a drawn line whose longer side exceeds a fifth of an inch; an edge
    // without line symbols has no box and gets neither.
    if (!haveBox || !SideTakesSymbols(std::max(box.right - box.left, box.bottom - box.top), m_dotsPerInch))
        return;
    const pvc::CGeoPos anchor = EdgeAnchor(*edge);
    AddAnchoredPoints(symbols.points, anchor);
    AddLabels(symbols.labels, anchor, false);
}

// Projects a face once and lets its area items share the result. The outer ring is the key, and
// the node's reference keeps it alive, so its address cannot pass to another ring while it is in
// the cache.
const CDrawingList::SProjectedFace* CDrawingList::ProjectedFace(const CFeature_Face& feature)
{
    vc::CFace* outer = feature.OuterRing();
    const auto found = m_faceCache.find(outer);
    if (found != m_faceCache.end())
        return found->second;
    SProjectedFace* face = TakeNode<SProjectedFace>();
    face->face = vc::CRefPtr<vc::CFace>(outer);
    m_faceList.Append(face);
    m_faceCache.emplace(outer, face);
    vc::CGeoPix_Face_Area area(*outer);
    if (!m_view->ProjectVectorChartArea(face->polygons, area)) {
        // Stays in the cache with no polygons, so later symbols skip the face without projecting
        // it again.
        face->polygons.Clear();
        return face;
    }
    CPixelPolygons hole;
    for (const vc::CRefPtr<vc::CFace>& inner : feature.InnerRings()) {
        if (!inner)
            continue;
        vc::CGeoPix_Face_Area innerArea(*inner);
        if (!m_view->ProjectVectorChartArea(hole, innerArea))
            continue;
        face->excluded.m_points.insert(face->excluded.m_points.end(), hole.m_points.begin(), hole.m_points.end());
        face->excluded.m_counts.insert(face->excluded.m_counts.end(), hole.m_counts.begin(), hole.m_counts.end());
    }
    return face;
}

void CDrawingList::AddFace(CFeature_Face& feature)
{
    vc::CFace* outer = feature.OuterRing();
    if (!outer)
        return;
    CSymbology::SAreaSymbols symbols;
    m_symbology->GetAreaSymbols(symbols, feature, *m_settings);
    plat::gdi::RectL box;
    bool haveBox = false;
    for (const CSymbology::SSymbolRef* symbol : symbols.areas) {
        const SProjectedFace* face = ProjectedFace(feature);
        if (face->polygons.m_counts.empty())
            continue;
        SAreaItem* item = TakeNode<SAreaItem>();
        item->symbol = *symbol;
        item->dotsPerInch = m_dotsPerInch;
        item->face = face;
        const plat::gdi::Rect bounds = face->polygons.BoundingRect();
        UniteBox(box, haveBox, {bounds.X, bounds.Y, bounds.X + bounds.Width, bounds.Y + bounds.Height});
        AppendItem(&SBucket::areas, item, BucketOf(symbol->priority, m_priorityOffset), &SHitRecord::area);
    }
    if (!symbols.lines.Empty()) {
        const pvc::CGeoRect extent = m_view->Extent();
        for (const CSymbology::SSymbolRef* symbol : symbols.lines) {
            // Only edges that meet the view are walked. Those along a tile side are left out, so a
            // face cut by tiles shows no seam, and an edge that fails does not stop the others.
            vc::CFace::CEdgeIterator edges(*outer, true, extent);
            while (edges.NextIntersecting()) {
                const vc::CEdge* edge = edges.Run().edge;
                plat::gdi::RectL lineBox;
                if (edge && !IsTileBoundary(*edge) && AddEdgeLine(*symbol, *edge, lineBox))
                    UniteBox(box, haveBox, lineBox);
            }
        }
    }
    if (symbols.points.Empty() && symbols.labels.Empty())
        return;
    // The shorter side decides here, unlike in AddEdge, so a long thin area gets no points or
    // labels.
    if (!haveBox || !SideTakesSymbols(std::min(box.right - box.left, box.bottom - box.top), m_dotsPerInch))
        return;
    const pvc::CGeoPos anchor = outer->BoundingRect().Centre();
    AddAnchoredPoints(symbols.points, anchor);
    AddLabels(symbols.labels, anchor, false);
}

template <class List>
void CDrawingList::AddAnchoredPoints(const List& points, const pvc::CGeoPos& anchor)
{
    for (const CSymbology::SPointSymbol* symbol : points) {
        plat::gdi::PointF pixel;
        pvc::CBrg screen;
        pvc::CDistance pixelLength;
        // An empty orientation gives bearing 0, which is still projected, so the symbol follows
        // the direction of north on the screen; AddNode leaves such a symbol at rotation 0.
        if (!m_view->PointExPos(pixel, screen, pixelLength, anchor, pvc::CBrg(Bearing(symbol->orientation))))
            break;
        SPointItem* item = TakeNode<SPointItem>();
        item->symbol = symbol->symbol;
        item->dotsPerInch = m_dotsPerInch;
        item->rotation = static_cast<float>(screen.Degrees());
        item->position = pixel;
        AppendItem(&SBucket::points, item, BucketOf(symbol->priority, m_priorityOffset), &SHitRecord::point);
    }
}

// Each entry is one block of lines. The first style gives offset and alignment to the whole block,
// while bold and colour come from the style of each line.
template <class List>
void CDrawingList::AddLabels(const List& labels, const pvc::CGeoPos& anchor, bool node)
{
    const int fontSize = LabelFontSize(m_dotsPerInch);
    for (const CSymbology::SLabels* entry : labels) {
        if (entry->styles.empty())
            continue;
        const STextLabelStyle& lead = entry->styles.front();
        const plat::gdi::PointF offset = lead.ScaledOffset(m_dotsPerInch);
        const int bucket = BucketOf(entry->priority, m_priorityOffset);
        const STextItem* previous = nullptr;
        // Attributes and styles are paired by index; surplus ones of either are ignored.
        const size_t count = std::min(entry->attributes.size(), entry->styles.size());
        for (size_t i = 0; i < count; ++i) {
            const std::string& attribute = entry->attributes[i];
            const STextLabelStyle& style = entry->styles[i];
            // Soundings are made for nodes only; on edges and faces the same style gives an
            // ordinary text.
            if (node && style.bSounding) {
                const std::optional<std::wstring> text = SoundingLabelText(*m_feature, attribute);
                if (!text)
                    continue;
                plat::gdi::PointF pixel;
                if (!m_view->PointPos(pixel, anchor))
                    break;
                SSoundingItem* item = TakeNode<SSoundingItem>();
                item->label.text = *text;
                item->label.fontSize = fontSize;
                item->label.offset = offset;
                item->label.colour = style.colour;
                item->label.position = pixel;
                AppendItem(&SBucket::soundings, item, bucket, &SHitRecord::point);
                continue;
            }
            std::wstring text = LabelText(*m_feature, attribute, style);
            if (text.empty())
                continue;
            plat::gdi::PointF position;
            // Goes below the line before it: with that at y 100 and a box 12 pixels high, to y
            // 112. An attribute without text was skipped above and leaves no gap.
            if (previous) {
                const plat::gdi::RectL box = TextLabelBox(previous->label);
                position = {previous->label.position.X, previous->label.position.Y + float(box.bottom - box.top)};
            } else if (!m_view->PointPos(position, anchor)) {
                break;
            }
            STextItem* item = TakeNode<STextItem>();
            item->label.text = std::move(text);
            item->label.bold = style.bBold;
            item->label.fontSize = fontSize;
            item->label.horzAlign = lead.nHorzAlign;
            item->label.vertAlign = lead.nVertAlign;
            item->label.offset = offset;
            item->label.colour = style.colour;
            item->label.position = position;
            // Labels are recorded under point; the text field is set only by AddText.
            AppendItem(&SBucket::texts, item, bucket, &SHitRecord::point);
            previous = item;
        }
    }
}

// Finds the middle of the edge along its length, not of its rectangle. Longitude differences are
// shrunk by the cosine of the latitude, 0.5 at 60 degrees, so that both directions measure alike.
pvc::CGeoPos CDrawingList::EdgeAnchor(const vc::CEdge& edge)
{
    const pvc::CGeoRect rect = edge.BoundingRect();
    const double shrink = rect.IsEmpty() ? 1.0 : std::cos(rect.Centre().Lat() * std::numbers::pi / 180.0);
    std::vector<pvc::CGeoPos> positions;
    positions.reserve(static_cast<size_t>(edge.PositionCount()));
    vc::CEdge::CPositionIterator walk(edge, true);
    while (walk.Next())
        positions.push_back(walk.Position());
    const auto length = [shrink](const pvc::CGeoPos& a, const pvc::CGeoPos& b) {
        const double dLat = double(b.lat) - a.lat;
        const double dLon = (double(b.lon) - a.lon) * shrink;
        return std::sqrt(dLat * dLat + dLon * dLon);
    };
    double total = 0;
    for (size_t i = 1; i < positions.size(); ++i)
        total += length(positions[i - 1], positions[i]);
    // Holds for fewer than two positions, when all of them coincide, and for a total that is not a
    // number.
    if (!(total > 0))
        return pvc::CGeoPos(pvc::GeoUndefined, pvc::GeoUndefined);
    const double half = total / 2;
    double walked = 0;
    for (size_t i = 1; i < positions.size(); ++i) {
        const double segment = length(positions[i - 1], positions[i]);
        // Segments of 4 and 10 give a half of 7: the first ends at 4, the second passes 7, and t
        // is (7 - 4) / 10 = 0.3.
        if (walked + segment > half && segment > 0) {
            const double t = (half - walked) / segment;
            const pvc::CGeoPos& a = positions[i - 1];
            const pvc::CGeoPos& b = positions[i];
            return pvc::CGeoPos(pvc::RoundToUnits(a.lat + t * (double(b.lat) - a.lat)),
                                pvc::RoundToUnits(a.lon + t * (double(b.lon) - a.lon)));
        }
        walked += segment;
    }
    return positions.back();
}

// An abbreviation wins when an integer column holds a value listed in the style; otherwise the
// feature describes the value itself.
std::wstring CDrawingList::LabelText(const CFeature& feature, const std::string& attribute,
                                     const STextLabelStyle& style)
{
    std::wstring text;
    bool abbreviated = false;
    if (!style.abbreviations.empty()) {
        const CAttributeRow row = feature.AttributeRow();
        const char type = row.ColumnType(attribute);
        const CTable* table = row.Table();
        int32_t value = 0;
        if ((type == 'S' || type == 'I') && table &&
            table->GetValue(value, row.Row(), table->ColumnIndex(attribute)) == VR_Present) {
            const auto found = style.abbreviations.find(value);
            if (found != style.abbreviations.end()) {
                text = found->second;
                abbreviated = true;
            }
        }
    }
    if (!abbreviated)
        feature.DescribeValue(text, attribute);
    // Returned before the prefix and suffix are joined on, so a missing value gives no label
    // instead of those two alone.
    if (text.empty())
        return text;
    return style.sPrepend + text + style.sAppend;
}

// No text when the column is missing or the value is null. Integer columns are read as whole
// numbers, floats in their own precision, other types as double.
std::optional<std::wstring> CDrawingList::SoundingLabelText(const CFeature& feature, const std::string& attribute)
{
    const CAttributeRow row = feature.AttributeRow();
    const CTable* table = row.Table();
    const int column = table ? table->ColumnIndex(attribute) : 0;
    if (column == 0 || row.IsAttributeNull(attribute))
        return std::nullopt;
    const bool turn = attribute == kSignTurnedAttribute;
    const char type = table->Column(column).Type();
    if (type == 'S' || type == 'I') {
        const double value = row.ReadInt(attribute);
        return SoundingText(turn ? -value : value);
    }
    double value = 0;
    if (table->GetValue(value, row.Row(), column) != VR_Present)
        return std::nullopt;
    if (type == 'F') {
        // The digits of the float as stored, not of its double widening.
        const float stored = static_cast<float>(value);
        return SoundingText(turn ? -stored : stored);
    }
    return SoundingText(turn ? -value : value);
}

// Paints the buckets from low to high, and in each the areas, lines, soundings, points and texts,
// so later ones cover earlier ones. It needs no view, since the items already hold pixels.
void CDrawingList::Draw(plat::gdi::Graphics& graphics) const
{
    for (const SBucket& bucket : m_buckets) {
        for (const SAreaItem* item = bucket.areas.head; item; item = item->next) {
            const SProjectedFace& face = *item->face;
            if (!item->symbol.area)
                continue;
            // Each polygon is filled by itself; at runs through the shared points, so counts of 4
            // and 3 start at 0 and 4.
            const auto fill = [&] {
                size_t at = 0;
                for (int32_t count : face.polygons.m_counts) {
                    item->symbol.FillArea(graphics, face.polygons.m_points.data() + at, count);
                    at += static_cast<size_t>(count);
                }
            };
            if (face.excluded.m_counts.empty()) {
                fill();
                continue;
            }
            // The holes are cut out through the clip, and Restore brings the old clip back;
            // without it the next items would be clipped by these holes as well.
            const plat::gdi::GraphicsState state = graphics.Save();
            plat::gdi::GraphicsPath holes(plat::gdi::FillMode::Alternate);
            face.excluded.AddToPath(holes);
            graphics.SetClip(holes, plat::gdi::CombineMode::Exclude);
            fill();
            graphics.Restore(state);
        }
        for (const SLineItem* item = bucket.lines.head; item; item = item->next) {
            if (!item->symbol.line)
                continue;
            size_t at = 0;
            for (int32_t count : item->lines.m_counts) {
                item->symbol.Draw(graphics, item->lines.m_points.data() + at, count, item->dotsPerInch);
                at += static_cast<size_t>(count);
            }
        }
        for (const SSoundingItem* item = bucket.soundings.head; item; item = item->next)
            PaintSoundingLabel(graphics, item->label);
        for (const SPointItem* item = bucket.points.head; item; item = item->next)
            if (item->symbol)
                item->symbol->Draw(graphics, item->position, item->rotation, item->dotsPerInch);
        for (const STextItem* item = bucket.texts.head; item; item = item->next)
            PaintTextLabel(graphics, item->label);
    }
}

namespace {

template <class T, class Counter>
size_t CountItems(const std::vector<CDrawingList::SBucket>& buckets, Counter list)
{
    size_t n = 0;
    for (const CDrawingList::SBucket& bucket : buckets)
        n += (bucket.*list).Size();
    return n;
}

} // namespace

size_t CDrawingList::AreaCount() const { return CountItems<SAreaItem>(m_buckets, &SBucket::areas); }
size_t CDrawingList::LineCount() const { return CountItems<SLineItem>(m_buckets, &SBucket::lines); }
size_t CDrawingList::PointCount() const { return CountItems<SPointItem>(m_buckets, &SBucket::points); }
size_t CDrawingList::TextCount() const { return CountItems<STextItem>(m_buckets, &SBucket::texts); }
size_t CDrawingList::SoundingCount() const { return CountItems<SSoundingItem>(m_buckets, &SBucket::soundings); }

bool CDrawingList::Empty() const
{
    return std::all_of(m_buckets.begin(), m_buckets.end(), [](const SBucket& b) {
        return b.areas.Empty() && b.lines.Empty() && b.points.Empty() && b.texts.Empty() && b.soundings.Empty();
    });
}

CFeature* CDrawingList::FeatureOfItem(const void* item) const
{
    // Null for items added while hit records were off.
    const auto found = m_itemFeatures.find(item);
    return found == m_itemFeatures.end() ? nullptr : found->second.get();
}

const CDrawingList::SHitRecord* CDrawingList::FindHitRecord(const CFeature* feature) const
{
    const auto found = m_hitRecords.find(feature);
    return found == m_hitRecords.end() ? nullptr : &found->second.record;
}

// Starts at the top bucket. The iterator keeps a reference to the list and pointers into its
// nodes, so the list must not be cleared while it is in use.
CDrawingList::CHitIterator::CHitIterator(const CDrawingList& list, const plat::gdi::RectL& rect)
    : m_list(list), m_rect(rect)
{
    m_bucket = kBucketCount - 1;
    EnterBucket();
}

void CDrawingList::CHitIterator::EnterBucket()
{
    m_kind = 0;
    if (m_bucket < 0)
        return;
    const SBucket& bucket = m_list.Bucket(m_bucket);
    m_text = bucket.texts.head;
    m_point = bucket.points.head;
    m_sounding = bucket.soundings.head;
    m_line = bucket.lines.head;
    m_area = bucket.areas.head;
}

namespace {

template <class T, class Hit>
const T* NextHitOf(const T*& cursor, Hit&& hit)
{
    while (cursor) {
        const T* item = cursor;
        // Moved on before the test, so the next call resumes after the item returned here.
        cursor = cursor->next;
        if (hit(*item))
            return item;
    }
    return nullptr;
}

} // namespace

// Goes through the kinds in the reverse of Draw's order: texts, points, soundings, lines, areas.
// Within one kind both run from head to tail. The place is kept in m_kind and the cursors between
// calls; past the areas it steps down a bucket.
const void* CDrawingList::CHitIterator::NextHitItem()
{
    const plat::gdi::RectF rectF = ToRectF(m_rect);
    while (m_bucket >= 0) {
        const void* hit = nullptr;
        switch (m_kind) {
        case 0:
            hit = NextHitOf(m_text, [&](const STextItem& i) { return RectsMeet(TextLabelBox(i.label), m_rect); });
            break;
        case 1:
            hit = NextHitOf(m_point, [&](const SPointItem& i) {
                return RectsMeet(PointSymbolExtent(i.position.X, i.position.Y), m_rect);
            });
            break;
        case 2:
            hit = NextHitOf(m_sounding,
                            [&](const SSoundingItem& i) { return RectsMeet(SoundingLabelBox(i.label), m_rect); });
            break;
        case 3:
            hit = NextHitOf(m_line, [&](const SLineItem& i) {
                const int reach = LineWidthFromDotsPerInch(i.symbol, i.dotsPerInch) / 2 + 2;
                return i.lines.IsNear(static_cast<float>(reach), rectF);
            });
            break;
        case 4:
            hit = NextHitOf(m_area, [&](const SAreaItem& i) {
                // A rectangle wholly covered by the holes misses the area; one that reaches over a
                // hole's rim into the area still hits it.
                return i.face->polygons.HitTest(rectF) &&
                       !(!i.face->excluded.m_counts.empty() && i.face->excluded.CoversRect(rectF));
            });
            break;
        default:
            --m_bucket;
            EnterBucket();
            continue;
        }
        if (hit)
            return hit;
        ++m_kind;
    }
    return nullptr;
}

// Yields each feature once, at the first of its items to be hit; the record already holds the
// buckets of its other kinds, so its later items are passed over.
bool CDrawingList::CHitIterator::Next()
{
    while (const void* item = NextHitItem()) {
        CFeature* feature = m_list.FeatureOfItem(item);
        if (!feature || !m_yielded.insert(feature).second)
            continue;
        m_feature = feature;
        const SHitRecord* record = m_list.FindHitRecord(feature);
        m_record = record ? *record : SHitRecord{};
        return true;
    }
    m_feature = nullptr;
    m_record = {};
    return false;
}

} // namespace vpf
