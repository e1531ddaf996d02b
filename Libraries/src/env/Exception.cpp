#include <env/Exception.h>

#include <plat/Text.h>

#include <cxxabi.h>

#include <cstdlib>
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
        const char* mangled = typeid(e).name();
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> demangled(
            abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
        return plat::text::FromAnsi(status == 0 && demangled ? demangled.get() : mangled);
    } catch (...) {
        // A type name is a nicety; losing it must not hide the failure itself.
        return std::wstring();
    }
}

} // namespace

CExceptionUser::CExceptionUser(const std::wstring& problem, const std::wstring& detail,
                               const std::wstring& sourceFile, int line)
    : m_problem(problem), m_detail(detail), m_sourceFile(sourceFile), m_line(line)
{
}

CExceptionSTL::CExceptionSTL(const std::exception& e, const std::wstring& sourceFile, int line)
    : m_problem(plat::text::FromAnsi(e.what() ? e.what() : "")),
      m_typeName(TypeNameOf(e)),
      m_sourceFile(sourceFile),
      m_line(line)
{
}

std::wstring CExceptionSTL::GetDetail() const
{
    return L"std::exception of type " + m_typeName;
}

std::wstring FormatException(const CExceptionBase& e)
{
    return FormatOneLine(e);
}

std::wstring FormatNamedValue(const std::wstring& name, const std::wstring& value)
{
    std::wstring text;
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
