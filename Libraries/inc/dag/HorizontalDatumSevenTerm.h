// The four built-in seven-term (Helmert) datums - Bessel-Bohm, ED50,
// OSGB 1936 and WGS72 - and the choice of the built-in datums that the
// lat/lon formatter database offers. With the OSGB 1936 parameters a
// conversion agrees with the published seven-parameter transformation to a
// few millimetres; the parameters themselves are good to a few metres.
//
// The choice follows the section "Datums" of the private profile: the
// datum source picks the three-term rows, three switches bring in the
// seven-term datums (two of them in place of groups of three-term rows).
// Every value read is written back, so all of them appear in the profile
// after the first use. The lists are chosen once per process.
#pragma once

#include <dag/HorizontalDatumThreeTerm.h>

#include <string>
#include <vector>

namespace dag {

namespace NHorDatumSevenTerm {

// ED50 as a seven-term datum: latitude 30 to 82, longitude -15 to 45,
// without Great Britain north of the dividing line.
class CExtentEUR : public CHorDatum::CExtent {
public:
    bool ContainsWGS84(const pvc::CGeoPoint& point) const override;
    bool ContainsLocal(const pvc::CGeoPoint& point) const override;
};

// OSGB 1936: latitude 49 to 61, longitude -10 to 3, without the Continent
// south-east of the dividing line.
class CExtentOGB : public CHorDatum::CExtent {
public:
    bool ContainsWGS84(const pvc::CGeoPoint& point) const override;
    bool ContainsLocal(const pvc::CGeoPoint& point) const override;
};

// The datums in construction order: "CBBOHM", "CEUR", "COGB", "CWGS72".
size_t Count();
const CHorDatumSevenTerm& Datum(size_t index);
const wchar_t* ClassName(size_t index);
const CHorDatumSevenTerm* FindByClassName(const std::wstring& className);

struct CSelection {
    std::vector<const CHorDatum*> main;
    std::vector<const CHorDatum*> lowPriority;
};
// Bessel-Bohm joins the low-priority list with its switch, ED50 and OSGB
// the main list with theirs; WGS72 is always offered, with low priority.
CSelection SelectDatums(bool sevenTermBBOHM, bool sevenTermEUR, bool sevenTermOGB);
// Reads the three switches (writing them back) and selects.
CSelection ReadSettingsAndSelect();
// The selection of the first call in the process (as the three-term one).
const CSelection& RegisterDatums();
void GetDatums(HorDatumList& main, HorDatumList& lowPriority);

} // namespace NHorDatumSevenTerm

// Three-term main, seven-term main, three-term low-priority, seven-term
// low-priority lists, in this order, as registered in this process.
HorDatumList GetBuiltInDatums();
// The codes of the three-term, then the seven-term low-priority datums.
std::vector<std::wstring> GetLowPriorityDatumCodes();

// The same for given selections.
HorDatumList ComposeBuiltInDatums(const NHorDatumThreeTerm::CSelection& threeTerm,
                                  const NHorDatumSevenTerm::CSelection& sevenTerm);
std::vector<std::wstring> ComposeLowPriorityDatumCodes(const NHorDatumThreeTerm::CSelection& threeTerm,
                                                       const NHorDatumSevenTerm::CSelection& sevenTerm);

// The settings the choice reads.
namespace DatumSettings {
inline constexpr const wchar_t* Section = L"Datums";
inline constexpr const wchar_t* Source = L"Source";
inline constexpr const wchar_t* DefaultSource = L"DMA8350.2";
inline constexpr const wchar_t* AllowVoirol = L"STANAG4294Ed1 allows Voirol";
inline constexpr const wchar_t* AllowedSources = L"FYI: Allowed sources are";
inline constexpr const wchar_t* SevenTermEUR = L"Use seven term EUR datum";
inline constexpr const wchar_t* SevenTermOGB = L"Use seven term OGB datum";
inline constexpr const wchar_t* SevenTermBBOHM = L"Use seven term BBOLM datum";
// "DMA8350.2 (1), STANAG4294Ed1 (2), STANAG2211Ed5 (3),  None  (0)".
std::wstring AllowedSourcesText();
} // namespace DatumSettings

} // namespace dag
