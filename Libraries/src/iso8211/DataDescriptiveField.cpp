/*
 * Turns the raw description of one field into subfields that can be found by name. Read cuts the
 * bytes into a name, an array descriptor and format controls, expands the format list, and pairs
 * it one to one with the names in the descriptor. Each pair becomes a subfield object that works
 * out its byte width and value kind from its format text. Width 0 means a variable value that ends
 * at a terminator, and this meaning runs through the group size and the code that walks data
 * fields.
 */
#include <iso8211/DataDescriptiveField.h>

#include <iso8211/Iso8211.h>

#include "ShortName.h"

#include <algorithm>
#include <cctype>

namespace iso8211 {

namespace {

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// A narrow terminated text: the bytes before the first terminator, at most
// `maximum`; returns that count + 1, as ReadText does.
size_t ReadNarrowText(std::string& text, const uint8_t* bytes, size_t maximum)
{
    size_t n = 0;
    while (n < maximum && bytes[n] != kUnitTerminator && bytes[n] != kFieldTerminator)
        ++n;
    text.assign(reinterpret_cast<const char*>(bytes), n);
    // The terminator is counted even when none was found, so the result can be maximum + 1. Read
    // relies on this to notice that no bytes are left for the next text.
    return n + 1;
}

} // namespace

CDataDescriptiveSubfield::CDataDescriptiveSubfield(std::string format, uint32_t index, bool twoByte)
    : m_format(std::move(format)), m_index(index), m_twoByte(twoByte)
{
    m_width = WidthOfFormat();
    m_kind = KindOfFormat();
}

// The letter and digit binary forms need a digit as third character, which is later taken as the
// byte width: "b12" passes, "b1" does not. Bracketed forms such as "B(16)" are not checked here.
bool CDataDescriptiveSubfield::IsWellFormed(const std::string& f)
{
    if (f.empty())
        return true;
    if (f[0] == 'b')
        return f.size() >= 3 && IsDigitChar(f[2]);
    if (f[0] == 'B' && f.size() >= 2 && f[1] != '(')
        return f.size() >= 3 && IsDigitChar(f[2]);
    return true;
}

// Reads the number in brackets: "A(12)" gives 12. A missing number, "*" or a missing closing
// bracket gives 0, which callers take as variable width.
uint32_t CDataDescriptiveSubfield::GetFormatWidth() const
{
    const std::string& f = m_format;
    if (f.size() < 4 || (f.size() == 4 && f[2] == '*'))
        return 0;
    size_t i = 2;
    uint32_t n = 0;
    size_t digits = 0;
    // Nine digits at most keep n below 2^32. With a tenth digit the next character is not ")" and
    // the result is 0.
    while (i < f.size() && IsDigitChar(f[i]) && digits < 9) {
        n = n * 10 + static_cast<uint32_t>(f[i] - '0');
        ++i;
        ++digits;
    }
    if (digits == 0 || i >= f.size() || f[i] != ')')
        return 0;
    return n;
}

uint32_t CDataDescriptiveSubfield::WidthOfFormat() const
{
    const std::string& f = m_format;
    if (f.empty())
        return 0;
    switch (f[0]) {
    case 'A':
        if (f.size() > 1 && f[1] == '(')
            return m_twoByte ? GetFormatWidth() / 2 : GetFormatWidth();
        return 0;
    case 'B':
        if (f.size() == 1)
            return 0;
        // Bracketed bit fields give their size in bits: "B(40)" is 5 bytes. The unbracketed forms
        // below carry bytes in their third character, so "b24" is 4.
        if (f[1] == '(')
            return GetFormatWidth() / 8;
        return f.size() >= 3 && IsDigitChar(f[2]) ? static_cast<uint32_t>(f[2] - '0') : 0;
    case 'b':
        return f.size() >= 3 && IsDigitChar(f[2]) ? static_cast<uint32_t>(f[2] - '0') : 0;
    case 'C':
    case 'I':
    case 'R':
    case 'S':
    case 'X':
        return f.size() > 1 && f[1] == '(' ? GetFormatWidth() : 0;
    default:
        return 0;
    }
}

// Numbers written as characters (I, R, S) share the text kind with A and C, so a reader has to
// parse them. Case matters for binary: "B" with a digit is most significant byte first, "b" least
// significant first.
int CDataDescriptiveSubfield::KindOfFormat() const
{
    const std::string& f = m_format;
    if (f.empty())
        return kKindUnreadable;
    switch (f[0]) {
    case 'A': return m_twoByte ? kKindTwoByteText : kKindText;
    case 'B': return f.size() == 1 || f[1] == '(' ? kKindBitField : kKindBinaryMsbFirst;
    case 'b': return kKindBinaryLsbFirst;
    case 'C':
    case 'I':
    case 'R':
    case 'S': return kKindText;
    case 'X': return kKindIgnored;
    default: return kKindUnreadable;
    }
}

// Appends the expanded items to `out`: "A,2(b11,I))" gives A, b11, I, b11, I. A nested list is
// expanded once by a recursive call on its own copy of the text, then copied as often as its count
// says.
void CDataDescriptiveField::ExpandFormatGroup(std::vector<std::string>& out, const std::string& text, size_t& pos,
                                              int depth)
{
    // `pos` is just after an opening parenthesis. Items up to the matching
    // ")" (consumed) or the end of the text.
    while (pos < text.size()) {
        const size_t start = pos;
        // Counts open brackets inside the item, so the brackets of "A(3)" do not end the group and
        // commas within a nested list do not split it.
        int nest = 0;
        while (pos < text.size()) {
            const char c = text[pos];
            if (c == '(')
                ++nest;
            else if (c == ')') {
                if (nest == 0)
                    break;
                --nest;
            } else if (c == ',' && nest == 0)
                break;
            ++pos;
        }
        const std::string item = text.substr(start, pos - start);
        size_t digits = 0;
        while (digits < item.size() && IsDigitChar(item[digits]))
            ++digits;
        // Empty items and items of digits alone name no format and are dropped.
        if (!item.empty() && digits < item.size()) {
            long long count = 1;
            std::string body = item;
            if (digits > 0) {
                count = 0;
                // Stops once count reaches 100000, so it stays below 1000000 however many digits
                // there are.
                for (size_t i = 0; i < digits && count < 100000; ++i)
                    count = count * 10 + (item[i] - '0');
                body = item.substr(digits);
            }
            // A nested list ("2(b11,A)") repeats its expansion; depth and
            // repeat counts are bounded so crafted text cannot explode.
            if (body[0] == '(' && depth < 4) {
                std::vector<std::string> inner;
                size_t p = 1;
                ExpandFormatGroup(inner, body, p, depth + 1);
                // The limit is tested before each copy, so one whole inner list may still go past
                // it.
                for (long long k = 0; k < count && out.size() < 100000; ++k)
                    out.insert(out.end(), inner.begin(), inner.end());
            } else if (body[0] != '(') {
                for (long long k = 0; k < count && out.size() < 100000; ++k)
                    out.push_back(body);
            }
        }
        if (pos >= text.size())
            return;
        if (text[pos] == ')') {
            ++pos;
            return;
        }
        ++pos; // the ","
    }
}

// Expands a bracketed list: "(A(2),3b12)" gives A(2), b12, b12, b12. Text after the matching
// bracket is ignored, and text without an opening bracket gives an empty list.
std::vector<std::string> CDataDescriptiveField::SplitFormatControls(const std::string& formatControls)
{
    std::vector<std::string> out;
    if (formatControls.empty() || formatControls[0] != '(')
        return out;
    size_t pos = 1;
    ExpandFormatGroup(out, formatControls, pos, 0);
    return out;
}

bool CDataDescriptiveField::Read(const uint8_t* bytes, uint32_t length, uint32_t fcl, char inlineCodeExtension)
{
    // With fcl below length, at least one byte remains for the texts, and the two code digits read
    // for fcl 6 or 9 lie inside the buffer.
    if (!bytes || fcl >= length)
        return false;
    std::string name;
    size_t p = fcl;
    const auto remaining = [&]() { return size_t(length) - p; };
    if (fcl == 0 || fcl == 3) {
        ReadNarrowText(name, bytes + p, remaining());
    } else if (fcl == 6 || fcl == 9) {
        if (!IsDigitChar(static_cast<char>(bytes[0])) || !IsDigitChar(static_cast<char>(bytes[1])))
            return false;
        m_dataStructureCode = bytes[0] - '0';
        m_dataTypeCode = bytes[1] - '0';
        if (m_dataStructureCode > 3 || m_dataTypeCode > 6)
            return false;
        size_t used = ReadNarrowText(name, bytes + p, remaining());
        // When `used` equals the remaining size the terminator was the last byte, and when it is
        // larger there was none. Either way nothing is left for the next text.
        if (used >= remaining())
            return false;
        p += used;
        used = ReadNarrowText(m_arrayDescriptor, bytes + p, remaining());
        if (used >= remaining())
            return false;
        p += used;
        ReadNarrowText(m_formatControls, bytes + p, remaining());
    } else {
        return false;
    }
    ReadText(m_name, reinterpret_cast<const uint8_t*>(name.data()), name.size());

    m_escapeSequence = "   ";
    if ((fcl == 3 || fcl == 9) && length >= 9)
        m_escapeSequence.assign(reinterpret_cast<const char*>(bytes + 6), 3);
    m_twoByte = inlineCodeExtension == 'E' && m_escapeSequence[0] == '%';

    // Work on copies, so the stored descriptor and format controls stay as they were read.
    std::string descriptor = m_arrayDescriptor;
    std::string formats = m_formatControls;
    // This pair lists two formats against names that describe three points with two coordinates
    // each. The replacement names six 4-byte values, which makes a group of 24 bytes.
    if (descriptor == "*STPT!CTPT!ENPT*YCOO!XCOO" && formats == "(2b24)") {
        formats = "(6b24)";
        descriptor = "*STYC!STXC!CTYC!CTXC!ENYC!ENXC";
    }
    m_repeating = !descriptor.empty() && descriptor[0] == '*';
    if (m_repeating)
        descriptor.erase(0, 1);

    std::vector<std::string> names;
    size_t start = 0;
    for (size_t i = 0; i < descriptor.size(); ++i) {
        // A "!" at the very end does not split and stays in the last name. An empty descriptor
        // still gives one empty name.
        if (descriptor[i] == '!' && i + 1 < descriptor.size()) {
            names.push_back(descriptor.substr(start, i - start));
            start = i + 1;
        }
    }
    names.push_back(descriptor.substr(start));

    if (!formats.empty() && formats[0] != '(')
        formats = "(" + formats + ")";
    const std::vector<std::string> list = SplitFormatControls(formats);
    for (const std::string& f : list) {
        // A malformed binary format makes the whole description unreadable:
        // it is left out of the DDR rather than guessed at.
        if (!CDataDescriptiveSubfield::IsWellFormed(f))
            return false;
    }

    m_subfields.clear();
    m_inOrder.clear();
    m_shortNames.clear();
    m_longNames.clear();
    m_widths.clear();
    m_fixedGroupSize = 0;
    // If the counts differ, no names can be matched: the field is accepted but has no subfields,
    // and every name lookup fails.
    if (list.size() == names.size()) {
        bool allFixed = true;
        uint64_t sum = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            auto sub = std::make_unique<CDataDescriptiveSubfield>(list[i], static_cast<uint32_t>(i), m_twoByte);
            const uint32_t w = sub->GetWidth();
            m_widths.push_back(w);
            allFixed = allFixed && w != 0;
            sum += w;
            // m_subfields owns the objects. The other lists hold plain pointers, which stay valid
            // when the vectors grow because each object has its own allocation.
            m_inOrder.push_back(sub.get());
            if (const auto key = PackShortName(names[i]))
                m_shortNames.emplace_back(*key, sub.get());
            else
                m_longNames[names[i]] = sub.get();
            m_subfields.push_back(std::move(sub));
        }
        // One variable width makes group offsets unpredictable, so the size becomes 0. Widths 1, 4
        // and 2 give 7.
        m_fixedGroupSize = allFixed && sum > 0 && sum <= 0xFFFFFFFFu ? static_cast<uint32_t>(sum) : 0;
        // A repeated name stands for its last subfield.
        std::stable_sort(m_shortNames.begin(), m_shortNames.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // The stable sort leaves equal names in reading order, and running unique backwards keeps
        // the last of them. The kept entries gather at the back, so the front is erased: a1, a2,
        // b3 becomes a2, b3.
        const auto last = std::unique(m_shortNames.rbegin(), m_shortNames.rend(),
                                      [](const auto& a, const auto& b) { return a.first == b.first; });
        m_shortNames.erase(m_shortNames.begin(), last.base());
    }
    return true;
}

// Names that fit a key are found by binary search in m_shortNames, which Read leaves sorted;
// others go to the map. The result is owned by this field and is dropped by its next successful
// Read.
const CDataDescriptiveSubfield* CDataDescriptiveField::FindSubfield(std::string_view name) const
{
    const auto key = ShortNameKey(name);
    if (!key) {
        const auto it = m_longNames.find(std::string(name));
        return it == m_longNames.end() ? nullptr : it->second;
    }
    const auto it = std::lower_bound(m_shortNames.begin(), m_shortNames.end(), *key,
                                     [](const auto& entry, uint64_t k) { return entry.first < k; });
    return it != m_shortNames.end() && it->first == *key ? it->second : nullptr;
}

bool CDataDescriptiveField::GetSubfieldIndex(uint32_t& index, std::string_view name) const
{
    const CDataDescriptiveSubfield* s = FindSubfield(name);
    if (!s)
        return false;
    index = s->GetIndex();
    return true;
}

int CDataDescriptiveField::GetSubfieldKind(std::string_view name) const
{
    const CDataDescriptiveSubfield* s = FindSubfield(name);
    return s ? s->GetKind() : kKindUnreadable;
}

} // namespace iso8211
