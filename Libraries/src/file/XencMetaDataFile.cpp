#include <file/XencMetaDataFile.h>

#include <file/Utf.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/File.h>
#include <plat/MfcException.h>
#include <plat/Text.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <vector>

namespace {

const wchar_t* const kXencMetaDataFileSource = L"XencMetaDataFile.cpp";

std::wstring FormatInt(int32_t value)
{
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"%d", value);
    return buffer;
}

std::string ReadAll(plat::fs::CFile& file)
{
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const size_t n = file.Read(buffer, sizeof buffer);
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    return bytes;
}

std::wstring SanitiseValue(const std::wstring& value)
{
    std::wstring out;
    out.reserve(value.size());
    for (wchar_t c : value) {
        if (c == L'\r' || c == L'\n')
            out.push_back(L' ');
        else if (c != L'<')
            out.push_back(c);
    }
    return out;
}

[[noreturn]] void ThrowFileError(const plat::fs::CFileError& e, const std::wstring& path, int line)
{
    plat::mfc::CFileException fe(plat::mfc::CFileException::ErrnoToCause(e.Error()), e.Error(), path);
    if (e.IsSharingViolation())
        fe.m_cause = plat::mfc::CFileException::sharingViolation;
    throw env::CExceptionMFC_File(&fe, kXencMetaDataFileSource, line);
}

} // namespace

std::wstring CXencMetaData::NormaliseTag(const wchar_t* tag)
{
    std::wstring t = tag ? tag : L"";
    auto trim = [](wchar_t c) { return c == L'<' || c == L'>' || c == L' '; };
    while (!t.empty() && trim(t.back()))
        t.pop_back();
    size_t start = 0;
    while (start < t.size() && trim(t[start]))
        ++start;
    return plat::text::ToLower(t.substr(start));
}

std::wstring CXencMetaData::GetValue(const wchar_t* szTag, const std::wstring& sDefault) const
{
    env::CContextScope scope(L"Reading meta data",
                             env::FormatNamedValue(L"_fn.AsString()", _fn.AsString()) + L" " +
                                 env::FormatNamedValue(L"CString(szTag)", szTag ? szTag : L"") + L" " +
                                 env::FormatNamedValue(L"sDefault", sDefault),
                             kXencMetaDataFileSource, 46);
    const std::wstring tag = NormaliseTag(szTag);
    if (tag.empty() || !_fn.Exists())
        return sDefault;
    std::string bytes;
    try {
        plat::fs::CFile file(plat::text::ToUtf8(_fn.AsString()), plat::fs::Access::Read, plat::fs::Share::DenyNone);
        bytes = ReadAll(file);
    } catch (const plat::fs::CFileError&) {
        return sDefault;
    }
    const std::wstring open = L"<" + tag + L">";
    const std::wstring close = L"</" + tag + L">";
    for (const std::wstring& line : SplitAnsiLines(bytes)) {
        const size_t p = line.find(open);
        if (p == std::wstring::npos)
            continue;
        const size_t start = p + open.size();
        const size_t q = line.find(close);
        if (q == std::wstring::npos)
            return line.substr(start);
        if (q < start)
            return L"";
        return line.substr(start, q - start);
    }
    return sDefault;
}

int32_t CXencMetaData::GetInt(const wchar_t* tag, int32_t defaultValue) const
{
    const std::wstring text = GetValue(tag, FormatInt(defaultValue));
    if (text.empty())
        return defaultValue;
    size_t i = 0;
    while (i < text.size() && text[i] == L'0') {
        if (i + 1 < text.size() && (text[i + 1] == L'x' || text[i + 1] == L'X'))
            break;
        ++i;
    }
    if (i == text.size())
        return 0;
    const std::wstring rest = text.substr(i);
    errno = 0;
    wchar_t* end = nullptr;
    const long long v = std::wcstoll(rest.c_str(), &end, 10);
    if (end == rest.c_str() || *end != L'\0')
        return defaultValue;
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

bool CXencMetaData::ShouldShowSchemaWarning(int32_t currentVersion, const std::function<bool()>& showSetting) const
{
    // A store written before version numbers were kept is version 2, the
    // same reading as the stores' own GetVersionNumber.
    const int32_t version = GetInt(L"VersionNumber", 2);
    if (version > currentVersion)
        return true;
    if (version == currentVersion)
        return false;
    const int32_t shared = GetInt(L"Shared", -1);
    return showSetting() || (shared != 0 && shared != -1);
}

void CXencMetaData::SetValue(const wchar_t* szTag, const std::wstring& sMetaData) const
{
    env::CContextScope scope(L"Writing Meta Data",
                             env::FormatNamedValue(L"_fn.AsString()", _fn.AsString()) + L" " +
                                 env::FormatNamedValue(L"CString(szTag)", szTag ? szTag : L"") + L" " +
                                 env::FormatNamedValue(L"sMetaData", sMetaData),
                             kXencMetaDataFileSource, 93);
    const std::wstring tag = NormaliseTag(szTag);
    if (tag.empty())
        return;
    const std::wstring value = SanitiseValue(sMetaData);
    const std::wstring open = L"<" + tag + L">";
    const std::wstring close = L"</" + tag + L">";
    const std::string path = plat::text::ToUtf8(_fn.AsString());

    std::string bytes;
    try {
        // Denying writers while reading keeps out a second writer; the file
        // is then replaced as a whole once this open is closed again.
        plat::fs::CFile file(path, plat::fs::Access::ReadWrite, plat::fs::Share::DenyWrite,
                             plat::fs::Disposition::OpenAlways);
        bytes = ReadAll(file);
    } catch (const plat::fs::CFileError& e) {
        ThrowFileError(e, _fn.AsString(), 107);
    }

    std::vector<std::wstring> before, inside, after;
    bool inBlock = false, afterBlock = false, found = false, sawBlock = false;
    for (std::wstring line : SplitAnsiLines(bytes)) {
        if (line.find(L"<metadata>") != std::wstring::npos) {
            inBlock = true;
            afterBlock = false;
            sawBlock = true;
            continue;
        }
        if (line.find(L"</metadata>") != std::wstring::npos) {
            afterBlock = true;
            continue;
        }
        const size_t p = line.find(open);
        if (p != std::wstring::npos) {
            const size_t q = line.find(close);
            if (q != std::wstring::npos)
                line = line.substr(0, p) + open + value + line.substr(q);
            else
                line = line.substr(0, p) + open + value + close;
            found = true;
        }
        if (afterBlock)
            after.push_back(line);
        else if (inBlock)
            inside.push_back(line);
        else
            before.push_back(line);
    }
    if (!found)
        inside.push_back(open + value + close);
    if (!sawBlock) {
        inside.insert(inside.begin(), before.begin(), before.end());
        before.clear();
    }
    if (!afterBlock) {
        inside.insert(inside.end(), after.begin(), after.end());
        after.clear();
    }

    std::string out;
    auto put = [&out](const std::wstring& line) {
        out += plat::text::ToAnsi(line);
        out += "\r\n";
    };
    for (const auto& l : before)
        put(l);
    put(L"<metadata>");
    for (const auto& l : inside)
        put(l);
    put(L"</metadata>");
    for (const auto& l : after)
        put(l);
    try {
        plat::fs::ReplaceFileContent(path, out.data(), out.size());
    } catch (const plat::fs::CFileError& e) {
        ThrowFileError(e, _fn.AsString(), 107);
    }
}

void CXencMetaData::SetInt(const wchar_t* tag, int32_t value) const
{
    SetValue(tag, FormatInt(value));
}
