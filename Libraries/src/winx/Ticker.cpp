/*
 * Drives many tickers from one shared message-loop timer. The first Start creates the timer, the
 * last Stop kills it, and TimerProcedure walks the running list and calls OnTik on each ticker
 * whose due time has passed. OnTik may itself start, stop or destroy tickers, so a change to the
 * list ends the current pass and the next timer message begins again at the front. The error
 * handlers are kept apart from this record, under their own mutex.
 */
#include <winx/Ticker.h>

#include <plat/MessageLoop.h>
#include <plat/Text.h>

#include <algorithm>
#include <cstdio>
#include <cxxabi.h>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <vector>

namespace winx {

// The one shared timer of the process and the running tickers. Tickers live
// on the thread that made the timer, so the record needs no lock; only the
// error handlers, which any thread may set, have one.
struct CTickerRecordAccess {
    static int64_t& Due(CTicker_Base& t) { return t.m_due; }
    static int64_t Period(const CTicker_Base& t) { return t.m_period; }
};

namespace {

struct CSharedTimer {
    uint32_t timerId = 0;
    // Weak, so the record does not keep a finished message loop alive; lock() then yields null and
    // KillTimer is skipped.
    std::weak_ptr<plat::thread::CMessageLoop> loop;
    bool listChanged = false;
    std::vector<CTicker_Base*> running;
    int suspension = 0;
    bool shutDown = false;

    ~CSharedTimer()
    {
        shutDown = true;
        if (timerId != 0)
            if (auto l = loop.lock())
                l->KillTimer(timerId);
        running.clear();
    }
};

CSharedTimer& Record()
{
    // Built on first use, so tickers that are themselves static objects can start before this
    // file's globals are ready.
    static CSharedTimer record;
    return record;
}

std::mutex g_handlerLock;
TickerErrorHandler g_onError;
TickerFaultHandler g_onFault;

// Sets the resolution: periods are rounded up to a timer message. With messages at 100, 200 and
// 300 ms, a 250 ms ticker started at 0 first runs at 300.
constexpr uint32_t kSharedTimerPeriodMs = 100;

} // namespace

int64_t TickerNow()
{
    // Times count from the first call, in milliseconds.
    static const uint64_t base = plat::thread::TickCount64();
    return static_cast<int64_t>(plat::thread::TickCount64() - base);
}

CTicker_Base::~CTicker_Base()
{
    // The running list holds raw pointers, so a ticker must leave it before its memory goes.
    Stop();
}

bool CTicker_Base::Start(double periodSeconds)
{
    m_period = static_cast<int64_t>(periodSeconds / 86400.0 * 24 * 60 * 60 * 1000);
    // Set before the running test: Start on a running ticker re-arms it with the new period and
    // adds no second entry.
    m_due = TickerNow() + m_period;
    CSharedTimer& r = Record();
    if (m_running)
        return true;
    m_running = true;
    r.running.push_back(this);
    r.listChanged = true;
    if (r.timerId != 0 || r.shutDown)
        return true;
    // The timer belongs to the loop of the calling thread, so the Start that creates it decides
    // where OnTik runs.
    auto loop = plat::thread::CMessageLoop::ForThisThreadShared();
    const uint32_t id = loop->SetTimer(kSharedTimerPeriodMs, [](uint32_t timerId) { TimerProcedure(timerId); });
    r.timerId = id;
    r.loop = loop;
    return id != 0;
}

void CTicker_Base::Stop()
{
    if (!m_running)
        return;
    m_running = false;
    CSharedTimer& r = Record();
    auto it = std::find(r.running.begin(), r.running.end(), this);
    if (it != r.running.end())
        r.running.erase(it);
    // Tells a pass in progress that its index no longer fits the list.
    r.listChanged = true;
    if (r.running.empty() && r.timerId != 0) {
        if (auto loop = r.loop.lock())
            loop->KillTimer(r.timerId);
        r.timerId = 0;
        r.loop.reset();
    }
}

void CTicker_Base::Suspend(bool on)
{
    // A counter, so suspensions nest: two calls with true need two with false. Any value but zero
    // holds the tickers back.
    Record().suspension += on ? 1 : -1;
}

bool CTicker_Base::IsSuspended()
{
    return Record().suspension != 0;
}

bool CTicker_Base::HasSharedTimer()
{
    return Record().timerId != 0;
}

void CTicker_Base::TimerProcedure(uint32_t timerId)
{
    CSharedTimer& r = Record();
    // A message whose id is not that of the current timer, such as one left from a killed timer,
    // is ignored.
    if (r.shutDown || timerId != r.timerId || r.running.empty())
        return;
    r.listChanged = false;
    const int64_t now = TickerNow();
    for (size_t i = 0; i < r.running.size(); ++i) {
        // Tested for each ticker because an OnTik earlier in the pass may have suspended them all.
        if (r.suspension != 0)
            break;
        CTicker_Base* t = r.running[i];
        if (CTickerRecordAccess::Due(*t) >= now)
            continue;
        // Counted from now, not from the old due time, so a long pause causes one call and no
        // burst of missed ones. It is stored before OnTik because OnTik may destroy the ticker or
        // set a new due time through Start.
        CTickerRecordAccess::Due(*t) = now + CTickerRecordAccess::Period(*t);
        try {
            t->OnTik();
        } catch (...) {
            // Nothing may leave the timer: drop the failure and its trail.
            env::TakeContextTrail(env::ThreadContextTrail());
        }
        // Skipped tickers keep their past due time and get their turn with a later message.
        if (r.listChanged)
            break;
    }
}

std::wstring GetTickerName(const CTicker_Base& ticker)
{
    const char* mangled = typeid(ticker).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // If demangling fails, the raw type name is used.
    std::wstring name = plat::text::FromUtf8(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    // A compiler that puts "class " in front of the name: drop the keyword.
    const size_t blank = name.find(L' ');
    // Only a leading keyword is cut; a blank elsewhere, as in "Box<unsigned int>", stays.
    if (blank != std::wstring::npos && (name.rfind(L"class ", 0) == 0 || name.rfind(L"struct ", 0) == 0))
        name = name.substr(blank + 1);
    wchar_t address[32];
    std::swprintf(address, 32, L"0x%08llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&ticker)));
    return name + L" @ " + address;
}

void SetTickerErrorHandlers(TickerErrorHandler onError, TickerFaultHandler onFault)
{
    std::lock_guard<std::mutex> lock(g_handlerLock);
    g_onError = std::move(onError);
    g_onFault = std::move(onFault);
}

void HandleTickerError(const env::CExceptionBase& e, CTicker_Base& ticker)
{
    TickerErrorHandler handler;
    {
        // The handler is copied under the lock and called outside it, so it may call
        // SetTickerErrorHandlers without deadlock and stays alive if it is replaced meanwhile. An
        // empty handler means the error is passed to no one.
        std::lock_guard<std::mutex> lock(g_handlerLock);
        handler = g_onError;
    }
    if (handler)
        handler(e, ticker);
}

void HandleTickerFault(const env::CExceptionWin32& e, CTicker_Base& ticker)
{
    TickerFaultHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_handlerLock);
        handler = g_onFault;
    }
    if (handler)
        handler(e, ticker);
}

} // namespace winx
