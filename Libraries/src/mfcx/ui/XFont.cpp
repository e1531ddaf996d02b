/*
 * Shares wxFont objects between holders that ask for the same LogFont, and converts between
 * LogFont and wxFont. Create looks the description up in one cache kept for the whole program, and
 * on a miss MakeWxFont builds the font with a face name that fontconfig picked. A count in the
 * cached entry follows its holders, and the Release that brings it to zero removes and deletes the
 * entry. The other direction reads a wxFont, such as a window's, back into a LogFont.
 */
#include <mfcx/XFont.h>

#include <plat/Text.h>

#include <fontconfig/fontconfig.h>
#include <wx/settings.h>
#include <wx/window.h>

#include <cmath>
#include <new>
#include <unordered_map>

namespace mfcx {

namespace {

// Names that agree in their first 32 characters count as the same face; shorter and empty names
// pass through whole.
std::wstring FaceKey(const std::wstring& face)
{
    return face.substr(0, 32);
}

struct SLogFontHash {
    size_t operator()(const LogFont& f) const { return LogFontHash(f); }
};
struct SLogFontEqual {
    bool operator()(const LogFont& a, const LogFont& b) const { return LogFontsEqual(a, b); }
};

} // namespace

class CXFont::CInternal {
public:
    explicit CInternal(const wxFont& font) : m_font(font) {}
    wxFont m_font;
    // Starts at 1 for the CXFont whose Create made the entry; later cache hits add to it.
    int m_count = 1;
};

namespace {

using FontCache = std::unordered_map<LogFont, CXFont::CInternal*, SLogFontHash, SLogFontEqual>;

FontCache& Cache()
{
    static FontCache cache(17);
    return cache;
}

} // namespace

bool LogFontsEqual(const LogFont& a, const LogFont& b)
{
    return a.height == b.height && a.width == b.width && a.escapement == b.escapement &&
           a.orientation == b.orientation && a.weight == b.weight && a.italic == b.italic &&
           a.underline == b.underline && a.strikeOut == b.strikeOut && a.charSet == b.charSet &&
           a.outPrecision == b.outPrecision && a.clipPrecision == b.clipPrecision && a.quality == b.quality &&
           a.pitchAndFamily == b.pitchAndFamily && FaceKey(a.faceName) == FaceKey(b.faceName);
}

// Uses only fields that LogFontsEqual compares, so equal fonts get equal hashes, as the cache
// needs. Fonts that differ in face name or width alone collide, and the equality test tells them
// apart. Overflow wraps, the type being unsigned.
uint32_t LogFontHash(const LogFont& f)
{
    uint32_t h = f.pitchAndFamily;
    h = h * 16 + f.charSet;
    h = h * 16 + f.underline;
    h = h * 16 + f.italic;
    h = h * 64 + uint32_t(f.weight) + uint32_t(f.orientation);
    h = h * 64 + uint32_t(f.height);
    return h;
}

// Returns the family fontconfig would really use for the name, or the name unchanged when it
// cannot be parsed or matched. An empty name asks for sans-serif.
std::wstring ResolveFaceName(const std::wstring& faceName)
{
    const std::string name = plat::text::ToUtf8(faceName.empty() ? std::wstring(L"sans-serif") : faceName);
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (!pattern)
        return faceName;
    // Both substitutions must run before FcFontMatch, which expects a pattern completed with the
    // configuration's rules and the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::wstring family = faceName;
    FcChar8* value = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch && value)
        family = plat::text::FromUtf8(reinterpret_cast<const char*>(value));
    // The string in value belongs to match, so it had to be converted before this.
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return family;
}

// A negative height is a character height and is taken as it is: -16 gives 16 pixels. A cell
// height of 20 gives 20 * 4 / 5 = 16, a height of 1 is held at 1, and 0 gives 13.
wxFont MakeWxFont(const LogFont& f)
{
    // A cell height holds the internal leading as well, about a fifth.
    const int pixels = f.height < 0 ? -f.height : (f.height > 0 ? std::max(1, f.height * 4 / 5) : 13);
    wxFontFamily family = wxFONTFAMILY_DEFAULT;
    switch (f.pitchAndFamily & 0xF0) {
    case 0x10: family = wxFONTFAMILY_ROMAN; break;
    case 0x20: family = wxFONTFAMILY_SWISS; break;
    case 0x30: family = wxFONTFAMILY_MODERN; break;
    case 0x40: family = wxFONTFAMILY_SCRIPT; break;
    case 0x50: family = wxFONTFAMILY_DECORATIVE; break;
    default: break;
    }
    wxFontInfo info(wxSize(0, pixels));
    info.Family(family)
        .FaceName(wxString(ResolveFaceName(f.faceName)))
        .Italic(f.italic != 0)
        .Underlined(f.underline != 0)
        .Strikethrough(f.strikeOut != 0);
    if (f.weight > 0)
        info.Weight(std::clamp(f.weight, 1, 1000));
    return wxFont(info);
}

LogFont LogFontFromWxFont(const wxFont& font)
{
    LogFont f;
    if (!font.IsOk())
        return CFontDescription::DefaultDescription();
    const wxSize px = font.GetPixelSize();
    // Written negative, so that MakeWxFont reads back the same pixels. Without a pixel size,
    // points are converted at 96 to the inch: 9 points give 12, stored as -12.
    f.height = px.y > 0 ? -px.y : -int(std::lround(font.GetFractionalPointSize() * 96.0 / 72.0));
    f.weight = font.GetNumericWeight();
    f.italic = font.GetStyle() != wxFONTSTYLE_NORMAL ? 1 : 0;
    f.underline = font.GetUnderlined() ? 1 : 0;
    f.strikeOut = font.GetStrikethrough() ? 1 : 0;
    f.charSet = 1; // the default character set
    switch (font.GetFamily()) {
    case wxFONTFAMILY_ROMAN: f.pitchAndFamily = 0x10; break;
    case wxFONTFAMILY_SWISS: f.pitchAndFamily = 0x20; break;
    case wxFONTFAMILY_MODERN:
    case wxFONTFAMILY_TELETYPE: f.pitchAndFamily = 0x30; break;
    case wxFONTFAMILY_SCRIPT: f.pitchAndFamily = 0x40; break;
    case wxFONTFAMILY_DECORATIVE: f.pitchAndFamily = 0x50; break;
    default: break;
    }
    f.faceName = font.GetFaceName().ToStdWstring().substr(0, 31);
    return f;
}

CFontDescription DescribeWindowFont(const wxWindow* window, uint32_t extra)
{
    wxFont font = window ? window->GetFont() : wxNullFont;
    if (!font.IsOk())
        font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const LogFont f = LogFontFromWxFont(font);
    return CFontDescription(&f, extra);
}

// ---------------------------------------------------------------------------

CXFont::~CXFont()
{
    Release();
}

// Refuses while a font is held, which then stays as it was; call Release first.
bool CXFont::Create(const LogFont& font)
{
    if (m_internal)
        return false;
    FontCache& cache = Cache();
    const auto it = cache.find(font);
    if (it != cache.end()) {
        ++it->second->m_count;
        m_internal = it->second;
        return true;
    }
    const wxFont made = MakeWxFont(font);
    if (!made.IsOk())
        return false;
    auto* internal = new (std::nothrow) CInternal(made);
    if (!internal)
        return false;
    cache.emplace(font, internal);
    m_internal = internal;
    return true;
}

bool CXFont::Release()
{
    if (!m_internal)
        return false;
    CInternal* internal = m_internal;
    m_internal = nullptr;
    if (--internal->m_count == 0) {
        // The entry does not keep its LogFont, so it is found by pointer, in a walk over the
        // cache.
        FontCache& cache = Cache();
        for (auto it = cache.begin(); it != cache.end(); ++it)
            if (it->second == internal) {
                cache.erase(it);
                break;
            }
        delete internal;
    }
    return true;
}

// The pointer holds as long as some CXFont still shares the entry.
const wxFont* CXFont::GetFont() const
{
    return m_internal ? &m_internal->m_font : nullptr;
}

size_t CXFont::CacheSize()
{
    return Cache().size();
}

} // namespace mfcx
