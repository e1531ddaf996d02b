// The process-wide start-up of the drawing library, shared by reference
// count: the first session starts it, the last one ends it. The drawing
// surface of this system (cairo) needs no start-up of its own, so starting
// only takes a new token; what the objects holding sessions rely on is the
// count and the token's life. Touched only by objects of the calling
// apartment, so the count is a plain one.
#pragma once

#include <cstdint>

namespace chartcom {

class CGdiplusSession {
public:
    CGdiplusSession();
    ~CGdiplusSession();
    CGdiplusSession(const CGdiplusSession&) = delete;
    CGdiplusSession& operator=(const CGdiplusSession&) = delete;

    static int32_t UseCount();
    // The token of the running start-up, 0 when none runs.
    static uintptr_t Token();
};

} // namespace chartcom
