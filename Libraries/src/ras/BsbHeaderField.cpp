/*
 * Takes one sub-field from the first header record with the given keyword; the members keep their
 * initial values if either is absent.
 */
#include <ras/BsbHeaderField.h>

#include <ras/BsbRecordReader.h>

namespace ras {

CBsbHeaderField::CBsbHeaderField(const void* header, size_t length, const std::wstring& keyword, const std::wstring& field)
{
    CBsbRecordReader reader(header, length, keyword, keyword.size());
    if (!reader.FindNext())
        return;
    std::wstring value;
    if (reader.FindField(value, field)) {
        m_found = true;
        m_text = std::move(value);
    }
}

} // namespace ras
