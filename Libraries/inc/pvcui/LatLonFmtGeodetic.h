// The seven geodetic latitude/longitude formats: degrees, minutes and
// seconds to one or two decimals, degrees and minutes to three or four
// decimals or in steps of 0.05 minute, and decimal degrees to five or six
// decimals. The decimal point, minute and second symbols, and whether the
// symbol of the last whole unit stands before the decimal point
// (12°34'56".7) or after the fraction (12°34'56.7"), are chosen when a format
// is built. Each coordinate is rounded as a whole count of the format's
// smallest unit before it is split, so a carry never shows 60 minutes or
// seconds; a longitude of exactly 180° is written as west.
#pragma once

#include <pvcui/LatLonFormatter.h>

#include <cstdint>
#include <string>

namespace pvcui {

class CLatLonFmtGeodetic : public CLatLonFormatter {
public:
    bool IsNationalGrid() const override { return false; }
    bool SupportsDatum(const std::wstring&) const override { return true; }
    bool IsValidAt(const pvc::CGeoPoint&) const override { return true; }
    PartType DefaultPart() const override { return LonDegrees; }
    bool ValueToParts(CParts& parts, const pvc::CGeoPoint& point) const override;
    bool PartsToValue(pvc::CGeoPoint& point, const CParts& parts) const override;
    void Format(std::wstring& text, const pvc::CGeoPoint& point, bool latitude, bool longitude) const override;

    wchar_t DecimalPoint() const { return m_decimalPoint; }
    wchar_t MinuteSymbol() const { return m_minuteSymbol; }
    wchar_t SecondSymbol() const { return m_secondSymbol; }
    bool SymbolBeforeFraction() const { return m_symbolBeforeFraction; }

protected:
    // The shapes of the seven formats.
    enum class Shape { DMMSS_S, DMMSS_SS, DMM_M5, DMM_MMM, DMM_MMMM, D_DDDDD, D_DDDDDD };

    CLatLonFmtGeodetic(Shape shape, wchar_t decimalPoint, wchar_t minuteSymbol, wchar_t secondSymbol,
                       bool symbolBeforeFraction);

    // Minute symbol + point, or the point alone; and what follows the fraction.
    std::wstring MinuteLead() const;
    std::wstring MinuteTrail() const;
    std::wstring SecondLead() const;
    std::wstring SecondTrail() const;

    // Fills the parts of one coordinate (lonOffset 0 latitude, 17 longitude).
    void SplitCoordinate(CParts& parts, int32_t n, int lonOffset) const;
    double JoinCoordinate(const CParts& parts, int lonOffset) const;
    std::wstring Word(const CParts& parts, int lonOffset) const;
    void LayoutCoordinate(CA& words, int lonOffset) const;
    // Units of the smallest step per degree.
    int32_t UnitsPerDegree() const;

    Shape m_shape;
    wchar_t m_decimalPoint;
    wchar_t m_minuteSymbol;
    wchar_t m_secondSymbol;
    bool m_symbolBeforeFraction;
    std::wstring m_north;
    std::wstring m_east;
    std::wstring m_south;
    std::wstring m_west;

public:
    std::wstring Name() const override;
    void Layout(CA& words) const override;
};

// Degrees, minutes, seconds to one decimal (tenths of a second).
class CLatLonFmtGeodeticDMMSS_S : public CLatLonFmtGeodetic {
public:
    CLatLonFmtGeodeticDMMSS_S(wchar_t decimalPoint, wchar_t minuteSymbol, wchar_t secondSymbol, bool symbolBeforeFraction)
        : CLatLonFmtGeodetic(Shape::DMMSS_S, decimalPoint, minuteSymbol, secondSymbol, symbolBeforeFraction) {}
};

// Degrees, minutes, seconds to two decimals.
class CLatLonFmtGeodeticDMMSS_SS : public CLatLonFmtGeodetic {
public:
    CLatLonFmtGeodeticDMMSS_SS(wchar_t decimalPoint, wchar_t minuteSymbol, wchar_t secondSymbol, bool symbolBeforeFraction)
        : CLatLonFmtGeodetic(Shape::DMMSS_SS, decimalPoint, minuteSymbol, secondSymbol, symbolBeforeFraction) {}
};

// Degrees, minutes to hundredths in steps of 0.05 minute.
class CLatLonFmtGeodeticDMM_M5 : public CLatLonFmtGeodetic {
public:
    CLatLonFmtGeodeticDMM_M5(wchar_t decimalPoint, wchar_t minuteSymbol, bool symbolBeforeFraction)
        : CLatLonFmtGeodetic(Shape::DMM_M5, decimalPoint, minuteSymbol, L'"', symbolBeforeFraction) {}
};

// Degrees, minutes to three decimals.
class CLatLonFmtGeodeticDMM_MMM : public CLatLonFmtGeodetic {
public:
    CLatLonFmtGeodeticDMM_MMM(wchar_t decimalPoint, wchar_t minuteSymbol, bool symbolBeforeFraction)
        : CLatLonFmtGeodetic(Shape::DMM_MMM, decimalPoint, minuteSymbol, L'"', symbolBeforeFraction) {}
};

// Degrees, minutes to four decimals.
class CLatLonFmtGeodeticDMM_MMMM : public CLatLonFmtGeodetic {
public:
    CLatLonFmtGeodeticDMM_MMMM(wchar_t decimalPoint, wchar_t minuteSymbol, bool symbolBeforeFraction)
        : CLatLonFmtGeodetic(Shape::DMM_MMMM, decimalPoint, minuteSymbol, L'"', symbolBeforeFraction) {}
};

// Decimal degrees to five decimals.
class CLatLonFmtGeodeticD_DDDDD : public CLatLonFmtGeodetic {
public:
    CLatLonFmtGeodeticD_DDDDD(wchar_t decimalPoint, bool symbolBeforeFraction)
        : CLatLonFmtGeodetic(Shape::D_DDDDD, decimalPoint, L'\'', L'"', symbolBeforeFraction) {}
};

// Decimal degrees to six decimals.
class CLatLonFmtGeodeticD_DDDDDD : public CLatLonFmtGeodetic {
public:
    CLatLonFmtGeodeticD_DDDDDD(wchar_t decimalPoint, bool symbolBeforeFraction)
        : CLatLonFmtGeodetic(Shape::D_DDDDDD, decimalPoint, L'\'', L'"', symbolBeforeFraction) {}
};

} // namespace pvcui
