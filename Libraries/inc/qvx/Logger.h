// The logger: sends one line of text to a set of numbered log destinations
// (0 the on-screen log of the running progress page, 1 the run log of the
// store being worked on, 2 the technical log). It knows nothing of files,
// windows or formats: a destination decides how a text is shown or stored.
// The logger decides which destination objects receive a message, in which
// order, and keeps each destination's writes apart from each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace qvx {

class CLogger {
public:
    // Destination numbers as the bits of one word; only 0 to 2 have a meaning.
    class CDestinationSet {
    public:
        CDestinationSet() = default;
        explicit CDestinationSet(int number) { Add(number); }
        CDestinationSet(int first, int second)
        {
            Add(first);
            Add(second);
        }
        CDestinationSet(int first, int second, int third)
        {
            Add(first);
            Add(second);
            Add(third);
        }
        bool Has(int number) const { return number >= 0 && number < 32 && (m_bits & (1u << number)) != 0; }
        uint32_t Bits() const { return m_bits; }

    private:
        void Add(int number)
        {
            if (number >= 0 && number < 32)
                m_bits |= 1u << number;
        }
        uint32_t m_bits = 0;
    };

    // Where messages go. Each destination has its own re-entrant lock, held
    // for exactly one Write, so two threads never interleave inside one.
    class CDestination {
    public:
        CDestination() = default;
        CDestination(const CDestination&) = delete;
        CDestination& operator=(const CDestination&) = delete;
        virtual void Write(const std::wstring& text) = 0;
        virtual ~CDestination() = default;

        std::recursive_mutex& GetLock() { return m_lock; }

    private:
        std::recursive_mutex m_lock;
    };

    CLogger() = default;
    CLogger(const CLogger&) = delete;
    CLogger& operator=(const CLogger&) = delete;
    virtual ~CLogger() = default;
    // Sees every message after its destinations were written.
    virtual void OnLog(CDestinationSet destinations, const std::wstring& text);

    // Process-wide destinations, shared by every logger; not owned. Register
    // and remove them on one thread while no other thread logs.
    static void SetGlobalDestination(int number, CDestination* destination);
    static void RemoveGlobalDestination(int number);
    // How many process-wide destinations are registered (the map is made
    // on first use; a library's load makes it before any logging).
    static size_t GlobalDestinationCount();

    // This logger's own destinations; not owned.
    void SetDestination(int number, CDestination* destination);
    void RemoveDestination(int number);

    // For each number 0 to 2 in the set: the process-wide destination, then
    // this logger's own; one object receives a message at most once. A
    // failing Write passes out to the caller, with the destination's lock
    // released and the remaining destinations unwritten.
    void Log(CDestinationSet destinations, const std::wstring& text);
    void Log(int number, const std::wstring& text);

protected:
    // A logger that writes to no destination, not even the process-wide
    // ones: every message goes to OnLog alone (for loggers that keep
    // messages to pass on later).
    struct SNoDestinations {};
    explicit CLogger(SNoDestinations) : m_noDestinations(true) {}

private:
    std::map<int, CDestination*> m_destinations;
    bool m_noDestinations = false;
};

} // namespace qvx
