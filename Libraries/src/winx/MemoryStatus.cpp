/*
 * Answers memory questions from a record fixed at construction, read from /proc/meminfo or given
 * by the caller. Mode 0 returns the record's figures, mode 1 caps the total and takes the
 * process's working set into account, and other modes give 0. The working set is measured anew on
 * each mode 1 load query, through a function the caller can supply.
 */
#include <winx/MemoryStatus.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace winx {
namespace {
constexpr uint64_t kBound = 2000000000000ULL;
}

CMemoryStatus::CMemoryStatus(int mode) : m_record(ReadSystem()), m_mode(mode), m_workingSet(&ProcessWorkingSet) {}

CMemoryStatus::CMemoryStatus(int mode, const Record& record, uint64_t (*workingSetBytes)())
    : m_record(record), m_mode(mode), m_workingSet(workingSetBytes ? workingSetBytes : &ProcessWorkingSet)
{
}

CMemoryStatus::Record CMemoryStatus::ReadSystem()
{
    Record r;
    std::ifstream in("/proc/meminfo");
    std::string line;
    uint64_t available = 0;
    // Makes MemAvailable win over MemFree in whichever order the lines come.
    bool haveAvailable = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        uint64_t kb = 0;
        if (!(fields >> key >> kb))
            continue;
        const uint64_t bytes = kb * 1024;
        if (key == "MemTotal:")
            r.totalPhysical = bytes;
        else if (key == "MemAvailable:") {
            available = bytes;
            haveAvailable = true;
        } else if (key == "MemFree:" && !haveAvailable)
            available = bytes;
        else if (key == "SwapTotal:")
            r.totalPageFile = bytes;
        else if (key == "SwapFree:")
            r.availPageFile = bytes;
    }
    // Capping at the total keeps the unsigned subtraction below from wrapping. A total of 8000
    // with 2000 available gives a load of 75.
    r.availPhysical = std::min(available, r.totalPhysical);
    if (r.totalPhysical > 0)
        r.memoryLoad = static_cast<uint32_t>((r.totalPhysical - r.availPhysical) * 100 / r.totalPhysical);
    return r;
}

uint64_t CMemoryStatus::ProcessWorkingSet()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            std::istringstream fields(line.substr(6));
            uint64_t kb = 0;
            if (fields >> kb)
                return kb * 1024;
        }
    }
    return 0;
}

uint32_t CMemoryStatus::GetMemoryLoad() const
{
    if (m_mode == 0)
        return m_record.memoryLoad;
    if (m_mode != 1)
        return 0;
    const uint64_t kilobytes = m_workingSet() >> 10;
    // 2000000000 kilobytes count as 100 percent and fractions are cut off: 50000000 kilobytes give
    // 2. The record's load is returned when it is larger.
    const auto percent = static_cast<uint32_t>(static_cast<double>(kilobytes) / 2000000000.0 * 100.0);
    return std::max(percent, m_record.memoryLoad);
}

uint64_t CMemoryStatus::GetTotalPhysical() const
{
    if (m_mode == 0)
        return m_record.totalPhysical;
    if (m_mode != 1)
        return 0;
    return std::min(m_record.totalPhysical, kBound);
}

} // namespace winx
