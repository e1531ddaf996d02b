// Line-style definitions from the application structures of a picture body.
#include <vpf/CgmLineStyleDef.h>

#include <algorithm>

#include <vpf/CgmPictureReader.h>

namespace vpf {

namespace {

// The value of a structured data record starts after its data type and the
// count of its first member.
constexpr size_t kCgmRecordValue = 4;

// Read as a signed 16-bit value this index is -1, so it has to be tested before the check for
// negative indices, which gives black.
constexpr uint16_t kCgmTransparentIndex = 0xFFFF;

} // namespace

// One pass over the picture body keeps a stack of the open structures' types in m_types. Colour
// tables are applied as they are met, so a LineColor is looked up in the table as it stands at
// that point.
CCgmLineStyleDef::CCgmLineStyleDef(const CCgmBaseFile& file) : m_file(file), m_colourTable(CgmInitialColourTable(file))
{
    const auto& elements = file.Elements();
    const int end = std::min<int>(file.PictureEnd(), static_cast<int>(elements.size()));
    for (int i = file.BodyStart() + 1; i < end; ++i) {
        const SCgmElement& element = elements[static_cast<size_t>(i)];
        switch (static_cast<ECgmElement>(element.Code())) {
        case ECgmElement::E_ColourTable: CgmApplyColourTable(file, element, m_colourTable); break;
        case ECgmElement::E_BeginApplicationStructure: BeginStructure(element); break;
        case ECgmElement::E_EndApplicationStructure:
            // An END without an open structure is ignored, as pop_back on an empty vector would be
            // undefined.
            if (!m_types.empty())
                m_types.pop_back();
            break;
        case ECgmElement::E_ApplicationStructure: ApplyAttribute(element); break;
        default: break;
        }
    }
}

// Pushes the type of every structure, known or not, so that each END removes the matching one. A
// LineStyleComponent directly inside a LineStyle opens a component, and a LineComponentElement
// directly inside that opens an element.
void CCgmLineStyleDef::BeginStructure(const SCgmElement& element)
{
    const CCgmBytes p(element.parameters);
    std::string identifier, type;
    // The type string follows the identifier, so the number of bytes the first read used is the
    // offset of the second.
    const size_t used = CCgmBaseFile::ReadString(p, 0, identifier);
    CCgmBaseFile::ReadString(p, used, type);
    m_types.push_back(type);
    if (m_types.size() < 2 || !CgmCaseInsensitiveEquals(m_types[0], L"LineStyle") ||
        !CgmCaseInsensitiveEquals(m_types[1], L"LineStyleComponent"))
        return;
    if (m_types.size() == 2)
        m_components.emplace_back();
    else if (m_types.size() == 3 && CgmCaseInsensitiveEquals(m_types[2], L"LineComponentElement") &&
             !m_components.empty())
        m_components.back().elements.emplace_back();
}

// An attribute belongs to the structure that is open when it appears, which is the last component
// or its last element. Elsewhere, including in structures nested deeper, it is ignored.
void CCgmLineStyleDef::ApplyAttribute(const SCgmElement& element)
{
    if (m_types.size() < 2 || !CgmCaseInsensitiveEquals(m_types[0], L"LineStyle") ||
        !CgmCaseInsensitiveEquals(m_types[1], L"LineStyleComponent") || m_components.empty())
        return;
    const CCgmBytes p(element.parameters);
    std::string name;
    std::vector<uint8_t> record;
    const size_t used = CCgmBaseFile::ReadString(p, 0, name);
    CCgmBaseFile::ReadStringBytes(p, used, record);
    const CCgmBytes value(record);
    auto real = [&] {
        // Starts at 0, so a read that stores nothing gives 0.
        double v = 0;
        CCgmBaseFile::ReadReal(value, kCgmRecordValue, m_file.RealPrecision(), v);
        return v;
    };
    auto int16 = [&] { return static_cast<int>(value.Int16(kCgmRecordValue)); };
    auto is = [&](const wchar_t* attribute) { return CgmCaseInsensitiveEquals(name, attribute); };
    SComponent& component = m_components.back();
    // Depth 2 means that the component itself is open; the return at the end of this block keeps
    // its attributes away from the elements.
    if (m_types.size() == 2) {
        if (is(L"LineWidth"))
            component.lineWidth = real();
        else if (is(L"StartPhase"))
            component.startPhase = real();
        else if (is(L"StartAnchor"))
            component.startAnchor = int16();
        else if (is(L"IterationType"))
            component.iterationType = int16();
        else if (is(L"LineColor")) {
            // Index 0xFFFF stores 0, which CCgmLine takes as no colour of its own. Other indices
            // outside the table become opaque black: with 64 entries, 63 is looked up but 64 and
            // -5 are black.
            const int16_t index = value.Int16(kCgmRecordValue);
            if (static_cast<uint16_t>(index) == kCgmTransparentIndex)
                component.lineColour = 0;
            else if (index < 0 || static_cast<size_t>(index) >= m_colourTable.size())
                component.lineColour = CCgmBaseFile::kOpaqueBlack;
            else
                component.lineColour = m_colourTable[static_cast<size_t>(index)];
        }
        return;
    }
    if (m_types.size() != 3 || !CgmCaseInsensitiveEquals(m_types[2], L"LineComponentElement") ||
        component.elements.empty())
        return;
    SElement& e = component.elements.back();
    if (is(L"ElementLength"))
        e.elementLength = real();
    else if (is(L"VerticalDisplacement"))
        e.verticalDisplacement = real();
    else if (is(L"SymbolScale"))
        e.symbolScale = real();
    else if (is(L"SymbolInitialAngle"))
        e.symbolInitialAngle = real();
    else if (is(L"ElementType"))
        e.elementType = int16();
    else if (is(L"SymbolOrientation"))
        e.symbolOrientation = int16();
    else if (is(L"SymbolDefinition"))
        CCgmBaseFile::ReadString(value, kCgmRecordValue, e.symbolDefinition);
}

// The cursor stops at the number of components, so further calls after the end keep returning
// false and do not move it.
bool CCgmLineStyleDef::NextComponent()
{
    if (m_cursor < static_cast<int>(m_components.size()))
        ++m_cursor;
    return m_cursor < static_cast<int>(m_components.size());
}

// With the cursor before the first or past the last component, this returns a shared default
// component, so the reference is valid in that case too.
const CCgmLineStyleDef::SComponent& CCgmLineStyleDef::CurrentComponent() const
{
    static const SComponent kCgmNoComponent;
    if (m_cursor < 0 || m_cursor >= static_cast<int>(m_components.size()))
        return kCgmNoComponent;
    return m_components[static_cast<size_t>(m_cursor)];
}

} // namespace vpf
