// The primitives of one VPF tile folder (or of an untiled coverage's
// folder): connected nodes as vc::CNode and edges as vc::CEdge, each built
// on first need from the folder's winged-edge tables ("CND", "EDG", with
// "EBR" as a cheap reject) and kept for the folder's life, so every feature
// that stands on a primitive shares one object. An edge is accepted only when
// its stored coordinates start and end exactly on its nodes' positions.
// Rings and faces are built from the same tables (BuildRing, AssembleFace).
#pragma once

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
#include <vpf/TableOwner.h>

namespace vpf {

class CCoverage;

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

private:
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
