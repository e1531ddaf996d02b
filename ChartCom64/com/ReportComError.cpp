#include "com/ReportComError.h"

#include "com/ChartComModule.h"

#include <env/ContextScope.h>

#include <plat/com/ErrorInfo.h>

#include <map>
#include <sstream>

namespace chartcom {

using namespace plat::com;

namespace {

constexpr uint32_t kMaxResourceText = 1024;

// The string table of the SDK: the texts its classes report by number.
const std::map<uint32_t, std::wstring>& StringTable()
{
    static const std::map<uint32_t, std::wstring> table = {
        {100, L"ChartCom"},
    };
    return table;
}

} // namespace

std::optional<std::wstring> LoadResourceString(uint32_t id)
{
    const auto& table = StringTable();
    const auto found = table.find(id);
    if (found == table.end())
        return std::nullopt;
    return found->second.substr(0, kMaxResourceText);
}

HRESULT ReportComError(const GUID& clsid, const std::wstring& text, const GUID& iid, HRESULT hr)
{
    const HRESULT reported = hr == 0 ? DISP_E_EXCEPTION : hr;
    return ReportError(CChartComModule::Instance().ProgIdOf(clsid), text, iid, reported);
}

HRESULT ReportComError(const GUID& clsid, uint32_t resourceId, const GUID& iid, HRESULT hr)
{
    const std::wstring text = LoadResourceString(resourceId).value_or(L"Unknown Error");
    const HRESULT reported = hr == 0 ? MakeResourceHResult(resourceId) : hr;
    return ReportError(CChartComModule::Instance().ProgIdOf(clsid), text, iid, reported);
}

std::wstring ComErrorTextOf(const env::CExceptionBase& e, ComErrorText kind)
{
    if (kind == ComErrorText::Full) {
        CExceptionTextHolder holder;
        holder.Capture(e);
        return holder.GetText();
    }
    std::wstring text = kind == ComErrorText::Problem ? e.GetProblem() : env::FormatException(e);
    env::TakeContextTrail(env::ThreadContextTrail());
    return text;
}

} // namespace chartcom
