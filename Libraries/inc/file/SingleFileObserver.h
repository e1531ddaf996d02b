// Tells its owner, on the owner's own thread, that one file's last-write
// time changed: a watcher thread polls the file once a second, and a ticker
// on the thread that built the observer hands each change to the callback.
// The SDK sets one on the marker file of every store it opens; an importer
// touching the marker on release makes the SDK reopen the store. The
// callback may destroy the observer (its owner stops watching, or goes): the
// report then ends without touching the observer again.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <winx/Ticker.h>

namespace file {

class CSingleFileObserver {
public:
    enum Change { Removed = 0, Modified = 1 };
    using Callback = std::function<void(Change)>;

    // reportFirst: whether the state found at the start is reported too.
    CSingleFileObserver(const std::wstring& path, Callback callback, bool reportFirst);
    ~CSingleFileObserver();
    CSingleFileObserver(const CSingleFileObserver&) = delete;
    CSingleFileObserver& operator=(const CSingleFileObserver&) = delete;

    void OnTik(winx::TickerIndex<1>);

    // The file's last-write time as 100-ns ticks since 1601, 0 when absent.
    static uint64_t ReadLastWriteTime(const std::wstring& path);

private:
    void Watch();

    std::wstring m_path;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_run = true;
    bool m_consumed = true;
    uint64_t m_lastWriteTime = 0;
    bool m_quietFirst;
    bool m_busy = false;
    // While a report runs: set by the destructor when the callback lets the
    // observer go.
    bool* m_destroyedInReport = nullptr;
    winx::CTicker<1, CSingleFileObserver> m_ticker{this};
    Callback m_callback;
};

} // namespace file
