// The catalogue of 77 built-in three-term datums: a local ellipsoid and a
// geocentric translation each, with its published accuracy (2 to 44 m) and
// validity extent. Where the datum sources DMA8350.2 and STANAG4294Ed1 give
// different parameters for one datum both are held, and the configured
// source decides which is offered. The datums are built when the module is
// loaded, in table order, and live until it is unloaded; the registration
// (see HorizontalDatumSevenTerm.h) hands out pointers to them.
#pragma once

#include <dag/HorizontalDatum.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace dag {

using HorDatumList = std::vector<std::shared_ptr<const CHorDatum>>;

// The datum source named by the setting "Source" of the section "Datums".
enum class EDatumSource : int { None = 0, DMA8350 = 1, STANAG4294 = 2, STANAG2211 = 3 };

// "DMA8350.2" or "1", "STANAG4294Ed1" or "2", "STANAG2211Ed5" or "3" (names
// in any letter case, blanks around ignored); anything else is none.
EDatumSource ClassifyDatumSource(const std::wstring& text);

namespace NHorDatumThreeTerm {

// "NW Europe" of ED50: a rectangle without the part of Great Britain north
// of the line through 52 N, 3 E with slope 0.6604568216863835.
class CExtentEUR_A : public CHorDatum::CExtent {
public:
    bool ContainsWGS84(const pvc::CGeoPoint& point) const override;
    bool ContainsLocal(const pvc::CGeoPoint& point) const override;
};

// North America of NAD83 (STANAG 4294), without the Pacific south-west.
class CExtentNAR_4294 : public CHorDatum::CExtent {
public:
    bool ContainsWGS84(const pvc::CGeoPoint& point) const override;
    bool ContainsLocal(const pvc::CGeoPoint& point) const override;
};

// Which lists a row belongs to.
enum ERowGroup : int { GroupNone = 0, GroupEUR = 1, GroupOGB = 2, GroupLowPriority = 3 };

// Sources a row is offered with.
enum ERowSource : unsigned {
    k8350 = 1u,
    k4294 = 2u,
    k4294Voirol = 4u,   // with STANAG4294Ed1 only when Voirol is allowed
    k2211 = 8u,
};

// The built-in datums in table order, with their catalogue names
// ("CARF_M", ..., "CZAN").
size_t Count();
const CHorDatumThreeTerm& Datum(size_t index);
const wchar_t* ClassName(size_t index);
unsigned Sources(size_t index);
ERowGroup Group(size_t index);
// Null when no row has the name.
const CHorDatumThreeTerm* FindByClassName(const std::wstring& className);

// The rows offered for the source and switches, in table order.
struct CSelection {
    std::vector<const CHorDatum*> main;
    std::vector<const CHorDatum*> lowPriority;
};
CSelection SelectDatums(EDatumSource source, bool voirolWith4294, bool sevenTermEUR, bool sevenTermOGB);

// Reads the section "Datums" of the private profile (writing every value
// back, and the list of allowed sources) and selects. Every call reads anew.
CSelection ReadSettingsAndSelect();

// The selection of the first call in the process; built once, thread-safe,
// all or nothing (a failed attempt leaves nothing behind and the next call
// tries again).
const CSelection& RegisterDatums();

// Clears both lists and fills them from the registration. The shared
// pointers do not own the static datums.
void GetDatums(HorDatumList& main, HorDatumList& lowPriority);

} // namespace NHorDatumThreeTerm
} // namespace dag
