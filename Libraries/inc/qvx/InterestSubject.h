// Subjects that tell their observers when the thing they stand for changes,
// and the one such subject of the process: the display palette, which every
// window of the dialog framework observes. The programs install a palette
// that never changes, so its observers register and unregister but are
// never told anything; the classes still behave fully.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <set>
#include <vector>

namespace qvx {

template <class I>
class CInterestObserver;

template <class I>
class CInterestSubject {
public:
    virtual bool Register(CInterestObserver<I>* observer) = 0;
    virtual bool Unregister(CInterestObserver<I>* observer) = 0;
    virtual ~CInterestSubject() = default;
};

struct CPaletteRecord {
    int palette = 1;
    double factor1 = 1.0;
    double factor2 = 1.0;
};

class CInterestSubject_DisplayPaletteInterface : public CInterestSubject<CInterestSubject_DisplayPaletteInterface> {
public:
    virtual CPaletteRecord GetPalette() = 0;
    virtual CPaletteRecord GetPaletteDefaults() = 0;
    virtual bool HasPalette() = 0;
    virtual uint32_t TranslateColour(uint32_t colour) = 0;
    virtual CPaletteRecord MakePalette(int palette) = 0;
    virtual void SetPalette(double value1, double value2) = 0;
};

// The process's current palette subject (null before and after the program).
CInterestSubject_DisplayPaletteInterface*& CurrentDisplayPaletteSubject();

template <class I>
class CInterestObserver {
public:
    virtual ~CInterestObserver()
    {
        if constexpr (std::is_same_v<I, CInterestSubject_DisplayPaletteInterface>) {
            if (auto* subject = CurrentDisplayPaletteSubject())
                subject->Unregister(this);
        }
    }
    virtual void OnSubjectChanged(int hint) = 0;
};

struct CInterestSubjectImpl_Sink_No_COM {};

template <class I, class Sink = CInterestSubjectImpl_Sink_No_COM>
class CInterestSubjectImpl : public I {
public:
    bool Register(CInterestObserver<I>* observer) override
    {
        if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
            return false;
        m_observers.push_back(observer);
        if (m_observers.size() == 1)
            Prepare();
        return true;
    }

    bool Unregister(CInterestObserver<I>* observer) override
    {
        m_pending.erase(observer);
        auto it = std::find(m_observers.begin(), m_observers.end(), observer);
        if (it == m_observers.end())
            return false;
        *it = m_observers.back();
        m_observers.pop_back();
        return true;
    }

    virtual void Prepare() = 0;

    // Every observer but the excepted one, in the order of their addresses,
    // each at most once; one unregistered meanwhile is skipped.
    virtual void Notify(CInterestObserver<I>* except)
    {
        Prepare();
        m_pending.clear();
        m_pending.insert(m_observers.begin(), m_observers.end());
        while (!m_pending.empty()) {
            CInterestObserver<I>* next = *m_pending.begin();
            m_pending.erase(m_pending.begin());
            if (next != except)
                next->OnSubjectChanged(0);
        }
    }
    virtual void NotifyAll() { Notify(nullptr); }

    const std::vector<CInterestObserver<I>*>& Observers() const { return m_observers; }

private:
    std::vector<CInterestObserver<I>*> m_observers;
    std::set<CInterestObserver<I>*> m_pending;
};

} // namespace qvx

// The palette the programs install: fixed at palette 1 with factors 1.0.
// Constructing it makes it the current subject; destroying it clears that.
class CInterestSubject_DisplayPalette_Dummy
    : public qvx::CInterestSubjectImpl<qvx::CInterestSubject_DisplayPaletteInterface> {
public:
    CInterestSubject_DisplayPalette_Dummy();
    ~CInterestSubject_DisplayPalette_Dummy() override;

    qvx::CPaletteRecord GetPalette() override { return {}; }
    qvx::CPaletteRecord GetPaletteDefaults() override { return {}; }
    bool HasPalette() override { return false; }
    uint32_t TranslateColour(uint32_t colour) override { return colour; }
    qvx::CPaletteRecord MakePalette(int palette) override { return {palette, 1.0, 1.0}; }
    void SetPalette(double, double) override {}
    void Prepare() override {}
};
