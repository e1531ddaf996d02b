// The identifier of a cell everywhere a SENC names one: the cell name and
// its 16-bit product and usage (product in the high byte). Directories,
// cell maps and filters order cells by the band's ordering key, then by
// name, so cells of one band list together.
#pragma once

#include <cstdint>
#include <string>

namespace s57 {

// 1 to 8 characters from A-Z, 0-9 and '_' after upper-casing. Cell names
// come from outside (catalogues, update-service lists, users) and later name
// folders that get deleted: every one passes this test before it names anything.
bool IsValidCellName(const std::wstring& name);

// The intended usage an ENC cell name spells: for an 8-character name whose
// third character is '1' to '6', that digit; otherwise 0xFF.
uint8_t UsageFromCellName(const std::wstring& name);

struct SCellIdentifier {
    std::wstring name;
    uint16_t productAndUsage = 0;

    SCellIdentifier() = default;
    SCellIdentifier(std::wstring cellName, uint16_t value) : name(std::move(cellName)), productAndUsage(value) {}

    // The name upper-cased, the usage taken from it (UsageFromCellName).
    static SCellIdentifier FromName(const std::wstring& cellName, uint8_t product);

    uint8_t Product() const { return static_cast<uint8_t>(productAndUsage >> 8); }
    uint8_t Usage() const { return static_cast<uint8_t>(productAndUsage & 0xFF); }

    friend bool operator==(const SCellIdentifier& a, const SCellIdentifier& b)
    {
        return a.productAndUsage == b.productAndUsage && a.name == b.name;
    }
    // ProductAndUsageKey first, then the name; values of one key with
    // different usage bytes order by the raw value so the order stays strict.
    friend bool operator<(const SCellIdentifier& a, const SCellIdentifier& b);
};

// The name the SDK's cell information uses for the same identifier.
using CCellIdentity = SCellIdentifier;

// "NAME (0x0105)": identifiers in log texts and test failures.
std::wstring DescribeCellIdentifier(const SCellIdentifier& id);

} // namespace s57
