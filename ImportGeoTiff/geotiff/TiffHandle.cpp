/*
 * Carries libtiff's errors from its C callbacks to C++ exceptions and manages open images on top
 * of that. Each converter pushes a state onto a linked stack whose top is g_currentTiffConverter;
 * the callbacks write to the top state, and ThrowPendingError reads and clears it once libtiff has
 * returned. Converters must therefore be destroyed in the reverse order of their creation.
 * CTiffHandle works without a converter too, but then reports only its own two errors.
 */
#include "geotiff/TiffHandle.h"

#include <env/ContextScope.h>
#include <file/FileName.h>
#include <plat/Text.h>

#include <tiffio.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace geotiff {

// One converter's entry in the stack, with the libtiff handlers it must put back.
struct CLibTiffErrorConverter::SState {
    TIFFErrorHandler previousError = nullptr;
    TIFFErrorHandler previousWarning = nullptr;
    std::wstring lastMessage;
    bool errorSeen = false;
    bool throwing = true;
    // The converter that was current before this one.
    SState* outer = nullptr;
};

namespace {

const wchar_t* const kTiffHandleSource = L"TiffHandle.cpp";
const wchar_t* const kTiffConverterSource = L"LibTiffErrorConverter.cpp";
constexpr int kTiffOpenScopeLine = 26;
constexpr int kTiffMissingLine = 35;
constexpr int kTiffOpenFailedLine = 42;
constexpr int kTiffReportedLine = 69;

// The innermost live converter, null when there is none. It is one pointer for the whole process,
// not one per thread, like the libtiff handlers it serves.
CLibTiffErrorConverter::SState* g_currentTiffConverter = nullptr;

void IgnoreTiffWarning(const char*, const char*, va_list) {}

// A read that "got" a count of bytes beyond any file (a negative count
// printed unsigned) comes from a strip or tile whose size or offset in the
// file's directory is invalid: said so after libtiff's text.
std::string TiffInvalidSizeNote(const std::string& message)
{
    const size_t got = message.find("got ");
    if (got == std::string::npos)
        return {};
    const char* digits = message.c_str() + got + 4;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it, so an older value would look like a
    // failure here.
    errno = 0;
    const unsigned long long count = std::strtoull(digits, &end, 10);
    // "got 18446744073709551615 bytes" (-1 printed unsigned) passes and gets the note; "got 512
    // bytes" does not, nor does a number too large for 64 bits.
    if (end == digits || errno != 0 || std::strncmp(end, " bytes", 6) != 0 || count <= uint64_t(INT64_MAX))
        return {};
    // The tile wording needs "tile" without "strip"; a message with both words or neither gets the
    // strip wording.
    const bool tile = message.find("tile") != std::string::npos && message.find("strip") == std::string::npos;
    return tile ? "; the tile's size or offset in the file's directory is invalid"
                : "; the strip's size or offset in the file's directory is invalid";
}

// "In module <module>, " then the message, at most 255 characters of it.
std::wstring TiffMessageText(const char* module, const char* format, va_list arguments)
{
    std::wstring text;
    if (module && *module)
        text = L"In module " + plat::text::FromUtf8(module) + L", ";
    char buffer[256];
    // Longer messages are cut to fit, and the note is sought in the cut text. The argument list is
    // used up here and cannot be formatted a second time.
    std::vsnprintf(buffer, sizeof buffer, format ? format : "", arguments);
    return text + plat::text::FromUtf8(buffer) + plat::text::FromUtf8(TiffInvalidSizeNote(buffer));
}

} // namespace

CLibTiffErrorConverter::CLibTiffErrorConverter(int mode) : m_state(new SState)
{
    m_state->previousWarning = TIFFSetWarningHandler(&IgnoreTiffWarning);
    m_state->throwing = mode != 1;
    m_state->outer = g_currentTiffConverter;
    // The state becomes current before the error handler is installed, so the handler finds this
    // converter and not the outer one.
    g_currentTiffConverter = m_state;
    m_state->previousError = TIFFSetErrorHandler(m_state->throwing ? &ThrowingErrorHandler : &RecordingErrorHandler);
}

CLibTiffErrorConverter::~CLibTiffErrorConverter()
{
    // The outer state becomes current again before this one is deleted, so no callback can reach
    // freed memory. An error still pending is dropped, not thrown.
    g_currentTiffConverter = m_state->outer;
    TIFFSetErrorHandler(m_state->previousError);
    TIFFSetWarningHandler(m_state->previousWarning);
    delete m_state;
}

bool CLibTiffErrorConverter::ErrorSeen() const
{
    return m_state->errorSeen;
}

const std::wstring& CLibTiffErrorConverter::LastMessage() const
{
    return m_state->lastMessage;
}

void CLibTiffErrorConverter::ThrowPendingError()
{
    SState* state = g_currentTiffConverter;
    if (!state || !state->throwing || !state->errorSeen)
        return;
    // Copied before the state is cleared. Clearing lets the same converter record and throw a
    // later error.
    const std::wstring message = state->lastMessage;
    state->errorSeen = false;
    state->lastMessage.clear();
    throw CExceptionTiff(L"There was a problem reading a TIFF file", message, kTiffConverterSource, kTiffReportedLine);
}

void CLibTiffErrorConverter::ThrowingErrorHandler(const char* module, const char* format, va_list arguments)
{
    // Only the first error counts: it is the cause, later ones follow it.
    SState* state = g_currentTiffConverter;
    if (state && !state->errorSeen) {
        state->lastMessage = TiffMessageText(module, format, arguments);
        state->errorSeen = true;
    }
}

void CLibTiffErrorConverter::RecordingErrorHandler(const char* module, const char* format, va_list arguments)
{
    // Unlike the throwing handler this keeps the latest message, and the flag stays set for the
    // converter's lifetime because ThrowPendingError skips this mode.
    if (SState* state = g_currentTiffConverter) {
        state->lastMessage = TiffMessageText(module, format, arguments);
        state->errorSeen = true;
    }
}

CTiffHandle::CTiffHandle(const std::wstring& path, bool mode)
{
    Open(path, mode);
}

CTiffHandle::~CTiffHandle()
{
    Close();
}

void CTiffHandle::Open(const std::wstring& path, bool mode)
{
    env::CContextScope scope(L"Opening TIFF file " + path, L"", kTiffHandleSource, kTiffOpenScopeLine);
    // The old image goes first, so a failed Open leaves the handle empty rather than on the
    // previous file.
    Close();
    if (!file::CFileName(path).Exists())
        throw CExceptionTiff(L"File did not exist", L"CFileName::IsFile returned false", kTiffHandleSource,
                             kTiffMissingLine);
    m_tiff = TIFFOpen(plat::text::ToUtf8(path).c_str(), mode ? "r" : "ru");
    // libtiff can report an error and still return an image. The throw below may leave the
    // constructor, whose object then gets no destructor call, so the image must be closed here.
    if (m_tiff && g_currentTiffConverter && g_currentTiffConverter->throwing && g_currentTiffConverter->errorSeen)
        Close();
    // Comes before the null check so that libtiff's own reason is preferred to the general
    // message.
    CLibTiffErrorConverter::ThrowPendingError();
    if (!m_tiff)
        throw CExceptionTiff(L"Failed to open geotiff file", L"TIFFOpen returned null", kTiffHandleSource,
                             kTiffOpenFailedLine);
}

void CTiffHandle::Close()
{
    if (m_tiff) {
        TIFFClose(m_tiff);
        // Makes a second Close, such as the destructor's after an explicit one, do nothing.
        m_tiff = nullptr;
    }
}

} // namespace geotiff
