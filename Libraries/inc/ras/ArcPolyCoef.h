// The georeferencing polynomial pair of a raster chart sub-panel as the
// chart writer fills it and writes it: a valid flag and the pair with its
// input shift (SPolyCoefBlock). Polynomial 0 gives the first output
// (longitude or pixel column), polynomial 1 the second. The value is computed
// in the writer's Horner grouping; the piecewise maps of an opened chart use
// the block directly.
#pragma once

#include <ras/PolyCoefBlock.h>

namespace plat::mfc { class CArchiveStream; }

namespace ras {

class CArcPolyCoef {
public:
    static constexpr int kRecordSize = 601;

    // Not valid; every shift, coefficient and offset 0.
    CArcPolyCoef() = default;

    // Zeroes both polynomials (coefficients and offsets) and makes the pair
    // not valid; the input shift is kept.
    void Clear();
    // Polynomial 0 or 1, term 0 to 11; any other number changes nothing.
    void SetCoefficient(int polynomial, int term, double value);
    // true: the input shift (x0, y0); false: the output offsets of
    // polynomial 0 and 1.
    void SetShift(bool input, double first, double second);
    bool SetValid()
    {
        m_valid = true;
        return true;
    }
    bool IsValid() const { return m_valid; }

    void Evaluate(double x, double y, double& out0, double& out1) const;
    // Polynomial 1 when the selector is true, else polynomial 0; 0 when the
    // pair is not valid.
    double Transform(double x, double y, bool selector) const;

    const SPolyCoefBlock& GetBlock() const { return m_block; }
    SPolyCoefBlock& GetBlock() { return m_block; }

    // The 601-byte record: x0, y0, both offsets, polynomial 0's k0..k9 and
    // polynomial 1's k0..k11, each 23 characters of FormatFixedReal, then
    // the record end; a pair not valid is 598 "9" and the record end.
    void Write(plat::mfc::CArchiveStream& file) const;
    void Format(char* record) const;

private:
    bool m_valid = false;
    SPolyCoefBlock m_block;
};

} // namespace ras
