#include <qvx/TryParseLong.h>

#include <xml/Dom.h>

namespace qvx {

int32_t TryParseLong(const wchar_t* text, int base, ParseLongStatus& status)
{
    if (!text) {
        status = ParseLongStatus::NoText;
        return 0;
    }
    int32_t value = 0;
    status = static_cast<ParseLongStatus>(xml::ParseIntegerTextStatus(text, base, value));
    return value;
}

} // namespace qvx
