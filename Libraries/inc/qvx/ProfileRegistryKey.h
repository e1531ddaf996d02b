// Settings kept as REG_SZ values of one registry key, given as a hive and a
// key path. The key is created where the process may, else opened for
// reading; a key that cannot be had makes the store empty and its writes
// vanish, without an error. Also reads other software's keys.
#pragma once

#include <qvx/ProfileRegistry.h>

#include <plat/Registry.h>

#include <string>

namespace qvx {

class CProfileRegistryKey : public CProfileRegistry {
public:
    CProfileRegistryKey(plat::reg::Hive root, const std::wstring& keyPath);
    // A value being written reaches the registry, then the key is closed.
    ~CProfileRegistryKey() override;

    void WriteValue(const std::wstring& text) override;
    std::wstring ReadValue() override;

    bool HasKey() const { return m_key.IsOpen(); }

private:
    plat::reg::CKey m_key;
};

} // namespace qvx
