/*
 * Parses the instruction text of symbology entries into typed objects, writes those objects out as
 * readable text, and tests an entry's conditions against a feature's attributes. ParseInstructions
 * cuts the text at semicolons, picks a class by the two-letter code and hands it the
 * comma-separated parameters, which the Ins helpers read one by one. Names of patterns, line
 * styles and symbols are stored as numbers of the library's tables, so the text form and the
 * explanations need the same library that did the parsing. A failure is reported as false up the
 * whole chain, and CSymbology keeps the result in m_parsed.
 */
#include "preslib/Symbology.h"

#include "preslib/PresLibRecord.h"
#include "preslib/PresentationLibrary.h"
#include "preslib/ProcedureNames.h"

#include <qvx/LocaleNumberFormat.h>
#include <s57/catalogue/AttributeValueList.h>
#include <s57/catalogue/Catalogue.h>
#include <senc/ColourTokenTable.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cwchar>
#include <cwctype>

namespace s57 {

int32_t GetConditionalProcedureIndex(const std::wstring& name)
{
    return ConditionalProcedureNumber(name);
}

std::wstring GetConditionalProcedureDisplayName(int32_t index)
{
    // The count itself is a possible input: a CS instruction without a procedure holds it, and it
    // gets the placeholder name too.
    if (index < 0 || index >= kConditionalProcedureCount)
        return L"CSP?????";
    return ConditionalProcedureName(index);
}

namespace {

// Equal to what the name look-up returns for an unknown name, so one comparison detects it.
constexpr int32_t kInsNoProcedure = kConditionalProcedureCount;
// This is a position in the procedure name table and has to follow any change of that table's
// order.
constexpr int32_t kInsSymins02 = 14;
constexpr int32_t kInsQuesmrkPattern = static_cast<int32_t>(SymbolArea::QUESMRK1);
constexpr int32_t kInsQuesmrkLine = static_cast<int32_t>(SymbolLine::QUESMRK1);
constexpr int32_t kInsQuesmrkSymbol = static_cast<int32_t>(SymbolPoint::QUESMRK1);

using InsParameter = CSymbology::SParameter;
using InsParameters = std::vector<std::wstring>;

// The tables of a library; empty ones when there is no library.
const CPresentationLibrary& InsTablesOf(const CPresentationLibrary* library)
{
    // A static object, so the reference returned for a null library stays valid after the call.
    static const CPresentationLibrary none;
    return library ? *library : none;
}

bool InsIsSpecialName(const std::wstring& name)
{
    // These words are no attribute acronyms but are still accepted before an equals sign. Standing
    // alone, they read as the value "0".
    return name == L"loctim" || name == L"usrmrk" || name == L"plndat" || name == L"curstr";
}

// The binding, the value text and the has-value flag of a parameter text.
bool InsReadParameter(const std::wstring& text, InsParameter& p, std::wstring& value)
{
    // Four forms are told apart here. If DRVAL1 is a known acronym, "DRVAL1=5" binds the attribute
    // and gives the value "5", while "DRVAL1" binds it without a value. "loctim" gives "0"
    // unbound, and other text such as "'abc'" is itself the value. The bound flag is set but never
    // cleared, so p has to be fresh, as it is in an object ParseInstructions has just made.
    const size_t eq = text.find(L'=');
    const std::wstring name = eq == std::wstring::npos ? text : text.substr(0, eq);
    const AttributeCode code = CAttribute::FromAcronym(name);
    if (eq != std::wstring::npos) {
        if (code != 0) {
            p.bound = true;
            p.attribute = static_cast<int32_t>(code);
        } else if (!InsIsSpecialName(name)) {
            // Before an equals sign a name has to be known; there is no reading of such text as a
            // plain value.
            return false;
        }
        value = text.substr(eq + 1);
        p.hasValue = true;
        return true;
    }
    if (code != 0) {
        p.bound = true;
        p.attribute = static_cast<int32_t>(code);
        p.hasValue = false;
        value.clear();
    } else if (InsIsSpecialName(name)) {
        value = L"0";
        p.hasValue = true;
    } else {
        value = text;
        p.hasValue = true;
    }
    return true;
}

bool InsBoundTypeIs(const InsParameter& p, std::initializer_list<int32_t> types)
{
    // A literal has no attribute whose type could be wrong, so it passes.
    if (!p.bound)
        return true;
    const int32_t type = CAttribute::GetType(static_cast<AttributeCode>(p.attribute));
    for (int32_t t : types)
        if (t == type)
            return true;
    return false;
}

// A base-10 integer read to the end of the text (an empty text reads 0),
// within 32 bits.
bool InsReadWholeInteger(const std::wstring& text, int64_t& value)
{
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    // wcstoll reports overflow through errno but does not reset it on success, so an old ERANGE
    // would reject a good number. The limit tested here is that of long long; InsReadInteger adds
    // the 32-bit one.
    errno = 0;
    const long long v = wcstoll_l(begin, &end, 10, PresLibCLocale());
    if (*end != L'\0' || errno == ERANGE)
        return false;
    value = v;
    return true;
}

bool InsReadInteger(const std::wstring& text, InsParameter& p)
{
    std::wstring value;
    if (!InsReadParameter(text, p, value))
        return false;
    if (!InsBoundTypeIs(p, {ATTR_E, ATTR_I}))
        return false;
    // A bound parameter without a value reads as 0, and later range tests see that 0.
    p.integer = 0;
    if (p.hasValue) {
        int64_t v = 0;
        if (!InsReadWholeInteger(value, v) || v < INT32_MIN || v > INT32_MAX)
            return false;
        p.integer = static_cast<int32_t>(v);
    }
    return true;
}

bool InsReadReal(const std::wstring& text, InsParameter& p)
{
    std::wstring value;
    if (!InsReadParameter(text, p, value))
        return false;
    if (!InsBoundTypeIs(p, {ATTR_F}))
        return false;
    p.real = 0.0;
    if (p.hasValue) {
        const wchar_t* begin = value.c_str();
        wchar_t* end = nullptr;
        // The C locale keeps the point as the decimal separator whatever the user's settings are.
        const double v = wcstod_l(begin, &end, PresLibCLocale());
        if (*end != L'\0')
            return false;
        p.real = v;
    }
    return true;
}

bool InsUnquote(const std::wstring& value, std::wstring& out)
{
    // The size test comes first because a lone quote is both front and back. "'abc'" gives abc,
    // and "''" gives an empty text and succeeds.
    if (value.size() < 2 || value.front() != L'\'' || value.back() != L'\'')
        return false;
    out = value.substr(1, value.size() - 2);
    return true;
}

bool InsReadText(const std::wstring& text, InsParameter& p)
{
    std::wstring value;
    if (!InsReadParameter(text, p, value))
        return false;
    p.text.clear();
    // A value has to be quoted; a bound parameter without one succeeds with an empty text.
    return !p.hasValue || InsUnquote(value, p.text);
}

bool InsReadChars(const std::wstring& text, InsParameter& p)
{
    // The type test has to follow the reading, which is what sets the binding.
    if (!InsReadText(text, p) || !InsBoundTypeIs(p, {ATTR_S}))
        return false;
    if (!p.hasValue)
        return true;
    int64_t v = 0;
    if (!InsReadWholeInteger(p.text, v))
        return false;
    // The unsigned cast turns a negative number into a large one, so -1 becomes 4294967295 and is
    // refused by the same comparison.
    return static_cast<uint32_t>(v) < 100000u;
}

bool InsReadColour(const std::wstring& text, InsParameter& p, bool mustBeKnown)
{
    std::wstring value;
    if (!InsReadParameter(text, p, value))
        return false;
    p.integer = ColourTokenFromName(value);
    // Here -1 marks a name without a colour token. AC passes false and keeps such an instruction,
    // while LS, SL and the text layout refuse it.
    return !mustBeKnown || p.integer != -1;
}

// A pattern, line style or symbol name: a name the library lacks stands
// for the library's QUESMRK1 (the instruction is kept, so the feature's
// other instructions are drawn too), and the library notes the name once.
template <class E>
bool InsReadName(const std::wstring& text, InsParameter& p, const CSymbolDB<E>& table, int32_t quesmrk,
                 const CPresentationLibrary* library, const wchar_t* kind)
{
    std::wstring value;
    if (!InsReadParameter(text, p, value))
        return false;
    // Set before the look-up, so a bound parameter without a value and a missing name both end up
    // with the QUESMRK1 number.
    p.integer = quesmrk;
    if (!p.hasValue)
        return true;
    // The written name is kept even when the number becomes that of QUESMRK1.
    p.text = value;
    E number{};
    // The table is asked before the form of the name is judged, so a name the library defines is
    // accepted whatever it looks like.
    if (table.FindNumber(value, number)) {
        p.integer = static_cast<int32_t>(number);
        return true;
    }
    // What cannot be a name (empty, too long, stray punctuation) is a
    // broken instruction, not a missing symbol.
    if (value.empty() || value.size() > 8 ||
        !std::all_of(value.begin(), value.end(), [](wchar_t c) { return std::iswalnum(c) || c == L'_'; }))
        return false;
    if (library)
        library->NoteUnknownName(kind, value);
    return true;
}

bool InsInRange(const InsParameter& p, int32_t low, int32_t high)
{
    return p.integer >= low && p.integer <= high;
}

// Integers with the value they take without one, that value counting as
// given.
bool InsReadLayoutInteger(const std::wstring& text, InsParameter& p, int32_t missing, bool keepHasValue)
{
    if (!InsReadInteger(text, p))
        return false;
    // A bound parameter without a value would otherwise hold 0 and fail the range test below.
    // Horizontal justification, for example, becomes 3 and counts as given, while spacing becomes
    // 2 but still shows that no value was written.
    if (!p.hasValue)
        p.integer = missing;
    if (!keepHasValue)
        p.hasValue = true;
    return InsInRange(p, 1, 3);
}

std::wstring InsWord(int32_t value, std::initializer_list<const wchar_t*> words, int32_t first)
{
    // With first = 1 and the words Centre, Right, Left, the value 3 gives index 2 and so "Left".
    // Values outside the words give "?".
    const int32_t i = value - first;
    if (i < 0 || i >= static_cast<int32_t>(words.size()))
        return L"?";
    return *(words.begin() + i);
}

// The text form of one parameter around its value text.
std::wstring InsFormat(const InsParameter& p, const std::wstring& value)
{
    // Gives "*ACRONYM=value" for a bound parameter with a value, "*ACRONYM" for one without, and
    // the bare value for a literal.
    std::wstring out;
    if (p.bound)
        out = L"*" + CAttribute::GetAcronym(static_cast<AttributeCode>(p.attribute));
    if (p.bound && p.hasValue)
        out += L"=";
    if (p.hasValue)
        out += value;
    return out;
}

std::wstring InsFormatInteger(const InsParameter& p)
{
    return InsFormat(p, qvx::FormatIntegerForLocale(static_cast<double>(p.integer)));
}

std::wstring InsFormatColour(const InsParameter& p)
{
    return InsFormat(p, ColourTokenName(p.integer));
}

} // namespace

// --- Splitting ---------------------------------------------------------------

std::vector<std::wstring> CSymbology::SplitInstructions(const std::wstring& text)
{
    std::vector<std::wstring> pieces;
    wchar_t quote = 0;
    long depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // Inside quotes just the same quote character has a meaning, so "TX('a;b',1);SY(X)" is cut
        // once, at the second semicolon, and an apostrophe within double quotes ends nothing.
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == L'\'' || c == L'"') {
            quote = c;
        } else if (c == L'(') {
            ++depth;
        } else if (c == L')') {
            // A surplus closing parenthesis takes the depth below 0, and semicolons stop
            // separating until an opening one brings it back to 0.
            --depth;
        } else if (c == L';' && depth == 0) {
            // Empty pieces are dropped, so doubled, leading and trailing semicolons do no harm.
            if (i > start)
                pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < text.size())
        pieces.push_back(text.substr(start));
    return pieces;
}

std::vector<std::wstring> CSymbology::SplitParameters(const std::wstring& text)
{
    std::vector<std::wstring> parameters;
    wchar_t quote = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == L'\'' || c == L'"') {
            quote = c;
        } else if (c == L',') {
            // Unlike empty instructions, empty parameters are kept, because their positions and
            // their count matter: "a,,b" gives three. Blanks and quotes stay in the pieces for the
            // readers to judge.
            parameters.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // Added without a test, so the result has at least one element, and the callers may read
    // element 0 once they have checked the count they need.
    parameters.push_back(text.substr(start));
    return parameters;
}

// --- Reading -----------------------------------------------------------------

bool CSymbology::ParseInstructions(const std::wstring& text, Instructions& list, const CPresentationLibrary* library,
                                   bool allowSYMINS02)
{
    // Emptied first, so the list never mixes two texts. After a false return it holds the
    // instructions accepted before the bad piece.
    list.clear();
    for (const std::wstring& piece : SplitInstructions(text)) {
        // Four characters are the least that can hold a code and both parentheses, and the test
        // guards the index 2 and the substr lengths below. Codes are matched in upper case with no
        // blank before them.
        if (piece.size() < 4 || piece[2] != L'(' || piece.back() != L')')
            return false;
        const std::wstring code = piece.substr(0, 2);
        std::unique_ptr<CDrawInfo> info;
        if (code == L"AC")
            info = std::make_unique<CDrawInfoAC>(library);
        else if (code == L"AP")
            info = std::make_unique<CDrawInfoAP>(library);
        else if (code == L"LC")
            info = std::make_unique<CDrawInfoLC>(library);
        else if (code == L"LS")
            info = std::make_unique<CDrawInfoLS>(library);
        else if (code == L"SY")
            info = std::make_unique<CDrawInfoSY>(library);
        else if (code == L"TE")
            info = std::make_unique<CDrawInfoTE>(library);
        else if (code == L"TX")
            info = std::make_unique<CDrawInfoTX>(library);
        else if (code == L"CS")
            info = std::make_unique<CDrawInfoCS>(library);
        else if (code == L"SL")
            info = std::make_unique<CDrawInfoSL>(library);
        else if (code == L"WC")
            info = std::make_unique<CDrawInfoWC>(library);
        else
            return false;
        // Removes the code and both parentheses: for "AC(DEPVS)", 9 characters long, it takes 5
        // characters from position 3, "DEPVS".
        if (!info->ParseParameters(SplitParameters(piece.substr(3, piece.size() - 4))))
            return false;
        if (info->GetKind() == Kind_CS) {
            const InsParameter& procedure = static_cast<const CDrawInfoCS&>(*info).procedure;
            if (procedure.hasValue) {
                // The instruction is left out without making the parse fail, so the rest of the
                // text still counts.
                if (procedure.integer == kInsSymins02 && !allowSYMINS02)
                    continue;
                // Procedures named outright go to the front, each before the earlier ones: SY,
                // CS(a), CS(b) ends as CS(b), CS(a), SY. A CS that is bound to an attribute
                // without a value keeps its written place.
                list.insert(list.begin(), std::move(info));
                continue;
            }
        }
        list.push_back(std::move(info));
    }
    return true;
}

bool CSymbology::CDrawInfoAC::ParseParameters(const InsParameters& parameters)
{
    if (parameters.size() != 1 && parameters.size() != 2)
        return false;
    if (!InsReadColour(parameters[0], colour, false))
        return false;
    // A missing second parameter is read as if "0" had been written, so it takes the same path as
    // a given one.
    if (!InsReadInteger(parameters.size() == 2 ? parameters[1] : std::wstring(L"0"), transparency))
        return false;
    // A bound transparency without a value counts as given with 0, which the text form shows as
    // Opaque.
    transparency.hasValue = true;
    return InsInRange(transparency, 0, 3);
}

bool CSymbology::CDrawInfoAP::ParseParameters(const InsParameters& parameters)
{
    return parameters.size() == 1 && InsReadName(parameters[0], pattern, InsTablesOf(m_library).AreaSymbols(),
                                              kInsQuesmrkPattern, m_library, L"pattern");
}

bool CSymbology::CDrawInfoLC::ParseParameters(const InsParameters& parameters)
{
    return parameters.size() == 1 && InsReadName(parameters[0], lineStyle, InsTablesOf(m_library).LineSymbols(),
                                              kInsQuesmrkLine, m_library, L"line style");
}

bool CSymbology::CDrawInfoLS::ParseParameters(const InsParameters& parameters)
{
    if (parameters.size() != 3)
        return false;
    std::wstring value;
    if (!InsReadParameter(parameters[0], linePattern, value))
        return false;
    // These numbers index the word list in DescribeParameters, so both have to change together.
    // The words are matched without regard to case, and a bound pattern without a value takes 0.
    linePattern.integer = 0;
    if (linePattern.hasValue) {
        std::wstring upper;
        for (wchar_t c : value)
            upper += static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
        if (upper == L"SOLD")
            linePattern.integer = 0;
        else if (upper == L"DASH")
            linePattern.integer = 1;
        else if (upper == L"DOTT")
            linePattern.integer = 2;
        else
            return false;
    }
    // The && order matters: the range test looks at the integer that the read before it has just
    // set.
    return InsReadInteger(parameters[1], width) && InsInRange(width, 1, 8) && InsReadColour(parameters[2], colour, true);
}

bool CSymbology::CDrawInfoSL::ParseParameters(const InsParameters& parameters)
{
    return parameters.size() == 2 && InsReadInteger(parameters[0], width) && InsInRange(width, 1, 8) &&
           InsReadColour(parameters[1], colour, true);
}

bool CSymbology::CDrawInfoSY::ParseParameters(const InsParameters& parameters)
{
    if (parameters.size() != 1 && parameters.size() != 2)
        return false;
    if (!InsReadName(parameters[0], symbol, InsTablesOf(m_library).PointSymbols(), kInsQuesmrkSymbol, m_library,
                     L"symbol"))
        return false;
    if (!InsReadReal(parameters.size() == 2 ? parameters[1] : std::wstring(L"0"), rotation))
        return false;
    if (rotation.hasValue) {
        // Written as a negated conjunction so that a NaN, which wcstod accepts as text, fails as
        // well; comparing for outside the range would let it through.
        if (!(rotation.real >= 0.0 && rotation.real <= 360.0))
            return false;
        // A full turn is stored as no turn, which leaves 0 up to but not including 360 for a
        // rotation with a value.
        if (rotation.real == 360.0)
            rotation.real = 0.0;
    }
    return true;
}

bool CSymbology::CDrawInfoCS::ParseParameters(const InsParameters& parameters)
{
    if (parameters.size() != 1)
        return false;
    std::wstring value;
    if (!InsReadParameter(parameters[0], procedure, value))
        return false;
    // Without a value the parse succeeds with this number; with a value that is no procedure name
    // it fails at the end.
    procedure.integer = kInsNoProcedure;
    if (!procedure.hasValue)
        return true;
    procedure.integer = GetConditionalProcedureIndex(value);
    return procedure.integer != kInsNoProcedure;
}

bool CSymbology::CDrawInfoWC::ParseParameters(const InsParameters& parameters)
{
    if (parameters.size() != 1)
        return false;
    std::wstring value;
    // The colour has to be a literal name here, so a binding is refused. An unknown name is
    // accepted and leaves -1.
    if (!InsReadParameter(parameters[0], colour, value) || colour.bound)
        return false;
    colour.integer = ColourTokenFromName(value);
    return true;
}

bool CSymbology::CDrawInfoTX::ParseLayout(const InsParameters& parameters, size_t first)
{
    // Reads eight parameters starting at first without checking the size, so the caller has to
    // make sure that first + 7 exists. Reading stops at the first one that fails, and the members
    // after it stay as they were.
    return InsReadLayoutInteger(parameters[first], horizontalJustification, 3, false) &&
           InsReadLayoutInteger(parameters[first + 1], verticalJustification, 1, false) &&
           InsReadLayoutInteger(parameters[first + 2], spacing, 2, true) &&
           InsReadChars(parameters[first + 3], characterStyle) && InsReadInteger(parameters[first + 4], xOffset) &&
           InsReadInteger(parameters[first + 5], yOffset) && InsReadColour(parameters[first + 6], colour, true) &&
           InsReadInteger(parameters[first + 7], textGroup) && textGroup.integer >= 0;
}

bool CSymbology::CDrawInfoTX::ParseParameters(const InsParameters& parameters)
{
    return parameters.size() == 9 && InsReadText(parameters[0], text) && ParseLayout(parameters, 1);
}

bool CSymbology::CDrawInfoTE::ParseParameters(const InsParameters& parameters)
{
    // Nine is the format text plus the eight layout parameters, so an attribute list may be empty.
    const size_t n = parameters.size();
    if (n < 9 || !InsReadText(parameters[0], text))
        return false;
    attributes.clear();
    // The attributes lie between the text and the last eight parameters. With n = 11, i takes 1
    // and 2, and the layout starts at 3.
    for (size_t i = 1; i + 8 < n; ++i) {
        const std::wstring& a = parameters[i];
        // Eight characters are a six-letter acronym and its two quotes, as in 'OBJNAM', which is
        // why six are taken from position 1 below.
        if (a.size() != 8 || a.front() != L'\'' || a.back() != L'\'')
            return false;
        const AttributeCode code = CAttribute::FromAcronym(a.substr(1, 6));
        if (code == 0)
            return false;
        attributes.push_back(static_cast<int32_t>(code));
    }
    return ParseLayout(parameters, n - 8);
}

// --- Text form ---------------------------------------------------------------

std::wstring CSymbology::CDrawInfo::Describe() const
{
    // Indexed by the kind, so the order has to be that of the kind numbers. The result is meant
    // for display: a word such as "25%" would not parse back as an integer.
    static const wchar_t* const codes[] = {L"AC", L"AP", L"LC", L"LS", L"SY", L"TE", L"TX", L"CS", L"SL", L"WC"};
    std::wstring out = (m_kind >= 0 && m_kind <= 9) ? codes[m_kind] : L"??";
    out += L"(";
    const std::vector<std::wstring> parameters = DescribeParameters();
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (i > 0)
            out += L", ";
        out += parameters[i];
    }
    return out + L")";
}

std::vector<std::wstring> CSymbology::CDrawInfoAC::DescribeParameters() const
{
    return {InsFormatColour(colour),
            InsFormat(transparency, InsWord(transparency.integer, {L"Opaque", L"25%", L"50%", L"75%"}, 0))};
}

std::vector<std::wstring> CSymbology::CDrawInfoAP::DescribeParameters() const
{
    // The name comes from the stored number, so a pattern the library lacks is shown as QUESMRK1
    // and not by the name that was written.
    return {InsFormat(pattern, GetBuiltInPatternName(static_cast<SymbolArea>(pattern.integer),
                                                  InsTablesOf(m_library).AreaSymbols()))};
}

std::vector<std::wstring> CSymbology::CDrawInfoLC::DescribeParameters() const
{
    return {InsFormat(lineStyle, GetBuiltInLineStyleName(static_cast<SymbolLine>(lineStyle.integer),
                                                      InsTablesOf(m_library).LineSymbols()))};
}

std::vector<std::wstring> CSymbology::CDrawInfoLS::DescribeParameters() const
{
    // Word 0 has to be the pattern ParseParameters stores as 0, and so on.
    return {InsFormat(linePattern, InsWord(linePattern.integer, {L"SOLD", L"DASH", L"DOTT"}, 0)), InsFormatInteger(width),
            InsFormatColour(colour)};
}

std::vector<std::wstring> CSymbology::CDrawInfoSY::DescribeParameters() const
{
    return {InsFormat(symbol, GetBuiltInSymbolName(static_cast<SymbolPoint>(symbol.integer),
                                                InsTablesOf(m_library).PointSymbols())),
            InsFormat(rotation, qvx::FormatTrimmedDecimalForLocale(rotation.real, 6))};
}

std::vector<std::wstring> CSymbology::CDrawInfoCS::DescribeParameters() const
{
    return {InsFormat(procedure, GetConditionalProcedureDisplayName(procedure.integer))};
}

std::vector<std::wstring> CSymbology::CDrawInfoSL::DescribeParameters() const
{
    return {InsFormatInteger(width), InsFormatColour(colour)};
}

std::vector<std::wstring> CSymbology::CDrawInfoWC::DescribeParameters() const
{
    return {InsFormatColour(colour)};
}

std::vector<std::wstring> CSymbology::CDrawInfoTX::DescribeLayout() const
{
    // Same order as ParseLayout reads. The words count from 1 because the parsed values run from 1
    // to 3.
    return {InsFormat(horizontalJustification, InsWord(horizontalJustification.integer, {L"Centre", L"Right", L"Left"}, 1)),
            InsFormat(verticalJustification, InsWord(verticalJustification.integer, {L"Bottom", L"Centre", L"Top"}, 1)),
            InsFormat(spacing, InsWord(spacing.integer, {L"Elastic", L"NoWrap", L"Wrap"}, 1)),
            InsFormat(characterStyle, characterStyle.text),
            InsFormatInteger(xOffset),
            InsFormatInteger(yOffset),
            InsFormatColour(colour),
            InsFormatInteger(textGroup)};
}

std::vector<std::wstring> CSymbology::CDrawInfoTX::DescribeParameters() const
{
    std::vector<std::wstring> out{InsFormat(text, text.text)};
    for (std::wstring& p : DescribeLayout())
        out.push_back(std::move(p));
    return out;
}

std::vector<std::wstring> CSymbology::CDrawInfoTE::DescribeParameters() const
{
    std::vector<std::wstring> out{InsFormat(text, text.text)};
    // Listed between the text and the layout, where ParseParameters found them; the star marks
    // them as attributes, as InsFormat does.
    for (int32_t a : attributes)
        out.push_back(L"*" + CAttribute::GetAcronym(static_cast<AttributeCode>(a)));
    for (std::wstring& p : DescribeLayout())
        out.push_back(std::move(p));
    return out;
}

// --- Explanations ------------------------------------------------------------

std::wstring CSymbology::CDrawInfoAP::GetExplanation() const
{
    // A bound pattern without a value holds the QUESMRK1 number, whose explanation would say
    // nothing about the feature, so the result is empty instead.
    if (!pattern.hasValue)
        return {};
    const CPresLibSymbol* s = FindPattern(static_cast<SymbolArea>(pattern.integer), InsTablesOf(m_library).AreaSymbols());
    // Null is possible when the table has neither the number nor a QUESMRK1.
    return s ? s->Explanation() : std::wstring();
}

std::wstring CSymbology::CDrawInfoLC::GetExplanation() const
{
    if (!lineStyle.hasValue)
        return {};
    const CPresLibSymbol* s =
        FindLineStyle(static_cast<SymbolLine>(lineStyle.integer), InsTablesOf(m_library).LineSymbols());
    return s ? s->Explanation() : std::wstring();
}

std::wstring CSymbology::CDrawInfoSY::GetExplanation() const
{
    if (!symbol.hasValue)
        return {};
    const CPresLibSymbol* s = FindSymbol(static_cast<SymbolPoint>(symbol.integer), InsTablesOf(m_library).PointSymbols());
    // For a name the library lacks this is the explanation of QUESMRK1, since that is the number
    // stored.
    return s ? s->Explanation() : std::wstring();
}

// --- Character styles --------------------------------------------------------

int32_t CSymbology::GetCharsBodySize(const std::wstring& style)
{
    // InsReadChars also accepts numbers with fewer digits, such as "510", and an empty style; they
    // get this default.
    if (style.size() != 5)
        return 8;
    // The last two digits are the size: "15110" gives 10 * 1 + 0 = 10.
    return 10 * (static_cast<int32_t>(style[3]) - L'0') + (static_cast<int32_t>(style[4]) - L'0');
}

int32_t CSymbology::GetCharsWeight(const std::wstring& style)
{
    if (style.size() != 5)
        return 5;
    // The second digit is the weight, so "15110" gives 5, the same as the default.
    return static_cast<int32_t>(style[1]) - L'0';
}

// --- Entries -----------------------------------------------------------------

CSymbology::CSymbology(int32_t geometry, bool simplifiedTable, int32_t displayPriority, bool overRadar,
                       int32_t displayCategory, int32_t viewingGroup, const AttributeConditions& conditions,
                       const std::wstring& instructionText, const CPresentationLibrary* library)
    : m_geometry(geometry), m_displayPriority(displayPriority), m_overRadar(overRadar),
      m_simplifiedTable(simplifiedTable), m_conditions(conditions), m_instructionText(instructionText),
      m_displayCategory(displayCategory), m_viewingGroup(viewingGroup)
{
    // The result is stored and not thrown, so an entry with bad text still exists, with the
    // instructions read before the fault.
    m_parsed = ParseInstructions(m_instructionText, m_instructions, library, true);
    // An entry without any instruction does not keep viewing group 0. This also applies when
    // parsing failed at the first piece.
    if (m_viewingGroup == 0 && m_instructions.empty())
        m_viewingGroup = 1;
}

// Derives an entry with the same key and display settings but other instructions. The text is
// parsed anew with the given library, because the instruction objects have a single owner and are
// not copied. The viewing group is taken over unchanged, without the adjustment the other
// constructor makes.
CSymbology::CSymbology(const CSymbology& other, const std::wstring& additionalText, bool keep,
                       const CPresentationLibrary* library, bool allowSYMINS02)
    : m_geometry(other.m_geometry), m_displayPriority(other.m_displayPriority), m_overRadar(other.m_overRadar),
      m_simplifiedTable(other.m_simplifiedTable), m_conditions(other.m_conditions),
      m_displayCategory(other.m_displayCategory), m_viewingGroup(other.m_viewingGroup)
{
    if (keep) {
        m_instructionText = other.m_instructionText;
        // The separator is added just between two texts that both have content; without it the
        // last old and the first new instruction would run together.
        if (!m_instructionText.empty() && !additionalText.empty())
            m_instructionText += L";";
    }
    m_instructionText += additionalText;
    m_parsed = ParseInstructions(m_instructionText, m_instructions, library, allowSYMINS02);
}

bool CSymbology::HasSameKey(const CSymbology& other) const
{
    if (m_geometry != other.m_geometry)
        return false;
    // For geometry 2 the table flag takes no part, so two entries that differ in it alone have the
    // same key. Other geometries need equal flags.
    if (m_geometry != 2 && m_simplifiedTable != other.m_simplifiedTable)
        return false;
    return m_conditions == other.m_conditions;
}

int32_t CSymbology::GetTextGroupForFeature(const CAttributeBlock& attributes) const
{
    // The first text instruction that has something to show for this feature decides the group, in
    // list order.
    for (const auto& info : m_instructions) {
        if (info->GetKind() == Kind_TE) {
            const auto& te = static_cast<const CDrawInfoTE&>(*info);
            // A group that is bound without a value gives no number to return, so the search goes
            // on.
            if (!te.textGroup.hasValue)
                continue;
            // One held attribute is enough. The range is tested before the cast, as 65537 would
            // otherwise turn into attribute 1.
            for (int32_t a : te.attributes)
                if (a >= 0 && a <= 0xFFFF && attributes.Has(static_cast<uint16_t>(a)))
                    return te.textGroup.integer;
        } else if (info->GetKind() == Kind_TX) {
            const auto& tx = static_cast<const CDrawInfoTX&>(*info);
            if (!tx.textGroup.hasValue)
                continue;
            // A literal text is shown whatever the feature holds, so the attributes need no look.
            if (tx.text.hasValue)
                return tx.textGroup.integer;
            if (tx.text.bound && tx.text.attribute >= 0 && tx.text.attribute <= 0xFFFF &&
                attributes.Has(static_cast<uint16_t>(tx.text.attribute)))
                return tx.textGroup.integer;
        }
    }
    // ParseLayout also accepts 0 as a group, so this result alone does not tell whether a text was
    // found.
    return 0;
}

namespace {

// A number that ends at the end of the text or at a blank.
bool InsMatchInteger(const std::wstring& text, long long& value)
{
    wchar_t* end = nullptr;
    value = wcstoll_l(text.c_str(), &end, 10, PresLibCLocale());
    // The first test refuses text without a number, including an empty one. "12 m" reads as 12,
    // while "12m" fails.
    return end != text.c_str() && (*end == L'\0' || *end == L' ');
}

bool InsMatchReal(const std::wstring& text, double& value)
{
    wchar_t* end = nullptr;
    value = wcstod_l(text.c_str(), &end, PresLibCLocale());
    return end != text.c_str() && (*end == L'\0' || *end == L' ');
}

bool InsShareValue(const CAttributeValueList& a, const CAttributeValueList& b)
{
    // Positions do not matter here, unlike in the list comparison without a star: 1,3 and 3,7
    // share a value and match.
    for (uint16_t v : a.Values())
        for (uint16_t w : b.Values())
            if (v == w)
                return true;
    return false;
}

// Tests one attribute against one condition. An empty condition asks for some value, a leading "?"
// asks for none, a leading "*" offers a list of alternatives, and anything else is compared by the
// attribute's type. The first two are settled before the type is looked up, and an absent
// attribute fails the others.
bool InsMatchCondition(int32_t code, const std::wstring& condition, const CAttributeBlock& attributes)
{
    std::wstring value;
    // The range is tested before the cast, so a code beyond 16 bits counts as absent and does not
    // reach another attribute.
    const bool present = code >= 0 && code <= 0xFFFF && attributes.Find(static_cast<uint16_t>(code), value);
    if (condition.empty())
        return present && !value.empty();
    // An attribute that is present with an empty value counts as missing, just as it fails the
    // empty condition above.
    if (condition[0] == L'?')
        return !present || value.empty();
    if (!present)
        return false;
    const int32_t type = CAttribute::GetType(static_cast<AttributeCode>(code));
    if (condition[0] == L'*') {
        const CAttributeValueList wanted(condition.substr(1));
        // A single number matches when it is among the alternatives; a list attribute needs one
        // value in common with them. Other types never match a starred condition.
        if (type == ATTR_E || type == ATTR_I) {
            const long long v = wcstoll_l(value.c_str(), nullptr, 10, PresLibCLocale());
            for (uint16_t w : wanted.Values())
                if (static_cast<long long>(w) == v)
                    return true;
            return false;
        }
        if (type == ATTR_L)
            return InsShareValue(wanted, CAttributeValueList(value));
        return false;
    }
    switch (type) {
    case ATTR_E:
    case ATTR_I: {
        long long a = 0, b = 0;
        return InsMatchInteger(condition, a) && InsMatchInteger(value, b) && a == b;
    }
    case ATTR_L: {
        const CAttributeValueList wanted(condition);
        const CAttributeValueList held(value);
        // The held list has to begin with the wanted values in the same order. A condition of 1,3
        // matches a held 1,3,4 but neither 3,1 nor 1 alone.
        if (held.GetSize() < wanted.GetSize())
            return false;
        for (size_t i = 0; i < wanted.GetSize(); ++i)
            if (wanted.GetAt(i) != held.GetAt(i))
                return false;
        return true;
    }
    case ATTR_F: {
        double a = 0, b = 0;
        // Compares numbers and not their spelling, so "2" matches "2.0". There is no tolerance.
        return InsMatchReal(condition, a) && InsMatchReal(value, b) && a == b;
    }
    default:
        return condition == value;
    }
}

} // namespace

bool CSymbology::MatchesAttributes(const CAttributeBlock& attributes) const
{
    // Every condition has to hold, so an entry without conditions matches any feature.
    for (const auto& [code, condition] : m_conditions)
        if (!InsMatchCondition(code, condition, attributes))
            return false;
    return true;
}

} // namespace s57
