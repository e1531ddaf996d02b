// Context scopes and the per-thread context trail. A scope names a step of
// the work; when an exception leaves the scope, the scope appends itself to
// its thread's trail while it is destroyed, so a handler finds every step the
// failure passed through, innermost first. On the success path a scope costs
// only the copies of its texts.
#pragma once

#include <string>
#include <vector>

namespace env {

// One recorded step.
struct CContextTrailEntry {
    std::wstring description;
    std::wstring value;
    std::wstring sourceFile;
    int line = 0;
};

// Entries in the order they were recorded: innermost step first.
using CContextTrail = std::vector<CContextTrailEntry>;

// A marked step. The literal texts passed by pointer (and the source file)
// must outlive the scope; string arguments are copied.
class CContextScope {
public:
    CContextScope(const wchar_t* description, const std::wstring& value,
                  const wchar_t* sourceFile, int line);
    CContextScope(const wchar_t* description, const wchar_t* value,
                  const wchar_t* sourceFile, int line);
    CContextScope(const std::wstring& description, const std::wstring& value,
                  const wchar_t* sourceFile, int line);
    ~CContextScope();

    CContextScope(const CContextScope&) = delete;
    CContextScope& operator=(const CContextScope&) = delete;

    // Appends this step to the calling thread's trail.
    void AddToTrail() const;

private:
    std::wstring m_ownDescription;
    std::wstring m_ownValue;
    const wchar_t* m_description;
    const wchar_t* m_value;
    const wchar_t* m_sourceFile;
    int m_line;
    // Exceptions in flight when the scope was made: the scope records itself
    // only when one more is in flight at its destruction, so a scope made in
    // a destructor during unwinding stays silent.
    int m_uncaughtAtStart;
};

// The calling thread's trail, created empty on first use. Only its own
// thread may touch it.
CContextTrail& ThreadContextTrail();

// Moves all entries out of the given trail, leaving it empty. Handlers call
// it on ThreadContextTrail() first.
CContextTrail TakeContextTrail(CContextTrail& trail);

// "<source file>(<line>): <description>" followed by " - <value>" when the
// value is not empty.
std::wstring FormatContextEntry(const CContextTrailEntry& entry);

// A hook for user-visible texts: text, source file and line in, text out.
class ITextTranslator {
public:
    virtual std::wstring Translate(const wchar_t* text, const wchar_t* sourceFile, int line) = 0;

protected:
    ~ITextTranslator() = default;
};

// Installs a text hook (null removes it); the system itself installs none.
void SetTextTranslator(ITextTranslator* translator);

// The text through the hook when one is installed, else the text itself.
std::wstring TranslateText(const wchar_t* text, const wchar_t* sourceFile, int line);

} // namespace env
