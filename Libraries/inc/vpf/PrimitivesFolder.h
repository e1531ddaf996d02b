// The primitives of one VPF tile folder (or of an untiled coverage's
// folder): connected nodes as vc::CNode and edges as vc::CEdge, each built
// on first need from the folder's winged-edge tables ("CND", "EDG", with
// "EBR" as a cheap reject) and kept for the folder's life, so every feature
// that stands on a primitive shares one object. An edge is accepted only when
// its stored coordinates start and end exactly on its nodes' positions.
// Rings and faces are built from the same tables (BuildRing, AssembleFace).
// The features standing on the primitives are walked with CFeatureIterator:
// each primitive type has a slot that learns, once, which feature table rows
// stand on which primitives (id columns of the primitive table, or feature
// classes through feature or join tables, each with a thematic index or a
// hash map). A primitive whose records cannot be read is reported once and
// skipped with the features on it; the walk goes on.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <pvc/GeoRect.h>
#include <vc/Edge.h>
#include <vc/Face.h>
#include <vc/Node.h>
#include <vc/ReferenceCount.h>
#include <vpf/Feature.h>
#include <vpf/TableOwner.h>

namespace env {
class CExceptionBase;
}

namespace vpf {

class CCoverage;

// The text of a read failure: its problem, then its detail in brackets.
std::wstring DescribeReadFailure(const env::CExceptionBase& e);

class CPrimitivesFolder : public vc::CReferenceCount<CPrimitivesFolder>, public CTableOwner {
public:
    // One tile's folder of a tiled coverage (tileId from the library's tile
    // reference); the folder holds the coverage.
    CPrimitivesFolder(int32_t tileId, const std::wstring& folder, CCoverage* coverage,
                      std::shared_ptr<CCache> cache);
    // The folder of an untiled coverage: the coverage folder, tile id -1.
    CPrimitivesFolder(CCoverage* coverage, std::shared_ptr<CCache> cache);
    // A folder read on its own, without a coverage (tools, tests).
    CPrimitivesFolder(int32_t tileId, const std::wstring& folder, std::shared_ptr<CCache> cache);
    ~CPrimitivesFolder() override;

    int32_t TileId() const { return m_tileId; }
    // The coverage the folder belongs to; null for a folder read on its own.
    CCoverage* Coverage() const { return m_coverage.get(); }

    // The connected node of that id, or null (no table, column or value).
    vc::CNode* GetNode(int32_t id);
    // The edge of that id, or null. An edge not yet built whose "EBR"
    // rectangle misses the filter is not built unless force is set.
    vc::CEdge* GetEdge(int32_t id, const pvc::CGeoRect& filter, bool force);

    // Fills an empty ring with the edges of one ring of the face, walking the
    // winged-edge pointers from the start edge with the face on the right;
    // an inner ring is then reversed. A walk that cannot close, meets an
    // edge that does not bound the face or cannot be built, or runs longer
    // than the edge table has rows, leaves the ring empty.
    void BuildRing(vc::CFace& ring, int32_t faceId, int32_t startEdgeId, bool inner, const pvc::CGeoRect& filter);

    struct SFace {
        pvc::CGeoRect rect;
        vc::CRefPtr<vc::CFace> outer;
        std::vector<vc::CRefPtr<vc::CFace>> inner;
        int droppedInner = 0;   // inner ring rows whose walk failed
    };
    // The rectangle, outer ring and kept inner rings of a face; nothing for
    // face 1 (the universe face), a face outside the filter by its "FBR"
    // rectangle, or one whose outer ring cannot be walked.
    std::optional<SFace> AssembleFace(int32_t faceId, const pvc::CGeoRect& filter);

    size_t CachedNodeCount() const { return m_nodes.size(); }
    size_t CachedEdgeCount() const { return m_edges.size(); }

    // A column of the primitive table that holds, for each primitive, the id
    // of the feature of one table standing on it ("xxx.pft_id").
    struct SIdColumn {
        std::wstring table;
        int column = 0;
    };
    // One feature table and how its rows are found for a primitive.
    struct SFeatureClass {
        std::wstring table;                 // the file name as listed
        CThematicIndex* index = nullptr;    // of the primitive-id column, or null
        CTable* join = nullptr;             // ids read from its second column
        CTable* tileTable = nullptr;        // where a row's "tile_id" is read
        int tileColumn = 0;
        // Primitive id to feature ids in feature-row order, filled when no
        // index is used.
        std::unordered_map<int32_t, std::vector<int32_t>> map;
    };
    struct SPrimitiveSlot {
        bool initialised = false;
        bool hasIdColumns = false;
        CTable* table = nullptr;            // "END", "TXT", "EDG" or "FAC"
        bool tableOpened = false;
        std::vector<SIdColumn> idColumns;
        std::vector<SFeatureClass> classes;
    };
    using FeatureBatch = std::vector<vc::CRefPtr<CFeature>>;

    // The slot of a feature type (FT_Node to FT_Face), as filled so far.
    const SPrimitiveSlot& Slot(int type) const { return m_slots[static_cast<size_t>(type)]; }
    // The primitive table of a type, opened on first need; null when missing.
    CTable* PrimitiveTable(int type);
    // Fills the slot's id columns: every column whose name is longer than
    // three characters and ends in "_id".
    void FindIdColumns(int type);
    // Fills the slot's feature classes from the coverage's feature tables
    // of the type (and their join tables).
    void BuildPrimitiveToFeatureMap(int type);
    // Opens the type's table and fills the slot, once.
    void InitialiseSlot(int type);

    // Reports once, through the folder's cache, that a primitive row of the
    // table cannot be read and the features on it are skipped.
    void ReportUnreadable(const std::wstring& table, int32_t row, const env::CExceptionBase& e);

    // The builders: the features standing on one primitive row, appended to
    // the batch; nothing when the primitive misses the filter.
    void AddNodeFeatures(FeatureBatch& batch, int32_t row, const pvc::CGeoRect& filter);
    void AddTextFeatures(FeatureBatch& batch, int32_t row, const pvc::CGeoRect& filter);
    void AddEdgeFeatures(FeatureBatch& batch, int32_t row, const pvc::CGeoRect& filter);
    void AddFaceFeatures(FeatureBatch& batch, int32_t row, const pvc::CGeoRect& filter);

    // The features of one folder: type by type (node, text, edge, face, as
    // selected), primitive row by primitive row, and for one primitive class
    // by class. Features are made one primitive at a time.
    class CFeatureIterator {
    public:
        CFeatureIterator(CPrimitivesFolder* folder, const pvc::CGeoRect& filter, FeatureTypeSet types);
        ~CFeatureIterator();
        CFeatureIterator(const CFeatureIterator&) = delete;
        CFeatureIterator& operator=(const CFeatureIterator&) = delete;

        // Steps to the next feature; called before the first Current().
        bool Next();
        // The feature at the current position (held by the iterator until
        // the next step); null before the first step and after the last.
        CFeature* Current() const { return m_position < m_batch.size() ? m_batch[m_position].get() : nullptr; }

    private:
        FeatureTypeSet m_types;
        int m_type = kFeatureTypeCount;
        pvc::CGeoRect m_filter;
        vc::CRefPtr<CPrimitivesFolder> m_folder;
        int32_t m_row = 0;
        FeatureBatch m_batch;
        size_t m_position = 0;
        bool m_fresh = true;
    };

private:
    // The table owner of the feature tables: the coverage, or the folder
    // itself when it is read on its own.
    CTableOwner* FeatureOwner();
    // Makes one feature of the table and id through make, unless the id
    // names no row of an open feature table.
    template <class Make>
    void AddPrimitiveFeatures(int type, int32_t row, Make&& make);

    std::array<SPrimitiveSlot, kFeatureTypeCount> m_slots;

    CTable* Edges();
    CTable* EdgeRects();
    CTable* Opened(CTable*& table, bool& opened, const wchar_t* name);
    int32_t ReadId(CTable* table, int32_t row, const char* column);

    CTable* m_rng = nullptr;
    CTable* m_fbr = nullptr;
    bool m_rngOpened = false;
    bool m_fbrOpened = false;

    vc::CRefPtr<CCoverage> m_coverage;
    int32_t m_tileId;
    CTable* m_edg = nullptr;
    CTable* m_ebr = nullptr;
    bool m_edgOpened = false;
    bool m_ebrOpened = false;
    std::unordered_map<int32_t, vc::CRefPtr<vc::CNode>> m_nodes;
    std::unordered_map<int32_t, vc::CRefPtr<vc::CEdge>> m_edges;
};

} // namespace vpf
