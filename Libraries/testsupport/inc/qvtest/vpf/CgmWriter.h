// A writer of binary Computer Graphics Metafiles (ISO/IEC 8632-3) in the
// subset the symbol set uses: element headers in the short and long form,
// partitioned parameters, padding of odd lengths, the descriptor, picture,
// attribute and primitive elements, COLOUR TABLE and PATTERN TABLE, strings
// in both length forms, and application structures with structured data
// records (the line-style description). For test fixtures and the tools
// that make symbol sets; the SDK never links it.
//
// Element() writes the canonical form (short below 31 bytes, else long, in
// partitions of 32766 bytes above 32767), so the elements read back from a
// file written that way write the same bytes again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cgmtest {

// Real precision codes as the reader numbers them.
constexpr int kCgmReal32 = 0;
constexpr int kCgmReal64 = 1;
constexpr int kCgmFixed32 = 2;
constexpr int kCgmFixed64 = 3;

// Data type indicators of structured data records.
constexpr int kSdrInteger = 6;
constexpr int kSdrIndex = 11;
constexpr int kSdrReal = 12;
constexpr int kSdrString = 13;

// Parameter bytes, big-endian.
class CCgmParams {
public:
    std::vector<uint8_t> bytes;

    CCgmParams& U8(uint32_t v);
    CCgmParams& U16(uint32_t v);
    CCgmParams& I16(int v) { return U16(static_cast<uint16_t>(v)); }
    CCgmParams& U24(uint32_t v);
    CCgmParams& U32(uint32_t v);
    CCgmParams& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    // A colour index of 8, 16, 24 or 32 bits.
    CCgmParams& Unsigned(uint32_t v, int precision);
    CCgmParams& Real32(float v);
    CCgmParams& Real64(double v);
    CCgmParams& Fixed32(double v);
    CCgmParams& Fixed64(double v);
    CCgmParams& Real(double v, int precisionCode);
    // Red, green and blue of an ARGB colour.
    CCgmParams& Rgb(uint32_t argb);
    CCgmParams& Point(int x, int y) { return I16(x).I16(y); }
    // Short form below 255 bytes, else the long form in partitions of at
    // most 32767 bytes.
    CCgmParams& String(const std::string& text);
    CCgmParams& String(const std::vector<uint8_t>& data);
    // The long form whatever the length, in the given partition sizes (one
    // partition of the whole text when none are given).
    CCgmParams& LongString(const std::vector<uint8_t>& data, const std::vector<size_t>& partitions = {});
    CCgmParams& Bytes(const std::vector<uint8_t>& data);
};

// Structured data records of one member: data type, count 1, the value.
std::vector<uint8_t> SdrReal(double v, int precisionCode);
std::vector<uint8_t> SdrInteger(int v);
std::vector<uint8_t> SdrIndex(int v);
std::vector<uint8_t> SdrString(const std::string& text);

struct SCgmPoint {
    int x = 0;
    int y = 0;
};

class CCgmWriter {
public:
    // The encodings the helpers use for reals and colours; the descriptor
    // elements below set them as they write.
    int realPrecision = kCgmReal32;
    int colourIndexPrecision = 8;
    int colourSelectionMode = 1;

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    void Save(const std::string& utf8Path) const;

    // Any element in the canonical form.
    CCgmWriter& Element(int elementClass, int id, const std::vector<uint8_t>& params = {});
    CCgmWriter& Element(int elementClass, int id, const CCgmParams& params) { return Element(elementClass, id, params.bytes); }
    // The long form even for a short parameter list.
    CCgmWriter& ElementLong(int elementClass, int id, const std::vector<uint8_t>& params);
    // The long form in the given partition sizes (they must add up to the
    // parameter count).
    CCgmWriter& ElementPartitioned(int elementClass, int id, const std::vector<uint8_t>& params,
                                   const std::vector<size_t>& partitions);
    // Bytes as they are (damaged headers, missing padding).
    CCgmWriter& Raw(const std::vector<uint8_t>& bytes);

    // Delimiters.
    CCgmWriter& BeginMetafile(const std::string& name);
    CCgmWriter& EndMetafile();
    CCgmWriter& BeginPicture(const std::string& name);
    CCgmWriter& BeginPictureBody();
    CCgmWriter& EndPicture();
    CCgmWriter& BeginApplicationStructure(const std::string& identifier, const std::string& type, int inheritance = 1);
    CCgmWriter& BeginApplicationStructureBody();
    CCgmWriter& EndApplicationStructure();

    // Metafile descriptor.
    CCgmWriter& MetafileVersion(int version);
    CCgmWriter& MetafileDescription(const std::string& text);
    CCgmWriter& VdcType(int type);
    CCgmWriter& IntegerPrecision(int bits);
    // Sets realPrecision when the combination is one the reader knows.
    CCgmWriter& RealPrecision(int form, int a, int b);
    CCgmWriter& IndexPrecision(int bits);
    CCgmWriter& ColourPrecision(int bits);
    CCgmWriter& ColourIndexPrecision(int bits);
    CCgmWriter& MaximumColourIndex(uint32_t index);
    // RGB form: the minimum and maximum colours.
    CCgmWriter& ColourValueExtent(uint32_t minimum, uint32_t maximum);
    // Other colour models: three (scale, offset) pairs of reals.
    CCgmWriter& ColourValueExtentReals(const std::vector<std::pair<double, double>>& scaleOffset);
    CCgmWriter& MetafileElementList(const std::vector<std::pair<int, int>>& elements);
    CCgmWriter& ColourModel(int model);

    // Picture descriptor.
    CCgmWriter& ScalingMode(int mode, double factor);
    CCgmWriter& ColourSelectionMode(int mode);
    CCgmWriter& LineWidthSpecificationMode(int mode);
    CCgmWriter& EdgeWidthSpecificationMode(int mode);
    CCgmWriter& VdcExtent(int x1, int y1, int x2, int y2);
    CCgmWriter& BackgroundColour(uint32_t argb);

    // Control.
    CCgmWriter& VdcIntegerPrecision(int bits);
    CCgmWriter& Transparency(bool on);

    // Primitives.
    CCgmWriter& Polyline(const std::vector<SCgmPoint>& points);
    CCgmWriter& Polygon(const std::vector<SCgmPoint>& points);
    // Points with their edge-out flags.
    CCgmWriter& PolygonSet(const std::vector<std::pair<SCgmPoint, int>>& points);
    CCgmWriter& Circle(SCgmPoint centre, int radius);
    CCgmWriter& CircularArcCentre(SCgmPoint centre, SCgmPoint start, SCgmPoint end, int radius);
    CCgmWriter& Ellipse(SCgmPoint centre, SCgmPoint p1, SCgmPoint p2);
    CCgmWriter& EllipticalArc(SCgmPoint centre, SCgmPoint p1, SCgmPoint p2, SCgmPoint start, SCgmPoint end);

    // Attributes. Colours are indexes in selection mode 0, ARGB otherwise.
    CCgmWriter& LineType(int type);
    CCgmWriter& LineWidth(int width);
    CCgmWriter& LineColour(uint32_t colour);
    CCgmWriter& InteriorStyle(int style);
    CCgmWriter& FillColour(uint32_t colour);
    CCgmWriter& PatternIndex(int index);
    CCgmWriter& EdgeType(int type);
    CCgmWriter& EdgeWidth(int width);
    CCgmWriter& EdgeColour(uint32_t colour);
    CCgmWriter& EdgeVisibility(bool on);
    CCgmWriter& PatternTable(int index, int nx, int ny, int precision, const std::vector<uint32_t>& cells);
    CCgmWriter& PatternSize(SCgmPoint height, SCgmPoint width);
    CCgmWriter& ColourTable(uint32_t start, const std::vector<uint32_t>& colours);
    CCgmWriter& LineCap(int lineCap, int dashCap);
    CCgmWriter& LineJoin(int join);
    CCgmWriter& LineTypeContinuation(int mode);

    // APPLICATION STRUCTURE ATTRIBUTE: the attribute name and its record.
    CCgmWriter& ApplicationStructureAttribute(const std::string& name, const std::vector<uint8_t>& record);
    CCgmWriter& AttributeReal(const std::string& name, double v) { return ApplicationStructureAttribute(name, SdrReal(v, realPrecision)); }
    CCgmWriter& AttributeInteger(const std::string& name, int v) { return ApplicationStructureAttribute(name, SdrInteger(v)); }
    CCgmWriter& AttributeIndex(const std::string& name, int v) { return ApplicationStructureAttribute(name, SdrIndex(v)); }
    CCgmWriter& AttributeString(const std::string& name, const std::string& v) { return ApplicationStructureAttribute(name, SdrString(v)); }

private:
    CCgmParams& Colour(CCgmParams& p, uint32_t colour) const;
    void Header(int elementClass, int id, size_t length, bool longForm, bool more);
    void Data(const uint8_t* data, size_t count);
    CCgmWriter& Points(int id, const std::vector<SCgmPoint>& points);
    CCgmWriter& One(int elementClass, int id, int value) { return Element(elementClass, id, CCgmParams().I16(value)); }

    std::vector<uint8_t> m_bytes;
};

// A metafile of the symbol set's usual frame: BEGIN METAFILE, VERSION 1,
// integer VDC, 16-bit integers and indexes, REAL PRECISION binary32, 8-bit
// colours and colour indexes, MAXIMUM COLOUR INDEX, the RGB colour value
// extent, then BEGIN PICTURE, metric SCALING MODE with the factor, the
// colour selection mode (0 indexed, 1 direct), absolute widths, the VDC
// extent, BEGIN PICTURE BODY.
// The caller writes the body, then EndPicture() and EndMetafile().
CCgmWriter SymbolFrame(const std::string& name, uint32_t maximumColourIndex = 255, double scaleFactor = 0.01,
                       SCgmPoint low = {0, 0}, SCgmPoint high = {1000, 1000}, int colourSelectionMode = 0);

} // namespace cgmtest
