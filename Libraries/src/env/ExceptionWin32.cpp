/*
 * Supplies the problem and detail texts for Win32-style faults that were turned into C++
 * exceptions. Each class keeps the raw facts of its fault, such as addresses or a code, and words
 * them when asked. To be formatted, a fault is first copied into CExceptionWin32Texts.
 */
#include <env/ExceptionWin32.h>

#include <cwchar>

namespace env {

namespace {

// The address as the fault texts show it: quoted, lower-case hexadecimal,
// at least eight digits.
std::wstring AddressText(uintptr_t address)
{
    wchar_t buffer[32];
    // Address 0x10 gives "0x00000010" within quotes. Eight digits are a minimum: a 64-bit value
    // may take sixteen, which still fits the buffer.
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"\"0x%08lx\"", static_cast<unsigned long>(address));
    return buffer;
}

} // namespace

std::wstring CExceptionWin32::GetSourceFile() const
{
    return L"Win32 exception (translated) << no source file >>";
}

int CExceptionWin32::GetSourceLine() const
{
    return 0;
}

CExceptionAccessViolation::CExceptionAccessViolation(bool read, uintptr_t instructionAddress,
                                                     uintptr_t memoryAddress)
    : m_read(read), m_instructionAddress(instructionAddress), m_memoryAddress(memoryAddress)
{
}

std::wstring CExceptionAccessViolation::GetProblem() const
{
    return std::wstring(L"Access violation (the computer tried to ") + (m_read ? L"read" : L"write") +
           L" restricted memory)";
}

// The same flag selects "read" or "written" here and "read" or "write" in GetProblem.
std::wstring CExceptionAccessViolation::GetDetail() const
{
    return L"The instruction at " + AddressText(m_instructionAddress) + L" referenced memory " +
           AddressText(m_memoryAddress) + L". The memory could not be \"" + (m_read ? L"read" : L"written") +
           L"\".";
}

CExceptionWin32Simple::CExceptionWin32Simple(const wchar_t* name, uintptr_t instructionAddress)
    : m_name(name), m_instructionAddress(instructionAddress)
{
}

std::wstring CExceptionWin32Simple::GetProblem() const
{
    return L"A Windows problem occurred (" + m_name + L")";
}

std::wstring CExceptionWin32Simple::GetDetail() const
{
    return L"The instruction at " + AddressText(m_instructionAddress) + L" caused a Win32 SEH Exception: " +
           m_name + L".";
}

CExceptionWin32User::CExceptionWin32User(uint32_t code, uintptr_t instructionAddress)
    : m_code(code), m_instructionAddress(instructionAddress)
{
}

std::wstring CExceptionWin32User::GetProblem() const
{
    return L"A Windows problem occurred (SEH User Exception)";
}

std::wstring CExceptionWin32User::GetDetail() const
{
    // "0x" and eight digits need 11 characters with the terminator.
    wchar_t code[16];
    std::swprintf(code, sizeof code / sizeof code[0], L"0x%08x", static_cast<unsigned>(m_code));
    return L"The instruction at " + AddressText(m_instructionAddress) +
           L" caused a Win32 SEH User Exception with code \"" + code + L"\".";
}

// Calls the four getters once and stores their results, so the texts no longer depend on e.
CExceptionWin32Texts::CExceptionWin32Texts(const CExceptionWin32& e)
    : m_problem(e.GetProblem()),
      m_detail(e.GetDetail()),
      m_sourceFile(e.GetSourceFile()),
      m_line(e.GetSourceLine())
{
}

std::wstring FormatException(const CExceptionWin32& e)
{
    // The wrapper leads to the overload that lays out one line; passing e itself would call this
    // function again without end.
    return FormatException(CExceptionWin32Texts(e));
}

} // namespace env
