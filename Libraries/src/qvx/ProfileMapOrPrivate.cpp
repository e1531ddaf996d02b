#include <qvx/ProfileMapOrPrivate.h>

namespace qvx {

CProfileMapOrPrivate::CProfileMapOrPrivate(const std::shared_ptr<CMapOfSections>& sections,
                                           const std::wstring& section)
    : CProfilePrivate(section)
{
    if (!sections)
        return;
    std::shared_ptr<CMapOfEntries>& entries = (*sections)[section];
    if (!entries)
        entries = std::make_shared<CMapOfEntries>();
    m_entries = entries;
}

CProfileMapOrPrivate::~CProfileMapOrPrivate()
{
    // Flushed here, while the map's WriteValue is still this object's; a
    // value that cannot be stored is lost, as in the base's destructor.
    try {
        Flush();
    } catch (...) {
    }
}

void CProfileMapOrPrivate::WriteValue(const std::wstring& text)
{
    if (!m_entries) {
        CProfilePrivate::WriteValue(text);
        return;
    }
    (*m_entries)[GetValueName()] = text;
}

std::wstring CProfileMapOrPrivate::ReadValue()
{
    if (!m_entries)
        return CProfilePrivate::ReadValue();
    const auto found = m_entries->find(GetValueName());
    return found == m_entries->end() ? std::wstring() : found->second;
}

} // namespace qvx
