// The second root of the exception family: processor faults (access
// violations, integer division by zero, illegal instructions, ...) turned
// into thrown objects while a translator scope is alive on the faulting
// thread (env/SETranslator.h). The root is separate from CExceptionBase so
// that handlers catch the two apart; both answer the same four texts.
#pragma once

#include <env/Exception.h>

#include <cstdint>
#include <string>

namespace env {

// The kinds a fault code translates to; the numbers index the kind mask.
enum Win32ExceptionKind : int {
    KindAccessViolation = 0,
    KindDatatypeMisalignment = 1,
    KindArrayBoundsExceeded = 2,
    KindPrivInstruction = 3,
    KindNoncontinuableException = 4,
    KindUser = 5,
    KindInPageError = 6,
    KindIllegalInstruction = 7,
    KindInvalidDisposition = 8,
    KindGuardPage = 9,
    KindInvalidHandle = 10,
    KindIntDivideByZero = 11,
    KindIntOverflow = 12,
    KindFPDenormalOperand = 13,
    KindFPDivideByZero = 14,
    KindFPInexactResult = 15,
    KindFPInvalidOperation = 16,
    KindFPOverflow = 17,
    KindFPStackCheck = 18,
    KindFPUnderflow = 19,
    KindBreakpoint = 20,
    KindSingleStep = 21,
};

// Fault codes, as the system has always numbered them.
namespace FaultCode {
inline constexpr uint32_t AccessViolation = 0xC0000005u;
inline constexpr uint32_t DatatypeMisalignment = 0x80000002u;
inline constexpr uint32_t ArrayBoundsExceeded = 0xC000008Cu;
inline constexpr uint32_t PrivInstruction = 0xC0000096u;
inline constexpr uint32_t NoncontinuableException = 0xC0000025u;
inline constexpr uint32_t InPageError = 0xC0000006u;
inline constexpr uint32_t IllegalInstruction = 0xC000001Du;
inline constexpr uint32_t InvalidDisposition = 0xC0000026u;
inline constexpr uint32_t GuardPage = 0x80000001u;
inline constexpr uint32_t InvalidHandle = 0xC0000008u;
inline constexpr uint32_t IntDivideByZero = 0xC0000094u;
inline constexpr uint32_t IntOverflow = 0xC0000095u;
inline constexpr uint32_t FltDenormalOperand = 0xC000008Du;
inline constexpr uint32_t FltDivideByZero = 0xC000008Eu;
inline constexpr uint32_t FltInexactResult = 0xC000008Fu;
inline constexpr uint32_t FltInvalidOperation = 0xC0000090u;
inline constexpr uint32_t FltOverflow = 0xC0000091u;
inline constexpr uint32_t FltStackCheck = 0xC0000092u;
inline constexpr uint32_t FltUnderflow = 0xC0000093u;
inline constexpr uint32_t Breakpoint = 0x80000003u;
inline constexpr uint32_t SingleStep = 0x80000004u;
inline constexpr uint32_t StackOverflow = 0xC00000FDu;
} // namespace FaultCode

class CExceptionWin32 {
public:
    virtual std::wstring GetProblem() const = 0;
    virtual std::wstring GetDetail() const = 0;
    // "Win32 exception (translated) << no source file >>".
    virtual std::wstring GetSourceFile() const;
    // Always 0.
    virtual int GetSourceLine() const;
    virtual ~CExceptionWin32() = default;
};

class CExceptionAccessViolation : public CExceptionWin32 {
public:
    CExceptionAccessViolation(bool read, uintptr_t instructionAddress, uintptr_t memoryAddress);
    std::wstring GetProblem() const override;
    std::wstring GetDetail() const override;
    ~CExceptionAccessViolation() override = default;

    bool IsRead() const { return m_read; }
    uintptr_t GetInstructionAddress() const { return m_instructionAddress; }
    uintptr_t GetMemoryAddress() const { return m_memoryAddress; }

private:
    bool m_read;
    uintptr_t m_instructionAddress;
    uintptr_t m_memoryAddress;
};

// A fault known by name; base of the named kinds.
class CExceptionWin32Simple : public CExceptionWin32 {
public:
    CExceptionWin32Simple(const wchar_t* name, uintptr_t instructionAddress);
    std::wstring GetProblem() const override;
    std::wstring GetDetail() const override;
    ~CExceptionWin32Simple() override = default;

    uintptr_t GetInstructionAddress() const { return m_instructionAddress; }

private:
    std::wstring m_name;
    uintptr_t m_instructionAddress;
};

// Base of the arithmetic kinds; never thrown itself.
class CExceptionMath : public CExceptionWin32Simple {
public:
    using CExceptionWin32Simple::CExceptionWin32Simple;
    ~CExceptionMath() override = default;
};

// Any fault code without a kind of its own.
class CExceptionWin32User : public CExceptionWin32 {
public:
    CExceptionWin32User(uint32_t code, uintptr_t instructionAddress);
    std::wstring GetProblem() const override;
    std::wstring GetDetail() const override;
    ~CExceptionWin32User() override = default;

    uint32_t GetCode() const { return m_code; }

private:
    uint32_t m_code;
    uintptr_t m_instructionAddress;
};

#define QV_WIN32_KIND(Class, Base, Name)                                                 \
    class Class : public Base {                                                          \
    public:                                                                              \
        explicit Class(uintptr_t instructionAddress) : Base(Name, instructionAddress) {} \
        ~Class() override = default;                                                     \
    };

QV_WIN32_KIND(CExceptionDatatypeMisalignment, CExceptionWin32Simple, L"Datatype Misalignment")
QV_WIN32_KIND(CExceptionArrayBoundsExceeded, CExceptionWin32Simple, L"Array Bounds Exceeded")
QV_WIN32_KIND(CExceptionPrivInstruction, CExceptionWin32Simple, L"Privileged Instruction Attempted")
QV_WIN32_KIND(CExceptionNoncontinuableException, CExceptionWin32Simple, L"Noncontinuable Exception")
QV_WIN32_KIND(CExceptionInPageError, CExceptionWin32Simple, L"In Page Error")
QV_WIN32_KIND(CExceptionIllegalInstruction, CExceptionWin32Simple, L"Illegal Instruction")
QV_WIN32_KIND(CExceptionInvalidDisposition, CExceptionWin32Simple, L"Invalid Disposition")
QV_WIN32_KIND(CExceptionGuardPage, CExceptionWin32Simple, L"Guard Page Error")
QV_WIN32_KIND(CExceptionInvalidHandle, CExceptionWin32Simple, L"Invalid Handle")
QV_WIN32_KIND(CExceptionIntDivideByZero, CExceptionMath, L"Int Divide By Zero")
QV_WIN32_KIND(CExceptionIntOverflow, CExceptionMath, L"Int Overflow")
QV_WIN32_KIND(CExceptionFPDenormalOperand, CExceptionMath, L"Denormal Operand")
QV_WIN32_KIND(CExceptionFPDivideByZero, CExceptionMath, L"FP Divide by Zero")
QV_WIN32_KIND(CExceptionFPInexactResult, CExceptionMath, L"FP Inexact Result")
QV_WIN32_KIND(CExceptionFPInvalidOperation, CExceptionMath, L"FP Invalid Operation")
QV_WIN32_KIND(CExceptionFPOverflow, CExceptionMath, L"FP Overflow")
QV_WIN32_KIND(CExceptionFPStackCheck, CExceptionMath, L"FP Stack Check")
// The name has always carried this stray parenthesis; users' reports quote it.
QV_WIN32_KIND(CExceptionFPUnderflow, CExceptionMath, L"FP Underflow(")
QV_WIN32_KIND(CExceptionBreakpoint, CExceptionWin32Simple, L"Breakpoint")
QV_WIN32_KIND(CExceptionSingleStep, CExceptionWin32Simple, L"Single Step")

#undef QV_WIN32_KIND

// The four texts of a translated fault held as a member of the first root,
// for code that handles failures through CExceptionBase only (the progress
// monitor's log and questions).
class CExceptionWin32Texts : public CExceptionBase {
public:
    explicit CExceptionWin32Texts(const CExceptionWin32& e);
    std::wstring GetProblem() const override { return m_problem; }
    std::wstring GetDetail() const override { return m_detail; }
    std::wstring GetSourceFile() const override { return m_sourceFile; }
    int GetSourceLine() const override { return m_line; }
    ~CExceptionWin32Texts() override = default;

private:
    std::wstring m_problem;
    std::wstring m_detail;
    std::wstring m_sourceFile;
    int m_line;
};

} // namespace env
