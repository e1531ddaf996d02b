/*
 * Tests S-63 permits, signatures and cell decryption, partly against the worked example in the
 * shared data and partly against material that S63Support generates. Most refusals are checked
 * through ProblemOf, which turns an expected exception into its problem text, so the exact wording
 * of the library's messages is part of what is tested. The negative cases mostly start from a
 * valid input and change one thing, so that the refusal can be put down to that change. Tests that
 * write files work in a folder of their own and delete it at the end.
 */
#include "S63Support.h"

#include <s63/S63Permit.h>
#include <s63/S63Signature.h>

#include <env/Exception.h>
#include <qvx/AppRegistry.h>
#include <qvx/Crc32.h>
#include <qvx/EnvironmentReport.h>
#include <qvx/Logger.h>
#include <qvx/Zipper.h>

#include <gtest/gtest.h>

#include <openssl/bn.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
using s63::CBytes;

namespace {

// key=value lines of the worked example of the S-63 standard.
std::map<std::string, std::string> WorkedExample()
{
    // If the file is missing the map stays empty, and the first test then fails on its HW_ID
    // check.
    std::ifstream in(std::string(QV_SHARED_DATA) + "/s63/s63_worked_examples.txt");
    std::map<std::string, std::string> out;
    for (std::string line; std::getline(in, line);) {
        // getline cuts only at the line feed, so a carriage return would otherwise end up in the
        // value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The split is at the first "=", so a value may contain more of them. A repeated key keeps
        // its last value.
        const size_t eq = line.find('=');
        if (!line.empty() && line[0] != '#' && eq != std::string::npos)
            out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

CBytes Hex(const std::string& text)
{
    CBytes out;
    // Two digits make a byte: "0A1B" gives 0A and 1B. An odd last digit is dropped.
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

// The placeholder returned when nothing is thrown makes the comparison fail with a readable text.
// Exceptions not derived from env::CExceptionBase pass through and fail the test in GoogleTest.
std::wstring ProblemOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const env::CExceptionBase& e) {
        return e.GetProblem();
    }
    return L"(no exception)";
}

// Keeps the destination bits with each text, so a test can check where a message was sent as well
// as what it says.
class CCapturingLogger : public qvx::CLogger {
public:
    void OnLog(CDestinationSet destinations, const std::wstring& text) override
    {
        lines.push_back({destinations.Bits(), text});
    }
    std::vector<std::pair<uint32_t, std::wstring>> lines;
};

} // namespace

TEST(S63Permit, WorkedExampleOfTheStandard)
{
    auto ex = WorkedExample();
    ASSERT_EQ(ex["HW_ID"], "12348");
    const std::string permit = ex["CELL_PERMIT"];
    ASSERT_EQ(permit.size(), 64u);

    // The CRC covers the first 48 characters: name, expiry and both encrypted keys, but not the
    // check value. Testing it separately shows whether a wrong check value comes from the CRC or
    // from a later stage.
    EXPECT_EQ(qvx::UpdateCrc32(0, permit.data(), 48), 0x2E8885D5u);
    EXPECT_EQ(s63::PermitCheckValue(permit.substr(0, 48), ex["HW_ID"]), Hex("795C77B204F54D48"));
    s63::SCellPermit decoded;
    ASSERT_TRUE(s63::DecodeCellPermit(permit, ex["HW_ID"], decoded));
    EXPECT_EQ(decoded.cellName, L"NO4D0613");
    EXPECT_EQ(CBytes(decoded.key1.begin(), decoded.key1.end()), Hex(ex["CELL_KEY_1_HEX"]));
    EXPECT_EQ(CBytes(decoded.key2.begin(), decoded.key2.end()), Hex(ex["CELL_KEY_2_HEX"]));
    EXPECT_EQ(decoded.expiry, pvc::CDateTime::FromUtcFields(2000, 8, 30));

    // Each row departs from the accepted call in one respect. The changed expiry turns 20000830
    // into 20000831, still a real date, so only the check value can give it away.
    const struct {
        const char* why;
        std::string permit;
        std::string hwId;
    } refused[] = {
        {"wrong HW_ID", permit, "12349"},
        {"changed name character", "NO4D0614" + permit.substr(8), "12348"},
        {"changed expiry", permit.substr(0, 15) + "1" + permit.substr(16), "12348"},
        {"changed key 1 digit", permit.substr(0, 16) + "C" + permit.substr(17), "12348"},
        {"changed check value", permit.substr(0, 63) + "9", "12348"},
        {"short permit", permit.substr(0, 63), "12348"},
        {"HW_ID of 4 characters", permit, "1234"},
    };
    for (const auto& row : refused) {
        s63::SCellPermit out;
        EXPECT_FALSE(s63::DecodeCellPermit(row.permit, row.hwId, out)) << row.why;
    }
}

TEST(S63Permit, PermitFileSkipsHeadersShortLinesAndBadPermits)
{
    const std::string good = WorkedExample()["CELL_PERMIT"];
    const uint8_t k1[5] = {1, 2, 3, 4, 5}, k2[5] = {6, 7, 8, 9, 10};
    const std::string other = s63test::MakeCellPermit("GB40162A", "20991231", k1, k2, "12348");
    // Position 20 lies in the 16 digits of key 1 (positions 16 to 31). The digit is swapped for A
    // or B, whichever it is not, so the text is sure to change while remaining hexadecimal.
    const std::string tampered = other.substr(0, 20) + (other[20] == 'A' ? "B" : "A") + other.substr(21);
    const fs::path folder = s63test::MakeUniqueTempFolder("qv_permit");
    const fs::path path = folder / "PERMIT.TXT";
    // The temporary stream is destroyed at the end of the statement, so the file is closed before
    // it is read. The tampered permit comes before the valid one for the same cell, which shows
    // that a refused line does not block a later good one.
    std::ofstream(path, std::ios::binary) << ":DATE 20240101 12:00\r\n:VERSION 2\r\n:ENC\r\n"
                                          << tampered << ",0,0,GB,\r\n"
                                          << "SHORT,0,0\r\n"
                                          << good << ",0,0,NO,\r\n"
                                          << other << ",0,0,GB,\r\n"
                                          << ":ECS\r\n";
    CCapturingLogger logger;
    const auto permits = s63::ReadPermitFile(path.wstring(), "12348", &logger);
    ASSERT_EQ(permits.size(), 2u);
    EXPECT_EQ(permits.at(L"NO4D0613").expiry, pvc::CDateTime::FromUtcFields(2000, 8, 30));
    EXPECT_EQ(CBytes(permits.at(L"GB40162A").key2.begin(), permits.at(L"GB40162A").key2.end()),
              CBytes(k2, k2 + 5));
    // Only the two bad permits are logged, in file order; the lines starting with a colon are
    // passed over silently. A tampered permit is reported by its cell name, a short one by the
    // text it has.
    ASSERT_EQ(logger.lines.size(), 2u);
    EXPECT_EQ(logger.lines[0], std::make_pair(4u, std::wstring(L"Invalid cell permit for GB40162A")));
    EXPECT_EQ(logger.lines[1], std::make_pair(4u, std::wstring(L"Invalid cell permit for SHORT")));
    // A missing permit file counts as one without permits and is no error.
    EXPECT_TRUE(s63::ReadPermitFile((folder / "none.txt").wstring(), "12348").empty());
    fs::remove_all(folder);
}

// Checks the built-in key by arithmetic alone, without a signature: q must divide p - 1, and g and
// y must lie in the subgroup of order q. With small numbers, p = 23 and q = 11 fit because 22 mod
// 11 = 0, and g = 2 fits because 2^11 = 2048 = 89 * 23 + 1. A mistyped digit in any of the four
// numbers would almost surely break one of these conditions.
TEST(S63Signature, SchemeAdministratorKeyIsTheConsistentPublishedKey)
{
    const s63::SDsaPublicKey& key = s63::BuiltInSchemeAdministratorKey();
    EXPECT_EQ(key.p.size(), 64u);
    EXPECT_EQ(key.q.size(), 20u);
    BN_CTX* ctx = BN_CTX_new();
    BIGNUM* p = BN_bin2bn(key.p.data(), 64, nullptr);
    BIGNUM* q = BN_bin2bn(key.q.data(), 20, nullptr);
    BIGNUM* g = BN_bin2bn(key.g.data(), static_cast<int>(key.g.size()), nullptr);
    BIGNUM* y = BN_bin2bn(key.y.data(), static_cast<int>(key.y.size()), nullptr);
    BIGNUM* t = BN_new();
    BN_sub(t, p, BN_value_one());
    BN_mod(t, t, q, ctx);
    EXPECT_TRUE(BN_is_zero(t)) << "(p - 1) mod q";
    BN_mod_exp(t, g, q, p, ctx);
    EXPECT_TRUE(BN_is_one(t)) << "g^q mod p";
    BN_mod_exp(t, y, q, p, ctx);
    EXPECT_TRUE(BN_is_one(t)) << "y^q mod p";
    for (BIGNUM* b : {p, q, g, y, t})
        BN_free(b);
    BN_CTX_free(ctx);
}

TEST(S63Signature, SignatureFileParser)
{
    const std::string r = "// Signature part R:\r\n0A1B 2C3D.\r\n";
    // Mixes lower case, a line break inside the number and a blank at the start of a line; all of
    // it must read as one number of 10 bytes.
    const std::string s = "// Signature part S:\r\n0123 4567 89ab cdef\r\n 0011.\r\n";
    const std::string key = "// BIG p\r\nFF.\r\n// BIG q\r\n01.\r\n// BIG g\r\n02.\r\n// BIG y\r\n03.\r\n";
    const std::string text = r + s + r + s + key;
    const s63::CSignatureFile f = s63::ParseSignatureFile(CBytes(text.begin(), text.end()));
    EXPECT_EQ(f.r1, Hex("0A1B2C3D"));
    EXPECT_EQ(f.s1, Hex("0123456789ABCDEF0011"));
    EXPECT_EQ(f.r2, f.r1);
    EXPECT_EQ(f.dataServerKey.p, Hex("FF"));
    EXPECT_EQ(f.dataServerKey.y, Hex("03"));
    // The key text has to come back character for character, because it is what the
    // administrator's signature covers.
    EXPECT_EQ(f.keyText, key);

    // The layout is strict: every block must be present, in order, purely hexadecimal and closed
    // by a full stop with nothing after it on the line. All failures share one problem text, so
    // the row's label tells which case broke.
    const struct {
        const char* why;
        std::string text;
    } refused[] = {
        {"block without its \".\"", r + "// Signature part S:\r\n0123 4567\r\n" + r + s + key},
        {"blocks out of order", s + r + r + s + key},
        {"a block missing", r + s + r + s + "// BIG p\r\nFF.\r\n// BIG q\r\n01.\r\n// BIG g\r\n02.\r\n"},
        {"not hexadecimal", r + "// Signature part S:\r\n01G3.\r\n" + r + s + key},
        {"text after the end", r + "// Signature part S:\r\n0123. 45\r\n" + r + s + key},
        {"empty", ""},
    };
    for (const auto& row : refused)
        EXPECT_EQ(ProblemOf([&] { s63::ParseSignatureFile(CBytes(row.text.begin(), row.text.end())); }),
                  L"Invalid signature file")
            << row.why;
}

TEST(S63Signature, CellSignedByATestDataServerVerifiesAndTamperingFails)
{
    const s63test::STestDsaKey administrator, dataServer;
    CBytes cell = s63test::ReadBytes(std::string(QV_SHARED_DATA) + "/s57/ecdis_chart1/ENC_ROOT/AA5C1AB1.000");
    // ReadBytes returns an empty vector for a missing file, and the byte flip further down needs
    // at least one byte.
    ASSERT_FALSE(cell.empty());
    const std::string signature = s63test::MakeSignatureFile(administrator, dataServer, cell);
    const CBytes sig(signature.begin(), signature.end());
    EXPECT_NO_THROW(s63::VerifyCellSignature(cell, sig, administrator.publicKey));

    // The key text is hashed with CR LF line ends, whatever the file has.
    std::string lf = signature;
    // Each pass removes the carriage return of the first remaining pair, until the file has bare
    // line feeds only. The administrator signed the CR LF form, so verification succeeds only if
    // those line ends are restored before hashing.
    for (size_t i; (i = lf.find("\r\n")) != std::string::npos;)
        lf.erase(i, 1);
    EXPECT_NO_THROW(s63::VerifyCellSignature(cell, CBytes(lf.begin(), lf.end()), administrator.publicKey));

    const s63::CSignatureFile parsed = s63::ParseSignatureFile(sig);
    // The first signature pair belongs to the cell and is checked with the data server's key taken
    // from the file itself.
    EXPECT_TRUE(s63::VerifyDsaSha1Direct(cell.data(), cell.size(), parsed.r1, parsed.s1, parsed.dataServerKey));

    // One flipped bit in the cell leaves the administrator's signature over the key text intact,
    // so the error must name the cell and not the certificate.
    CBytes flipped = cell;
    flipped[flipped.size() / 2] ^= 0x01;
    EXPECT_EQ(ProblemOf([&] { s63::VerifyCellSignature(flipped, sig, administrator.publicKey); }),
              L"Cell signature is not valid");
    EXPECT_FALSE(s63::VerifyDsaSha1Direct(flipped.data(), flipped.size(), parsed.r1, parsed.s1, parsed.dataServerKey));
    EXPECT_EQ(ProblemOf([&] { s63::VerifyCellSignature(cell, sig, s63::BuiltInSchemeAdministratorKey()); }),
              L"Data server certificate is not signed by the scheme administrator");
    // A data server cannot vouch for itself: its own key in the administrator's place is refused
    // like any other wrong key.
    EXPECT_EQ(ProblemOf([&] { s63::VerifyCellSignature(cell, sig, dataServer.publicKey); }),
              L"Data server certificate is not signed by the scheme administrator");

    // Signatures outside the scheme's limits never verify: r = 0, s = q.
    EXPECT_FALSE(s63::VerifyDsaSha1(cell.data(), cell.size(), CBytes{0}, parsed.s1, parsed.dataServerKey));
    // Valid values of r and s lie strictly between 0 and q, so q itself is the smallest s that is
    // too large.
    EXPECT_FALSE(s63::VerifyDsaSha1(cell.data(), cell.size(), parsed.r1, parsed.dataServerKey.q, parsed.dataServerKey));
}

TEST(S63Permit, DecryptsAnEncryptedCellWithEitherKey)
{
    const CBytes cell = s63test::ReadBytes(std::string(QV_SHARED_DATA) + "/s57/ecdis_chart1/ENC_ROOT/AA5C1AB1.000");
    const uint8_t key[5] = {0xC1, 0xCB, 0x51, 0x8E, 0x9C};
    const uint8_t wrong[5] = {0x42, 0x15, 0x71, 0xCC, 0x66};
    const CBytes encrypted = s63test::EncryptCell(cell, L"AA5C1AB1.000", key);
    s63::SCellPermit permit;
    permit.cellName = L"AA5C1AB1";
    // The right key comes first and the wrong one second; the swap below reverses them, so the
    // second attempt must also succeed when the first key fails.
    std::copy(key, key + 5, permit.key1.begin());
    std::copy(wrong, wrong + 5, permit.key2.begin());
    EXPECT_EQ(s63::DecryptCell(encrypted, permit), cell);
    std::swap(permit.key1, permit.key2);
    EXPECT_EQ(s63::DecryptCell(encrypted, permit), cell);
    // After the swap key1 holds the wrong key, so this copy removes the right one from the permit.
    permit.key2 = permit.key1; // both wrong
    EXPECT_EQ(ProblemOf([&] { s63::DecryptCell(encrypted, permit); }), L"Cell cannot be decrypted with its permit");
}

TEST(S63Permit, DecryptedZipsMustHoldOneReasonableEntry)
{
    const uint8_t key[5] = {1, 2, 3, 4, 5};
    s63::SCellPermit permit;
    // Both keys are right, so the refusals below come from the contents of the zip and not from a
    // failed decryption.
    std::copy(key, key + 5, permit.key1.begin());
    std::copy(key, key + 5, permit.key2.begin());
    // EncryptCell always writes a single entry, so zips with other contents are padded and
    // encrypted here.
    auto encryptZip = [&](CZipper& zipper) {
        CBytes zip;
        zipper.WriteToMemory(zip);
        while (zip.size() % 8 != 0)
            zip.push_back(0);
        return s63::BlowfishEcb(true, key, 5, zip);
    };
    // Zeros deflate at just over 1000:1: beyond the ratio cap.
    const CBytes zeros(8u << 20, 0);
    CZipper bomb;
    bomb.AddNamedBlock(zeros.data(), static_cast<uint32_t>(zeros.size()), L"AA5C1AB1.000");
    // ProblemOf returns only the problem text. The detail is needed too, to show that the size
    // limit stopped the unpacking and not some damage to the zip.
    try {
        s63::DecryptCell(encryptZip(bomb), permit);
        ADD_FAILURE() << "a zip unpacking at over 1000:1 was read";
    } catch (const env::CExceptionBase& e) {
        EXPECT_EQ(e.GetProblem(), L"Decrypted cell cannot be unpacked");
        EXPECT_NE(e.GetDetail().find(L"larger than the limit"), std::wstring::npos) << e.GetDetail();
    }

    const std::string text = "x";
    CZipper two;
    two.AddNamedBlock(text.data(), 1, L"A.000");
    two.AddNamedBlock(text.data(), 1, L"B.000");
    EXPECT_EQ(ProblemOf([&] { s63::DecryptCell(encryptZip(two), permit); }),
              L"Decrypted cell must hold exactly one file");
    // Three bytes cannot be split into 8-byte blocks, which is reported as such and not as a wrong
    // key.
    EXPECT_EQ(ProblemOf([&] { s63::DecryptCell(CBytes{1, 2, 3}, permit); }),
              L"Data is not a whole number of cipher blocks");
}

TEST(S63Permit, HardwareIdSettingAndPermitFilesOfSencAndExchangeSet)
{
    const fs::path root = s63test::MakeUniqueTempFolder("qv_s63_settings");
    fs::create_directories(root / "senc" / "certificates");
    fs::create_directories(root / "set");
    // The settings go to a registry folder inside the temporary one, so the test starts without a
    // stored HW_ID. The assertion that none is set depends on this coming first.
    setenv("QV_REGISTRY_USER_DIR", (root / "registry").c_str(), 1);
    qvx::SetApplicationRegistryKey(L"Quarvane", L"S63Test");

    EXPECT_FALSE(s63::CAuthenticationSettings::ReadHardwareIdSetting().has_value());
    // With no HW_ID stored, creating the settings still works; the error comes only when permits
    // are read.
    s63::CAuthenticationSettings none(true, false, file::CFolderName((root / "senc").wstring()));
    EXPECT_EQ(ProblemOf([&] { none.ReadPermits(file::CFolderName((root / "set").wstring()), nullptr); }),
              L"No S-63 hardware identifier (HW_ID) is set");
    EXPECT_EQ(ProblemOf([] { s63::CAuthenticationSettings::WriteHardwareIdSetting("123456"); }),
              L"The S-63 hardware identifier (HW_ID) must have 5 characters");
    s63::CAuthenticationSettings::WriteHardwareIdSetting("12348");
    EXPECT_EQ(s63::CAuthenticationSettings::ReadHardwareIdSetting(), std::optional<std::string>("12348"));
    // The environment report's dump of the settings names the value but
    // never shows it.
    const std::wstring registry = GetRegistryReport();
    EXPECT_NE(registry.find(L"HW_ID"), std::wstring::npos) << registry;
    EXPECT_EQ(registry.find(L"12348"), std::wstring::npos) << registry;

    // The SENC's permit of a cell wins over the exchange set's.
    const uint8_t a[5] = {1, 1, 1, 1, 1}, b[5] = {2, 2, 2, 2, 2};
    // The two files hold three permits for two cells. Keys of repeated 1s and 2s show in the
    // result which file a permit came from.
    std::ofstream(root / "senc" / "certificates" / "PERMIT.TXT")
        << ":ENC\r\n" << s63test::MakeCellPermit("AA5C1AB1", "20300101", a, a, "12348") << ",0,0,AA,\r\n";
    std::ofstream(root / "set" / "PERMIT.TXT")
        << ":ENC\r\n" << s63test::MakeCellPermit("AA5C1AB1", "20310101", b, b, "12348") << ",0,0,AA,\r\n"
        << s63test::MakeCellPermit("AA5C1AB2", "20310101", b, b, "12348") << ",0,0,AA,\r\n";
    // Created after the HW_ID is stored, so it does not matter to the test whether the object
    // reads the setting on construction or in ReadPermits.
    const s63::CAuthenticationSettings settings(true, false, file::CFolderName((root / "senc").wstring()));
    EXPECT_TRUE(settings.IsS63());
    const auto permits = settings.ReadPermits(file::CFolderName((root / "set").wstring()), nullptr);
    ASSERT_EQ(permits.size(), 2u);
    EXPECT_EQ(permits.at(L"AA5C1AB1").key1[0], 1);
    // The exchange set's permit for this cell runs a year longer, to 2031, and still loses: the
    // place of the file decides, not the later expiry.
    EXPECT_EQ(permits.at(L"AA5C1AB1").expiry, pvc::CDateTime::FromUtcFields(2030, 1, 1));
    EXPECT_EQ(permits.at(L"AA5C1AB2").key1[0], 2);
    // Undoes the process-wide registry key and environment variable before the folder they point
    // into is deleted.
    qvx::SetApplicationRegistryKey(L"");
    unsetenv("QV_REGISTRY_USER_DIR");
    fs::remove_all(root);
}

#include "../iso8211/FuzzReplay.h"

// With C linkage the symbol carries no parameter types, so the linker would not notice if this
// declaration and the definition drifted apart.
extern "C" int QvFuzzS63Texts(const uint8_t* data, size_t size);

// Seeds: a real signature file of a test data server and the worked
// example's permit; then seeded mutations.
TEST(S63Signature, FuzzSeedsAndMutantsReadWithoutFault)
{
    // The keys are new on every run, so the signature seed differs each time while the permit seed
    // stays the same.
    const s63test::STestDsaKey administrator, dataServer;
    const CBytes cell = s63test::ReadBytes(std::string(QV_SHARED_DATA) + "/s57/ecdis_chart1/ENC_ROOT/AA5C1AB1.000");
    const std::string signature = s63test::MakeSignatureFile(administrator, dataServer, cell);
    const std::string permits = ":ENC\r\n" + WorkedExample()["CELL_PERMIT"] + ",0,0,NO,\r\n";
    const std::vector<CBytes> seeds{CBytes(signature.begin(), signature.end()), CBytes(permits.begin(), permits.end())};
    qvfuzz::WriteSeedFolder("FuzzS63Texts", seeds);
    // Each seed is expected to run once as it is and 1500 times mutated: 2 * 1501 = 3002 calls.
    // The count guards against a replay that stops early; a crash in the reader would end the test
    // process itself.
    EXPECT_EQ(qvfuzz::Replay(&QvFuzzS63Texts, seeds, 1500), 2u * 1501u);
}
