// The description from which the dialog framework's controls derive a
// variant of a window's font (a big bold caption, an underlined link): the
// font's logical record, changed one property at a time.
#pragma once

#include <cstdint>
#include <string>

namespace mfcx {

// The logical font record (the stored 92-byte form: height, width,
// escapement, orientation, weight, italic, underline, strike-out, character
// set, precisions, quality, pitch and family, 32-character face name).
struct LogFont {
    int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
    uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0, outPrecision = 0, clipPrecision = 0, quality = 0,
            pitchAndFamily = 0;
    std::wstring faceName; // at most 31 characters
};

class CFontDescription {
public:
    // From a window's font; none gives the default description.
    explicit CFontDescription(const LogFont* font = nullptr, uint32_t extra = 0);

    static LogFont DefaultDescription();

    void SetHeight(int32_t height) { m_font.height = height; }
    void SetBold(bool bold) { m_font.weight = bold ? 700 : 400; }
    void SetUnderline(uint8_t underline) { m_font.underline = underline; }
    void SetQuality(uint8_t quality) { m_font.quality = quality; }
    void SetPitchAndFamily(uint8_t pitchAndFamily) { m_font.pitchAndFamily = pitchAndFamily; }

    const LogFont& GetLogFont() const { return m_font; }
    uint32_t GetExtra() const { return m_extra; }

private:
    LogFont m_font;
    uint32_t m_extra;
};

// A font description: the logical font record and a colour index (the
// extra value).
using CLogFont = CFontDescription;

} // namespace mfcx
