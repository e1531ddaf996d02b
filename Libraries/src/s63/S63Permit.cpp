/*
 * Turns S-63 cell permits into cell keys and uses those keys to decrypt and unpack cells.
 * ReadPermits picks the permit files and hands each to ReadPermitFile, which passes the first
 * field of a permit line to DecodeCellPermit; that checks the permit and unlocks its two keys with
 * the hardware identifier. DecryptCell takes one decoded permit and the encrypted bytes. Check
 * value, keys and cells all go through BlowfishEcb, which leaves padding in place for its callers
 * to handle.
 */
#include <s63/S63Permit.h>

#include <env/Exception.h>
#include <plat/File.h>
#include <plat/Text.h>
#include <qvx/AppRegistry.h>
#include <qvx/Crc32.h>
#include <qvx/Logger.h>
#include <qvx/ProfilePrivate.h>
#include <qvx/Unzipper.h>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace s63 {
namespace {

const wchar_t* const kS63PermitUnit = L"S63Permit";
// DecryptCell allows the smaller of these two bounds: a 100,000-byte archive may unpack to
// 100,000,000 bytes, while a 1 MiB archive stops at 512 MiB instead of 1000 MiB.
constexpr uint64_t kMaxUnpackedCell = 512ull * 1024 * 1024;
constexpr uint64_t kMaxCompressionRatio = 1000;

// Blowfish lives in the legacy provider: it is loaded into a library context
// of our own, so the process's default context stays as it was.
class CLegacyCipherContext {
public:
    CLegacyCipherContext()
    {
        m_context = OSSL_LIB_CTX_new();
        if (m_context) {
            m_legacy = OSSL_PROVIDER_load(m_context, "legacy");
            m_default = OSSL_PROVIDER_load(m_context, "default");
            if (m_legacy)
                m_blowfish = EVP_CIPHER_fetch(m_context, "BF-ECB", nullptr);
        }
    }
    ~CLegacyCipherContext()
    {
        // Released in reverse order, since the cipher comes from a provider and the providers live
        // in the context. EVP_CIPHER_free and OSSL_LIB_CTX_free accept null; the unload calls are
        // guarded instead.
        EVP_CIPHER_free(m_blowfish);
        if (m_legacy)
            OSSL_PROVIDER_unload(m_legacy);
        if (m_default)
            OSSL_PROVIDER_unload(m_default);
        OSSL_LIB_CTX_free(m_context);
    }
    const EVP_CIPHER* Blowfish() const { return m_blowfish; }

private:
    OSSL_LIB_CTX* m_context = nullptr;
    OSSL_PROVIDER* m_legacy = nullptr;
    OSSL_PROVIDER* m_default = nullptr;
    EVP_CIPHER* m_blowfish = nullptr;
};

const EVP_CIPHER* BlowfishCipher()
{
    // Built on the first call, with thread-safe initialisation by the language. A failed load is
    // kept as well, so later calls throw again without a new attempt.
    static CLegacyCipherContext context;
    if (!context.Blowfish())
        throw env::CExceptionUser(L"Blowfish is not available",
                                  L"the OpenSSL legacy provider could not be loaded", kS63PermitUnit, 62);
    return context.Blowfish();
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Two digits make one byte, high digit first: "4F" gives 4 * 16 + 15 = 79. Empty text succeeds
// with no bytes, so callers must check the length or content themselves.
bool ParseHex(const std::string& text, CBytes& out)
{
    if (text.size() % 2 != 0)
        return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    return true;
}

// The 16 hex digits hold one 8-byte block: five key bytes, then three padding bytes of value 3. A
// wrong hardware key almost surely spoils that padding, which is how it is noticed; key is then
// left unchanged.
bool UnlockKey(const std::string& hex, const std::array<uint8_t, 6>& hardwareKey, CCellKey& key)
{
    CBytes encrypted;
    if (!ParseHex(hex, encrypted) || encrypted.size() != 8)
        return false;
    const CBytes plain = BlowfishEcb(false, hardwareKey.data(), hardwareKey.size(), encrypted);
    if (plain[5] != 3 || plain[6] != 3 || plain[7] != 3)
        return false;
    std::copy(plain.begin(), plain.begin() + 5, key.begin());
    return true;
}

// Needs at least 8 characters, as DecodeCellPermit passes: four for the year, two for the month,
// two for the day. The digit test comes first so that std::stoi cannot throw.
bool ParseExpiry(const std::string& text, pvc::CDateTime& out)
{
    int year = 0, month = 0, day = 0;
    for (size_t i = 0; i < 8; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    year = std::stoi(text.substr(0, 4));
    month = std::stoi(text.substr(4, 2));
    day = std::stoi(text.substr(6, 2));
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    out = pvc::CDateTime::FromUtcFields(year, month, day);
    return !out.IsNull();
}

bool IsPermitNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

void ThrowDecryption(const std::wstring& problem, const std::wstring& detail, int line)
{
    throw env::CExceptionUser(problem, detail, kS63PermitUnit, line);
}

} // namespace

// Runs the cipher over each 8-byte block separately and returns as many bytes as it was given.
// Padding is switched off, so a length such as 12 is refused up front and padding bytes reach the
// caller as plain data.
CBytes BlowfishEcb(bool encrypt, const uint8_t* key, size_t keyLength, const CBytes& data)
{
    if (data.size() % 8 != 0)
        ThrowDecryption(L"Data is not a whole number of cipher blocks", std::to_wstring(data.size()), 150);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    CBytes out(data.size() + 8);
    int written = 0, finalWritten = 0;
    // The key length is set before the key: the cipher must use exactly the
    // bytes given, not a key padded to its default length.
    const bool ok = ctx && EVP_CipherInit_ex2(ctx.get(), BlowfishCipher(), nullptr, nullptr, encrypt ? 1 : 0, nullptr) &&
                    EVP_CIPHER_CTX_set_key_length(ctx.get(), static_cast<int>(keyLength)) > 0 &&
                    EVP_CipherInit_ex2(ctx.get(), nullptr, key, nullptr, encrypt ? 1 : 0, nullptr) &&
                    EVP_CIPHER_CTX_set_padding(ctx.get(), 0) &&
                    EVP_CipherUpdate(ctx.get(), out.data(), &written, data.data(), static_cast<int>(data.size())) &&
                    EVP_CipherFinal_ex(ctx.get(), out.data() + written, &finalWritten);
    if (!ok)
        ThrowDecryption(L"Blowfish failed", L"", 166);
    out.resize(static_cast<size_t>(written + finalWritten));
    return out;
}

// The five characters are the key bytes as they stand, and the sixth repeats the first: "12348"
// gives 31 32 33 34 38 31 in hex.
std::array<uint8_t, 6> HardwareKey(const std::string& hwId)
{
    if (hwId.size() != 5)
        ThrowDecryption(L"The S-63 hardware identifier (HW_ID) must have 5 characters", L"", 174);
    std::array<uint8_t, 6> key{};
    std::memcpy(key.data(), hwId.data(), 5);
    key[5] = static_cast<uint8_t>(hwId[0]);
    return key;
}

// The CRC goes in high byte first and four bytes of value 4 fill the block: a CRC of 12345678 hex
// encrypts the bytes 12 34 56 78 04 04 04 04.
CBytes PermitCheckValue(const std::string& first48, const std::string& hwId)
{
    const uint32_t crc = qvx::UpdateCrc32(0, first48.data(), first48.size());
    const CBytes block{static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16), static_cast<uint8_t>(crc >> 8),
                       static_cast<uint8_t>(crc), 4, 4, 4, 4};
    const std::array<uint8_t, 6> key = HardwareKey(hwId);
    return BlowfishEcb(true, key.data(), key.size(), block);
}

// Fixed layout by offset: name 0 to 7, expiry 8 to 15, first key 16 to 31, second key 32 to 47,
// check value 48 to 63. Any failure returns false and leaves out untouched, because the result is
// built in decoded first.
bool DecodeCellPermit(const std::string& permit, const std::string& hwId, SCellPermit& out)
{
    if (permit.size() != 64 || hwId.size() != 5)
        return false;
    for (size_t i = 0; i < 8; ++i)
        if (!IsPermitNameCharacter(permit[i]))
            return false;
    CBytes check;
    // Checked before date and keys are decoded, over the 48 characters that hold them. The
    // comparison is made on bytes, so the hex digits may be in either case.
    if (!ParseHex(permit.substr(48, 16), check) || check != PermitCheckValue(permit.substr(0, 48), hwId))
        return false;
    SCellPermit decoded;
    decoded.cellName = plat::text::FromUtf8(permit.substr(0, 8));
    const std::array<uint8_t, 6> key = HardwareKey(hwId);
    if (!ParseExpiry(permit.substr(8, 8), decoded.expiry) || !UnlockKey(permit.substr(16, 16), key, decoded.key1) ||
        !UnlockKey(permit.substr(32, 16), key, decoded.key2))
        return false;
    out = decoded;
    return true;
}

std::map<std::wstring, SCellPermit> ReadPermitFile(const file::CFileName& path, const std::string& hwId,
                                                   qvx::CLogger* logger)
{
    std::map<std::wstring, SCellPermit> permits;
    std::string text;
    try {
        plat::fs::CFile file(plat::text::ToUtf8(path.AsString()), plat::fs::Access::Read, plat::fs::Share::DenyWrite);
        char buffer[4096];
        // A permit file holds a few lines per cell; a file beyond any real one is not read past 64 MiB.
        for (size_t n; text.size() < (64u << 20) && (n = file.Read(buffer, sizeof buffer)) > 0;)
            text.append(buffer, n);
    } catch (const plat::fs::CFileError&) {
        // A file that cannot be opened or read gives an empty map, not an error; text read before
        // a failure is dropped.
        return permits;
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ':')
            continue;
        const std::string field = line.substr(0, line.find(','));
        const std::wstring name = plat::text::FromAnsi(field.substr(0, std::min<size_t>(field.size(), 8)));
        SCellPermit permit;
        if (!DecodeCellPermit(field, hwId, permit)) {
            if (logger)
                logger->Log(2, L"Invalid cell permit for " + name);
            continue;
        }
        permits.emplace(permit.cellName, permit);
    }
    return permits;
}

CBytes DecryptCell(const CBytes& bytes, const SCellPermit& permit)
{
    static const uint8_t kLocalHeader[4] = {'P', 'K', 3, 4};
    CBytes plain;
    // Each key is tried on the whole cell, and a leading local file header tells that it was the
    // right one. Clearing plain after a miss lets the empty test below stand for failure of both.
    for (const CCellKey* key : {&permit.key1, &permit.key2}) {
        plain = BlowfishEcb(false, key->data(), key->size(), bytes);
        if (plain.size() >= 4 && std::memcmp(plain.data(), kLocalHeader, 4) == 0)
            break;
        plain.clear();
    }
    if (plain.empty())
        ThrowDecryption(L"Cell cannot be decrypted with its permit", permit.cellName, 265);
    // Cut after the end-of-central-directory record: the cipher's padding follows it.
    size_t end = 0;
    // Searches backwards from the last place where a 22-byte record fits, so reads up to i + 21
    // stay inside. In 1024 decrypted bytes the first i is 1002; a record at 1000 without a comment
    // gives end 1022, and the last two bytes are cut. Fewer than 22 bytes skip the loop.
    for (size_t i = plain.size() >= 22 ? plain.size() - 22 + 1 : 0; i-- > 0;) {
        if (plain[i] == 'P' && plain[i + 1] == 'K' && plain[i + 2] == 5 && plain[i + 3] == 6) {
            const size_t commentLength = plain[i + 20] | plain[i + 21] << 8;
            if (i + 22 + commentLength <= plain.size()) {
                end = i + 22 + commentLength;
                break;
            }
        }
    }
    // CUnzipper takes a 32-bit size, so a larger archive is refused before the cast can cut it.
    if (end == 0 || end > 0xFFFFFFFFu)
        ThrowDecryption(L"Decrypted cell is not a zip archive", permit.cellName, 279);
    plain.resize(end);
    CUnzipper zip(plain.data(), static_cast<uint32_t>(plain.size()));
    if (zip.GetEntryCount() != 1)
        ThrowDecryption(L"Decrypted cell must hold exactly one file", permit.cellName, 283);
    const uint64_t limit = std::min<uint64_t>(kMaxUnpackedCell, kMaxCompressionRatio * plain.size());
    CBytes cell;
    try {
        zip.ExtractToMemory(0, cell, 65536, limit);
    } catch (const env::CExceptionBase& e) {
        ThrowDecryption(L"Decrypted cell cannot be unpacked", permit.cellName + L": " + e.GetDetail(), 290);
    }
    return cell;
}

CAuthenticationSettings::CAuthenticationSettings(bool isS63, bool isUpdateMedia, const file::CFolderName& sencFolder)
    : m_isS63(isS63), m_isUpdateMedia(isUpdateMedia), m_sencFolder(sencFolder), m_hwId(ReadHardwareIdSetting())
{
}

std::map<std::wstring, SCellPermit> CAuthenticationSettings::ReadPermits(const file::CFolderName& exchangeSetRoot,
                                                                         qvx::CLogger* logger) const
{
    if (!m_hwId)
        throw env::CExceptionUser(L"No S-63 hardware identifier (HW_ID) is set", L"", kS63PermitUnit, 305);
    std::map<std::wstring, SCellPermit> permits;
    // Order decides which permit counts: the file under the SENC folder is read before the one in
    // the exchange set, so its entries win. An empty folder is left out.
    std::vector<file::CFileName> files;
    if (!m_sencFolder.IsEmpty())
        files.emplace_back(m_sencFolder.CombineFolder(L"certificates").Combine(L"PERMIT.TXT"));
    if (!exchangeSetRoot.IsEmpty())
        files.emplace_back(exchangeSetRoot.Combine(L"PERMIT.TXT"));
    for (const file::CFileName& file : files)
        for (auto& [name, permit] : ReadPermitFile(file, *m_hwId, logger))
            permits.emplace(name, permit); // the first valid permit of a cell wins
    return permits;
}

std::optional<std::string> CAuthenticationSettings::ReadHardwareIdSetting()
{
    qvx::CProfilePrivate profile(L"S-63");
    const std::wstring value = profile.GetString(L"HW_ID", L"", false);
    if (value.empty())
        return std::nullopt;
    return plat::text::ToAnsi(value);
}

void CAuthenticationSettings::WriteHardwareIdSetting(const std::string& hwId)
{
    HardwareKey(hwId); // refuses anything but 5 characters
    if (!qvx::WriteApplicationProfileString(L"S-63", L"HW_ID", plat::text::FromAnsi(hwId)))
        throw env::CExceptionUser(L"Unable to store the S-63 hardware identifier (HW_ID)", L"", kS63PermitUnit, 331);
}

} // namespace s63
