/*
 * Hands out the embedded library texts as string views over byte arrays that are linked into the
 * program. Each array is paired with its own size and passed through one helper, so no text is
 * copied or loaded at run time. The AML accessor has no array behind it and throws instead.
 */
#include "preslib/PresLibTexts.h"

#include <env/Exception.h>

#include <cstddef>

// Written at build time from the files in texts/ (cmake/EmbedFiles.cmake).
namespace s57::preslib_texts {
// Declared without a bound, so sizeof cannot give the length here; the size constant beside each
// array does.
extern const unsigned char kEd40[];
extern const size_t kEd40Size;
extern const unsigned char kEd30A[];
extern const size_t kEd30ASize;
extern const unsigned char kEd30B[];
extern const size_t kEd30BSize;
extern const unsigned char kEd30C[];
extern const size_t kEd30CSize;
extern const unsigned char kSDD30[];
extern const size_t kSDD30Size;
} // namespace s57::preslib_texts

namespace s57 {

namespace {
constexpr const wchar_t* kPresLibTextsUnit = L"PresLibTexts";

// The length comes from size, so the bytes need no terminating zero.
std::string_view PresLibTextView(const unsigned char* bytes, size_t size)
{
    return {reinterpret_cast<const char*>(bytes), size};
}
} // namespace

std::string_view GetPresLibText_Ed40()
{
    return PresLibTextView(preslib_texts::kEd40, preslib_texts::kEd40Size);
}

std::string_view GetPresLibText_Ed30A()
{
    return PresLibTextView(preslib_texts::kEd30A, preslib_texts::kEd30ASize);
}

std::string_view GetPresLibText_Ed30B()
{
    return PresLibTextView(preslib_texts::kEd30B, preslib_texts::kEd30BSize);
}

std::string_view GetPresLibText_Ed30C()
{
    return PresLibTextView(preslib_texts::kEd30C, preslib_texts::kEd30CSize);
}

std::string_view GetPresLibText_SDD30()
{
    return PresLibTextView(preslib_texts::kSDD30, preslib_texts::kSDD30Size);
}

std::string_view GetPresLibText_AML200()
{
    throw env::CExceptionUser(L"The AML presentation library 2.0.0 is not available", L"",
                              kPresLibTextsUnit, 59);
}

} // namespace s57
