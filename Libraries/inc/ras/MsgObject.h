// A record that explains its own failure: readers of chart records set a
// message when a record is refused, and their callers show it.
#pragma once

#include <string>

#include <plat/Archive.h>

namespace ras {

class CMsgObject : public plat::mfc::CObject {
public:
    virtual std::wstring GetMessageText() const { return m_message; }
    std::wstring GetMessage() const { return GetMessageText(); }
    // The text, then one blank and the extra text when one is given.
    void SetMessage(const std::wstring& text, const std::wstring& extra = std::wstring())
    {
        m_message = extra.empty() ? text : text + L" " + extra;
    }

private:
    std::wstring m_message;
};

} // namespace ras
