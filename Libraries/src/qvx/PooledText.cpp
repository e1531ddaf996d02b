/*
 * Interns strings: each distinct text is stored once and known by its index. Lookups share the
 * lock, and only a text not yet present takes it exclusively. An archive carries the text itself,
 * never the index.
 */
#include <qvx/PooledText.h>
#include <plat/KeptObjects.h>

#include <mutex>

CTextPool& CTextPool::Instance()
{
    // Made on first use and never destroyed, so records destroyed late in
    // the process's exit still find it.
    static CTextPool* pool = plat::module::KeepForRun(new CTextPool);
    return *pool;
}

CTextPool::CTextPool()
{
    // Index 0 is the empty text, which GetText also returns for an index out of range.
    m_texts.emplace_back();
    m_indexes.emplace(std::wstring_view(m_texts.back()), 0);
}

size_t CTextPool::Add(std::wstring_view text)
{
    {
        std::shared_lock lock(m_lock);
        const auto it = m_indexes.find(text);
        if (it != m_indexes.end())
            return it->second;
    }
    std::unique_lock lock(m_lock);
    // Looked up again, as another thread may have added the text between the two locks.
    const auto it = m_indexes.find(text);
    if (it != m_indexes.end())
        return it->second;
    const size_t index = m_texts.size();
    m_texts.emplace_back(text);
    // The key views the stored string, so m_texts must not move its elements as it grows.
    m_indexes.emplace(std::wstring_view(m_texts.back()), index);
    return index;
}

const std::wstring& CTextPool::GetText(size_t index) const
{
    std::shared_lock lock(m_lock);
    return index < m_texts.size() ? m_texts[index] : m_texts.front();
}

size_t CTextPool::GetCount() const
{
    std::shared_lock lock(m_lock);
    return m_texts.size();
}

void CPooledText::Serialize(plat::mfc::CArchive& ar)
{
    if (ar.IsStoring())
        ar << GetText();
    else
        Set(ar.ReadStringW());
}
