// The drawing list of one VPF view: the features a traversal yields become
// items (areas, lines, point symbols, text labels and soundings) filed into
// 70 display-priority buckets, then painted bucket by bucket; within a
// bucket areas first, then lines, soundings, point symbols and texts. The
// chart draw rebuilds it on every draw; the point queries build one with hit
// recording on and walk its items from the top down.
//
// Items and projected faces are recycled through free lists shared by every
// drawing list of the process, guarded by the lock of the instance count, so
// lists on different threads may be filled and cleared at once. A list
// itself is used by one thread at a time. The symbols an item names belong to
// the presentation library: it must outlive the items (setting another
// library clears the list).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <geo/PixelPolyLines.h>
#include <geo/PixelPolygons.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/Types.h>
#include <pvc/GeoPos.h>
#include <vc/Face.h>
#include <vc/ReferenceCount.h>
#include <vpf/DisplaySettings.h>
#include <vpf/Feature.h>
#include <vpf/LabelText.h>
#include <vpf/Symbology.h>

namespace geo {
class CGeoPix;
}

namespace vpf {

class CLibrary;
class CPresentationLibrary;

class CDrawingList {
public:
    static constexpr int kBucketCount = 70;
    // The bucket of text features before the library's offset.
    static constexpr int kTextFeaturePriority = 8;
    // The product whose symbology serves until a library is entered.
    static constexpr int kStartProduct = 8;

    // The polygons of a face's outer ring and of the holes cut out of it.
    struct SProjectedFace {
        SProjectedFace* next = nullptr;
        vc::CRefPtr<vc::CFace> face;
        CPixelPolygons polygons;
        CPixelPolygons excluded;
    };
    struct SAreaItem {
        SAreaItem* next = nullptr;
        CSymbology::SSymbolRef symbol;
        int dotsPerInch = 0;
        const SProjectedFace* face = nullptr;
    };
    struct SLineItem {
        SLineItem* next = nullptr;
        CSymbology::SSymbolRef symbol;
        int dotsPerInch = 0;
        geo::CPixelPolyLines lines;
    };
    struct SPointItem {
        SPointItem* next = nullptr;
        const CCgmSymbol* symbol = nullptr;
        int dotsPerInch = 0;
        float rotation = 0; // degrees
        plat::gdi::PointF position;
    };
    struct STextItem {
        STextItem* next = nullptr;
        STextLabelItem label;
    };
    struct SSoundingItem {
        SSoundingItem* next = nullptr;
        SSoundingLabelItem label;
    };

    // A list in insertion order.
    template <class T>
    struct TItemList {
        T* head = nullptr;
        T* tail = nullptr;
        void Append(T* item)
        {
            item->next = nullptr;
            (tail ? tail->next : head) = item;
            tail = item;
        }
        bool Empty() const { return head == nullptr; }
        size_t Size() const
        {
            size_t n = 0;
            for (const T* i = head; i; i = i->next)
                ++n;
            return n;
        }
    };

    struct SBucket {
        TItemList<SAreaItem> areas;
        TItemList<SLineItem> lines;
        TItemList<SPointItem> points;
        TItemList<STextItem> texts;
        TItemList<SSoundingItem> soundings;
    };

    // A recorded feature's buckets by item kind (-1: no item of that kind).
    struct SHitRecord {
        int8_t point = -1;
        int8_t text = -1;
        int8_t line = -1;
        int8_t area = -1;
        bool visible = true;
    };

    // The features whose items meet a pixel rectangle, each once, at its
    // topmost item: buckets from 69 down, in a bucket texts, point symbols,
    // soundings, lines, then areas. The list must not change meanwhile.
    class CHitIterator {
    public:
        CHitIterator(const CDrawingList& list, const plat::gdi::RectL& rect);
        bool Next();
        CFeature* Feature() const { return m_feature; }
        const SHitRecord& HitRecord() const { return m_record; }

    private:
        void EnterBucket();
        const void* NextHitItem();

        const CDrawingList& m_list;
        plat::gdi::RectL m_rect;
        int m_bucket = kBucketCount;
        int m_kind = 0;
        const STextItem* m_text = nullptr;
        const SPointItem* m_point = nullptr;
        const SSoundingItem* m_sounding = nullptr;
        const SLineItem* m_line = nullptr;
        const SAreaItem* m_area = nullptr;
        std::unordered_set<const CFeature*> m_yielded;
        CFeature* m_feature = nullptr;
        SHitRecord m_record;
    };

    CDrawingList();
    virtual ~CDrawingList();
    CDrawingList(const CDrawingList&) = delete;
    CDrawingList& operator=(const CDrawingList&) = delete;

    // Not owned. A library other than the one held clears the list.
    void SetPresentationLibrary(const CPresentationLibrary* library);
    const CPresentationLibrary* PresentationLibrary() const { return m_library; }

    // Clears the list and captures the view and the settings (both must
    // outlive the build and the painting) and the flag; the dots per inch
    // come from the view's pixel size.
    void Prepare(bool recordHits, const geo::CGeoPix& view, const CDisplaySettings& settings);
    // The symbology of the library's product, its priority offset and the
    // lines its tiles are cut along.
    static void EnterLibrary(CDrawingList& list, CLibrary& library);
    // The items of the feature. A failure propagates with "Adding feature"
    // on the context trail; the items added before it stay.
    void AddFeature(CFeature& feature);
    // Failures stay in the graphics object's last status.
    void Draw(plat::gdi::Graphics& graphics) const;
    void Clear();

    int DotsPerInch() const { return m_dotsPerInch; }
    int PriorityOffset() const { return m_priorityOffset; }
    const SBucket& Bucket(int index) const { return m_buckets[static_cast<size_t>(index)]; }
    // Items of all buckets.
    size_t AreaCount() const;
    size_t LineCount() const;
    size_t PointCount() const;
    size_t TextCount() const;
    size_t SoundingCount() const;
    bool Empty() const;
    size_t ProjectedFaceCount() const { return m_faceCache.size(); }
    // The recorded feature of an item, or null.
    CFeature* FeatureOfItem(const void* item) const;
    // The record of a feature, or null.
    const SHitRecord* FindHitRecord(const CFeature* feature) const;

    // The bucket of a priority at an offset: their sum held to 0 .. 69.
    static int BucketOf(int priority, int offset);
    // Whether point symbols and labels go along a line or into an area
    // whose pixel box has this side (the larger for lines, the smaller for
    // areas): five times the side above the dots per inch.
    static bool SideTakesSymbols(int32_t side, int dotsPerInch);
    // The half-length point of an edge (lengths on the plane of latitude
    // and longitude, longitudes shrunk by the cosine of the latitude of the
    // edge rectangle's centre); the undefined position for length 0.
    static pvc::CGeoPos EdgeAnchor(const vc::CEdge& edge);
    // The text of a label: the abbreviation of an S or I value where the
    // style has one, else the value's description; non-empty texts between
    // the style's prepend and append texts.
    static std::wstring LabelText(const CFeature& feature, const std::string& attribute,
                                  const STextLabelStyle& style);
    // The sounding text of the attribute ("hdh" with its sign turned); none
    // when the attribute is missing, null or out of range.
    static std::optional<std::wstring> SoundingLabelText(const CFeature& feature, const std::string& attribute);

    // Whether the edge runs along one of the current library's tile
    // boundaries (a cut of the data, not a line of the chart): such edges
    // of area outlines are not drawn.
    bool IsTileBoundary(const vc::CEdge& edge) const;

    // The number of recycled nodes of each kind the process keeps (areas,
    // lines, points, texts, soundings, projected faces).
    static std::vector<size_t> FreeListSizes();
    // Drawing lists alive in the process.
    static int InstanceCount();

private:
    template <class T>
    void AppendItem(TItemList<T> SBucket::*list, T* item, int bucket, int8_t SHitRecord::*kind);
    void RecordHit(const void* item, int bucket, int8_t SHitRecord::*kind);

    void AddNode(CFeature_Node& node);
    void AddText(CFeature_Text& text);
    void AddEdge(CFeature_Edge& edge);
    void AddFace(CFeature_Face& face);
    // Point symbols turned by their orientation attributes at the anchor;
    // an anchor out of view ends them.
    template <class List>
    void AddAnchoredPoints(const List& points, const pvc::CGeoPos& anchor);
    template <class List>
    void AddLabels(const List& labels, const pvc::CGeoPos& anchor, bool node);
    // The first line item's box in integer pixels, or an empty box when the
    // edge shows nothing.
    bool AddEdgeLine(const CSymbology::SSymbolRef& symbol, const vc::CEdge& edge, plat::gdi::RectL& box);
    const SProjectedFace* ProjectedFace(const CFeature_Face& face);
    float Bearing(const std::string& orientation) const;

    std::vector<SBucket> m_buckets;
    std::unordered_map<const vc::CFace*, SProjectedFace*> m_faceCache;
    TItemList<SProjectedFace> m_faceList;

    const geo::CGeoPix* m_view = nullptr;
    const CDisplaySettings* m_settings = nullptr;
    int m_dotsPerInch = 100;
    bool m_recordHits = false;

    const CPresentationLibrary* m_library = nullptr;
    const CSymbology* m_symbology = nullptr;
    int m_priorityOffset = 0;
    // The current library's tile boundary latitudes and longitudes.
    std::vector<int32_t> m_tileLatitudes;
    std::vector<int32_t> m_tileLongitudes;

    CFeature* m_feature = nullptr;
    std::unordered_map<const void*, vc::CRefPtr<CFeature>> m_itemFeatures;
    struct SRecordedFeature {
        vc::CRefPtr<CFeature> feature;
        SHitRecord record;
    };
    std::unordered_map<const CFeature*, SRecordedFeature> m_hitRecords;
};

} // namespace vpf
