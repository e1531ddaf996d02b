/*
 * Checks that a cell was signed by a data server whose key the scheme administrator has signed.
 * VerifyCellSignature drives the chain: ParseSignatureFile splits the text into two signatures and
 * a key, VerifyDataServerKey checks that key with the administrator's, and VerifyDsaSha1 then
 * checks the cell with it. A signature passes CheckLimits first; VerifyDsaSha1 then asks OpenSSL's
 * provider and falls back on big-number arithmetic when the provider declines. Verdicts on data
 * server keys are kept in a cache that threads share under a mutex.
 */
#include <s63/S63Signature.h>

#include <s63/Certificates.h>

#include <env/Exception.h>
#include <plat/Text.h>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace s63 {
namespace {

const wchar_t* const kS63SignatureUnit = L"S63Signature";

struct SBnFree {
    void operator()(BIGNUM* b) const { BN_free(b); }
};
struct SBnCtxFree {
    void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
struct SPkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct SPkeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using BnPtr = std::unique_ptr<BIGNUM, SBnFree>;

BnPtr ToBn(const CBytes& bytes)
{
    return BnPtr(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
}

// Yields the shortest form without leading zero bytes, so zero gives an empty vector, which
// DerInteger has to fill in.
CBytes FromBn(const BIGNUM* bn)
{
    CBytes out(static_cast<size_t>(BN_num_bytes(bn)));
    BN_bn2bin(bn, out.data());
    return out;
}

CBytes Sha1(const void* data, size_t size)
{
    CBytes digest(SHA_DIGEST_LENGTH);
    unsigned int length = 0;
    if (!EVP_Digest(data, size, digest.data(), &length, EVP_sha1(), nullptr) || length != SHA_DIGEST_LENGTH)
        throw std::runtime_error("SHA-1 is not available");
    return digest;
}

// The scheme's limits on a key and a signature.
bool WithinSchemeLimits(const BIGNUM* p, const BIGNUM* q, const BIGNUM* r, const BIGNUM* s)
{
    const int pBits = BN_num_bits(p);
    // r and s must lie in 1 to q - 1, and q must have exactly 160 bits to match the SHA-1 digest,
    // which VerifyDirect uses uncut. The bounds on p also limit how long the exponentiations can
    // take.
    return BN_num_bits(q) == 160 && pBits >= 512 && pBits <= 1024 && !BN_is_zero(r) && !BN_is_negative(r) &&
           !BN_is_zero(s) && !BN_is_negative(s) && BN_cmp(r, q) < 0 && BN_cmp(s, q) < 0;
}

// DER of a DSA signature: SEQUENCE { INTEGER r, INTEGER s }.
void AppendDerLength(CBytes& out, size_t length)
{
    // Lengths below 128 take one byte; longer ones follow a byte that counts them: 200 becomes 81
    // C8 and 300 becomes 82 01 2C in hex. Two length bytes reach 65535, which is the most this can
    // write.
    if (length < 0x80) {
        out.push_back(static_cast<uint8_t>(length));
    } else if (length < 0x100) {
        out.push_back(0x81);
        out.push_back(static_cast<uint8_t>(length));
    } else {
        out.push_back(0x82);
        out.push_back(static_cast<uint8_t>(length >> 8));
        out.push_back(static_cast<uint8_t>(length));
    }
}

CBytes DerInteger(const BIGNUM* value)
{
    CBytes body = FromBn(value);
    // DER integers are signed, so a top bit that is set needs a zero byte before it: 80 hex is
    // written as 02 02 00 80, while 7F stays 02 01 7F. An empty body, meaning zero, becomes a
    // single zero byte.
    if (body.empty() || (body[0] & 0x80) != 0)
        body.insert(body.begin(), 0);
    CBytes out{0x02};
    AppendDerLength(out, body.size());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

CBytes DerSignature(const BIGNUM* r, const BIGNUM* s)
{
    CBytes content = DerInteger(r);
    const CBytes second = DerInteger(s);
    content.insert(content.end(), second.begin(), second.end());
    CBytes out{0x30};
    AppendDerLength(out, content.size());
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

// 1 verified, 0 wrong signature, -1 the provider would not do it.
int VerifyWithProvider(const CBytes& digest, const BIGNUM* r, const BIGNUM* s, const SDsaPublicKey& key)
{
    // These numbers must outlive OSSL_PARAM_BLD_to_param below, because the builder only refers to
    // them until then.
    const BnPtr p = ToBn(key.p), q = ToBn(key.q), g = ToBn(key.g), y = ToBn(key.y);
    std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> builder(OSSL_PARAM_BLD_new(), OSSL_PARAM_BLD_free);
    if (!builder || !p || !q || !g || !y || !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_FFC_P, p.get()) ||
        !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_FFC_Q, q.get()) ||
        !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_FFC_G, g.get()) ||
        !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, y.get()))
        return -1;
    std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(builder.get()),
                                                                   OSSL_PARAM_free);
    std::unique_ptr<EVP_PKEY_CTX, SPkeyCtxFree> fromCtx(EVP_PKEY_CTX_new_from_name(nullptr, "DSA", nullptr));
    EVP_PKEY* rawKey = nullptr;
    if (!params || !fromCtx || EVP_PKEY_fromdata_init(fromCtx.get()) <= 0 ||
        EVP_PKEY_fromdata(fromCtx.get(), &rawKey, EVP_PKEY_PUBLIC_KEY, params.get()) <= 0)
        return -1;
    std::unique_ptr<EVP_PKEY, SPkeyFree> pkey(rawKey);
    std::unique_ptr<EVP_PKEY_CTX, SPkeyCtxFree> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, pkey.get(), nullptr));
    if (!ctx || EVP_PKEY_verify_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha1()) <= 0)
        return -1;
    const CBytes der = DerSignature(r, s);
    const int result = EVP_PKEY_verify(ctx.get(), der.data(), der.size(), digest.data(), digest.size());
    // Negative results are errors, not a verdict; mapping them to -1 lets VerifyDsaSha1 try
    // VerifyDirect instead of rejecting the signature.
    return result == 1 ? 1 : result == 0 ? 0 : -1;
}

// The DSA equation itself: w = 1/s mod q, u1 = h * w mod q, u2 = r * w mod q, and v = (g^u1 * y^u2
// mod p) mod q must equal r. With toy numbers p 23, q 11, g 4, y 18, h 5, r 7, s 5: w is 9, u1 is
// 1, u2 is 8, the product is 4 * 16 = 64, which is 18 mod 23, and v is 7, equal to r.
bool VerifyDirect(const CBytes& digest, const BIGNUM* r, const BIGNUM* s, const SDsaPublicKey& key)
{
    std::unique_ptr<BN_CTX, SBnCtxFree> ctx(BN_CTX_new());
    const BnPtr p = ToBn(key.p), q = ToBn(key.q), g = ToBn(key.g), y = ToBn(key.y);
    const BnPtr w(BN_new()), u1(BN_new()), u2(BN_new()), v1(BN_new()), v2(BN_new()), v(BN_new());
    const BnPtr h = ToBn(digest); // a 160-bit digest with a 160-bit q: used whole
    if (!ctx || !p || !q || !g || !y || !w || !u1 || !u2 || !v1 || !v2 || !v || !h)
        return false;
    // A failed call, such as no inverse for s, ends the chain with false, so an error does not
    // count as verified.
    return BN_mod_inverse(w.get(), s, q.get(), ctx.get()) != nullptr &&
           BN_mod_mul(u1.get(), h.get(), w.get(), q.get(), ctx.get()) &&
           BN_mod_mul(u2.get(), r, w.get(), q.get(), ctx.get()) &&
           BN_mod_exp(v1.get(), g.get(), u1.get(), p.get(), ctx.get()) &&
           BN_mod_exp(v2.get(), y.get(), u2.get(), p.get(), ctx.get()) &&
           BN_mod_mul(v.get(), v1.get(), v2.get(), p.get(), ctx.get()) &&
           BN_nnmod(v.get(), v.get(), q.get(), ctx.get()) && BN_cmp(v.get(), r) == 0;
}

// Also hands the converted r and s back to the caller, who may use them only when this returns
// true. It runs before the hash and the arithmetic, so a key outside the limits costs little.
bool CheckLimits(const CBytes& r, const CBytes& s, const SDsaPublicKey& key, BnPtr& rBn, BnPtr& sBn)
{
    rBn = ToBn(r);
    sBn = ToBn(s);
    const BnPtr p = ToBn(key.p), q = ToBn(key.q);
    return rBn && sBn && p && q && !key.g.empty() && !key.y.empty() &&
           WithinSchemeLimits(p.get(), q.get(), rBn.get(), sBn.get());
}

// --- signature file text

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Carriage returns go too, because lines are split at the line feed and keep the CR of a CR LF
// end.
std::string Trimmed(const std::string& text)
{
    size_t a = 0, b = text.size();
    while (a < b && (IsBlank(text[a]) || text[a] == '\r'))
        ++a;
    while (b > a && (IsBlank(text[b - 1]) || text[b - 1] == '\r'))
        --b;
    return text.substr(a, b - a);
}

[[noreturn]] void ThrowInvalidSignatureFile(const std::string& why)
{
    throw env::CExceptionUser(L"Invalid signature file", plat::text::FromUtf8(why), kS63SignatureUnit, 170);
}

// The hexadecimal number of a block: groups of digits separated by blanks
// and line ends, ended by ".".
CBytes ParseHexBlock(const std::vector<std::string>& lines, size_t& index, const char* label)
{
    std::string digits;
    bool ended = false;
    while (!ended && index < lines.size()) {
        const std::string line = Trimmed(lines[index]);
        // The next label ends the loop unread, so a block without its "." is reported below and
        // the label is not taken for digits.
        if (line.rfind("//", 0) == 0)
            break;
        ++index;
        for (char c : line) {
            if (ended)
                ThrowInvalidSignatureFile(std::string("text after the end of block ") + label);
            if (c == '.')
                ended = true;
            else if (std::isxdigit(static_cast<unsigned char>(c)))
                digits += c;
            else if (!IsBlank(c))
                ThrowInvalidSignatureFile(std::string("not a hexadecimal digit in block ") + label);
        }
    }
    if (!ended)
        ThrowInvalidSignatureFile(std::string("block ") + label + " does not end with \".\"");
    if (digits.empty() || digits.size() > 512)
        ThrowInvalidSignatureFile(std::string("block ") + label + " has no usable number");
    // A leading zero makes whole bytes without changing the value: ABC becomes 0A BC.
    if (digits.size() % 2 != 0)
        digits.insert(digits.begin(), '0');
    CBytes out;
    for (size_t i = 0; i < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    size_t zeros = 0;
    // Drops leading zero bytes but keeps the last byte, so 00 00 1F becomes 1F and 00 00 becomes
    // 00.
    while (zeros + 1 < out.size() && out[zeros] == 0)
        ++zeros;
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(zeros));
    return out;
}

// Case and trailing colons do not matter, so "// big P:" matches "// BIG p".
bool LabelIs(const std::string& line, const char* label)
{
    std::string a = Trimmed(line), b = label;
    for (char& c : a)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : b)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!a.empty() && a.back() == ':')
        a.pop_back();
    while (!b.empty() && b.back() == ':')
        b.pop_back();
    return a == b;
}

// Each line, the last one included, comes out ended by CR LF, whether it had LF, CR LF or nothing.
// The second signature is checked over this form, so a copy saved with other line ends still
// verifies.
std::string NormaliseLineEnds(const std::string& text)
{
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out += line;
        out += "\r\n";
        start = end + 1;
    }
    return out;
}

} // namespace

const SDsaPublicKey& BuiltInSchemeAdministratorKey()
{
    // Decoded once. If the bytes cannot be decoded the four parts stay empty, and CheckLimits then
    // refuses each signature checked with this key.
    static const SDsaPublicKey key = [] {
        const std::vector<uint8_t>& der = BuiltInIhoCertificate();
        const unsigned char* p = der.data();
        std::unique_ptr<EVP_PKEY, SPkeyFree> pkey(d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size())));
        SDsaPublicKey out;
        const std::pair<const char*, CBytes*> params[] = {{OSSL_PKEY_PARAM_FFC_P, &out.p},
                                                          {OSSL_PKEY_PARAM_FFC_Q, &out.q},
                                                          {OSSL_PKEY_PARAM_FFC_G, &out.g},
                                                          {OSSL_PKEY_PARAM_PUB_KEY, &out.y}};
        for (const auto& [name, target] : params) {
            BIGNUM* bn = nullptr;
            if (pkey && EVP_PKEY_get_bn_param(pkey.get(), name, &bn)) {
                *target = FromBn(bn);
                BN_free(bn);
            }
        }
        return out;
    }();
    return key;
}

CSignatureFile ParseSignatureFile(const void* data, size_t size)
{
    const std::string text(static_cast<const char*>(data), size);
    std::vector<std::string> lines;
    std::vector<size_t> lineStarts;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        lineStarts.push_back(start);
        start = end + 1;
    }
    // The R and S labels occur twice, so only position tells the cell's signature, blocks 0 and 1,
    // from the one over the key, blocks 2 and 3. The order here must match targets below.
    static const char* const kLabels[8] = {"// Signature part R:", "// Signature part S:", "// Signature part R:",
                                           "// Signature part S:", "// BIG p",             "// BIG q",
                                           "// BIG g",             "// BIG y"};
    CSignatureFile out;
    CBytes* const targets[8] = {&out.r1, &out.s1, &out.r2, &out.s2, &out.dataServerKey.p, &out.dataServerKey.q,
                                &out.dataServerKey.g, &out.dataServerKey.y};
    size_t index = 0;
    for (int block = 0; block < 8; ++block) {
        while (index < lines.size() && Trimmed(lines[index]).empty())
            ++index;
        if (index >= lines.size() || !LabelIs(lines[index], kLabels[block]))
            ThrowInvalidSignatureFile(std::string("expected \"") + kLabels[block] + "\"");
        // Block 4 is p: keyText runs from its label line to the end of the text, because r2 and s2
        // are checked over the labels and whatever follows y as well. The line offsets were kept
        // for this cut.
        if (block == 4)
            out.keyText = text.substr(lineStarts[index]);
        ++index;
        *targets[block] = ParseHexBlock(lines, index, kLabels[block]);
    }
    return out;
}

bool VerifyDsaSha1(const void* message, size_t size, const CBytes& r, const CBytes& s, const SDsaPublicKey& key)
{
    BnPtr rBn, sBn;
    if (!CheckLimits(r, s, key, rBn, sBn))
        return false;
    const CBytes digest = Sha1(message, size);
    const int result = VerifyWithProvider(digest, rBn.get(), sBn.get(), key);
    // Only -1 falls through: a verdict of 0 from the provider is final and is not tried again.
    if (result >= 0)
        return result == 1;
    return VerifyDirect(digest, rBn.get(), sBn.get(), key);
}

bool VerifyDsaSha1Direct(const void* message, size_t size, const CBytes& r, const CBytes& s, const SDsaPublicKey& key)
{
    BnPtr rBn, sBn;
    if (!CheckLimits(r, s, key, rBn, sBn))
        return false;
    return VerifyDirect(Sha1(message, size), rBn.get(), sBn.get(), key);
}

void VerifyDataServerKey(const CSignatureFile& signature, const SDsaPublicKey& saKey, const std::wstring& signatureName)
{
    static std::mutex cacheLock;
    static std::map<std::string, bool> cache;
    const std::string normalised = NormaliseLineEnds(signature.keyText);
    // The key holds the text, the administrator's key and the signature, so a verdict depends on
    // everything that went into it. normalised stays separate because the check needs the text
    // alone.
    std::string cacheKey = normalised;
    for (const CBytes* part : {&saKey.p, &saKey.q, &saKey.g, &saKey.y, &signature.r2, &signature.s2}) {
        cacheKey += '\0';
        cacheKey.append(part->begin(), part->end());
    }
    bool valid = false;
    {
        // Held during the check as well: threads with the same key wait for the first result
        // instead of repeating the work. Failures are stored too.
        std::lock_guard<std::mutex> lock(cacheLock);
        const auto found = cache.find(cacheKey);
        if (found != cache.end()) {
            valid = found->second;
        } else {
            valid = VerifyDsaSha1(normalised.data(), normalised.size(), signature.r2, signature.s2, saKey);
            cache.emplace(std::move(cacheKey), valid);
        }
    }
    if (!valid)
        throw env::CExceptionUser(L"Data server certificate is not signed by the scheme administrator", signatureName,
                                  kS63SignatureUnit, 330);
}

void VerifyCellSignature(const void* cell, size_t cellSize, const CBytes& signatureBytes, const SDsaPublicKey& saKey,
                         const std::wstring& cellName, const std::wstring& signatureName)
{
    const CSignatureFile signature = ParseSignatureFile(signatureBytes);
    // The data server key comes from the signature file itself, so it must be checked before it
    // may judge the cell.
    VerifyDataServerKey(signature, saKey, signatureName);
    if (!VerifyDsaSha1(cell, cellSize, signature.r1, signature.s1, signature.dataServerKey))
        throw env::CExceptionUser(L"Cell signature is not valid", cellName, kS63SignatureUnit, 340);
}

// Names match without regard to case except at index 2, where the signature has a letter:
// GBJX01NE.000 belongs to cell GB2X01NE.000.
bool IsSignatureTitleFor(const std::wstring& signatureTitle, const std::wstring& cellName)
{
    if (signatureTitle.size() != cellName.size() || cellName.size() < 3)
        return false;
    const std::wstring a = plat::text::ToUpper(signatureTitle), b = plat::text::ToUpper(cellName);
    for (size_t i = 0; i < a.size(); ++i) {
        if (i == 2) {
            if (a[i] < L'A' || a[i] > L'Z')
                return false;
        } else if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

} // namespace s63
