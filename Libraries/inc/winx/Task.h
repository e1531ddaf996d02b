// A unit of work run on its creator's thread and reporting to a progress
// monitor (the update service's steps are tasks).
#pragma once

namespace qvx {
class CProgressMonitor;
} // namespace qvx

namespace winx {

class CTask {
public:
    CTask() = default;
    CTask(const CTask&) = delete;
    CTask& operator=(const CTask&) = delete;
    virtual ~CTask() = default;

    virtual void Run(qvx::CProgressMonitor& monitor) = 0;
};

} // namespace winx
