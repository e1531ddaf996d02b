// The progress monitor of a COM job (CDownloader): turns the job's messages
// for the on-screen log (destination 0) into OnMessage events and its
// progress displays into OnProgress events of the Manager's sinks, reports a
// failure as one OnMessage with the problem text and goes on without asking,
// and carries the client's stop request into the work: at the next message
// or progress display after Stop it asks for a cancel, which the work meets
// at its next cancellable step. Texts for the run log and the technical log
// alone raise no event. Lives on the job's worker thread only.
#pragma once

#include <qvx/ProgressMonitor.h>

#include <plat/com/Unknown.h>

#include <string>
#include <vector>

namespace importenc {

class CDownloader;

class CProgressMonitor_Com : public qvx::CProgressMonitor {
public:
    // The sinks are the worker thread's, which holds their references.
    CProgressMonitor_Com(CDownloader& job, std::vector<plat::com::IDispatch*> sinks);
    ~CProgressMonitor_Com() override;

    void OnLog(CDestinationSet destinations, const std::wstring& text) override;
    void EnableCancel(bool enabled) override;
    // Fires OnMessage with the problem text; the batch goes on.
    bool AskCancelRemaining(bool more, const env::CExceptionBase& e, const env::CContextTrail& trail) override;
    bool AskContinueAfterCancel() override;
    void ShowProgress(int percent, int overallPercent, const std::wstring& action) override;

    // The job's continue flag.
    virtual bool ShouldContinue() const;

    // To every sink in order; what a sink answers is ignored. A text that
    // cannot be made a BSTR throws plat::com::CComError(E_OUTOFMEMORY).
    void FireOnMessage(const std::wstring& text);
    void FireOnProgress(int progress, int overall, const std::wstring& text);

    // "There was a problem...", the problem and the detail, then the context
    // of the trail the failure's handling took ("Context: << None >>" for
    // none), each part ending in a line break.
    static std::wstring FormatProblemText(const env::CExceptionBase& e, const env::CContextTrail& trail);

private:
    void Fire(plat::com::DISPID dispid, std::vector<plat::com::VARIANT>& reversedArguments);

    std::vector<plat::com::IDispatch*> m_sinks;
    CDownloader& m_job;
};

} // namespace importenc
