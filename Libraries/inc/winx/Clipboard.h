// The clipboard for the time of one operation: opened by the constructor
// (emptied unless asked to keep what it holds), closed by the destructor. A
// failed opening is no error: every operation then answers false. Texts use
// the platform's one text format (UTF-8) with line feeds as line ends;
// "Rich Text Format" is the format "text/rtf", read only. Window code: the
// dialog framework's window library holds it.
#pragma once

#include <plat/Archive.h>

#include <string>

namespace winx {

class CClipboard : public plat::mfc::CObject {
public:
    explicit CClipboard(bool keep = false);
    ~CClipboard() override;
    CClipboard(const CClipboard&) = delete;
    CClipboard& operator=(const CClipboard&) = delete;

    bool IsOpen() const { return m_opened; }
    // Carriage returns are dropped: "a\r\nb" and "a\nb" both place "a\nb".
    bool SetText(const std::wstring& text);
    bool GetText(std::wstring& text);
    bool GetRichText(std::string& text);

    // The text as placed: line feeds only.
    static std::wstring NormaliseLineEnds(const std::wstring& text);

private:
    bool m_opened = false;
};

} // namespace winx
