#include "preslib/PresLibFileCheck.h"

#include "preslib/PresLibRecord.h"
#include "preslib/ProcedureNames.h"
#include "preslib/Symbology.h"

#include <s57/catalogue/Catalogue.h>
#include <senc/ColourTokenTable.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cwchar>
#include <set>
#include <string_view>
#include <vector>

namespace s57 {

namespace {

constexpr size_t kCheckFieldHead = 9; // tag and length

struct SCheckedField {
    std::string_view tag;
    const char* data = nullptr;
    size_t length = 0;
    size_t offset = 0;
};

struct SModuleKind {
    std::string_view kind;
    // The field that names what the module defines, and where the name
    // lies in its data.
    std::string_view namingField;
    size_t nameFrom;
    size_t nameLength;
    std::array<std::string_view, 5> fields; // besides the kind's own first field
};

constexpr std::array<SModuleKind, 6> kModuleKinds{{
    {"LBID", "", 0, 0, {}},
    {"COLS", "COLS", 10, 0, {"CCIE"}},
    {"LUPT", "LUPT", 10, 6, {"ATTC", "INST", "DISC", "LUCM"}},
    {"LNST", "LIND", 0, 8, {"LIND", "LXPO", "LCRF", "LVCT"}},
    {"PATT", "PATD", 0, 8, {"PATD", "PXPO", "PCRF", "PVCT", "PBTM"}},
    {"SYMB", "SYMD", 0, 8, {"SYMD", "SXPO", "SCRF", "SVCT", "SBTM"}},
}};

// The look-up module's fields in the only order the import takes.
constexpr std::array<std::string_view, 5> kLookupFields{"LUPT", "ATTC", "INST", "DISC", "LUCM"};

// The fields whose data ends with a unit terminator (0x1F) in every library:
// their last subfield is variable. A field the import reads past its
// terminator takes the byte in its place into its last value (an
// instruction text "...)X" does not parse, a display category is unknown).
constexpr std::array<std::string_view, 8> kTerminatedFields{"LBID", "COLS", "CCIE", "LUPT",
                                                            "ATTC", "INST", "DISC", "LUCM"};

// The S-52 colour tokens the SDK draws with of itself, whatever the look-ups
// say: the conditional procedures (depth areas and contours, dangers,
// lights, restrictions, data coverage), soundings, the halos of texts and
// figures, the overlays and the additions to every library. A library
// without one of them would leave its palette entry at the placeholder
// colour it starts from.
constexpr std::array<const wchar_t*, 29> kSdkDrawnTokens{
    L"NODTA", L"CHBLK", L"CHGRD", L"CHGRF", L"CHRED", L"CHGRN", L"CHYLW", L"CHMGD", L"CHMGF", L"CHBRN",
    L"CHWHT", L"LITRD", L"LITGN", L"LITYW", L"DNGHL", L"CSTLN", L"SNDG1", L"SNDG2", L"DEPSC", L"DEPCN",
    L"DEPDW", L"DEPMD", L"DEPMS", L"DEPVS", L"DEPIT", L"UINFB", L"UIBCK", L"OUTLW", L"OUTLL",
};

// The SDK's own colour numbers (the extra depth shades and the overlay
// colours): bound by the SDK in every palette, never by a library.
constexpr int kFirstSdkColour = 90;
constexpr int kLastSdkColour = 100;

std::wstring CheckWiden(std::string_view bytes)
{
    std::wstring out;
    for (const char c : bytes)
        out += (c >= 0x20 && c < 0x7F) ? static_cast<wchar_t>(c) : L'?';
    return out;
}

// A text read from the file, fit to be shown.
std::wstring CheckPrintable(std::wstring text)
{
    for (wchar_t& c : text)
        if (c < 0x20 || c == 0x7F)
            c = L'?';
    return text;
}

std::wstring CheckNumber(size_t n) { return std::to_wstring(n); }

bool CheckIsTagByte(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*'; }

const SModuleKind* KindOf(std::string_view tag)
{
    const auto kind =
        std::find_if(kModuleKinds.begin(), kModuleKinds.end(), [&](const SModuleKind& k) { return k.kind == tag; });
    return kind == kModuleKinds.end() ? nullptr : &*kind;
}

// What a module of the kind defines, read from one of its fields; empty
// when the field does not name it.
std::wstring ModuleName(const SModuleKind& kind, const SCheckedField& f)
{
    if (kind.namingField.empty() || f.tag != kind.namingField || f.length <= kind.nameFrom)
        return {};
    size_t n = f.length - kind.nameFrom;
    if (kind.nameLength > 0)
        n = std::min(n, kind.nameLength);
    const std::string_view name(f.data + kind.nameFrom, n);
    return CheckWiden(name.substr(0, name.find('\x1F')));
}

// Whether a field ends with its unit terminator. The edition 3 texts write
// an empty field as length 1 without it, the CR of its line end counted.
bool CheckIsTerminated(const SCheckedField& f)
{
    if (f.length == 1 && f.data[0] == '\r')
        return true;
    return f.length > 0 && f.data[f.length - 1] == '\x1F';
}

// A value of a colour: a plain decimal (digits with an optional point and
// fraction) from low to high; none for anything else (blanks, signs,
// exponents, "inf" or "nan" that the C library would read).
bool CheckReadColourValue(const std::wstring& text, double low, double high, double& value)
{
    size_t digits = 0, points = 0;
    for (const wchar_t c : text) {
        if (c >= L'0' && c <= L'9')
            ++digits;
        else if (c == L'.')
            ++points;
        else
            return false;
    }
    if (digits == 0 || points > 1)
        return false;
    value = wcstod_l(text.c_str(), nullptr, PresLibCLocale());
    return value >= low && value <= high;
}

// The colour token an instruction parameter names, as the instruction
// parser reads it; empty for one bound to an attribute without a value and
// for the special names, which name no token.
std::wstring CheckColourParameter(const std::wstring& text)
{
    const size_t eq = text.find(L'=');
    const std::wstring name = eq == std::wstring::npos ? text : text.substr(0, eq);
    if (name == L"loctim" || name == L"usrmrk" || name == L"plndat" || name == L"curstr")
        return {};
    if (eq != std::wstring::npos)
        return text.substr(eq + 1);
    return CAttribute::FromAcronym(text) != 0 ? std::wstring() : text;
}

// Whether the SDK binds the token itself in every palette.
bool CheckIsSdkColour(const std::wstring& token)
{
    const int number = ColourTokenFromName(token);
    return number >= kFirstSdkColour && number <= kLastSdkColour;
}

// A colour table of the text: its tokens in text order.
struct SCheckColourTable {
    std::wstring name;
    size_t offset = 0;  // of its module
    bool drawn = false; // a table the palettes take
    std::vector<std::wstring> tokens;
    std::set<std::wstring> held;
};

// A colour token that an instruction or a colour reference names.
struct SCheckColourUse {
    std::wstring token;
    std::wstring kind, name; // of the module
    size_t offset = 0;       // of the module
    size_t fieldOffset = 0;
};

// The colour tokens the instructions of an INST field name, and the first
// conditional procedure they call that the SDK does not have (empty when
// there is none).
std::wstring CheckInstructions(const SCheckedField& f, std::vector<std::wstring>& colours)
{
    const std::wstring text = CPresLibRecord_Text(f.data, static_cast<int32_t>(f.length)).GetText();
    std::wstring unknownProcedure;
    for (const std::wstring& piece : CSymbology::SplitInstructions(text)) {
        if (piece.size() < 4 || piece[2] != L'(' || piece.back() != L')')
            continue;
        const std::wstring code = piece.substr(0, 2);
        const std::vector<std::wstring> parameters = CSymbology::SplitParameters(piece.substr(3, piece.size() - 4));
        const size_t n = parameters.size();
        if (code == L"CS" && n == 1 && unknownProcedure.empty()) {
            const std::wstring procedure = CheckColourParameter(parameters[0]);
            const auto& names = ConditionalProcedureNames();
            if (!procedure.empty() && std::find(names.begin(), names.end(), procedure) == names.end())
                unknownProcedure = procedure;
            continue;
        }
        size_t colour = n;
        if ((code == L"AC" && n <= 2) || (code == L"WC" && n == 1))
            colour = 0;
        else if (code == L"LS" && n == 3)
            colour = 2;
        else if (code == L"SL" && n == 2)
            colour = 1;
        else if ((code == L"TX" || code == L"TE") && n >= 9)
            colour = n - 2;
        if (colour < n)
            if (std::wstring token = CheckColourParameter(parameters[colour]); !token.empty())
                colours.push_back(std::move(token));
    }
    return unknownProcedure;
}

// The colour tokens of a colour reference field (SCRF, LCRF, PCRF): a
// colour letter and a 5-character token each.
void CheckColourReferences(const SCheckedField& f, std::vector<std::wstring>& colours)
{
    const CPresLibRecord_xCRF references(f.data, static_cast<int32_t>(f.length));
    for (size_t i = 0; i < references.GetPairCount(); ++i)
        colours.push_back(references.GetSubfield(2 * i + 1));
}

// The walk over one text; a failed step leaves its reason.
class CFileCheckWalk {
public:
    CFileCheckWalk(const char* text, size_t length) : m_text(text), m_length(length) {}

    size_t Offset() const { return m_at; }
    const std::wstring& Reason() const { return m_reason; }

    // Only line ends, blanks and end-of-file marks are left.
    bool AtEnd() const
    {
        return std::all_of(m_text + m_at, m_text + m_length,
                           [](char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == 0x1A; });
    }

    bool Read(SCheckedField& field)
    {
        const size_t at = m_at;
        if (m_length - at < kCheckFieldHead) {
            m_reason = L"is cut short: the file ends at byte " + CheckNumber(m_length) + L" inside a field";
            return false;
        }
        const char* head = m_text + at;
        size_t digits = 0;
        size_t value = 0;
        bool lengthOk = true;
        for (size_t i = 4; i < kCheckFieldHead; ++i) {
            const char c = head[i];
            if (c == ' ' && digits == 0)
                continue;
            if (c < '0' || c > '9') {
                lengthOk = false;
                break;
            }
            ++digits;
            value = value * 10 + static_cast<size_t>(c - '0');
        }
        if (!std::all_of(head, head + 4, CheckIsTagByte) || !lengthOk || digits == 0) {
            m_reason = L"has no field at byte " + CheckNumber(at) + L" (\"" + CheckWiden({head, kCheckFieldHead}) +
                       L"\" is no tag and length)";
            return false;
        }
        if (value > m_length - at - kCheckFieldHead) {
            m_reason = L"has a field " + CheckWiden({head, 4}) + L" at byte " + CheckNumber(at) + L" whose length " +
                       CheckNumber(value) + L" runs past the end of the file at byte " + CheckNumber(m_length);
            return false;
        }
        // A field is one line: a length that reaches over a line end takes
        // the fields after it for its data. The edition 3 texts count the CR
        // of an empty field's line end (written without its unit terminator)
        // in the length, so a CR is let pass as the last byte.
        const char* data = head + kCheckFieldHead;
        const char* lineEnd = std::find_if(data, data + value, [&](const char& c) {
            return c == '\n' || (c == '\r' && &c + 1 != data + value);
        });
        if (lineEnd != data + value) {
            // The field as far as its line, so that its module can be named.
            field = {std::string_view(head, 4), data, static_cast<size_t>(lineEnd - data), at};
            m_reason = L"has a field " + CheckWiden({head, 4}) + L" at byte " + CheckNumber(at) + L" whose length " +
                       CheckNumber(value) + L" runs past its line end at byte " +
                       CheckNumber(static_cast<size_t>(lineEnd - m_text)) + L" into the fields after it";
            return false;
        }
        field = {std::string_view(head, 4), data, value, at};
        size_t next = at + kCheckFieldHead + value;
        if (next < m_length && m_text[next] == '\r' && next + 1 < m_length && m_text[next + 1] == '\n')
            next += 2;
        else if (next < m_length && m_text[next] == '\n')
            next += 1;
        m_at = next;
        return true;
    }

private:
    const char* m_text;
    size_t m_length;
    size_t m_at = 0;
    std::wstring m_reason;
};

// A token missing from a colour table draws in the placeholder colour of its
// palette entry in that table's palette alone (a night without DEPVS draws
// shallow water in a bright green): every table the palettes take holds
// every token of the others and those the SDK draws with, and every token
// the instructions and colour references name is in them.
std::optional<SPresLibFileFault> FindFirstColourFault(const std::vector<SCheckColourTable>& tables,
                                                      const std::vector<SCheckColourUse>& uses)
{
    // A table of a name the palettes do not take draws nothing.
    std::vector<const SCheckColourTable*> drawn;
    for (const SCheckColourTable& table : tables)
        if (table.drawn)
            drawn.push_back(&table);
    for (const SCheckColourTable* table : drawn) {
        auto lacks = [&](const std::wstring& token) { return !table->held.contains(token); };
        for (const SCheckColourTable* other : drawn)
            for (const std::wstring& token : other->tokens)
                if (lacks(token))
                    return SPresLibFileFault{L"COLS", table->name, table->offset,
                                             L"lacks the colour token " + CheckPrintable(token) +
                                                 L", which the colour table " +
                                                 other->name + L" holds"};
        for (const wchar_t* token : kSdkDrawnTokens)
            if (lacks(token))
                return SPresLibFileFault{L"COLS", table->name, table->offset,
                                         L"lacks the colour token " + std::wstring(token) +
                                             L", with which the SDK draws of itself (conditional procedures, "
                                             L"soundings, halos)"};
    }
    for (const SCheckColourUse& use : uses) {
        if (CheckIsSdkColour(use.token))
            continue;
        std::wstring lacking;
        for (const SCheckColourTable* table : drawn)
            if (!table->held.contains(use.token))
                lacking += (lacking.empty() ? L"" : L", ") + table->name;
        if (!lacking.empty())
            return SPresLibFileFault{use.kind, use.name, use.offset,
                                     L"names at byte " + CheckNumber(use.fieldOffset) + L" the colour token \"" +
                                         CheckPrintable(use.token) + L"\", which the colour tables " + lacking +
                                         L" do not hold"};
    }
    return std::nullopt;
}

} // namespace

std::wstring SPresLibFileFault::Describe() const
{
    return L"the " + (kind == L"?" ? std::wstring() : kind + L" ") + L"module" + (name.empty() ? L"" : L" " + name) +
           (absent ? L"" : L" at byte " + CheckNumber(offset)) + L" " + reason;
}

std::optional<SPresLibFileFault> FindFirstBadModule(const char* text, size_t length)
{
    if (!text || length == 0)
        return SPresLibFileFault{L"?", L"", 0, L"is missing: the file is empty"};
    CFileCheckWalk walk(text, length);
    std::vector<SCheckColourTable> colourTables;
    std::vector<SCheckColourUse> colourUses;
    bool first = true;
    while (first || !walk.AtEnd()) {
        SPresLibFileFault fault{L"?", L"", walk.Offset(), L""};
        auto failed = [&](std::wstring reason) {
            fault.reason = std::move(reason);
            return fault;
        };
        SCheckedField field;
        const bool read = walk.Read(field);
        if (first && (!read || field.tag != "0001"))
            return failed(L"does not start the file with the library identification (0001, LBID)");
        if (!read)
            return failed(walk.Reason());
        if (field.tag != "0001")
            return failed(L"does not start with a module header (0001)");
        field = {};
        if (!walk.Read(field)) {
            // A module whose first field is overlong is still named by it.
            if (const SModuleKind* kind = KindOf(field.tag); field.data && kind) {
                fault.kind = CheckWiden(field.tag);
                fault.name = ModuleName(*kind, field);
                return failed(walk.Reason());
            }
            // The kind is known when its tag is still in the file.
            const std::string_view rest(text + walk.Offset(), std::min<size_t>(4, length - walk.Offset()));
            if (rest.size() == 4 && std::all_of(rest.begin(), rest.end(), CheckIsTagByte))
                fault.kind = CheckWiden(rest);
            return failed(walk.Reason());
        }
        const SModuleKind* kind = KindOf(field.tag);
        fault.kind = CheckWiden(field.tag);
        if (!kind)
            return failed(L"is of no kind a presentation library holds");
        auto takeName = [&](const SCheckedField& f) {
            if (std::wstring name = ModuleName(*kind, f); !name.empty())
                fault.name = std::move(name);
        };
        // What is wrong inside a field of the module, empty when nothing;
        // the colour tables and the tokens named are kept for the checks
        // after the walk.
        auto inspect = [&](const SCheckedField& f) -> std::wstring {
            const std::wstring at = L" at byte " + CheckNumber(f.offset);
            if (std::find(kTerminatedFields.begin(), kTerminatedFields.end(), f.tag) != kTerminatedFields.end() &&
                !CheckIsTerminated(f))
                return L"has a field " + CheckWiden(f.tag) + at +
                       L" that does not end with its unit terminator (0x1F)" +
                       (f.length == 0 ? L": it is empty"
                                      : L" but with \"" + CheckWiden({f.data + f.length - 1, 1}) + L"\"");
            std::vector<std::wstring> named;
            if (f.tag == "COLS") {
                const bool drawn =
                    CPresLibRecord_COLS(f.data, static_cast<int32_t>(f.length)).GetTableIndex() != CT_Unknown;
                colourTables.push_back({fault.name, fault.offset, drawn, {}, {}});
            } else if (f.tag == "CCIE" && !colourTables.empty()) {
                const CPresLibRecord_CCIE ccie(f.data, static_cast<int32_t>(f.length));
                const std::wstring token = ccie.GetToken();
                static constexpr struct {
                    const wchar_t* what;
                    double high;
                } kValues[] = {{L"chromaticity x", 1.0}, {L"chromaticity y", 1.0}, {L"luminance L", 100.0}};
                for (size_t i = 0; i < std::size(kValues); ++i) {
                    const std::wstring value = ccie.GetSubfield(i + 1);
                    double read = 0.0;
                    if (!CheckReadColourValue(value, 0.0, kValues[i].high, read))
                        return L"holds the colour " + CheckPrintable(token) + at + L" whose " + kValues[i].what +
                               L" \"" + CheckPrintable(value) +
                               L"\" is not a number from 0 to " + CheckNumber(static_cast<size_t>(kValues[i].high));
                }
                SCheckColourTable& table = colourTables.back();
                if (table.held.insert(token).second)
                    table.tokens.push_back(token);
            } else if (f.tag == "INST") {
                if (const std::wstring procedure = CheckInstructions(f, named); !procedure.empty())
                    return L"calls" + at + L" the conditional procedure " + procedure +
                           L", which the SDK does not have (it would draw the look-up without it)";
            } else if (f.tag == "SCRF" || f.tag == "LCRF" || f.tag == "PCRF") {
                CheckColourReferences(f, named);
            }
            for (std::wstring& token : named)
                colourUses.push_back({std::move(token), fault.kind, fault.name, fault.offset, f.offset});
            return {};
        };
        takeName(field);
        if (first && kind->kind != "LBID")
            return failed(L"comes first, where the library identification (LBID) belongs");
        first = false;
        if (std::wstring reason = inspect(field); !reason.empty())
            return failed(std::move(reason));
        size_t lookupFields = 1;
        for (;;) {
            const size_t at = walk.Offset();
            // The edition 3 texts end on their last field, without the
            // terminator; the import takes such a last module whole.
            if (walk.AtEnd() && (kind->kind != "LUPT" || lookupFields == kLookupFields.size()))
                break;
            if (!walk.Read(field))
                return failed(walk.Reason());
            takeName(field);
            if (field.tag == "****")
                break;
            if (field.tag == "0001")
                return failed(L"has no end (****): the next module starts at byte " + CheckNumber(at));
            if (kind->kind == "LUPT") {
                if (lookupFields >= kLookupFields.size() || field.tag != kLookupFields[lookupFields])
                    return failed(L"holds a field " + CheckWiden(field.tag) + L" at byte " + CheckNumber(at) +
                                  L" out of the look-up fields' order (LUPT, ATTC, INST, DISC, LUCM)");
                ++lookupFields;
            } else if (std::find(kind->fields.begin(), kind->fields.end(), field.tag) == kind->fields.end()) {
                return failed(L"holds a field " + CheckWiden(field.tag) + L" at byte " + CheckNumber(at) +
                              L" that does not belong to it");
            }
            if (std::wstring reason = inspect(field); !reason.empty())
                return failed(std::move(reason));
        }
        if (kind->kind == "LUPT" && lookupFields != kLookupFields.size())
            return failed(L"lacks some of its five fields (LUPT, ATTC, INST, DISC, LUCM)");
    }
    // The palettes made from a library without one of these would keep the
    // placeholder colours they start from.
    for (const std::wstring table : {L"DAY", L"DUSK", L"NIGHT"})
        if (std::none_of(colourTables.begin(), colourTables.end(),
                         [&](const SCheckColourTable& t) { return t.name == table; }))
            return SPresLibFileFault{L"COLS", table, length,
                                     L"is missing: every library holds the colour tables DAY, DUSK and NIGHT", true};
    return FindFirstColourFault(colourTables, colourUses);
}

} // namespace s57
