// One binary Computer Graphics Metafile (ISO/IEC 8632-3) of the symbol set,
// read into memory: the file must keep to the small subset the symbols use
// (integer VDC, 16-bit integers and indexes, 8-bit direct colours, metric
// scaling); every element is kept with its parameter bytes, in file order,
// for the picture interpreter and the symbol and line-style builders.
// The decoders of the subset's parameter types read from a bounded view of an
// element's parameters: a byte they lack reads as 0, so no decoder ever reads
// past its element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vpf {

// The elements this subset knows, by code (class × 128 + id).
enum class ECgmElement : int {
    E_BeginMetafile = 0 * 128 + 1,
    E_EndMetafile = 0 * 128 + 2,
    E_BeginPicture = 0 * 128 + 3,
    E_BeginPictureBody = 0 * 128 + 4,
    E_EndPicture = 0 * 128 + 5,
    E_BeginApplicationStructure = 0 * 128 + 21,
    E_BeginApplicationStructureBody = 0 * 128 + 22,
    E_EndApplicationStructure = 0 * 128 + 23,
    E_Version = 1 * 128 + 1,
    E_Description = 1 * 128 + 2,
    E_VDC_Type = 1 * 128 + 3,
    E_IntegerPrecision = 1 * 128 + 4,
    E_RealPrecision = 1 * 128 + 5,
    E_IndexPrecision = 1 * 128 + 6,
    E_ColourPrecision = 1 * 128 + 7,
    E_ColourIndexPrecision = 1 * 128 + 8,
    E_MaximumColourIndex = 1 * 128 + 9,
    E_ColourValueExtent = 1 * 128 + 10,
    E_MetafileElementList = 1 * 128 + 11,
    E_ColourModel = 1 * 128 + 19,
    E_ScalingMode = 2 * 128 + 1,
    E_ColourSelectionMode = 2 * 128 + 2,
    E_LineWidthSpecificationMode = 2 * 128 + 3,
    E_EdgeWidthSpecificationMode = 2 * 128 + 5,
    E_VDC_Extent = 2 * 128 + 6,
    E_BackgroundColour = 2 * 128 + 7,
    E_VDC_IntPrecision = 3 * 128 + 1,
    E_Transparency = 3 * 128 + 4,
    E_Polyline = 4 * 128 + 1,
    E_Polygon = 4 * 128 + 7,
    E_PolygonSet = 4 * 128 + 8,
    E_Circle = 4 * 128 + 12,
    E_CircularArcCentre = 4 * 128 + 15,
    E_Ellipse = 4 * 128 + 17,
    E_EllipticalArc = 4 * 128 + 18,
    E_LineType = 5 * 128 + 2,
    E_LineWidth = 5 * 128 + 3,
    E_LineColour = 5 * 128 + 4,
    E_InteriorStyle = 5 * 128 + 22,
    E_FillColour = 5 * 128 + 23,
    E_PatternIndex = 5 * 128 + 25,
    E_EdgeType = 5 * 128 + 27,
    E_EdgeWidth = 5 * 128 + 28,
    E_EdgeColour = 5 * 128 + 29,
    E_EdgeVisibility = 5 * 128 + 30,
    E_PatternTable = 5 * 128 + 32,
    E_PatternSize = 5 * 128 + 33,
    E_ColourTable = 5 * 128 + 34,
    E_LineCap = 5 * 128 + 37,
    E_LineJoin = 5 * 128 + 38,
    E_LineTypeContinuation = 5 * 128 + 39,
    E_ApplicationStructure = 9 * 128 + 1,
};

constexpr int CgmCode(ECgmElement element)
{
    return static_cast<int>(element);
}

// The enumeration name of a known code ("E_Polyline"), else "E_", the class,
// "_" and the id in decimal ("E_9_2").
std::wstring CgmElementName(int code);

// Whether the 8-bit text equals the literal without regard to case, both
// taken in the system's 8-bit code page (the literal converted to it first).
bool CgmCaseInsensitiveEquals(const std::string& text, const wchar_t* literal);

// One element: class (0 to 15), id (0 to 127) and the parameter bytes as in
// the file, all partitions joined and the padding removed.
struct SCgmElement {
    int elementClass = 0;
    uint8_t elementId = 0;
    std::vector<uint8_t> parameters;

    int Code() const { return elementClass * 128 + elementId; }
};

// A bounded view of parameter bytes. Reads at or past the end give 0.
class CCgmBytes {
public:
    CCgmBytes() = default;
    CCgmBytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    explicit CCgmBytes(const std::vector<uint8_t>& bytes) : m_data(bytes.data()), m_size(bytes.size()) {}

    size_t Size() const { return m_size; }
    uint8_t At(size_t offset) const { return offset < m_size ? m_data[offset] : 0; }
    // Big-endian; signed 16 bits unless named otherwise.
    uint16_t UInt16(size_t offset) const { return static_cast<uint16_t>(At(offset) << 8 | At(offset + 1)); }
    int16_t Int16(size_t offset) const { return static_cast<int16_t>(UInt16(offset)); }
    // The bytes from the offset, at most count of them, that really are there.
    CCgmBytes Sub(size_t offset, size_t count) const;

private:
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

// The VDC extent: the first corner and the signed size to the second.
struct SCgmExtent {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

class CCgmBaseFile {
public:
    // Real precision codes.
    static constexpr int kRealNone = -1;
    static constexpr int kRealFloat32 = 0;
    static constexpr int kRealFloat64 = 1;
    static constexpr int kRealFixed32 = 2;
    static constexpr int kRealFixed64 = 3;

    static constexpr uint32_t kOpaqueBlack = 0xFF000000u;

    // An empty metafile, to be filled by Parse.
    CCgmBaseFile() = default;
    // Loads the file at the path (a context scope "Loading <path>"); throws
    // env::CExceptionUser, with the texts of the unit "CgmBaseFile", for a
    // file outside the subset, and "Unable to open file" for one that does
    // not open.
    explicit CCgmBaseFile(const std::wstring& path);

    // Sets the name and appends the elements of a byte image, checking each
    // element as it is read.
    void Parse(const uint8_t* bytes, size_t length, const std::wstring& name);

    const std::vector<SCgmElement>& Elements() const { return m_elements; }
    const std::wstring& Name() const { return m_name; }
    int RealPrecision() const { return m_realPrecision; }
    int16_t ColourIndexPrecision() const { return m_colourIndexPrecision; }
    int ColourModel() const { return m_colourModel; }
    int ColourSelectionMode() const { return m_colourSelectionMode; }
    uint32_t MaximumColourIndex() const { return m_maximumColourIndex; }
    // Millimetres per VDC unit.
    double ScaleFactor() const { return m_scaleFactor; }
    uint32_t BackgroundColour() const { return m_backgroundColour; }
    const SCgmExtent& VdcExtent() const { return m_vdcExtent; }
    // Indexes in Elements() of the last BEGIN PICTURE BODY and END PICTURE.
    int BodyStart() const { return m_bodyStart; }
    int PictureEnd() const { return m_pictureEnd; }
    // The last element read (the one a failure names); -1 and nothing before
    // the first.
    int LastCode() const { return m_elements.empty() ? -1 : m_elements.back().Code(); }
    const std::vector<uint8_t>& LastParameters() const;

    // Decoders: each reads at the offset of the view and returns the number
    // of bytes it consumed (which may run past the view's end when the
    // element is short; the missing bytes read as 0).
    //
    // 8, 16, 24 or 32 bits big-endian; any other precision gives 0 and
    // consumes 1 byte.
    static size_t ReadUnsigned(const CCgmBytes& bytes, size_t offset, int precision, uint32_t& value);
    // By real precision code: binary32, binary64, 16.16 and 32.32 fixed
    // point; any other code throws "No real precision".
    static size_t ReadReal(const CCgmBytes& bytes, size_t offset, int precisionCode, double& value);
    // Three bytes R, G, B as opaque ARGB in the RGB model; the CMYK model
    // throws "CMKY not implemented", every other "Colour model not
    // implemented".
    size_t ReadDirectColour(const CCgmBytes& bytes, size_t offset, uint32_t& argb) const;
    // Mode 0: a colour index (colour index precision) into the table, opaque
    // black past its end; mode 1: a direct colour; any other mode leaves the
    // colour and consumes 1 byte.
    size_t ReadColour(const CCgmBytes& bytes, size_t offset, int selectionMode, const std::vector<uint32_t>& table,
                      uint32_t& argb) const;
    // A CGM string (short form, or 255 and partitions of up to 32767 bytes).
    // Only the bytes present are taken; the count consumed is the one the
    // string's headers give.
    static size_t ReadString(const CCgmBytes& bytes, size_t offset, std::string& text);
    static size_t ReadStringBytes(const CCgmBytes& bytes, size_t offset, std::vector<uint8_t>& data);

private:
    void ApplyElementRule(const SCgmElement& element);
    void CheckColourValueExtent(const CCgmBytes& p) const;

    std::vector<SCgmElement> m_elements;
    std::wstring m_name;
    int m_realPrecision = kRealNone;
    int16_t m_colourIndexPrecision = 8;
    int m_colourModel = 1;
    int m_colourSelectionMode = 1;
    uint32_t m_maximumColourIndex = 0;
    double m_scaleFactor = 1.0;
    uint32_t m_backgroundColour = 0;
    SCgmExtent m_vdcExtent;
    int m_bodyStart = 0;
    int m_pictureEnd = 0;
};

} // namespace vpf
