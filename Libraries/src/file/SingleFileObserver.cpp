#include <file/SingleFileObserver.h>

#include <plat/File.h>
#include <plat/Text.h>

#include <chrono>

namespace file {

uint64_t CSingleFileObserver::ReadLastWriteTime(const std::wstring& path)
{
    try {
        return plat::fs::GetLastWriteTime(plat::text::ToUtf8(path)).ToFileTimeTicks();
    } catch (const plat::fs::CFileError&) {
        return 0;
    }
}

CSingleFileObserver::CSingleFileObserver(const std::wstring& path, Callback callback, bool reportFirst)
    : m_path(path), m_quietFirst(!reportFirst), m_callback(std::move(callback))
{
    m_thread = std::thread([this] { Watch(); });
    m_ticker.Start(0.2);
}

CSingleFileObserver::~CSingleFileObserver()
{
    if (m_destroyedInReport)
        *m_destroyedInReport = true;
    m_ticker.Stop();
    m_callback = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_run = false;
    }
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CSingleFileObserver::Watch()
{
    using namespace std::chrono_literals;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_run) {
        lock.unlock();
        const uint64_t time = ReadLastWriteTime(m_path);
        lock.lock();
        if (time != m_lastWriteTime) {
            // A change still waiting for the owner is not overwritten: the
            // next one is recorded once the owner has taken it.
            while (m_run && !m_consumed)
                m_cv.wait_for(lock, 100ms);
            if (!m_run)
                break;
            m_lastWriteTime = time;
            if (m_quietFirst)
                m_quietFirst = false;
            else
                m_consumed = false;
        }
        m_cv.wait_for(lock, 1000ms, [this] { return !m_run; });
    }
}

void CSingleFileObserver::OnTik(winx::TickerIndex<1>)
{
    if (m_busy)
        return;
    uint64_t time = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_consumed)
            return;
        time = m_lastWriteTime;
        m_consumed = true;
    }
    m_cv.notify_all();
    // A file that is gone reads as time 0: report it as removed.
    const Change change = time == 0 ? Removed : Modified;
    if (!m_callback)
        throw std::bad_function_call();
    // The callback runs from a copy of its own, and once it has let the
    // observer go nothing of the observer is touched.
    const Callback callback = m_callback;
    bool destroyed = false;
    m_busy = true;
    m_destroyedInReport = &destroyed;
    struct SEndReport {
        CSingleFileObserver& observer;
        const bool& destroyed;
        ~SEndReport()
        {
            if (destroyed)
                return;
            observer.m_busy = false;
            observer.m_destroyedInReport = nullptr;
        }
    } end{*this, destroyed};
    callback(change);
}

} // namespace file
