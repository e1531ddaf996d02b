// The description of one field in an ISO/IEC 8211 data descriptive record:
// structure and type codes, repeating and two-byte flags, the field name and
// one subfield description per name of its array descriptor, made from its
// format controls ("(b11,b14,2b11,3A,2A(8),R(4))" and the like).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace iso8211 {

// Data kind of a subfield, from its format control.
enum ESubfieldKind : int {
    kKindBitField = 0,      // "B" or "B(n)"
    kKindBinaryLsbFirst = 1, // "bTW"
    kKindBinaryMsbFirst = 2, // "B" followed by anything but "("
    kKindText = 3,           // "A", "C", "I", "R", "S"
    kKindTwoByteText = 4,    // "A" in a two-byte field
    kKindIgnored = 5,        // "X"
    kKindUnreadable = 6,
};

class CDataDescriptiveSubfield {
public:
    CDataDescriptiveSubfield(std::string format, uint32_t index, bool twoByte);

    const std::string& GetFormat() const { return m_format; }
    uint32_t GetIndex() const { return m_index; }
    // Bytes per value; 0 when variable.
    uint32_t GetWidth() const { return m_width; }
    int GetKind() const { return m_kind; }
    // The number in parentheses from the third character ("A(8)" gives 8), else 0.
    uint32_t GetFormatWidth() const;
    // False for a "b" format, or a "B" format not followed by "(", of fewer than three characters.
    static bool IsWellFormed(const std::string& format);

private:
    uint32_t WidthOfFormat() const;
    int KindOfFormat() const;

    std::string m_format;
    uint32_t m_index;
    bool m_twoByte;
    uint32_t m_width = 0;
    int m_kind = kKindUnreadable;
};

class CDataDescriptiveField {
public:
    bool Read(const uint8_t* bytes, uint32_t length, uint32_t fieldControlLength, char inlineCodeExtension);

    // The subfield of that name; the last one when the descriptor repeats a name.
    const CDataDescriptiveSubfield* FindSubfield(std::string_view name) const;
    bool GetSubfieldIndex(uint32_t& index, std::string_view name) const;
    int GetSubfieldKind(std::string_view name) const;

    // The format list of the format controls (exposed for its tests).
    static std::vector<std::string> SplitFormatControls(const std::string& formatControls);

    int GetDataStructureCode() const { return m_dataStructureCode; }
    int GetDataTypeCode() const { return m_dataTypeCode; }
    bool IsRepeating() const { return m_repeating; }
    bool IsTwoByte() const { return m_twoByte; }
    const std::string& GetEscapeSequence() const { return m_escapeSequence; }
    const std::wstring& GetName() const { return m_name; }
    const std::string& GetArrayDescriptor() const { return m_arrayDescriptor; }
    const std::string& GetFormatControls() const { return m_formatControls; }
    // Widths in group order; empty when the field kept no subfields.
    const std::vector<uint32_t>& GetWidths() const { return m_widths; }
    // Sum of the widths when every one is fixed, else 0.
    uint32_t GetFixedGroupSize() const { return m_fixedGroupSize; }
    uint32_t GetSubfieldCount() const { return static_cast<uint32_t>(m_widths.size()); }
    // The subfield descriptions in group order (for the walk by index).
    const std::vector<const CDataDescriptiveSubfield*>& GetSubfieldsInOrder() const { return m_inOrder; }

private:
    static void ExpandFormatGroup(std::vector<std::string>& out, const std::string& text, size_t& pos, int depth);

    int m_dataStructureCode = 0;
    int m_dataTypeCode = 0;
    bool m_repeating = false;
    bool m_twoByte = false;
    std::string m_escapeSequence = "   ";
    std::wstring m_name;
    std::string m_arrayDescriptor;
    std::string m_formatControls;
    std::vector<uint32_t> m_widths;
    uint32_t m_fixedGroupSize = 0;
    std::vector<std::unique_ptr<CDataDescriptiveSubfield>> m_subfields;
    std::vector<const CDataDescriptiveSubfield*> m_inOrder;
    // Names of up to seven bytes by packed key (ShortName.h) in key order,
    // longer ones by text.
    std::vector<std::pair<uint64_t, const CDataDescriptiveSubfield*>> m_shortNames;
    std::unordered_map<std::string, const CDataDescriptiveSubfield*> m_longNames;
};

} // namespace iso8211
