#include <file/FileWatch.h>

#include <utility>

namespace file {

CFileWatch::~CFileWatch()
{
    m_observer.reset();
    m_retired.clear();
}

void CFileWatch::Watch(const std::wstring& path, Callback callback)
{
    if (m_observer && m_path == path)
        return;
    const unsigned generation = m_generation + 1;
    auto observer = std::make_shared<CSingleFileObserver>(
        path,
        [this, generation, callback = std::move(callback)](CSingleFileObserver::Change change) {
            if (generation != m_generation)
                return;
            // Observers replaced in an earlier report have finished their
            // tick; the one reporting now is never among them.
            if (m_reportDepth == 0)
                m_retired.clear();
            ++m_reportDepth;
            struct SLeave {
                int& depth;
                ~SLeave() { --depth; }
            } leave{m_reportDepth};
            callback(change);
        },
        false);
    Replace(std::move(observer), path);
}

void CFileWatch::Stop()
{
    Replace(nullptr, std::wstring());
}

void CFileWatch::Replace(std::shared_ptr<CSingleFileObserver> next, const std::wstring& path)
{
    if (m_reportDepth == 0)
        m_retired.clear();
    if (next == m_observer)
        return;
    ++m_generation;
    std::shared_ptr<CSingleFileObserver> previous = std::exchange(m_observer, std::move(next));
    m_path = path;
    if (previous && m_reportDepth > 0)
        m_retired.push_back(std::move(previous));
}

} // namespace file
