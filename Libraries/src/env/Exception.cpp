/*
 * Brings several kinds of exception (raised by the program, standard library, MFC-style and COM)
 * into one shape: a problem, a detail, a source file and a line. The constructors read the texts
 * out of the caught exception, with the unnamed-namespace helpers finding type names and messages.
 * The getters defined here then only assemble strings from what was stored. FormatException joins
 * the four parts into a single line.
 */
#include <env/Exception.h>

#include <plat/ComError.h>
#include <plat/File.h>
#include <plat/MfcException.h>
#include <plat/Text.h>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <sstream>
#include <typeinfo>

namespace env {

namespace {

template <class E>
std::wstring FormatOneLine(const E& e)
{
    std::wostringstream out;
    out << e.GetSourceFile() << L'(' << IntToText(e.GetSourceLine()) << L"): " << e.GetProblem();
    const std::wstring detail = e.GetDetail();
    if (!detail.empty())
        out << L" - " << detail;
    return out.str();
}

// The run-time type name in its source spelling ("std::bad_alloc").
std::wstring TypeNameOf(const std::exception& e)
{
    try {
        // typeid on a reference to a polymorphic class yields the dynamic type, so the name is
        // that of the class thrown and not std::exception.
        const char* mangled = typeid(e).name();
        int status = 0;
        // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. If
        // demangling fails, the mangled name is used instead.
        std::unique_ptr<char, void (*)(void*)> demangled(
            abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
        return plat::text::FromAnsi(status == 0 && demangled ? demangled.get() : mangled);
    } catch (...) {
        // A type name is a nicety; losing it must not hide the failure itself.
        return std::wstring();
    }
}

// The MFC-style message of an exception, cut as a 1024-character buffer cuts it.
std::wstring MessageOf(const plat::mfc::CException& e)
{
    wchar_t buffer[1024];
    // The size passed is a count of characters, not bytes. A failed call gives an empty string,
    // which the constructors below replace with a fallback text.
    if (!e.GetErrorMessage(buffer, sizeof buffer / sizeof buffer[0]))
        return std::wstring();
    return buffer;
}

// The first matching cast wins, and dynamic_cast also accepts derived classes, so a class derived
// from CFileException gets the file text. A new test for a derived class must therefore stand
// before the one for its base.
std::wstring DetailForClassOf(const plat::mfc::CException& e)
{
    using namespace plat::mfc;
    if (dynamic_cast<const CInvalidArgException*>(&e))
        return L"MFC Invalid argument exception condition";
    if (dynamic_cast<const CMemoryException*>(&e))
        return L"MFC Out of memory exception";
    if (dynamic_cast<const CNotSupportedException*>(&e))
        return L"MFC Request for an unsupported operation";
    if (dynamic_cast<const CArchiveException*>(&e))
        return L"MFC Archive exception";
    if (dynamic_cast<const CFileException*>(&e))
        return L"MFC File specific exception";
    if (dynamic_cast<const CResourceException*>(&e))
        return L"MFC Windows resource not found or not creatable";
    if (dynamic_cast<const CUserException*>(&e))
        return L"Exception that indicates that a resource could not be found";
    return L"Unknown MFC exception type";
}

// The format must consume exactly one unsigned value, and its result must fit in 31 characters
// plus the terminator.
std::wstring HexText(const wchar_t* format, unsigned value)
{
    wchar_t buffer[32];
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], format, value);
    return buffer;
}

} // namespace

CExceptionUser::CExceptionUser(const std::wstring& problem, const std::wstring& detail,
                               const std::wstring& sourceFile, int line)
    : m_problem(problem), m_detail(detail), m_sourceFile(sourceFile), m_line(line)
{
}

// A null what() is replaced by an empty text before conversion. Type name and file-error flag are
// both settled here, while e is at hand, for GetDetail to use later.
CExceptionSTL::CExceptionSTL(const std::exception& e, const std::wstring& sourceFile, int line)
    : m_problem(plat::text::FromAnsi(e.what() ? e.what() : "")),
      m_typeName(TypeNameOf(e)),
      m_sourceFile(sourceFile),
      m_line(line),
      m_fileError(dynamic_cast<const plat::fs::CFileError*>(&e) != nullptr)
{
}

std::wstring CExceptionSTL::GetDetail() const
{
    // A file's failure says in its own text what was done to which file
    // and why; the type's name would add only a name of our sources.
    if (m_fileError)
        return std::wstring();
    // Gives, for example, "std::exception of type std::bad_alloc". If TypeNameOf failed, the text
    // ends after "type".
    return L"std::exception of type " + m_typeName;
}

CExceptionMFC::CExceptionMFC(const plat::mfc::CException* e, const std::wstring& sourceFile, int line)
    : m_sourceFile(sourceFile), m_line(line)
{
    // A null e skips both lookups. Here the exception's own message is the problem and its class
    // supplies the detail.
    if (e) {
        m_problem = MessageOf(*e);
        m_detail = DetailForClassOf(*e);
    }
    if (m_problem.empty())
        m_problem = L"A problem occurred";
}

// Unlike in CExceptionMFC, the exception's message becomes the detail, because GetProblem returns
// a fixed sentence.
CExceptionMFC_File::CExceptionMFC_File(const plat::mfc::CFileException* e, const std::wstring& sourceFile,
                                       int line)
    : m_sourceFile(sourceFile), m_line(line)
{
    if (e)
        m_detail = MessageOf(*e);
    if (m_detail.empty())
        m_detail = L"Unspecified cause";
}

std::wstring CExceptionMFC_File::GetProblem() const
{
    return L"Unable to access a file correctly";
}

CExceptionMFC_Archive::CExceptionMFC_Archive(const plat::mfc::CArchiveException* e,
                                             const std::wstring& sourceFile, int line)
    : m_problem(L"Unable to access an archive within a file"), m_sourceFile(sourceFile), m_line(line)
{
    if (e)
        m_detail = MessageOf(*e);
    // The schema checks send their problem and detail joined by a tab.
    const size_t tab = m_detail.find(L'\t');
    // "Bad schema\tVersion 7" splits into problem "Bad schema" and detail "Version 7". Only the
    // first tab splits; later ones stay in the detail. Without a tab the default problem stands.
    if (tab != std::wstring::npos) {
        // The problem must be copied out before the erase removes it from m_detail.
        m_problem = m_detail.substr(0, tab);
        m_detail.erase(0, tab + 1);
    }
    // Checked after the split, so a message that ends at its tab also gets the fallback.
    if (m_detail.empty())
        m_detail = L"Unspecified cause";
}

CExceptionCOM::CExceptionCOM(const plat::com::CComError& e, const std::wstring& sourceFile, int line)
    : m_sourceFile(sourceFile),
      m_line(line),
      m_hr(e.Error()),
      m_message(e.ErrorMessage()),
      m_description(e.Description()),
      m_source(e.Source())
{
    const plat::com::GUID g = e.Guid();
    wchar_t buffer[48];
    // The braced form takes 38 characters plus the terminator, which fits the 48 of the buffer.
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0],
                  L"{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", static_cast<unsigned>(g.Data1),
                  static_cast<unsigned>(g.Data2), static_cast<unsigned>(g.Data3), g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    m_guid = buffer;
    // The system's texts end with a line break that has no place in one line.
    if (!m_message.empty() && m_message.back() == L'\n') {
        // Removes one break at most, "\n" or "\r\n"; a lone "\r" at the end is kept.
        m_message.pop_back();
        if (!m_message.empty() && m_message.back() == L'\r')
            m_message.pop_back();
    }
}

std::wstring CExceptionCOM::GetProblem() const
{
    return m_description.empty() ? std::wstring(L"A problem with COM occurred") : m_description;
}

// Builds "COM problem: HRESULT = 0x80004005 (message), Source = name, GUID = {...}". The source
// part is left out when empty.
std::wstring CExceptionCOM::GetDetail() const
{
    // The cast to unsigned matches %x, so a negative HRESULT prints as its eight-digit bit
    // pattern: -1 gives 0xffffffff.
    std::wstring text = L"COM problem: HRESULT = " + HexText(L"0x%08x", static_cast<unsigned>(m_hr));
    text += L" (";
    text += m_message;
    text += L")";
    if (!m_source.empty()) {
        text += L", Source = ";
        text += m_source;
    }
    text += L", GUID = ";
    text += m_guid;
    return text;
}

std::wstring FormatException(const CExceptionBase& e)
{
    return FormatOneLine(e);
}

std::wstring FormatNamedValue(const std::wstring& name, const std::wstring& value)
{
    std::wstring text;
    // The extra 2 is for the parentheses: "size" and "3" give "size(3)", seven characters.
    text.reserve(name.size() + value.size() + 2);
    text += name;
    text += L'(';
    text += value;
    text += L')';
    return text;
}

std::wstring IntToText(int value)
{
    return std::to_wstring(value);
}

} // namespace env
