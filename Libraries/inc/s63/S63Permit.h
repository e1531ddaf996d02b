// S-63 cell permits and decryption. A user's PERMIT.TXT carries, per cell,
// the two cell keys encrypted with the hardware identifier (HW_ID) of the
// user's system; the HW_ID unlocks them, and a cell key decrypts the cell
// file, which is a zip holding the plain S-57 file. The HW_ID protects every
// cell key: it is an owner-only user setting, never logged or shown, never
// passed on a command line.
#pragma once

#include <s63/S63Signature.h>

#include <file/FileName.h>
#include <pvc/DateTime.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qvx {
class CLogger;
}

namespace s63 {

using CCellKey = std::array<uint8_t, 5>;

struct SCellPermit {
    std::wstring cellName;
    pvc::CDateTime expiry; // the permit's last day (UTC midnight)
    CCellKey key1{};
    CCellKey key2{};
};

// Blowfish in ECB mode without padding, with exactly the key length given
// (S-63 uses 5- and 6-byte keys). The data length must be a multiple of 8.
CBytes BlowfishEcb(bool encrypt, const uint8_t* key, size_t keyLength, const CBytes& data);

// The 6-byte Blowfish key of a HW_ID: its 5 characters and its first again.
std::array<uint8_t, 6> HardwareKey(const std::string& hwId);

// The check value of a permit: Blowfish with the hardware key over the CRC-32
// of the permit's first 48 characters (4 bytes, most significant first) and
// four bytes 04.
CBytes PermitCheckValue(const std::string& first48, const std::string& hwId);

// Decodes one 64-character permit; false when it is malformed, its check
// value does not match this HW_ID or a key does not unlock to 5 bytes + 03 03 03.
bool DecodeCellPermit(const std::string& permit, const std::string& hwId, SCellPermit& out);

// The permits of a PERMIT.TXT: ':' lines are headers; a record's first field
// is the 64-character permit. A permit that fails is skipped with "Invalid
// cell permit for <name>" to destination 2; the first valid permit of a cell
// wins. A missing file gives no permits.
std::map<std::wstring, SCellPermit> ReadPermitFile(const file::CFileName& path, const std::string& hwId,
                                                   qvx::CLogger* logger = nullptr);

// Decrypts a cell file (key 1, else key 2) and unzips its single entry.
// Caps: 512 MiB unpacked and a ratio within 1000:1. Throws
// env::CExceptionUser on any failure.
CBytes DecryptCell(const CBytes& bytes, const SCellPermit& permit);

// How a source is authenticated: whether it is S-63, whether it is update
// media, the SENC (whose certificates folder may hold the user's
// PERMIT.TXT), the administrator's key (the built-in one; tests inject
// another) and the HW_ID, when one is set.
class CAuthenticationSettings {
public:
    CAuthenticationSettings() = default;
    // Reads the HW_ID from the user setting "S-63", "HW_ID".
    CAuthenticationSettings(bool isS63, bool isUpdateMedia, const file::CFolderName& sencFolder);

    bool IsS63() const { return m_isS63; }
    bool IsUpdateMedia() const { return m_isUpdateMedia; }
    const file::CFolderName& GetSencFolder() const { return m_sencFolder; }
    const SDsaPublicKey& GetSchemeAdministratorKey() const { return m_saKey; }
    void SetSchemeAdministratorKey(const SDsaPublicKey& key) { m_saKey = key; }
    const std::optional<std::string>& GetHardwareId() const { return m_hwId; }
    void SetHardwareId(std::optional<std::string> hwId) { m_hwId = std::move(hwId); }

    // The permits of the SENC's "certificates/PERMIT.TXT", then of the
    // exchange set's "PERMIT.TXT"; the first valid permit of a cell wins.
    // Throws "No S-63 hardware identifier (HW_ID) is set" without a HW_ID.
    std::map<std::wstring, SCellPermit> ReadPermits(const file::CFolderName& exchangeSetRoot,
                                                    qvx::CLogger* logger) const;

    // The stored HW_ID, or none.
    static std::optional<std::string> ReadHardwareIdSetting();
    // Stores the HW_ID (5 characters) in the user hive; throws for another length.
    static void WriteHardwareIdSetting(const std::string& hwId);

private:
    bool m_isS63 = false;
    bool m_isUpdateMedia = false;
    file::CFolderName m_sencFolder;
    SDsaPublicKey m_saKey = BuiltInSchemeAdministratorKey();
    std::optional<std::string> m_hwId;
};

} // namespace s63
