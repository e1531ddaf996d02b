// Fonts shared between windows: a holder asks a process-wide cache for the
// font of a logical font record and gets the same font as every holder that
// asked for an equal record; the font goes with its last holder. Also the
// conversions between the record and the toolkit's fonts. User-interface
// thread only; nothing is locked.
#pragma once

#include <mfcx/FontDescription.h>

#include <wx/font.h>

#include <cstddef>
#include <cstdint>
#include <string>

class wxWindow;

namespace mfcx {

// Equal records: every field before the face name, and the face names over
// 32 characters, compared case-sensitively.
bool LogFontsEqual(const LogFont& a, const LogFont& b);
// The cache's hash of a record (32-bit arithmetic).
uint32_t LogFontHash(const LogFont& font);

// The installed family a face name stands for: its metric twin or the
// generic sans-serif, as fontconfig resolves it.
std::wstring ResolveFaceName(const std::wstring& faceName);
// The toolkit font a record describes (heights in pixels: negative for the
// character height, positive for the cell height).
wxFont MakeWxFont(const LogFont& font);
// The record of a toolkit font (character height in pixels).
LogFont LogFontFromWxFont(const wxFont& font);
// The description of a window's font; the system's GUI font when the window
// has none.
CFontDescription DescribeWindowFont(const wxWindow* window, uint32_t extra = 0);

class CXFont {
public:
    class CInternal;

    CXFont() = default;
    ~CXFont();
    CXFont(const CXFont&) = delete;
    CXFont& operator=(const CXFont&) = delete;

    // False when the holder already holds a font or the toolkit refuses it.
    bool Create(const LogFont& font);
    // False when empty.
    bool Release();

    bool IsEmpty() const { return m_internal == nullptr; }
    // The shared font, or null; equal for holders of equal records.
    const wxFont* GetFont() const;
    const void* GetHandle() const { return GetFont(); }

    // Fonts in the cache.
    static size_t CacheSize();

private:
    CInternal* m_internal = nullptr;
};

} // namespace mfcx
