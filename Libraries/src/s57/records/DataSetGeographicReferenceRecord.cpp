#include <s57/records/DataSetGeographicReferenceRecord.h>

#include <s57/catalogue/Catalogue.h>
#include <s57/records/CellUpdateLogAndCheckSettings.h>
#include <s57/catalogue/ProductAndUsage.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>
#include <plat/LocaleNumberFormat.h>

#include <ostream>

namespace s57 {

void CDataSetGeographicReferenceRecord::CheckValidity(uint16_t product, uint8_t exchangePurpose,
                                                      qvx::CLogger& monitor,
                                                      const CCellUpdateLogAndCheckSettings& settings) const
{
    using S = CCellUpdateLogAndCheckSettings;
    const wchar_t* const unit = L"DataSetGeographicReferenceRecord";
    env::CContextScope scope(L"Checking validity of a Data Set Geographic Reference record",
                             L"CDataSetGeographicReferenceRecord::CheckValidity()", unit, 36);
    CDataRecord::CheckValidity(product, exchangePurpose, monitor, settings);
    std::string tag;
    GetLevelOneTag(tag);
    if (tag != "DSPM")
        throw env::CExceptionUser(L"Unexpected Level One Tag",
                                  L"Read: " + plat::text::FromAnsi(tag) + L" Expected: " + L"DSPM", unit, 43);
    if (exchangePurpose != 1)
        throw env::CExceptionUser(L"Unexpected DSPM record", L"DSPM only appears in base cells", unit, 50);
    struct SRule {
        const char* subfield;
        const wchar_t* unreadable;
        int line;
        S::ECheck check;
        const wchar_t* problem;
        uint8_t expected;
    };
    const SRule rules[] = {
        {"RCNM", L"Unable to read the Record Name", 56, S::kRecordName, L"Unexpected Record Name: ", 20},
        {"HDAT", L"Unable to read the Horizontal Geodetic Datum", 69, S::kHorizontalGeodeticDatum,
         L"Unexpected Horizontal Geodetic Datum: ", 2},
        {"DUNI", L"Unable to read the Units of Depth Measurement", 82, S::kUnitsDepthMeasurement,
         L"Unexpected Units of Depth Measurement: ", 1},
        {"HUNI", L"Unable to read the Units of Height Measurement", 95, S::kUnitsHeightMeasurement,
         L"Unexpected Units of Height Measurement: ", 1},
        {"PUNI", L"Unable to read the Units of Positional Accuracy", 108, S::kUnitsPositionalAccuracy,
         L"Unexpected Units of Positional Accuracy: ", 1},
        {"COUN", L"Unable to read the Coordinate Units", 121, S::kCoordinateUnits, L"Unexpected Coordinate Units: ", 1},
    };
    for (const SRule& r : rules) {
        uint8_t v = 0;
        const int st = GetByte(v, "DSPM", 0, r.subfield, 0);
        if (st != iso8211::kStatusValid)
            throw env::CExceptionUser(r.unreadable, iso8211::GetStatusText(st), unit, r.line);
        if (v != r.expected)
            CheckCellUpdateResult(settings.GetAction(r.check), r.problem,
                                  plat::locale::FormatIntegerForLocale(static_cast<double>(v)), monitor);
    }
    uint32_t somf = 0;
    const int st = GetSoundingMultiplicationFactor(somf);
    if (st != iso8211::kStatusValid)
        throw env::CExceptionUser(L"Unable to read the 3D (Sounding) Multiplication Factor",
                                  iso8211::GetStatusText(st), unit, 134);
    if (product != PD_AIO && somf != 10)
        CheckCellUpdateResult(settings.GetAction(S::kSoundingMultiplicationFactor),
                              L"Unexpected 3D (Sounding) Multiplication Factor: ",
                              plat::locale::FormatIntegerForLocale(static_cast<double>(somf)), monitor);
}

} // namespace s57

namespace s57 {

void CDataSetGeographicReferenceRecord::Dump(std::wostream& out, uint32_t) const
{
    const auto number = [](uint32_t v) { return plat::locale::FormatIntegerForLocale(static_cast<double>(v)); };
    const auto meaning = [](uint32_t attribute, uint8_t v) {
        return CAttribute::GetValueMeaning(static_cast<AttributeCode>(attribute), v);
    };
    out << L"Data Set Geographic Reference record\n";
    const uint8_t* name = nullptr;
    if (GetRecordNamePointer(name) == iso8211::kStatusValid)
        out << RecordNameToString(name);
    out << L"\n";
    uint8_t vdat = 0, puni = 0, duni = 0, huni = 0;
    uint32_t cscl = 0, comf = 0;
    GetVerticalDatum(vdat);
    GetCompilationScale(cscl);
    GetCoordinateMultiplicationFactor(comf);
    GetPositionalAccuracyUnits(puni);
    GetDepthUnits(duni);
    GetHeightUnits(huni);
    out << L" Vertical Datum: " << int(vdat) << L" (" << meaning(185, vdat) << L")\n";
    out << L" Compilation Scale 1:" << number(cscl) << L"\n";
    out << L" Coordinate Multiplication Factor: " << number(comf) << L"\n";
    out << L" Position Accuracy Units: " << number(puni) << L" (" << meaning(189, puni) << L")\n";
    out << L" Depth Units: " << number(duni) << L" (" << meaning(89, duni) << L")\n";
    out << L" Height Units: " << number(huni) << L" (" << meaning(96, huni) << L")\n";
    std::wstring comment;
    if (GetSubfieldText(comment, "DSPM", 0, "COMT", 0) == iso8211::kStatusValid)
        out << L"  Comments: " << comment << L"\n";
}

} // namespace s57
