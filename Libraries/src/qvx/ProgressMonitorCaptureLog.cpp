#include <qvx/ProgressMonitorCaptureLog.h>

namespace qvx {

void CProgressMonitorCaptureLog::OnLog(CDestinationSet destinations, const std::wstring& text)
{
    if (m_captured && destinations.Has(0))
        m_captured->push_back(text);
}

} // namespace qvx
