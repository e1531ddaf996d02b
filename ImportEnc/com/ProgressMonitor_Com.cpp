/*
 * Each event takes one path: the text and numbers are packed into VARIANTs, last parameter first,
 * and Fire passes that one array to the sinks in turn and clears it afterwards. Logging and
 * progress display both end by polling the job's continue flag, so a stop takes effect only when
 * the work next reports something. The monitor keeps plain pointers to the sinks and a reference
 * to the job without counting references, so both must outlive it.
 */
#include "com/ProgressMonitor_Com.h"

#include "com/Downloader.h"

#include <env/ContextScope.h>
#include <env/ExceptionText.h>

#include <plat/com/Variant.h>

#include <sstream>

namespace importenc {

namespace {

const wchar_t* const kProgressMonitorComUnit = L"ProgressMonitor_Com.cpp";

// A BSTR argument; the variant owns the text.
plat::com::VARIANT TextArgument(const std::wstring& text)
{
    plat::com::VARIANT value;
    value.vt = plat::com::VT_BSTR;
    value.bstrVal = plat::com::ToBstr(text);
    // A null BSTR reads as an empty text in COM, so a failed allocation is thrown here rather than
    // sent as a blank message.
    if (!value.bstrVal)
        throw plat::com::CComError(plat::com::E_OUTOFMEMORY);
    return value;
}

plat::com::VARIANT IntegerArgument(int number)
{
    plat::com::VARIANT value;
    value.vt = plat::com::VT_I4;
    value.lVal = number;
    return value;
}

} // namespace

CProgressMonitor_Com::CProgressMonitor_Com(CDownloader& job, std::vector<plat::com::IDispatch*> sinks)
    : m_sinks(std::move(sinks)), m_job(job)
{
}

CProgressMonitor_Com::~CProgressMonitor_Com() = default;

void CProgressMonitor_Com::OnLog(CDestinationSet destinations, const std::wstring& text)
{
    if (destinations.Has(0))
        FireOnMessage(text);
    // Polled for texts of every destination, also those that raise no event, so a stop is noticed
    // while the work writes only to its logs.
    if (!ShouldContinue())
        RequestCancel();
}

void CProgressMonitor_Com::EnableCancel(bool)
{
}

bool CProgressMonitor_Com::AskCancelRemaining(bool, const env::CExceptionBase& e, const env::CContextTrail& trail)
{
    FireOnMessage(FormatProblemText(e, trail));
    return true;
}

bool CProgressMonitor_Com::AskContinueAfterCancel()
{
    return false;
}

void CProgressMonitor_Com::ShowProgress(int percent, int overallPercent, const std::wstring& action)
{
    FireOnProgress(percent, overallPercent, action);
    if (!ShouldContinue())
        RequestCancel();
}

bool CProgressMonitor_Com::ShouldContinue() const
{
    return m_job.ShouldContinue();
}

void CProgressMonitor_Com::FireOnMessage(const std::wstring& text)
{
    std::vector<plat::com::VARIANT> arguments{TextArgument(text)};
    Fire(kDispidOnMessage, arguments);
}

void CProgressMonitor_Com::FireOnProgress(int progress, int overall, const std::wstring& text)
{
    const env::CContextScope context(L"OnProgress event", L"", kProgressMonitorComUnit, 106);
    // Reversed, as dispatch calls take them.
    std::vector<plat::com::VARIANT> arguments{TextArgument(text), IntegerArgument(overall), IntegerArgument(progress)};
    // For progress 40 and overall 10 the array holds the text, 10, 40: the sink's first parameter
    // is the last element.
    Fire(kDispidOnProgress, arguments);
}

void CProgressMonitor_Com::Fire(plat::com::DISPID dispid, std::vector<plat::com::VARIANT>& reversedArguments)
{
    // Clears the arguments on every way out, an exception included, and only after the last sink
    // has been called, since all sinks share the array.
    struct SFreed {
        std::vector<plat::com::VARIANT>& arguments;
        ~SFreed()
        {
            for (plat::com::VARIANT& argument : arguments)
                plat::com::VariantClear(&argument);
        }
    } freed{reversedArguments};
    plat::com::DISPPARAMS params;
    params.rgvarg = reversedArguments.data();
    params.cArgs = static_cast<uint32_t>(reversedArguments.size());
    for (plat::com::IDispatch* sink : m_sinks) {
        // A fresh result for each sink, cleared before the next call, so that nothing a sink
        // returns is leaked.
        plat::com::VARIANT result;
        // A sink that fails or has gone leaves the others to be called.
        sink->Invoke(dispid, plat::com::IID_NULL, plat::com::LOCALE_USER_DEFAULT, plat::com::DISPATCH_METHOD, &params,
                     &result, nullptr, nullptr);
        plat::com::VariantClear(&result);
    }
}

std::wstring CProgressMonitor_Com::FormatProblemText(const env::CExceptionBase& e, const env::CContextTrail& trail)
{
    std::wostringstream text;
    FormatExceptionText(text, e);
    text << L'\n';
    env::FormatExceptionContext(text, trail);
    text << L'\n';
    return text.str();
}

} // namespace importenc
