#include <winx/Clipboard.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

namespace winx {

CClipboard::CClipboard(bool keep)
{
    if (!wxTheClipboard || wxTheClipboard->IsOpened() || !wxTheClipboard->Open())
        return;
    m_opened = true;
    if (!keep)
        wxTheClipboard->Clear();
}

CClipboard::~CClipboard()
{
    if (m_opened)
        wxTheClipboard->Close();
}

std::wstring CClipboard::NormaliseLineEnds(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text)
        if (c != L'\r')
            out += c;
    return out;
}

bool CClipboard::SetText(const std::wstring& text)
{
    if (!m_opened)
        return false;
    return wxTheClipboard->SetData(new wxTextDataObject(wxString(NormaliseLineEnds(text))));
}

bool CClipboard::GetText(std::wstring& text)
{
    text.clear();
    if (!m_opened || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT))
        return false;
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data))
        return false;
    text = data.GetText().ToStdWstring();
    return true;
}

bool CClipboard::GetRichText(std::string& text)
{
    const wxDataFormat format("text/rtf");
    if (!m_opened || !wxTheClipboard->IsSupported(format))
        return false;
    wxCustomDataObject data(format);
    if (!wxTheClipboard->GetData(data) || data.GetSize() == 0)
        return false;
    text.assign(static_cast<const char*>(data.GetData()), data.GetSize());
    return true;
}

} // namespace winx
