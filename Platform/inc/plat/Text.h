// Text conversion between the program's wide texts (one wchar_t per code
// point) and the encodings found outside: UTF-8 for file names and system
// calls, UTF-16LE for stored records, and the one 8-bit code page
// (Windows-1252) the system uses wherever a text is "ANSI".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat::text {

// UTF-8. Malformed input decodes to U+FFFD per bad sequence, never throws.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view utf8);

// UTF-7 (RFC 2152), through the C library's converter. The optional direct
// characters (! " # $ % & * ; < = > @ [ ] ^ _ ` { | }) are written as
// themselves, as the RFC's examples show them; everything else the
// converter writes, shifting into modified base64 where it must.
std::string ToUtf7(std::wstring_view text);

// UTF-16 little-endian bytes (surrogate pairs for code points above U+FFFF).
std::string ToUtf16LE(std::wstring_view text);
std::wstring FromUtf16LE(const void* bytes, size_t byteCount);
std::u16string ToUtf16(std::wstring_view text);
std::wstring FromUtf16(std::u16string_view text);

// The system's 8-bit code page (Windows-1252). Characters it cannot hold
// become '?'; bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D map to the same C1 controls
// Windows uses for them, so every byte round-trips.
std::string ToAnsi(std::wstring_view text);
std::wstring FromAnsi(std::string_view ansi);

// Upper and lower case of one text in the invariant sense (Unicode simple
// case mapping as the C library knows it, independent of the user's locale).
std::wstring ToUpper(std::wstring_view text);
std::wstring ToLower(std::wstring_view text);

// Replaces every occurrence of `from` in the text by `to`, left to right;
// what a replacement put in is not searched again.
void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to);

} // namespace plat::text
