/*
 * Opens or creates registry keys and reads string values from them. The create functions ask for
 * full access first and settle for a read-only key, so a returned key is not proof that writing
 * will work. Failure is reported by a default-constructed key, not an exception; ReadRegistryText
 * tests IsOpen before it queries.
 */
#include <winx/RegistryKey.h>

#include <plat/Text.h>

#include <vector>

namespace winx {

using plat::reg::Access;
using plat::reg::CKey;
using plat::reg::Error;
using plat::reg::Type;

CKey CreateRegistryKey(plat::reg::Hive root, std::wstring_view path)
{
    CKey key;
    if (CKey::Create(root, path, Access::All, key) == Error::Success)
        return key;
    // Reached when creating with full access fails; an existing key may still be readable.
    if (CKey::Open(root, path, Access::Read, key) == Error::Success)
        return key;
    return CKey();
}

CKey CreateRegistryKey(const CKey& parent, std::wstring_view path)
{
    CKey key;
    if (parent.CreateSubKey(path, Access::All, key) == Error::Success)
        return key;
    if (parent.OpenSubKey(path, Access::Read, key) == Error::Success)
        return key;
    return CKey();
}

CKey OpenRegistryKey(plat::reg::Hive root, std::wstring_view path)
{
    CKey key;
    if (CKey::Open(root, path, Access::Read, key) == Error::Success)
        return key;
    return CKey();
}

CKey OpenRegistryKey(const CKey& parent, std::wstring_view path)
{
    CKey key;
    if (parent.OpenSubKey(path, Access::Read, key) == Error::Success)
        return key;
    return CKey();
}

bool ReadRegistryText(const CKey& key, std::wstring_view valueName, std::wstring& text)
{
    // Cleared first, so text is empty whenever the function returns false.
    text.clear();
    if (!key.IsOpen())
        return false;
    Type type = Type::None;
    std::vector<uint8_t> data;
    if (key.QueryValue(valueName, type, data) != Error::Success)
        return false;
    // A stored empty string still has its two-byte terminator and gives true with empty text.
    if ((type != Type::Sz && type != Type::ExpandSz) || data.size() < 2)
        return false;
    // An odd last byte belongs to no character and is dropped.
    std::wstring stored = plat::text::FromUtf16LE(data.data(), data.size() & ~size_t{1});
    // Cuts at the first terminator: "a", NUL, "b" yields "a".
    const size_t zero = stored.find(L'\0');
    if (zero != std::wstring::npos)
        stored.resize(zero);
    text = std::move(stored);
    return true;
}

} // namespace winx
