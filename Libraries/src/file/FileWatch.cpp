#include <file/FileWatch.h>

#include <utility>

namespace file {

CFileWatch::~CFileWatch()
{
    m_observer.reset();
}

void CFileWatch::Watch(const std::wstring& path, Callback callback)
{
    if (m_observer && m_path == path)
        return;
    const unsigned generation = m_generation + 1;
    // Nothing of this object is used once the callback has run: the owner
    // may have let it go inside the report.
    auto observer = std::make_unique<CSingleFileObserver>(
        path,
        [this, generation, callback = std::move(callback)](CSingleFileObserver::Change change) {
            if (generation == m_generation)
                callback(change);
        },
        false);
    Replace(std::move(observer), path);
}

void CFileWatch::Stop()
{
    Replace(nullptr, std::wstring());
}

void CFileWatch::Replace(std::unique_ptr<CSingleFileObserver> next, const std::wstring& path)
{
    if (!next && !m_observer)
        return;
    ++m_generation;
    std::unique_ptr<CSingleFileObserver> previous = std::exchange(m_observer, std::move(next));
    m_path = path;
    previous.reset();
}

} // namespace file
