// Periodic callbacks on the thread that runs the message loop, without a
// window or a thread of their own. Every ticker of the process is driven by
// one shared 100 ms thread timer on the loop of the thread that started the
// first one; each ticker has its own period and is called at the first timer
// message after its period has run out. A failing tick never breaks the
// timer: it is handed to the process-wide ticker error handlers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/ExceptionWin32.h>

namespace winx {

class CTicker_Base {
public:
    CTicker_Base() = default;
    virtual ~CTicker_Base();
    CTicker_Base(const CTicker_Base&) = delete;
    CTicker_Base& operator=(const CTicker_Base&) = delete;

    virtual void OnTik() {}

    // Starts the ticker, or re-times a running one. False when the shared
    // timer could not be made (the next Start tries again).
    bool Start(double periodSeconds);
    void Stop();
    bool IsRunning() const { return m_running; }
    int64_t GetPeriod() const { return m_period; }

    // While suspended (count not 0) no ticker is called.
    static void Suspend(bool on);
    static bool IsSuspended();
    // The shared timer's message: walks the due tickers.
    static void TimerProcedure(uint32_t timerId);
    // Whether the shared timer exists now.
    static bool HasSharedTimer();

private:
    int64_t m_period = 0;
    int64_t m_due = 0;
    bool m_running = false;
    friend struct CTickerRecordAccess;
};

// Milliseconds since the ticker clock's first use (64-bit: never wraps).
int64_t TickerNow();

// "<class name> @ 0x<address>": the name in a ticker's context lines.
std::wstring GetTickerName(const CTicker_Base& ticker);

using TickerErrorHandler = std::function<void(const env::CExceptionBase&, CTicker_Base&)>;
using TickerFaultHandler = std::function<void(const env::CExceptionWin32&, CTicker_Base&)>;
// The process-wide handlers of failing ticks; both do nothing by default.
void SetTickerErrorHandlers(TickerErrorHandler onError, TickerFaultHandler onFault);
void HandleTickerError(const env::CExceptionBase& e, CTicker_Base& ticker);
void HandleTickerFault(const env::CExceptionWin32& e, CTicker_Base& ticker);

// Selects the owner's tick handler: an owner with tickers 0 and 1 defines
// OnTik(TickerIndex<0>) and OnTik(TickerIndex<1>).
template <int N>
struct TickerIndex {};

template <int N, class T>
class CTicker : public CTicker_Base {
public:
    explicit CTicker(T* owner) : m_owner(owner) {}

    void OnTik() override
    {
        env::CContextScope scope(L"OnTik()", GetTickerName(*this), L"Ticker", 0);
        try {
            try {
                m_owner->OnTik(TickerIndex<N>{});
            }
            QV_CONVERT_EXCEPTIONS(L"Ticker", 0)
        } catch (const env::CExceptionBase& e) {
            HandleTickerError(e, *this);
        } catch (const env::CExceptionWin32& e) {
            HandleTickerFault(e, *this);
        }
    }

private:
    T* m_owner;
};

} // namespace winx
