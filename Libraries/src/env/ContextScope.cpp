#include <env/ContextScope.h>
#include <plat/KeptObjects.h>

#include <sys/types.h>
#include <unistd.h>

#include <exception>
#include <map>
#include <mutex>
#include <sstream>

namespace env {

namespace {

struct TrailRegistry {
    std::mutex lock;
    // Node-based, so each thread's trail keeps its address while other
    // threads add theirs.
    std::map<pid_t, CContextTrail> trails;
    ITextTranslator* translator = nullptr;
};

TrailRegistry& Registry()
{
    // Never destroyed: scopes on threads still running at process exit may
    // record after static destruction has begun.
    static TrailRegistry* registry = plat::module::KeepForRun(new TrailRegistry);
    return *registry;
}

} // namespace

CContextScope::CContextScope(const wchar_t* description, const std::wstring& value,
                             const wchar_t* sourceFile, int line)
    : m_ownValue(value),
      m_description(description ? description : L""),
      m_value(m_ownValue.c_str()),
      m_sourceFile(sourceFile ? sourceFile : L""),
      m_line(line),
      m_uncaughtAtStart(std::uncaught_exceptions())
{
}

CContextScope::CContextScope(const wchar_t* description, const wchar_t* value,
                             const wchar_t* sourceFile, int line)
    : m_description(description ? description : L""),
      m_value(value ? value : L""),
      m_sourceFile(sourceFile ? sourceFile : L""),
      m_line(line),
      m_uncaughtAtStart(std::uncaught_exceptions())
{
}

CContextScope::CContextScope(const std::wstring& description, const std::wstring& value,
                             const wchar_t* sourceFile, int line)
    : m_ownDescription(description),
      m_ownValue(value),
      m_description(m_ownDescription.c_str()),
      m_value(m_ownValue.c_str()),
      m_sourceFile(sourceFile ? sourceFile : L""),
      m_line(line),
      m_uncaughtAtStart(std::uncaught_exceptions())
{
}

CContextScope::~CContextScope()
{
    if (std::uncaught_exceptions() <= m_uncaughtAtStart)
        return;
    // Called while a failure unwinds: one that is memory running out may
    // leave none for the entry, which is then dropped (a destructor that
    // threw would end the process).
    try {
        AddToTrail();
    } catch (...) {
    }
}

void CContextScope::AddToTrail() const
{
    ThreadContextTrail().push_back(CContextTrailEntry{m_description, m_value, m_sourceFile, m_line});
}

CContextTrail& ThreadContextTrail()
{
    // The thread's own trail is remembered after the first look-up, so the
    // lock is taken once per thread.
    thread_local CContextTrail* own = nullptr;
    if (own)
        return *own;
    TrailRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    CContextTrail& trail = registry.trails[gettid()];
    // An entry under this id belongs to an ended thread whose id the system
    // has handed on; its leftovers are no part of this thread's failures.
    trail.clear();
    own = &trail;
    return trail;
}

CContextTrail TakeContextTrail(CContextTrail& trail)
{
    CContextTrail taken;
    taken.swap(trail);
    return taken;
}

std::wstring FormatContextEntry(const CContextTrailEntry& entry)
{
    std::wostringstream out;
    out << entry.sourceFile << L'(' << std::to_wstring(entry.line) << L"): " << entry.description;
    if (!entry.value.empty())
        out << L" - " << entry.value;
    return out.str();
}

void SetTextTranslator(ITextTranslator* translator)
{
    TrailRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.translator = translator;
}

std::wstring TranslateText(const wchar_t* text, const wchar_t* sourceFile, int line)
{
    ITextTranslator* translator = nullptr;
    {
        TrailRegistry& registry = Registry();
        std::lock_guard<std::mutex> guard(registry.lock);
        translator = registry.translator;
    }
    if (translator)
        return translator->Translate(text, sourceFile, line);
    return text ? std::wstring(text) : std::wstring();
}

} // namespace env
