// Base of every settings store whose values have names (registry keys, the
// application profile, shared in-memory sections): it remembers the name
// of the current value, which SelectEntry sets.
#pragma once

#include <qvx/ProfileString.h>

#include <string>

namespace qvx {

class CProfileRegistry : public CProfileString {
public:
    CProfileRegistry() = default;
    const std::wstring& GetValueName() const { return m_valueName; }

protected:
    void SetEntryName(const std::wstring& name) override { m_valueName = name; }

private:
    std::wstring m_valueName;
};

} // namespace qvx
