/*
 * Keeps the first problem text of a failing open, answers both questions with no, and turns the
 * kept text into a COM error.
 */
#include "com/ProgressMonitorErrors.h"

namespace chartcom {

void CProgressMonitorErrors::LogProblem(const env::CExceptionBase& e, const env::CContextTrail&)
{
    // Later problems are dropped, so the text names the first failure.
    if (m_hasProblem)
        return;
    m_firstProblem = e.GetProblem();
    m_hasProblem = true;
}

bool CProgressMonitorErrors::AskCancelRemaining(bool, const env::CExceptionBase&, const env::CContextTrail&)
{
    return false;
}

bool CProgressMonitorErrors::AskContinueAfterCancel()
{
    return false;
}

} // namespace chartcom

#include "com/ReportComError.h"

namespace chartcom {

plat::com::HRESULT ReportOpenFailure(CProgressMonitorErrors& monitor, const env::CExceptionBase& e,
                                     const plat::com::GUID& clsid, const plat::com::GUID& iid,
                                     const std::wstring& unknownText)
{
    // This comes before HasProblem, since it can supply the problem; one logged earlier during the
    // open still wins.
    monitor.HandleException(e, false);
    if (monitor.HasProblem())
        return ReportComError(clsid, monitor.FirstProblem(), iid, plat::com::E_FAIL);
    return ReportComError(clsid, unknownText, plat::com::IID_NULL, 0);
}

} // namespace chartcom
