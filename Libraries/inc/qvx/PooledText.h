// Pooled texts: records that exist in great numbers and repeat the same few
// texts (the raster store's chart stub and panel records) hold a small
// handle into one process-wide pool of distinct texts instead of the text.
// Equal texts share one copy. The pool only grows and lives as long as the
// process; entry 0 is the empty text. Archives hold the text itself, never
// the index, so they do not depend on the order texts entered the pool.
#pragma once

#include <plat/Archive.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <shared_mutex>
#include <string>
#include <string_view>

// The pool. Texts are compared by plain code units (case-sensitive, no
// locale). Safe to use from several threads; a text once pooled never moves,
// so references to it stay valid for the life of the process.
class CTextPool {
public:
    static CTextPool& Instance();

    // The index of the text, adding it when it is not pooled yet.
    size_t Add(std::wstring_view text);
    // The text at the index; the empty text for an index never handed out.
    const std::wstring& GetText(size_t index) const;
    size_t GetCount() const;

private:
    CTextPool();

    mutable std::shared_mutex m_lock;
    std::deque<std::wstring> m_texts;                              // position = index
    std::map<std::wstring_view, size_t, std::less<>> m_indexes;    // views into m_texts
};

class CPooledText {
public:
    CPooledText() = default;
    explicit CPooledText(std::wstring_view text) { Set(text); }

    void Set(std::wstring_view text) { m_index = CTextPool::Instance().Add(text); }
    const std::wstring& GetText() const { return CTextPool::Instance().GetText(m_index); }
    // The same two as the stores' text identities name them.
    void SetByName(std::wstring_view text) { Set(text); }
    const std::wstring& GetEntry() const { return GetText(); }
    size_t GetIndex() const { return m_index; }

    // Stores the text as an archive string; loading reads one and pools it.
    void Serialize(plat::mfc::CArchive& ar);

    friend bool operator==(const CPooledText& a, const CPooledText& b) { return a.m_index == b.m_index; }

private:
    size_t m_index = 0;
};
