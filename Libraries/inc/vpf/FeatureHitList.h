// What the point queries of the VPF chart draw answer: the features whose
// drawn items touch a pixel, topmost first, with their buckets by item kind
// and a record of the failure that ended the query; and, library by
// library, the coverages the view's traversal visits around the pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <qvx/ProblemRecord.h>
#include <vc/ReferenceCount.h>
#include <vpf/Coverage.h>
#include <vpf/Feature.h>
#include <vpf/Library.h>

namespace vpf {

class CFeatureHitList {
public:
    struct SHit {
        vc::CRefPtr<CFeature> feature;
        int AreaDisplayPriority = -1;
        int LineDisplayPriority = -1;
        int PointDisplayPriority = -1;
        int TextDisplayPriority = -1;
        bool Visible = true;
    };
    // The failure that ended a query; empty (no problem, thread 0) until one.
    using SFailure = qvx::CProblemRecord;

    // Steps through the hits: before the first until Next.
    class CIterator {
    public:
        explicit CIterator(const CFeatureHitList& list) : m_list(list) {}
        bool Next() { return ++m_index < m_list.m_hits.size(); }
        CFeature* Feature() const { return Hit().feature.get(); }
        int AreaDisplayPriority() const { return Hit().AreaDisplayPriority; }
        int LineDisplayPriority() const { return Hit().LineDisplayPriority; }
        int PointDisplayPriority() const { return Hit().PointDisplayPriority; }
        int TextDisplayPriority() const { return Hit().TextDisplayPriority; }
        bool Visible() const { return Hit().Visible; }

    private:
        const SHit& Hit() const { return m_list.m_hits[m_index]; }
        const CFeatureHitList& m_list;
        size_t m_index = static_cast<size_t>(-1);
    };

    CFeatureHitList() = default;
    virtual ~CFeatureHitList() = default;

    void Add(CFeature* feature, int area, int line, int point, int text, bool visible);
    // Records the exception and takes over the calling thread's context trail.
    void SetFailure(const env::CExceptionBase& e);
    // No hits and no failure.
    void Clear();

    const std::vector<SHit>& Hits() const { return m_hits; }
    const SFailure& Failure() const { return m_failure; }
    bool HasFailure() const { return m_failed; }

private:
    std::vector<SHit> m_hits;
    SFailure m_failure;
    bool m_failed = false;
};

// The coverages around a pixel, library by library in order of first
// appearance, each library's coverages in order of first appearance.
struct SCoveragesAtPoint {
    struct SCoverage {
        vc::CRefPtr<CCoverage> coverage;
        std::wstring description;
    };
    struct SLibrary {
        vc::CRefPtr<CLibrary> library;
        std::vector<SCoverage> coverages;
    };
    std::vector<SLibrary> libraries;

    // Adds the coverage under its library unless that library lists it.
    void Add(CLibrary* library, CCoverage* coverage, const std::wstring& description);
    void Clear() { libraries.clear(); }
};

} // namespace vpf
