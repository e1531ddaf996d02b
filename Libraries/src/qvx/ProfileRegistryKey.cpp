#include <qvx/ProfileRegistryKey.h>

#include <winx/RegistryKey.h>

namespace qvx {

CProfileRegistryKey::CProfileRegistryKey(plat::reg::Hive root, const std::wstring& keyPath)
    : m_key(winx::CreateRegistryKey(root, keyPath))
{
}

CProfileRegistryKey::~CProfileRegistryKey()
{
    // A value that cannot be written now is lost: a destructor throws
    // nothing.
    try {
        Flush();
    } catch (...) {
    }
    m_key.Close();
}

void CProfileRegistryKey::WriteValue(const std::wstring& text)
{
    if (!m_key.IsOpen())
        return;
    // A read-only key refuses the write; the value is then lost by design.
    m_key.SetString(GetValueName(), text, plat::reg::Type::Sz);
}

std::wstring CProfileRegistryKey::ReadValue()
{
    std::wstring text;
    winx::ReadRegistryText(m_key, GetValueName(), text);
    return text;
}

} // namespace qvx
