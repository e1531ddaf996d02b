// The line-style description a metafile carries in application structures:
// "LineStyle" holding "LineStyleComponent" structures, each holding
// "LineComponentElement" structures, with their attributes in structured
// data records. Read into components, each with its elements; structures of
// other types and attributes out of place pass unread.
#pragma once

#include <string>
#include <vector>

#include <vpf/CgmBaseFile.h>

namespace vpf {

class CCgmLineStyleDef {
public:
    struct SElement {
        int elementType = 0;               // "ElementType": 0 gap, 1 line, 2 symbol
        double elementLength = 1.0;        // "ElementLength", mm
        double verticalDisplacement = 0.0; // "VerticalDisplacement", mm
        std::string symbolDefinition;      // "SymbolDefinition", a symbol file name
        double symbolScale = 1.0;          // "SymbolScale"
        int symbolOrientation = 1;         // "SymbolOrientation"
        double symbolInitialAngle = 0.0;   // "SymbolInitialAngle", degrees
    };

    struct SComponent {
        double lineWidth = 1.0;            // "LineWidth", mm
        uint32_t lineColour = 0xFF000000u; // "LineColor", ARGB
        int startAnchor = 0;               // "StartAnchor"
        int iterationType = 0;             // "IterationType"
        double startPhase = 0.0;           // "StartPhase", mm
        std::vector<SElement> elements;
    };

    // Reads the definitions of the picture body; decoder failures of the
    // file ("No real precision", ...) propagate. The file must outlive it.
    explicit CCgmLineStyleDef(const CCgmBaseFile& file);

    // Advances to the next component (the first call selects the first);
    // false when there is none left.
    bool NextComponent();
    const SComponent& CurrentComponent() const;

    const std::vector<SComponent>& Components() const { return m_components; }

private:
    void BeginStructure(const SCgmElement& element);
    void ApplyAttribute(const SCgmElement& element);

    const CCgmBaseFile& m_file;
    std::vector<SComponent> m_components;
    int m_cursor = -1;
    std::vector<uint32_t> m_colourTable;
    std::vector<std::string> m_types;
};

} // namespace vpf
