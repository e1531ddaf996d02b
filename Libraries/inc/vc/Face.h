// A topology face: a closed boundary made of runs along edges, with a
// bounding rectangle computed on first use as the union of the boundary
// positions. A run takes |count| positions of its edge from a start index,
// forwards (count >= 0) or backwards, stepping cyclically past the end node
// to the start node; the boundary closes from its last position back to the
// first. Builders differ in whether a node shared by two runs appears once
// or twice; every operation takes the runs as they are and no iterator
// skips a repeated position. Point location, face overlap and crossings
// with edges serve route checking; S-57 areas and VPF faces derive from it.
#pragma once

#include <vc/Edge.h>
#include <vc/ReferenceCount.h>

#include <pvc/GeoPos.h>
#include <pvc/GeoRect.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace vc {

class CFace : public CReferenceCount<CFace> {
public:
    struct CEdgeRun {
        CEdge* edge = nullptr;
        uint16_t start = 0;
        int16_t count = 0;

        bool Forwards() const { return count >= 0; }
        int AbsCount() const { return count < 0 ? -int{count} : int{count}; }
        // Index of the run's last position on its edge.
        int LastIndex() const;
    };
    using SEdgeUse = CEdgeRun;

    // Steps through the runs whose edge rectangle meets a rectangle.
    class CEdgeIterator {
    public:
        CEdgeIterator(const CFace& face, bool forwards, const pvc::CGeoRect& rect);
        bool NextIntersecting();
        // The current run; valid after a successful NextIntersecting.
        const CEdgeRun& Run() const { return *m_run; }

    private:
        friend class CFace;
        bool Step();

        bool m_forwards;
        bool m_beforeFirst = true;
        const CFace* m_face;
        pvc::CGeoRect m_rect;
        const CEdgeRun* m_run = nullptr;
    };

    class CHoldingEdgeIterator : public CEdgeIterator {
    public:
        CHoldingEdgeIterator(CFace& face, bool forwards, const pvc::CGeoRect& rect)
            : CEdgeIterator(face, forwards, rect), m_hold(&face)
        {
        }

    private:
        CRefPtr<CFace> m_hold;
    };

    // Walks the boundary positions; a run whose edge rectangle misses the
    // restriction rectangle is replaced by its chord (first and last
    // positions, or its single one).
    class CPositionIterator {
    public:
        CPositionIterator(const CFace& face, bool forwards, const pvc::CGeoRect& rect);
        bool Next();
        pvc::CGeoPos Position() const { return m_edgeIterator.Position(); }
        // Sum of the absolute run counts: an upper bound of the positions.
        int PositionCount();

    private:
        bool m_forwards;
        bool m_lastPending = false;
        CEdgeIterator m_runs;
        CEdge::CPositionIterator m_edgeIterator;
        int32_t m_positionCount = 0;
    };

    CFace() = default;
    explicit CFace(const pvc::CGeoRect& rect) : m_rect(rect) {}
    ~CFace() override;

    // Appends a run and takes a reference on its edge.
    void AddRun(CEdge& edge, uint16_t start, int16_t count);
    // Appends the runs (every one with an edge) and takes a reference on
    // each run's edge.
    void AddRuns(std::vector<CEdgeRun>&& runs);
    const std::vector<CEdgeRun>& Runs() const { return m_runs; }

    const pvc::CGeoRect& BoundingRect() const;
    // The rectangle BoundingRect gives for these runs, found without a face:
    // it only reads the edges.
    static pvc::CGeoRect RunsBoundingRect(const std::vector<CEdgeRun>& runs);

    // 0 outside, 1 on the boundary, 2 inside.
    static int Locate(const CFace& face, const pvc::CGeoPos& pos);
    int ClassifyPosition(const pvc::CGeoPos& pos) const { return Locate(*this, pos); }
    int Classify(const pvc::CGeoPos& pos) const { return Locate(*this, pos); }
    bool Contains(const pvc::CGeoPos& pos) const { return Locate(*this, pos) >= 1; }
    bool ContainsOrTouches(const pvc::CGeoPos& pos) const { return Contains(pos); }
    bool ContainsPosition(const CNode& node) const { return Contains(node.Position()); }

    static bool Intersects(const CFace& a, const CFace& b);
    bool Intersects(const CFace& other) const { return Intersects(*this, other); }
    // The rectangles meet and a position of the edge lies in or on the face,
    // or the edge crosses the boundary.
    bool IntersectsEdge(const CEdge& edge) const;

    // Clears points and appends the meeting points of the boundary with the edge.
    static void IntersectionPoints(const CFace& face, std::vector<pvc::CGeoPos>& points, const CEdge& edge);
    static void EdgeCrossings(const CFace& face, std::vector<pvc::CGeoPos>& points, const CEdge& edge)
    {
        IntersectionPoints(face, points, edge);
    }
    // Both current runs lie on one edge, go the same way, have two
    // positions or more and share a position index.
    static bool RunsOverlap(const CEdgeIterator& a, const CEdgeIterator& b);

    virtual std::wostream& Dump(std::wostream& out, int indent) const;

protected:
    // For faces loaded from an archive: the run is taken as stored, without
    // a reference (the stored counts already hold it; the destructor
    // releases it), and so is the rectangle (empty: computed on first use).
    void AddRunAsStored(CEdge* edge, uint16_t start, int16_t count) { m_runs.push_back(CEdgeRun{edge, start, count}); }
    void SetStoredBoundingRect(const pvc::CGeoRect& rect) { m_rect = rect; }

private:
    std::vector<CEdgeRun> m_runs;
    mutable pvc::CGeoRect m_rect;
};

inline bool FacesIntersect(const CFace& a, const CFace& b) { return CFace::Intersects(a, b); }

} // namespace vc
