/*
 * Turns error numbers into text and fills numbered placeholders in format strings. GetErrorText
 * asks the C library about errno values, GetLastErrorText hands it the current errno, and
 * GetMapiErrorText uses a table of its own. The FormatString functions pack their inserts into a
 * pointer array for FormatStrings, which does the substitution in a single pass.
 */
#include <winx/ErrorText.h>

#include <plat/Text.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string.h>

namespace winx {

std::wstring GetErrorText(uint32_t code)
{
    const int error = static_cast<int>(code);
    // Codes the system does not know would otherwise get an invented
    // "Unknown error" sentence; the callers expect nothing then.
    if (strerrordesc_np(error) == nullptr)
        return std::wstring();
    char buffer[256];
    // This variant of strerror_r returns the text and may leave the buffer untouched, so the
    // returned pointer has to be read and not the buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    std::wstring result = plat::text::FromUtf8(text ? text : "");
    while (!result.empty() && std::iswspace(result.back()))
        result.pop_back();
    return result;
}

std::wstring GetLastErrorText()
{
    // Reads errno as it is now: any library call between the failure and this one may already have
    // replaced it.
    const int error = errno;
    return GetErrorText(static_cast<uint32_t>(error));
}

std::wstring GetMapiErrorText(uint32_t code)
{
    // The position is the code: 0 is success, 4 is "Disk full.". The null at 7 keeps the later
    // texts at their numbers, so entries must not be removed or reordered.
    static const wchar_t* const kTexts[] = {
        L"The call succeeded and the message was sent.",
        L"The user cancelled one of the dialog boxes.",
        L"One or more unspecified errors occurred.",
        L"There was no default logon, and the user failed to log on successfully when the logon dialog box was "
        L"displayed.",
        L"Disk full.",
        L"There was insufficient memory to proceed.",
        L"Access denied.",
        nullptr,
        L"The user had too many sessions open simultaneously. No session handle was returned.",
        L"There were too many file attachments.",
        L"There were too many recipients.",
        L"The specified attachment was not found.",
        L"The specified attachment could not be opened.",
        L"The specified attachment could not be written.",
        L"A recipient did not appear in the address list.",
        L"The type of a recipient was not MAPI_TO, MAPI_CC, or MAPI_BCC.",
        L"No messages.",
        L"Invalid message.",
        L"The text in the message was too large.",
        L"Invalid session.",
        L"Type not supported.",
        L"A recipient matched more than one of the recipient descriptor structures and MAPI_DIALOG was not set.",
        L"Message in use.",
        L"Network failure.",
        L"Invalid edit fields.",
        L"One or more recipients were invalid or did not resolve to any address.",
        L"Mail unavailable.",
    };
    // Code 7 and codes from 27 up go on to the numeric text; 27 gives "Unknown MAPI error (0x1b)".
    if (code < sizeof kTexts / sizeof kTexts[0] && kTexts[code])
        return kTexts[code];
    // The longest result is 31 characters, with eight hexadecimal digits, so it fits.
    wchar_t buffer[48];
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"Unknown MAPI error (0x%x)", static_cast<unsigned>(code));
    return buffer;
}

} // namespace winx

namespace {

// Replaces %1 to %9 with inserts 0 to 8 and %A to %Z with inserts 9 to 34: "%1 of %2" with "3" and
// "8" becomes "3 of 8". A placeholder beyond count becomes "?". Inserted text is not scanned
// again, so a "%1" inside an insert stays as it is.
void FormatStrings(std::wstring& out, const std::wstring& format, const std::wstring* const* inserts, int count)
{
    std::wstring result;
    result.reserve(format.size());
    for (size_t i = 0; i < format.size(); ++i) {
        const wchar_t c = format[i];
        // A percent sign at the end or before another character is copied literally. Doubling it
        // does not escape: in "%%1" the first sign is copied and "%1" is still replaced.
        if (c == L'%' && i + 1 < format.size()) {
            const wchar_t n = format[i + 1];
            int index = -1;
            if (n >= L'1' && n <= L'9')
                index = n - L'1';
            else if (n >= L'A' && n <= L'Z')
                index = 9 + (n - L'A');
            if (index >= 0) {
                if (index < count)
                    result += *inserts[index];
                else
                    result += L'?';
                // Skips the placeholder's second character; the loop itself steps over the percent
                // sign.
                ++i;
                continue;
            }
        }
        result += c;
    }
    // Assigned last, so out may be the same string as the format or one of the inserts.
    out = std::move(result);
}

} // namespace

void FormatString1(std::wstring& out, const std::wstring& format, const std::wstring& insert1)
{
    const std::wstring* inserts[] = {&insert1};
    FormatStrings(out, format, inserts, 1);
}

void FormatString2(std::wstring& out, const std::wstring& format, const std::wstring& insert1,
                   const std::wstring& insert2)
{
    const std::wstring* inserts[] = {&insert1, &insert2};
    FormatStrings(out, format, inserts, 2);
}

void FormatString4(std::wstring& out, const std::wstring& format, const std::wstring& insert1,
                   const std::wstring& insert2, const std::wstring& insert3, const std::wstring& insert4)
{
    const std::wstring* inserts[] = {&insert1, &insert2, &insert3, &insert4};
    FormatStrings(out, format, inserts, 4);
}
