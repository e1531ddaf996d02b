/*
 * Writes an exception, followed by the thread's context trail if there is one, to a wide stream. A
 * flag stored in the stream itself selects between the one-line and the multi-line layout, so it
 * must be set before writing.
 */
#include <env/ExceptionText.h>

#include <env/ContextScope.h>

#include <sstream>

namespace env {

// The slot is allocated once and shared by all streams; its value starts at 0 in each stream,
// which means multi-line.
long& OneLineForm(std::wostream& stream)
{
    static const int slot = std::ios_base::xalloc();
    return stream.iword(slot);
}

std::wostream& FormatExceptionContext(std::wostream& stream)
{
    const CContextTrail& trail = ThreadContextTrail();
    if (trail.empty())
        return stream << L"Context: ";
    return FormatExceptionContext(stream, trail);
}

std::wostream& FormatExceptionContext(std::wostream& stream, const CContextTrail& trail)
{
    stream << L"Context: ";
    if (trail.empty())
        return stream << L"<< None >>";
    const bool oneLine = OneLineForm(stream) != 0;
    for (const auto& entry : trail) {
        stream << L'\n';
        if (oneLine)
            stream << FormatContextEntry(entry);
        else
            stream << entry.description << L' ' << entry.value;
    }
    return stream;
}

} // namespace env

std::wostream& FormatExceptionText(std::wostream& stream, const env::CExceptionBase& e)
{
    stream << L"There was a problem...\n";
    if (env::OneLineForm(stream) != 0)
        stream << env::FormatException(e);
    else
        stream << e.GetProblem() << L'\n' << e.GetDetail();
    if (!env::ThreadContextTrail().empty()) {
        stream << L'\n';
        env::FormatExceptionContext(stream);
    }
    return stream;
}

void CExceptionTextHolder::Capture(const env::CExceptionBase& e)
{
    m_captured = true;
    // A fresh stream has the flag at 0, so the captured text is multi-line. The text must be built
    // before TakeContextTrail is given the trail it reads.
    std::wostringstream stream;
    FormatExceptionText(stream, e);
    m_text = stream.str();
    env::TakeContextTrail(env::ThreadContextTrail());
}
