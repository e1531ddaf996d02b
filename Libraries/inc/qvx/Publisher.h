// In-process publication: an object that others watch derives from
// CPublisher<T> (T the deriving class) and calls Publish() when it changed;
// each watcher derives from CSubscriber<T> and is told, on the publisher's
// thread, with the publisher itself (and any further values the publication
// carries). Nothing here is thread-safe: publisher and subscribers live on
// one thread.
//
// A notification round may change the subscribers: one that unsubscribes
// (itself or another) is never called after it left, and one that subscribes
// during the round waits in a pending set and joins after the round, without
// being told in it. A Publish() made while a round runs does nothing: the
// running round already tells everybody. Subscribers are kept in pointer
// order; the publisher owns none of them. A subscriber may destroy the
// publisher while it is told: the round then ends at once, touching nothing
// of the publisher.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>

#include <env/ContextScope.h>
#include <plat/Text.h>

namespace qvx {

template <class T, class... TArgs>
class CSubscriber {
public:
    virtual void OnPublished(T& publisher, TArgs... args) = 0;
    virtual ~CSubscriber() = default;
};

namespace detail {

// "<type name> at 0x<address>": the value of a publication's context step.
// The compiler's "class " or "struct " in front of a type name is dropped.
inline std::wstring PublisherContextValue(const std::type_info& type, const void* address)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::wstring name = plat::text::FromUtf8(status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
    if (name.rfind(L"class ", 0) == 0 || name.rfind(L"struct ", 0) == 0)
        name = name.substr(name.find(L' ') + 1);
    wchar_t text[40];
    std::swprintf(text, 40, L" at 0x%08llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
    return name + text;
}

} // namespace detail

template <class T, class... TArgs>
class CPublisher {
public:
    using Subscriber = CSubscriber<T, TArgs...>;

    CPublisher() = default;
    CPublisher(const CPublisher&) = delete;
    CPublisher& operator=(const CPublisher&) = delete;

    // Joins now, or after the running round.
    void Subscribe(Subscriber* subscriber)
    {
        if (m_publishing)
            m_pending.insert(subscriber);
        else
            m_subscribers.insert(subscriber);
    }

    // Leaves at once; a round in progress steps over it.
    void Unsubscribe(Subscriber* subscriber)
    {
        if (m_pending.erase(subscriber) != 0)
            return;
        const auto found = m_subscribers.find(subscriber);
        if (found == m_subscribers.end())
            return;
        if (m_publishing && found == m_cursor) {
            ++m_cursor;
            m_cursorMoved = true;
        }
        m_subscribers.erase(found);
    }

    // Tells every subscriber; nothing when a round is running already.
    void Publish(TArgs... args)
    {
        env::CContextScope scope(L"Publish()", detail::PublisherContextValue(typeid(CPublisher), this),
                                 L"publisher", 106);
        if (m_publishing)
            return;
        m_publishing = true;
        bool destroyed = false;
        m_destroyedInRound = &destroyed;
        struct SEndRound {
            CPublisher& publisher;
            const bool& destroyed;
            ~SEndRound()
            {
                if (destroyed)
                    return;
                publisher.MergePending();
                publisher.m_publishing = false;
                publisher.m_cursor = publisher.m_subscribers.end();
                publisher.m_destroyedInRound = nullptr;
            }
        } endRound{*this, destroyed};
        m_cursor = m_subscribers.begin();
        NotifyFromCursor(args...);
    }

    // Runs the rest of a round that is in progress (the subscriber being told
    // now is not told again) and lets the pending subscribers join, so that
    // the sets can change hands. The outer round then finds nothing left.
    void FinishPublication(TArgs... args)
    {
        if (!m_publishing)
            return;
        if (m_cursor != m_subscribers.end() && !m_cursorMoved)
            ++m_cursor;
        if (NotifyFromCursor(args...))
            MergePending();
    }

    // Exchanges the subscribers of two publishers: a replaced object hands
    // its watchers to its successor. Rounds in progress are finished first.
    void SwapSubscribers(CPublisher& other, TArgs... args)
    {
        FinishPublication(args...);
        other.FinishPublication(args...);
        m_subscribers.swap(other.m_subscribers);
        m_cursor = m_subscribers.end();
        other.m_cursor = other.m_subscribers.end();
    }

    bool IsPublishing() const { return m_publishing; }
    bool IsSubscribed(Subscriber* subscriber) const
    {
        return m_subscribers.count(subscriber) != 0 || m_pending.count(subscriber) != 0;
    }
    size_t SubscriberCount() const { return m_subscribers.size(); }
    size_t PendingCount() const { return m_pending.size(); }

protected:
    ~CPublisher()
    {
        if (m_destroyedInRound)
            *m_destroyedInRound = true;
    }

private:
    // False when a subscriber destroyed the publisher: nothing of it may be
    // touched then.
    bool NotifyFromCursor(TArgs... args)
    {
        const bool* const destroyed = m_destroyedInRound;
        while (m_cursor != m_subscribers.end()) {
            m_cursorMoved = false;
            (*m_cursor)->OnPublished(static_cast<T&>(*this), args...);
            if (destroyed && *destroyed)
                return false;
            if (m_cursor != m_subscribers.end() && !m_cursorMoved)
                ++m_cursor;
        }
        return true;
    }

    void MergePending()
    {
        m_subscribers.insert(m_pending.begin(), m_pending.end());
        m_pending.clear();
    }

    bool m_publishing = false;
    std::set<Subscriber*> m_subscribers;
    std::set<Subscriber*> m_pending;
    bool m_cursorMoved = false;
    typename std::set<Subscriber*>::iterator m_cursor = m_subscribers.end();
    // While a round runs: set by the destructor.
    bool* m_destroyedInRound = nullptr;
};

} // namespace qvx
