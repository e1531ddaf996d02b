// The metafile reader of the symbol set's CGM subset: element framing
// (short and long headers, partitions, padding), the checks of the
// metafile-wide settings, and the parameter decoders.
#include <vpf/CgmBaseFile.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileMapping.h>
#include <plat/Path.h>
#include <plat/Text.h>

namespace vpf {

namespace {

const wchar_t* const kCgmUnit = L"CgmBaseFile";

// Lines named by the failures of this unit.
constexpr int kCgmLineLoading = 203;
constexpr int kCgmLineTruncatedHeader = 231;
constexpr int kCgmLineTruncatedLength = 240;
constexpr int kCgmLineTruncatedParameters = 245;
constexpr int kCgmLineTruncatedPartition = 255;
constexpr int kCgmLinePartitionOverrun = 260;
constexpr int kCgmLineLeftOver = 272;
constexpr int kCgmLineVdcType = 301;
constexpr int kCgmLineIntegerPrecision = 306;
constexpr int kCgmLineIndexPrecision = 325;
constexpr int kCgmLineColourPrecision = 330;
constexpr int kCgmLineColourModel = 346;
constexpr int kCgmLineMinColour = 364;
constexpr int kCgmLineMaxColour = 367;
constexpr int kCgmLineColourScale = 378;
constexpr int kCgmLineColourOffset = 381;
constexpr int kCgmLineScalingMode = 397;
constexpr int kCgmLineScaleFactor = 400;
constexpr int kCgmLineSelectionMode = 408;
constexpr int kCgmLineLineWidthMode = 414;
constexpr int kCgmLineEdgeWidthMode = 419;
constexpr int kCgmLineVdcIntPrecision = 437;
constexpr int kCgmLinePrimitiveLength = 450;
constexpr int kCgmLineNoRealPrecision = 482;
constexpr int kCgmLineCmyk = 511;
constexpr int kCgmLineColourModelDecoder = 514;

const wchar_t* const kCgmInvalidFile = L"Invalid CGM file";
const wchar_t* const kCgmOnlyAbsolute = L"Only Absolute (0) is supported";
const wchar_t* const kCgmOnly16Bit = L"Only 16 bit precision is supported";

// Being noreturn, it can end a function that returns a value, as in the failing branches of
// ReadReal and ReadDirectColour.
[[noreturn]] void CgmFail(const std::wstring& problem, const wchar_t* detail, int line)
{
    throw env::CExceptionUser(problem, detail, kCgmUnit, line);
}

struct SCgmElementNameRow {
    ECgmElement element;
    const wchar_t* name;
};

// Searched from top to bottom by CgmElementName. The names appear in failure messages, and an
// element without a row here gets a name made of numbers.
const SCgmElementNameRow kCgmElementNames[] = {
    {ECgmElement::E_BeginMetafile, L"E_BeginMetafile"},
    {ECgmElement::E_EndMetafile, L"E_EndMetafile"},
    {ECgmElement::E_BeginPicture, L"E_BeginPicture"},
    {ECgmElement::E_BeginPictureBody, L"E_BeginPictureBody"},
    {ECgmElement::E_EndPicture, L"E_EndPicture"},
    {ECgmElement::E_BeginApplicationStructure, L"E_BeginApplicationStructure"},
    {ECgmElement::E_BeginApplicationStructureBody, L"E_BeginApplicationStructureBody"},
    {ECgmElement::E_EndApplicationStructure, L"E_EndApplicationStructure"},
    {ECgmElement::E_Version, L"E_Version"},
    {ECgmElement::E_Description, L"E_Description"},
    {ECgmElement::E_VDC_Type, L"E_VDC_Type"},
    {ECgmElement::E_IntegerPrecision, L"E_IntegerPrecision"},
    {ECgmElement::E_RealPrecision, L"E_RealPrecision"},
    {ECgmElement::E_IndexPrecision, L"E_IndexPrecision"},
    {ECgmElement::E_ColourPrecision, L"E_ColourPrecision"},
    {ECgmElement::E_ColourIndexPrecision, L"E_ColourIndexPrecision"},
    {ECgmElement::E_MaximumColourIndex, L"E_MaximumColourIndex"},
    {ECgmElement::E_ColourValueExtent, L"E_ColourValueExtent"},
    {ECgmElement::E_MetafileElementList, L"E_MetafileElementList"},
    {ECgmElement::E_ColourModel, L"E_ColourModel"},
    {ECgmElement::E_ScalingMode, L"E_ScalingMode"},
    {ECgmElement::E_ColourSelectionMode, L"E_ColourSelectionMode"},
    {ECgmElement::E_LineWidthSpecificationMode, L"E_LineWidthSpecificationMode"},
    {ECgmElement::E_EdgeWidthSpecificationMode, L"E_EdgeWidthSpecificationMode"},
    {ECgmElement::E_VDC_Extent, L"E_VDC_Extent"},
    {ECgmElement::E_BackgroundColour, L"E_BackgroundColour"},
    {ECgmElement::E_VDC_IntPrecision, L"E_VDC_IntPrecision"},
    {ECgmElement::E_Transparency, L"E_Transparency"},
    {ECgmElement::E_Polyline, L"E_Polyline"},
    {ECgmElement::E_Polygon, L"E_Polygon"},
    {ECgmElement::E_PolygonSet, L"E_PolygonSet"},
    {ECgmElement::E_Circle, L"E_Circle"},
    {ECgmElement::E_CircularArcCentre, L"E_CircularArcCentre"},
    {ECgmElement::E_Ellipse, L"E_Ellipse"},
    {ECgmElement::E_EllipticalArc, L"E_EllipticalArc"},
    {ECgmElement::E_LineType, L"E_LineType"},
    {ECgmElement::E_LineWidth, L"E_LineWidth"},
    {ECgmElement::E_LineColour, L"E_LineColour"},
    {ECgmElement::E_InteriorStyle, L"E_InteriorStyle"},
    {ECgmElement::E_FillColour, L"E_FillColour"},
    {ECgmElement::E_PatternIndex, L"E_PatternIndex"},
    {ECgmElement::E_EdgeType, L"E_EdgeType"},
    {ECgmElement::E_EdgeWidth, L"E_EdgeWidth"},
    {ECgmElement::E_EdgeColour, L"E_EdgeColour"},
    {ECgmElement::E_EdgeVisibility, L"E_EdgeVisibility"},
    {ECgmElement::E_PatternTable, L"E_PatternTable"},
    {ECgmElement::E_PatternSize, L"E_PatternSize"},
    {ECgmElement::E_ColourTable, L"E_ColourTable"},
    {ECgmElement::E_LineCap, L"E_LineCap"},
    {ECgmElement::E_LineJoin, L"E_LineJoin"},
    {ECgmElement::E_LineTypeContinuation, L"E_LineTypeContinuation"},
    {ECgmElement::E_ApplicationStructure, L"E_ApplicationStructure"},
};

// The high word comes first: bytes 00 01 00 02 give 65538.
uint32_t CgmBigEndian32(const CCgmBytes& b, size_t offset)
{
    return uint32_t(b.UInt16(offset)) << 16 | b.UInt16(offset + 2);
}

// Appends the bytes present of one string piece; answers the piece's
// length as its header gives it.
size_t CgmAppendPiece(const CCgmBytes& bytes, size_t offset, size_t length, std::vector<uint8_t>& out)
{
    const CCgmBytes piece = bytes.Sub(offset, length);
    for (size_t i = 0; i < piece.Size(); ++i)
        out.push_back(piece.At(i));
    return length;
}

} // namespace

std::wstring CgmElementName(int code)
{
    for (const SCgmElementNameRow& row : kCgmElementNames)
        if (CgmCode(row.element) == code)
            return row.name;
    // The code packs the class above a 7-bit id, so dividing by 128 takes it apart. A code of 517
    // without a table row is named "E_4_5", as 4 * 128 + 5 = 517.
    return L"E_" + std::to_wstring(code / 128) + L"_" + std::to_wstring(code % 128);
}

bool CgmCaseInsensitiveEquals(const std::string& text, const wchar_t* literal)
{
    // The literal is brought to the ANSI form of the text first, so that the two lengths can be
    // compared. A null literal counts as an empty string.
    const std::string ansi = plat::text::ToAnsi(literal ? literal : L"");
    if (ansi.size() != text.size())
        return false;
    return plat::text::ToLower(plat::text::FromAnsi(text)) == plat::text::ToLower(plat::text::FromAnsi(ansi));
}

// Returns a view onto the same bytes, clipped to what is there: with 10 bytes, Sub(8, 5) covers 2.
// An offset at or past the end gives an empty view, and that test also keeps the subtraction below
// from wrapping. The bytes must outlive the view.
CCgmBytes CCgmBytes::Sub(size_t offset, size_t count) const
{
    if (offset >= m_size)
        return CCgmBytes();
    return CCgmBytes(m_data + offset, std::min(count, m_size - offset));
}

CCgmBaseFile::CCgmBaseFile(const std::wstring& path)
{
    env::CContextScope scope(L"Loading " + path, std::wstring(), kCgmUnit, kCgmLineLoading);
    // The mapping lasts only until the constructor returns. This works because Parse copies the
    // parameters of the elements into vectors of their own and keeps no pointer into the view.
    const file::CFileMapping mapping(path, false, 0, false);
    Parse(static_cast<const uint8_t*>(mapping.GetView()), static_cast<size_t>(mapping.GetSize()),
          plat::path::TitleOf(path));
}

const std::vector<uint8_t>& CCgmBaseFile::LastParameters() const
{
    // The shared empty vector gives the returned reference something to refer to while no element
    // has been read. Otherwise the reference points into m_elements and should not be held while
    // further elements are added.
    static const std::vector<uint8_t> kCgmNoParameters;
    return m_elements.empty() ? kCgmNoParameters : m_elements.back().parameters;
}

// Walks the bytes element by element, gathers the parameters of an element from its partitions and
// applies its rule before reading the next. Settings therefore affect the elements after them. A
// framing error throws, with the elements read so far still in m_elements.
void CCgmBaseFile::Parse(const uint8_t* bytes, size_t length, const std::wstring& name)
{
    m_name = name;
    // A null view is treated as a file of no bytes, which gives no elements and no failure.
    if (!bytes)
        length = 0;
    const CCgmBytes all(bytes, length);
    size_t pos = 0;
    while (pos < length) {
        if (length - pos < 2)
            CgmFail(kCgmInvalidFile, L"", kCgmLineTruncatedHeader);
        const uint16_t word = all.UInt16(pos);
        pos += 2;
        SCgmElement element;
        // The header word holds 4 bits of class, 7 bits of id and 5 bits of length. The word
        // 0x1022 means class 1, id 1 and 2 parameter bytes.
        element.elementClass = word >> 12;
        element.elementId = static_cast<uint8_t>((word >> 5) & 0x7F);
        size_t count = word & 0x1F;
        bool more = false;
        // A length of 31 is the mark of the long form and not a count. The next word then carries
        // 15 bits of length, and its top bit says that another partition follows: 0x8004 stands
        // for 4 bytes with more to come.
        if (count == 31) {
            if (length - pos < 2)
                CgmFail(kCgmInvalidFile, L"", kCgmLineTruncatedLength);
            const uint16_t longForm = all.UInt16(pos);
            pos += 2;
            count = longForm & 0x7FFF;
            more = (longForm & 0x8000) != 0;
        }
        // Compared with the remaining bytes instead of adding to pos, so the sum cannot overflow,
        // and the copy below stays inside the input.
        if (count > length - pos)
            CgmFail(kCgmInvalidFile, L"", kCgmLineTruncatedParameters);
        element.parameters.assign(bytes + pos, bytes + pos + count);
        // Parameters are padded to an even length, and the padding byte is not part of the count:
        // 3 bytes move pos by 4. If the input ends without that byte, pos lands one past length.
        pos += count + (count & 1);
        while (more) {
            // A missing padding byte can leave pos beyond length. That has to be tested first,
            // because the unsigned subtraction would wrap to a huge value and the check would
            // pass.
            if (pos > length || length - pos < 2)
                CgmFail(kCgmInvalidFile, L"", kCgmLineTruncatedPartition);
            const uint16_t partition = all.UInt16(pos);
            pos += 2;
            count = partition & 0x7FFF;
            more = (partition & 0x8000) != 0;
            if (count > length - pos)
                CgmFail(kCgmInvalidFile, L"", kCgmLinePartitionOverrun);
            // Partitions are joined without their headers and padding, so the decoders see one
            // continuous block whatever the file's division.
            element.parameters.insert(element.parameters.end(), bytes + pos, bytes + pos + count);
            pos += count + (count & 1);
        }
        // The element is stored before its rule runs, because ApplyElementRule takes the element's
        // index from the size of m_elements. The local one has been moved from and is not used
        // again.
        m_elements.push_back(std::move(element));
        ApplyElementRule(m_elements.back());
    }
    // The loop ends with pos at or past length, so this fails when the last element has an odd
    // length and its padding byte is absent.
    if (pos != length)
        CgmFail(kCgmInvalidFile, L"", kCgmLineLeftOver);
}

// Checks a setting or stores it for the decoders; the element must be the last one in m_elements.
// The stored precisions and the colour model are used by later rules, so the order of elements in
// the file matters. A value the reader cannot handle throws.
void CCgmBaseFile::ApplyElementRule(const SCgmElement& element)
{
    const CCgmBytes p(element.parameters);
    const int index = static_cast<int>(m_elements.size()) - 1;
    switch (static_cast<ECgmElement>(element.Code())) {
    case ECgmElement::E_BeginPictureBody:
        m_bodyStart = index;
        break;
    case ECgmElement::E_EndPicture:
        m_pictureEnd = index;
        break;
    case ECgmElement::E_VDC_Type:
        if (p.Int16(0) != 0)
            CgmFail(L"VDC_Type invalid", L"Only VDC_Int (0) supported", kCgmLineVdcType);
        break;
    case ECgmElement::E_IntegerPrecision:
        if (p.Int16(0) != 16)
            CgmFail(L"IntegerPrecision invalid", L"Only 16 bit integer precision supported", kCgmLineIntegerPrecision);
        break;
    case ECgmElement::E_RealPrecision: {
        // The three numbers are the form (0 floating, 1 fixed) and the widths of the two parts,
        // which add up to 32 or 64 bits: 9 + 23 or 16 + 16, and 12 + 52 or 32 + 32. Another
        // combination leaves the precision as it was.
        const int form = p.Int16(0), a = p.Int16(2), b = p.Int16(4);
        if (form == 0 && a == 9 && b == 23)
            m_realPrecision = kRealFloat32;
        else if (form == 0 && a == 12 && b == 52)
            m_realPrecision = kRealFloat64;
        else if (form == 1 && a == 16 && b == 16)
            m_realPrecision = kRealFixed32;
        else if (form == 1 && a == 32 && b == 32)
            m_realPrecision = kRealFixed64;
        break;
    }
    case ECgmElement::E_IndexPrecision:
        if (p.Int16(0) != 16)
            CgmFail(L"IndexPrecision invalid", L"Only 16 bit index precision supported", kCgmLineIndexPrecision);
        break;
    case ECgmElement::E_ColourPrecision:
        if (p.Int16(0) != 8)
            CgmFail(L"ColourPrecision invalid", L"Only 8 bit colour precision supported", kCgmLineColourPrecision);
        break;
    case ECgmElement::E_ColourIndexPrecision:
        m_colourIndexPrecision = p.Int16(0);
        break;
    case ECgmElement::E_MaximumColourIndex:
        // Decoded with the colour index precision in force at this point, so an
        // E_ColourIndexPrecision element only has an effect here if it came earlier.
        ReadUnsigned(p, 0, m_colourIndexPrecision, m_maximumColourIndex);
        break;
    case ECgmElement::E_ColourValueExtent:
        CheckColourValueExtent(p);
        break;
    case ECgmElement::E_ColourModel:
        m_colourModel = p.Int16(0);
        // A model that passes here need not be decodable. ReadDirectColour knows only model 1, so
        // a file with another one fails at the first direct colour read from it.
        if (m_colourModel > 5)
            CgmFail(L"ColourModel invalid", L"", kCgmLineColourModel);
        break;
    case ECgmElement::E_ScalingMode: {
        const int mode = p.Int16(0);
        // The factor follows the 2-byte mode. Without a stored real precision it is read as a
        // 32-bit float, since ReadReal would throw on kRealNone.
        ReadReal(p, 2, m_realPrecision == kRealNone ? kRealFloat32 : m_realPrecision, m_scaleFactor);
        if (mode != 1)
            CgmFail(L"ScalingMode invalid", L"Only metric (1) is supported", kCgmLineScalingMode);
        // Written as a negation so that a NaN factor is refused along with zero and negative ones.
        if (!(m_scaleFactor > 0))
            CgmFail(L"ScalingMode invalid", L"Only positive scale factors are supported", kCgmLineScaleFactor);
        break;
    }
    case ECgmElement::E_ColourSelectionMode:
        m_colourSelectionMode = p.Int16(0);
        if (m_colourSelectionMode != 0 && m_colourSelectionMode != 1)
            CgmFail(L"ColourSelectionMode invalid", L"Only indexed (0) and direct (1) are supported",
                    kCgmLineSelectionMode);
        break;
    case ECgmElement::E_LineWidthSpecificationMode:
        if (p.Int16(0) != 0)
            CgmFail(L"LineWidthSpecificationMode invalid", kCgmOnlyAbsolute, kCgmLineLineWidthMode);
        break;
    case ECgmElement::E_EdgeWidthSpecificationMode:
        if (p.Int16(0) != 0)
            CgmFail(L"EdgeWidthSpecificationMode invalid", kCgmOnlyAbsolute, kCgmLineEdgeWidthMode);
        break;
    case ECgmElement::E_VDC_Extent: {
        const int x1 = p.Int16(0), y1 = p.Int16(2), x2 = p.Int16(4), y2 = p.Int16(6);
        // Kept as the first corner plus width and height: corners (10, 20) and (110, 70) give 10,
        // 20, 100, 50. The signs stay, so a second corner below or left of the first gives
        // negative sizes. The differences are taken in int, where 16-bit coordinates cannot
        // overflow.
        m_vdcExtent = {float(x1), float(y1), float(x2 - x1), float(y2 - y1)};
        break;
    }
    case ECgmElement::E_BackgroundColour:
        ReadDirectColour(p, 0, m_backgroundColour);
        break;
    case ECgmElement::E_VDC_IntPrecision:
        if (p.Int16(0) != 16)
            CgmFail(L"VDC_IntPrecision invalid", kCgmOnly16Bit, kCgmLineVdcIntPrecision);
        break;
    case ECgmElement::E_Polyline:
    case ECgmElement::E_Polygon:
        // A point is two 16-bit coordinates, so whole points take a multiple of 4 bytes.
        if (p.Size() % 4 != 0)
            CgmFail(CgmElementName(element.Code()) + L" invalid", kCgmOnly16Bit, kCgmLinePrimitiveLength);
        break;
    case ECgmElement::E_PolygonSet:
        // A polygon set adds a 16-bit edge flag to each point, which makes 6 bytes.
        if (p.Size() % 6 != 0)
            CgmFail(CgmElementName(element.Code()) + L" invalid", kCgmOnly16Bit, kCgmLinePrimitiveLength);
        break;
    // Elements without a rule stay in m_elements with their raw parameters, unchecked.
    default:
        break;
    }
}

// The layout depends on the colour model: for 1 and 4 it is a minimum and a maximum colour, for
// the others three pairs of scale and offset. Only the extents that leave colour values unchanged
// are accepted, which is why the decoders need no scaling step. With model 4 the first colour read
// already throws.
void CCgmBaseFile::CheckColourValueExtent(const CCgmBytes& p) const
{
    if (m_colourModel == 1 || m_colourModel == 4) {
        uint32_t minimum = 0, maximum = 0;
        const size_t used = ReadDirectColour(p, 0, minimum);
        ReadDirectColour(p, used, maximum);
        // The mask drops the top byte, which ReadDirectColour sets through kOpaqueBlack, and
        // compares the three components alone.
        if ((minimum & 0xFFFFFF) != 0)
            CgmFail(L"ColourValueExtent invalid", L"Only 0,0,0 min colour extent supported", kCgmLineMinColour);
        if ((maximum & 0xFFFFFF) != 0xFFFFFF)
            CgmFail(L"ColourValueExtent invalid", L"Only 255,255,255 max colour extent supported", kCgmLineMaxColour);
        return;
    }
    size_t at = 0;
    for (int component = 0; component < 3; ++component) {
        double scale = 0, offset = 0;
        // The position moves by what ReadReal consumed, 4 or 8 bytes a number, so 32-bit reals
        // take 24 bytes in all. ReadReal throws if no real precision has been stored.
        at += ReadReal(p, at, m_realPrecision, scale);
        at += ReadReal(p, at, m_realPrecision, offset);
        if (scale != 1.0)
            CgmFail(L"ColourValueExtent invalid", L"Only 1.0 colour scale supported", kCgmLineColourScale);
        if (offset != 0.0)
            CgmFail(L"ColourValueExtent invalid", L"Only 0.0 colour offset supported", kCgmLineColourOffset);
    }
}

// Takes the precision in bits and returns the bytes consumed, for the caller to advance by. A
// precision other than 8, 16, 24 or 32 gives the value 0 and a length of 1.
size_t CCgmBaseFile::ReadUnsigned(const CCgmBytes& bytes, size_t offset, int precision, uint32_t& value)
{
    size_t count = 0;
    switch (precision) {
    case 8: count = 1; break;
    case 16: count = 2; break;
    case 24: count = 3; break;
    case 32: count = 4; break;
    default:
        value = 0;
        return 1;
    }
    value = 0;
    for (size_t i = 0; i < count; ++i)
        value = value << 8 | bytes.At(offset + i);
    return count;
}

// Decodes one real number in the given form and returns its length of 4 or 8 bytes. The code
// kRealNone, like an unknown one, ends in the default branch and throws.
size_t CCgmBaseFile::ReadReal(const CCgmBytes& bytes, size_t offset, int precisionCode, double& value)
{
    switch (precisionCode) {
    case kRealFloat32: {
        const uint32_t bits = CgmBigEndian32(bytes, offset);
        float f;
        // The bits are copied instead of cast through a pointer, which would break the aliasing
        // rules. This relies on the platform's float having the IEEE 754 layout.
        std::memcpy(&f, &bits, sizeof f);
        value = f;
        return 4;
    }
    case kRealFloat64: {
        const uint64_t bits = uint64_t(CgmBigEndian32(bytes, offset)) << 32 | CgmBigEndian32(bytes, offset + 4);
        std::memcpy(&value, &bits, sizeof value);
        return 8;
    }
    case kRealFixed32:
        // A signed whole part plus an unsigned fraction in steps of 1/65536. Bytes FF FF 80 00
        // give -1 + 0.5 = -0.5, so the fraction is added for negative numbers too.
        value = double(bytes.Int16(offset)) + double(bytes.UInt16(offset + 2)) / 65536.0;
        return 4;
    case kRealFixed64:
        // The same scheme with 32 bits for each part; the divisor is 2 to the power of 32.
        value = double(static_cast<int32_t>(CgmBigEndian32(bytes, offset))) +
                double(CgmBigEndian32(bytes, offset + 4)) / 4294967296.0;
        return 8;
    default:
        CgmFail(L"No real precision", L"", kCgmLineNoRealPrecision);
    }
}

size_t CCgmBaseFile::ReadDirectColour(const CCgmBytes& bytes, size_t offset, uint32_t& argb) const
{
    if (m_colourModel == 1) {
        // The components come as red, green, blue and go below the alpha byte: 12 34 56 in
        // hexadecimal fills the lower 24 bits with 0x123456.
        argb = kOpaqueBlack | uint32_t(bytes.At(offset)) << 16 | uint32_t(bytes.At(offset + 1)) << 8 |
               bytes.At(offset + 2);
        return 3;
    }
    if (m_colourModel == 4)
        CgmFail(L"CMKY not implemented", L"", kCgmLineCmyk);
    CgmFail(L"Colour model not implemented", L"", kCgmLineColourModelDecoder);
}

// Mode 0 reads an index at the stored precision and looks it up in the caller's table, and mode 1
// reads the colour itself. An index past the end of the table gives opaque black. For other modes
// argb keeps the caller's value and the length is 1.
size_t CCgmBaseFile::ReadColour(const CCgmBytes& bytes, size_t offset, int selectionMode,
                                const std::vector<uint32_t>& table, uint32_t& argb) const
{
    if (selectionMode == 0) {
        uint32_t index = 0;
        const size_t used = ReadUnsigned(bytes, offset, m_colourIndexPrecision, index);
        argb = index < table.size() ? table[index] : kOpaqueBlack;
        return used;
    }
    if (selectionMode == 1)
        return ReadDirectColour(bytes, offset, argb);
    return 1;
}

// Reads a string in either of its two forms and returns the bytes consumed, counts included. A
// first byte below 255 is the length itself: 03 41 42 43 gives three bytes and returns 4.
size_t CCgmBaseFile::ReadStringBytes(const CCgmBytes& bytes, size_t offset, std::vector<uint8_t>& data)
{
    // Emptied first because the pieces are appended, so a caller can reuse its vector.
    data.clear();
    const size_t first = bytes.At(offset);
    if (first < 255)
        return 1 + CgmAppendPiece(bytes, offset + 1, first, data);
    size_t used = 1;
    bool more = true;
    while (more) {
        // After a first byte of 255, each piece starts with a word of 15 length bits and a top bit
        // that announces another piece. FF 00 02 41 42 gives two bytes and returns 1 + 2 + 2 = 5.
        const uint16_t header = bytes.UInt16(offset + used);
        used += 2;
        more = (header & 0x8000) != 0;
        used += CgmAppendPiece(bytes, offset + used, header & 0x7FFF, data);
    }
    return used;
}

size_t CCgmBaseFile::ReadString(const CCgmBytes& bytes, size_t offset, std::string& text)
{
    std::vector<uint8_t> data;
    const size_t used = ReadStringBytes(bytes, offset, data);
    // The bytes are taken over one to one, without a character set conversion.
    // CgmCaseInsensitiveEquals accepts text in this form and reads it as ANSI.
    text.assign(data.begin(), data.end());
    return used;
}

} // namespace vpf
