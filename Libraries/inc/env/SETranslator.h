// Translation of processor faults into exceptions. While at least one
// CSETranslatorScope lives on a thread, a fault on that thread (bad memory
// access, integer division by zero, illegal instruction, bus error, ...)
// is thrown as the matching CExceptionWin32 kind and unwinds the stack like
// any other exception, so context scopes record themselves on the way.
// Outside any scope a fault keeps its default effect (the process dies with
// a core dump). Stack overflows, breakpoints and single steps are never
// translated.
//
// The faults arrive as signals; the whole program is built with
// -fnon-call-exceptions so that a trapping instruction can unwind.
#pragma once

#include <env/ExceptionWin32.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace env {

// What the system reports of one fault: its code, the address of the
// faulting instruction and, for access violations, whether it was a write
// (information[0] == 1) and the memory address (information[1]).
struct CStructuredFault {
    uint32_t code = 0;
    uintptr_t instructionAddress = 0;
    uintptr_t information[2] = {0, 0};
};

// A thread's fault translator: throws a translation or returns.
using StructuredTranslator = void (*)(uint32_t code, const CStructuredFault* fault);

// Installs the calling thread's translator and returns the one it replaces.
StructuredTranslator SetThreadStructuredTranslator(StructuredTranslator translator);

// The translation record of one thread.
struct CTranslator {
    StructuredTranslator previous = nullptr;
    // Every kind but breakpoint (20) and single step (21).
    uint32_t kindMask = 0xFFCFFFFFu;
    int nestingCount = 0;
    // The signal stack the thread's fault handler runs on, so that a fault
    // with an exhausted stack still reaches the handler.
    std::unique_ptr<char[]> signalStack;
};

// The records of all threads that ever made a scope, by thread id.
struct CThreadTranslators {
    std::mutex lock;
    std::map<long, std::shared_ptr<CTranslator>> records;
};
CThreadTranslators& ThreadTranslators();

// The translator installed while a scope lives.
void TranslateStructuredException(uint32_t code, const CStructuredFault* fault);

// Throws the kind's exception when the record's mask holds the kind, else returns.
void ThrowWin32Exception(const std::shared_ptr<CTranslator>& record, Win32ExceptionKind kind, uint32_t code,
                         const CStructuredFault* fault);

// Turns translation on for the calling thread while it lives; scopes nest.
// Must be destroyed on the thread that made it.
class CSETranslatorScope {
public:
    CSETranslatorScope();
    ~CSETranslatorScope();
    CSETranslatorScope(const CSETranslatorScope&) = delete;
    CSETranslatorScope& operator=(const CSETranslatorScope&) = delete;
};

} // namespace env
