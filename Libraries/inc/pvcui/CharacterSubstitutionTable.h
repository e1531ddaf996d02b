// The texts that may stand for each kind of character in a typed or pasted
// position (a degree sign may be "°", "º" or "˚"; a latitude may be
// introduced by "Lat." or "Sit. Lat."), and the reader of positions that
// looks every sign, symbol, separator, letter and label up in it, taking the
// longest substitute that matches. Two flags give the hemisphere of a
// coordinate written without a hemisphere letter.
//
// A table is filled by one of the builders before it is shared and is only
// read afterwards; reads need no lock. The reader never reads past its limit
// and never throws: a failed step leaves its cursor and answers false.
#pragma once

#include <pvc/GeoPoint.h>
#include <pvcui/TextPosition.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pvcui {

class CCharacterSubstitutionTable {
public:
    enum ECharacter : int32_t {
        MinusSign = 0,
        DegreeSymbol = 1,
        MinuteSymbol = 2,
        SecondSymbol = 3,
        DecimalPoint = 4,
        Space = 5,
        CoordinateSeparator = 6,
        NumberSeparator = 7,
        North = 8,
        South = 9,
        East = 10,
        West = 11,
        LatitudeLabel = 12,
        LongitudeLabel = 13
    };

    // How one coordinate was written.
    enum FormFlags : unsigned {
        FormLabel = 0x001,
        FormDegrees = 0x002,
        FormMinutes = 0x004,
        FormSeconds = 0x008,
        FormHemisphere = 0x010,
        FormDegreeSymbol = 0x020,
        FormMinuteSymbol = 0x040,
        FormSecondSymbol = 0x080,
        FormFraction = 0x100
    };

    // Adds a substitute for a kind. A space must be unique: a space text
    // already used by any kind, or a text of another kind that is already a
    // space, throws env::CExceptionUser (separators may share texts with
    // spaces). A space added twice is kept once.
    void Add(ECharacter expected, const std::wstring& substitute);
    void RemoveAll() { m_substitutes.clear(); }

    // The substitutes of one kind in the order they were added.
    std::vector<std::wstring> Substitutes(ECharacter kind) const;
    size_t Count() const { return m_substitutes.size(); }

    bool LatitudePositiveNorth = true;
    bool LongitudePositiveEast = true;

    // --- the position reader; each advances its cursor only on success.
    // The longest substitute of the kind that the text at the cursor begins with.
    bool Match(ECharacter kind, CTextPosition& position, const CTextPosition& limit) const;
    // Up to n spaces; false only when there was none.
    bool SkipSpaces(CTextPosition& position, const CTextPosition& limit, int n) const;
    // '0'..'9' (and 'Ø' read as '0'); false when there is none.
    bool ReadDigits(CTextPosition& position, const CTextPosition& limit, std::wstring& digits) const;
    bool ReadInteger(CTextPosition& position, const CTextPosition& limit, int& value) const;
    // unit is DegreeSymbol, MinuteSymbol or SecondSymbol.
    bool ParseNumber(CTextPosition& position, const CTextPosition& limit, ECharacter unit, double& value,
                     bool& hadFraction, unsigned& form) const;
    bool ParseAngle(CTextPosition& position, const CTextPosition& limit, double& degrees, unsigned& form) const;
    bool ParseCoordinate(CTextPosition& position, const CTextPosition& limit, bool isLatitude, double& degrees,
                         unsigned& form) const;
    // Leaves the point undefined when no position is read.
    void ParsePosition(pvc::CGeoPoint& point, CTextPosition& position, const CTextPosition& limit) const;

private:
    std::multimap<int32_t, std::wstring> m_substitutes;
};

// Empties the substitutes and adds the default set.
void MakeDefaultTable(CCharacterSubstitutionTable& table);
// The default set and the additions of the position format database.
void MakeDatabaseTable(CCharacterSubstitutionTable& table);
// The default set and the wider set for positions passed in as text.
void MakeInputTable(CCharacterSubstitutionTable& table);

} // namespace pvcui

namespace pvc {

// The position a whole text holds (white space may follow it), read through
// the table; an undefined point when the text is not a complete position.
CGeoPoint GeoPointFromText(const std::wstring& text, const pvcui::CCharacterSubstitutionTable& table);

} // namespace pvc
