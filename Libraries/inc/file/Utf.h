// Whole text files whose encoding is not known in advance: UTF-16 with a
// byte-order mark (either byte order), UTF-8 with or without a mark, and
// files in the system's 8-bit code page (Windows-1252). The encoding is
// decided from the bytes and the content comes back as one wide text. The
// SDK's feature pages read the text files they show this way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// The decoded content of the file. A file that cannot be opened or mapped
// throws env::CExceptionUser "Unable to open file" inside the context
// "StringFromFile" naming the file; an empty file is an empty text.
std::wstring StringFromFile(std::wstring fileName);

// The decoded content of a block of bytes; the first rule that applies:
// nothing: empty text; FF FE: UTF-16 little-endian after the mark; FE FF:
// UTF-16 big-endian after the mark (a last odd byte is ignored); EF BB BF:
// UTF-8 after the mark; bytes that look like UTF-8 (LooksLikeUtf8): UTF-8;
// else the 8-bit code page. Decoding never fails: malformed sequences
// become U+FFFD.
std::wstring StringFromBytes(const void* data, size_t size);

// UTF-8 to wide text; a length of 0 means up to the first zero byte.
std::wstring Utf8ToString(const void* data, size_t length);

// True when the well-formed multi-byte sequences outnumber ten times the
// broken ones (a sequence still open at the end counts as broken). Text
// without any multi-byte sequence never looks like UTF-8.
bool LooksLikeUtf8(const void* data, size_t size);

// The lines of a text in the system's 8-bit code page as text mode reads
// them: split at LF, a CR before the LF dropped; no line after a final LF.
std::vector<std::wstring> SplitAnsiLines(const std::string& bytes);

namespace file {

// The encoding of a text file as told from its first bytes.
enum class TextFileFormat : int32_t {
    Ansi = 0,              // no byte-order mark, not plausibly UTF-8: the 8-bit code page
    Utf8Bom = 1,           // UTF-8 after the mark EF BB BF
    Utf8 = 2,              // UTF-8 without a mark, found plausible by LooksLikeUtf8
    Utf16BigEndian = 3,    // UTF-16 after the mark FE FF
    Utf16LittleEndian = 4, // UTF-16 after the mark FF FE
};

// Reads the file's first bytes: a byte-order mark gives its format;
// otherwise up to 2048 further bytes are read and LooksLikeUtf8 of every
// byte read that is not part of a mark gives Utf8 or Ansi. A file that
// cannot be opened throws env::CExceptionUser "File not opened correctly"
// with the system's error text; a read error raises the stream's failure.
TextFileFormat DetectTextFileFormat(const std::wstring& path);

// Opens the stream (closing it first when open) on the file so that it
// decodes the file's format (DetectTextFileFormat), positioned after any
// byte-order mark, and raising its failure on read errors (bad state).
// Characters outside the Basic Multilingual Plane come as one character
// each; malformed sequences become U+FFFD. "File not opened correctly" as
// above; "Expected BOM character missing" when the file no longer starts
// with the mark found (it changed between the two opens).
void OpenTextFile(std::wifstream& stream, const std::wstring& path);

// A wide text as UTF-8 bytes; characters a wide text may hold that UTF-8
// cannot (lone surrogates) become U+FFFD, a surrogate pair one character.
std::string ToUtf8(const std::wstring& text);
// A wide text as UTF-7 bytes (RFC 2152; optional direct characters written
// as themselves).
std::string ToUtf7(const std::wstring& text);

} // namespace file
