// Whole text files whose encoding is not known in advance: UTF-16 with a
// byte-order mark (either byte order), UTF-8 with or without a mark, and
// files in the system's 8-bit code page (Windows-1252). The encoding is
// decided from the bytes and the content comes back as one wide text. The
// SDK's feature pages read the text files they show this way.
#pragma once

#include <cstddef>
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
