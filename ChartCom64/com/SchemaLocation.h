// Where the SDK's XML answers name their schemas: the schema location of
// the root element is this host followed by "/schemas/" and the schema's
// file name. The host is a reserved example domain: no schema is published.
#pragma once

#include <string>

namespace chartcom {

inline constexpr wchar_t kSchemaHost[] = L"http://www.example.com";
// The XML Schema instance namespace of the W3C.
inline constexpr wchar_t kXmlSchemaInstance[] = L"http://www.w3.org/2001/XMLSchema-instance";

inline std::wstring SchemaLocation(const std::wstring& schemaFile)
{
    return std::wstring(kSchemaHost) + L"/schemas/" + schemaFile;
}

} // namespace chartcom
