// A failure captured on a worker thread (its context trail and the four
// texts of the exception, plus the thread it happened on), so the thread
// that owns the progress monitor can report it later.
#pragma once

#include <env/ContextScope.h>

#include <cstdint>
#include <string>

namespace qvx {

struct CProblemRecord {
    env::CContextTrail trail;
    std::wstring problem;
    std::wstring detail;
    std::wstring sourceFile;
    int line = 0;
    uint32_t threadId = 0;
};

} // namespace qvx
