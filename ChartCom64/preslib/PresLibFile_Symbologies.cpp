/*
 * Turns the look-up modules of a library's DAI text into symbology entries, one for each complete
 * module whose object class is known or is the default. ImportSymbologies runs a state machine
 * over the fields, collects LUPT, ATTC, INST and DISC, and has MakeEntry build the entry once LUCM
 * arrives. On request the instructions first pass through AddObjectNameInstruction, which adds a
 * text instruction for OBJNAM. The LBID field met at the start decides whether the finished list
 * is reordered, so that entries with more conditions come before those whose conditions they
 * include.
 */
#include "preslib/PresLibFile_Symbologies.h"

#include "preslib/PresLibRecord.h"

#include <env/ContextScope.h>
#include <qvx/ItemsFromString.h>
#include <qvx/ProgressMonitor.h>
#include <s57/catalogue/Catalogue.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cwchar>
#include <iterator>
#include <optional>
#include <set>

namespace s57 {

namespace {

constexpr const wchar_t* kSymbologiesUnit = L"PresLibFile_Symbologies";
constexpr const wchar_t* kDefaultAcronym = L"######";
constexpr uint16_t kObjnamCode = 116;
constexpr uint32_t kLightsCode = 75;
constexpr uint32_t kSoundgCode = 129;
constexpr uint32_t kMipareCode = 83;

bool IsAsciiLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool LetterAt(const std::wstring& s, size_t i)
{
    // An index past the end counts as no letter, so callers can probe beyond a match without a
    // bounds check of their own.
    return i < s.size() && IsAsciiLetter(s[i]);
}

// Whether the two letters at i stand alone (no letter directly before or
// after).
bool IsToken(const std::wstring& s, size_t i, size_t length)
{
    return !(i > 0 && LetterAt(s, i - 1)) && !LetterAt(s, i + length);
}

bool ShowsObjectNameInTX(const std::wstring& s)
{
    for (size_t i = s.find(L"TX"); i != std::wstring::npos; i = s.find(L"TX", i + 1)) {
        if (!IsToken(s, i, 2))
            return false;
        // Brackets and blanks are skipped, so both TX(OBJNAM,...) and TX( OBJNAM,...) match; the
        // letter test after the name keeps a longer name that merely starts with OBJNAM from
        // counting.
        size_t j = i + 2;
        while (j < s.size() && (s[j] == L'(' || s[j] == L' '))
            ++j;
        if (s.compare(j, 6, L"OBJNAM") == 0 && !LetterAt(s, j + 6))
            return true;
    }
    return false;
}

// Recognises a TE whose first quoted string, the format, is followed directly by 'OBJNAM', as in
// TE('%s','OBJNAM',...). OBJNAM further down the instruction's arguments does not count.
bool ShowsObjectNameInTE(const std::wstring& s)
{
    for (size_t i = s.find(L"TE"); i != std::wstring::npos; i = s.find(L"TE", i + 1)) {
        if (!IsToken(s, i, 2))
            continue;
        const size_t open = s.find(L'\'', i + 2);
        // With no quote left after this TE, a later one cannot have its two either, so the whole
        // search can end here.
        if (open == std::wstring::npos)
            return false;
        const size_t close = s.find(L'\'', open + 1);
        if (close == std::wstring::npos)
            return false;
        bool lead = true;
        for (size_t k = i + 2; k < open; ++k)
            lead = lead && (s[k] == L'(' || s[k] == L' ' || s[k] == L',');
        // Anything but brackets, blanks and commas before the quote means that the quoted string
        // does not belong to this TE.
        if (!lead)
            continue;
        const size_t name = s.find(L"'OBJNAM'", close + 1);
        if (name == std::wstring::npos || LetterAt(s, name + 8))
            continue;
        bool between = true;
        for (size_t k = close + 1; k < name; ++k)
            between = between && (s[k] == L' ' || s[k] == L',');
        if (between)
            return true;
    }
    return false;
}

bool HasObjectNameAttribute(uint32_t objectCode)
{
    // Attributes of a class are spread over three sets; one that cannot be fetched counts as not
    // holding OBJNAM.
    for (int set = 0; set < 3; ++set) {
        std::set<AttributeCode> codes;
        if (CObjectClass::GetAttributeSet(static_cast<ObjectCode>(objectCode), set, codes) &&
            codes.contains(static_cast<AttributeCode>(kObjnamCode)))
            return true;
    }
    return false;
}

const wchar_t* ObjectNameInstruction(int32_t geometry, bool emptyText, uint32_t objectCode,
                                     const std::wstring& acronym)
{
    // Gives nullptr for a geometry other than 1, 2 or 3, which the caller takes as nothing to add.
    // The empty-text case is tested first in each branch, so the object class matters only when
    // there are other instructions.
    switch (geometry) {
    case 1:
        if (emptyText)
            return L"TX(OBJNAM,1,2,2,'15110',0,0,CHGRD,49)";
        if (objectCode == kLightsCode)
            return L"TX(OBJNAM,3,1,2,'15110',2,2,CHGRD,45)";
        if (objectCode == kSoundgCode)
            return L"TX(OBJNAM,3,1,2,'15110',2,0,CHGRD,46)";
        return L"TX(OBJNAM,3,1,2,'15110',1,2,CHGRD,45)";
    case 2:
        return emptyText ? L"TX(OBJNAM,1,2,2,'15110',0,0,CHGRD,48)" : L"TX(OBJNAM,1,2,2,'15110',0,0,CHGRD,44)";
    case 3:
        if (emptyText)
            return L"TX(OBJNAM,1,2,2,'15110',0,0,CHGRD,47)";
        // MIPARE itself ends in ARE, so it has to be tested before the suffix, or it would get the
        // 42 form instead of 41.
        if (objectCode == kMipareCode)
            return L"TX(OBJNAM,1,2,2,'15112',0,-1,CHGRD,41)";
        // The length test comes first because size() - 3 would wrap round for a shorter acronym
        // and compare would throw.
        if (acronym.size() >= 3 && acronym.compare(acronym.size() - 3, 3, L"ARE") == 0)
            return L"TX(OBJNAM,1,2,2,'15112',0,-1,CHGRD,42)";
        return L"TX(OBJNAM,1,2,2,'15110',0,0,CHGRD,43)";
    default:
        return nullptr;
    }
}

// The fields of one look-up module while it is read.
struct SLookupModule {
    SPresLibField lupt, attc, inst, disc;
};

SSymbologyImport MakeEntry(const SLookupModule& m, const SPresLibField& lucm, uint32_t objectCode,
                           const std::wstring& acronym, const CPresentationLibrary* library, bool addObjectNames)
{
    const CPresLibRecord_LUPT lupt(m.lupt.data, m.lupt.length);
    const CPresLibRecord_ATTC attc(m.attc.data, m.attc.length);
    const CPresLibRecord_Text inst(m.inst.data, m.inst.length);
    const CPresLibRecord_DISC disc(m.disc.data, m.disc.length);
    const CPresLibRecord_LUCM viewing(lucm.data, lucm.length);

    const int32_t geometry = static_cast<int32_t>(lupt.GetObjectType());
    CSymbology::AttributeConditions conditions;
    for (size_t i = 0; i < attc.GetPairCount(); ++i) {
        std::wstring name, value;
        if (!attc.GetAttribute(i, name, value))
            continue;
        const AttributeCode code = CAttribute::FromAcronym(name);
        // A condition on an attribute the catalogue does not know is dropped; the entry is still
        // made with the remaining ones.
        if (code != 0)
            conditions.emplace_back(static_cast<int32_t>(code), value);
    }
    std::wstring instructions = inst.GetText();
    if (addObjectNames)
        instructions = AddObjectNameInstruction(instructions, geometry, objectCode, acronym);
    const std::wstring rpri = lupt.GetSubfield(6);
    auto symbology = std::make_shared<CSymbology>(
        geometry, lupt.IsSimplifiedTable(), lupt.GetSubfieldInt(5), !rpri.empty() && rpri[0] == L'O',
        static_cast<int32_t>(disc.GetDisplayCategory()), static_cast<int32_t>(viewing.GetUInt()), conditions,
        instructions, library);
    return {acronym, std::move(symbology)};
}

// Equal condition sets pass as well, since only inclusion is tested. An outer entry without
// conditions always fails, which keeps such entries from being moved by the reordering.
bool ContainsAllConditions(const CSymbology& outer, const CSymbology& inner)
{
    if (outer.GetAttributeCombinationCount() == 0)
        return false;
    for (size_t a = 0; a < inner.GetAttributeCombinationCount(); ++a) {
        bool found = false;
        for (size_t b = 0; b < outer.GetAttributeCombinationCount() && !found; ++b)
            found = outer.GetAttributeCombination(b) == inner.GetAttributeCombination(a);
        if (!found)
            return false;
    }
    return true;
}

// Within entries of the same acronym, geometry and table, moves the more specific one forward by
// swapping. After a swap the scan goes on against the new entry at i, so chains resolve: with
// conditions {A}, {A,B}, {A,B,C} the first pass gives {A,B,C}, {A}, {A,B}, and the second puts
// {A,B} before {A}.
void ReorderForEdition4(std::vector<SSymbologyImport>& list)
{
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        if (list[i].symbology->GetAttributeCombinationCount() == 0)
            continue;
        // These three stay valid through the swaps below, because entries only trade places when
        // all three agree.
        const std::wstring acronym = list[i].acronym;
        const int32_t geometry = list[i].symbology->GetGeometry();
        const bool table = list[i].symbology->IsSimplifiedTable();
        for (size_t j = i + 1; j < list.size(); ++j) {
            const CSymbology& later = *list[j].symbology;
            if (list[j].acronym == acronym && later.GetGeometry() == geometry && later.IsSimplifiedTable() == table &&
                ContainsAllConditions(later, *list[i].symbology))
                std::swap(list[i], list[j]);
        }
    }
}

} // namespace

bool IsEdition4OrLater(const std::wstring& lbid)
{
    std::vector<std::wstring> pieces;
    qvx::SplitString(lbid, std::wstring_view(L"\x1F", 1), 0, std::back_inserter(pieces));
    if (pieces.size() < 3)
        return false;
    // The edition is the third piece of the LBID text, with unit separators between the pieces.
    const std::wstring& edtn = pieces[2];
    size_t i = 0;
    // Leading zeros go, but the one of a 0x prefix stays so that the number still parses as
    // hexadecimal: 004.0 becomes 4.0, and 00x4 becomes 0x4. A text of zeros alone becomes empty
    // and counts as edition 0.
    while (i < edtn.size() && edtn[i] == L'0' && !(i + 1 < edtn.size() && (edtn[i + 1] == L'x' || edtn[i + 1] == L'X')))
        ++i;
    const std::wstring rest = edtn.substr(i);
    float edition = 0.0f;
    if (!rest.empty()) {
        wchar_t* end = nullptr;
        errno = 0;
        const double v = wcstod_l(rest.c_str(), &end, PresLibCLocale());
        // Trailing characters, overflow, infinity and NaN all mean not edition 4. The negated
        // comparison is what catches NaN, and the range has to be checked before the cast to
        // float.
        if (*end != L'\0' || errno == ERANGE || !(std::fabs(v) <= FLT_MAX))
            return false;
        edition = static_cast<float>(v);
    }
    return edition >= 4.0f;
}

std::wstring AddObjectNameInstruction(const std::wstring& instructions, int32_t geometry, uint32_t objectCode,
                                      const std::wstring& acronym)
{
    if (!HasObjectNameAttribute(objectCode) || ShowsObjectNameInTX(instructions) || ShowsObjectNameInTE(instructions))
        return instructions;
    const wchar_t* added = ObjectNameInstruction(geometry, instructions.empty(), objectCode, acronym);
    if (added == nullptr)
        return instructions;
    // The text goes in front of a conditional procedure: SY(A);CS(B) becomes SY(A);TX(...);CS(B).
    // Otherwise it is appended after a semicolon, or stands alone when there were no instructions.
    const size_t cs = instructions.find(L"CS");
    if (cs != std::wstring::npos && IsToken(instructions, cs, 2))
        return instructions.substr(0, cs) + added + L";" + instructions.substr(cs);
    if (instructions.empty())
        return added;
    return instructions + L";" + added;
}

std::vector<SSymbologyImport> ImportSymbologies(const char* text, size_t length, qvx::CProgressMonitor& monitor,
                                                const CPresentationLibrary* library, bool addObjectNames)
{
    env::CContextScope scope(L"Building Symbology Table", L"", kSymbologiesUnit, 262);
    const int total = static_cast<int>(std::min<size_t>(length, INT_MAX));
    monitor.Start(total, env::TranslateText(L"Importing Symbology Instructions", kSymbologiesUnit, 264));

    std::vector<SSymbologyImport> list;
    bool edition4 = false;
    // State 0 waits for LBID, so a text without one gives an empty list. State 1 waits for LUPT,
    // and states 2 to 5 for ATTC, INST, DISC and LUCM in that order.
    int state = 0;
    SLookupModule module;
    CPresLibWalk walk(text, length);
    for (size_t fields = 1; walk.Next(); ++fields) {
        const SPresLibField& f = walk.Field();
        if (state == 0) {
            if (walk.Is("LBID")) {
                edition4 = IsEdition4OrLater(CPresLibRecord_Text(f.data, f.length).GetText());
                state = 1;
            }
        } else if (state == 1 && walk.Is("LUPT")) {
            module.lupt = f;
            state = 2;
        } else if (state == 2 && walk.Is("ATTC")) {
            module.attc = f;
            state = 3;
        } else if (state == 3 && walk.Is("INST")) {
            module.inst = f;
            state = 4;
        } else if (state == 4 && walk.Is("DISC")) {
            module.disc = f;
            state = 5;
        } else if (state == 5 && walk.Is("LUCM")) {
            const std::wstring acronym = CPresLibRecord_LUPT(module.lupt.data, module.lupt.length).GetSubfield(3);
            const uint32_t code = CObjectClass::FromAcronym(acronym);
            // The default acronym is kept even when the catalogue gives it code 0; any other
            // acronym with code 0 is logged and its module left out.
            if (acronym != kDefaultAcronym && code == 0)
                monitor.Log(qvx::CLogger::CDestinationSet(2), L"Not using Object " + acronym);
            else
                list.push_back(MakeEntry(module, f, code, acronym, library, addObjectNames));
            state = 1;
        } else {
            // A field out of order abandons the module begun, and reading resumes at the next
            // LUPT. Headers and terminators between modules also end up here and leave state 1
            // unchanged.
            state = 1;
        }
        if (fields % 1000 == 0)
            monitor.SetProgress(false, static_cast<int>(std::min<size_t>(walk.NextOffset(), INT_MAX)));
    }
    monitor.SetProgress(false, total);
    // Reordering needs the complete list, since an entry may have to trade places with one from
    // much later in the text.
    if (edition4 && list.size() >= 2)
        ReorderForEdition4(list);
    return list;
}

} // namespace s57
