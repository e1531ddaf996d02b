#include "preslib/PresLibFileCheck.h"

#include <algorithm>
#include <array>
#include <cstdint>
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

std::wstring CheckWiden(std::string_view bytes)
{
    std::wstring out;
    for (const char c : bytes)
        out += (c >= 0x20 && c < 0x7F) ? static_cast<wchar_t>(c) : L'?';
    return out;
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
    std::vector<std::wstring> colourTables;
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
        takeName(field);
        if (first && kind->kind != "LBID")
            return failed(L"comes first, where the library identification (LBID) belongs");
        first = false;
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
        }
        if (kind->kind == "LUPT" && lookupFields != kLookupFields.size())
            return failed(L"lacks some of its five fields (LUPT, ATTC, INST, DISC, LUCM)");
        if (kind->kind == "COLS")
            colourTables.push_back(fault.name);
    }
    // The palettes made from a library without one of these would keep the
    // placeholder colours they start from.
    for (const std::wstring table : {L"DAY", L"DUSK", L"NIGHT"})
        if (std::find(colourTables.begin(), colourTables.end(), table) == colourTables.end())
            return SPresLibFileFault{L"COLS", table, length,
                                     L"is missing: every library holds the colour tables DAY, DUSK and NIGHT", true};
    return std::nullopt;
}

} // namespace s57
