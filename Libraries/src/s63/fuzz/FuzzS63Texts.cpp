// Fuzz entry point of the S-63 texts read from exchange sets: the bytes as a
// signature file, and each line as a cell permit. Failures must be the
// system's own exceptions.
#include <s63/S63Permit.h>
#include <s63/S63Signature.h>

#include <env/Exception.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int QvFuzzS63Texts(const uint8_t* data, size_t size)
{
    try {
        const s63::CSignatureFile file = s63::ParseSignatureFile(data, size);
        // A parsed key is checked against the limits before any arithmetic.
        s63::VerifyDsaSha1(data, size, file.r1, file.s1, file.dataServerKey);
    } catch (const env::CExceptionBase&) {
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        s63::SCellPermit permit;
        s63::DecodeCellPermit(text.substr(start, std::min<size_t>(end - start, 64)), "12348", permit);
        start = end + 1;
    }
    return 0;
}

#ifdef QV_FUZZ_S63_TEXTS
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return QvFuzzS63Texts(data, size);
}
#endif
