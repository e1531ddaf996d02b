/*
 * Builds the inputs of the S-63 tests from freshly generated keys: signature files, encrypted
 * cells and cell permits. A STestDsaKey generates its own DSA parameters and key pair and signs
 * through OpenSSL, whose DER output SplitDer takes apart into r and s. MakeSignatureFile joins two
 * such signatures with the key text as HexBlock lays it out. EncryptCell and MakeCellPermit
 * instead call the s63 library's own cipher and check value functions, so what they produce agrees
 * with the library rather than checking it independently.
 */
#include "S63Support.h"

#include <s63/S63Permit.h>

#include <qvx/Zipper.h>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/dsa.h>
#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace s63test {
namespace {

// The bytes are big-endian without leading zeros, so a number whose top byte happens to be zero
// comes out shorter than the nominal key size.
s63::CBytes Param(EVP_PKEY* key, const char* name)
{
    BIGNUM* bn = nullptr;
    if (!EVP_PKEY_get_bn_param(key, name, &bn))
        throw std::runtime_error("missing key parameter");
    s63::CBytes out(static_cast<size_t>(BN_num_bytes(bn)));
    BN_bn2bin(bn, out.data());
    BN_free(bn);
    return out;
}

// r and s from the DER SEQUENCE { INTEGER r, INTEGER s } of a short signature.
void SplitDer(const s63::CBytes& der, s63::CBytes& r, s63::CBytes& s)
{
    // Two INTEGERs of at most 21 content bytes make 2 * (2 + 21) = 46 bytes, well below the 128 at
    // which DER needs a longer length field.
    size_t i = 2; // SEQUENCE tag and one-byte length (signatures of 160-bit q are short)
    auto integer = [&](s63::CBytes& out) {
        if (der.at(i) != 0x02)
            throw std::runtime_error("not an INTEGER");
        const size_t length = der.at(i + 1);
        out.assign(der.begin() + static_cast<long>(i + 2), der.begin() + static_cast<long>(i + 2 + length));
        // DER puts a zero byte before a number whose top bit is set, to keep it positive. A
        // 160-bit r can thus arrive as 21 bytes and leaves as 20. One byte is kept even if the
        // value is zero.
        while (out.size() > 1 && out[0] == 0)
            out.erase(out.begin());
        i += 2 + length;
    };
    integer(r);
    integer(s);
}

} // namespace

std::filesystem::path MakeUniqueTempFolder(const std::string& name)
{
    // mkdtemp replaces the six X in place, so the string must be writable and afterwards holds the
    // real path.
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    return pattern;
}

STestDsaKey::STestDsaKey()
{
    // DSA takes two stages: the parameters p, q and g first, then a key pair made from them. Two
    // STestDsaKey objects therefore share no parameters.
    EVP_PKEY_CTX* paramCtx = EVP_PKEY_CTX_new_from_name(nullptr, "DSA", nullptr);
    EVP_PKEY* params = nullptr;
    if (!paramCtx || EVP_PKEY_paramgen_init(paramCtx) <= 0 || EVP_PKEY_CTX_set_dsa_paramgen_bits(paramCtx, 1024) <= 0 ||
        EVP_PKEY_CTX_set_dsa_paramgen_q_bits(paramCtx, 160) <= 0 ||
        EVP_PKEY_paramgen(paramCtx, &params) <= 0)
        throw std::runtime_error("DSA parameter generation failed");
    EVP_PKEY_CTX_free(paramCtx);
    EVP_PKEY_CTX* keyCtx = EVP_PKEY_CTX_new_from_pkey(nullptr, params, nullptr);
    EVP_PKEY* key = nullptr;
    if (!keyCtx || EVP_PKEY_keygen_init(keyCtx) <= 0 || EVP_PKEY_keygen(keyCtx, &key) <= 0)
        throw std::runtime_error("DSA key generation failed");
    EVP_PKEY_CTX_free(keyCtx);
    EVP_PKEY_free(params);
    // From here the destructor releases the key.
    pkey = key;
    publicKey = {Param(key, OSSL_PKEY_PARAM_FFC_P), Param(key, OSSL_PKEY_PARAM_FFC_Q),
                 Param(key, OSSL_PKEY_PARAM_FFC_G), Param(key, OSSL_PKEY_PARAM_PUB_KEY)};
}

STestDsaKey::~STestDsaKey()
{
    EVP_PKEY_free(static_cast<EVP_PKEY*>(pkey));
}

void STestDsaKey::Sign(const void* data, size_t size, s63::CBytes& r, s63::CBytes& s) const
{
    // EVP_PKEY_sign takes a finished digest, not the message, so the SHA-1 is computed first; its
    // 20 bytes match the 160-bit q.
    unsigned char digest[20];
    unsigned int digestLength = 0;
    EVP_Digest(data, size, digest, &digestLength, EVP_sha1(), nullptr);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, static_cast<EVP_PKEY*>(pkey), nullptr);
    // The call without a buffer only asks for the largest possible length. The second call sets
    // the actual one, which can be smaller, hence the resize.
    size_t length = 0;
    if (!ctx || EVP_PKEY_sign_init(ctx) <= 0 || EVP_PKEY_CTX_set_signature_md(ctx, EVP_sha1()) <= 0 ||
        EVP_PKEY_sign(ctx, nullptr, &length, digest, digestLength) <= 0)
        throw std::runtime_error("DSA signing failed");
    s63::CBytes der(length);
    if (EVP_PKEY_sign(ctx, der.data(), &length, digest, digestLength) <= 0)
        throw std::runtime_error("DSA signing failed");
    der.resize(length);
    EVP_PKEY_CTX_free(ctx);
    SplitDer(der, r, s);
}

std::string HexBlock(const s63::CBytes& value)
{
    std::string out;
    char digits[3];
    for (size_t i = 0; i < value.size(); ++i) {
        // A blank goes before each even index except 0: the bytes 0A 1B 2C 3D give "0A1B 2C3D."
        // and the line end. An empty value gives just the full stop and line end.
        if (i > 0 && i % 2 == 0)
            out += ' ';
        std::snprintf(digits, sizeof digits, "%02X", value[i]);
        out += digits;
    }
    return out + ".\r\n";
}

std::string MakeSignatureFile(const STestDsaKey& administrator, const STestDsaKey& dataServer,
                              const s63::CBytes& cell)
{
    const s63::SDsaPublicKey& k = dataServer.publicKey;
    // This exact text, CR LF included, is what the administrator signs, and it must end the file
    // unchanged for r2 and s2 to verify.
    const std::string keyText = "// BIG p\r\n" + HexBlock(k.p) + "// BIG q\r\n" + HexBlock(k.q) + "// BIG g\r\n" +
                                HexBlock(k.g) + "// BIG y\r\n" + HexBlock(k.y);
    s63::CBytes r1, s1, r2, s2;
    dataServer.Sign(cell.data(), cell.size(), r1, s1);
    administrator.Sign(keyText.data(), keyText.size(), r2, s2);
    return "// Signature part R:\r\n" + HexBlock(r1) + "// Signature part S:\r\n" + HexBlock(s1) +
           "// Signature part R:\r\n" + HexBlock(r2) + "// Signature part S:\r\n" + HexBlock(s2) + keyText;
}

s63::CBytes EncryptCell(const s63::CBytes& plain, const std::wstring& entryName, const uint8_t key[5])
{
    CZipper zipper;
    zipper.AddNamedBlock(plain.data(), static_cast<uint32_t>(plain.size()), entryName);
    s63::CBytes zip;
    zipper.WriteToMemory(zip);
    // A zip of 1021 bytes gets 3 zeros to reach 1024; whoever unpacks it has to tolerate up to 7
    // trailing zeros.
    while (zip.size() % 8 != 0)
        zip.push_back(0); // padding up to the cipher's block
    return s63::BlowfishEcb(true, key, 5, zip);
}

std::string MakeCellPermit(const std::string& cellName, const std::string& expiry, const uint8_t key1[5],
                           const uint8_t key2[5], const std::string& hwId)
{
    const std::array<uint8_t, 6> hardwareKey = s63::HardwareKey(hwId);
    auto encryptKey = [&](const uint8_t key[5]) {
        // Five key bytes and three padding bytes of value 3 fill one 8-byte block, which becomes
        // 16 hexadecimal digits.
        const s63::CBytes block{key[0], key[1], key[2], key[3], key[4], 3, 3, 3};
        const s63::CBytes enc = s63::BlowfishEcb(true, hardwareKey.data(), hardwareKey.size(), block);
        std::string hex;
        char digits[3];
        for (uint8_t b : enc) {
            std::snprintf(digits, sizeof digits, "%02X", b);
            hex += digits;
        }
        return hex;
    };
    // Name and expiry must have 8 characters each, which is not checked here: 8 + 8 + 16 + 16 =
    // 48, and the 16 digits of the check value make 64.
    const std::string first48 = cellName + expiry + encryptKey(key1) + encryptKey(key2);
    std::string check;
    char digits[3];
    for (uint8_t b : s63::PermitCheckValue(first48, hwId)) {
        std::snprintf(digits, sizeof digits, "%02X", b);
        check += digits;
    }
    return first48 + check;
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, not an exception.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace s63test
