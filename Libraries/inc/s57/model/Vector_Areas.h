// The faces of an S-57 area feature: hole-free closed rings, each a list of
// runs along existing edges, built from the feature's edge pointers. Full
// construction assembles the rings, splits them where they cross
// themselves, gives the holes to their perimeters and cuts every polygon
// into hole-free pieces; simple construction walks the edges once; a
// catalyst record replays an earlier full construction. Points that lie on
// none of the feature's edges (cut points) go on one added-points edge of
// their own, shared by all faces of the area.
#pragma once

#include <s57/model/AreaEdgeKey.h>
#include <s57/model/CellCatalyst.h>

#include <env/Exception.h>
#include <plat/Archive.h>
#include <vc/Edge.h>
#include <vc/Face.h>
#include <vc/Polygon.h>
#include <vc/ReferenceCount.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qvx { class CLogger; }

namespace s57 {

// The edge tolerance spoilt a ring: the cell builder builds again with a
// smaller tolerance. Area building logs what went wrong before throwing, so
// the exception carries no text of its own.
class CExceptionToleranceTooLarge : public env::CExceptionBase {
public:
    CExceptionToleranceTooLarge() = default;
    CExceptionToleranceTooLarge(const CExceptionToleranceTooLarge&) = default;
    std::wstring GetProblem() const override
    {
        return L"Cell splitting tolerance too large (this exception should always be caught)";
    }
    std::wstring GetDetail() const override { return GetProblem(); }
    std::wstring GetSourceFile() const override { return L"Cell_Load"; }
    int GetSourceLine() const override { return 1863; }
};

// One hole-free face.
class CVector_Edge;

// Archived as "CVector_Area" (class schema 1, object schema byte 1): count,
// a reserved 0, the bounds, then the entries as (edge reference, first,
// count). Reading adds no references: the stored counts hold them.
class CVector_Area : public plat::mfc::CObject, public vc::CFace {
    PLAT_DECLARE_SERIAL(CVector_Area)
public:
    CVector_Area() = default;
    // With the bounding rectangle its runs will give (see RunsBoundingRect).
    explicit CVector_Area(const pvc::CGeoRect& bounds) : vc::CFace(bounds) {}
    void Serialize(plat::mfc::CArchive& ar) override;
    // Flag 4 the bounds (with 0x80 the reference count); flag 8 each entry
    // with its direction (with 4 its first and last position) and the
    // positions it walks, at most DumpItemLimit of each, then "...".
    void Dump(std::wostream& out, int indent, uint32_t flags) const;
};

// Edge identifier to edge, for replaying catalyst records.
using EdgeByIdMap = std::unordered_map<uint32_t, vc::CEdge*>;

// What every construction is given besides the edges.
struct SAreaBuildSettings {
    bool retry = false;         // a smaller edge tolerance can still be tried
    int32_t lonSpacing = 0;     // cutting grid, 1e-7 degree
    int32_t latSpacing = 0;
    qvx::CLogger* logger = nullptr;
    std::wstring description;   // names the feature in every message
    const vc::CPolygon::CancelFlag* cancel = nullptr;
};

// The threads that build the areas of one cell at once, the cell builder's
// own included (1: one area after the other, on the builder's thread; 0,
// the default: the hardware's, at most 8). The cell is the same whatever
// the count.
void SetAreaBuildThreads(unsigned threads);

// Archived as "CVector_Areas" (class schema 1, object schema byte 1): count,
// the faces as references, the bounds.
class CVector_Areas : public plat::mfc::CObject, public vc::CReferenceCount<CVector_Areas> {
    PLAT_DECLARE_SERIAL(CVector_Areas)
public:
    // Empty (no faces).
    CVector_Areas() = default;
    // From the catalyst record when one is given, else by simple
    // construction; full construction when that made no face.
    CVector_Areas(const std::vector<vc::CEdge*>& edges, const std::vector<uint8_t>& flags, const EdgeByIdMap& edgeMap,
                  const std::shared_ptr<const SVector_AreasCatalyst>& record, const SAreaBuildSettings& settings);
    // Full construction.
    CVector_Areas(const std::vector<vc::CEdge*>& edges, const std::vector<uint8_t>& flags,
                  const SAreaBuildSettings& settings);
    // Full construction that leaves the edges' reference counts alone, so it
    // may run on a thread that does not own them: the faces are kept as runs
    // with their bounding rectangles until AttachFaces makes them, on the
    // owning thread. Until then the object holds nothing but its own
    // added-points edge and may be deleted on any thread.
    struct SDeferFaces {};
    CVector_Areas(const std::vector<vc::CEdge*>& edges, const std::vector<uint8_t>& flags,
                  const SAreaBuildSettings& settings, SDeferFaces);
    // Makes the faces a deferred construction kept, in their order, and the
    // bounds; the result is that of the plain full construction.
    void AttachFaces();
    ~CVector_Areas() override;
    CVector_Areas(const CVector_Areas&) = delete;
    CVector_Areas& operator=(const CVector_Areas&) = delete;
    void Serialize(plat::mfc::CArchive& ar) override;

    const std::vector<CVector_Area*>& Faces() const { return m_faces; }
    const pvc::CGeoRect& Bounds() const { return m_bounds; }
    // Flag 8: "Face <i>" and the face's dump one level deeper, for at most
    // DumpItemLimit faces, then "...".
    void Dump(std::wostream& out, int indent, uint32_t flags) const;
    // The edge that holds the points made by cutting, or null.
    const vc::CEdge* AddedPointsEdge() const;

    // One face of whole edges in which every shared node occurs once.
    bool IsSimple() const;
    // Empty when simple.
    std::shared_ptr<SVector_AreasCatalyst> GetCatalystArea(const EdgeIdMap& ids) const;
    std::shared_ptr<SVector_AreasCatalyst> MakeCatalystArea(const EdgeIdMap& ids) const;
    // Of a deferred construction before AttachFaces (on any thread): what
    // GetCatalystArea gives once the faces are made.
    std::shared_ptr<SVector_AreasCatalyst> GetPendingCatalystArea(const EdgeIdMap& ids) const;

    class CFaceIterator {
    public:
        explicit CFaceIterator(const CVector_Areas& areas)
            : m_areas(&areas), m_count(static_cast<int>(areas.m_faces.size()))
        {
        }
        bool Next() { return ++m_index < m_count; }
        CVector_Area* Get() const { return m_areas->m_faces[static_cast<size_t>(m_index)]; }

    private:
        const CVector_Areas* m_areas;
        int m_index = -1;
        int m_count;
    };

private:
    struct STagTarget {
        vc::CEdge* edge = nullptr;
        int position = 0;
    };
    using TagMap = std::unordered_map<int32_t, STagTarget>;
    // What each ring vertex tag stands for: the tags are numbered from 2 up
    // as they are made, so a table by number holds them.
    class CTagTable {
    public:
        void Reserve(size_t count) { m_targets.reserve(count); }
        // The next tag, standing for the target.
        int32_t Add(const STagTarget& target)
        {
            m_targets.push_back(target);
            return static_cast<int32_t>(m_targets.size()) + 1;
        }
        // Null when no tag has the number.
        const STagTarget* Find(int32_t tag) const
        {
            return tag >= 2 && static_cast<size_t>(tag) - 2 < m_targets.size() ? &m_targets[static_cast<size_t>(tag) - 2]
                                                                                 : nullptr;
        }

    private:
        std::vector<STagTarget> m_targets;
    };
    struct SRun {
        vc::CEdge* edge;
        int first;
        int count;
    };

    static void CheckInputs(const std::vector<vc::CEdge*>& edges, const std::vector<uint8_t>& flags, int line);
    void BuildSimple(const std::vector<vc::CEdge*>& edges, const std::vector<uint8_t>& flags,
                     const SAreaBuildSettings& settings);
    void BuildFromCatalyst(const SVector_AreasCatalyst& record, const EdgeByIdMap& edgeMap,
                           const SAreaBuildSettings& settings);
    void BuildFromEdges(const std::vector<vc::CEdge*>& edges, const std::vector<uint8_t>& flags,
                        const SAreaBuildSettings& settings);
    void MakeFace(const vc::CPolygon& polygon, const std::vector<int32_t>& vertices, const CTagTable& tags,
                  TagMap& cutPoints);
    // Appends a point to the added-points edge (made at the first) and
    // returns its position on it.
    int AddPoint(const pvc::CGeoPos& pos);
    void FinishAddedEdge();
    void AddFace(const std::vector<SRun>& runs);
    void SetBounds();
    using FaceRuns = std::vector<const std::vector<vc::CFace::CEdgeRun>*>;
    static bool IsSimple(const FaceRuns& faces);
    static std::shared_ptr<SVector_AreasCatalyst> MakeCatalystArea(const FaceRuns& faces, const EdgeIdMap& ids);
    FaceRuns PendingFaceRuns() const;

    std::vector<CVector_Area*> m_faces; // each holds one reference
    pvc::CGeoRect m_bounds;
    vc::CRefPtr<CVector_Edge> m_added;
    std::vector<pvc::CGeoPos> m_addedPoints; // node first, then interior points
    bool m_deferFaces = false;
    struct SPendingFace {
        std::vector<vc::CFace::CEdgeRun> runs;
        pvc::CGeoRect bounds; // set once the construction is done
    };
    std::vector<SPendingFace> m_pendingFaces; // deferred faces, until AttachFaces
};

} // namespace s57
