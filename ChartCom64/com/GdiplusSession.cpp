/*
 * Counts the live sessions in one shared state and gives each run of overlapping sessions its own
 * token, which reads 0 once the last of them is gone.
 */
#include "com/GdiplusSession.h"

namespace chartcom {

namespace {

struct SessionState {
    int32_t useCount = 0;
    uintptr_t token = 0;
    // Outlives a shutdown, so a later run never repeats a token: the first gets 1, the next 2.
    uintptr_t lastToken = 0;
};

SessionState& Session()
{
    static SessionState state;
    return state;
}

void Startup()
{
    SessionState& s = Session();
    s.token = ++s.lastToken;
}

void Shutdown()
{
    Session().token = 0;
}

} // namespace

CGdiplusSession::CGdiplusSession()
{
    SessionState& s = Session();
    if (s.useCount == 0) {
        Startup();
        s.useCount = 1;
    } else {
        ++s.useCount;
    }
}

CGdiplusSession::~CGdiplusSession()
{
    SessionState& s = Session();
    const int32_t was = s.useCount;
    if (s.useCount != 0)
        --s.useCount;
    if ((was == 1 || was == 0) && s.token != 0)
        Shutdown();
}

int32_t CGdiplusSession::UseCount()
{
    return Session().useCount;
}

uintptr_t CGdiplusSession::Token()
{
    return Session().token;
}

} // namespace chartcom
