// The progress monitor a store-opening COM member builds on its stack: it
// shows nothing, asks nothing and logs nothing, and keeps the problem text
// of the first failure handed to it, which the member turns into the
// description of its COM error. A cancel is not a problem: the flag stays
// false and the member reports its own unknown-error text.
#pragma once

#include <qvx/ProgressMonitor.h>

#include <string>

namespace chartcom {

class CProgressMonitorErrors : public qvx::CProgressMonitor {
public:
    CProgressMonitorErrors() = default;
    ~CProgressMonitorErrors() override = default;

    void LogProblem(const env::CExceptionBase& e, const env::CContextTrail& trail) override;
    bool AskCancelRemaining(bool more, const env::CExceptionBase& e, const env::CContextTrail& trail) override;
    bool AskContinueAfterCancel() override;

    bool HasProblem() const { return m_hasProblem; }
    const std::wstring& FirstProblem() const { return m_firstProblem; }

private:
    std::wstring m_firstProblem;
    bool m_hasProblem = false;
};

} // namespace chartcom

#include <plat/com/Unknown.h>

namespace chartcom {

// How a store-opening member reports the failure that ended its open: the
// exception goes to the monitor (not asking); when the monitor kept a
// problem, its text under the class and interface with E_FAIL, otherwise
// the member's own unknown-error text without an interface, as
// DISP_E_EXCEPTION.
plat::com::HRESULT ReportOpenFailure(CProgressMonitorErrors& monitor, const env::CExceptionBase& e,
                                     const plat::com::GUID& clsid, const plat::com::GUID& iid,
                                     const std::wstring& unknownText);

} // namespace chartcom
