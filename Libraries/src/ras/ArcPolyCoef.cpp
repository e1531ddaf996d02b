/*
 * Evaluates a pair of two-variable polynomials that turn one coordinate pair into another, and
 * writes their coefficients as a fixed-width text record. Input shifts are subtracted before the
 * evaluation and output offsets are added after it. A validity flag governs the checked transform
 * and the record text, while the direct evaluation ignores it.
 */
#include <ras/ArcPolyCoef.h>

#include <ras/FixedWidth.h>

#include <plat/Archive.h>

#include <cstring>

namespace ras {

namespace {
constexpr int kPolyField = 23;
constexpr int kPolyFieldsBeforeEnd = 26;   // 4 shifts and offsets, 10 + 12 terms
}

// The output offsets are stored in the rows, so they are zeroed along with the terms.
void CArcPolyCoef::Clear()
{
    for (auto& r : m_block.row)
        for (double& k : r)
            k = 0.0;
    m_valid = false;
}

void CArcPolyCoef::SetCoefficient(int polynomial, int term, double value)
{
    // An index out of range is ignored without notice. Setting values here or in SetShift does not
    // make the block valid.
    if (polynomial < 0 || polynomial > 1 || term < 0 || term >= SPolyCoefBlock::kTerms)
        return;
    m_block.row[polynomial][term] = value;
}

void CArcPolyCoef::SetShift(bool input, double first, double second)
{
    if (input) {
        m_block.x0 = first;
        m_block.y0 = second;
    } else {
        m_block.row[0][SPolyCoefBlock::kOffset] = first;
        m_block.row[1][SPolyCoefBlock::kOffset] = second;
    }
}

void CArcPolyCoef::Evaluate(double x, double y, double& out0, double& out1) const
{
    const double a = x - m_block.x0;
    const double b = y - m_block.y0;
    double out[2];
    for (int r = 0; r < 2; ++r) {
        const double* k = m_block.row[r];
        // Nested form of all terms containing a, which saves computing powers. With k[1] = 2, k[4]
        // = 3, the rest 0, a = 5 and b = 7, it gives (3 * 7 + 2) * 5 = 115, the same as 2a + 3ab.
        const double inA = ((k[7] * a + k[4] + k[8] * b) * b + (k[6] * a + k[3]) * a + k[1]) * a;
        const double inB = ((((k[11] * b + k[10]) * b + k[9]) * b + k[5]) * b + k[2]) * b;
        out[r] = k[0] + inA + inB + k[SPolyCoefBlock::kOffset];
    }
    out0 = out[0];
    out1 = out[1];
}

double CArcPolyCoef::Transform(double x, double y, bool selector) const
{
    // An invalid block yields 0.0, which a caller can't tell from a computed zero.
    if (!m_valid)
        return 0.0;
    double out0 = 0.0, out1 = 0.0;
    Evaluate(x, y, out0, out1);
    return selector ? out1 : out0;
}

// The buffer must hold 26 fields of 23 characters, 598 in all, plus the record end. An invalid
// block fills those fields with nines but still gets its end mark, so the record length stays the
// same.
void CArcPolyCoef::Format(char* record) const
{
    if (!m_valid) {
        std::memset(record, '9', kPolyField * kPolyFieldsBeforeEnd);
    } else {
        char* p = record;
        const double head[4] = {m_block.x0, m_block.y0, m_block.row[0][SPolyCoefBlock::kOffset],
                                m_block.row[1][SPolyCoefBlock::kOffset]};
        for (double v : head) {
            FormatFixedReal(p, v, kPolyField);
            p += kPolyField;
        }
        // Polynomial 0's terms in v⁴ and v⁵ are not part of the record.
        for (int k = 0; k < 10; ++k, p += kPolyField)
            FormatFixedReal(p, m_block.row[0][k], kPolyField);
        for (int k = 0; k < 12; ++k, p += kPolyField)
            FormatFixedReal(p, m_block.row[1][k], kPolyField);
    }
    PutRecordEnd(record + kPolyField * kPolyFieldsBeforeEnd);
}

void CArcPolyCoef::Write(plat::mfc::CArchiveStream& file) const
{
    char record[kRecordSize];
    Format(record);
    file.Write(record, sizeof record);
}

} // namespace ras
