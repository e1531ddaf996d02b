// One section of the running application's own per-user profile
// (HKEY_CURRENT_USER\Software\<maker>\<profile name>\<section>): where the
// user's own settings live. Every read fetches the current text, every
// flush writes through at once.
#pragma once

#include <qvx/ProfileRegistry.h>

#include <string>

namespace qvx {

class CProfilePrivate : public CProfileRegistry {
public:
    explicit CProfilePrivate(const std::wstring& section);
    ~CProfilePrivate() override;

    void WriteValue(const std::wstring& text) override;
    std::wstring ReadValue() override;

    const std::wstring& GetSection() const { return m_section; }

private:
    std::wstring m_section;
};

} // namespace qvx
