// The picture interpreter: the attribute state of a CGM picture as its
// elements set it, the fill patterns built from PATTERN TABLE, and the
// geometry of circles, ellipses and point lists.
#include <vpf/CgmPictureReader.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace vpf {

namespace {

// Bytes a cell of the local colour precision takes (the decoder consumes 1
// byte for a precision it does not know).
size_t CgmCellBytes(int precision)
{
    switch (precision) {
    case 8: return 1;
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 1;
    }
}

constexpr double kCgmPi = 3.14159265358979323846;

} // namespace

std::vector<uint32_t> CgmInitialColourTable(const CCgmBaseFile& file)
{
    const size_t count = std::min<size_t>(file.MaximumColourIndex(), kCgmMaxColourTable);
    return std::vector<uint32_t>(count, CCgmBaseFile::kOpaqueBlack);
}

void CgmApplyColourTable(const CCgmBaseFile& file, const SCgmElement& element, std::vector<uint32_t>& table)
{
    const CCgmBytes p(element.parameters);
    uint32_t start = 0;
    size_t at = CCgmBaseFile::ReadUnsigned(p, 0, file.ColourIndexPrecision(), start);
    for (uint64_t index = start; at < p.Size(); ++index) {
        uint32_t colour = 0;
        at += file.ReadDirectColour(p, at, colour);
        if (index < table.size())
            table[static_cast<size_t>(index)] = colour;
    }
}

CCgmPictureReader::CCgmPictureReader(const CCgmBaseFile& file)
    : m_file(file), m_cursor(file.BodyStart()), m_colourTable(CgmInitialColourTable(file))
{
}

bool CCgmPictureReader::Next()
{
    const int end = m_file.PictureEnd();
    if (m_cursor >= end)
        return false;
    ++m_cursor;
    if (m_cursor >= end)
        return false;
    Apply(m_file.Elements()[static_cast<size_t>(m_cursor)]);
    return true;
}

const SCgmElement* CCgmPictureReader::Current() const
{
    const auto& elements = m_file.Elements();
    if (m_cursor < 0 || static_cast<size_t>(m_cursor) >= elements.size())
        return nullptr;
    return &elements[static_cast<size_t>(m_cursor)];
}

int CCgmPictureReader::CurrentCode() const
{
    const SCgmElement* element = Current();
    return element ? element->Code() : -1;
}

const std::vector<uint8_t>& CCgmPictureReader::CurrentParameters() const
{
    static const std::vector<uint8_t> kCgmReaderNoParameters;
    const SCgmElement* element = Current();
    return element ? element->parameters : kCgmReaderNoParameters;
}

void CCgmPictureReader::NoteIndex(uint32_t index)
{
    if (index >= m_colourTable.size() && !m_firstIndexPastTable)
        m_firstIndexPastTable = index;
}

void CCgmPictureReader::Apply(const SCgmElement& element)
{
    const CCgmBytes p(element.parameters);
    const int mode = m_file.ColourSelectionMode();
    if (mode == 0) {
        switch (static_cast<ECgmElement>(element.Code())) {
        case ECgmElement::E_LineColour:
        case ECgmElement::E_FillColour:
        case ECgmElement::E_EdgeColour: {
            uint32_t index = 0;
            CCgmBaseFile::ReadUnsigned(p, 0, m_file.ColourIndexPrecision(), index);
            NoteIndex(index);
            break;
        }
        default: break;
        }
    }
    switch (static_cast<ECgmElement>(element.Code())) {
    case ECgmElement::E_Transparency: m_transparency = p.Int16(0) != 0; break;
    case ECgmElement::E_LineType: m_lineType = p.Int16(0); break;
    case ECgmElement::E_LineWidth: m_lineWidth = p.Int16(0); break;
    case ECgmElement::E_LineColour: m_file.ReadColour(p, 0, mode, m_colourTable, m_lineColour); break;
    case ECgmElement::E_InteriorStyle: m_interiorStyle = p.Int16(0); break;
    case ECgmElement::E_FillColour: m_file.ReadColour(p, 0, mode, m_colourTable, m_fillColour); break;
    case ECgmElement::E_PatternIndex: m_patternIndex = p.Int16(0); break;
    case ECgmElement::E_EdgeType: m_edgeType = p.Int16(0); break;
    case ECgmElement::E_EdgeWidth: m_edgeWidth = p.Int16(0); break;
    case ECgmElement::E_EdgeColour: m_file.ReadColour(p, 0, mode, m_colourTable, m_edgeColour); break;
    case ECgmElement::E_EdgeVisibility: m_edgeVisible = p.Int16(0) != 0; break;
    case ECgmElement::E_PatternTable: ApplyPatternTable(p); break;
    case ECgmElement::E_PatternSize:
        m_patternHeight = p.Int16(2);
        m_patternWidth = p.Int16(4);
        break;
    case ECgmElement::E_ColourTable: CgmApplyColourTable(m_file, element, m_colourTable); break;
    case ECgmElement::E_LineCap:
        m_lineCap = p.Int16(0);
        m_dashCap = p.Int16(2);
        break;
    case ECgmElement::E_LineJoin: m_lineJoin = p.Int16(0); break;
    case ECgmElement::E_LineTypeContinuation: m_lineTypeContinuation = p.Int16(0); break;
    default: break;
    }
}

// The pattern index, nx, ny, a local colour precision, then nx × ny cells
// row by row. A pattern whose sides are below 1, whose cells are more than
// kMaxPatternCells or are not all in the parameters, or whose bitmap cannot
// be made leaves no pattern at its index; a negative index leaves the table
// as it is.
void CCgmPictureReader::ApplyPatternTable(const CCgmBytes& p)
{
    const int index = p.Int16(0), nx = p.Int16(2), ny = p.Int16(4), precision = p.Int16(6);
    if (index < 0)
        return;
    std::unique_ptr<plat::gdi::Bitmap> bitmap;
    const int64_t cells = int64_t(nx) * int64_t(ny);
    const size_t cellBytes = CgmCellBytes(precision);
    const size_t cellsPresent = p.Size() > 8 ? (p.Size() - 8) / cellBytes : 0;
    if (nx >= 1 && ny >= 1 && cells <= kMaxPatternCells && static_cast<size_t>(cells) <= cellsPresent) {
        try {
            bitmap = std::make_unique<plat::gdi::Bitmap>(nx, ny, plat::gdi::PixelFormat::Argb32);
        } catch (const std::bad_alloc&) {
            bitmap.reset();
        }
        if (bitmap && bitmap->GetStatus() != plat::gdi::Status::Ok)
            bitmap.reset();
    }
    if (bitmap) {
        size_t at = 8;
        for (int y = 0; y < ny; ++y) {
            uint8_t* row = bitmap->Row(y);
            for (int x = 0; x < nx; ++x) {
                uint32_t cell = 0;
                at += CCgmBaseFile::ReadUnsigned(p, at, precision, cell);
                uint32_t colour;
                if (m_transparency && cell == 0)
                    colour = 0;
                else if (cell == 1)
                    colour = m_fillColour;
                else {
                    NoteIndex(cell);
                    colour = cell < m_colourTable.size() ? m_colourTable[cell] : CCgmBaseFile::kOpaqueBlack;
                }
                std::memcpy(row + size_t(x) * 4, &colour, 4);
            }
        }
    }
    if (static_cast<size_t>(index) >= m_patterns.size())
        m_patterns.resize(static_cast<size_t>(index) + 1);
    m_patterns[static_cast<size_t>(index)] = std::move(bitmap);
}

const plat::gdi::Bitmap* CCgmPictureReader::Pattern(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_patterns.size())
        return nullptr;
    return m_patterns[static_cast<size_t>(index)].get();
}

std::vector<plat::gdi::PointF> CCgmPictureReader::ReadPoints() const
{
    const CCgmBytes p(CurrentParameters());
    std::vector<plat::gdi::PointF> points;
    points.reserve(p.Size() / 4);
    for (size_t at = 0; at + 4 <= p.Size(); at += 4)
        points.push_back({float(p.Int16(at)), float(p.Int16(at + 2))});
    return points;
}

CCgmPictureReader::SCircle CCgmPictureReader::ReadCircle() const
{
    const CCgmBytes p(CurrentParameters());
    return {float(p.Int16(0)), float(p.Int16(2)), float(p.Int16(4))};
}

// The conjugate semi-diameters u = p1 - c and v = p2 - c span the ellipse
// c + cos t u + sin t v, the image of the unit circle under M = [u v]. Its
// semi-axes are the singular values of M, along the eigenvectors of
// M Mᵀ = [[A, B], [B, C]]: the major one at 0.5 atan2(2B, A - C). radius1 is
// the semi-axis nearer to u, so (a, 0), (0, b) gives angle 0, a and b.
CCgmPictureReader::SEllipse CCgmPictureReader::ReadEllipse() const
{
    const CCgmBytes p(CurrentParameters());
    const int16_t cx = p.Int16(0), cy = p.Int16(2);
    const double ux = int16_t(p.Int16(4) - cx), uy = int16_t(p.Int16(6) - cy);
    const double vx = int16_t(p.Int16(8) - cx), vy = int16_t(p.Int16(10) - cy);
    const double a = ux * ux + vx * vx, b = ux * uy + vx * vy, c = uy * uy + vy * vy;
    const double mean = (a + c) / 2, spread = std::hypot((a - c) / 2, b);
    const double major = std::sqrt(std::max(0.0, mean + spread)), minor = std::sqrt(std::max(0.0, mean - spread));
    double theta = 0.5 * std::atan2(2 * b, a - c);
    double r1 = major, r2 = minor;
    const double alongMajor = std::fabs(ux * std::cos(theta) + uy * std::sin(theta));
    const double alongMinor = std::fabs(-ux * std::sin(theta) + uy * std::cos(theta));
    if (alongMinor > alongMajor) {
        theta += kCgmPi / 2;
        std::swap(r1, r2);
    }
    double degrees = theta * 180.0 / kCgmPi;
    // An axis and its opposite are the same: keep the angle in (-90, 90].
    while (degrees > 90.0)
        degrees -= 180.0;
    while (degrees <= -90.0)
        degrees += 180.0;
    return {float(cx), float(cy), float(r1), float(r2), float(degrees)};
}

} // namespace vpf
