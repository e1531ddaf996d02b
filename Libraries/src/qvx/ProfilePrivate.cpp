#include <qvx/ProfilePrivate.h>

#include <qvx/AppRegistry.h>

namespace qvx {

CProfilePrivate::CProfilePrivate(const std::wstring& section) : m_section(section) {}

CProfilePrivate::~CProfilePrivate()
{
    // A value still held that cannot be written now (no memory, say) is
    // lost: a destructor throws nothing. A writer that must know flushes.
    try {
        Flush();
    } catch (...) {
    }
}

void CProfilePrivate::WriteValue(const std::wstring& text)
{
    WriteApplicationProfileString(m_section, GetValueName(), text);
}

std::wstring CProfilePrivate::ReadValue()
{
    return GetApplicationProfileString(m_section, GetValueName());
}

} // namespace qvx
