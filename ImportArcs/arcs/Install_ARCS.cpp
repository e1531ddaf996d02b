#include "arcs/Install_ARCS.h"

#include <pvcui/DateTimeFormatter.h>
#include <ras/StubFileChartData.h>

std::wstring FormatLatestNotice(const ras::CStubFileChartData& stub, const pvcui::CDateTimeFormatter& formatter)
{
    std::wstring text;
    if (stub.m_latestNotice.year != 0)
        text = stub.m_latestNotice.ToText();
    if (!text.empty() && !stub.m_latestCorrectionDate.IsNull()) {
        std::wstring date;
        text += L" (" + pvcui::FormatDateTime(stub.m_latestCorrectionDate, date, formatter) + L")";
    }
    return text;
}
