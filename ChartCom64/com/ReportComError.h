// How a COM method of the SDK turns a failure into an HRESULT with error
// information: ReportComError sets the thread's error object (source the
// ProgID registered for the class, for a class without one the same form of
// its type-library name; the interface's IID; the text) and GuardedComMethod runs a method's work
// inside the inner conversion guard and the outer guard that reports.
#pragma once

#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <env/ExceptionText.h>

#include <plat/com/Unknown.h>

#include <cstdint>
#include <optional>
#include <string>

namespace chartcom {

// The SDK's string table; nullopt when the number has no string.
std::optional<std::wstring> LoadResourceString(uint32_t id);

// Reports text under the class and interface; hr 0 reports as
// DISP_E_EXCEPTION. Returns the HRESULT reported.
plat::com::HRESULT ReportComError(const plat::com::GUID& clsid, const std::wstring& text,
                                  const plat::com::GUID& iid, plat::com::HRESULT hr);
// A message given as a string-resource number (below 65536): the string, or
// "Unknown Error" when it is missing; hr 0 becomes 0x80040000 plus the number.
plat::com::HRESULT ReportComError(const plat::com::GUID& clsid, uint32_t resourceId, const plat::com::GUID& iid,
                                  plat::com::HRESULT hr);

// A sentence saying what a failure's HRESULT means to the caller, for a
// failure that has no text of its own.
std::wstring FailureSentence(plat::com::HRESULT hr);

// Which text a guarded method reports.
enum class ComErrorText { Problem, OneLine, Full };

// The text of a failure as the method chose; empties the thread's context
// trail in every case, so the next failure starts with an empty one.
std::wstring ComErrorTextOf(const env::CExceptionBase& e, ComErrorText kind);

// Runs work (returning an HRESULT) with every foreign exception converted
// under the method's unit and line, and reports a failure with the chosen
// text and HRESULT. No exception leaves it: anything that is not of the
// program's family reports E_FAIL with what it says of itself.
template <class Work>
plat::com::HRESULT GuardedComMethod(const plat::com::GUID& clsid, const plat::com::GUID& iid,
                                    const wchar_t* sourceFile, int line, ComErrorText kind,
                                    plat::com::HRESULT chosen, Work&& work)
{
    try {
        return env::Guarded(sourceFile, line, std::forward<Work>(work));
    } catch (const env::CExceptionBase& e) {
        return ReportComError(clsid, ComErrorTextOf(e, kind), iid, chosen);
    } catch (...) {
        return ReportComError(clsid, std::wstring(L"Unknown exception"), iid, plat::com::E_FAIL);
    }
}

} // namespace chartcom
