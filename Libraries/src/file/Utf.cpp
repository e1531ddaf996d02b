#include <file/Utf.h>

#include <file/FileMapping.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

namespace {

constexpr const wchar_t* kUtfSource = L"Utf.cpp";
constexpr int kLineStringFromFile = 263;

// The code units after a two-byte mark; a last odd byte is ignored.
std::wstring Utf16AfterMark(const uint8_t* bytes, size_t size)
{
    const size_t units = size / 2 - 1;
    return plat::text::FromUtf16LE(bytes + 2, units * 2);
}

} // namespace

std::wstring Utf8ToString(const void* data, size_t length)
{
    if (data == nullptr)
        return {};
    const auto* bytes = static_cast<const char*>(data);
    if (length == 0)
        length = std::strlen(bytes);
    return plat::text::FromUtf8(std::string_view(bytes, length));
}

bool LooksLikeUtf8(const void* data, size_t size)
{
    if (data == nullptr)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t pending = 0, faults = 0, complete = 0;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = bytes[i];
        if (pending > 0) {
            if (b >= 0x80 && b <= 0xBF) {
                if (--pending == 0)
                    ++complete;
            } else {
                // A broken sequence; this byte is not looked at again.
                ++faults;
                pending = 0;
            }
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF)
            pending = 1;
        else if (b >= 0xE0 && b <= 0xEF)
            pending = 2;
        else if (b >= 0xF0 && b <= 0xF7)
            pending = 3;
        else if (b >= 0xF8 && b <= 0xFB)
            pending = 4;
        else if (b == 0xFC || b == 0xFD)
            pending = 5;
        else if (b >= 0x80 && b <= 0xBF)
            ++faults;
    }
    if (pending > 0)
        ++faults;
    return complete > 10 * faults;
}

std::wstring StringFromBytes(const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return Utf16AfterMark(bytes, size);
    if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        std::vector<uint8_t> swapped(bytes, bytes + size);
        for (size_t i = 0; i + 1 < size; i += 2)
            std::swap(swapped[i], swapped[i + 1]);
        return Utf16AfterMark(swapped.data(), size);
    }
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return size == 3 ? std::wstring() : Utf8ToString(bytes + 3, size - 3);
    if (LooksLikeUtf8(bytes, size))
        return Utf8ToString(bytes, size);
    return plat::text::FromAnsi(std::string_view(reinterpret_cast<const char*>(bytes), size));
}

std::wstring StringFromFile(std::wstring fileName)
{
    env::CContextScope scope(L"StringFromFile", env::FormatNamedValue(L"fn", fileName), kUtfSource,
                             kLineStringFromFile);
    // An empty file cannot be mapped, but it is a perfectly good empty text.
    std::error_code ec;
    const std::filesystem::path path(plat::text::ToUtf8(fileName));
    if (std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == 0 && !ec)
        return {};
    const file::CFileMapping mapping(fileName, false, 0, false);
    return StringFromBytes(mapping.GetView(), static_cast<size_t>(mapping.GetSize()));
}

std::vector<std::wstring> SplitAnsiLines(const std::string& bytes)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(plat::text::FromAnsi(line));
        start = end + 1;
    }
    return lines;
}
