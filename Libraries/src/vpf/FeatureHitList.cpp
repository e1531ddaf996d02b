/*
 * Gathers the features found by a search with their four display priorities, keeps the details of
 * one failure beside them, and groups coverages under the library they belong to.
 */
#include <vpf/FeatureHitList.h>

#include <unistd.h>

namespace vpf {

void CFeatureHitList::Add(CFeature* feature, int area, int line, int point, int text, bool visible)
{
    SHit hit;
    hit.feature = vc::CRefPtr<CFeature>(feature);
    hit.AreaDisplayPriority = area;
    hit.LineDisplayPriority = line;
    hit.PointDisplayPriority = point;
    hit.TextDisplayPriority = text;
    hit.Visible = visible;
    m_hits.push_back(std::move(hit));
}

void CFeatureHitList::SetFailure(const env::CExceptionBase& e)
{
    // Hits already added stay in the list. The thread id and the context trail are those of the
    // calling thread, so call this on the thread that caught the exception.
    m_failed = true;
    m_failure.problem = e.GetProblem();
    m_failure.detail = e.GetDetail();
    m_failure.sourceFile = e.GetSourceFile();
    m_failure.line = e.GetSourceLine();
    m_failure.threadId = static_cast<uint32_t>(::gettid());
    m_failure.trail = env::TakeContextTrail(env::ThreadContextTrail());
}

void CFeatureHitList::Clear()
{
    m_hits.clear();
    m_failure = {};
    m_failed = false;
}

void SCoveragesAtPoint::Add(CLibrary* library, CCoverage* coverage, const std::wstring& description)
{
    for (SLibrary& entry : libraries) {
        if (entry.library.get() != library)
            continue;
        // Sameness is judged by pointer. A coverage added again keeps its first description.
        for (const SCoverage& held : entry.coverages)
            if (held.coverage.get() == coverage)
                return;
        entry.coverages.push_back({vc::CRefPtr<CCoverage>(coverage), description});
        return;
    }
    libraries.push_back({vc::CRefPtr<CLibrary>(library), {{vc::CRefPtr<CCoverage>(coverage), description}}});
}

} // namespace vpf
