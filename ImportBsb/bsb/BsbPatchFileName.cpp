/*
 * Turns the name of a patch file into the fields that say which panel it patches and how. The
 * constructor does all the work in one pass and throws at the first part it cannot accept, so an
 * object exists only for a fully read name. The sub-type is settled before the panel, because it
 * decides whether the panel part counts as a number at all. Two helpers treat zeros differently:
 * one strips them as text, the other reads a value and respects a "0x" prefix.
 */
#include "bsb/BsbPatch.h"

#include "bsb/DocumentationFile.h"

#include <ras/BsbChartName.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileName.h>
#include <qvx/ItemsFromString.h>

#include <plat/Text.h>

#include <cstdint>
#include <limits>

namespace ras {

namespace {

const wchar_t* const kPatchNameUnit = L"BsbPatchFileName";
// Passed as the line argument of the errors and the context scope; as constants they stay the same
// when code moves.
constexpr int kPatchNameLineScope = 60;
constexpr int kPatchNameLineForm = 66;
constexpr int kPatchNameLineSubType = 74;
constexpr int kPatchNameLineChartNumber = 80;
constexpr int kPatchNameLinePanel = 88;
constexpr int kPatchNameLineType = 104;

const wchar_t* const kWronglyFormed = L"Wrongly formed patch filename";
const wchar_t* const kWronglyFormedDetail =
    L"Not of the form NNNNN_NN_VV_VV_TYP_SUB or NNNNN_NN_VV_??_VV_TYP_SUB";
const wchar_t* const kInvalidPatchName = L"Invalid file name for patch";

// A panel part read as a whole number: decimal, or hexadecimal after "0x";
// 0 when it is not entirely such a number or beyond the signed 32-bit range.
// Leading zeros are skipped, but not the one of a "0x" prefix.
int64_t ReadPanelNumber(const std::wstring& part)
{
    size_t zeros = 0;
    // "007" becomes "7" and "000x1F" becomes "0x1F", which then reads as 31.
    while (zeros + 1 < part.size() && part[zeros] == L'0' && part[zeros + 1] != L'x' && part[zeros + 1] != L'X')
        ++zeros;
    const std::wstring text = part.substr(zeros);
    int base = 10;
    size_t start = 0;
    // A bare "0x" is too short to count as hexadecimal; it is read as decimal, where the "x" ends
    // it with 0.
    if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        base = 16;
        start = 2;
    }
    if (start >= text.size())
        return 0;
    int64_t value = 0;
    for (size_t i = start; i < text.size(); ++i) {
        const wchar_t c = text[i];
        int digit = -1;
        if (c >= L'0' && c <= L'9')
            digit = c - L'0';
        else if (base == 16 && c >= L'a' && c <= L'f')
            digit = c - L'a' + 10;
        else if (base == 16 && c >= L'A' && c <= L'F')
            digit = c - L'A' + 10;
        if (digit < 0)
            return 0;
        value = value * base + digit;
        // Tested after every digit, so the value entering the next multiplication fits 31 bits and
        // the 64-bit sum cannot overflow, however long the part is.
        if (value > std::numeric_limits<int32_t>::max())
            return 0;
    }
    return value;
}

} // namespace

// The last character is never removed, so a text of zeros keeps one "0"; an empty text comes back
// empty.
std::wstring CBsbPatchFileName::RemoveLeadingZeros(const std::wstring& text)
{
    size_t first = 0;
    while (first + 1 < text.size() && text[first] == L'0')
        ++first;
    return text.substr(first);
}

CBsbPatchFileName::CBsbPatchFileName(const std::wstring& path) : m_path(path)
{
    env::CContextScope scope(L"Parsing patch file name", path, kPatchNameUnit, kPatchNameLineScope);

    // 1, 2.
    const std::wstring title = file::CFileName(path).GetTitle();
    const std::vector<std::wstring> parts = qvx::SplitString(title, L"_", 1);
    if (parts.size() != 6 && parts.size() != 7)
        throw env::CExceptionUser(kWronglyFormed, kWronglyFormedDetail, kPatchNameUnit, kPatchNameLineForm);
    // With seven parts, parts[3] is the ignored one, and update and type each move up by one
    // index. The sub-type is taken from the back and needs no such choice.
    const bool sevenParts = parts.size() == 7;

    // 3.
    const std::wstring subType = plat::text::ToUpper(parts.back());
    if (subType == L"BSB")
        m_subType = BsbPatchSubType::Bsb;
    else if (subType == L"KAP")
        m_subType = BsbPatchSubType::Kap;
    else
        throw env::CExceptionUser(L"Unknown patch sub-type ", parts.back(), kPatchNameUnit, kPatchNameLineSubType);

    // 4. The chart number names the store's container and the documentation
    // file beside the patch, so it must be fit to be part of a path.
    const std::wstring chartNumber = RemoveLeadingZeros(parts[0]);
    if (!IsSafeBsbFileName(chartNumber))
        throw env::CExceptionUser(kInvalidPatchName, title, kPatchNameUnit, kPatchNameLineChartNumber);

    // 5.
    const std::wstring panelPart = RemoveLeadingZeros(parts[1]);
    // Stays 0 for a documentation file patch, whose panel part is not checked as a number and only
    // goes into the working name.
    uint32_t panelIndex = 0;
    if (m_subType == BsbPatchSubType::Kap) {
        // Reads the raw part, since RemoveLeadingZeros would strip the "0" of a "0x" prefix.
        // Unreadable text gives 0 and is refused together with a real 0.
        const int64_t panel = ReadPanelNumber(parts[1]);
        if (panel < 1)
            throw env::CExceptionUser(kInvalidPatchName, title, kPatchNameUnit, kPatchNameLinePanel);
        // Names count panels from 1, the index from 0: "01" gives index 0, the "A" in "B18751_A".
        panelIndex = static_cast<uint32_t>(panel - 1);
    }
    m_chartKey = plat::text::ToUpper(MakeBsbChartName(chartNumber, panelIndex));

    // 6.
    m_editionNumber.Parse(parts[2] + L"." + parts[sevenParts ? 4 : 3]);

    // 7.
    const std::wstring& typePart = parts[sevenParts ? 5 : 4];
    // Compared in upper case, so "ntm" is accepted, while the error quotes the part as it was
    // spelt.
    const std::wstring type = plat::text::ToUpper(typePart);
    if (type == L"NTM")
        m_type = BsbPatchType::Ntm;
    else if (type == L"NCE")
        m_type = BsbPatchType::Nce;
    else if (type == L"CHT")
        m_type = BsbPatchType::Cht;
    else
        throw env::CExceptionUser(L"Unknown patch type ", typePart, kPatchNameUnit, kPatchNameLineType);

    // 8.
    m_documentationFileName = chartNumber + L".BSB";
    m_workingName = chartNumber + L"_" + panelPart;
}

} // namespace ras
