// A parse cursor over a text: the text and an index into it (0 = first
// character, the length = the end). The position reader advances cursors
// only on success and never past the limit cursor it is given.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace pvcui {

class CTextPosition {
public:
    CTextPosition() : m_text(std::make_shared<const std::wstring>()) {}

    static CTextPosition AtStart(const std::wstring& text) { return CTextPosition(Share(text), 0); }
    static CTextPosition AtEnd(const std::wstring& text)
    {
        auto shared = Share(text);
        const size_t n = shared->size();
        return CTextPosition(std::move(shared), n);
    }
    // The other end of the same text as this cursor.
    CTextPosition End() const { return CTextPosition(m_text, m_text->size()); }

    size_t Index() const { return m_index; }
    const std::wstring& Text() const { return *m_text; }
    // Characters from here to the limit (0 when the limit is not ahead).
    size_t Remaining(const CTextPosition& limit) const
    {
        const size_t stop = limit.m_index < m_text->size() ? limit.m_index : m_text->size();
        return m_index < stop ? stop - m_index : 0;
    }
    bool AtLimit(const CTextPosition& limit) const { return Remaining(limit) == 0; }
    // The character under the cursor; only valid when not at the limit.
    wchar_t Current() const { return (*m_text)[m_index]; }
    void Advance(size_t n) { m_index += n; }

    // Advances over white space (iswspace) up to the limit.
    void SkipWhiteSpace(const CTextPosition& limit);

private:
    CTextPosition(std::shared_ptr<const std::wstring> text, size_t index) : m_text(std::move(text)), m_index(index) {}
    static std::shared_ptr<const std::wstring> Share(const std::wstring& text)
    {
        return std::make_shared<const std::wstring>(text);
    }

    std::shared_ptr<const std::wstring> m_text;
    size_t m_index = 0;
};

// Advances the cursor over white space up to the limit.
void SkipWhiteSpaceTo(CTextPosition& position, const CTextPosition& limit);

} // namespace pvcui
