// The full text of a failure for reports that go outside the program (COM
// error descriptions, the support message): the problem, its detail and the
// steps of the thread's context trail.
#pragma once

#include <ostream>
#include <string>

#include <env/ContextScope.h>
#include <env/Exception.h>

namespace env {

// Whether the stream writes exceptions and trail entries in their one-line
// forms (0 no, 1 yes; starts at 0).
long& OneLineForm(std::wostream& stream);

// "Context: " and, per entry of the calling thread's trail, a line break and
// "<description> <value>" (or the entry's one-line text). The trail stays.
std::wostream& FormatExceptionContext(std::wostream& stream);
// The same for a trail taken earlier (a handler's), with "<< None >>" after
// "Context: " when it is empty.
std::wostream& FormatExceptionContext(std::wostream& stream, const CContextTrail& trail);

} // namespace env

// "There was a problem...\n", the problem, a line break and the detail (or
// the one-line text), then the context when the trail is not empty.
std::wostream& FormatExceptionText(std::wostream& stream, const env::CExceptionBase& e);

// Catches a COM method's failure into a text and empties the thread's trail,
// so the failure does not leak into the next report on this thread.
class CExceptionTextHolder {
public:
    void Capture(const env::CExceptionBase& e);
    const std::wstring& GetText() const { return m_text; }
    bool IsCaptured() const { return m_captured; }

private:
    std::wstring m_text;
    bool m_captured = false;
};
