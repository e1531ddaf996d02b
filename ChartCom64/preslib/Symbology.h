// S-52 look-up entries and their symbology instructions. An entry
// (CSymbology) says for which geometry and attribute values it applies, how
// it is shown (display priority, radar flag, display category, viewing
// group) and how it is drawn: an instruction string such as
// SY(BOYLAT13);TX(OBJNAM,1,2,2,'15110',0,0,CHBLK,26), parsed once into
// CDrawInfo objects when the entry is built.
//
// The instruction text may come from a cell (the SYMINS attribute), so the
// parser is total: it never throws for any text, never reads outside it,
// and answers false at the first instruction that is not valid, keeping
// the instructions before it. Codes and names match exactly and
// case-sensitively, except the LS line pattern words.
#pragma once

#include <s57/model/AttributeBlock.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace s57 {

class CPresentationLibrary;

// The conditional procedure number of a name (0 to 22), 23 for a name the
// table lacks; through the name index made at load.
int32_t GetConditionalProcedureIndex(const std::wstring& name);
// The table's name of 0 to 22, "CSP?????" for any other number.
std::wstring GetConditionalProcedureDisplayName(int32_t index);

class CSymbology {
public:
    // The kinds of instruction, by their type codes.
    enum Kind : int32_t {
        Kind_AC = 0,
        Kind_AP = 1,
        Kind_LC = 2,
        Kind_LS = 3,
        Kind_SY = 4,
        Kind_TE = 5,
        Kind_TX = 6,
        Kind_CS = 7,
        Kind_SL = 8,
        Kind_WC = 9,
    };

    // How a parameter's value is read and written.
    enum ValueKind : int32_t {
        VK_Integer,
        VK_Real,
        VK_Colour,     // colour token index, -1 for a name the table lacks
        VK_Identifier, // procedure number, or pattern, line style or symbol number
        VK_Text,
    };

    // One parameter of an instruction. A bound parameter takes the
    // feature's value of its attribute; without it, the stored value when
    // it has one.
    struct SParameter {
        bool bound = false;
        bool hasValue = false;
        int32_t attribute = 0;
        int32_t integer = 0; // integers, colours and identifiers
        double real = 0.0;
        std::wstring text;
    };

    class CDrawInfo {
    public:
        CDrawInfo(const CPresentationLibrary* library, Kind kind) : m_library(library), m_kind(kind) {}
        virtual ~CDrawInfo() = default;
        CDrawInfo(const CDrawInfo&) = delete;
        CDrawInfo& operator=(const CDrawInfo&) = delete;

        // Reads the parameter texts into the fields; false when they do not
        // make a valid instruction of the kind.
        virtual bool ParseParameters(const std::vector<std::wstring>& parameters) = 0;
        // The text form: the code, then the parameters joined by ", " in
        // parentheses.
        virtual std::wstring Describe() const;
        // The exposition text of the instruction's pattern, line style or
        // symbol; empty for the other kinds.
        virtual std::wstring GetExplanation() const { return {}; }

        const CPresentationLibrary* Library() const { return m_library; }
        Kind GetKind() const { return m_kind; }

    protected:
        // The parameters in their text-form order, with the way each is
        // written.
        virtual std::vector<std::wstring> DescribeParameters() const = 0;

        const CPresentationLibrary* m_library;
        Kind m_kind;
    };

    class CDrawInfoAC : public CDrawInfo {
    public:
        explicit CDrawInfoAC(const CPresentationLibrary* library) : CDrawInfo(library, Kind_AC) { colour.integer = -1; }
        bool ParseParameters(const std::vector<std::wstring>& parameters) override;
        SParameter colour;
        SParameter transparency;

    protected:
        std::vector<std::wstring> DescribeParameters() const override;
    };

    class CDrawInfoAP : public CDrawInfo {
    public:
        explicit CDrawInfoAP(const CPresentationLibrary* library) : CDrawInfo(library, Kind_AP) {}
        bool ParseParameters(const std::vector<std::wstring>& parameters) override;
        std::wstring GetExplanation() const override;
        SParameter pattern;

    protected:
        std::vector<std::wstring> DescribeParameters() const override;
    };

    class CDrawInfoLC : public CDrawInfo {
    public:
        explicit CDrawInfoLC(const CPresentationLibrary* library) : CDrawInfo(library, Kind_LC) {}
        bool ParseParameters(const std::vector<std::wstring>& parameters) override;
        std::wstring GetExplanation() const override;
        SParameter lineStyle;

    protected:
        std::vector<std::wstring> DescribeParameters() const override;
    };

    class CDrawInfoLS : public CDrawInfo {
    public:
        explicit CDrawInfoLS(const CPresentationLibrary* library) : CDrawInfo(library, Kind_LS) { colour.integer = -1; }
        bool ParseParameters(const std::vector<std::wstring>& parameters) override;
        SParameter linePattern; // 0 solid, 1 dashed, 2 dotted
        SParameter width;
        SParameter colour;

    protected:
        std::vector<std::wstring> DescribeParameters() const override;
    };

    class CDrawInfoSY : public CDrawInfo {
    public:
        explicit CDrawInfoSY(const CPresentationLibrary* library) : CDrawInfo(library, Kind_SY) {}
        bool ParseParameters(const std::vector<std::wstring>& parameters) override;
        std::wstring GetExplanation() const override;
        SParameter symbol;
        SParameter rotation; // degrees, 0 <= r < 360

    protected:
        std::vector<std::wstring> DescribeParameters() const override;
    };

    class CDrawInfoTX : public CDrawInfo {
    public:
        explicit CDrawInfoTX(const CPresentationLibrary* library, Kind kind = Kind_TX) : CDrawInfo(library, kind)
        {
            colour.integer = -1;
        }
        bool ParseParameters(const std::vector<std::wstring>& parameters) override;
        SParameter text; // the format of a TE
        SParameter horizontalJustification;
        SParameter verticalJustification;
        SParameter spacing;
        SParameter characterStyle;
        SParameter xOffset;
        SParameter yOffset;
        SParameter colour;
        SParameter textGroup;

    protected:
        std::vector<std::wstring> DescribeParameters() const override;
        // Reads the eight parameters from the horizontal justification on.
        bool ParseLayout(const std::vector<std::wstring>& parameters, size_t first);
        std::vector<std::wstring> DescribeLayout() const;
    };

    class CDrawInfoTE : public CDrawInfoTX {
    public:
        explicit CDrawInfoTE(const CPresentationLibrary* library) : CDrawInfoTX(library, Kind_TE) {}
        bool ParseParameters(const std::vector<std::wstring>& parameters) override;
        std::vector<int32_t> attributes;

    protected:
        std::vector<std::wstring> DescribeParameters() const override;
    };

    class CDrawInfoCS : public CDrawInfo {
    public:
        explicit CDrawInfoCS(const CPresentationLibrary* library) : CDrawInfo(library, Kind_CS) {}
        bool ParseParameters(const std::vector<std::wstring>& parameters) override;
        SParameter procedure; // 23 for none

    protected:
        std::vector<std::wstring> DescribeParameters() const override;
    };

    class CDrawInfoSL : public CDrawInfo {
    public:
        explicit CDrawInfoSL(const CPresentationLibrary* library) : CDrawInfo(library, Kind_SL) { colour.integer = -1; }
        bool ParseParameters(const std::vector<std::wstring>& parameters) override;
        SParameter width;
        SParameter colour;

    protected:
        std::vector<std::wstring> DescribeParameters() const override;
    };

    class CDrawInfoWC : public CDrawInfo {
    public:
        explicit CDrawInfoWC(const CPresentationLibrary* library) : CDrawInfo(library, Kind_WC) { colour.integer = -1; }
        bool ParseParameters(const std::vector<std::wstring>& parameters) override;
        SParameter colour;

    protected:
        std::vector<std::wstring> DescribeParameters() const override;
    };

    using Instructions = std::vector<std::unique_ptr<CDrawInfo>>;
    using AttributeCondition = std::pair<int32_t, std::wstring>;
    using AttributeConditions = std::vector<AttributeCondition>;

    // An entry from its fields; the text is parsed with SYMINS02 allowed.
    // A viewing group of 0 becomes 1 when the text yields no instruction.
    CSymbology(int32_t geometry, bool simplifiedTable, int32_t displayPriority, bool overRadar,
               int32_t displayCategory, int32_t viewingGroup, const AttributeConditions& conditions,
               const std::wstring& instructionText, const CPresentationLibrary* library);
    // An entry with the key and settings of another and a new instruction
    // text: the other's text first when keep is set (joined by ";" when both
    // are non-empty), then the additional text.
    CSymbology(const CSymbology& other, const std::wstring& additionalText, bool keep,
               const CPresentationLibrary* library, bool allowSYMINS02);
    CSymbology(const CSymbology&) = delete;
    CSymbology& operator=(const CSymbology&) = delete;

    // Splits and reads an instruction text into list (cleared first). True
    // when every instruction was valid (also for an empty text); false at
    // the first invalid one, with the instructions before it kept. A
    // CS(SYMINS02) is dropped when allowSYMINS02 is false.
    static bool ParseInstructions(const std::wstring& text, Instructions& list, const CPresentationLibrary* library,
                                  bool allowSYMINS02);
    // The instruction texts: split at semicolons outside quotes and
    // parentheses, empty pieces dropped, nothing trimmed.
    static std::vector<std::wstring> SplitInstructions(const std::wstring& text);
    // The parameter texts between an instruction's parentheses: split at
    // commas outside quotes; the text after the last comma always counts.
    static std::vector<std::wstring> SplitParameters(const std::wstring& text);

    // The body size and weight of a character style of five characters;
    // 8 and 5 for any other length.
    static int32_t GetCharsBodySize(const std::wstring& style);
    static int32_t GetCharsWeight(const std::wstring& style);

    int32_t GetGeometry() const { return m_geometry; }
    int32_t GetDisplayPriority() const { return m_displayPriority; }
    bool IsOverRadar() const { return m_overRadar; }
    bool IsSimplifiedTable() const { return m_simplifiedTable; }
    int32_t GetDisplayCategory() const { return m_displayCategory; }
    int32_t GetViewingGroup() const { return m_viewingGroup; }
    const std::wstring& GetInstructionText() const { return m_instructionText; }
    const Instructions& GetInstructions() const { return m_instructions; }
    bool IsParsed() const { return m_parsed; }

    size_t GetAttributeCombinationCount() const { return m_conditions.size(); }
    const AttributeCondition& GetAttributeCombination(size_t index) const { return m_conditions.at(index); }

    // Same geometry, same table flag (not compared for lines), and the same
    // conditions in the same order, value texts compared exactly.
    bool HasSameKey(const CSymbology& other) const;
    // The text group of the first TE or TX that writes something for a
    // feature with these attributes; 0 when none does.
    int32_t GetTextGroupForFeature(const CAttributeBlock& attributes) const;
    // Whether a feature with these attributes meets every condition: an
    // empty value asks for the attribute with a value, "?" for its absence
    // or an empty value, "*" followed by a list for one of the listed
    // values, anything else for the value itself (numbers compared as
    // numbers, a list as the start of the feature's list, texts exactly).
    // An entry without conditions matches every feature.
    bool MatchesAttributes(const CAttributeBlock& attributes) const;

private:
    int32_t m_geometry;
    int32_t m_displayPriority;
    bool m_overRadar;
    bool m_simplifiedTable;
    AttributeConditions m_conditions;
    std::wstring m_instructionText;
    int32_t m_displayCategory;
    int32_t m_viewingGroup;
    Instructions m_instructions;
    bool m_parsed = false;
};

} // namespace s57
