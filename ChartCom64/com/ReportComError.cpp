/*
 * Turns a failure into the source, text and HRESULT that a COM client reads from the thread's
 * error object. Both ReportComError overloads settle the HRESULT first, look up the class's source
 * name and end in ReportError. ComErrorTextOf supplies the text for a caught exception, and
 * FailureSentence the text for a bare HRESULT.
 */
#include "com/ReportComError.h"

#include "com/ChartComModule.h"

#include <com/YARVTables.h>

#include <env/ContextScope.h>

#include <plat/com/ErrorInfo.h>

#include <cwchar>
#include <map>
#include <sstream>

namespace chartcom {

using namespace plat::com;

namespace {

// Longest text LoadResourceString returns, in characters; a longer one is cut without an error.
constexpr uint32_t kMaxResourceText = 1024;

// The string table of the SDK: the texts its classes report by number.
const std::map<uint32_t, std::wstring>& StringTable()
{
    static const std::map<uint32_t, std::wstring> table = {
        {100, L"ChartCom"},
    };
    return table;
}

// The source of a class's errors: its registered ProgID, or for a class
// registered by CLSID only or not at all the same form of its type-library
// name, so that every failure names the class it came from.
std::wstring ErrorSourceOf(const GUID& clsid)
{
    // A class found in neither place leaves the source empty, and the error is still reported.
    std::wstring source = CChartComModule::Instance().ProgIdOf(clsid);
    if (source.empty())
        if (const CTypeLibCoClass* coclass = yarv::kTypeLibrary.FindCoClass(clsid))
            source = std::wstring(L"ChartCom.") + coclass->name + L".3";
    return source;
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
    // Zero is S_OK, so passing it on would tell the client that the failed call had succeeded.
    const HRESULT reported = hr == 0 ? DISP_E_EXCEPTION : hr;
    return ReportError(ErrorSourceOf(clsid), text, iid, reported);
}

HRESULT ReportComError(const GUID& clsid, uint32_t resourceId, const GUID& iid, HRESULT hr)
{
    // With hr 0, id 100 reports "ChartCom" as 0x80040064; id 101 has no string, so it reports
    // "Unknown Error" as 0x80040065.
    const std::wstring text = LoadResourceString(resourceId).value_or(L"Unknown Error");
    const HRESULT reported = hr == 0 ? MakeResourceHResult(resourceId) : hr;
    return ReportError(ErrorSourceOf(clsid), text, iid, reported);
}

std::wstring FailureSentence(HRESULT hr)
{
    switch (hr) {
    case E_POINTER: return L"A pointer the call needs is null.";
    case E_INVALIDARG:
        return L"An argument is not valid: a null object, an object this server did not make or of another class, "
               L"or a value the call does not take.";
    case E_OUTOFMEMORY: return L"There is not enough memory for the call.";
    case E_NOTIMPL: return L"The call is not available on this object.";
    case E_UNEXPECTED: return L"The object is not ready for the call.";
    case E_FAIL: return L"The call failed.";
    default: break;
    }
    // Any other code gets the system's message, or its hex digits when the system has none.
    std::wstring text = SystemMessageForHResult(hr);
    if (text.empty()) {
        // "0x", eight digits and the terminator take 11 of the 16 characters.
        wchar_t code[16];
        swprintf(code, 16, L"0x%08X", static_cast<uint32_t>(hr));
        text = std::wstring(L"The call failed with the code ") + code + L".";
    }
    return text;
}

std::wstring ComErrorTextOf(const env::CExceptionBase& e, ComErrorText kind)
{
    if (kind == ComErrorText::Full) {
        CExceptionTextHolder holder;
        holder.Capture(e);
        return holder.GetText();
    }
    std::wstring text = kind == ComErrorText::Problem ? e.GetProblem() : env::FormatException(e);
    // The trail taken here is dropped; the call is made for the emptying alone.
    env::TakeContextTrail(env::ThreadContextTrail());
    return text;
}

} // namespace chartcom
