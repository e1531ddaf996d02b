// One replaceable watch on a file for an owner that may start a new watch,
// stop watching, or go, from inside a report of the watch itself (a store
// host that reopens its store when the marker changes, a client that lets
// go of the host). A replaced watch falls silent at once; the observer
// reporting is released at once too, as it touches nothing of itself or of
// this object after its report.
#pragma once

#include <file/SingleFileObserver.h>

#include <functional>
#include <memory>
#include <string>

namespace file {

class CFileWatch {
public:
    using Callback = std::function<void(CSingleFileObserver::Change)>;

    CFileWatch() = default;
    ~CFileWatch();
    CFileWatch(const CFileWatch&) = delete;
    CFileWatch& operator=(const CFileWatch&) = delete;

    // Watches the file from now on (no report of its state now); a running
    // watch of the same file is kept, since it has seen every change so far.
    void Watch(const std::wstring& path, Callback callback);
    void Stop();

    bool IsActive() const { return m_observer != nullptr; }
    const std::wstring& GetPath() const { return m_path; }

private:
    void Replace(std::unique_ptr<CSingleFileObserver> next, const std::wstring& path);

    std::unique_ptr<CSingleFileObserver> m_observer;
    std::wstring m_path;
    // Which observer may report: replaced ones fall silent.
    unsigned m_generation = 0;
};

} // namespace file
