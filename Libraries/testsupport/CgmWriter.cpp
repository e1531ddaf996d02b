// The CGM writer of the tests and the symbol-set tools (see CgmWriter.h).
#include <qvtest/vpf/CgmWriter.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace cgmtest {

namespace {

// The command word has five bits for the length, and the value 31 in them announces the long form,
// so a short element holds at most 30 bytes.
constexpr size_t kCgmShortLimit = 31;
// A partition's length word keeps its top bit for "more follows", which leaves 15 bits for the
// length.
constexpr size_t kCgmPartitionLimit = 32767;
// Partitions of a long canonical element: even, so none but the last is padded.
constexpr size_t kCgmCanonicalPartition = 32766;

// Wraps one encoded value as a data record: its type, a count of one, then the value's bytes.
std::vector<uint8_t> SdrRecord(int type, const CCgmParams& value)
{
    CCgmParams record;
    record.I16(type).I16(1).Bytes(value.bytes);
    return record.bytes;
}

} // namespace

// Keeps only the low 8 bits. The wider writers rest on this: they shift and pass the value on
// without masking.
CCgmParams& CCgmParams::U8(uint32_t v)
{
    bytes.push_back(static_cast<uint8_t>(v));
    return *this;
}

// High byte first, as CGM's binary encoding demands: 0x1234 is written as 12 34. The wider forms
// are built from this one and so share its order.
CCgmParams& CCgmParams::U16(uint32_t v)
{
    return U8(v >> 8).U8(v);
}

CCgmParams& CCgmParams::U24(uint32_t v)
{
    return U8(v >> 16).U16(v);
}

CCgmParams& CCgmParams::U32(uint32_t v)
{
    return U16(v >> 16).U16(v);
}

// The precision is in bits, and no other widths are packed, so an unsupported one throws before
// anything is appended.
CCgmParams& CCgmParams::Unsigned(uint32_t v, int precision)
{
    switch (precision) {
    case 8: return U8(v);
    case 16: return U16(v);
    case 24: return U24(v);
    case 32: return U32(v);
    default: throw std::invalid_argument("CGM writer: unsigned precision must be 8, 16, 24 or 32");
    }
}

// Copies the bit pattern instead of converting the number, so 1.0 becomes 3F 80 00 00. memcpy does
// this without breaking the aliasing rules.
CCgmParams& CCgmParams::Real32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return U32(bits);
}

CCgmParams& CCgmParams::Real64(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return U32(static_cast<uint32_t>(bits >> 32)).U32(static_cast<uint32_t>(bits));
}

// A signed whole part followed by an unsigned fraction in 65536ths. Rounding down, not toward
// zero, keeps the fraction from going negative: -1.25 splits into -2 and 0.75, written as FF FE C0
// 00.
CCgmParams& CCgmParams::Fixed32(double v)
{
    const double whole = std::floor(v);
    return I16(static_cast<int>(whole)).U16(static_cast<uint32_t>(std::lround((v - whole) * 65536.0)));
}

// The same split as Fixed32 with 32 bits for each half: 2.5 is written as 00 00 00 02 80 00 00 00.
CCgmParams& CCgmParams::Fixed64(double v)
{
    const double whole = std::floor(v);
    return I32(static_cast<int32_t>(whole)).U32(static_cast<uint32_t>(std::llround((v - whole) * 4294967296.0)));
}

CCgmParams& CCgmParams::Real(double v, int precisionCode)
{
    switch (precisionCode) {
    case kCgmReal32: return Real32(static_cast<float>(v));
    case kCgmReal64: return Real64(v);
    case kCgmFixed32: return Fixed32(v);
    case kCgmFixed64: return Fixed64(v);
    default: throw std::invalid_argument("CGM writer: no real precision");
    }
}

// The alpha byte is dropped: 0xFF102030 is written as 10 20 30.
CCgmParams& CCgmParams::Rgb(uint32_t argb)
{
    return U8(argb >> 16).U8(argb >> 8).U8(argb);
}

// The characters are passed on byte for byte, with no change of character set.
CCgmParams& CCgmParams::String(const std::string& text)
{
    return String(std::vector<uint8_t>(text.begin(), text.end()));
}

// Up to 254 bytes take a single length byte; 255 in that place announces the long form. A text of
// 300 bytes therefore starts FF 01 2C, the marker and one length word.
CCgmParams& CCgmParams::String(const std::vector<uint8_t>& data)
{
    if (data.size() < 255) {
        U8(static_cast<uint32_t>(data.size()));
        return Bytes(data);
    }
    std::vector<size_t> partitions;
    // Fills each partition before starting the next: 40000 bytes become 32767 and 7233. At least
    // 255 bytes are left at this point, so the list is not empty.
    for (size_t left = data.size(); left > 0; left -= std::min(left, kCgmPartitionLimit))
        partitions.push_back(std::min(left, kCgmPartitionLimit));
    return LongString(data, partitions);
}

// Writes the long form whatever the length, with the partitions the caller chose, so a test can
// split even a short text. An empty list means one partition with the whole text.
CCgmParams& CCgmParams::LongString(const std::vector<uint8_t>& data, const std::vector<size_t>& partitions)
{
    std::vector<size_t> parts = partitions.empty() ? std::vector<size_t>{data.size()} : partitions;
    U8(255);
    size_t at = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        // Checked before the copy below, which would otherwise read past the end of the data.
        if (parts[i] > kCgmPartitionLimit || at + parts[i] > data.size())
            throw std::invalid_argument("CGM writer: string partitions do not fit the text");
        // All length words but the last carry the top bit. For 40000 bytes split as above they are
        // FF FF and 1C 41. Partitions inside a string are not padded to an even length, unlike
        // those of an element.
        U16(static_cast<uint32_t>(parts[i]) | (i + 1 < parts.size() ? 0x8000u : 0u));
        bytes.insert(bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                     data.begin() + static_cast<std::ptrdiff_t>(at + parts[i]));
        at += parts[i];
    }
    if (at != data.size())
        throw std::invalid_argument("CGM writer: string partitions do not add up to the text");
    return *this;
}

// Appends the bytes bare, with no length in front; String is the form that adds one.
CCgmParams& CCgmParams::Bytes(const std::vector<uint8_t>& data)
{
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
}

// The precision is an argument because a record is built apart from any writer; it does not follow
// a writer's realPrecision.
std::vector<uint8_t> SdrReal(double v, int precisionCode)
{
    return SdrRecord(kSdrReal, CCgmParams().Real(v, precisionCode));
}

std::vector<uint8_t> SdrInteger(int v)
{
    return SdrRecord(kSdrInteger, CCgmParams().I16(v));
}

std::vector<uint8_t> SdrIndex(int v)
{
    return SdrRecord(kSdrIndex, CCgmParams().I16(v));
}

std::vector<uint8_t> SdrString(const std::string& text)
{
    return SdrRecord(kSdrString, CCgmParams().String(text));
}

void CCgmWriter::Save(const std::string& utf8Path) const
{
    std::ofstream out(utf8Path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(m_bytes.data()), static_cast<std::streamsize>(m_bytes.size()));
    // A file that could not be opened leaves the stream in a failed state too, so this one test
    // covers both the opening and the write.
    if (!out)
        throw std::runtime_error("CGM writer: cannot write " + utf8Path);
}

// Writes the command word: class in the top 4 bits, id in the next 7, length in the low 5. Class
// 4, id 1 with 8 bytes gives 0x4028. The length is not checked here: callers keep it under 31 for
// the short form and at most 32767 for the long one.
void CCgmWriter::Header(int elementClass, int id, size_t length, bool longForm, bool more)
{
    if (elementClass < 0 || elementClass > 15 || id < 0 || id > 127)
        throw std::invalid_argument("CGM writer: element class or id out of range");
    const uint32_t word = uint32_t(elementClass) << 12 | uint32_t(id) << 5 | (longForm ? 31u : uint32_t(length));
    m_bytes.push_back(static_cast<uint8_t>(word >> 8));
    m_bytes.push_back(static_cast<uint8_t>(word));
    if (longForm) {
        const uint32_t second = uint32_t(length) | (more ? 0x8000u : 0u);
        m_bytes.push_back(static_cast<uint8_t>(second >> 8));
        m_bytes.push_back(static_cast<uint8_t>(second));
    }
}

void CCgmWriter::Data(const uint8_t* data, size_t count)
{
    m_bytes.insert(m_bytes.end(), data, data + count);
    // Elements start on 16-bit boundaries, so an odd count is followed by a zero byte. The length
    // in the header does not include it.
    if (count & 1)
        m_bytes.push_back(0);
}

// Chooses the encoding by size alone: up to 30 bytes the short form, up to 32767 one long
// partition, and above that several. 40000 bytes are split into 32766 and 7234.
CCgmWriter& CCgmWriter::Element(int elementClass, int id, const std::vector<uint8_t>& params)
{
    if (params.size() < kCgmShortLimit) {
        Header(elementClass, id, params.size(), false, false);
        Data(params.data(), params.size());
        return *this;
    }
    if (params.size() <= kCgmPartitionLimit)
        return ElementLong(elementClass, id, params);
    std::vector<size_t> partitions;
    for (size_t left = params.size(); left > 0; left -= std::min(left, kCgmCanonicalPartition))
        partitions.push_back(std::min(left, kCgmCanonicalPartition));
    return ElementPartitioned(elementClass, id, params, partitions);
}

// Forces the long form even where the short one would do, so that tests can give a reader both
// encodings of the same element.
CCgmWriter& CCgmWriter::ElementLong(int elementClass, int id, const std::vector<uint8_t>& params)
{
    return ElementPartitioned(elementClass, id, params, {params.size()});
}

CCgmWriter& CCgmWriter::ElementPartitioned(int elementClass, int id, const std::vector<uint8_t>& params,
                                           const std::vector<size_t>& partitions)
{
    // The partitions are checked in full before the first byte is written, so a refused call
    // leaves the output as it was.
    size_t total = 0;
    for (size_t p : partitions) {
        if (p > kCgmPartitionLimit)
            throw std::invalid_argument("CGM writer: a partition holds at most 32767 bytes");
        total += p;
    }
    if (partitions.empty() || total != params.size())
        throw std::invalid_argument("CGM writer: partitions do not add up to the parameters");
    size_t at = 0;
    for (size_t i = 0; i < partitions.size(); ++i) {
        const bool more = i + 1 < partitions.size();
        // Only the first partition has the command word with class and id; each later one starts
        // with just its length word.
        if (i == 0) {
            Header(elementClass, id, partitions[0], true, more);
        } else {
            const uint32_t word = uint32_t(partitions[i]) | (more ? 0x8000u : 0u);
            m_bytes.push_back(static_cast<uint8_t>(word >> 8));
            m_bytes.push_back(static_cast<uint8_t>(word));
        }
        // Every partition is padded on its own, so an odd one in the middle gets a zero byte that
        // is not part of the parameters. The read position moves on by the unpadded size.
        Data(params.data() + at, partitions[i]);
        at += partitions[i];
    }
    return *this;
}

// Adds bytes as they are, without header, check or padding; the caller answers for the 16-bit
// alignment of what follows.
CCgmWriter& CCgmWriter::Raw(const std::vector<uint8_t>& bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

// Encodes a colour by the writer's present state: an index of colourIndexPrecision bits in mode 0,
// otherwise three RGB bytes. The mode and the precision must therefore be set before the first
// colour that depends on them.
CCgmParams& CCgmWriter::Colour(CCgmParams& p, uint32_t colour) const
{
    return colourSelectionMode == 0 ? p.Unsigned(colour, colourIndexPrecision) : p.Rgb(colour);
}

// Class 0 elements only mark where the metafile, its pictures and their bodies begin and end. The
// writer does not check their order or pairing, so the caller has to keep both.
CCgmWriter& CCgmWriter::BeginMetafile(const std::string& name) { return Element(0, 1, CCgmParams().String(name)); }
CCgmWriter& CCgmWriter::EndMetafile() { return Element(0, 2); }
CCgmWriter& CCgmWriter::BeginPicture(const std::string& name) { return Element(0, 3, CCgmParams().String(name)); }
CCgmWriter& CCgmWriter::BeginPictureBody() { return Element(0, 4); }
CCgmWriter& CCgmWriter::EndPicture() { return Element(0, 5); }

CCgmWriter& CCgmWriter::BeginApplicationStructure(const std::string& identifier, const std::string& type,
                                                  int inheritance)
{
    return Element(0, 21, CCgmParams().String(identifier).String(type).I16(inheritance));
}

CCgmWriter& CCgmWriter::BeginApplicationStructureBody() { return Element(0, 22); }
CCgmWriter& CCgmWriter::EndApplicationStructure() { return Element(0, 23); }

CCgmWriter& CCgmWriter::MetafileVersion(int version) { return One(1, 1, version); }
CCgmWriter& CCgmWriter::MetafileDescription(const std::string& text) { return Element(1, 2, CCgmParams().String(text)); }
CCgmWriter& CCgmWriter::VdcType(int type) { return One(1, 3, type); }
CCgmWriter& CCgmWriter::IntegerPrecision(int bits) { return One(1, 4, bits); }

// Besides writing the element, remembers which of the four known formats it names, so that later
// real parameters are encoded to match. Form 0 with 9 and 23 is the 32-bit float, for example. Any
// other combination is written as given and leaves realPrecision unchanged.
CCgmWriter& CCgmWriter::RealPrecision(int form, int a, int b)
{
    if (form == 0 && a == 9 && b == 23)
        realPrecision = kCgmReal32;
    else if (form == 0 && a == 12 && b == 52)
        realPrecision = kCgmReal64;
    else if (form == 1 && a == 16 && b == 16)
        realPrecision = kCgmFixed32;
    else if (form == 1 && a == 32 && b == 32)
        realPrecision = kCgmFixed64;
    return Element(1, 5, CCgmParams().I16(form).I16(a).I16(b));
}

CCgmWriter& CCgmWriter::IndexPrecision(int bits) { return One(1, 6, bits); }
CCgmWriter& CCgmWriter::ColourPrecision(int bits) { return One(1, 7, bits); }

// The value is kept because MaximumColourIndex, ColourTable and indexed colours are packed with
// it. A width that Unsigned does not know is accepted here and throws at the first of those uses.
CCgmWriter& CCgmWriter::ColourIndexPrecision(int bits)
{
    colourIndexPrecision = bits;
    return One(1, 8, bits);
}

CCgmWriter& CCgmWriter::MaximumColourIndex(uint32_t index)
{
    return Element(1, 9, CCgmParams().Unsigned(index, colourIndexPrecision));
}

CCgmWriter& CCgmWriter::ColourValueExtent(uint32_t minimum, uint32_t maximum)
{
    return Element(1, 10, CCgmParams().Rgb(minimum).Rgb(maximum));
}

// Writes the same element as ColourValueExtent, but as scale and offset pairs in the current real
// precision instead of two RGB triples.
CCgmWriter& CCgmWriter::ColourValueExtentReals(const std::vector<std::pair<double, double>>& scaleOffset)
{
    CCgmParams p;
    for (const auto& [scale, offset] : scaleOffset)
        p.Real(scale, realPrecision).Real(offset, realPrecision);
    return Element(1, 10, p);
}

CCgmWriter& CCgmWriter::MetafileElementList(const std::vector<std::pair<int, int>>& elements)
{
    CCgmParams p;
    // The count is the number of class and id pairs, not of the integers that follow: two elements
    // give 2 and then four numbers.
    p.I16(static_cast<int>(elements.size()));
    for (const auto& [cls, id] : elements)
        p.I16(cls).I16(id);
    return Element(1, 11, p);
}

CCgmWriter& CCgmWriter::ColourModel(int model) { return One(1, 19, model); }

// The factor is encoded in the current realPrecision, so RealPrecision has to come first if the
// default is not wanted.
CCgmWriter& CCgmWriter::ScalingMode(int mode, double factor)
{
    return Element(2, 1, CCgmParams().I16(mode).Real(factor, realPrecision));
}

// Changes how the line, fill and edge colours after this call are encoded; those already written
// stay as they are.
CCgmWriter& CCgmWriter::ColourSelectionMode(int mode)
{
    colourSelectionMode = mode;
    return One(2, 2, mode);
}

CCgmWriter& CCgmWriter::LineWidthSpecificationMode(int mode) { return One(2, 3, mode); }
CCgmWriter& CCgmWriter::EdgeWidthSpecificationMode(int mode) { return One(2, 5, mode); }

CCgmWriter& CCgmWriter::VdcExtent(int x1, int y1, int x2, int y2)
{
    return Element(2, 6, CCgmParams().Point(x1, y1).Point(x2, y2));
}

// Written as RGB even when colours are otherwise selected by index.
CCgmWriter& CCgmWriter::BackgroundColour(uint32_t argb) { return Element(2, 7, CCgmParams().Rgb(argb)); }
CCgmWriter& CCgmWriter::VdcIntegerPrecision(int bits) { return One(3, 1, bits); }
CCgmWriter& CCgmWriter::Transparency(bool on) { return One(3, 4, on ? 1 : 0); }

// No point count is written: a reader derives it from the length of the element.
CCgmWriter& CCgmWriter::Points(int id, const std::vector<SCgmPoint>& points)
{
    CCgmParams p;
    for (const SCgmPoint& pt : points)
        p.Point(pt.x, pt.y);
    return Element(4, id, p);
}

CCgmWriter& CCgmWriter::Polyline(const std::vector<SCgmPoint>& points) { return Points(1, points); }
CCgmWriter& CCgmWriter::Polygon(const std::vector<SCgmPoint>& points) { return Points(7, points); }

CCgmWriter& CCgmWriter::PolygonSet(const std::vector<std::pair<SCgmPoint, int>>& points)
{
    CCgmParams p;
    // Each point is followed at once by its own edge flag, which can end one polygon of the set
    // and start the next.
    for (const auto& [pt, flag] : points)
        p.Point(pt.x, pt.y).I16(flag);
    return Element(4, 8, p);
}

CCgmWriter& CCgmWriter::Circle(SCgmPoint centre, int radius)
{
    return Element(4, 12, CCgmParams().Point(centre.x, centre.y).I16(radius));
}

CCgmWriter& CCgmWriter::CircularArcCentre(SCgmPoint centre, SCgmPoint start, SCgmPoint end, int radius)
{
    return Element(4, 15, CCgmParams().Point(centre.x, centre.y).Point(start.x, start.y).Point(end.x, end.y).I16(radius));
}

CCgmWriter& CCgmWriter::Ellipse(SCgmPoint centre, SCgmPoint p1, SCgmPoint p2)
{
    return Element(4, 17, CCgmParams().Point(centre.x, centre.y).Point(p1.x, p1.y).Point(p2.x, p2.y));
}

CCgmWriter& CCgmWriter::EllipticalArc(SCgmPoint centre, SCgmPoint p1, SCgmPoint p2, SCgmPoint start, SCgmPoint end)
{
    return Element(4, 18, CCgmParams()
                              .Point(centre.x, centre.y)
                              .Point(p1.x, p1.y)
                              .Point(p2.x, p2.y)
                              .Point(start.x, start.y)
                              .Point(end.x, end.y));
}

CCgmWriter& CCgmWriter::LineType(int type) { return One(5, 2, type); }
CCgmWriter& CCgmWriter::LineWidth(int width) { return One(5, 3, width); }

// The parameters need a named object because Colour takes them by non-const reference and hands
// the same object back.
CCgmWriter& CCgmWriter::LineColour(uint32_t colour)
{
    CCgmParams p;
    return Element(5, 4, Colour(p, colour));
}

CCgmWriter& CCgmWriter::InteriorStyle(int style) { return One(5, 22, style); }

CCgmWriter& CCgmWriter::FillColour(uint32_t colour)
{
    CCgmParams p;
    return Element(5, 23, Colour(p, colour));
}

CCgmWriter& CCgmWriter::PatternIndex(int index) { return One(5, 25, index); }
CCgmWriter& CCgmWriter::EdgeType(int type) { return One(5, 27, type); }
CCgmWriter& CCgmWriter::EdgeWidth(int width) { return One(5, 28, width); }

CCgmWriter& CCgmWriter::EdgeColour(uint32_t colour)
{
    CCgmParams p;
    return Element(5, 29, Colour(p, colour));
}

CCgmWriter& CCgmWriter::EdgeVisibility(bool on) { return One(5, 30, on ? 1 : 0); }

// The precision serves twice: it is stored in the element and sets the width of each cell, so the
// two agree. Cells are plain unsigned values whatever the colour selection mode is.
CCgmWriter& CCgmWriter::PatternTable(int index, int nx, int ny, int precision, const std::vector<uint32_t>& cells)
{
    CCgmParams p;
    p.I16(index).I16(nx).I16(ny).I16(precision);
    for (uint32_t cell : cells)
        p.Unsigned(cell, precision);
    return Element(5, 32, p);
}

// The height vector comes before the width vector, in the arguments as in the element.
CCgmWriter& CCgmWriter::PatternSize(SCgmPoint height, SCgmPoint width)
{
    return Element(5, 33, CCgmParams().Point(height.x, height.y).Point(width.x, width.y));
}

// The start index takes the current index precision, while the entries are RGB in either selection
// mode. With 8-bit indexes, a start and two colours make 1 + 2 * 3 = 7 bytes.
CCgmWriter& CCgmWriter::ColourTable(uint32_t start, const std::vector<uint32_t>& colours)
{
    CCgmParams p;
    p.Unsigned(start, colourIndexPrecision);
    for (uint32_t c : colours)
        p.Rgb(c);
    return Element(5, 34, p);
}

CCgmWriter& CCgmWriter::LineCap(int lineCap, int dashCap) { return Element(5, 37, CCgmParams().I16(lineCap).I16(dashCap)); }
CCgmWriter& CCgmWriter::LineJoin(int join) { return One(5, 38, join); }
CCgmWriter& CCgmWriter::LineTypeContinuation(int mode) { return One(5, 39, mode); }

// The record is wrapped as a string and so gets a length of its own in front; the Sdr functions
// build such records.
CCgmWriter& CCgmWriter::ApplicationStructureAttribute(const std::string& name, const std::vector<uint8_t>& record)
{
    return Element(9, 1, CCgmParams().String(name).String(record));
}

// Opens a metafile with one picture and stops where the drawing elements begin; the caller adds
// those and then EndPicture and EndMetafile. The order matters: RealPrecision precedes
// ScalingMode, and ColourIndexPrecision precedes MaximumColourIndex, because each sets the
// encoding of the other. Indexes are 8 bits wide here, so maximumColourIndex has to be at most
// 255.
CCgmWriter SymbolFrame(const std::string& name, uint32_t maximumColourIndex, double scaleFactor, SCgmPoint low,
                       SCgmPoint high, int colourSelectionMode)
{
    CCgmWriter w;
    w.BeginMetafile(name)
        .MetafileVersion(1)
        .VdcType(0)
        .IntegerPrecision(16)
        .RealPrecision(0, 9, 23)
        .IndexPrecision(16)
        .ColourPrecision(8)
        .ColourIndexPrecision(8)
        .MaximumColourIndex(maximumColourIndex)
        .ColourValueExtent(0xFF000000u, 0xFFFFFFFFu)
        .BeginPicture(name)
        .ScalingMode(1, scaleFactor)
        .ColourSelectionMode(colourSelectionMode)
        .LineWidthSpecificationMode(0)
        .EdgeWidthSpecificationMode(0)
        .VdcExtent(low.x, low.y, high.x, high.y)
        .BeginPictureBody();
    return w;
}

} // namespace cgmtest
