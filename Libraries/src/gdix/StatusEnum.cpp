/*
 * Turns GDI+ status codes into readable text and failed ones into exceptions. CheckStatus is meant
 * to wrap a call's result: it returns quietly on success and otherwise throws with the text from
 * GetStatusText.
 */
#include <gdix/StatusEnum.h>

#include <env/Exception.h>
#include <winx/ErrorText.h>

#include <exception>

namespace gdix {

namespace {

const wchar_t* const kStatusEnumSource = L"StatusEnum.cpp";
constexpr int CheckLine = 64;

} // namespace

std::wstring GetStatusText(plat::gdi::Status status)
{
    switch (static_cast<int>(status)) {
    case 0: return L"Successful";
    case 1: return L"Generic error (error other than the known errors)";
    case 2: return L"Invalid parameter";
    case 3: return L"Out of memory/generic construction error";
    case 4: return L"Object busy";
    case 5: return L"Insufficient Buffer";
    case 6: return L"Method not implemented";
    // The system error is looked up now, not when the status arose, so the text should be fetched
    // before other system calls can change it.
    case 7: return L"Win32 Error. Last win32 error: " + winx::GetLastErrorText();
    case 8: return L"Object in wrong state";
    case 9: return L"Operation aborted";
    case 10: return L"File not found";
    case 11: return L"Numeric overflow";
    case 12: return L"Access denied to file";
    case 13: return L"Unknown image format";
    case 14: return L"Font family cannot be found. Either the font family name is incorrect or the font family is not installed";
    case 15: return L"Found style is not available for the specified font family";
    case 16: return L"Not a true type font";
    case 17: return L"Unsupported GDI+ version";
    case 18: return L"GDI+ not initialised";
    case 19: return L"Property not found";
    case 20: return L"Property not supported";
    default: return L"Unknown error";
    }
}

void CheckStatus(plat::gdi::Status status)
{
    // While another exception is unwinding the stack, a second one leaving a destructor would end
    // the program, so the failure is dropped without notice in that case.
    if (status == plat::gdi::Status::Ok || std::uncaught_exceptions() > 0)
        return;
    throw env::CExceptionUser(L"GDI+ Error", GetStatusText(status), kStatusEnumSource, CheckLine);
}

} // namespace gdix
