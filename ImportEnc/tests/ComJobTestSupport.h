// The client's side of the COM job tests: a sink that records every event
// of the Manager's event interface with the thread it arrived on and when,
// and can act while an event is being delivered (stop the job, look at the
// SENC at OnFinished).
#pragma once

#include "com/Downloader.h"

#include <plat/MessageLoop.h>
#include <plat/com/EventSink.h>
#include <plat/com/Variant.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace comjobtest {

// An event interface identifier of the tests' own; the job asks its sinks
// only for their dispatch interface.
inline constexpr plat::com::GUID kTestEventsIid{0x5A3C0F11, 0x7B2D, 0x4E55, {0x9A, 0x61, 0x0C, 0x22, 0x41, 0x8E, 0x73, 0x10}};

struct SEvent {
    plat::com::DISPID dispid = 0;
    std::wstring text;
    int progress = 0;
    int overall = 0;
    std::thread::id thread;
    std::chrono::steady_clock::time_point time;
};

class CRecordingSink {
public:
    // eventsIid: the event interface the sink answers (the Manager's when it
    // is advised at the Manager's connection point).
    explicit CRecordingSink(const plat::com::GUID& eventsIid = kTestEventsIid)
        : m_state(std::make_shared<SState>()), m_sink(plat::com::CEventSink::Create(eventsIid))
    {
        const auto state = m_state;
        m_sink->On(importenc::kDispidOnMessage, [state](const std::vector<const plat::com::VARIANT*>& arguments) {
            SEvent event;
            event.dispid = importenc::kDispidOnMessage;
            event.text = plat::com::FromBstr(arguments.at(0)->bstrVal);
            return state->Record(std::move(event));
        });
        m_sink->On(importenc::kDispidOnProgress, [state](const std::vector<const plat::com::VARIANT*>& arguments) {
            SEvent event;
            event.dispid = importenc::kDispidOnProgress;
            event.progress = arguments.at(0)->lVal;
            event.overall = arguments.at(1)->lVal;
            event.text = plat::com::FromBstr(arguments.at(2)->bstrVal);
            return state->Record(std::move(event));
        });
        m_sink->On(importenc::kDispidOnFinished, [state](const std::vector<const plat::com::VARIANT*>&) {
            SEvent event;
            event.dispid = importenc::kDispidOnFinished;
            const plat::com::HRESULT hr = state->Record(std::move(event));
            state->finished.Set();
            return hr;
        });
    }
    ~CRecordingSink() { m_sink->Release(); }
    CRecordingSink(const CRecordingSink&) = delete;
    CRecordingSink& operator=(const CRecordingSink&) = delete;

    plat::com::IUnknown* Get() const { return m_sink; }
    // Called on the delivering thread for each event before it is recorded.
    void OnEvent(std::function<void(const SEvent&)> hook)
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->hook = std::move(hook);
    }
    bool WaitForFinished(uint32_t timeoutMs = 180000) { return m_state->finished.Wait(timeoutMs); }

    std::vector<SEvent> Events() const
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->events;
    }
    std::vector<std::wstring> Messages() const
    {
        std::vector<std::wstring> texts;
        for (const SEvent& event : Events())
            if (event.dispid == importenc::kDispidOnMessage)
                texts.push_back(event.text);
        return texts;
    }
    // Whether one OnMessage text holds all of the parts.
    bool HasMessageWith(std::initializer_list<std::wstring> parts) const
    {
        for (const std::wstring& text : Messages()) {
            bool all = true;
            for (const std::wstring& part : parts)
                all = all && text.find(part) != std::wstring::npos;
            if (all)
                return true;
        }
        return false;
    }
    size_t CountMessagesStartingWith(const std::wstring& prefix) const
    {
        size_t n = 0;
        for (const std::wstring& text : Messages())
            n += text.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

private:
    struct SState {
        mutable std::mutex mutex;
        std::vector<SEvent> events;
        std::function<void(const SEvent&)> hook;
        plat::thread::CEvent finished{true, false};

        plat::com::HRESULT Record(SEvent event)
        {
            event.thread = std::this_thread::get_id();
            event.time = std::chrono::steady_clock::now();
            std::function<void(const SEvent&)> call;
            {
                std::lock_guard<std::mutex> lock(mutex);
                call = hook;
            }
            if (call)
                call(event);
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back(std::move(event));
            return plat::com::S_OK;
        }
    };
    std::shared_ptr<SState> m_state;
    plat::com::CEventSink* m_sink;
};

} // namespace comjobtest
