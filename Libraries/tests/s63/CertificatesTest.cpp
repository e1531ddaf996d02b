/*
 * Installs the built-in certificate into a fresh folder, parses the installed file with OpenSSL
 * and compares its DSA numbers with those in the key text file of the shared data. Both sides meet
 * as hexadecimal text: ReadIhoPub strips the layout of the text file, and ParamHex prints the
 * numbers of the parsed key. A second installation over the first must leave a file of the same
 * size.
 */
#include "S63Support.h"

#include <s63/Certificates.h>

#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The "// BIG x" blocks of the published key file, as hexadecimal texts.
std::map<std::string, std::string> ReadIhoPub()
{
    std::ifstream in(std::string(QV_SHARED_DATA) + "/s63/IHO.PUB", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    std::map<std::string, std::string> out;
    // The digits run up to the full stop and may span several lines, with either line end.
    const std::regex block(R"(// BIG (\w)\r?\n([0-9A-Fa-f \r\n]+)\.)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), block); it != std::sregex_iterator(); ++it) {
        std::string hex;
        // Upper case without blanks is the form BN_bn2hex prints, so the texts compare directly.
        for (char c : (*it)[2].str())
            if (std::isxdigit(static_cast<unsigned char>(c)))
                hex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        out[(*it)[1].str()] = hex;
    }
    return out;
}

std::string ParamHex(EVP_PKEY* key, const char* name)
{
    BIGNUM* bn = nullptr;
    if (!EVP_PKEY_get_bn_param(key, name, &bn))
        return "(missing)";
    char* hex = BN_bn2hex(bn);
    std::string out = hex;
    OPENSSL_free(hex);
    BN_free(bn);
    return out;
}

} // namespace

TEST(Certificates, InstalledIhoCertificateIsTheBlobAndCarriesThePublishedKey)
{
    // Neither "nested" nor "certificates" exists yet, so the installation has to create both
    // levels.
    const fs::path folder = s63test::MakeUniqueTempFolder("qv_s63_certs") / "nested" / "certificates";
    s63::InstallBuiltInCertificates(file::CFolderName(folder.wstring()));

    std::ifstream in(folder / "iho.crt", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, s63::BuiltInIhoCertificate());
    EXPECT_FALSE(fs::exists(folder / "primar.crt"));

    // d2i_PUBKEY advances p past the bytes it consumed, which the check for trailing bytes relies
    // on.
    const unsigned char* p = written.data();
    EVP_PKEY* key = d2i_PUBKEY(nullptr, &p, static_cast<long>(written.size()));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(p, written.data() + written.size()) << "trailing bytes after the key";
    EXPECT_TRUE(EVP_PKEY_is_a(key, "DSA"));
    const auto published = ReadIhoPub();
    ASSERT_EQ(published.size(), 4u);
    const struct {
        const char* block;
        const char* param;
    } rows[] = {{"p", OSSL_PKEY_PARAM_FFC_P}, {"q", OSSL_PKEY_PARAM_FFC_Q}, {"g", OSSL_PKEY_PARAM_FFC_G},
                {"y", OSSL_PKEY_PARAM_PUB_KEY}};
    for (const auto& r : rows)
        EXPECT_EQ(ParamHex(key, r.param), published.at(r.block)) << r.block;
    EVP_PKEY_free(key);

    // Installing again over an existing folder rewrites the same bytes.
    s63::InstallBuiltInCertificates(file::CFolderName(folder.wstring()));
    EXPECT_EQ(fs::file_size(folder / "iho.crt"), written.size());
    // Two levels up from "certificates" is the unique folder itself.
    fs::remove_all(folder.parent_path().parent_path());
}
