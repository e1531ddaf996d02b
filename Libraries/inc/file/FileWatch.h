// One replaceable watch on a file for an owner that may start a new watch,
// or stop watching, from inside a report of the watch itself (a store host
// that reopens its store when the marker changes). A replaced watch falls
// silent at once; one replaced during its own report ends only after the
// report, at the next watch change or report, or with this object.
#pragma once

#include <file/SingleFileObserver.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    void Replace(std::shared_ptr<CSingleFileObserver> next, const std::wstring& path);

    std::shared_ptr<CSingleFileObserver> m_observer;
    std::wstring m_path;
    // Which observer may report: replaced ones fall silent.
    unsigned m_generation = 0;
    int m_reportDepth = 0;
    std::vector<std::shared_ptr<CSingleFileObserver>> m_retired;
};

} // namespace file
