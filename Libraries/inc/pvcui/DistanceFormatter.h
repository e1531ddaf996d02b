// Distance texts for users: a distance in metres written in a chosen display
// unit with as many decimals as a chosen resolution needs, limited to a
// number of significant digits, rounded by a chosen rule and formatted with
// the user's number conventions (12.3 m, 2.35 nM, 1,235 m, +12 m). A small
// table keeps one formatter per unit and hands out the selected one.
// Formatters are immutable and may be shared between threads.
#pragma once

#include <mfcx/MultiWordFormatter.h>
#include <pvc/Distance.h>

#include <memory>
#include <string>
#include <vector>

namespace pvcui {

class CDistanceFormatter : public mfcx::CMultiWordFormatter {
public:
    enum PartType : int32_t { ValuePart = 132, UnitPart = 133, SignPart = 134, LiteralText = 135 };

    // Rounding modes of RoundedValue.
    enum Rounding : int {
        HalfAwayFromZeroInteger = 0,   // through a 32-bit integer
        HalfDown = 1,                  // toward minus infinity
        HalfUp = 2,                    // toward plus infinity
        HalfTowardZero = 3,
        HalfAwayFromZero = 4
    };

    // resolution class: the smallest distance worth showing, 0 0.03 m,
    // 1 0.3 m, 2 3 m, 3 30 m, 4 300 m, 5 3000 m, 6 0.003 m, 7 0.0003 m,
    // 8 0.00003 m, others 3 m. significant-digits class: 0 3, 1 4, 2 5, 3 6,
    // 4 7, 5 2, others 7.
    CDistanceFormatter(int resolutionClass, int significantClass, pvc::DistanceUnit unit, wchar_t separator,
                       int roundingMode);

    // The distance in the unit, rounded to the decimals the value needs.
    virtual double RoundedValue(const double& metres, pvc::DistanceUnit unit) const;
    // Empty here; "+" or "-" for signed formatters.
    virtual std::wstring SignText(bool notNegative) const;
    virtual void Layout(CA& words) const = 0;
    virtual std::wstring& Format(std::wstring& text, const double& metres) const = 0;

    pvc::DistanceUnit Unit() const { return m_unit; }
    wchar_t DecimalSeparator() const { return m_separator; }
    int SignificantDigits() const;
    double ResolutionMetres() const;
    // Decimals that show the resolution in the unit (0..7).
    int DecimalsForResolution(pvc::DistanceUnit unit) const;

protected:
    // The rounded value in the user's conventions with the separator wanted.
    std::wstring NumberText(double rounded) const;

private:
    int m_resolutionClass;
    int m_significantClass;
    pvc::DistanceUnit m_unit;
    wchar_t m_separator;
    int m_roundingMode;
};

// "+12 m", "-12 m"; no sign for a value that rounds to 0.
class CDistanceFmtSigned : public CDistanceFormatter {
public:
    using CDistanceFormatter::CDistanceFormatter;
    std::wstring SignText(bool notNegative) const override;
    void Layout(CA& words) const override;
    std::wstring& Format(std::wstring& text, const double& metres) const override;
};

// "12.3 m"; a negative value keeps the locale's minus sign.
class CDistanceFmtUnsigned : public CDistanceFormatter {
public:
    using CDistanceFormatter::CDistanceFormatter;
    void Layout(CA& words) const override;
    std::wstring& Format(std::wstring& text, const double& metres) const override;
};

std::wstring& FormatValue(const double& metres, std::wstring& text, const CDistanceFormatter& formatter);

// One formatter per unit, and the selection.
class CDistanceFormatterDB {
public:
    // Each goes to the slot of its own unit; a later one replaces an earlier one.
    explicit CDistanceFormatterDB(const std::vector<std::shared_ptr<CDistanceFormatter>>& formatters);

    // The unit's formatter, else the first of the table, else a process-wide
    // default (signed, 3 m resolution, 5 digits, metres, half toward zero).
    std::shared_ptr<CDistanceFormatter> Formatter(pvc::DistanceUnit unit) const;
    const CDistanceFormatter* Current() const { return Formatter(SelectedUnit).get(); }

    pvc::DistanceUnit SelectedUnit = pvc::DistanceUnits::Metres;

private:
    std::vector<std::shared_ptr<CDistanceFormatter>> m_slots;
};

// The height and distance formatter sets of the pages.
using CDistanceFormatSet = CDistanceFormatterDB;

} // namespace pvcui
