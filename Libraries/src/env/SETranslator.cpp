#include <env/SETranslator.h>
#include <plat/KeptObjects.h>
#include <plat/Thread.h>

#include <pthread.h>
#include <signal.h>
#include <sys/types.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace env {

namespace {

struct CodeKind {
    uint32_t code;
    Win32ExceptionKind kind;
};

const CodeKind kCodeTable[] = {
    {FaultCode::AccessViolation, KindAccessViolation},
    {FaultCode::DatatypeMisalignment, KindDatatypeMisalignment},
    {FaultCode::ArrayBoundsExceeded, KindArrayBoundsExceeded},
    {FaultCode::PrivInstruction, KindPrivInstruction},
    {FaultCode::NoncontinuableException, KindNoncontinuableException},
    {FaultCode::InPageError, KindInPageError},
    {FaultCode::IllegalInstruction, KindIllegalInstruction},
    {FaultCode::InvalidDisposition, KindInvalidDisposition},
    {FaultCode::GuardPage, KindGuardPage},
    {FaultCode::InvalidHandle, KindInvalidHandle},
    {FaultCode::IntDivideByZero, KindIntDivideByZero},
    {FaultCode::IntOverflow, KindIntOverflow},
    {FaultCode::FltDenormalOperand, KindFPDenormalOperand},
    {FaultCode::FltDivideByZero, KindFPDivideByZero},
    {FaultCode::FltInexactResult, KindFPInexactResult},
    {FaultCode::FltInvalidOperation, KindFPInvalidOperation},
    {FaultCode::FltOverflow, KindFPOverflow},
    {FaultCode::FltStackCheck, KindFPStackCheck},
    {FaultCode::FltUnderflow, KindFPUnderflow},
    {FaultCode::Breakpoint, KindBreakpoint},
    {FaultCode::SingleStep, KindSingleStep},
};

// Per-thread state the signal handler reads. Plain pointers only: the
// handler must not allocate or lock.
thread_local StructuredTranslator t_translator = nullptr;
thread_local CTranslator* t_record = nullptr;

const int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction g_previousActions[sizeof kFaultSignals / sizeof kFaultSignals[0]];

// A fault this close to the stack pointer is the stack running out.
constexpr uintptr_t kStackOverflowReach = 64 * 1024;

long CurrentThreadId()
{
    return static_cast<long>(gettid());
}

uint32_t CodeOfSignal(int signal, const siginfo_t* info)
{
    switch (signal) {
    case SIGSEGV: return FaultCode::AccessViolation;
    case SIGBUS: return info->si_code == BUS_ADRALN ? FaultCode::DatatypeMisalignment : FaultCode::InPageError;
    case SIGILL:
        return info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG ? FaultCode::PrivInstruction
                                                                          : FaultCode::IllegalInstruction;
    case SIGFPE:
        switch (info->si_code) {
        case FPE_INTDIV: return FaultCode::IntDivideByZero;
        case FPE_INTOVF: return FaultCode::IntOverflow;
        case FPE_FLTDIV: return FaultCode::FltDivideByZero;
        case FPE_FLTOVF: return FaultCode::FltOverflow;
        case FPE_FLTUND: return FaultCode::FltUnderflow;
        case FPE_FLTRES: return FaultCode::FltInexactResult;
        case FPE_FLTSUB: return FaultCode::ArrayBoundsExceeded;
        default: return FaultCode::FltInvalidOperation;
        }
    default: return 0;
    }
}

CStructuredFault FaultOfSignal(int signal, const siginfo_t* info, const void* context)
{
    CStructuredFault fault;
    fault.code = CodeOfSignal(signal, info);
    uintptr_t stackPointer = 0;
    bool write = false;
    const ucontext_t* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    fault.instructionAddress = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    stackPointer = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
    // Bit 1 of the page-fault error code marks a write.
    write = (uc->uc_mcontext.gregs[REG_ERR] & 2) != 0;
#elif defined(__aarch64__)
    fault.instructionAddress = static_cast<uintptr_t>(uc->uc_mcontext.pc);
    stackPointer = static_cast<uintptr_t>(uc->uc_mcontext.sp);
#else
    (void)uc;
#endif
    if (signal == SIGSEGV) {
        const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
        fault.information[0] = write ? 1 : 0;
        fault.information[1] = address;
        const uintptr_t distance = address > stackPointer ? address - stackPointer : stackPointer - address;
        if (stackPointer != 0 && distance < kStackOverflowReach)
            fault.code = FaultCode::StackOverflow;
    }
    return fault;
}

size_t SignalIndex(int signal)
{
    for (size_t i = 0; i < sizeof kFaultSignals / sizeof kFaultSignals[0]; ++i)
        if (kFaultSignals[i] == signal)
            return i;
    return 0;
}

// An untranslated fault goes where it would have gone without us: to the
// handler that was there before (a sanitizer's, say) or to the default
// action, which ends the process with a core dump.
void PassOn(int signal, siginfo_t* info, void* context)
{
    const struct sigaction& previous = g_previousActions[SignalIndex(signal)];
    if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN &&
        previous.sa_handler != nullptr) {
        previous.sa_handler(signal);
        return;
    }
    struct sigaction fallback;
    std::memset(&fallback, 0, sizeof fallback);
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // A fault re-raises itself when the instruction runs again; a signal
    // that was sent rather than raised by an instruction must be re-sent.
    if (info->si_code <= 0)
        raise(signal);
}

void FaultHandler(int signal, siginfo_t* info, void* context)
{
    // Signals sent by kill() or raise() are not faults of this thread.
    if (info->si_code > 0) {
        const StructuredTranslator translator = t_translator;
        if (translator) {
            const CStructuredFault fault = FaultOfSignal(signal, info, context);
            translator(fault.code, &fault);
        }
    }
    PassOn(signal, info, context);
}

void InstallFaultHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (size_t i = 0; i < sizeof kFaultSignals / sizeof kFaultSignals[0]; ++i) {
            struct sigaction action;
            std::memset(&action, 0, sizeof action);
            action.sa_sigaction = FaultHandler;
            // On the thread's signal stack, so a fault with a used-up stack
            // still arrives; not deferred, because the handler leaves by
            // throwing and the signal must stay deliverable afterwards.
            action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
            sigemptyset(&action.sa_mask);
            sigaction(kFaultSignals[i], &action, &g_previousActions[i]);
        }
    });
}

void EnsureSignalStack(CTranslator& record)
{
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return;
    const size_t size = std::max<size_t>(64 * 1024, static_cast<size_t>(SIGSTKSZ));
    if (!record.signalStack)
        record.signalStack.reset(new char[size]);
    stack_t stack;
    stack.ss_sp = record.signalStack.get();
    stack.ss_size = size;
    stack.ss_flags = 0;
    sigaltstack(&stack, nullptr);
}

// The thread's record goes when the thread ends: its signal stack is
// switched off and freed and its entry leaves the map, so threads that come
// and go leave nothing behind. A key with a destructor rather than a
// thread_local owner: glibc keeps a library loaded for as long as a thread
// has a thread_local destructor of it pending, and the SDK must unload when
// its host lets it go. The key goes when the library does; records of threads
// still running then stay in the map.
void ForgetEndedThread(void* value);

plat::thread::CThreadKey& ThreadRecordKey()
{
    static plat::thread::CThreadKey key(ForgetEndedThread);
    return key;
}

void ForgetEndedThread(void* value)
{
    CTranslator* const record = static_cast<CTranslator*>(value);
    if (!record)
        return;
    if (record->signalStack) {
        stack_t current;
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == record->signalStack.get() &&
            !(current.ss_flags & SS_ONSTACK)) {
            stack_t off;
            std::memset(&off, 0, sizeof off);
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
        }
    }
    if (t_record == record)
        t_record = nullptr;
    std::shared_ptr<CTranslator> gone;
    {
        CThreadTranslators& all = ThreadTranslators();
        std::lock_guard<std::mutex> guard(all.lock);
        const auto found = all.records.find(CurrentThreadId());
        if (found != all.records.end() && found->second.get() == record) {
            gone = std::move(found->second);
            all.records.erase(found);
        }
    }
    // gone frees the record and its stack here, outside the lock.
}

std::shared_ptr<CTranslator> FindRecord()
{
    CThreadTranslators& all = ThreadTranslators();
    std::lock_guard<std::mutex> guard(all.lock);
    const auto found = all.records.find(CurrentThreadId());
    return found == all.records.end() ? nullptr : found->second;
}

} // namespace

CThreadTranslators& ThreadTranslators()
{
    // Never destroyed: a record must outlive every thread that may fault.
    static CThreadTranslators* translators = plat::module::KeepForRun(new CThreadTranslators);
    return *translators;
}

StructuredTranslator SetThreadStructuredTranslator(StructuredTranslator translator)
{
    const StructuredTranslator previous = t_translator;
    t_translator = translator;
    return previous;
}

void ThrowWin32Exception(const std::shared_ptr<CTranslator>& record, Win32ExceptionKind kind, uint32_t code,
                         const CStructuredFault* fault)
{
    if (!record || kind < 0 || kind > 31 || !(record->kindMask & (1u << kind)))
        return;
    const uintptr_t at = fault ? fault->instructionAddress : 0;
    switch (kind) {
    case KindAccessViolation:
        throw CExceptionAccessViolation(!fault || fault->information[0] == 0, at, fault ? fault->information[1] : 0);
    case KindDatatypeMisalignment: throw CExceptionDatatypeMisalignment(at);
    case KindArrayBoundsExceeded: throw CExceptionArrayBoundsExceeded(at);
    case KindPrivInstruction: throw CExceptionPrivInstruction(at);
    case KindNoncontinuableException: throw CExceptionNoncontinuableException(at);
    case KindUser: throw CExceptionWin32User(code, at);
    case KindInPageError: throw CExceptionInPageError(at);
    case KindIllegalInstruction: throw CExceptionIllegalInstruction(at);
    case KindInvalidDisposition: throw CExceptionInvalidDisposition(at);
    case KindGuardPage: throw CExceptionGuardPage(at);
    case KindInvalidHandle: throw CExceptionInvalidHandle(at);
    case KindIntDivideByZero: throw CExceptionIntDivideByZero(at);
    case KindIntOverflow: throw CExceptionIntOverflow(at);
    case KindFPDenormalOperand: throw CExceptionFPDenormalOperand(at);
    case KindFPDivideByZero: throw CExceptionFPDivideByZero(at);
    case KindFPInexactResult: throw CExceptionFPInexactResult(at);
    case KindFPInvalidOperation: throw CExceptionFPInvalidOperation(at);
    case KindFPOverflow: throw CExceptionFPOverflow(at);
    case KindFPStackCheck: throw CExceptionFPStackCheck(at);
    case KindFPUnderflow: throw CExceptionFPUnderflow(at);
    case KindBreakpoint: throw CExceptionBreakpoint(at);
    case KindSingleStep: throw CExceptionSingleStep(at);
    }
}

void TranslateStructuredException(uint32_t code, const CStructuredFault* fault)
{
    if (code == FaultCode::StackOverflow)
        return;
    const CodeKind* entry = nullptr;
    for (const CodeKind& row : kCodeTable) {
        if (row.code == code) {
            entry = &row;
            break;
        }
    }
    // The record is found through the thread's own pointer: this runs inside
    // a signal handler, where taking the map's lock could deadlock.
    CTranslator* record = t_record;
    if (!record)
        return;
    if (!entry) {
        if (record->previous)
            record->previous(code, fault);
        throw CExceptionWin32User(code, fault ? fault->instructionAddress : 0);
    }
    // A non-owning handle: the record lives in the map until the process ends.
    ThrowWin32Exception(std::shared_ptr<CTranslator>(std::shared_ptr<CTranslator>(), record), entry->kind, code,
                        fault);
    if (record->previous)
        record->previous(code, fault);
}

CSETranslatorScope::CSETranslatorScope()
{
    std::shared_ptr<CTranslator> record = FindRecord();
    if (!record) {
        record = std::make_shared<CTranslator>();
        CThreadTranslators& all = ThreadTranslators();
        std::lock_guard<std::mutex> guard(all.lock);
        all.records[CurrentThreadId()] = record;
    }
    // Marks the calling thread as holding the record.
    (void)ThreadRecordKey().Set(record.get());
    // A record left by an ended thread whose id this thread now carries
    // starts afresh.
    if (t_record != record.get())
        record->nestingCount = 0;
    if (record->nestingCount == 0) {
        InstallFaultHandlers();
        EnsureSignalStack(*record);
        t_record = record.get();
        record->previous = SetThreadStructuredTranslator(TranslateStructuredException);
    }
    ++record->nestingCount;
}

CSETranslatorScope::~CSETranslatorScope()
{
    const std::shared_ptr<CTranslator> record = FindRecord();
    if (!record || record->nestingCount == 0)
        return;
    if (--record->nestingCount == 0) {
        SetThreadStructuredTranslator(record->previous);
        record->previous = nullptr;
    }
}

} // namespace env
