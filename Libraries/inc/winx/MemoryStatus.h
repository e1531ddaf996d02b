// A snapshot of the machine's memory figures, taken at construction, from
// which the SDK's caches size and trim themselves. Mode 1 bounds the figures
// (2 x 10^12 bytes) and lets the process's own working set raise the load.
#pragma once

#include <cstdint>

namespace winx {

class CMemoryStatus {
public:
    struct Record {
        uint32_t memoryLoad = 0;     // percent of physical memory in use
        uint64_t totalPhysical = 0;  // bytes
        uint64_t availPhysical = 0;  // bytes
        uint64_t totalPageFile = 0;  // bytes of swap
        uint64_t availPageFile = 0;  // bytes of swap
    };

    explicit CMemoryStatus(int mode);
    // For tests: a given snapshot and a given working-set reader.
    CMemoryStatus(int mode, const Record& record, uint64_t (*workingSetBytes)());

    uint32_t GetMemoryLoad() const;
    uint64_t GetTotalPhysical() const;
    const Record& GetRecord() const { return m_record; }

    // The machine's figures now (/proc/meminfo).
    static Record ReadSystem();
    // The process's resident set in bytes (/proc/self/status), 0 when unknown.
    static uint64_t ProcessWorkingSet();

private:
    Record m_record;
    int m_mode;
    uint64_t (*m_workingSet)();
};

} // namespace winx
